/*
 * Makes the packages and pictures the reader tests feed to the program, and lists what is left in
 * the temporary folder. writePackage() turns its entries into a JSON layout and sends that to a
 * Python script over standard input, with the target path as argument; writePreset() is a
 * shorthand over it. Failures of the script are reported as failures of the running test.
 */
#include "tests/libcore/data/import/reader_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>

namespace reader_fixtures {

namespace {

QString scriptPath()
{
    // Read from the environment at run time, so VZ_SOURCE_DIR has to name the source root when the
    // tests run.
    return QString::fromLocal8Bit(qgetenv("VZ_SOURCE_DIR")) + "/tests/libcore/data/import/write_package.py";
}

} // namespace

void writePackage(QString const& path, std::vector<Entry> const& entries, qint64 truncateTo)
{
    QJsonArray list;
    for (Entry const& entry : entries) {
        QJsonObject object{{"name", entry.name}, {"deflate", entry.deflate}};
        // Contents travel as base64 because JSON cannot carry raw bytes; a huge picture is
        // described by its side alone.
        if (entry.hugePngSide > 0)
            object["huge_png"] = QJsonArray{entry.hugePngSide, entry.hugePngSide};
        else
            object["b64"] = QString::fromLatin1(entry.bytes.toBase64());
        list.append(object);
    }
    QJsonObject layout{{"entries", list}};
    if (truncateTo > 0)
        layout["truncate"] = truncateTo;
    QProcess python;
    python.start("/usr/bin/python3", {scriptPath(), path});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(QJsonDocument(layout).toJson());
    // Ends the script's standard input, so that reading to the end of it can finish.
    python.closeWriteChannel();
    if (!python.waitForFinished(30000)) {
        python.kill();
        // The process is reaped after the kill, so the QProcess is not destroyed while it still
        // runs.
        python.waitForFinished();
        FAIL() << "the package script did not end";
    }
    // The exit code has a meaning only after a normal exit, hence this order.
    ASSERT_EQ(python.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

void writePreset(QString const& path, QByteArray const& presetJson)
{
    writePackage(path, {{"preset.json", presetJson}});
}

QByteArray pngBytes(int width, int height, unsigned rgba, char const* format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The colour is packed as red, green, blue, alpha from the top byte down: 0x336699ff is red
    // 0x33, green 0x66, blue 0x99, fully opaque.
    image.fill(QColor(int(rgba >> 24), int((rgba >> 16) & 0xff), int((rgba >> 8) & 0xff), int(rgba & 0xff)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray fileBytes(QString const& path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<QString> temporaryFiles()
{
    // Hidden files are included, so a leftover whose name starts with a dot is seen too;
    // subfolders are not listed.
    QStringList const names = QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return std::vector<QString>(names.begin(), names.end());
}

} // namespace reader_fixtures
