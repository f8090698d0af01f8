#include "core/media/recorder/recorder.h"

#include "core/media/recorder/writer.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/image_sample.h"

#include <QByteArray>
#include <QList>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace core::media::recorder {

namespace {

constexpr vz::log::Channel recorderLogModule = vz::log::Channel::Recording;

constexpr int maxQueuedFrames = 10;
constexpr int maxAudioBytes = 4194304;
constexpr auto inputPollInterval = std::chrono::milliseconds(10);
// Sound is placed by its time stamp, but a block that lands within this of where the sound before it ended simply
// follows it: the stamps' own wobble must not cut or pad the sound. Beyond it, the gap is filled with silence or
// the overlap cut away. Well under a picture at any frame rate.
constexpr std::int64_t placementToleranceMs = 15;
// The most silence one block brings in before it (the rest comes with the next blocks), so that a stamp far off
// cannot fill the memory at once.
constexpr std::int64_t longestSilenceMs = 5000;
// A time stamp this far from the steady clock is not of it: such stamps are taken relative to the first one.
constexpr std::int64_t foreignClockMs = 5000;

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

std::int64_t steadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
    // The movie's time line is the steady clock, on which the engine stamps its frames and its sound blocks, with
    // the paused time left out: a segment (a start or a resume) begins at its first frame, at segmentStart, and the
    // segments before it account for `accumulated` milliseconds.
    bool segmentRunning = false;
    std::int64_t segmentStart = 0;
    std::int64_t accumulated = 0;
    // Sound frames queued for the movie since the start, silence put in included: where the next frame falls.
    std::int64_t audioFramesPlaced = 0;
    // For sound stamped on another clock: what turns its stamps into the steady clock's (set by its first block).
    bool foreignStamps = false;
    std::int64_t stampOffset = 0;
    bool stampsSeen = false;
    QByteArray audio;
    QList<QueuedFrame> queue;

    void setState(State s);
    // Changes the state under the lock only when it is `from`; true when it did (the caller then calls back).
    bool changeState(State from, State to);
    void callBack(State s);
    void writerLoop();
    void writerThreadMain();
    // Under the state lock: the movie time (ms) of a moment of the steady clock, in the running segment.
    std::int64_t movieTime(std::int64_t steady) const { return accumulated + (steady - segmentStart); }
    void endSegment(std::int64_t now);
    void placeAudio(float const* samples, std::uint32_t frameCount, std::int64_t stamp);
};

void Recorder::Impl::endSegment(std::int64_t now)
{
    if (segmentRunning) {
        accumulated += std::max<std::int64_t>(0, now - segmentStart);
    }
    segmentRunning = false;
}

// Puts a block where its stamp says on the movie's time line: after silence when it comes later than the sound
// before it ended (the sound started after the pictures, or the playback stood still), without its start when it
// overlaps that sound, and straight after it otherwise.
void Recorder::Impl::placeAudio(float const* samples, std::uint32_t frameCount, std::int64_t stamp)
{
    std::int64_t const now = steadyMilliseconds();
    if (!stampsSeen) {
        stampsSeen = true;
        foreignStamps = std::llabs(stamp - now) > foreignClockMs;
        stampOffset = foreignStamps ? now - stamp : 0;
    }
    std::int64_t const steady = stamp + stampOffset;
    auto const rate = static_cast<std::int64_t>(outputSettings.audioSampleRate());
    auto const channels = static_cast<std::int64_t>(outputSettings.audioChannelCount());
    if (rate <= 0 || channels <= 0) {
        return;
    }
    // Where the block's first frame belongs, and where the sound queued so far ends, in frames of the movie.
    std::int64_t const wanted = movieTime(steady) * rate / 1000;
    std::int64_t const gap = wanted - audioFramesPlaced;
    std::int64_t const tolerance = placementToleranceMs * rate / 1000;
    std::int64_t skip = 0;
    if (gap > tolerance) {
        std::int64_t const silence = std::min(gap, longestSilenceMs * rate / 1000);
        audio.append(QByteArray(static_cast<int>(silence * channels * std::int64_t(sizeof(float))), '\0'));
        audioFramesPlaced += silence;
    } else if (gap < -tolerance) {
        skip = std::min<std::int64_t>(-gap, frameCount);
    }
    std::int64_t const kept = std::int64_t(frameCount) - skip;
    if (kept <= 0) {
        return;
    }
    audio.append(reinterpret_cast<char const*>(samples + skip * channels),
                 static_cast<int>(kept * channels * std::int64_t(sizeof(float))));
    audioFramesPlaced += kept;
}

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
        segmentRunning = false;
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
        d->segmentRunning = false;
        d->audioFramesPlaced = 0;
        d->stampsSeen = false;
        d->foreignStamps = false;
        d->stampOffset = 0;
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
        d->endSegment(steadyMilliseconds());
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
            d->endSegment(steadyMilliseconds());
            d->state = changed = State::Paused;
        } else {
            if (d->state != State::Paused) {
                return;
            }
            // The next segment begins with the next frame.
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
    // The frame's own time when the engine stamped it on the steady clock, else the moment it comes.
    std::int64_t const now = steadyMilliseconds();
    std::int64_t at = static_cast<std::int64_t>(frame->startTime().count());
    if (std::llabs(at - now) > foreignClockMs) {
        at = now;
    }
    if (!d->segmentRunning) {
        d->segmentRunning = true;
        d->segmentStart = at;
    }
    // Times only go forward: a frame stamped before the segment began counts as at its start.
    std::int64_t const timestamp = std::max(d->accumulated, d->movieTime(at));
    d->queue.append({timestamp, frame});
    d->wakeUp.notify_one();
}

bool Recorder::canReceiveNextAudioFrame() const
{
    std::lock_guard<std::mutex> lock(d->stateLock);
    return isTaking(d->state) && d->outputSettings.isAudioEnabled() && d->audio.size() < maxAudioBytes;
}

void Recorder::pushAudioFrame(float const* samples, std::uint32_t frameCount, std::chrono::milliseconds timestamp)
{
    std::unique_lock<std::mutex> lock(d->stateLock);
    if (!isTaking(d->state) || !d->outputSettings.isAudioEnabled() || d->audio.size() >= maxAudioBytes) {
        lock.unlock();
        fail(audioRefused, audioRefused);
    }
    // The movie starts with the first frame: sound before it has no place yet.
    if (!d->segmentRunning) {
        return;
    }
    if (!samples || frameCount == 0) {
        return;
    }
    d->placeAudio(samples, frameCount, timestamp.count());
    d->wakeUp.notify_one();
}

} // namespace core::media::recorder
