#pragma once

// A compositing manager on the test's X display: xcompmgr, started by start() and ended with the object (or by
// stop()), so that see-through windows show the desktop behind them as on a composited desktop.

#include "ui/helpers/translucency.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

#include <memory>

namespace test_support {

class Compositor
{
public:
    Compositor() = default;
    ~Compositor() { stop(); }
    Compositor(Compositor const&) = delete;
    Compositor& operator=(Compositor const&) = delete;

    // False when xcompmgr is not installed, did not start or did not take the display within ten seconds.
    bool start()
    {
        QString const program = QStandardPaths::findExecutable(QStringLiteral("xcompmgr"));
        if (program.isEmpty())
            return false;
        m_process = std::make_unique<QProcess>();
        m_process->start(program, QStringList());
        if (!m_process->waitForStarted(5000))
            return false;
        return QTest::qWaitFor([] { return ui::helpers::desktopComposites(); }, 10000);
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

private:
    std::unique_ptr<QProcess> m_process;
};

} // namespace test_support
