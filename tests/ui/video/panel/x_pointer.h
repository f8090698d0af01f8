#pragma once

// The real pointer through the X test extension (xdotool), for menus that grab the pointer and run their own loop,
// a watch that steps in once such a menu shows, and a wait that keeps the events running meanwhile.

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

namespace video_panel_fixture {

inline bool xdotool(QStringList const& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Button 1 is the left one, 3 the right one.
inline bool clickAt(QPoint global, int button = 1)
{
    if (!xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}))
        return false;
    QTest::qWait(50);
    return xdotool({QStringLiteral("click"), QString::number(button)});
}

template <typename Condition> bool waitUntil(Condition condition, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Hands the first menu that shows to `shown`, which runs inside the menu's own loop: a click that opens a menu
// returns only once the menu has closed.
class MenuWatch
{
public:
    explicit MenuWatch(std::function<void(QMenu*)> shown) : m_shown(std::move(shown))
    {
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || m_seen || !menu->isVisible())
                return;
            m_seen = true;
            m_poll.stop();
            m_shown(menu);
        });
        m_poll.start();
    }

    bool seen() const { return m_seen; }

private:
    std::function<void(QMenu*)> m_shown;
    QTimer m_poll;
    bool m_seen = false;
};

} // namespace video_panel_fixture
