// "Add new" under the source menu's "IP Cameras" in the whole program: it brings the main window's Settings tab up
// at the IP camera view, whose editor then adds a camera that the menu offers next time.

#include "tests/support/eventually.h"
#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/main/main_menu/menu_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/main/left_panel.h"
#include "ui/main/main_window.h"
#include "ui/main/settings_widget.h"
#include "ui/settings/view/ip_camera/ip_camera_view.h"
#include "ui/settings/view_id.h"

#include "core/facade/facades.h"
#include "core/facade/sources.h"
#include "ui/application.h"

#include <QCursor>
#include <QTest>

// The process runs through the program's own start routine, so the body only hands over the
// arguments and returns its result.
VZ_TEST_MAIN(ip_camera_whole_program)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace ip_camera_window_test {

// Input goes through xdotool as real mouse and key events. Each helper reports failure as false,
// so a test can wrap the call in ASSERT_TRUE and stop there.
class IpCameraInTheWindow : public assembly_test::AssemblyTest
{
protected:
    // A click through the X server, which also gives a window without a window manager the keyboard.
    static bool clickOn(QWidget* widget)
    {
        // A failed findChild lookup passed straight in ends here as false.
        if (!widget)
            return false;
        // xdotool needs screen coordinates, read once at this moment, so the widget must already
        // be shown and at rest. A 100x20 widget at (300, 200) is clicked at (349, 209).
        QPoint const centre = widget->mapToGlobal(widget->rect().center());
        return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(centre.x()),
                                         QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Clicks into the field and types the text key by key through the X server.
    static bool typeInto(ui::controls::LineEdit* field, QString const& text)
    {
        if (!clickOn(field))
            return false;
        // Keys go to whichever window has the focus, and activation is only a request, hence the
        // wait that follows. Typing at once could lose the first letters.
        field->window()->activateWindow();
        if (!test_support::eventuallyRunningEvents([&] { return field->hasFocus(); }, 5000))
            return false;
        // xdotool may return before Qt has handled the keys, so the text is polled. The match is
        // exact: a field that already held text would run into the timeout.
        return test_support::runXdotool(
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text}) &&
               test_support::eventuallyRunningEvents([&] { return field->text() == text; }, 5000);
    }
};

TEST_F(IpCameraInTheWindow, AddNewOpensTheViewWhoseEditorAddsTheCamera)
{
    build();
    ASSERT_NE(application->window(), nullptr);
    auto* const panel = application->window()->windowWidget()->findChild<ui::main::LeftPanel*>();
    ASSERT_NE(panel, nullptr);
    // Starting on another tab makes the later switch to Settings proof that the menu entry caused
    // it.
    panel->selectTab(ui::main::TabId::Scenes);
    QTest::qWait(400);
    ASSERT_NE(panel->selectedTabId(), ui::main::TabId::Settings);

    {
        // The block destroys this menu once the entry has fired, so the clicks below meet no
        // leftover menu.
        ui::common::SourceMenu menu(application->core(), false, false, false, {}, QVariant(),
                                    test_support::uiServices(), nullptr);
        QAction* const addNew = main_menu_fixture::entryAt(menu, {"IP Cameras", "Add new"});
        ASSERT_NE(addNew, nullptr);
        EXPECT_TRUE(addNew->isEnabled());
        // trigger() does nothing on a disabled action, which is why the enabled state is checked
        // first.
        addNew->trigger();
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return panel->selectedTabId() == ui::main::TabId::Settings; }, 5000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return panel->settingsWidget()->currentView() == ui::settings::ViewId::ipCamera; }, 5000));
    auto* const view = panel->settingsWidget()->findChild<ui::settings::view::IpCamera*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isVisible(); }, 5000));
    // clickOn takes the button's position only once, so the layout gets time to come to rest.
    QTest::qWait(400);

    ASSERT_TRUE(clickOn(view->findChild<ui::controls::FlatButton*>(QStringLiteral("addCamera"))));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isEditorOpen(); }, 3000));
    // Looks the field up by object name at each call, so no pointer is kept from before the editor
    // opened.
    auto field = [&](char const* name) { return view->findChild<ui::controls::LineEdit*>(QString::fromLatin1(name)); };
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return field("cameraName")->isVisible(); }, 3000));
    QTest::qWait(100);
    ASSERT_TRUE(typeInto(field("cameraName"), QStringLiteral("Porch")));
    ASSERT_TRUE(typeInto(field("cameraUrl"), QStringLiteral("rtsp://10.0.0.5/live")));
    ASSERT_TRUE(clickOn(view->findChild<ui::controls::FlatButton*>(QStringLiteral("doneButton"))));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !view->isEditorOpen(); }, 3000));

    // Comparing the whole list also catches a duplicate or an extra camera. The id is the name
    // typed above.
    QStringList offered;
    for (core::facade::IpCameraSource const& camera : application->core()->sources().ipCameras())
        offered << camera.id;
    EXPECT_EQ(offered, QStringList{"Porch"});
    // A new menu is built after the camera was added, so its entries come from the current list.
    ui::common::SourceMenu menu(application->core(), false, false, false, {}, QVariant(), test_support::uiServices(),
                                nullptr);
    EXPECT_NE(main_menu_fixture::entryAt(menu, {"IP Cameras", "Porch"}), nullptr);
}

} // namespace ip_camera_window_test
