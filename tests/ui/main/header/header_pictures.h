#pragma once

// Pictures of the header row for a person to look at: the standard row, the strip shown, each alert state with its
// balloon, the row with the help button and the lite row with the product name; in the night and the day theme.
// The scale is the program's: the test entries run at 72 and at 144 DPI.

#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/mac/cocoa_flat_button.h"
#include "ui/helpers/mac/cocoa_tooltiped_view.h"
#include "ui/main/info_panel_view.h"
#include "ui/main/window_header.h"

#include "tests/support/pictures.h"
#include "tests/ui/main/header/header_fixture.h"
#include "ui/application.h"

#include <QApplication>
#include <QVBoxLayout>

#include <functional>

namespace header_tests {

// settle runs the animations to their end.
inline void keepHeaderPictures(ui::Application& application, QString const& scale, std::function<void()> const& settle)
{
    struct Theme
    {
        char const* name;
        char const* path;
    };
    for (Theme const theme :
         {Theme{"night", ":/themes/standard-night.json"}, Theme{"day", ":/themes/standard-day.json"}}) {
        application.themeManager()->load(QString::fromLatin1(theme.path));
        QString const suffix = QLatin1Char('_') + QLatin1String(theme.name) + QLatin1Char('_') + scale;

        auto picture = [&](Features::Switches switches, int widthInPoints,
                           std::function<void(ui::main::WindowHeader*)> const& arrange, QString const& name) {
            QWidget window;
            // The window's own ground follows the theme; the header keeps its dark one.
            window.setAutoFillBackground(true);
            // No engine: the pictures show no state of one.
            auto* const header = new ui::main::WindowHeader(nullptr, &window, Features::make(switches), ui::app());
            auto* const column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addWidget(header);
            column->addSpacing(header->sizeHint().height() / 2);
            window.resize(widthInPoints * header->sizeHint().height() / 40, header->sizeHint().height() * 3 / 2);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            arrange(header);
            settle();
            QApplication::processEvents();
            test_support::keepWidgetPicture(window, QStringLiteral("header_") + name + suffix);
            ui::helpers::mac::CocoaTooltipedView* const balloon = header->getInfoPanelView()->getAlertBalloonWidget();
            if (!balloon->tooltipMessage().isEmpty()) {
                balloon->tryShowTooltip();
                settle();
                QApplication::processEvents();
                ASSERT_NE(balloon->balloonWindow(), nullptr);
                test_support::keepWidgetPicture(*balloon->balloonWindow(), QStringLiteral("balloon_") + name + suffix);
                balloon->hideTooltip();
            }
        };
        auto withStrip = [](int alert) {
            return [alert](ui::main::WindowHeader* header) {
                ui::main::InfoPanelView* const view = header->getInfoPanelView();
                view->showInfoPanel();
                view->updateInfo(QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("1.05GB"));
                if (alert == 1)
                    view->setAlarmState();
                else if (alert == 2)
                    view->setCriticalState();
            };
        };
        picture(
            {}, 800, [](ui::main::WindowHeader*) {}, QStringLiteral("standard"));
        picture({}, 800, withStrip(0), QStringLiteral("strip"));
        picture({}, 800, withStrip(1), QStringLiteral("strip_alarm"));
        picture({}, 800, withStrip(2), QStringLiteral("strip_critical"));
        picture({false, true}, 800, withStrip(0), QStringLiteral("help_button"));
        picture(
            {true, true}, 600, [](ui::main::WindowHeader*) {}, QStringLiteral("lite"));
        // The keyboard on the account button, reached by Tab.
        picture(
            {false, true}, 600,
            [](ui::main::WindowHeader* header) {
                header->window()->activateWindow();
                for (ui::helpers::mac::CocoaFlatButton* const button :
                     header->findChildren<ui::helpers::mac::CocoaFlatButton*>())
                    if (button->iconPath() == QLatin1String("header_account"))
                        button->setFocus(Qt::TabFocusReason);
            },
            QStringLiteral("keyboard_focus"));
    }
}

} // namespace header_tests
