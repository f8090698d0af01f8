/*
 * Walks the panel through three states in each standard theme and keeps a picture of each. drawAll
 * loads the theme, takes the untouched panel, builds it anew with its pages switched on, then
 * opens the skin list. Both themes share one time object, so the pages are switched off again at
 * the end of each round; otherwise the next theme's first picture would show them on.
 */
#pragma once

// Pictures of the time panel in both built-in themes, for a person to look at: as first opened (the clock open),
// with all three pages open and on, and the clock's skin list. The 100 % and 200 % sheets are two programs.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/clock/time_view_fixture.h"
#include "ui/common/theme/theme_manager.h"

namespace time_panel_test {

class TimePictures : public TimeViewTest
{
protected:
    // The scale only becomes part of the picture names, as in "time_panel_first_<theme>_100";
    // nothing here changes the scaling itself.
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle(50);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            interfaceSettings()->propertyWidgetSettings()->setTimePanelPresets({});
            showPanel(nullptr, 900);
            keep(QStringLiteral("time_panel_first") + suffix);
            dropPanel();

            showPanel(nullptr, 900);
            // The casts give the list one element type, as the pages are of different classes. A
            // click toggles, so only pages that are off are clicked.
            for (QWidget* const page :
                 {static_cast<QWidget*>(view->clockPage()), static_cast<QWidget*>(view->stopwatchPage()),
                  static_cast<QWidget*>(view->timerPage())})
                if (!isTimeMemberOn(page))
                    clickSwitch(page);
            // A minute and a half, so that the timer's picture shows a set time.
            objects().setCounterSeconds(timeId, TimeMember::Timer, 90);
            settle(400);
            keep(QStringLiteral("time_panel_pages_on") + suffix);

            auto* const button = part<ui::tools::clock::TimeStyle>(view->clockPage(), "timeSkinButton");
            test_support::eventuallyRunningEvents([&] { return !button->currentStyle().isEmpty(); });
            click(button);
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return button->styleList() != nullptr; }));
            settle(400);
            // The list opens in a window of its own, which a picture of the host would not
            // include.
            QWidget* const popup = button->styleList()->window();
            test_support::keepPicture(test_support::widgetPicture(*popup), QStringLiteral("time_skin_list") + suffix);
            // Closes the list before the pointer goes back to the page switches.
            ASSERT_TRUE(test_support::pressKeys({"Escape"}));
            settle(200);
            for (QWidget* const page :
                 {static_cast<QWidget*>(view->clockPage()), static_cast<QWidget*>(view->stopwatchPage()),
                  static_cast<QWidget*>(view->timerPage())})
                if (isTimeMemberOn(page))
                    clickSwitch(page);
            dropPanel();
        }
    }

    // The cast is unchecked, so only the view's own pages may be passed.
    bool isTimeMemberOn(QWidget* page) const { return static_cast<TimeWidget*>(page)->isActive(); }
    void keep(QString const& name) { test_support::keepPicture(test_support::widgetPicture(*host), name); }
};

} // namespace time_panel_test
