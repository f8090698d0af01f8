/*
 * Walks both pages through their states once per standard theme and keeps a picture of each state.
 * Each theme starts from a new root, signed out, then goes through a refused sign-in, a stalled
 * one, a successful one and a device list. The steps build on each other, since each starts from
 * the fields and the sign-in state the last one left.
 */
#pragma once

// Pictures of the sign-in page's and the devices page's states in both themes, for a person to look at; the
// entry's DPI sets the scale (100 % at 72, 200 % at 144).

#include "libcore/misc/identity.h"
#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/settings/account/account_pages_fixture.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace account_pages_test {

class AccountPicturesSheet : public AccountPages
{
protected:
    // The scale goes into the picture's name and picks the least width; it does not change the DPI
    // itself. A failed ASSERT here ends the whole sheet, so later themes get no pictures.
    void keepSheet(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            // The pages use the service that root owns, so they are destroyed before it.
            login.reset();
            devices.reset();
            root.reset();
            web_test::forgetSignIn();
            root = std::make_unique<test_support::FacadedRoot>();
            // The old pointer died with the previous root; it is set again before loginPage()
            // builds a page on it.
            service = &root->facades.service();
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            auto const keep = [&](QWidget& widget, char const* state) {
                QApplication::processEvents();
                // Steps running animations 400 ms on, so that the picture does not catch them at
                // their start.
                advance(400);
                QApplication::processEvents();
                // At the page's own height, as wide as the settings view is at this scale.
                int const factor = scale == QLatin1String("200") ? 2 : 1;
                // The hint's height stays and its width is a minimum: a hint of 300 x 500 becomes
                // 360 x 500, or 720 x 500 for scale "200".
                widget.resize(widget.sizeHint().expandedTo(QSize(360 * factor, 0)));
                QApplication::processEvents();
                // The page paints no ground of its own: its host's view does, in the theme's light ground.
                QImage shot(widget.size() * widget.devicePixelRatioF(), QImage::Format_ARGB32);
                // The image holds size times ratio pixels, 720 x 1000 for a 360 x 500 widget at
                // ratio 2; with the ratio set, painting uses the widget's own units.
                shot.setDevicePixelRatio(widget.devicePixelRatioF());
                shot.fill(application->themeManager()->currentTheme()->backgroundLight());
                // DrawChildren without DrawWindowBackground keeps the ground filled above.
                widget.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
                test_support::keepPicture(
                    shot,
                    QStringLiteral("account_%1_%2_%3").arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };
            keep(loginPage(), "login_empty");
            type(userName(), QStringLiteral("anna@example.com"));
            type(password(), QStringLiteral("pw"));
            keep(loginPage(), "login_filled");

            server.setScript(QJsonArray{
                QJsonObject{{"command", "authorize"}, {"result", QJsonObject{{"status", "access_denied"}}}}});
            click(loginButton());
            ASSERT_TRUE(waitUntil([this] { return errorText()->isVisibleTo(&loginPage()); }, 20000));
            keep(loginPage(), "login_wrong_password");

            server.setScript(QJsonArray{QJsonObject{{"command", "authorize"}, {"stall", true}}});
            // Only the password is typed again, as a failed sign-in empties it and keeps the user
            // name.
            type(password(), QStringLiteral("pw"));
            click(loginButton());
            // Kept before the wait below, while the stalled request still has the page off.
            keep(loginPage(), "login_signing_in");
            ASSERT_TRUE(waitUntil([this] { return loginPage().isEnabled(); }, 20000));
            keep(loginPage(), "login_no_answer");

            signIn(QStringLiteral("anna@example.com"), QStringLiteral("pw"));
            // The own record carries this installation's id, so its row is marked; the 300-letter
            // name is longer than the 200 characters a row shows, so the picture includes a cut
            // name.
            server.answerSuccess(
                QStringLiteral("get_device_list"),
                QJsonObject{{"my_device", deviceRecord("Studio", core::misc::userId(), "mac")},
                            {"devices", QJsonArray{deviceRecord("Phone", "p-1", "android"),
                                                   deviceRecord("Office laptop", "p-2", "win"),
                                                   deviceRecord(QString(300, QLatin1Char('W')), "p-3", "ios")}}});
            devicesPage().refreshDevices();
            // Must come before the wait for Refresh, which ends the state shown here.
            keep(devicesPage(), "devices_refreshing");
            ASSERT_TRUE(waitUntil([this] { return refreshLink()->isEnabled(); }, 20000));
            keep(devicesPage(), "devices_list");
        }
    }
};

} // namespace account_pages_test
