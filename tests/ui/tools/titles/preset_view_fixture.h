#pragma once

// The title editor on a real engine root whose live scene holds one lower third object with one title of a built-in
// package, with a real interface application for the theme, the icons and the stored settings, shown on an X display
// of the test's own. Pointer clicks go through the X server (xdotool); menus and dialogs opened by the editor run
// their own loops and are answered from inside them. At 72 DPI a design point is a pixel.

#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/title_packages.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "tests/ui/when_ready.h"
#include "tests/ui/x_keys.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/main/main_window.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/titles/preset_view.h"
#include "ui/tools/tool_expander.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace preset_view_fixture {

using core::facade::Objects;
using core::video::IObjectItem;
using ui::tools::lower_third::PresetView;

inline QMenu* openMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The visible dialog of that type, wherever the main window put it.
template <class Dialog> Dialog* shown()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<Dialog*>(widget))
            if (dialog->isVisible())
                return dialog;
    return nullptr;
}

inline ui::controls::FlatButton* buttonWithText(QWidget* dialog, QString const& text)
{
    for (auto* const button : dialog->findChildren<ui::controls::FlatButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Whatever modal window or popup is still open once the step had its chance is closed, so that a test whose
// window never showed fails instead of hanging in the editor's nested loop.
class Answer
{
public:
    Answer(std::function<bool()> ready, std::function<void()> step) : when(std::move(ready), std::move(step))
    {
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* const popup = QApplication::activePopupWidget())
                popup->close();
            if (auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            if (auto* const dialog = shown<ui::common::DialogWidget>())
                dialog->reject();
        });
        guard.start(15000);
    }
    bool ran() const { return when.ran(); }

private:
    test_support::WhenReady when;
    QTimer guard;
};

class PresetViewTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        test_support::installTitlePackages();
        if (HasFatalFailure())
            return;
        startInterface(rendering());
        // The editor's dialogs are shown over the main window.
        mainWindowHost = ui::main::MainWindow::createDialogHost();
        mainWindowHost->windowWidget()->resize(800, 700);
        mainWindowHost->windowWidget()->move(340, 0);
        mainWindowHost->show();
        box = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        object = QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Title, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        objectId = objects().lastObject(box->id(), core::facade::SelectedKind::LowerThird);
        ASSERT_GT(objectId, 0);
        titleId = objects().addTitle(objectId);
        ASSERT_GE(titleId, 0) << "the built-in packages give a new title its look";
        settle();
    }

    void TearDown() override
    {
        for (int i = 0; i < 5 && QApplication::activePopupWidget(); ++i)
            QApplication::activePopupWidget()->close();
        editor.reset();
        settle();
        if (box && object)
            box->objectList()->deleteObject(object);
        object.reset();
        settle();
        mainWindowHost.reset();
        settle();
        stopInterface();
    }

    virtual Rendering rendering() const { return Rendering::Idle; }

    Objects& objects() const { return core()->objects(); }
    Objects::TitleState title() const
    {
        return objects().titleState(objectId, titleId).value_or(Objects::TitleState{});
    }
    ui::settings::PropertyWidgetSettings* uiState() const { return interfaceSettings()->propertyWidgetSettings(); }

    void open(bool expanded = true, bool withSettings = true)
    {
        editor = std::make_unique<PresetView>(core(), objectId, titleId, expanded, withSettings ? uiState() : nullptr);
        editor->resize(int(ui::common::types::DPIX(300)), editor->sizeHint().height());
        editor->move(20, 20);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        editor->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(editor.get())) << "the editor's window takes no keys";
        settle(100);
        if (expanded)
            fitToContent();
    }

    // Tall enough for the unrolled content, once its roll-out is over.
    void fitToContent()
    {
        video_panel_fixture::waitUntil([&] { return part<QWidget>("titleEditorContent")->isVisible(); }, 5000);
        QTest::qWait(int(expander()->expansionDuration().count()) + 100);
        editor->resize(editor->width(), editor->sizeHint().height());
        settle(50);
    }

    // The editor's control of that name.
    template <class T> T* part(char const* name) const
    {
        T* const found = editor->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    ui::tools::ToolExpander* expander() const { return part<ui::tools::ToolExpander>("titleEditorExpander"); }

    // Keys typed into the field as the keyboard gives them to whatever inside it has the focus.
    static void typeInto(QWidget* field, QString const& text, bool finish = true)
    {
        ASSERT_NE(field, nullptr);
        // The text widget inside a composed field.
        if (auto* const inner = field->findChild<QLineEdit*>())
            field = inner;
        else if (auto* const inner = field->findChild<QAbstractScrollArea*>())
            field = inner->viewport() ? static_cast<QWidget*>(inner) : field;
        field->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(video_panel_fixture::waitUntil(
            [&] {
                return QApplication::focusWidget() &&
                       (QApplication::focusWidget() == field || field->isAncestorOf(QApplication::focusWidget()));
            },
            3000))
            << "the field took no focus";
        QWidget* const target = QApplication::focusWidget();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, text);
        if (finish)
            QTest::keyClick(target, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Each click after the double-click interval, so that two clicks on one button count as two.
    static bool clickOn(QWidget* widget, QPoint at = QPoint(-1, -1))
    {
        if (!widget)
            return false;
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QPoint const local = at.x() < 0 ? widget->rect().center() : at;
        return video_panel_fixture::clickAt(widget->mapToGlobal(local));
    }

    // Opens the "more" menu with a click and, from inside its loop, hands it to the step (which takes an entry or
    // closes it); false when no menu opened.
    bool withMoreMenu(std::function<void(QMenu*)> const& step)
    {
        Answer const answer([] { return openMenu() && openMenu()->isVisible(); },
                            [&] {
                                QTest::qWait(100);
                                step(openMenu());
                            });
        if (!clickOn(part<QWidget>("titleEditorMore")))
            return false;
        video_panel_fixture::waitUntil([&] { return answer.ran(); }, 10000);
        settle();
        return answer.ran();
    }

    // Takes the entry of the open menu by a click where it is drawn.
    static void take(QMenu* menu, QString const& entry)
    {
        QAction* const action = menu ? test_support::menuEntry(menu, entry) : nullptr;
        ASSERT_NE(action, nullptr) << entry.toStdString();
        QPoint const at = menu->mapToGlobal(menu->actionGeometry(action).center());
        ASSERT_TRUE(test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                              QString::number(at.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                              QStringLiteral("click"), QStringLiteral("1")}));
    }

    // The user's own packages.
    static QString userTitleFolder()
    {
        return QDir(core::misc::lowerThirdStorage() + QStringLiteral("UserData")).absolutePath();
    }
    static QStringList userPackages()
    {
        return QDir(userTitleFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    int objectId = 0;
    int titleId = -1;
    std::unique_ptr<PresetView> editor;
    std::unique_ptr<ui::main::MainWindow> mainWindowHost;
};

} // namespace preset_view_fixture
