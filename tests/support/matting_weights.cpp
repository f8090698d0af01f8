/*
 * Runs a Python script as a child process, to make weight files or to compute a mask from two
 * pictures. Both public functions go through runScript, whose empty result means success and whose
 * text otherwise becomes their error. Pictures cross as bare pixel bytes in temporary files, so
 * their sizes travel as arguments.
 */
#include "tests/support/matting_weights.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace test_support {

namespace {

QString script()
{
    return qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/tests/support/matting_weights.py");
}

// Runs the script to its end; the output it printed when it failed, else empty.
QString runScript(QStringList const& arguments)
{
    QProcess process;
    // Merged channels put what Python prints to stderr, such as a traceback, into the error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{script()} + arguments);
    if (!process.waitForStarted(10000))
        return QStringLiteral("python3 did not start: ") + process.errorString();
    if (!process.waitForFinished(50000)) {
        process.kill();
        // Waiting after the kill lets the process end before the QProcess is destroyed.
        process.waitForFinished(5000);
        return QStringLiteral("matting_weights.py did not finish");
    }
    QString const output = QString::fromUtf8(process.readAll());
    // The exit code means something only after a normal exit, so a crash is tested for first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("matting_weights.py failed: ") + output;
    return {};
}

bool writeFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

MattingWeights makeMattingWeights(QString const& kind, QString const& folder, QString const& keyHex,
                                  QString const& ivHex, int seed)
{
    MattingWeights made;
    QDir().mkpath(folder);
    made.error = runScript({QStringLiteral("make"), kind, folder, QStringLiteral("--key"), keyHex,
                            QStringLiteral("--iv"), ivHex, QStringLiteral("--seed"), QString::number(seed)});
    // The paths are filled in even when the script failed; error tells whether the files can be
    // relied on.
    made.tree = folder + QStringLiteral("/tree.json");
    made.large = folder + QStringLiteral("/matting_weights_256_144");
    made.small = folder + QStringLiteral("/matting_weights_112_112");
    return made;
}

// Returns a null image with *error set on failure; on success *error is emptied. The error pointer
// must not be null.
QImage referenceMask(QString const& tree, QImage const& input, QImage const& previous, QString* error)
{
    QTemporaryDir folder;
    QImage const rgba = input.convertToFormat(QImage::Format_RGBA8888);
    QImage const alpha = previous.convertToFormat(QImage::Format_Grayscale8);
    QByteArray picture;
    for (int y = 0; y < rgba.height(); ++y)
        picture.append(reinterpret_cast<char const*>(rgba.constScanLine(y)), rgba.width() * 4);
    // Rows are copied singly because QImage pads each scan line to a multiple of four bytes: a
    // grey row 5 pixels wide occupies 8, of which 5 are written.
    QByteArray before;
    for (int y = 0; y < alpha.height(); ++y)
        before.append(reinterpret_cast<char const*>(alpha.constScanLine(y)), alpha.width());
    QString const in = folder.filePath(QStringLiteral("input"));
    QString const prev = folder.filePath(QStringLiteral("previous"));
    QString const out = folder.filePath(QStringLiteral("mask"));
    if (!folder.isValid() || !writeFile(in, picture) || !writeFile(prev, before)) {
        *error = QStringLiteral("the pictures could not be written");
        return {};
    }
    *error = runScript({QStringLiteral("run"), tree, QString::number(rgba.width()), QString::number(rgba.height()), in,
                        prev, QString::number(alpha.width()), QString::number(alpha.height()), out});
    if (!error->isEmpty())
        return {};
    QFile file(out);
    // The mask has half the input's width and height, rounded down: 256 by 144 gives 128 by 72, so
    // 9216 bytes are expected.
    int const width = rgba.width() / 2;
    int const height = rgba.height() / 2;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no mask was written");
        return {};
    }
    QByteArray const bytes = file.readAll();
    // The exact size check keeps the row copies below within the bytes read.
    if (bytes.size() != width * height) {
        *error = QStringLiteral("the mask has %1 bytes").arg(bytes.size());
        return {};
    }
    QImage mask(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(mask.scanLine(y), bytes.constData() + y * width, std::size_t(width));
    return mask;
}

} // namespace test_support
