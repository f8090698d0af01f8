/*
 * Walks one view through its states under each standard theme and saves a picture at every stop,
 * named after state, theme and scale. Servers, lock and variable bit rate are set straight in the
 * settings, while forms and marks are reached by clicks and typing. The steps form one chain in
 * which each cleans up for the next, so moving one changes what later pictures show. Nothing is
 * asserted about the pictures here.
 */
#pragma once

// Pictures of the RTMP view in its states (list, hovered and locked rows, the add and edit form with their marks and
// the login fields, the encoder block with VBR), of the info dialog and of the row's in-place form, in both built-in
// themes, for a person to look at. A program runs at one DPI: the 100 % and 200 % sheets are two entries.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/settings/rtmp/rtmp_view_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/settings/view/rtmp/server_info_dialog.h"

namespace rtmp_settings_test {

class RtmpPictures : public RtmpView
{
protected:
    // The scale only goes into the picture names; the real size follows the DPI the program runs
    // at, so the caller must pass the one that matches.
    void drawAll(char const* scale)
    {
        // 72 DPI counts as factor 1: at 144 DPI the factor is 2 and the 460 x 760 frame becomes
        // 920 x 1520.
        double const factor = QWidget().logicalDpiY() / 72.0;
        // The key and the password spell out that they must not show, so a field that displays
        // them in clear stands out in the picture.
        ServerInfo secret = stored("u2", "Private server", "rtmp://secret.example/app", "key-must-not-show");
        secret.isAccessRequired = true;
        secret.login = QStringLiteral("anna");
        secret.password = QStringLiteral("password-must-not-show");
        rtmp().setServers({stored("u1", "Studio"), secret, stored("u3", "")});
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            // Built under the theme, as the program builds it at its start.
            frame.reset();
            view();
            frame->resize(QSize(460, 760) * factor);
            // Settles first, so that queued changes are in the picture. The state "list" at scale
            // "100" gives "rtmp_list_<theme>_100".
            auto keep = [&](QWidget& widget, char const* state) {
                settle();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("rtmp_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            keep(*frame, "list");
            clickRowButton(0, "serverRowEdit");
            keep(*frame, "form_edit");
            click(cancelButton());
            settle();
            clickRowButton(0, "serverRowDelete");
            // Puts the three servers back after the click on delete, so that index 1 means the
            // server with a login again, for the rows and for the dialog below.
            rtmp().setServers({stored("u1", "Studio"), secret, stored("u3", "")});
            settle();
            QTest::mouseMove(row(1), row(1)->rect().center());
            QEvent enter(QEvent::Enter);
            // An event sent by hand does not set this attribute as a real pointer would, so it is
            // set before the Enter event, and cleared before the Leave event, for handlers that
            // ask whether the row is under the mouse.
            row(1)->setAttribute(Qt::WA_UnderMouse, true);
            QApplication::sendEvent(row(1), &enter);
            keep(*row(1), "row_hovered");
            row(1)->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(row(1), &leave);

            clickRowButton(1, "serverRowEdit");
            keep(*frame, "form_edit_login");
            click(cancelButton());
            settle();

            openAddForm();
            keep(*frame, "form_add");
            click(action());
            keep(*frame, "form_marked");
            // The address has one slash too few and the login fields stay empty, so one click on
            // the action brings out both kinds of mark.
            fillForm(QStringLiteral("New"), QStringLiteral("rtmp:/x"), QStringLiteral("k"));
            click(access());
            settle();
            click(action());
            keep(*frame, "form_url_and_login_marked");
            click(cancelButton());
            settle();

            rtmpEncoder().setAudioBitrateType(core::media::encoder::AACBitrateType::Variable);
            keep(*frame, "list_vbr");
            rtmpEncoder().resetToDefaults();
            retype(part<LineEdit>(listPage(), "videoBitrate"), QStringLiteral("99"));
            keep(*frame, "list_bitrate_marked");
            // A valid rate replaces the 99, so that the mark does not carry over into the pictures
            // that follow.
            retype(part<LineEdit>(listPage(), "videoBitrate"), QStringLiteral("2500"));

            rtmp().lock();
            keep(*frame, "list_locked");
            // The lock belongs to the settings, not to the view, so rebuilding the view for the
            // next theme would not lift it.
            rtmp().unlock();
            settle();

            {
                ui::settings::view::rtmp::ServerInfoDialog dialog(core::facade::RtmpServer{},
                                                                  &settings().rtmpServers());
                showTopLevel(&dialog);
                keep(dialog, "dialog_new");
            }
            {
                // Read through the facade, since the dialog takes the facade's server type and not
                // that of the stored list.
                core::facade::RtmpServer const withLogin = settings().rtmpServers().servers().at(1);
                ui::settings::view::rtmp::ServerInfoDialog dialog(withLogin, &settings().rtmpServers());
                showTopLevel(&dialog);
                keep(dialog, "dialog_edit_login");
            }
            {
                auto* const item = row(0);
                // Called directly because the row's edit button leads to the form page instead of
                // this form.
                item->transToEditForm();
                settle();
                keep(*frame, "row_in_place_form");
                item->transtoNormalForm();
                settle();
            }
        }
    }
};

} // namespace rtmp_settings_test
