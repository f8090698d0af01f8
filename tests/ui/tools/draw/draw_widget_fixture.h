#pragma once

// The drawing tool panel on a real engine root whose live scene holds one drawing object, with a real interface
// application object for the theme and the icons, shown on an X display of the test's own. Pointer and keyboard go
// through the X server (xdotool); menus are looked into and closed from inside their own loop. At 72 DPI a design
// point is a pixel.

#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/tools/draw/draw_widget.h"
#include "ui/tools/draw/tools_item.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace draw_widget_fixture {

using core::video::IObjectItem;

class DrawWidgetTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        startInterface(rendering());
        box = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        object = QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Draw, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        id = objects().lastObject(box->id(), core::facade::SelectedKind::Drawing);
        ASSERT_GT(id, 0);
        // The tests of a suite share one home folder: each starts from the same tools.
        objects().disablePainting();
        objects().setPaintShape(0);
        objects().setPaintWeight(5.f);
        objects().setPaintColor(QColor(200, 40, 40));
        for (int const key : objects().penStyles().keys())
            objects().removePenStyle(key);
        settle();
    }

    void TearDown() override
    {
        panel.reset();
        settle();
        if (box && object && objects().object(id))
            box->objectList()->deleteObject(object);
        object.reset();
        settle();
        stopInterface();
    }

    virtual Rendering rendering() const { return Rendering::Idle; }

    core::facade::Objects& objects() const { return core()->objects(); }

    void open()
    {
        panel = std::make_unique<ui::tools::draw::DrawWidget>(core(), id);
        panel->resize(int(ui::common::types::DPIX(300)), int(ui::common::types::DPIY(420)));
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
    ui::controls::FlatButton* button(char const* name) const { return part<ui::controls::FlatButton>(name); }
    bool active(char const* name) const { return button(name)->activatedStateId() == 1; }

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

    // Opens a menu with the click on the widget and hands it to `inside` within its own loop; the menu is closed
    // afterwards unless `inside` closed it. False when no menu showed or it did not close.
    static bool inMenu(QWidget* opener, std::function<void(QMenu*)> const& inside)
    {
        video_panel_fixture::MenuWatch const watch([&](QMenu* menu) {
            QPointer<QMenu> const shown(menu);
            inside(menu);
            // What the clicks inside sent is handled before the menu is looked at.
            QTest::qWait(100);
            if (shown && shown->isVisible())
                shown->close();
        });
        if (!clickOn(opener))
            return false;
        return video_panel_fixture::waitUntil(
            [&] { return watch.seen() && QApplication::activePopupWidget() == nullptr; }, 10000);
    }

    // The items of an open menu's grid, in grid order.
    static std::vector<ui::tools::draw::ToolsItem*> itemsOf(QWidget* menu)
    {
        std::vector<ui::tools::draw::ToolsItem*> found;
        for (auto* const item : menu->findChildren<ui::tools::draw::ToolsItem*>())
            if (item->isVisible())
                found.push_back(item);
        std::sort(found.begin(), found.end(), [](auto* a, auto* b) {
            QPoint const pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        return found;
    }

    // Answers the next file dialog: the path typed in and accepted, or cancelled for an empty one. False when none
    // showed or it did not take the answer (it is cancelled then, so that nothing is left waiting).
    static bool answerFileDialog(std::function<void()> const& open, QString const& path)
    {
        bool answered = false;
        bool stuck = false;
        int ticks = 0;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* const dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (answered) {
                if (dialog && ++ticks > 40) {
                    stuck = true;
                    dialog->reject();
                }
                return;
            }
            if (!dialog || !dialog->isVisible())
                return;
            answered = true;
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            if (auto* const name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        poll.start();
        open();
        return video_panel_fixture::waitUntil([&] { return answered && QApplication::activeModalWidget() == nullptr; },
                                              10000) &&
               !stuck;
    }

    QTemporaryDir files;
    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    int id = 0;
    std::unique_ptr<ui::tools::draw::DrawWidget> panel;
};

} // namespace draw_widget_fixture
