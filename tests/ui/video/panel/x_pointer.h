#pragma once

// The real pointer through the X test extension (xdotool), for menus that grab the pointer and run their own loop,
// and a wait that keeps the events running meanwhile.

#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>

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

} // namespace video_panel_fixture
