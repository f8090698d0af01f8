/*
 * Runs outside tools and moves whole files to and from disk for tests. The process runner and the
 * std::filesystem writer report failure by throwing, the Qt writer by its return value, and the
 * reader not at all.
 */
#include "tests/support/test_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <fstream>

namespace test_support {

QByteArray runProgram(QString const& program, QStringList const& arguments)
{
    return runProgram(program, arguments, QString());
}

QByteArray runProgram(QString const& program, QStringList const& arguments, QString const& folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // waitForFinished gives up after 20 seconds and also returns false when the program never
    // started; the exit code means something only after a normal exit, hence the order.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString() +
                                 process.readAllStandardOutput().toStdString());
    return process.readAllStandardOutput();
}

bool writeFile(QString const& path, QByteArray const& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

QByteArray readFile(QString const& path)
{
    QFile file(path);
    // An empty result means either an empty file or one that could not be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileMakingFolders(std::filesystem::path const& path, std::string const& contents)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, and the loop fills the whole uninitialized buffer.
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace test_support
