#pragma once

// Pictures of the open source menu and its sub-menus in one theme, on the ground of the program's windows, for a
// person to look at: every open menu window painted where it stands, a sub-menu over its parent as a person sees
// it. The sub-menus are opened by the real Right key on their highlighted entry.

#include "tests/support/pictures.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/main_menu/menu_pictures.h"

#include "libcore/settings/ip_camera_descriptor.h"
#include "tests/support/ui_services.h"

#include <QProcess>

namespace source_menu_pictures {

using namespace source_menu_test;

class SourceMenuPictures : public SourceMenuTest, public ::testing::WithParamInterface<QString>
{
protected:
    // Opens a fresh menu, opens the sub-menus along the path, keeps the picture under the name.
    void keep(QString const& name, QStringList const& path, QString const& scale)
    {
        auto* const box = liveBox();
        LayerPtr const layer = box->layers().last();
        SourceMenu menu(core(), true, true, true, ids(box, layer), QVariant::fromValue(layer), services(), nullptr);
        main_menu_fixture::whileOpen(
            [&](QMenu* top) {
                QMenu* level = top;
                for (QString const& title : path) {
                    QAction* const entry = main_menu_fixture::entryAt(level, {title});
                    ASSERT_NE(entry, nullptr) << title.toStdString();
                    level->setActiveAction(entry);
                    QTest::qWait(50);
                    EXPECT_TRUE(main_menu_fixture::pressKeys({QStringLiteral("Right")}));
                    level = entry->menu();
                    ASSERT_NE(level, nullptr) << title.toStdString();
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(level));
                }
                QTest::qWait(150);
                QColor const ground = test_support::windowGround(*application->themeManager()->currentTheme());
                test_support::keepPicture(main_menu_pictures::pictureOfOpenMenus(ground),
                                          QStringLiteral("source_menu_%1_%2_%3").arg(name, GetParam(), scale));
                EXPECT_EQ(main_menu_pictures::openMenuWindows().size(), path.size() + 1) << name.toStdString();
            },
            [&] { menu.exec(QPoint(40, 20)); });
    }

    void keepAll(QString const& scale)
    {
        test_support::useTheme(*application, GetParam());
        platform::capture::synthetic::addDevice("Studio Cam", "studio-cam",
                                                platform::capture::synthetic::defaultFormats());
        for (QString const name : {"Porch", "Garage"}) {
            core::settings::IPCameraDescriptor camera;
            camera.name = name;
            camera.url = QStringLiteral("rtsp://127.0.0.1:8554/") + name;
            core::settings::globalSettings()->ipcamera()->addCamera(camera);
        }
        core::settings::globalSettings()->desktop()->enableCursorCapture(true);
        QList<LayerPtr> const layers = layersOf(liveBox(), 2);
        putOnClipboard(liveBox()->exportLayer(layers.last()));
        QProcess clock;
        clock.start(QStringLiteral("xclock"), {QStringLiteral("-geometry"), QStringLiteral("120x120+900+500")});
        clock.waitForStarted();
        QTest::qWait(300);

        keep(QStringLiteral("closed"), {}, scale);
        keep(QStringLiteral("ndi"), {QStringLiteral("NDI® Input")}, scale);
        keep(QStringLiteral("ip_cameras"), {QStringLiteral("IP Cameras")}, scale);
        keep(QStringLiteral("desktop"), {QStringLiteral("Desktop")}, scale);
        keep(QStringLiteral("desktop_app_window"), {QStringLiteral("Desktop"), QStringLiteral("App Window")}, scale);
        keep(QStringLiteral("colors"), {QStringLiteral("Color Source")}, scale);
        keep(QStringLiteral("playlist"), {QStringLiteral("Playlist")}, scale);
        keep(QStringLiteral("manage_layers"), {QStringLiteral("Manage layers")}, scale);

        clock.kill();
        clock.waitForFinished();
    }
};

} // namespace source_menu_pictures
