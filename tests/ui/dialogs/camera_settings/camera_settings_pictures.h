/*
 * Opens three synthetic cameras that differ in their stored format, then loads each standard theme
 * in turn and draws a fresh section per camera into its own picture. The cameras are opened once,
 * before the first theme, and stay open in the fixture's users map throughout. The scale text only
 * ends up in the picture names; it sets no DPI.
 */
#pragma once

// Pictures of the camera section in its states, Auto, Custom and with disabled choices, in both built-in themes,
// for a person to look at. A program runs at one DPI: the 100 % and 200 % sheets are two entries of the folder's
// program, each with its QT_FONT_DPI.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/camera_settings/camera_settings_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/camera_settings_widget.h"

#include <QPalette>
#include <QVBoxLayout>

namespace camera_settings_pictures {

using namespace camera_settings_test;

class CameraSettingsPictures : public CameraSettingsTest
{
protected:
    void drawAll(char const* scale)
    {
        QString const autoCamera = QStringLiteral("Auto Camera");
        QString const customCamera = QStringLiteral("Custom Camera");
        QString const unlistedCamera = QStringLiteral("Unlisted Camera");
        std::vector<platform::capture::DeviceFormat> const formats = {
            format(V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}), format(V4L2_PIX_FMT_YUYV, 1280, 720, {{1, 30}}),
            format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}, {15, 15}}),
            format(V4L2_PIX_FMT_MJPEG, 1920, 1080, {{1, 30}}), format(V4L2_PIX_FMT_NV12, 1280, 720, {{1, 60}})};
        addCamera(autoCamera, formats);
        addCamera(customCamera, formats);
        addCamera(unlistedCamera, {format(V4L2_PIX_FMT_MJPEG, 1280, 720, {{30, 30}})});
        // 15 is among the rates listed for MJPEG 1280 x 720, so this camera shows Custom with its
        // stored choice enabled. Nothing is stored here for the Auto camera.
        storeBeforeOpening(customCamera, core::media::formatToString(PixelFormat::MJPG), QSize(1280, 720), 15.0);
        // This camera lists 30 only, so the stored 25 appears as an extra rate, selected but
        // disabled.
        storeBeforeOpening(unlistedCamera, core::media::formatToString(PixelFormat::MJPG), QSize(1280, 720), 25.0);
        // A camera that fails to open ends drawAll here, before any picture is kept.
        for (QString const& name : {autoCamera, customCamera, unlistedCamera})
            ASSERT_TRUE(openCamera(name));
        cameras().setDelayMs(customCamera, 250);

        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            // For scale 100 the first name is camera_settings_auto_, the theme's name, then _100,
            // so themes and scales do not overwrite each other.
            QString const tag =
                QStringLiteral("%1_%2").arg(QString::fromLatin1(theme.name), QString::fromLatin1(scale));
            keep(autoCamera, QStringLiteral("camera_settings_auto_%1").arg(tag));
            keep(customCamera, QStringLiteral("camera_settings_custom_%1").arg(tag));
            keep(unlistedCamera, QStringLiteral("camera_settings_disabled_choices_%1").arg(tag));
        }
    }

    // The section on the theme's ground, as the properties dialog shows it.
    void keep(QString const& camera, QString const& name)
    {
        QWidget host;
        QPalette palette = host.palette();
        // Read on every call, so the ground follows the theme drawAll has just loaded.
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* const layout = new QVBoxLayout(&host);
        layout->setContentsMargins(20_dpx, 12_dpy, 20_dpx, 12_dpy);
        auto* const section = new ui::dialogs::CameraSettingsWidget(&cameras(), camera);
        // The layout hands the section to host, which deletes it when keep returns.
        layout->addWidget(section);
        host.setFixedWidth(420_dpx);
        host.show();
        settle(400);
        test_support::keepPicture(test_support::widgetPicture(host), name);
    }
};

} // namespace camera_settings_pictures
