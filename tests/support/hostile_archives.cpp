#include "tests/support/hostile_archives.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test_support {

void makeHostileArchives(QString const& folder)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("python3"), {QString::fromUtf8(std::getenv("VZ_SOURCE_DIR")) +
                                                 QStringLiteral("/tests/libcore/misc/hostile_zips.py"),
                                             folder});
    bool const ended = python.waitForFinished(100000);
    QByteArray const output = python.readAll();
    ASSERT_TRUE(ended && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0) << output.toStdString();
}

} // namespace test_support
