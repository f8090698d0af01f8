#include "tests/support/ffmpeg_frames.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <stdexcept>

namespace test_support {

namespace {

constexpr int ffmpegTimeoutMs = 30000;

// The raw frame ffmpeg reads; throws when it cannot be written whole.
void writeInputFile(QString const& path, QByteArray const& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

} // namespace

QString ffmpegProgram()
{
    QString const configured = qEnvironmentVariable("VZ_FFMPEG");
    return configured.isEmpty() ? QStringLiteral("ffmpeg") : configured;
}

QByteArray convertWithFfmpeg(QByteArray const& frame, FfmpegConversion const& conversion)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw std::runtime_error("Cannot create a temporary folder: " + folder.errorString().toStdString());
    }
    QString const input = folder.filePath(QStringLiteral("in.raw"));
    QString const output = folder.filePath(QStringLiteral("out.raw"));
    writeInputFile(input, frame);

    QString const size = QStringLiteral("%1x%2").arg(conversion.size.width()).arg(conversion.size.height());
    QStringList arguments{QStringLiteral("-hide_banner"),
                          QStringLiteral("-nostdin"),
                          QStringLiteral("-loglevel"),
                          QStringLiteral("error"),
                          QStringLiteral("-y"),
                          QStringLiteral("-f"),
                          QStringLiteral("rawvideo"),
                          QStringLiteral("-pix_fmt"),
                          conversion.inputPixelFormat,
                          QStringLiteral("-s"),
                          size,
                          QStringLiteral("-i"),
                          input};
    arguments << conversion.outputOptions;
    arguments << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-f")
              << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << conversion.outputPixelFormat << output;

    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(ffmpegProgram(), arguments);
    if (!ffmpeg.waitForStarted()) {
        throw std::runtime_error("Cannot start " + ffmpegProgram().toStdString() + ": " +
                                 ffmpeg.errorString().toStdString());
    }
    if (!ffmpeg.waitForFinished(ffmpegTimeoutMs)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        throw std::runtime_error("ffmpeg did not finish within 30 s: " + arguments.join(' ').toStdString());
    }
    QByteArray const messages = ffmpeg.readAll();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed (" + arguments.join(' ').toStdString() +
                                 "): " + messages.toStdString());
    }

    QFile result(output);
    if (!result.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("ffmpeg wrote no output: " + messages.toStdString());
    }
    QByteArray bytes = result.readAll();
    if (bytes.isEmpty()) {
        throw std::runtime_error("ffmpeg wrote an empty frame: " + messages.toStdString());
    }
    return bytes;
}

} // namespace test_support
