#pragma once

// Input as a person gives it: through the X server (xdotool) to whatever holds the keyboard or the pointer, an open
// menu's grab included, so that it takes the path real input takes.

#include "tests/support/eventually.h"

#include <QApplication>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace test_support {

// Runs xdotool with the arguments, then lets Qt read what the X server sent and act on it. False when xdotool
// failed or did not end within ten seconds (it is ended then).
inline bool runXdotool(QStringList const& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    bool const ended = xdotool.waitForFinished(10000);
    if (!ended)
        xdotool.kill();
    xdotool.waitForFinished(1000);
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(20);
        QApplication::processEvents();
    }
    return ended && xdotool.exitCode() == 0;
}

// Runs xdotool while Qt goes on handling events, for input the program must follow as it comes (a drag, whose moves
// it answers one by one). False when xdotool did not start, failed, or did not end within twenty seconds (it is
// ended then).
inline bool runXdotoolRunningEvents(QStringList const& arguments)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted(5000))
        return false;
    bool const ended = eventuallyRunningEvents([&] { return xdotool.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        xdotool.kill();
        xdotool.waitForFinished(2000);
    }
    return ended && xdotool.exitCode() == 0;
}

// xdotool's steps of a drag as a person makes it: pressed at `from`, a first move past the drag distance, across to
// `to`, a last small move there (so that the target sees the drag over it), released, and a moment for the drop.
inline QStringList pointerDragSteps(QPoint from, QPoint to)
{
    auto const number = [](int value) { return QString::number(value); };
    return {QStringLiteral("mousemove"),
            number(from.x()),
            number(from.y()),
            QStringLiteral("mousedown"),
            QStringLiteral("1"),
            QStringLiteral("sleep"),
            QStringLiteral("0.1"),
            QStringLiteral("mousemove"),
            number(from.x() + 15),
            number(from.y() + 10),
            QStringLiteral("sleep"),
            QStringLiteral("0.2"),
            QStringLiteral("mousemove"),
            number(to.x()),
            number(to.y()),
            QStringLiteral("sleep"),
            QStringLiteral("0.2"),
            QStringLiteral("mousemove"),
            number(to.x() + 3),
            number(to.y() + 3),
            QStringLiteral("sleep"),
            QStringLiteral("0.2"),
            QStringLiteral("mouseup"),
            QStringLiteral("1"),
            QStringLiteral("sleep"),
            QStringLiteral("0.3")};
}

inline bool pressKeys(QStringList const& keys)
{
    return runXdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
}

} // namespace test_support
