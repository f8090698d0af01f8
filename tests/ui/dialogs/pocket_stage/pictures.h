#pragma once

// Pictures of the phone-app device dialog's and the Mobile Device tab's states in both themes, for a person to look
// at; the entry's DPI sets the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/pocket_stage/pocket_stage_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/pocket_stage/dialog.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/mobile_view.h"

namespace pocket_stage_test {

class PocketStagePicturesSheet : public PocketStage
{
protected:
    void keep(QWidget& widget, QString const& state, char const* theme, QString const& scale)
    {
        QApplication::processEvents();
        advance(400);
        QApplication::processEvents();
        // The image is sized in device pixels and then told its ratio, so painting still uses the
        // widget's own units: 300 by 200 at a ratio of 2 gives 600 by 400 pixels.
        QImage shot(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32);
        shot.setDevicePixelRatio(widget.devicePixelRatioF());
        // A new QImage holds undefined pixels, and DrawChildren alone leaves out the widget's own
        // background, so the theme's dark background is filled in first.
        shot.fill(application->themeManager()->currentTheme()->backgroundDark());
        widget.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        // State, theme and scale all go into the name, so pictures of different themes or scales
        // do not overwrite each other, as in pocket_stage_dialog_list_<theme>_200.
        test_support::keepPicture(shot,
                                  QStringLiteral("pocket_stage_%1_%2_%3").arg(state, QLatin1String(theme), scale));
    }

    void markRow(DeviceListWidget& devices, int index)
    {
        auto* const rows = devices.findChild<ui::controls::List*>(QStringLiteral("deviceList"));
        QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, rows->item(index)->geometry().center());
        QApplication::processEvents();
    }

    // The scale only names the pictures and sizes the settings tab; it does not change the DPI.
    void keepSheet(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            // The order matters: the list goes before the root it works on, and the sign-in is
            // forgotten while no root exists, so that the new one starts signed out for the first
            // picture.
            list.reset();
            root.reset();
            web_test::forgetSignIn();
            root = std::make_unique<test_support::FacadedRoot>();
            // The old pointer led into the root just destroyed, so it must be fetched anew before
            // a dialog is built on it.
            service = &root->facades.service();
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();

            {
                ui::dialogs::pocket_stage::Dialog dialog(service);
                dialog.show();
                keep(dialog, QStringLiteral("dialog_signed_out"), theme.name, scale);
            }
            QJsonObject answer = twoComputersAndAPhone();
            QJsonArray others = answer.value("devices").toArray();
            // Two awkward names: markup that must appear as plain text, and 300 wide letters that
            // cannot fit in a row. With this computer and the first phone they make the four rows
            // waited for below.
            others.append(
                deviceRecord(QStringLiteral("<b>Pad</b> & co"), QStringLiteral("ph-2"), QStringLiteral("ios")));
            others.append(deviceRecord(QString(300, QLatin1Char('W')), QStringLiteral("ph-3"), QStringLiteral("ios")));
            answer["devices"] = others;
            // The pairing code beside the list shows the invite token the service hands out.
            QJsonObject const invite =
                success(QStringLiteral("get_auth_invite_qr"),
                        QJsonObject{{"invite_token", "INVITE-1"}, {"expires", "2099-01-01T00:00:00Z"}});
            ASSERT_NO_FATAL_FAILURE(signIn(QStringLiteral("anna"), QJsonArray{invite}));
            server.setScript(QJsonArray{invite, success(QStringLiteral("get_device_list"), answer)});
            {
                ui::dialogs::pocket_stage::Dialog dialog(service);
                dialog.show();
                auto* const devices = dialog.findChild<DeviceListWidget*>(QStringLiteral("deviceListWidget"));
                ASSERT_TRUE(waitUntil([&] { return devices->rows().size() == 4; }));
                keep(dialog, QStringLiteral("dialog_list"), theme.name, scale);
                markRow(*devices, 1);
                keep(dialog, QStringLiteral("dialog_phone_marked"), theme.name, scale);
                // The stalled request keeps the list in its refreshing state for one picture. When
                // it times out, Refresh comes on again and the same request gives the failed
                // state, hence the long wait.
                server.setScript(QJsonArray{QJsonObject{{"command", "get_device_list"}, {"stall", true}}});
                devices->refreshList();
                keep(dialog, QStringLiteral("dialog_refreshing"), theme.name, scale);
                ASSERT_TRUE(waitUntil([&] { return button(*devices, "refreshButton")->isEnabled(); }, 20000));
                keep(dialog, QStringLiteral("dialog_failed_answer"), theme.name, scale);
            }
            // The stalling rule is still in force here; without a new script the tab would never
            // reach its four rows.
            server.setScript(QJsonArray{invite, success(QStringLiteral("get_device_list"), answer)});
            {
                ui::settings::tab_bar::Header header;
                ui::settings::view::Mobile view(&root->facades, &header);
                // "200" doubles the tab to 720 by 1200; other scales keep 360 by 600.
                int const factor = scale == QLatin1String("200") ? 2 : 1;
                view.resize(360 * factor, 600 * factor);
                view.show();
                auto* const devices = view.findChild<DeviceListWidget*>(QStringLiteral("deviceListWidget"));
                ASSERT_TRUE(waitUntil([&] { return devices->rows().size() == 4; }));
                markRow(*devices, 1);
                keep(view, QStringLiteral("settings_view_marked"), theme.name, scale);
            }
        }
    }
};

} // namespace pocket_stage_test
