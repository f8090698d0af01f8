/*
 * Draws the dialogs without a modal wait and stores a picture for each state and standard theme.
 * keepSheet brings a dialog into the wanted state through the update host, a slide change or a
 * click, shotOf lays it out and renders it, and keepPicture receives the image with its name. The
 * update host is a global setting, so each about dialog is made only after the host of its state
 * has been set.
 */
#pragma once

// The pictures of every state of the three dialogs in both themes, for a person to look at; the program's DPI
// (its QT_FONT_DPI) sets the scale, so the same sheet is kept at 100 % and at 200 %.

#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/pictures.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/after_update_dialog.h"
#include "ui/dialogs/introduction_to_use/content.h"
#include "ui/dialogs/introduction_to_use/dialog.h"
#include "ui/helpers/dpi.h"

#include <QApplication>
#include <QClipboard>
#include <QLayout>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace about_pictures {

using namespace about_test;

// The widget at its own size (or the one given), once its colour animations have run.
inline QImage shotOf(QWidget& widget, std::function<void(qint64)> const& advance, QSize const& size = QSize())
{
    // The dialogs are not shown here, so size and layout are set by hand; without a valid size
    // given, the size hint decides.
    widget.resize(size.isValid() ? size : widget.sizeHint());
    if (widget.layout())
        widget.layout()->activate();
    QApplication::processEvents();
    advance(400);
    QApplication::processEvents();
    return dialog_test::picture(widget);
}

// Keeps the sheet under names that end in the scale.
inline void keepSheet(ui::Application& application, QString const& scale, std::function<void(qint64)> const& advance)
{
    // Declared first and so destroyed last: the servers and the engine go before it, then its
    // destructor waits for checks still running, such as the stalled one, and restores the limits.
    ShortRequestTimeouts const timeouts;
    DialogEngine const engine(application);
    VersionServer newer(200, R"({"version":"99.0"})");
    // This has to equal the program's own version; with another number the two states that use it
    // would not show the up-to-date text.
    VersionServer equal(200, R"({"version":"0.1.0.1"})");
    VersionServer missing(404, "");
    VersionServer stalled{VersionServer::Stalled{}};
    struct AboutState
    {
        char const* name;
        VersionServer* server;
        char const* shown;
        bool copied;
    } const states[] = {
        {"checking", &stalled, "Checking for updates...", false},
        {"new", &newer, "New version: 99.0", false},
        {"up_to_date", &equal, "Vezmora is up to date", false},
        {"failed", &missing, "Could not check for updates", false},
        {"copied", &equal, "Vezmora is up to date", true},
    };
    auto* const general = core::settings::globalSettings()->general();
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application.themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
        auto const name = [&](char const* what) {
            // The state "new" in a theme named dark at scale 200 would give about_new_dark_200.
            return QStringLiteral("%1_%2_%3").arg(QLatin1String(what), QLatin1String(theme.name), scale);
        };
        for (auto const& state : states) {
            // Every state starts from the same clipboard, so what the copied state leaves under
            // one theme does not reach the next.
            QGuiApplication::clipboard()->setText(QStringLiteral("-"));
            general->setUpdateHost(state.server->host());
            ui::dialogs::about::Dialog dialog(application.core());
            // The stalled server sends no answer, so there is no new text to wait for; the other
            // states wait up to ten seconds for theirs.
            if (QLatin1String(state.shown) != QLatin1String("Checking for updates..."))
                EXPECT_TRUE(eventually([&] { return buttonWithText(dialog, QString::fromLatin1(state.shown)); }))
                    << state.name;
            if (state.copied) {
                auto* const copy = buttonWithText(dialog, QStringLiteral("Copy"));
                ASSERT_NE(copy, nullptr);
                click(copy);
                EXPECT_TRUE(eventually([&] { return copy->text() == QStringLiteral("Copied"); }));
            }
            test_support::keepPicture(shotOf(dialog, advance), name((std::string("about_") + state.name).c_str()));
        }

        ui::dialogs::introduction_to_use::Dialog introduction;
        test_support::keepPicture(shotOf(introduction, advance), name("introduction_slide_1"));
        introduction.findChild<ui::dialogs::introduction_to_use::Content*>()->selectNextSlide();
        test_support::keepPicture(shotOf(introduction, advance), name("introduction_slide_2"));

        ui::dialogs::AfterUpdateDialog afterUpdate(
            QByteArray(R"({"features":["Scenes can be grouped into folders","A clock overlay with six faces"],)"
                       R"("bugs":["The recording no longer stops when a camera is unplugged"],)"
                       R"("performance":["The program starts twice as fast on a cold cache"]})"));
        // This dialog gets a fixed size instead of its size hint; considerDpi makes it follow the
        // scale.
        test_support::keepPicture(shotOf(afterUpdate, advance, ui::helpers::considerDpi(QSize(460, 520))),
                                  name("after_update"));
    }
    // The settings outlive the local servers, so the host is changed before those go.
    general->setUpdateHost(QString());
}

} // namespace about_pictures
