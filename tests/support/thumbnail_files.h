#pragma once

// PNG files for the tests of stream thumbnails, made by tests/support/thumbnail_files.py (see its usage): a picture
// padded to an exact byte count, and a small file that declares a huge picture.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace test_support {

inline bool runThumbnailFilesScript(QStringList const& arguments)
{
    QString const script = qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/tests/support/thumbnail_files.py");
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{script} + arguments);
    bool const ended = python.waitForFinished(30000);
    if (!ended) {
        python.kill();
        python.waitForFinished(2000);
    }
    return ended && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// A whole 320x180 RGB picture of exactly `bytes` bytes (at least about 1 KiB).
inline bool writePaddedPng(QString const& path, qint64 bytes)
{
    return runThumbnailFilesScript({QStringLiteral("padded"), path, QString::number(bytes)});
}

// A whole one-bit grey picture of width x height pixels, which decodes into width * height / 8 bytes.
inline bool writeDeclaredPng(QString const& path, int width, int height)
{
    return runThumbnailFilesScript({QStringLiteral("declared"), path, QString::number(width), QString::number(height)});
}

} // namespace test_support
