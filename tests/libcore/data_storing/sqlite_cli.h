#pragma once

// Looks at a settings file from outside, through the sqlite3 program, the way a user or a support engineer would.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace test_support {

// What the statement printed (rows on lines, columns separated by "|"), trimmed; "<sqlite3 failed: ...>" when the
// program could not run or reported an error. Read-only, so it can look at a file that a store holds open.
inline QString sqliteQuery(QString const& path, QString const& sql)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace test_support
