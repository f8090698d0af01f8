#include "libcore/media/camera/session.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/camera_enumeration.h"
#include "libcore/media/camera/camera_format_info.h"
#include "libcore/media/camera/i_camera_callback.h"
#include "libcore/media/camera/media_type_desc.h"
#include "libcore/media/camera/preview_frame_limiter.h"
#include "libcore/media/cm_sample_buffer_wrapper.h"
#include "libcore/media/decoder/callback.h"
#include "libcore/media/decoder/hw_jpeg_decoder.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_frame_delayer.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_session.h"
#include "platform/media/pixel_buffer_pool.h"
#include "platform/media/sample_buffer.h"

#include <QTextStream>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <shared_mutex>

namespace core::media::camera {

namespace {

using platform::media::MediaTime;
using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kMaximalSyntheticVideoDelay = 2000ms;
constexpr std::int32_t kPreviewFpsLimit = 5;
constexpr std::int32_t kNoFpsLimit = -1;
constexpr vz::log::Channel kModule = vz::log::Channel::Camera;

void logFailure(char const* where, std::exception const* error)
{
    VZ_LOG(P7::Error, kModule) << where << " failed: " << (error ? error->what() : "unknown exception");
}

// Runs code that is called from a thread of the capture layer, the delay timer or the decoder: nothing it throws
// may leave that thread.
template <typename Code> void guarded(char const* where, Code&& code)
{
    try {
        code();
    } catch (std::exception const& error) {
        logFailure(where, &error);
    } catch (...) {
        logFailure(where, nullptr);
    }
}

// 1 / fps seconds in nanoseconds; longer than any frame for 0 fps.
MediaTime frameDurationOf(unsigned int fps)
{
    if (fps == 0)
        return MediaTime::make(std::numeric_limits<std::int64_t>::max(), 1);
    return MediaTime::make(std::llround(1e9 / double(fps)), 1000000000);
}

QString timeParts(MediaTime const& time)
{
    return QString("%1/%2").arg(time.value).arg(time.timescale);
}

} // namespace

// Receives the capture layer's frames on the session's capture thread and reports the first one.
struct CaptureGrabber
{
    std::atomic<bool> firstSample{true};
    ICameraCallback* cameraCallback;
    std::function<void(platform::media::SampleBuffer*)> sampleCallback;

    CaptureGrabber(std::function<void(platform::media::SampleBuffer*)> callback, ICameraCallback* camera)
        : cameraCallback(camera), sampleCallback(std::move(callback))
    {}

    void captureOutput(platform::media::SampleBuffer* sample)
    {
        if (!sample) {
            VZ_LOG(P7::Error, kModule) << "Empty captured sample";
            return;
        }
        if (firstSample.exchange(false))
            cameraCallback->onConnectionSuccessed();
        sampleCallback(sample);
    }
};

// Passes the first runtime error of the capture session on; later ones are only logged.
struct CameraSessionObserver
{
    std::atomic<bool> firstError{true};
    ICameraCallback* cameraCallback;
    std::shared_ptr<platform::capture::CaptureSession> session;

    CameraSessionObserver(std::shared_ptr<platform::capture::CaptureSession> captureSession, ICameraCallback* camera)
        : cameraCallback(camera), session(std::move(captureSession))
    {}

    void processRuntimeError(platform::capture::Error const& error)
    {
        QString const description = QString::fromStdString(error.description);
        qWarning("Camera runtime error: %s (%d)", qUtf8Printable(description), error.code);
        VZ_LOG(P7::Error, kModule) << "Runtime error: " << description;
        if (firstError.exchange(false))
            cameraCallback->onConnectionFailed(cameraError(error));
    }
};

class Session::Impl : public core::media::decoder::Callback
{
public:
    // What a permission answer that comes later finds of the session. The answer runs the start-up under the
    // mutex, and the destructor clears impl under it, so an answer after destruction touches nothing and
    // destruction waits for a start-up that is running.
    struct StartGuard
    {
        std::mutex mutex;
        Impl* impl = nullptr;
    };

    Impl(QString const& name, ICameraCallback* cameraCallback, CameraFormatInfo const& format)
        : cameraName(name), callback(cameraCallback), requestedFormat(format), guard(std::make_shared<StartGuard>())
    {
        guard->impl = this;
    }

    ~Impl() override { tearDown(); }

    void start(unsigned int maxFps);
    void init(CameraFormatInfo const& requested, unsigned int maxFps);
    void tearDown();

    void receiveSample(platform::media::SampleBuffer* sample);
    void processSample(std::shared_ptr<CMSampleBufferWrapper> const& sample, std::chrono::milliseconds delay);
    void setSyntheticVideoDelay(std::chrono::milliseconds delay);
    void logMessage(QString const& message) { VZ_LOG(P7::Info, kModule) << message; }

    std::vector<MediaTypeDesc> listFormats();
    void reportCompatibilities(std::vector<MediaTypeDesc> const& types);
    bool applySelectedFormat(CameraFormatInfo const& requested, bool openGL);
    bool chooseCameraMediaType(unsigned int maxFps, bool openGL);
    bool setMediaType(MediaTypeDesc const& type, bool openGL);

    // decoder::Callback: decoded motion JPEG frames go to the hub unchanged; the decoder's reports are its own.
    void videoDecoded(std::shared_ptr<IVideoSample> const& sample) override
    {
        guarded("Delivering a decoded camera frame", [&] { callback->onVideoFrame(sample); });
    }

    QString const cameraName;
    ICameraCallback* const callback;
    std::shared_ptr<platform::capture::Device> device;
    std::shared_ptr<platform::capture::CaptureSession> captureSession;
    std::shared_ptr<platform::capture::DeviceInput> input;
    std::shared_ptr<platform::capture::VideoDataOutput> output;
    std::unique_ptr<CaptureGrabber> grabber;
    std::unique_ptr<CameraSessionObserver> observer;
    CameraFormatInfo const requestedFormat;
    bool deviceLocked = false;
    // Made by the first motion JPEG frame, which may come from the capture thread or the delay timer.
    std::mutex jpegDecoderMutex;
    std::unique_ptr<core::media::decoder::HwJpegDecoder> jpegDecoder;
    // Read by the capture thread around each hand-off; written only to swap the delayer in or out.
    std::shared_mutex delayLock;
    std::unique_ptr<VideoFrameDelayer> delayer;
    // The delayed frames' copies, of the camera's size and layout; used by the capture thread only.
    std::shared_ptr<platform::media::PixelBufferPool> delayedFramePool;
    // Written by the start-up, which may run on the permission answer's thread, and read by the delay setter.
    std::atomic<double> currentFps{0.0};
    PreviewFrameLimiter previewLimiter;
    std::shared_ptr<StartGuard> const guard;
};

void Session::Impl::start(unsigned int maxFps)
{
    switch (platform::capture::authorizationStatus()) {
    case platform::capture::AuthorizationStatus::Restricted:
    case platform::capture::AuthorizationStatus::Denied:
        callback->onConnectionFailed(Error::NotAuthorizedToUseDevice);
        return;
    case platform::capture::AuthorizationStatus::NotDetermined: {
        // The answer gets copies: by the time it comes the session may be gone.
        std::shared_ptr<StartGuard> const startGuard = guard;
        CameraFormatInfo const requested = requestedFormat;
        platform::capture::requestAccess([startGuard, requested, maxFps](bool granted) {
            std::lock_guard<std::mutex> lock(startGuard->mutex);
            Impl* const impl = startGuard->impl;
            if (!impl)
                return;
            guarded("Starting the camera", [&] {
                if (granted)
                    impl->init(requested, maxFps);
                else
                    impl->callback->onConnectionFailed(Error::NotAuthorizedToUseDevice);
            });
        });
        return;
    }
    case platform::capture::AuthorizationStatus::Authorized:
        break;
    }
    std::lock_guard<std::mutex> lock(guard->mutex);
    try {
        init(requestedFormat, maxFps);
    } catch (std::exception const& error) {
        logFailure("Starting the camera", &error);
        callback->onConnectionFailed(Error::Unknown);
    }
}

void Session::Impl::init(CameraFormatInfo const& requested, unsigned int maxFps)
{
    VZ_LOG(P7::Info, kModule) << "Camera init: " << cameraName << ", format: "
                              << (requested.colorSpace == PixelFormat::Unknown ? QString("auto")
                                                                               : formatToString(requested.colorSpace));
    device = deviceByName(cameraName);
    if (!device) {
        VZ_LOG(P7::Error, kModule) << "Device not connected";
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return;
    }

    captureSession = std::make_shared<platform::capture::CaptureSession>();
    observer = std::make_unique<CameraSessionObserver>(captureSession, callback);
    CameraSessionObserver* const sessionObserver = observer.get();
    captureSession->setRuntimeErrorCallback([sessionObserver](platform::capture::Error const& error) {
        guarded("Reporting a camera runtime error", [&] { sessionObserver->processRuntimeError(error); });
    });

    platform::capture::Error error;
    error.code = 0;
    input = platform::capture::DeviceInput::create(device, &error);
    if (!input) {
        VZ_LOG(P7::Error, kModule) << "ERROR: trying to open camera: "
                                   << (error.description.empty() ? QString("UNKNOWN")
                                                                 : QString::fromStdString(error.description));
        callback->onConnectionFailed(cameraError(error));
        return;
    }
    captureSession->addInput(input);
    output = std::make_shared<platform::capture::VideoDataOutput>();
    captureSession->addOutput(output);

    // The capture layer delivers progressive frames only, so there is no field mode to set.
    grabber = std::make_unique<CaptureGrabber>([this](platform::media::SampleBuffer* sample) { receiveSample(sample); },
                                               callback);
    CaptureGrabber* const sampleGrabber = grabber.get();
    output->setSampleCallback([sampleGrabber](platform::media::SampleBuffer* sample) {
        guarded("Handling a captured frame", [&] { sampleGrabber->captureOutput(sample); });
    });

    bool const openGL = callback->isOpenGLPipeline();
    bool applied = false;
    if (requested.isValid())
        applied = applySelectedFormat(requested, openGL);
    if (!applied)
        applied = chooseCameraMediaType(maxFps, openGL);
    if (!applied)
        return;

    if (requested.forceFormatLock) {
        platform::capture::Error lockError;
        if (device->lockForConfiguration(&lockError)) {
            logMessage("Device format locked (exclusive)");
            deviceLocked = true;
        } else {
            logMessage("Unable to lock device format");
        }
    } else {
        logMessage("Device format not locked");
    }
    captureSession->startRunning();
}

void Session::Impl::tearDown()
{
    {
        std::lock_guard<std::mutex> lock(guard->mutex);
        guard->impl = nullptr;
    }
    // Stopping joins the capture thread: no captured frame and no runtime error is handled after this.
    if (captureSession)
        captureSession->stopRunning();
    if (deviceLocked) {
        device->unlockForConfiguration();
        deviceLocked = false;
    }
    // Then no delayed frame: the delayer's destructor waits for its timer.
    std::unique_ptr<VideoFrameDelayer> delayed;
    {
        std::unique_lock<std::shared_mutex> lock(delayLock);
        delayed = std::move(delayer);
    }
    delayed.reset();
    if (captureSession) {
        if (input)
            captureSession->removeInput(input);
        if (output)
            captureSession->removeOutput(output);
    }
    input.reset();
    output.reset();
    observer.reset();
    grabber.reset();
    captureSession.reset();
    // Last, as the delayer may still have handed it a frame: it waits for the frame being decoded.
    std::lock_guard<std::mutex> lock(jpegDecoderMutex);
    jpegDecoder.reset();
}

void Session::Impl::receiveSample(platform::media::SampleBuffer* sample)
{
    std::shared_lock<std::shared_mutex> lock(delayLock);
    if (delayer) {
        // The delay holds up to two seconds of frames, far more than the device's ring of capture buffers: held
        // there, they would starve the device and the delayed picture would stutter. A delayed frame is a copy,
        // and the capture buffer goes back at once. Its memory is kept for the next copy once the frame leaves
        // the delay.
        platform::media::SampleBuffer* copy = nullptr;
        try {
            copy = platform::media::SampleBuffer::createCopy(*sample, &delayedFramePool);
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, kModule) << "Delayed frame dropped: " << error.what();
        }
        if (!copy)
            return;
        auto wrapper = std::make_shared<CMSampleBufferWrapper>(copy);
        copy->release();
        // A frame the delayer refuses (queue full, stopping) is dropped.
        delayer->delayFrame(wrapper);
        return;
    }
    auto wrapper = std::make_shared<CMSampleBufferWrapper>(sample);
    if (previewLimiter.take(wrapper->startTimestamp()))
        processSample(wrapper, 0ms);
}

void Session::Impl::processSample(std::shared_ptr<CMSampleBufferWrapper> const& sample, std::chrono::milliseconds delay)
{
    PixelFormat const format = sample->format();
    if (format == PixelFormat::Unknown) {
        VZ_LOG(P7::Info, kModule) << "Unknown pixel format";
        return;
    }
    if (format == PixelFormat::MJPG) {
        core::media::decoder::HwJpegDecoder* decoder = nullptr;
        {
            std::lock_guard<std::mutex> lock(jpegDecoderMutex);
            if (!jpegDecoder)
                jpegDecoder = std::make_unique<core::media::decoder::HwJpegDecoder>(this, callback->isOpenGLPipeline());
            decoder = jpegDecoder.get();
        }
        decoder->decompress(sample, delay);
        return;
    }
    // The wrapper described the frame's data when it was made; describing it again would lock the pixels anew.
    if (!sample->isValid()) {
        VZ_LOG(P7::Error, kModule) << "Invalid sample data";
        return;
    }
    std::shared_ptr<ImageSample> frame = callback->createVideoFrame(QSize(-1, -1), PixelFormat::Unknown);
    if (!frame)
        return;
    frame->setNativeSample(sample);
    if (delay.count() != 0) {
        frame->m_startTime = sample->startTimestamp() + delay;
        frame->m_endTime = sample->endTimestamp() + delay;
    }
    callback->onVideoFrame(frame);
}

void Session::Impl::setSyntheticVideoDelay(std::chrono::milliseconds delay)
{
    std::chrono::milliseconds const wanted = std::min(delay, kMaximalSyntheticVideoDelay);
    if (wanted.count() > 0) {
        // Only this thread changes the delayer, so it may look at it without the lock.
        if (!delayer) {
            // Room for two seconds of frames. A device without frame rates reports 0 fps yet sends frames: its
            // queue is sized as for one frame, so that they still come through while the delay is set.
            auto const twoSeconds = static_cast<unsigned long>(std::ceil(2.0 * std::max(0.0, currentFps.load())));
            unsigned long const queueSize = std::max(twoSeconds, 1UL) + 10;
            auto fresh = std::make_unique<VideoFrameDelayer>(
                [this](std::shared_ptr<CMSampleBufferWrapper> const& frame, std::chrono::milliseconds spent) {
                    guarded("Delivering a delayed camera frame", [&] { processSample(frame, spent); });
                },
                queueSize);
            // Set before it is installed, so that no frame meets a delayer without a delay.
            fresh->setVideoDelay(wanted);
            std::unique_ptr<VideoFrameDelayer> previous;
            {
                std::unique_lock<std::shared_mutex> lock(delayLock);
                previous = std::move(delayer);
                delayer = std::move(fresh);
            }
            previous.reset();
        }
        delayer->setVideoDelay(wanted);
        return;
    }
    if (!delayer)
        return;
    // Stopped before the lock is taken, so that a delayed frame being delivered never waits for it.
    delayer->stopAndWait();
    std::unique_ptr<VideoFrameDelayer> removed;
    {
        std::unique_lock<std::shared_mutex> lock(delayLock);
        removed = std::move(delayer);
    }
    removed.reset();
}

std::vector<MediaTypeDesc> Session::Impl::listFormats()
{
    logMessage("SUPPORTED:");
    std::vector<MediaTypeDesc> types;
    for (platform::capture::DeviceFormat const& format : device->formats()) {
        types.emplace_back(format);
        logMessage(types.back().description());
    }
    return types;
}

void Session::Impl::reportCompatibilities(std::vector<MediaTypeDesc> const& types)
{
    std::vector<CameraCompatibilityInfo> compatibilities;
    compatibilities.reserve(types.size());
    for (MediaTypeDesc const& type : types)
        compatibilities.push_back(type.compatibilityInfo());
    callback->receiveCameraCompatibilities(compatibilities);
}

bool Session::Impl::applySelectedFormat(CameraFormatInfo const& requested, bool openGL)
{
    std::vector<MediaTypeDesc> const types = listFormats();
    reportCompatibilities(types);
    auto const winner = std::find_if(types.begin(), types.end(), [&](MediaTypeDesc const& type) {
        return type.compatibilityInfo().compatibleFormat(requested);
    });
    if (winner == types.end()) {
        logMessage("Selected format not supported by camera. Try select other camera format.");
        return false;
    }
    MediaTypeDesc chosen = *winner;
    chosen.setFrameRate(requested.fps);
    if (!setMediaType(chosen, openGL)) {
        logMessage("Can not set selected media type");
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return false;
    }
    callback->receiveCurrentCameraFormat(requested);
    return true;
}

bool Session::Impl::chooseCameraMediaType(unsigned int maxFps, bool openGL)
{
    VZ_LOG(P7::Info, kModule) << "Choosing the best media type for camera '" << cameraName
                              << "', with fps = " << maxFps;
    std::vector<MediaTypeDesc> const types = listFormats();
    reportCompatibilities(types);

    QVector<QSize> resolutions;
    for (MediaTypeDesc const& type : types) {
        if (!resolutions.contains(type.dimensions()))
            resolutions.append(type.dimensions());
    }
    std::stable_sort(resolutions.begin(), resolutions.end(),
                     [](QSize const& a, QSize const& b) { return a.width() < b.width(); });
    // Nothing to choose from, or an answer outside the list, leaves no format to apply.
    if (resolutions.isEmpty()) {
        VZ_LOG(P7::Error, kModule) << "The camera lists no formats";
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return false;
    }
    int const index = callback->chooseCameraResolution(resolutions);
    if (index < 0 || index >= resolutions.size()) {
        VZ_LOG(P7::Error, kModule) << "No resolution chosen among " << resolutions.size() << ": " << index;
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return false;
    }
    QSize const resolution = resolutions.at(index);

    std::vector<MediaTypeDesc> candidates;
    std::copy_if(types.begin(), types.end(), std::back_inserter(candidates),
                 [&](MediaTypeDesc const& type) { return type.dimensions() == resolution; });
    std::stable_sort(candidates.begin(), candidates.end(), [](MediaTypeDesc const& a, MediaTypeDesc const& b) {
        return seconds(a.shortestFrameDuration) < seconds(b.shortestFrameDuration);
    });
    MediaTime const target = frameDurationOf(maxFps);
    double const fps = double(maxFps);

    std::vector<MediaTypeDesc> kept;
    for (MediaTypeDesc const& candidate : candidates) {
        if (CameraFormatHelpers::sameOrGreaterFps(fps, candidate.lowestFps) &&
            CameraFormatHelpers::sameOrGreaterFps(candidate.highestFps, fps)) {
            kept.push_back(candidate);
            kept.back().setFrameRate(fps);
        }
    }
    // The wanted rate is at or above the fastest candidate's top: the fastest ones, each at its top.
    if (kept.empty() && compareTimes(target, candidates.front().shortestFrameDuration) <= 0) {
        for (MediaTypeDesc const& candidate : candidates) {
            if (compareTimes(candidate.shortestFrameDuration, candidates.front().shortestFrameDuration) == 0) {
                kept.push_back(candidate);
                kept.back().setFrameRate(candidate.highestFps);
            }
        }
    }
    // At or below the slowest candidate's bottom: the slowest ones, each at its bottom.
    if (kept.empty() && compareTimes(target, candidates.back().longestFrameDuration) >= 0) {
        for (MediaTypeDesc const& candidate : candidates) {
            if (compareTimes(candidate.longestFrameDuration, candidates.back().longestFrameDuration) == 0) {
                kept.push_back(candidate);
                kept.back().setFrameRate(candidate.lowestFps);
            }
        }
    }

    orderTypesByPerformanceRespectingFrameRate(kept, openGL);
    if (kept.empty()) {
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return false;
    }
    auto chosen = kept.begin();
    if (openGL) {
        auto const native = std::find_if(kept.begin(), kept.end(), [](MediaTypeDesc const& type) {
            return isOpenGLNativeFormat(type.pixelFormat());
        });
        if (native != kept.end())
            chosen = native;
    }
    if (!setMediaType(*chosen, openGL)) {
        callback->onConnectionFailed(Error::DeviceNotConnected);
        return false;
    }
    CameraFormatInfo applied;
    applied.resolution = chosen->dimensions();
    applied.fps = chosen->selectedFps;
    applied.colorSpace = chosen->pixelFormat();
    applied.forceFormatLock = requestedFormat.forceFormatLock;
    callback->receiveCurrentCameraFormat(applied);
    return true;
}

bool Session::Impl::setMediaType(MediaTypeDesc const& type, bool openGL)
{
    logMessage("CAMERA SELECTED: ");
    logMessage(QString("%1, selected minFrameDuration %2, selected maxFrameDuration %3")
                   .arg(type.description(), timeParts(type.selectedMinFrameDuration),
                        timeParts(type.selectedMaxFrameDuration)));

    std::shared_ptr<platform::capture::Device> const& inputDevice = input->device();
    captureSession->beginConfiguration();
    platform::capture::Error lockError;
    if (!inputDevice->lockForConfiguration(&lockError)) {
        VZ_LOG(P7::Info, kModule) << "CAMERA: failed to lock: " << QString::fromStdString(lockError.description) << " ("
                                  << lockError.code << ")";
        captureSession->commitConfiguration();
        return false;
    }
    bool const zeroFrameRate = type.highestFps <= 0.0;
    if (zeroFrameRate) {
        if (captureSession->canSetSessionPreset(platform::capture::sessionPreset1920x1080)) {
            VZ_LOG(P7::Info, kModule) << "Set preset: " << platform::capture::sessionPreset1920x1080;
            captureSession->setSessionPreset(platform::capture::sessionPreset1920x1080);
        }
        VZ_LOG(P7::Info, kModule) << "Zero frame rate (iPhone screen): " << type.highestFps;
    } else {
        if (type.deviceFormat)
            inputDevice->setActiveFormat(*type.deviceFormat);
        if (!isZeroTime(type.selectedMinFrameDuration)) {
            inputDevice->setActiveVideoMinFrameDuration(type.selectedMinFrameDuration);
            inputDevice->setActiveVideoMaxFrameDuration(type.selectedMaxFrameDuration);
        } else {
            // No range was chosen: the format's top rate.
            inputDevice->setActiveVideoMinFrameDuration(type.shortestFrameDuration);
            inputDevice->setActiveVideoMaxFrameDuration(type.shortestFrameDuration);
        }
    }
    inputDevice->unlockForConfiguration();
    captureSession->commitConfiguration();

    PixelFormat const format = type.pixelFormat();
    platform::media::FourCC subtype = type.mediaSubtype();
    if (!((openGL && isOpenGLNativeFormat(format)) || (!openGL && format == PixelFormat::MJPG))) {
        VZ_LOG(P7::Info, kModule) << "CAMERA: CONVERT to BGRA";
        subtype = platform::media::pixel_format::BGRA;
    }
    platform::capture::VideoSettings settings;
    if (zeroFrameRate) {
        settings = output->videoSettings();
    } else {
        settings.width = type.dimensions().width();
        settings.height = type.dimensions().height();
    }
    settings.pixelFormat = subtype;
    // The capture layer's buffers are plain memory that every back-end reads; the Metal pipeline needs no
    // setting of its own, its answer is only recorded with the settings.
    bool const metal = callback->isMetalPipeline() && format != PixelFormat::MJPG;
    output->setAlwaysDiscardsLateVideoFrames(true);
    output->setVideoSettings(settings);
    qInfo("Output video settings: { pixel format %s, width %d, height %d, Metal compatible %s }",
          platform::media::fourCCToString(settings.pixelFormat).c_str(), settings.width, settings.height,
          metal ? "yes" : "no");
    currentFps.store(type.selectedFps);
    return true;
}

Session::Session(QString const& cameraName, ICameraCallback* callback, CameraFormatInfo const& requestedFormat,
                 unsigned int maxFps)
    : d(std::make_unique<Impl>(cameraName, callback, requestedFormat))
{
    d->start(maxFps);
}

Session::~Session() = default;

QString Session::name() const
{
    return d->cameraName;
}

void Session::setSyntheticVideoDelay(std::chrono::milliseconds delay)
{
    d->setSyntheticVideoDelay(delay);
}

void Session::setPreviewMode(bool on)
{
    d->previewLimiter.setLimit(on ? kPreviewFpsLimit : kNoFpsLimit);
}

std::chrono::milliseconds Session::maximalSyntheticVideoDelay()
{
    return kMaximalSyntheticVideoDelay;
}

} // namespace core::media::camera
