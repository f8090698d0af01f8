#pragma once

// Menus used as a person uses them: the real pointer (xdotool, through the X server and the menu's grab) onto an
// entry's middle, resting on a sub-menu's entry until the sub-menu shows, and a click on the last entry.

#include "tests/ui/menu_entries.h"
#include "tests/ui/x_keys.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace test_support {

// The pointer onto the entry's middle, and a click when asked.
inline bool pointAtEntry(QMenu* window, QAction* action, bool click)
{
    QRect const entry = window->actionGeometry(action);
    QPoint const at = window->mapToGlobal(entry.center());
    // Two motions, in two runs of xdotool with the events read between them. QMenu drops the first motion after
    // the pointer enters its window (it takes it for the one a window system sends when a menu opens under a
    // resting pointer), so an entry is hovered only from the second. A hand sends a stream of motions and loses
    // only the first; xdotool jumps with exactly one, and motions that reach Qt's X connection together, unread,
    // are merged into the last, so two motions in one run count as one. A click needs neither: the press makes
    // the entry under the pointer the current one.
    QPoint const near = window->mapToGlobal(QPoint(entry.left() + entry.width() / 4, entry.center().y()));
    if (!runXdotool({QStringLiteral("mousemove"), QString::number(near.x()), QString::number(near.y())}))
        return false;
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    return runXdotool(arguments);
}

// Follows the entry texts from the open window with the pointer and clicks the last one.
inline void chooseWithPointer(QMenu* window, QStringList const& path)
{
    QMenu* current = window;
    for (int i = 0; i < path.size(); ++i) {
        QAction* const action = menuEntry(current, path[i]);
        ASSERT_NE(action, nullptr) << path[i].toStdString();
        bool const last = i == path.size() - 1;
        ASSERT_TRUE(pointAtEntry(current, action, last));
        if (last)
            return;
        QMenu* const sub = action->menu();
        ASSERT_NE(sub, nullptr) << path[i].toStdString();
        ASSERT_TRUE(QTest::qWaitFor([sub] { return sub->isVisible(); }, 3000))
            << path[i].toStdString() << " active: "
            << (current->activeAction() ? current->activeAction()->text().toStdString() : std::string("none"))
            << " cursor " << QCursor::pos().x() << "," << QCursor::pos().y() << " window " << current->geometry().x()
            << "," << current->geometry().y() << " " << current->geometry().width() << "x"
            << current->geometry().height() << " entry " << current->actionGeometry(action).y();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
        current = sub;
    }
}

// Runs the step with the menu window as soon as one is open, from whatever event loop runs then (the menu's own).
// It stops looking after ten seconds, so that a menu that never opens fails the test instead of hanging it.
class WhenMenuOpens
{
public:
    explicit WhenMenuOpens(std::function<void(QMenu*)> step) : step(std::move(step))
    {
        clock.start();
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* const window = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (window && window->isVisible()) {
                timer.stop();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
                QTest::qWait(50);
                done = true;
                this->step(window);
            } else if (clock.elapsed() > 10000) {
                timer.stop();
            }
        });
        timer.start();
    }

    bool ran() const { return done; }

private:
    std::function<void(QMenu*)> step;
    QTimer timer;
    QElapsedTimer clock;
    bool done = false;
};

} // namespace test_support
