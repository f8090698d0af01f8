#pragma once

// Runs the real `openssl` program for the cipher tests, feeding it bytes on standard input.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace vz::test {

struct OpensslResult
{
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QByteArray errors;
};

inline OpensslResult runOpenssl(QStringList const& arguments, QByteArray const& input = {})
{
    OpensslResult result;
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForStarted(10000)) {
        return result;
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

inline QString toHex(unsigned char const* bytes, int length)
{
    return QString::fromLatin1(QByteArray(reinterpret_cast<char const*>(bytes), length).toHex());
}

} // namespace vz::test
