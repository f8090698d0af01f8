#pragma once

// Pictures of the pairing dialog's pages and states and of the pairing panel at the phone dialog's width, in both
// themes, for a person to look at; the entry's DPI sets the scale (100 % at 72, 200 % at 144).

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/mobile_connect/pairing_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/mobile_connect/pages.h"

#include <QSignalSpy>

namespace mobile_connect_test {

class PairingPicturesSheet : public Pairing
{
protected:
    QString commands() const
    {
        QStringList names;
        for (auto const& request : server.requests())
            names << request.command();
        return names.join(QLatin1Char(' '));
    }

    void keepSheet(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            SCOPED_TRACE(theme.name);
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            auto const keep = [&](QWidget& widget, char const* state) {
                QApplication::processEvents();
                // A dialog at the size its host gives it, the panel at its own.
                if (auto* const hosted = qobject_cast<ui::common::DialogWidget*>(&widget))
                    widget.resize(hosted->sizeForPresenter());
                else
                    widget.resize(widget.width(),
                                  std::max(widget.sizeHint().height(), widget.heightForWidth(widget.width())));
                QApplication::processEvents();
                test_support::keepPicture(
                    test_support::widgetPicture(widget),
                    QStringLiteral("pairing_%1_%2_%3").arg(QLatin1String(state), QLatin1String(theme.name), scale));
            };

            // Signed out: the panel waits for a token.
            widgets.clear();
            auto& waiting = makeWidget();
            waiting.setFixedWidth(295_dpx);
            keep(waiting, "panel_waiting");

            script({devicesRule(deviceList({deviceRecord("Old phone", "phone-1")})),
                    devicesRule(deviceList({deviceRecord("Old phone", "phone-1"),
                                            deviceRecord("<b>Ann's</b> iPhone with a rather long name", "phone-2")})),
                    devicesRule(deviceList({deviceRecord("Old phone", "phone-1")})),
                    // A script of its own for each theme: the stand-in counts the rules of an unchanged script on.
                    inviteRule(QStringLiteral("INV-PICTURE-") + QLatin1String(theme.name), -1)});
            ASSERT_NO_FATAL_FAILURE(signIn());
            ASSERT_TRUE(waitUntil([&] { return showsCode(waiting); }));
            keep(waiting, "panel_code");

            QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
            auto& pairing = makeDialog();
            ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; }));
            auto* const stack = pairing.findChild<ui::controls::StackedWidget*>("pairingPages");
            keep(pairing, "dialog_introduction");
            stack->setCurrentWidget(pairing.findChild<ui::dialogs::mobile_connect::ShowQrPage*>());
            keep(pairing, "dialog_code");
            emit service->deviceListChanged();
            ASSERT_TRUE(waitUntil([&] {
                return qobject_cast<ui::dialogs::mobile_connect::DevicePairedPage*>(stack->currentWidget());
            })) << commands().toStdString();
            keep(pairing, "dialog_paired");
            emit service->deviceListChanged();
            ASSERT_TRUE(waitUntil([&] {
                return qobject_cast<ui::dialogs::mobile_connect::ErrorInvitationPage*>(stack->currentWidget());
            }));
            keep(pairing, "dialog_not_found");

            dialog.reset();
            ASSERT_TRUE(service->signOut());
            ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
            auto& spinner = makeDialog();
            spinner.findChild<ui::controls::StackedWidget*>("pairingPages")
                ->setCurrentWidget(spinner.findChild<ui::dialogs::mobile_connect::ShowQrPage*>());
            keep(spinner, "dialog_code_waiting");
            dialog.reset();
        }
    }
};

} // namespace mobile_connect_test
