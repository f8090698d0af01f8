#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <string>

namespace test_support {

// Runs an outside tool to the end and returns what it printed; a tool that fails throws with its error output.
inline QByteArray runProgram(QString const& program, QStringList const& arguments, QString const& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString() +
                                 process.readAllStandardOutput().toStdString());
    return process.readAllStandardOutput();
}

// Writes a file, making its folder; false when it cannot be written whole.
inline bool writeFile(QString const& path, QByteArray const& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

inline QByteArray readFile(QString const& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes that do not compress.
inline QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// The message of the std::runtime_error a call throws, or "(no error)".
template <typename F> std::string errorOf(F&& f)
{
    try {
        f();
    } catch (std::runtime_error const& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace test_support
