#pragma once

// How the timing programs that start other programs end them.

#include <QProcess>

namespace bench {

// SIGTERM, so that the program stores its state and ends as a user's would; SIGKILL when it has not ended within
// 20 s. Nothing for a program that is not running.
inline void stopChild(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace bench
