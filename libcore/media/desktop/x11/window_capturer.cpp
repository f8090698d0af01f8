#include "libcore/media/desktop/x11/window_capturer.h"

#include "libcore/media/desktop/screen_capture.h"
#include "libcore/media/desktop/window_info.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_resource.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "platform/screen/window_capture.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace core::media::desktop::x11 {

namespace {

constexpr int kPreviewFps = 5;
constexpr int kDefaultFps = 30;
constexpr unsigned long kGpuPoolSize = 3;

} // namespace

class WindowCapturer::Impl : public IVideoSampleCallback
{
public:
    int const windowId;
    video::ICore* const core;
    std::atomic<bool> cursorCaptured{true};
    video::render::Type contextType = video::render::Type::Software;
    unsigned long queueId = 0;
    bool queuePrepared = false;
    video::render::ITaskManager* taskManager = nullptr;
    std::shared_ptr<VideoSamplePool> pool;

    // Standard primitives rather than Qt's, so that ThreadSanitizer sees every hand-over.
    mutable std::mutex mutex;
    std::condition_variable wakeUp;
    std::atomic<bool> stopped{false};
    int fpsHint = kDefaultFps;
    bool capturingEnabled = false;
    bool previewMode = false;
    std::shared_ptr<IVideoSample> currentSample;
    QRect currentRect;
    // The memory of the pictures, written again once the renderer has let go of a picture; used by the capture
    // thread alone.
    video::helpers::FrameRecycler frames;
    std::thread thread;

    Impl(int window, video::ICore* videoCore) : windowId(window), core(videoCore)
    {
        video::render::IContext* const context = core ? core->uiContext() : nullptr;
        if (context)
            contextType = context->type();
        video::render::ITaskManager* const manager = core ? core->taskManager() : nullptr;
        // A GPU context needs the render task thread to upload the pictures; without one they stay CPU images,
        // which every back-end can draw.
        if (context && context->isGpuAccelerated() && manager && context->factory()) {
            pool = context->factory()->createSamplePool(VideoSampleType::Texture, kGpuPoolSize);
            if (pool) {
                taskManager = manager;
                queueId = taskManager->prepareQueue(this, 0);
                queuePrepared = true;
            }
        }
        if (!queuePrepared)
            contextType = video::render::Type::Software;
    }

    void onSampleConverted(std::shared_ptr<IVideoSample> const& sample) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        currentSample = sample;
    }

    void stopLocked()
    {
        stopped = true;
        wakeUp.notify_all();
    }

    void threadMethod()
    {
        try {
            captureLoop();
        } catch (std::exception const&) {
            // Nothing leaves the thread: a capturer that cannot go on stops, as if its window were gone.
            std::lock_guard<std::mutex> lock(mutex);
            stopLocked();
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            stopLocked();
        }
    }

    void captureLoop()
    {
        // The grabber, and the connection that holds the window's redirection, belong to this thread.
        std::unique_ptr<platform::screen::WindowGrabber> grabber;
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopped) {
            auto const t0 = std::chrono::steady_clock::now();
            if (capturingEnabled) {
                lock.unlock();
                if (!grabber)
                    grabber = std::make_unique<platform::screen::WindowGrabber>(std::uint32_t(windowId));
                takePicture();
                lock.lock();
            }
            auto const t1 = std::chrono::steady_clock::now();
            if (stopped)
                break;
            if (!capturingEnabled) {
                wakeUp.wait(lock);
                continue;
            }
            int const rate = previewMode ? kPreviewFps : fpsHint;
            auto const interval = std::chrono::nanoseconds(1000000000LL / std::max(rate, 1));
            if (t1 - t0 < interval) {
                auto const wait = std::chrono::duration_cast<std::chrono::milliseconds>(t0 + interval - t1);
                if (wait.count() > 0)
                    wakeUp.wait_for(lock, wait);
            }
        }
    }

    // The grabber this thread keeps holds the window's redirection, so the picture is the window's own.
    void takePicture()
    {
        WindowInfo const info = getWindowInfo(windowId, WindowInfoOptions());
        if (!info.exists) {
            std::lock_guard<std::mutex> lock(mutex);
            stopLocked();
            return;
        }
        QImage image;
        if (info.onScreen)
            image = frames.captureWindow(unsigned(windowId));
        if (!image.isNull()) {
            // The bounds may have changed between the question and the picture; the picture's own size wins.
            QRect const bounds(info.bounds.topLeft(), image.size());
            std::lock_guard<std::mutex> lock(mutex);
            currentRect = bounds;
        }
        if (image.isNull()) {
            QRect rect;
            {
                std::lock_guard<std::mutex> lock(mutex);
                rect = currentRect;
            }
            if (!rect.isValid())
                return;
            image = frames.filled(rect.size(), qRgb(0, 0, 0));
            if (image.isNull())
                return;
        }
        if (cursorCaptured && info.bounds.isValid()) {
            QPainter painter(&image);
            video::helpers::drawCursor(&painter, info.bounds, true);
        }
        auto sample = std::make_shared<ImageSample>(image);
        if (contextType == video::render::Type::Software) {
            std::lock_guard<std::mutex> lock(mutex);
            currentSample = std::move(sample);
            return;
        }
        // Dropped rather than queued when the render task thread is behind.
        // Asked at the picture's size, so that a texture is made, or found, fitting it.
        std::shared_ptr<IVideoSample> const target = pool->getAnySample(sample->size());
        if (!target)
            return;
        if (target->size() != sample->size())
            target->resize(sample->size());
        taskManager->uploadFrame(sample, target, queueId);
    }
};

WindowCapturer::WindowCapturer(int windowId, video::ICore* core) : d(std::make_unique<Impl>(windowId, core))
{
    try {
        d->thread = std::thread([impl = d.get()] { impl->threadMethod(); });
    } catch (std::system_error const&) {
        d->stopped = true;
    }
}

WindowCapturer::~WindowCapturer()
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopLocked();
    }
    if (d->thread.joinable())
        d->thread.join();
    if (d->queuePrepared) {
        // The pool's textures belong to the render task thread's context and are released there.
        std::shared_ptr<video::render::IResource> pool = std::move(d->pool);
        d->taskManager->releaseResourceAsync(std::move(pool), d->queueId);
        d->taskManager->removeQueueAsync(d->queueId);
    }
}

bool WindowCapturer::isValid() const
{
    return !d->stopped;
}

void WindowCapturer::setFPSHint(int fps)
{
    if (fps <= 0)
        return;
    std::lock_guard<std::mutex> lock(d->mutex);
    d->fpsHint = fps;
    d->wakeUp.notify_all();
}

void WindowCapturer::setCapturingEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->capturingEnabled == enabled)
        return;
    d->capturingEnabled = enabled;
    d->wakeUp.notify_all();
}

bool WindowCapturer::capturingEnabled() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->capturingEnabled;
}

void WindowCapturer::setCursorCaptured(bool captured)
{
    d->cursorCaptured = captured;
}

void WindowCapturer::setPreviewMode(bool preview)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->previewMode = preview;
    d->wakeUp.notify_all();
}

void WindowCapturer::stop()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->stopLocked();
}

DesktopFrame WindowCapturer::currentFrame() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return DesktopFrame{d->currentSample, d->currentRect};
}

} // namespace core::media::desktop::x11
