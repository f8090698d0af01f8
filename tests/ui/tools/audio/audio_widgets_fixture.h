#pragma once

// The audio tool panels' widgets shown for real: the interface's application object for the theme, the store of
// built-in icons and animations on the test's clock.

#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>
#include <ostream>

// Texts in failure messages as text, not as a list of UTF-16 units.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace audio_widgets {

class AudioWidgetsTest : public test_support::ThemedWidgets
{
protected:
    void loadTheme(test_support::StandardThemeCase const& theme)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        settle();
    }

    // Queued slots run, animations finish, and what was deleted later is gone, as after a turn of the event loop.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        stepAt(m_now + 2000);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The panels' ground of the theme in force, as the properties column shows it.
    void paintThemeGround(QWidget& host) const
    {
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, application->themeManager()->currentTheme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
    }

    static bool waitFor(std::function<bool()> const& condition, int ms = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }
};

} // namespace audio_widgets
