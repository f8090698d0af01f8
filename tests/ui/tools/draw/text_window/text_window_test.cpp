// The text panel as a user reaches it in the real main window, in whichever layout the program is built with: a
// text of the live scene opened for editing shows the panel (its header in the regular layout, none in the lite
// layout's tool window), words typed in it through the X server reach the text, and the text removed while the panel
// is open leaves no panel that still acts on it.

#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/ui_feature_manager.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/text_edit.h"
#include "ui/tools/draw/text_widget.h"

#include <QPointer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

class TextInWindow : public WindowTest
{
protected:
    bool eventually(std::function<bool()> const& condition)
    {
        return test_support::eventuallyRunningEvents([&] {
            stepAt(m_now + 100);
            return condition();
        });
    }

    // The text panel on screen, in the window or in a tool window of its own.
    static ui::tools::draw::TextWidget* shownPanel()
    {
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const panel = qobject_cast<ui::tools::draw::TextWidget*>(widget))
                if (panel->isVisible() && panel->window()->isVisible())
                    return panel;
        return nullptr;
    }
};

TEST_F(TextInWindow, AnOpenedTextShowsItsPanelWhichTypesIntoItAndLetsGoWhenItIsRemoved)
{
    build();
    showAndSettle();
    bool const floating = core::feature::manager()->uiFeatureManager()->isFloatingTools();
    core::video::box::ICollection* const boxes = engine->video()->boxCollection();
    core::video::box::IBox* const live = boxes->boxByID(boxes->liveBoxID());
    ASSERT_NE(live, nullptr);
    QSharedPointer<core::video::IObjectItem> const object(
        live->createObjectItem(core::video::IObjectItem::Type::Text, true));
    ASSERT_TRUE(object);
    live->objectList()->appendObject(object);
    core::facade::Objects& objects = engine->facades->objects();
    int const id = objects.lastObject(live->id(), core::facade::SelectedKind::Text);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(objects.setTextContent(id, QString()));
    ASSERT_TRUE(objects.editObject(id));

    QPointer<ui::tools::draw::TextWidget> panel;
    ASSERT_TRUE(eventually([&] { return (panel = shownPanel()) != nullptr; })) << "no text panel shows";
    auto* const header = panel->findChild<QWidget*>(QStringLiteral("textHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->isVisible(), !floating) << "the lite layout's tool window carries the title itself";
    EXPECT_EQ(panel->findChild<QWidget*>(QStringLiteral("textLowerSeparator"))->isVisible(), !floating);
    EXPECT_TRUE(panel->findChild<QWidget*>(QStringLiteral("textUpperSeparator"))->isVisible());

    auto* const box = panel->findChild<ui::controls::TextEdit*>(QStringLiteral("textText"));
    ASSERT_NE(box, nullptr);
    QPoint const at = box->mapToGlobal(box->rect().center());
    ASSERT_TRUE(test_support::runXdotoolRunningEvents(
        {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    ASSERT_TRUE(test_support::runXdotoolRunningEvents({"type", "--delay", "40", "Breaking news"}));
    ASSERT_TRUE(eventually([&] { return objects.textState(id)->text == QStringLiteral("Breaking news"); }))
        << "the text holds \"" << objects.textState(id)->text.toStdString() << '"';

    ASSERT_TRUE(objects.removeObject(id));
    // The panel goes with the selection, or stays empty and disabled; either way nothing of it reaches the text.
    ASSERT_TRUE(eventually([&] { return !panel || !panel->isVisible() || !panel->isEnabled(); }));
    if (panel && panel->isVisible())
        EXPECT_TRUE(box->toPlainText().isEmpty());
    for (int i = 0; i < 5; ++i)
        stepAt(m_now + 100);
    EXPECT_EQ(object.dynamicCast<core::video::TextObjectItem>()->textInterface()->text(),
              QStringLiteral("Breaking news"));
}

} // namespace window_test
