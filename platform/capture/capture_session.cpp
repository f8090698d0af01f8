/*
 * Runs a camera stream on a thread of its own and passes its frames to a callback. Setters only
 * store values under a mutex; startRunning copies what a run needs, asks the device's backend for
 * a stream and hands both to Impl::capture, which loops over waiting, skipping to the newest
 * frame, converting and calling back. Stopping sets an atomic flag, signals an eventfd and joins
 * the thread unless the caller is that thread. The thread shares ownership of Impl, so its state
 * stays valid after the session object is gone.
 */
#include "platform/capture/capture_session.h"

#include "platform/capture/capture_backend.h"
#include "platform/capture/frame_converter.h"

#include "platform/media/sample_buffer.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace platform::capture {

// DeviceInput

struct DeviceInput::Impl
{
    std::shared_ptr<Device> device;
};

DeviceInput::DeviceInput(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

// Opens the device before any DeviceInput exists, so a failed open leaves nothing to close, while
// a successful one is paired with the close in the destructor.
std::shared_ptr<DeviceInput> DeviceInput::create(std::shared_ptr<Device> const& device, Error* error)
{
    Error local;
    // The caller may pass no error; the backend is still given a valid place to write to.
    Error* out = error ? error : &local;
    if (!device) {
        *out = {error::deviceNotConnected, "No camera was given"};
        return nullptr;
    }
    if (!DeviceAccess::backend(*device)->open(out)) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = device;
    // The constructor is private, which std::make_shared could not reach, hence the plain new.
    return std::shared_ptr<DeviceInput>(new DeviceInput(std::move(impl)));
}

DeviceInput::~DeviceInput()
{
    DeviceAccess::backend(*d->device)->close();
}

std::shared_ptr<Device> const& DeviceInput::device() const
{
    return d->device;
}

// VideoDataOutput

struct VideoDataOutput::Impl
{
    // Guards the three fields below. The capture thread works on copies taken by startRunning, so
    // no callback runs with this lock held.
    mutable std::mutex mutex;
    SampleCallback callback;
    VideoSettings settings;
    bool discardLate = true;
};

VideoDataOutput::VideoDataOutput() : d(std::make_unique<Impl>()) {}

VideoDataOutput::~VideoDataOutput() = default;

void VideoDataOutput::setSampleCallback(SampleCallback callback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->callback = std::move(callback);
}

void VideoDataOutput::setVideoSettings(VideoSettings const& settings)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->settings = settings;
}

VideoSettings VideoDataOutput::videoSettings() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->settings;
}

void VideoDataOutput::setAlwaysDiscardsLateVideoFrames(bool discard)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->discardLate = discard;
}

bool VideoDataOutput::alwaysDiscardsLateVideoFrames() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->discardLate;
}

// CaptureSession

namespace {

// Picks the first 1920 x 1080 entry in the device's own order, whatever its subtype or frame
// rates. With a null found it is only a test, and without a match found is left untouched.
bool hasFullHdFormat(Device& device, DeviceFormat* found)
{
    for (auto const& format : device.formats()) {
        if (format.width == 1920 && format.height == 1080) {
            if (found) {
                *found = format;
            }
            return true;
        }
    }
    return false;
}

} // namespace

struct CaptureSession::Impl
{
    // Guards input, output, preset, configurationDepth and runtimeError. It is not recursive and
    // must not be held while joining: reportOnce takes it on the capture thread, and the two would
    // wait for each other.
    mutable std::mutex mutex;
    std::shared_ptr<DeviceInput> input;
    std::shared_ptr<VideoDataOutput> output;
    std::string preset;
    int configurationDepth = 0;
    RuntimeErrorCallback runtimeError;

    // An eventfd that becomes readable when a stop is asked for, so that a wait in poll ends at
    // once instead of running out its timeout.
    int wakeFd = -1;
    std::thread thread;
    // Atomic because the controlling thread and the capture thread both touch these two flags
    // without the mutex.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> running{false};

    Impl()
    {
        // Non-blocking, so clearWake returns at once even when no wake-up is pending.
        wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wakeFd < 0) {
            throw std::runtime_error("A capture session could not make its wake-up event");
        }
    }

    ~Impl() { ::close(wakeFd); }

    // Adds one to the eventfd's counter, which takes writes of exactly eight bytes. Several
    // wake-ups add up, and a single read takes them all back to zero.
    void wake()
    {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(wakeFd, &one, sizeof one);
    }

    // Has to run between two runs: a descriptor left readable would make each poll of the next
    // run's waitForStop return immediately and turn that wait into a busy loop.
    void clearWake()
    {
        std::uint64_t value;
        [[maybe_unused]] auto read = ::read(wakeFd, &value, sizeof value);
    }

    // Tells a call made from inside a callback from an outside one. A thread cannot join itself,
    // so stop takes another path for it.
    bool onCaptureThread() const { return thread.joinable() && thread.get_id() == std::this_thread::get_id(); }

    // Joins a thread that was asked to end from its own callback.
    void joinFinished()
    {
        if (thread.joinable() && !onCaptureThread()) {
            thread.join();
            clearWake();
            stopRequested = false;
        }
    }

    void stop()
    {
        if (!thread.joinable()) {
            running = false;
            return;
        }
        // The flag goes first: a thread woken before it was set would find nothing to do and go
        // back to waiting.
        stopRequested = true;
        wake();
        // Called from a callback: the flag and the wake-up stay set, so the loop ends once that
        // callback returns. The thread remains joinable for a later call from outside to collect.
        if (onCaptureThread()) {
            running = false;
            return;
        }
        thread.join();
        // Reset only after the join, since the thread relies on both signals until it has ended.
        clearWake();
        stopRequested = false;
        running = false;
    }

    // Marks the error as reported even when no callback is set, because capture also uses the flag
    // to leave its loop.
    void reportOnce(bool* reported, Error const& error)
    {
        if (*reported) {
            return;
        }
        *reported = true;
        RuntimeErrorCallback callback;
        {
            // The callback is copied under the lock and called without it, so a receiver may call
            // session methods that take the same mutex.
            std::lock_guard<std::mutex> lock(mutex);
            callback = runtimeError;
        }
        if (callback) {
            try {
                callback(error);
            } catch (...) {
                // The capture thread outlives a failing receiver.
            }
        }
    }

    // Parks the thread after a failure until a stop is asked for. The 200 ms limit means the flag
    // is looked at again even if poll fails or is interrupted, which is why its result is not
    // needed.
    void waitForStop()
    {
        while (!stopRequested) {
            pollfd wakeEvent = {wakeFd, POLLIN, 0};
            ::poll(&wakeEvent, 1, 200);
        }
    }

    // The body of one run. It works on the configuration it was given, so setter calls on the
    // output during the run do not reach it.
    void capture(std::unique_ptr<FrameStream> stream, StreamConfig const& config, VideoSettings const& settings,
                 VideoDataOutput::SampleCallback const& callback)
    {
        pthread_setname_np(pthread_self(), "Camera");
        bool reported = false;
        Error error;
        if (!stream->start(&error)) {
            reportOnce(&reported, error);
            waitForStop();
            return;
        }

        std::unique_ptr<FrameConverter> converter;
        auto const& format = config.format;
        // True when the device's buffers can be delivered as they are. Zero settings throughout
        // qualify; a width of 1280 on a 1920 x 1080 format does not, even with pixelFormat 0.
        bool const native = (settings.pixelFormat == 0 || settings.pixelFormat == format.mediaSubtype) &&
                            (settings.width <= 0 || settings.width == format.width) &&
                            (settings.height <= 0 || settings.height == format.height);
        if (!native) {
            try {
                // Each dimension falls back on its own: width 1280 and height 0 on a 1920 x 1080
                // format give 1280 x 1080, so the aspect ratio is not kept.
                converter = std::make_unique<FrameConverter>(settings.width > 0 ? settings.width : format.width,
                                                             settings.height > 0 ? settings.height : format.height,
                                                             captureBufferCount);
            } catch (std::exception const& failure) {
                reportOnce(&reported, {error::unknown, failure.what()});
            }
        }

        // A converter that could not be made has set reported already, so no frame is delivered in
        // a layout nobody asked for.
        while (!stopRequested && !reported) {
            media::Ref<media::SampleBuffer> frame;
            auto const result = stream->next(wakeFd, std::chrono::milliseconds(200), &frame, &error);
            if (result == FrameStream::Wait::Failed) {
                reportOnce(&reported, error);
                break;
            }
            // Neither a failure nor a frame: back to the loop test, where a stop request is
            // noticed.
            if (result != FrameStream::Wait::Frame) {
                continue;
            }
            if (config.discardLateFrames) {
                // Frames that came while the last callback ran: only the newest is worth showing.
                media::Ref<media::SampleBuffer> newer;
                // Each assignment drops the reference to the older frame. With three frames
                // waiting in all, the first two are let go and the third is kept.
                while (stream->ready(&newer, &error)) {
                    frame = std::move(newer);
                }
                // The loop above ends both when nothing is queued and on an error; only the code
                // tells them apart. The frame in hand is not delivered after an error.
                if (error.code != 0) {
                    reportOnce(&reported, error);
                    break;
                }
            }
            if (converter) {
                // Overwriting frame drops this loop's reference to the device's buffer before the
                // callback runs. An empty result, for instance when receivers hold all pool
                // blocks, costs this one frame and the stream goes on.
                frame = converter->convert(frame.get());
                if (!frame) {
                    continue;
                }
            }
            if (callback) {
                try {
                    callback(frame.get());
                } catch (...) {
                    // A receiver's failure costs its frame, not the stream.
                }
            }
        }
        // After a failure the stream object is kept, and stopped only once the session is told to
        // stop.
        if (reported) {
            waitForStop();
        }
        stream->stop();
    }
};

CaptureSession::CaptureSession() : d(std::make_shared<Impl>()) {}

// Destroying a std::thread that is still joinable would terminate the program, so one that cannot
// be joined here is detached. Its own shared pointer keeps Impl, and with it wakeFd, alive until
// it ends.
CaptureSession::~CaptureSession()
{
    stopRunning();
    if (d->thread.joinable()) {
        // Only when the session is destroyed from its own callback: the thread is ending on its own.
        d->thread.detach();
    }
}

void CaptureSession::beginConfiguration()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    ++d->configurationDepth;
}

void CaptureSession::commitConfiguration()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    // A commit without a matching begin is ignored, so the depth never goes below zero.
    if (d->configurationDepth > 0) {
        --d->configurationDepth;
    }
}

// The answer holds only for the moment it is given; addInput checks again under its own lock.
bool CaptureSession::canAddInput(std::shared_ptr<DeviceInput> const& input) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return input && !d->input;
}

bool CaptureSession::addInput(std::shared_ptr<DeviceInput> const& input)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!input || d->input) {
        return false;
    }
    d->input = input;
    return true;
}

void CaptureSession::removeInput(std::shared_ptr<DeviceInput> const& input)
{
    if (!input || d->input != input) {
        return;
    }
    // Stops before dropping the input, whose last reference closes the device the stream reads
    // from. The mutex is taken afterwards because the join must not happen under it.
    stopRunning();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->input.reset();
    // The preset was accepted for this device's formats and says nothing about the next one's.
    d->preset.clear();
}

bool CaptureSession::canAddOutput(std::shared_ptr<VideoDataOutput> const& output) const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return output && !d->output;
}

bool CaptureSession::addOutput(std::shared_ptr<VideoDataOutput> const& output)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!output || d->output) {
        return false;
    }
    d->output = output;
    return true;
}

void CaptureSession::removeOutput(std::shared_ptr<VideoDataOutput> const& output)
{
    if (!output || d->output != output) {
        return;
    }
    stopRunning();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->output.reset();
}

bool CaptureSession::canSetSessionPreset(std::string const& preset) const
{
    std::shared_ptr<DeviceInput> input;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        // A copy keeps the input alive while its formats are searched without the lock.
        input = d->input;
    }
    return preset == sessionPreset1920x1080 && input && hasFullHdFormat(*input->device(), nullptr);
}

bool CaptureSession::setSessionPreset(std::string const& preset)
{
    // Takes the mutex itself, so it has to come before the lock below. An empty string is refused
    // as well; removeInput is what clears a preset.
    if (!canSetSessionPreset(preset)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(d->mutex);
    d->preset = preset;
    return true;
}

std::string CaptureSession::sessionPreset() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->preset;
}

// Read at the moment an error is reported, so a change also applies to the current run, unlike the
// sample callback, which is copied at the start.
void CaptureSession::setRuntimeErrorCallback(RuntimeErrorCallback callback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->runtimeError = std::move(callback);
}

void CaptureSession::startRunning()
{
    d->joinFinished();
    if (d->running || d->thread.joinable()) {
        return;
    }
    std::shared_ptr<DeviceInput> input;
    std::shared_ptr<VideoDataOutput> output;
    std::string preset;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        input = d->input;
        output = d->output;
        preset = d->preset;
    }
    if (!input || !output) {
        return;
    }
    auto& device = *input->device();
    StreamConfig config;
    // The search fills config.format as it goes. With no preset, or if the format is no longer
    // offered, the device's active format and duration are used instead.
    if (!preset.empty() && hasFullHdFormat(device, &config.format)) {
        if (!config.format.videoSupportedFrameRateRanges.empty()) {
            config.frameDuration = defaultFrameDuration(config.format);
        }
    } else {
        config.format = device.activeFormat();
        config.frameDuration = device.activeVideoMinFrameDuration();
    }
    config.discardLateFrames = output->alwaysDiscardsLateVideoFrames();
    config.bufferCount = captureBufferCount;
    VideoSettings const settings = output->videoSettings();
    VideoDataOutput::SampleCallback callback;
    {
        std::lock_guard<std::mutex> lock(output->d->mutex);
        callback = output->d->callback;
    }

    Error error;
    // A null stream is not reported here: the error travels into the thread, so that receivers get
    // it there like any later one.
    auto stream = DeviceAccess::backend(device)->createStream(config, &error);
    // Both flags are set before the thread exists. Set afterwards, they could overwrite a stop
    // made from its first callback.
    d->stopRequested = false;
    d->running = true;
    d->thread = std::thread([impl = d, stream = std::move(stream), config, settings, callback, error]() mutable {
        try {
            // Reports and then waits like a stream that failed later, so the session counts as
            // running until it is stopped.
            if (!stream) {
                bool reported = false;
                pthread_setname_np(pthread_self(), "Camera");
                impl->reportOnce(&reported, error);
                impl->waitForStop();
                return;
            }
            impl->capture(std::move(stream), config, settings, callback);
        } catch (...) {
            // Nothing may leave the capture thread; the stream is gone with its owner.
        }
    });
}

void CaptureSession::stopRunning()
{
    d->stop();
}

// Follows start and stop calls, not the stream: still true after a runtime error, and already
// false when a callback has called stopRunning but its thread has not ended.
bool CaptureSession::isRunning() const
{
    return d->running;
}

} // namespace platform::capture
