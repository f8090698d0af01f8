/*
 * Walks the settings area through its states and keeps a picture of each, checking only that the
 * windows and widgets it needs are there. keepSheet() does the whole walk: for each theme it
 * stores a render type, builds a new page on that setting and keeps its views, then adds a header
 * standing alone. The engine and its settings last for the whole call, so what one round stores is
 * still there in the next.
 */
#pragma once

// Pictures of the settings area on a real engine root in both built-in themes: the selector, the General view as
// it opens, and with the GPU back-end stored (its device row and status); the frame's header with its request
// panel. Both density programs keep them.

#include "libcore/settings/general.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/ui/interface_engine.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/panel.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/virtual_webcams/item_form.h"

#include <QApplication>
#include <QTest>

namespace settings_pictures {

using ui::common::theme::StandardTheme;

// Starts the engine and interface for each test and stops them after it; a test of the including
// program only has to call keepSheet().
class SettingsPictures : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }
    void TearDown() override { stopInterface(); }

    // One call keeps 14 pictures, 7 for each theme: five of the page with the automatic type, one
    // with the software type and one of the header. The density goes only into the names, so two
    // programs have to pass different words to keep their pictures apart. A failed ASSERT returns
    // from here and leaves out the rest of the sheet.
    void keepSheet(QSize const& size, QString const& density)
    {
        for (StandardTheme const theme : {StandardTheme::day, StandardTheme::night}) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme));
            // The name is read back from the loaded theme and becomes part of each picture's name,
            // as in "settings_standard-night_general_software_" followed by the density.
            QString const themeName = application->themeManager()->currentTheme()->name();
            for (core::video::RenderType const stored :
                 {core::video::RenderType::Automatic, core::video::RenderType::Software}) {
                // Stored before the page is built, so that the page opens with this choice already
                // in place.
                root->root->settings()->general()->setVideoRenderType(stored);
                ui::settings::Page page(core(), services());
                page.resize(size);
                page.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
                // Waits 50 ms before each picture so that the view just asked for is laid out and
                // painted.
                auto keep = [&](QString const& state) {
                    settle(50);
                    test_support::keepWidgetPicture(page,
                                                    QStringLiteral("settings_%1_%2_%3").arg(themeName, state, density));
                };
                QString const backEnd =
                    stored == core::video::RenderType::Software ? QStringLiteral("software") : QStringLiteral("auto");
                // The selector does not depend on the render type, so it is kept in one of the two
                // rounds only; the same goes for the form, account and network pictures below.
                if (stored == core::video::RenderType::Automatic) {
                    page.showView(ui::settings::ViewId::none);
                    keep(QStringLiteral("selector"));
                }
                page.showView(ui::settings::ViewId::general);
                keep(QStringLiteral("general_") + backEnd);
                if (stored == core::video::RenderType::Automatic) {
                    // The webcam's row's edit button slides the name form in, with the bottom panel under it.
                    auto* const row = page.findChild<ui::controls::Panel*>(QStringLiteral("webcamPanel"));
                    ASSERT_NE(row, nullptr);
                    // The row's signal is emitted directly, with no pointer involved.
                    emit row->editClicked();
                    // Longer than the wait in keep(), since the form has to finish sliding in
                    // before its picture is taken.
                    settle(400);
                    keep(QStringLiteral("general_webcam_form"));
                    auto* const form = page.findChild<ui::settings::virtual_webcams::ItemForm*>();
                    ASSERT_NE(form, nullptr);
                    // Cancelling closes the form without applying it, and the wait lets it slide
                    // out before the page moves on to another view.
                    form->cancel();
                    settle(400);
                }
                if (stored == core::video::RenderType::Automatic) {
                    // Signed out, the Account view shows the login page; the Network view with a proxy stored.
                    page.showView(ui::settings::ViewId::account);
                    keep(QStringLiteral("account_signed_out"));
                    core::settings::Network* const network = root->root->settings()->network();
                    network->setProxyEnabled(true);
                    network->setAddress(QStringLiteral("proxy.example"));
                    network->setPort(3128);
                    network->setUsername(QStringLiteral("bob"));
                    network->setPassword(QStringLiteral("hunter2"));
                    // A second page, built after the proxy was stored, so its fields are filled
                    // from the settings as it opens. The first page stays as it is.
                    ui::settings::Page proxied(core(), services());
                    proxied.resize(size);
                    proxied.show();
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(&proxied));
                    proxied.showView(ui::settings::ViewId::network);
                    settle(50);
                    test_support::keepWidgetPicture(proxied,
                                                    QStringLiteral("settings_%1_network_%2").arg(themeName, density));
                    // Switches the proxy off again for the rounds that follow on the same engine;
                    // the address, port and login stay stored.
                    network->setProxyEnabled(false);
                }
            }
            ui::settings::tab_bar::Header header;
            header.resize(size.width(), header.sizeHint().height());
            header.setText(QStringLiteral("General Settings"));
            header.addHelpButton(QStringLiteral("Help"));
            header.setRequestsForReboot({QStringLiteral("Virtual camera"), QStringLiteral("Virtual microphone")});
            // Fits the header again now that its text, button and request panel are in; the height
            // given above was taken while it was still without them.
            header.adjustSize();
            header.show();
            settle(50);
            test_support::keepWidgetPicture(header,
                                            QStringLiteral("settings_%1_header_requests_%2").arg(themeName, density));
        }
    }
};

} // namespace settings_pictures
