// "Add new" under the source menu's "IP Cameras" in the whole program: it brings the main window's Settings tab up
// at the IP camera view, whose editor then adds a camera that the menu offers next time.

#include "tests/support/eventually.h"
#include "tests/support/program_start.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/application_assembly/assembly_fixture.h"
#include "tests/ui/main/main_menu/menu_fixture.h"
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

VZ_TEST_MAIN(ip_camera_whole_program)
{
    return test_support::runAsTheProgramStarts(argc, argv);
}

namespace ip_camera_window_test {

class IpCameraInTheWindow : public assembly_test::AssemblyTest
{
protected:
    static void clickOn(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }
};

TEST_F(IpCameraInTheWindow, AddNewOpensTheViewWhoseEditorAddsTheCamera)
{
    build();
    ASSERT_NE(application->window(), nullptr);
    auto* const panel = application->window()->windowWidget()->findChild<ui::main::LeftPanel*>();
    ASSERT_NE(panel, nullptr);
    panel->selectTab(ui::main::TabId::Scenes);
    QTest::qWait(400);
    ASSERT_NE(panel->selectedTabId(), ui::main::TabId::Settings);

    {
        ui::common::SourceMenu menu(application->core(), false, false, false, {}, QVariant(),
                                    test_support::uiServices(), nullptr);
        QAction* const addNew = main_menu_fixture::entryAt(menu, {"IP Cameras", "Add new"});
        ASSERT_NE(addNew, nullptr);
        EXPECT_TRUE(addNew->isEnabled());
        addNew->trigger();
    }
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return panel->selectedTabId() == ui::main::TabId::Settings; }, 5000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return panel->settingsWidget()->currentView() == ui::settings::ViewId::ipCamera; }, 5000));
    auto* const view = panel->settingsWidget()->findChild<ui::settings::view::IpCamera*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isVisible(); }, 5000));
    QTest::qWait(400);

    clickOn(view->findChild<ui::controls::FlatButton*>(QStringLiteral("addCamera")));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isEditorOpen(); }, 3000));
    auto field = [&](char const* name) { return view->findChild<ui::controls::LineEdit*>(QString::fromLatin1(name)); };
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return field("cameraName")->isVisible(); }, 3000));
    QTest::qWait(100);
    field("cameraName")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field("cameraName"), QStringLiteral("Porch"));
    field("cameraUrl")->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field("cameraUrl"), QStringLiteral("rtsp://10.0.0.5/live"));
    clickOn(view->findChild<ui::controls::FlatButton*>(QStringLiteral("doneButton")));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !view->isEditorOpen(); }, 3000));

    QStringList offered;
    for (core::facade::IpCameraSource const& camera : application->core()->sources().ipCameras())
        offered << camera.id;
    EXPECT_EQ(offered, QStringList{"Porch"});
    ui::common::SourceMenu menu(application->core(), false, false, false, {}, QVariant(), test_support::uiServices(),
                                nullptr);
    EXPECT_NE(main_menu_fixture::entryAt(menu, {"IP Cameras", "Porch"}), nullptr);
}

} // namespace ip_camera_window_test
