#pragma once

// Keys pressed as a person presses them: through the X server (xdotool) to whatever holds the keyboard, an open
// menu's grab included, so that they take the path real key presses take.

#include <QApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace test_support {

inline bool pressKeys(QStringList const& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} + keys);
    bool const ended = xdotool.waitForFinished(10000);
    if (!ended)
        xdotool.kill();
    xdotool.waitForFinished(1000);
    // Lets Qt read the keys from its connection and act on them.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(20);
        QApplication::processEvents();
    }
    return ended && xdotool.exitCode() == 0;
}

} // namespace test_support
