#pragma once

// The text tool panel on a real engine root whose live scene holds one text object, with a real interface
// application object for the theme and the icons, shown on an X display of the test's own. Pointer and keyboard go
// through the X server (xdotool). At 72 DPI a design point is a pixel.

#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/text_edit.h"
#include "ui/tools/draw/text_widget.h"
#include "ui/tools/tool_expander.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace text_widget_fixture {

using core::video::IObjectItem;
using core::video::text::Text;

class TextWidgetTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(rendering());
        box = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        object = QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Text, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        text = dynamic_cast<core::video::TextObjectItem*>(object.data())->textInterface();
        ASSERT_TRUE(text);
        // The tests of a suite share one home folder: each starts from a still text in a known font.
        text->setScrollingType(core::video::text::ScrollingType::None);
        text->setScrollingSpeed(-1.f);
        text->setText(QString());
        text->setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        id = core()->objects().lastObject(box->id(), core::facade::SelectedKind::Text);
        ASSERT_GT(id, 0);
        settle();
    }

    void TearDown() override
    {
        panel.reset();
        settle();
        if (box && object)
            box->objectList()->deleteObject(object);
        text.reset();
        object.reset();
        settle();
        stopInterface();
    }

    virtual Rendering rendering() const { return Rendering::Idle; }

    void open()
    {
        panel = std::make_unique<ui::tools::draw::TextWidget>(core(), id);
        panel->resize(int(ui::common::types::DPIX(300)), int(ui::common::types::DPIY(640)));
        panel->move(20, 20);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settle(100);
    }

    // The panel's control of that name.
    template <class T> T* part(char const* name) const
    {
        T* const found = panel->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool active(char const* button) const { return part<ui::controls::FlatButton>(button)->activatedStateId() == 1; }
    ui::tools::ToolExpander* scrolling() const { return part<ui::tools::ToolExpander>("textScrolling"); }
    QWidget* scrollingControls() const { return panel->findChild<QWidget*>(QStringLiteral("textScrollingControls")); }

    // Each click after the double-click interval, so that two clicks on one button count as two.
    static bool clickOn(QWidget* widget, QPoint at = QPoint(-1, -1))
    {
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QPoint const local = at.x() < 0 ? widget->rect().center() : at;
        return video_panel_fixture::clickAt(widget->mapToGlobal(local));
    }

    static void typeInto(ui::controls::NumberEdit* field, QString const& digits)
    {
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(clickOn(field->lineEdit()));
        ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return field->lineEdit()->hasFocus(); }, 3000))
            << "the field took no focus";
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(test_support::runXdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), digits}));
        ASSERT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
        settle(50);
    }

    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    QSharedPointer<Text> text;
    int id = 0;
    std::unique_ptr<ui::tools::draw::TextWidget> panel;
};

} // namespace text_widget_fixture
