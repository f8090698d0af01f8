#include "core/video/recorder/recorder.h"

#include "core/media/recorder/dictionary.h"
#include "core/media/recorder/gif_custom_render.h"
#include "core/media/recorder/recorder.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/i_output_consumers.h"
#include "libcore/misc/files.h"
#include "libcore/misc/helpers/ui_thread.h"
#include "libcore/misc/tsan_annotations.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRunnable>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace core::video {

using core::media::recorder::State;
using core::settings::RecordingType;

namespace {

constexpr vz::log::Channel kLogModule = vz::log::Channel::Recording;
constexpr int kTimerIntervalMs = 100;
constexpr unsigned char kGifFramesPerSecond = 25;

QString extensionFor(RecordingType type)
{
    return type == RecordingType::Gif ? QStringLiteral(".gif") : QStringLiteral(".mp4");
}

// Whatever the pattern holds, the recording is one file directly in its folder.
QString fileBaseName(core::settings::Recordings const& settings)
{
    return core::misc::plainFileBaseName(settings.fileNamePattern(),
                                         core::settings::Recordings::defaultFileNamePattern());
}

core::media::recorder::AudioBitRate audioBitRateFor(unsigned int kilobits)
{
    switch (kilobits) {
    case 96:
    case 128:
    case 160:
    case 192:
        return static_cast<core::media::recorder::AudioBitRate>(kilobits * 1000);
    default:
        // The settings also offer 320 kbit/s, which the movie's sound does not take.
        return core::media::recorder::AudioBitRate::Rate128k;
    }
}

// On a thread of the pool: the recorded file first, then a copy in each folder that could be made.
QStringList copyFiles(QString const& file, QString const& baseName, QString const& extension,
                      QStringList const& folders)
{
    if (!QFileInfo(file).isFile()) {
        VZ_LOG(P7::Error, kLogModule) << "The recording " << file << " left no file";
        return {};
    }
    QStringList result{file};
    for (QString const& folder : folders) {
        if (!core::misc::createFolder(folder)) {
            VZ_LOG(P7::Error, kLogModule) << "Unable to create the folder " << folder << " for a copy of " << file;
            continue;
        }
        QString const destination = core::misc::generateUniquePath(folder, baseName, extension);
        if (!QFile::copy(file, destination)) {
            VZ_LOG(P7::Error, kLogModule) << "Unable to copy " << file << " to " << destination;
            continue;
        }
        result.append(destination);
    }
    return result;
}

// Runs on the UI thread later; a function that finds the front end gone does nothing. Exceptions stay here: this is
// called from the movie's writer thread and from the pool.
void postToUIThread(std::function<void()> function)
{
    try {
        core::misc::helpers::runInUIThread(std::move(function));
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kLogModule) << "Unable to reach the UI thread: " << e.what();
    }
}

} // namespace

// Lives on the UI thread; every member is touched there only, except the movie back end (which locks for
// itself) and what onStateChanged reads of it on the writer thread.
class Recorder::Impl : public QObject
{
public:
    Impl(Recorder* owner, core::IOutputConsumers* sender, core::settings::Recordings* settings)
        : owner(owner), sampleSender(sender), settings(settings), self(this)
    {
        timer.setInterval(kTimerIntervalMs);
        connect(&timer, &QTimer::timeout, this, [this] { onTimerTimeout(); });
        movie.setStateCallback([this](State state) { onStateChanged(state); });
    }

    bool isActive() const
    {
        if (type == RecordingType::Gif)
            return gif && (gif->isStarted() || gif->isPaused());
        if (type == RecordingType::Mp4) {
            State const state = movie.state();
            return state == State::Starting || state == State::Recording || state == State::Stopping ||
                   state == State::Paused;
        }
        return false;
    }

    core::media::recorder::Dictionary outputSettingsFor(QSize const& size) const
    {
        core::settings::Encoder const* encoder = settings->getEncoderSettings();
        core::media::recorder::Dictionary result;
        result.setInputVideoFormat(core::media::PixelFormat::ARGB32_Premultiplied);
        result.setVideoWidth(static_cast<std::uint32_t>(std::max(0, size.width())));
        result.setVideoHeight(static_cast<std::uint32_t>(std::max(0, size.height())));
        result.setVideoBitRate(static_cast<std::int32_t>(encoder->videoBitrate() * 1000));
        result.setAudioEnabled(true);
        result.setAudioBitrateType(encoder->audioBitrateType());
        result.setAudioBitRate(audioBitRateFor(encoder->audioBitrate()));
        result.setAudioChannelCount(2);
        result.setAudioSampleRate(44100);
        return result;
    }

    QString makeOutputPath() const
    {
        QString const folder = settings->folder();
        if (!core::misc::createFolder(folder))
            VZ_LOG(P7::Error, kLogModule) << "Unable to create the recordings folder " << folder;
        return core::misc::generateUniquePath(folder, fileBaseName(*settings), extensionFor(type));
    }

    void createGifRecorder()
    {
        gif.reset();
        gif = std::make_unique<core::media::recorder::GifCustomRender>();
        auto* const recorder = gif.get();
        connect(recorder, &core::media::recorder::GifCustomRender::started, owner, &Recorder::stateChanged);
        connect(recorder, &core::media::recorder::GifCustomRender::stopped, owner, &Recorder::stateChanged);
        connect(recorder, &core::media::recorder::GifCustomRender::stopped, this, [this] { onGifCreated(); });
        // Emitted on the GIF's worker thread. The recorder may be gone when the call arrives, or replaced by the
        // next one: only a failure of the recorder still in use counts.
        QPointer<core::media::recorder::GifCustomRender> const failing(recorder);
        connect(
            recorder, &core::media::recorder::GifCustomRender::failed, this,
            [this, failing] {
                if (failing && failing.data() == gif.get())
                    onFail();
            },
            Qt::QueuedConnection);
    }

    void stopGif()
    {
        sampleSender->unregisterStealer(gif.get());
        gif->stopRecording();
    }

    void stopActive()
    {
        if (type == RecordingType::Gif && gif) {
            stopGif();
            gif.reset();
        } else if (type == RecordingType::Mp4) {
            sampleSender->unregisterStealer(&movie);
            movie.stop();
        }
        timer.stop();
    }

    void start()
    {
        if (isActive())
            stopActive();
        type = settings->type();
        outputFile = makeOutputPath();
        elapsed = 0;
        lastError = 0;
        try {
            if (type == RecordingType::Gif) {
                createGifRecorder();
                gif->startRecording(frameSize(), outputFile, kGifFramesPerSecond);
                sampleSender->registerStealer(gif.get());
            } else if (type == RecordingType::Mp4) {
                movie.setOutputFile(outputFile);
                movie.start();
                sampleSender->registerStealer(&movie);
            } else {
                return;
            }
        } catch (std::exception const& e) {
            // The callers' preconditions keep this away; should one be broken, the recording does not start.
            VZ_LOG(P7::Error, kLogModule) << "Unable to start the recording " << outputFile << ": " << e.what();
            if (type == RecordingType::Gif && gif) {
                stopGif();
            } else if (type == RecordingType::Mp4) {
                sampleSender->unregisterStealer(&movie);
                movie.stop();
            }
            fail(static_cast<qint32>(core::media::Error::Unknown), outputFile, false);
            emit owner->stateChanged();
            return;
        }
        timer.start();
    }

    void pause(bool paused)
    {
        if (type == RecordingType::Gif) {
            if (gif)
                gif->pauseRecording(paused);
        } else if (type == RecordingType::Mp4) {
            movie.setPause(paused);
        } else {
            return;
        }
        if (paused)
            timer.stop();
        else
            timer.start();
    }

    QSize frameSize() const
    {
        core::media::recorder::Dictionary const output = movie.outputSettings();
        return QSize(static_cast<int>(output.videoWidth()), static_cast<int>(output.videoHeight()));
    }

    void onTimerTimeout()
    {
        elapsed += kTimerIntervalMs;
        emit owner->timeChanged(elapsed);
    }

    // The movie back end's state callback, on the thread that changed its state; it reaches the owner only through
    // functions posted to the UI thread, so that all of the front end's own state stays there. The destructor
    // removes the callback before anything is gone, so the object is whole here.
    void onStateChanged(State state)
    {
        QPointer<Impl> const guard = self;
        if (state == State::Stopped) {
            if (std::int32_t const error = movie.lastError(); error != 0) {
                postToUIThread([guard, error, file = movie.outputFile()] {
                    if (guard)
                        guard->onMovieFailed(error, file);
                });
            } else {
                postToUIThread([guard, file = movie.outputFile()] {
                    if (guard)
                        guard->owner->onFileCreated(file);
                });
            }
        }
        postToUIThread([guard] {
            if (guard)
                emit guard->owner->stateChanged();
        });
    }

    void fail(qint32 error, QString const& file, bool kept)
    {
        lastError = error;
        emit owner->failed(error, file, kept);
    }

    // On the owner's thread, after a movie whose writer failed has reached Stopped. The back end has closed the
    // file: what is left there is a whole movie, or nothing. What it kept is a recording like any other: it is
    // copied and announced.
    void onMovieFailed(qint32 error, QString const& file)
    {
        QFileInfo const info(file);
        bool const kept = info.isFile() && info.size() > 0;
        VZ_LOG(P7::Error, kLogModule) << "The recording " << file << " failed with error " << error
                                      << (kept ? ", what was recorded before is kept" : ", nothing was kept");
        // A new movie recording may have started since; it is left alone.
        bool const current = movie.state() == State::Stopped;
        if (current) {
            sampleSender->unregisterStealer(&movie);
            movie.stop();
            if (type == RecordingType::Mp4)
                timer.stop();
        }
        if (kept)
            fileCreated(file);
        fail(error, file, kept);
    }

    void onGifCreated()
    {
        fileCreated(outputFile);
        emit owner->stateChanged();
    }

    // A frame of the GIF could not be written: the recording ends, what was written is announced.
    void onFail()
    {
        if (type != RecordingType::Gif || !gif)
            return;
        stopGif();
        timer.stop();
        // A GIF that could not even be created has nothing to announce; the failure is told instead.
        if (!QFileInfo(outputFile).isFile())
            fail(static_cast<qint32>(core::media::Error::Unknown), outputFile, false);
    }

    // The copies of one finished file, made on a thread of the global pool; the list comes back to the UI thread.
    class CopyTask : public QRunnable
    {
    public:
        CopyTask(QPointer<Impl> guard, QString file, QString baseName, QString extension, QStringList folders)
            : m_guard(std::move(guard)), m_file(std::move(file)), m_baseName(std::move(baseName)),
              m_extension(std::move(extension)), m_folders(std::move(folders))
        {}

        void run() override
        {
            // The pool hands the task over inside Qt, where ThreadSanitizer cannot see it.
            core::misc::tsan::acquire(this);
            QStringList files;
            try {
                files = copyFiles(m_file, m_baseName, m_extension, m_folders);
            } catch (std::exception const& e) {
                VZ_LOG(P7::Error, kLogModule) << "Unable to copy the recording " << m_file << ": " << e.what();
                files = QStringList{m_file};
            }
            postToUIThread([guard = m_guard, files] {
                if (guard)
                    guard->onFileCopied(files);
            });
        }

    private:
        QPointer<Impl> const m_guard;
        QString const m_file;
        QString const m_baseName;
        QString const m_extension;
        QStringList const m_folders;
    };

    void fileCreated(QString const& file)
    {
        QStringList const folders = settings->isDuplicateEnabled() ? settings->duplicateFolders() : QStringList();
        // Copies take the kind of the recorded file, which need not be the kind of the recording started since.
        QString const extension = QLatin1Char('.') + QFileInfo(file).suffix();
        auto* const task = new CopyTask(self, file, fileBaseName(*settings), extension, folders);
        task->setAutoDelete(true);
        core::misc::tsan::release(task);
        QThreadPool::globalInstance()->start(task);
    }

    void onFileCopied(QStringList const& files)
    {
        if (!files.isEmpty())
            emit owner->filesCreated(files);
    }

    Recorder* const owner;
    core::IOutputConsumers* const sampleSender;
    core::settings::Recordings* const settings;
    qint64 elapsed = 0;
    qint32 lastError = 0;
    QTimer timer;
    core::media::recorder::Recorder movie;
    std::unique_ptr<core::media::recorder::GifCustomRender> gif;
    RecordingType type = RecordingType::Mp4;
    QString outputFile;
    // Handed to the writer thread and the pool, which may outlive this object.
    QPointer<Impl> const self;
};

Recorder::Recorder(core::IOutputConsumers* sender, core::settings::Recordings* settings, QObject* parent)
    : QObject(parent), d(new Impl(this, sender, settings))
{}

Recorder::~Recorder()
{
    d->stopActive();
    d->movie.setStateCallback({});
    d->gif.reset();
    delete d;
}

State Recorder::state() const
{
    if (d->type == RecordingType::Gif) {
        if (!d->gif)
            return State::Stopped;
        if (d->gif->isPaused())
            return State::Paused;
        if (d->gif->isStarted())
            return State::Recording;
        return State::Stopped;
    }
    if (d->type == RecordingType::Mp4) {
        State const state = d->movie.state();
        return static_cast<std::int32_t>(state) < 5 ? state : State::Stopped;
    }
    return State::Stopped;
}

void Recorder::setFrameSize(QSize const& size)
{
    try {
        d->movie.setOutputSettings(d->outputSettingsFor(size));
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, kLogModule) << "The recording's frame size was not changed: " << e.what();
    }
}

QSize Recorder::frameSize() const
{
    return d->frameSize();
}

void Recorder::start()
{
    d->start();
}

void Recorder::stop()
{
    d->stopActive();
}

void Recorder::pause(bool paused)
{
    d->pause(paused);
}

QString Recorder::lastOutputFile() const
{
    return d->outputFile;
}

qint32 Recorder::lastError() const
{
    return d->lastError;
}

void Recorder::onFileCreated(QString file)
{
    d->fileCreated(file);
}

} // namespace core::video

#include "moc_recorder.cpp"
