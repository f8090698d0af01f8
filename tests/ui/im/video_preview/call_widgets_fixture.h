#pragma once

// The call's widgets (the control bar, the preview above the chat) on a real engine signed in to the stand-ins
// (tests/ui/im/messaging_fixture.h), with the themes, the built-in icons and the animations on the test's clock.

#include "core/facade/calls.h"
#include "core/facade/facades.h"
#include "tests/support/eventually.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/im/video_call/control_panel.h"

#include <QApplication>
#include <QScreen>
#include <QSet>
#include <QTimer>

namespace im_test {

// The colours along a row across a renderer's picture, a quarter down (above the loading dots): many while it shows
// noise or a picture, one while it shows only its background.
inline QSet<QRgb> rowColours(QWidget& renderer)
{
    QImage const picture = test_support::widgetPicture(renderer);
    QSet<QRgb> colours;
    for (int x = 0; x < picture.width(); x += 3)
        colours.insert(picture.pixel(x, picture.height() / 4));
    return colours;
}

class CallWidgetsFixture : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    core::facade::Calls& calls() { return facades().calls(); }

    static double ratio() { return QApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }

    static ui::containers::RollFrame* frame(QWidget* panel, char const* name)
    {
        return panel->findChild<ui::containers::RollFrame*>(QLatin1String(name));
    }
    static ui::controls::IconedButton* button(QWidget* panel, char const* name)
    {
        return panel->findChild<ui::controls::IconedButton*>(QLatin1String(name));
    }
    static QTimer* hideTimer(QWidget* panel) { return panel->findChild<QTimer*>(QStringLiteral("hideTimer")); }

    // Whether the frame is out, or rolling out, as a person sees it once the roll has run.
    bool shownAfterRoll(QWidget* panel, char const* name)
    {
        settle();
        ui::containers::RollFrame* const rolled = frame(panel, name);
        return rolled && rolled->isRolledOut();
    }

    // The call view's state once it reports the one asked for (the facade tells its reports a turn later).
    static bool reaches(core::facade::CallView& view, int state, int timeoutMs = 10000)
    {
        return test_support::eventuallyRunningEvents([&] { return view.state() == state; }, timeoutMs);
    }

    static void loadTheme(test_support::StandardThemeCase const& theme, ui::Application& application)
    {
        application.themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
    }
};

} // namespace im_test
