#include "core/media/recorder/recorder.h"

#include "core/media/recorder/writer.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QTextStream>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace core::media::recorder {

namespace {

char const* const recorderLogModule = "Recorder";

constexpr int maxQueuedFrames = 10;
constexpr int maxAudioBytes = 4194304;
constexpr auto inputPollInterval = std::chrono::milliseconds(10);

char const* const changeRefused = "You can change settings only in states: Failed, Stopped, Canceled.";
char const* const startRefused = "You can start recording only in states: Failed, Stopped, Canceled.";
char const* const noOutputFile = "Invalid output file name.";
char const* const videoRefused = "Invalid recorder state or video frame pool is overflow.";
char const* const audioRefused = "Invalid recorder state or audio buffer is overflow.";

[[noreturn]] void fail(QString const& logged, char const* message)
{
    VZ_LOG(P7::Error, recorderLogModule) << "Recorder Error: " << logged;
    throw std::runtime_error(message);
}

bool isTaking(State state)
{
    return state == State::Starting || state == State::Recording;
}

struct QueuedFrame
{
    std::int64_t timestamp = 0;
    std::shared_ptr<ImageSample> frame;
};

} // namespace

struct Recorder::Impl
{
    QString outputFile;
    Dictionary outputSettings;
    State state = State::Stopped;
    std::function<void(State)> callback;
    std::int32_t lastError = 0;
    std::thread writerThread;
    mutable std::mutex stateLock;
    std::mutex callbackLock;
    std::condition_variable wakeUp;
    // The picture's time base: valid from the first frame of a segment (a start or a resume) to its end.
    QElapsedTimer clock;
    std::int64_t accumulated = 0;
    QByteArray audio;
    QList<QueuedFrame> queue;

    void setState(State s);
    // Changes the state under the lock only when it is `from`; true when it did (the caller then calls back).
    bool changeState(State from, State to);
    void callBack(State s);
    void writerLoop();
    void writerThreadMain();
};

void Recorder::Impl::setState(State s)
{
    {
        std::lock_guard<std::mutex> lock(stateLock);
        if (state == s) {
            return;
        }
        state = s;
    }
    callBack(s);
}

bool Recorder::Impl::changeState(State from, State to)
{
    std::lock_guard<std::mutex> lock(stateLock);
    if (state != from) {
        return false;
    }
    state = to;
    return true;
}

void Recorder::Impl::callBack(State s)
{
    std::lock_guard<std::mutex> lock(callbackLock);
    if (!callback) {
        return;
    }
    // The callback belongs to the front end; whatever it throws must not end the thread that changed the state.
    try {
        callback(s);
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, recorderLogModule) << "Recorder Error: state callback failed: " << e.what();
    } catch (...) {
        VZ_LOG(P7::Error, recorderLogModule) << "Recorder Error: state callback failed";
    }
}

void Recorder::Impl::writerLoop()
{
    Dictionary settings;
    QString file;
    {
        std::lock_guard<std::mutex> lock(stateLock);
        settings = outputSettings;
        file = outputFile;
    }
    // An existing file is never removed here: the writer refuses it (error 19) and it stays as it is.
    auto writer = std::make_unique<Writer>(file, settings);
    if (writer->error() != 0) {
        std::lock_guard<std::mutex> lock(stateLock);
        lastError = writer->error();
        return;
    }
    if (changeState(State::Starting, State::Recording)) {
        callBack(State::Recording);
    }

    int const channels = static_cast<int>(settings.audioChannelCount());
    int const width = static_cast<int>(settings.videoWidth());
    int const height = static_cast<int>(settings.videoHeight());
    int const stride = static_cast<int>(calculateStride(settings.inputVideoFormat(), settings.videoWidth()));
    bool frameSizeReported = false;
    // The movie starts with the first frame written; a skipped one before it must not leave a gap at the start.
    std::int64_t firstFrameTime = -1;
    for (;;) {
        bool const videoReady = writer->canWriteNextVideoFrame();
        bool const audioReady = writer->canWriteNextAudioFrame();
        QByteArray samples;
        QueuedFrame next;
        {
            std::unique_lock<std::mutex> lock(stateLock);
            bool const empty = queue.isEmpty() && audio.isEmpty();
            // A stop still writes what was queued before it: the end of the recording is kept.
            if (state == State::Stopping ? empty : (state != State::Recording && state != State::Paused)) {
                break;
            }
            if (empty) {
                wakeUp.wait(lock);
                continue;
            }
            if (audioReady) {
                samples.swap(audio);
            }
            if (videoReady && !queue.isEmpty()) {
                next = queue.takeFirst();
            }
        }
        if (!videoReady && !audioReady) {
            std::this_thread::sleep_for(inputPollInterval);
            continue;
        }
        if (!samples.isEmpty()) {
            writer->writeAudioFrame(reinterpret_cast<float const*>(samples.constData()),
                                    static_cast<unsigned>(samples.size() / 4 / channels));
        }
        if (next.frame && writer->error() == 0) {
            QImage const& image = next.frame->image();
            // The writer reads the settings' rows from the frame; a frame of another size or depth would be read
            // past its end.
            if (image.width() == width && image.height() == height && image.depth() == 32 &&
                image.bytesPerLine() == stride) {
                if (firstFrameTime < 0) {
                    firstFrameTime = next.timestamp;
                }
                writer->writeVideoFrame(image.constBits(), std::chrono::milliseconds(next.timestamp - firstFrameTime));
            } else if (!frameSizeReported) {
                frameSizeReported = true;
                VZ_LOG(P7::Error, recorderLogModule)
                    << "Recorder Error: frames of " << image.width() << "x" << image.height()
                    << " skipped, the movie is " << width << "x" << height;
            }
        }
        if (writer->error() != 0) {
            std::lock_guard<std::mutex> lock(stateLock);
            lastError = writer->error();
            break;
        }
    }
    // Finishes the movie, unless writing failed: then what was written stays as it is. The end can fail too (a
    // full disk), which makes the recording a failed one.
    std::int32_t const before = writer->error();
    writer->finish();
    if (before == 0 && writer->error() != 0) {
        std::lock_guard<std::mutex> lock(stateLock);
        lastError = writer->error();
    }
    writer.reset();
}

void Recorder::Impl::writerThreadMain()
{
    try {
        writerLoop();
    } catch (std::exception const& e) {
        VZ_LOG(P7::Error, recorderLogModule) << "Recorder Error: " << e.what();
        std::lock_guard<std::mutex> lock(stateLock);
        lastError = static_cast<std::int32_t>(Error::Unknown);
    } catch (...) {
        VZ_LOG(P7::Error, recorderLogModule) << "Recorder Error: the writer thread failed";
        std::lock_guard<std::mutex> lock(stateLock);
        lastError = static_cast<std::int32_t>(Error::Unknown);
    }
    {
        // After a failure nothing will write what is still queued.
        std::lock_guard<std::mutex> lock(stateLock);
        queue.clear();
        audio.clear();
        clock.invalidate();
    }
    setState(State::Stopped);
}

Recorder::Recorder() : d(std::make_unique<Impl>()) {}

Recorder::~Recorder()
{
    stop();
    if (d->writerThread.joinable()) {
        d->writerThread.join();
    }
}

State Recorder::state() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return d->state;
}

void Recorder::setStateCallback(std::function<void(State)> const& callback)
{
    std::lock_guard<std::mutex> lock(d->callbackLock);
    d->callback = callback;
}

bool Recorder::canStart() const
{
    return state() == State::Stopped;
}

// The refusals log and throw after the lock is let go: the log writes to disk, and the video and audio threads wait
// for this lock.
void Recorder::setOutputFile(QString const& file)
{
    {
        std::lock_guard<std::mutex> lock(d->stateLock);
        if (file == d->outputFile) {
            return;
        }
        if (d->state == State::Stopped) {
            d->outputFile = file;
            return;
        }
    }
    fail(QStringLiteral("1 ") + changeRefused, changeRefused);
}

void Recorder::setOutputSettings(Dictionary const& settings)
{
    {
        std::lock_guard<std::mutex> lock(d->stateLock);
        if (settings == d->outputSettings) {
            return;
        }
        if (d->state == State::Stopped) {
            d->outputSettings = settings;
            return;
        }
    }
    fail(QStringLiteral("2 ") + changeRefused, changeRefused);
}

QString Recorder::outputFile() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return d->outputFile;
}

Dictionary Recorder::outputSettings() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return d->outputSettings;
}

void Recorder::start()
{
    {
        std::unique_lock<std::mutex> lock(d->stateLock);
        if (d->state != State::Stopped) {
            lock.unlock();
            fail(startRefused, startRefused);
        }
        if (d->outputFile.isEmpty()) {
            lock.unlock();
            fail(noOutputFile, noOutputFile);
        }
        d->lastError = 0;
        d->accumulated = 0;
        d->clock.invalidate();
        d->queue.clear();
        d->audio.clear();
    }
    d->setState(State::Starting);
    std::thread thread([impl = d.get()] { impl->writerThreadMain(); });
    std::swap(thread, d->writerThread);
    // The thread of the recording before has ended: the state was Stopped, which it sets last.
    if (thread.joinable()) {
        thread.join();
    }
}

void Recorder::stop()
{
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(d->stateLock);
        if (d->state == State::Starting || d->state == State::Recording || d->state == State::Paused) {
            d->state = State::Stopping;
            stopping = true;
        }
        d->clock.invalidate();
        if (d->state == State::Stopped) {
            d->queue.clear();
            d->audio.clear();
        }
        d->wakeUp.notify_one();
    }
    if (stopping) {
        d->callBack(State::Stopping);
    }
}

void Recorder::setPause(bool paused)
{
    State changed;
    {
        std::lock_guard<std::mutex> lock(d->stateLock);
        if (paused) {
            // Resuming a recording that has ended would leave it shown as running with nothing writing.
            if (!isTaking(d->state)) {
                return;
            }
            if (d->clock.isValid()) {
                d->accumulated += d->clock.elapsed();
            }
            d->clock.invalidate();
            d->state = changed = State::Paused;
        } else {
            if (d->state != State::Paused) {
                return;
            }
            d->clock.start();
            d->state = changed = State::Recording;
        }
    }
    d->callBack(changed);
}

std::int32_t Recorder::lastError() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return d->lastError;
}

PixelFormat Recorder::requiredVideoFormat() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return d->outputSettings.inputVideoFormat();
}

bool Recorder::canReceiveNextVideoFrame() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return isTaking(d->state) && d->queue.size() < maxQueuedFrames;
}

bool Recorder::canChangeVideoFrameSize() const
{
    return false;
}

void Recorder::pushVideoFrame(std::shared_ptr<ImageSample> const& frame)
{
    std::unique_lock<std::mutex> lock(d->stateLock);
    if (!isTaking(d->state) || d->queue.size() >= maxQueuedFrames) {
        lock.unlock();
        fail(videoRefused, videoRefused);
    }
    if (!frame) {
        return;
    }
    std::int64_t timestamp = d->accumulated;
    if (d->clock.isValid()) {
        timestamp += d->clock.elapsed();
    } else {
        d->clock.start();
    }
    d->queue.append({timestamp, frame});
    d->wakeUp.notify_one();
}

bool Recorder::canReceiveNextAudioFrame() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return isTaking(d->state) && d->outputSettings.isAudioEnabled() && d->audio.size() < maxAudioBytes;
}

void Recorder::pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds)
{
    std::unique_lock<std::mutex> lock(d->stateLock);
    if (!isTaking(d->state) || !d->outputSettings.isAudioEnabled() || d->audio.size() >= maxAudioBytes) {
        lock.unlock();
        fail(audioRefused, audioRefused);
    }
    // The sound's time is the count of its samples from the movie's start, which is the first frame: sound that
    // comes before it would put the sound ahead of the picture.
    if (!d->clock.isValid() && d->accumulated == 0) {
        return;
    }
    if (!samples || frameCount == 0) {
        return;
    }
    int const bytes = static_cast<int>(frameCount * d->outputSettings.audioChannelCount() * sizeof(float));
    d->audio.append(reinterpret_cast<char const*>(samples), bytes);
    d->wakeUp.notify_one();
}

} // namespace core::media::recorder
