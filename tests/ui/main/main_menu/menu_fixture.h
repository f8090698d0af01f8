#pragma once

// The main menu read as a person reads it, row by row, and driven while it is open: its QMenu windows, the entries
// found by the path of texts that leads to them, and real keys through xdotool.

#include "tests/support/pointer.h"
#include "ui/shortcuts/shortcut.h"
#include "tests/ui/x_keys.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/plain_text.h"
#include "ui/main/main_menu.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace main_menu_fixture {

// One row: a sub-menu's title ends in " >", a separator is "---", a key hint follows after " | ", a disabled
// entry ends in " (disabled)"; sub-menu rows are indented by two spaces per level.
inline QString rightTextOf(QAction* action)
{
    auto* const widgetAction = qobject_cast<QWidgetAction*>(action);
    QWidget* const row = widgetAction ? widgetAction->defaultWidget() : nullptr;
    auto* const right = row ? row->findChild<ui::controls::PlainText*>(QStringLiteral("rightText")) : nullptr;
    return right ? right->text() : QString();
}

inline void describe(QMenu* menu, QString const& indent, QStringList& rows)
{
    for (QAction* const action : menu->actions()) {
        if (action->isSeparator()) {
            rows << indent + QStringLiteral("---");
            continue;
        }
        QString row = indent + action->text();
        if (action->menu())
            row += QStringLiteral(" >");
        QString const hint = rightTextOf(action);
        if (!hint.isEmpty())
            row += QStringLiteral(" | ") + hint;
        if (!action->isEnabled())
            row += QStringLiteral(" (disabled)");
        rows << row;
        if (action->menu())
            describe(action->menu(), indent + QStringLiteral("  "), rows);
    }
}

inline QStringList describe(ui::controls::menu::Menu& menu)
{
    QStringList rows;
    describe(static_cast<QMenu*>(menu.qMenu()), QString(), rows);
    return rows;
}

// The entry at the end of the path of texts, through the sub-menus; null when there is none.
inline QAction* entryAt(QMenu* menu, QStringList const& path)
{
    QAction* found = nullptr;
    for (QString const& text : path) {
        if (!menu)
            return nullptr;
        found = nullptr;
        for (QAction* const action : menu->actions())
            if (!action->isSeparator() && action->text() == text)
                found = action;
        if (!found)
            return nullptr;
        menu = found->menu();
    }
    return found;
}

inline QAction* entryAt(ui::controls::menu::Menu& menu, QStringList const& path)
{
    return entryAt(static_cast<QMenu*>(menu.qMenu()), path);
}

// The top menu window while a menu is open.
inline QMenu* openMenuWindow()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A click of the pointer through the X server at the point of the screen.
inline bool clickAt(QPoint const& global)
{
    return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(global.x() - 6),
                                     QString::number(global.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                     QStringLiteral("mousemove"), QString::number(global.x()),
                                     QString::number(global.y()), QStringLiteral("sleep"), QStringLiteral("0.1"),
                                     QStringLiteral("click"), QStringLiteral("1")});
}

using test_support::pressKeys;

// Runs the step inside the menu's own loop once its window is on the screen, and closes the menu afterwards
// unless the step closed it; open() must return by then.
inline void whileOpen(std::function<void(QMenu*)> step, std::function<void()> open)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QMenu* const window = openMenuWindow();
        EXPECT_NE(window, nullptr) << "no menu open";
        if (!window)
            return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        step(window);
        ran = true;
        for (int i = 0; i < 4 && openMenuWindow(); ++i)
            openMenuWindow()->close();
    });
    open();
    EXPECT_TRUE(ran);
}

// Lets the queued entry signals run.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Opens the menu through the controller and chooses the entry at the path as the menu's own activation would (its
// signal queued), then lets the command run.
template <typename Controller> void choose(Controller& controller, QStringList const& path)
{
    whileOpen(
        [&](QMenu* window) {
            QAction* const entry = entryAt(window, path);
            ASSERT_NE(entry, nullptr) << path.join('/').toStdString();
            entry->trigger();
        },
        [&] { controller.execWithOrigin(QPoint(300, 200), 20); });
    settle();
}

// A real application object for the theme and the icons, the interface settings of a fresh home folder.
class MainMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<QAction*>();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        interfaceSettings = std::make_unique<ui::settings::Settings>();
        shortcuts = std::make_unique<ui::shortcuts::AppShortcutManager>();
        test_support::moveCursorAway();
    }

    void TearDown() override
    {
        // A test that failed inside an open menu leaves it open: close it so that nothing waits for it.
        if (QMenu* const open = openMenuWindow())
            open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (interfaceSettings)
            interfaceSettings->save(true);
        interfaceSettings.reset();
        shortcuts.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    ui::settings::MainWidgetSettings* panels() const { return interfaceSettings->mainWidgetSettings(); }

    // Saves the interface settings and loads a new object from the store, as at the next start; what was handed
    // the old one must be gone.
    void reloadSettings()
    {
        interfaceSettings->save(true);
        interfaceSettings.reset();
        interfaceSettings = std::make_unique<ui::settings::Settings>();
    }

    static void whileOpen(std::function<void(QMenu*)> step, std::function<void()> open)
    {
        main_menu_fixture::whileOpen(std::move(step), std::move(open));
    }
    static void settle() { main_menu_fixture::settle(); }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ui::settings::Settings> interfaceSettings;
    // The main menu's key hints read it.
    std::unique_ptr<ui::shortcuts::AppShortcutManager> shortcuts;
};

} // namespace main_menu_fixture
