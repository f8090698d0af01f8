#pragma once

// Pictures of the whole window for a person to look at, in both built-in themes: at the first start (minimum size,
// centred), at a larger size, and with the menu bar's application menu open (the screen's picture, since the
// menu is a window of its own). The name carries the scale; a window of another layout gives its own names.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/window/window_fixture.h"
#include "ui/common/theme/theme_manager.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>

namespace window_test {

struct WindowPictureNames
{
    QString firstStart = QStringLiteral("main_window_first_start_");
    QString larger = QStringLiteral("main_window_regular_");
    QString menuBar = QStringLiteral("main_window_menu_bar_");
};

inline void keepWindowPictures(std::unique_ptr<ui::main::MainWindow>& window, ui::Application& application,
                               std::function<void()> const& build, QString const& scale,
                               WindowPictureNames const& names = WindowPictureNames())
{
    for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        QString const tag = QString::fromLatin1(theme.name) + QLatin1Char('_') + scale;
        application.themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QSettings().remove(QStringLiteral("ui/main_window/geometry"));
        build();
        QWidget& widget = *window->windowWidget();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        QTest::qWait(300);
        test_support::keepPicture(test_support::widgetPicture(widget), names.firstStart + tag);

        QRect const screen = QGuiApplication::primaryScreen()->availableGeometry();
        QSize const larger = widget.minimumSizeHint().expandedTo(QSize(1200, 760)).boundedTo(screen.size());
        window->setGeometry(QRect(screen.topLeft(), larger));
        QTest::qWait(300);
        test_support::keepPicture(test_support::widgetPicture(widget), names.larger + tag);

        auto* const bar = widget.findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
        QMenu* const menu = bar->actions().first()->menu();
        bar->setActiveAction(bar->actions().first());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QTest::qWait(200);
        test_support::keepPicture(QGuiApplication::primaryScreen()->grabWindow(0).toImage(), names.menuBar + tag);
        menu->hide();
        window.reset();
    }
}

} // namespace window_test
