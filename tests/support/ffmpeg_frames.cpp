/*
 * Converts raw video frames by running ffmpeg on files in a temporary folder. Each call writes its
 * input files, builds the input and output arguments, runs ffmpeg once and reads the results back.
 * A failing step throws std::runtime_error, and the folder is removed as the call unwinds.
 */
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
    // The file is closed when this function returns, so the buffered bytes are on disk before
    // ffmpeg starts.
    QFile file(path);
    // A short write is a failure too, as ffmpeg would otherwise get a truncated frame.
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

namespace {

// The arguments that read one raw frame as an input.
QStringList inputArguments(FfmpegConversion const& conversion, QString const& path)
{
    // Raw video has no header, so size and pixel format must be told, and ahead of the -i they
    // apply to.
    QString const size = QStringLiteral("%1x%2").arg(conversion.size.width()).arg(conversion.size.height());
    return {QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), conversion.inputPixelFormat,
            QStringLiteral("-s"),  size,                         QStringLiteral("-i"),       path};
}

// The arguments that write one raw frame to path, after the conversion's own options.
QStringList outputArguments(FfmpegConversion const& conversion, QString const& path)
{
    // ffmpeg applies output options to the next file named, so the path has to come last.
    QStringList arguments = conversion.outputOptions;
    arguments << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-f")
              << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt") << conversion.outputPixelFormat << path;
    return arguments;
}

// Runs ffmpeg with the arguments; throws with its messages when it cannot start, fails or takes too long.
QByteArray runFfmpeg(QStringList const& arguments)
{
    // ffmpeg must neither wait for console input nor ask before overwriting, and it reports errors
    // only, which keeps the messages short enough for an exception.
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(ffmpegProgram(), all);
    if (!ffmpeg.waitForStarted()) {
        throw std::runtime_error("Cannot start " + ffmpegProgram().toStdString() + ": " +
                                 ffmpeg.errorString().toStdString());
    }
    if (!ffmpeg.waitForFinished(ffmpegTimeoutMs)) {
        // Killed and waited for before throwing, so that ffmpeg is gone when the caller's
        // temporary folder is removed.
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        throw std::runtime_error("ffmpeg did not finish within 30 s: " + all.join(' ').toStdString());
    }
    QByteArray const messages = ffmpeg.readAll();
    // The exit code means something only after a normal exit, so both are checked.
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed (" + all.join(' ').toStdString() + "): " + messages.toStdString());
    }
    return messages;
}

// The frame ffmpeg wrote; throws when there is none.
QByteArray readOutputFile(QString const& path, QByteArray const& messages)
{
    QFile result(path);
    if (!result.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("ffmpeg wrote no output: " + messages.toStdString());
    }
    QByteArray bytes = result.readAll();
    // ffmpeg can succeed without producing a frame; its messages go into the exception. The size
    // is not compared with what the conversion should give.
    if (bytes.isEmpty()) {
        throw std::runtime_error("ffmpeg wrote an empty frame: " + messages.toStdString());
    }
    return bytes;
}

void requireValid(QTemporaryDir const& folder)
{
    // QTemporaryDir does not throw when it cannot create the folder; it only reports itself
    // invalid.
    if (!folder.isValid()) {
        throw std::runtime_error("Cannot create a temporary folder: " + folder.errorString().toStdString());
    }
}

} // namespace

QByteArray convertWithFfmpeg(QByteArray const& frame, FfmpegConversion const& conversion)
{
    // Must outlive both the run and the reading, since its destructor deletes the files.
    QTemporaryDir folder;
    requireValid(folder);
    QString const input = folder.filePath(QStringLiteral("in.raw"));
    QString const output = folder.filePath(QStringLiteral("out.raw"));
    writeInputFile(input, frame);
    QByteArray const messages =
        runFfmpeg(inputArguments(conversion, input) + outputArguments(conversion, output));
    return readOutputFile(output, messages);
}

std::vector<QByteArray> convertAllWithFfmpeg(std::vector<FfmpegJob> const& jobs)
{
    // Without an input ffmpeg would fail, so no jobs means no run.
    if (jobs.empty())
        return {};
    QTemporaryDir folder;
    requireValid(folder);
    QStringList inputs;
    QStringList outputs;
    // Job i uses input i and output i throughout: job 1 reads in1.raw, selects stream 1:v and
    // writes out1.raw. Without -map, ffmpeg would choose the input for each output itself.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        QString const input = folder.filePath(QStringLiteral("in%1.raw").arg(i));
        writeInputFile(input, jobs[i].frame);
        inputs << inputArguments(jobs[i].conversion, input);
        outputs << QStringLiteral("-map") << QStringLiteral("%1:v").arg(i)
                << outputArguments(jobs[i].conversion, folder.filePath(QStringLiteral("out%1.raw").arg(i)));
    }
    // The inputs all come before the outputs, in job order, which gives them the numbers that -map
    // uses. The time limit covers the whole batch.
    QByteArray const messages = runFfmpeg(inputs + outputs);
    std::vector<QByteArray> answers;
    // Answers keep the order of the jobs; one missing or empty output throws and gives up the
    // whole batch.
    for (std::size_t i = 0; i < jobs.size(); ++i)
        answers.push_back(readOutputFile(folder.filePath(QStringLiteral("out%1.raw").arg(i)), messages));
    return answers;
}

} // namespace test_support
