/*
 * Checks a recording's path and settings, opens the movie through the platform layer and passes
 * pictures and sound on to it. Failures of the file do not throw: they are turned into an Error
 * value that stays set, and from then on the writer accepts nothing more. Calls made in the wrong
 * state or with a wrong first time stamp do throw. The recorder's writer thread therefore looks at
 * error() after construction, after its writes and after finish().
 */
#include "core/media/recorder/writer.h"

#include "libcore/log/log_wrapper.h"
#include "platform/av/movie_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace core::media::recorder {

namespace {

constexpr vz::log::Channel writerLogModule = vz::log::Channel::Recording;

void logError(QString const& text)
{
    VZ_LOG(P7::Error, writerLogModule) << "Recorder Error: " << text;
}

bool isBgraFormat(PixelFormat format)
{
    return format == PixelFormat::ARGB32_Premultiplied || format == PixelFormat::ARGB32 || format == PixelFormat::RGB32;
}

// The variable-rate mode has a quality, not a rate: the rate asked for, per channel, against the 64 kbit/s at
// which the encoder's usual quality 1 lands.
double qualityForBitRate(std::int32_t bitRate, std::uint32_t channels)
{
    // For example, 128000 bit/s over 2 channels is 64000 each and gives 1.0; 320000 over 2 would
    // give 2.5 and is held at 2.0.
    double const perChannel = static_cast<double>(bitRate) / static_cast<double>(channels);
    return std::clamp(perChannel / 64000.0, 0.5, 2.0);
}

} // namespace

// Maps an errno value to the recorder's error. The caller chooses the fallback for values not
// listed, because the same unknown cause means a bad path while opening but an unknown error while
// writing.
Error errorForFileFailure(int systemError, Error otherwise)
{
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        return Error::DiskFull;
    case EFBIG:
        return Error::MaximumFileSizeReached;
    case EACCES:
    case EPERM:
    case EROFS:
        return Error::NoWritePermission;
    case ENOENT:
    case ENOTDIR:
        return Error::OutputFolderMissing;
    case ENAMETOOLONG:
    case EISDIR:
        return Error::InvalidOutputFilePath;
    default:
        return otherwise;
    }
}

struct Writer::Impl
{
    QString fileName;
    Dictionary settings;
    std::int32_t error = 0;
    bool canceled = false;
    // After finish() nothing more is written.
    bool finished = false;
    bool firstVideoFrame = true;
    std::unique_ptr<platform::av::MovieWriter> movie;
    int stride = 0;

    // The movie layer has failed; the cause comes from the errno where it failed. The movie layer has cut the
    // file back to its last whole fragment, or removed it when it held none, by the time it is closed.
    void failWriting(char const* what)
    {
        // Needs a live movie object, since both the cause and the text come from it. The error is
        // set before logging because the message prints it.
        error = static_cast<std::int32_t>(errorForFileFailure(movie->systemError(), Error::Unknown));
        logError(QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromStdString(movie->errorText()) +
                 QStringLiteral(" (error ") + QString::number(error) + QLatin1Char(')'));
    }
};

Writer::Writer(QString const& fileName, Dictionary const& settings) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->settings = settings;

    // exists() follows links and answers false for a link whose target is gone, so links are
    // tested separately. Either way the path is refused and what is there stays untouched.
    if (QFileInfo::exists(fileName) || QFileInfo(fileName).isSymLink()) {
        logError(QStringLiteral("file already exists"));
        d->error = static_cast<std::int32_t>(Error::FileAlreadyExists);
        return;
    }
    if (fileName.isEmpty()) {
        logError(QStringLiteral("InvalidFilePath"));
        d->error = static_cast<std::int32_t>(Error::InvalidOutputFilePath);
        return;
    }
    if (!isBgraFormat(settings.inputVideoFormat())) {
        logError(QStringLiteral("unsupported input pixel format ") + formatToString(settings.inputVideoFormat()));
        d->error = static_cast<std::int32_t>(Error::Unknown);
        return;
    }

    // Each early return above has set an error, so a writer without an error has a movie object
    // until it is canceled. The write methods and finish() rely on this.
    platform::av::MovieSettings movieSettings;
    movieSettings.width = static_cast<int>(settings.videoWidth());
    movieSettings.height = static_cast<int>(settings.videoHeight());
    movieSettings.videoBitRate = settings.videoBitRate();
    movieSettings.audio = settings.isAudioEnabled();
    movieSettings.sampleRate = static_cast<int>(settings.audioSampleRate());
    movieSettings.channels = static_cast<int>(settings.audioChannelCount());
    movieSettings.audioBitRate = static_cast<std::int32_t>(settings.audioBitRate());
    // Only the variable mode sets a quality; in the other modes the field keeps its default. The
    // bit rate is handed over in both cases.
    if (settings.audioBitrateType() == encoder::AACBitrateType::Variable) {
        movieSettings.audioQuality =
            qualityForBitRate(static_cast<std::int32_t>(settings.audioBitRate()), settings.audioChannelCount());
    }
    VZ_LOG(P7::Debug, writerLogModule) << "Recorder: " << movieSettings.width << "x" << movieSettings.height
                                       << ", video " << movieSettings.videoBitRate << " bit/s, audio "
                                       << (movieSettings.audio ? "on" : "off") << " " << movieSettings.sampleRate
                                       << " Hz " << movieSettings.channels << " ch, type "
                                       << static_cast<unsigned>(settings.audioBitrateType()) << ", "
                                       << movieSettings.audioBitRate << " bit/s";

    d->movie = std::make_unique<platform::av::MovieWriter>(QFile::encodeName(fileName).toStdString(), movieSettings);
    switch (d->movie->status()) {
    case platform::av::MovieWriter::Status::Ok:
        // The recorder computes the same stride from the same settings and skips images whose rows
        // differ, so the rows read later match the buffer.
        d->stride = static_cast<int>(calculateStride(settings.inputVideoFormat(), settings.videoWidth()));
        break;
    // The check above and the opening are separate steps, and a file can appear between them; this
    // ends in the same error.
    case platform::av::MovieWriter::Status::FileExists:
        logError(QStringLiteral("file already exists"));
        d->error = static_cast<std::int32_t>(Error::FileAlreadyExists);
        break;
    case platform::av::MovieWriter::Status::BadPath:
        // A known errno wins over the fallback: ENOENT gives OutputFolderMissing, while an
        // unlisted value gives InvalidOutputFilePath.
        d->error =
            static_cast<std::int32_t>(errorForFileFailure(d->movie->systemError(), Error::InvalidOutputFilePath));
        logError(QStringLiteral("InvalidFilePath: ") + QString::fromStdString(d->movie->errorText()) +
                 QStringLiteral(" (error ") + QString::number(d->error) + QLatin1Char(')'));
        break;
    case platform::av::MovieWriter::Status::Failed:
        d->error = static_cast<std::int32_t>(errorForFileFailure(d->movie->systemError(), Error::Unknown));
        logError(QStringLiteral("cannot start writing: ") + QString::fromStdString(d->movie->errorText()) +
                 QStringLiteral(" (error ") + QString::number(d->error) + QLatin1Char(')'));
        break;
    }
}

Writer::~Writer()
{
    finish();
}

void Writer::finish()
{
    if (d->finished) {
        return;
    }
    // Set before the movie is ended, so a failed end is not tried again when the destructor calls
    // finish() once more.
    d->finished = true;
    // After an error or a cancel the movie is not ended. A failure here still sets the error,
    // which is why the recorder reads error() again after this call.
    if (d->movie && d->error == 0 && !d->canceled && !d->movie->finish()) {
        d->failWriting("cannot finish the movie");
    }
}

std::int32_t Writer::error() const
{
    return d->error;
}

bool Writer::isCanceled() const
{
    return d->canceled;
}

void Writer::cancel()
{
    // A failed writer keeps its error and does not become canceled.
    if (d->error != 0 || d->canceled) {
        return;
    }
    d->canceled = true;
    // Closing without the end leaves the fragments written so far, which play.
    d->movie.reset();
}

bool Writer::canWriteNextVideoFrame() const
{
    // Tells only whether the writer's state allows a write, not whether the movie layer is busy.
    // It turns false for good after an error, a cancel or finish().
    return d->error == 0 && !d->canceled && !d->finished;
}

bool Writer::canWriteNextAudioFrame() const
{
    return d->error == 0 && !d->canceled && !d->finished && d->settings.isAudioEnabled();
}

void Writer::writeVideoFrame(unsigned char const* bytes, std::chrono::milliseconds const& timestamp)
{
    if (d->canceled || d->finished || d->error != 0) {
        logError(QStringLiteral("Invalid writer state."));
        throw std::runtime_error("Invalid writer state.");
    }
    if (d->firstVideoFrame) {
        // The movie must begin at 0, so the caller subtracts the time of its first frame: frames
        // at 1200 and 1240 ms arrive as 0 and 40. A refused stamp sets no error, and the next call
        // is still treated as the first.
        if (timestamp.count() != 0) {
            logError(QStringLiteral("First video timestamp is not equal 0."));
            throw std::invalid_argument("First video timestamp is not equal 0.");
        }
        d->firstVideoFrame = false;
    }
    // A frame without pixels is logged and skipped without an error. It still counts as the first
    // frame if it came first, so the one after it may have a later time.
    if (!bytes) {
        logError(QStringLiteral("no pixels for the frame at ") + QString::number(timestamp.count()));
        return;
    }
    if (!d->movie->writeVideo(bytes, d->stride, timestamp.count())) {
        d->failWriting("Problem appending pixel buffer");
    }
}

// A frame here is one sample for every channel: 4096 bytes of stereo floats are 512 frames. The
// samples carry no time stamp, so gaps must already be filled with silence by the caller, as the
// recorder does when it queues sound.
void Writer::writeAudioFrame(float const* samples, unsigned int frames)
{
    if (d->canceled || d->finished || d->error != 0) {
        logError(QStringLiteral("Invalid writer state."));
        throw std::runtime_error("Invalid writer state.");
    }
    if (!d->settings.isAudioEnabled()) {
        logError(QStringLiteral("Audio is not available for this writer."));
        throw std::runtime_error("Audio is not available for this writer.");
    }
    // A failed write does not throw; it sets the error, and a further write call would then throw,
    // so the caller has to check error() in between.
    if (!d->movie->writeAudio(samples, frames)) {
        d->failWriting("Problem appending audio samples");
    }
}

} // namespace core::media::recorder
