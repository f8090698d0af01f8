#pragma once

// What the hub, explorer, client and preview tests share: a video engine over the real software back-end, a
// connection clock the test moves by hand, the explorer set up for one test, and the capture session's side of the
// callback played by the test (pooled frames handed out by the hub and filled with a picture).

#include "libcore/media/camera/connection_clock.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/render/cpu_engine.h"
#include "tests/support/neutral_core.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace camera_hub_test {

using namespace std::chrono_literals;

// Generous for a loaded machine; every wait ends as soon as its condition holds.
constexpr int kWaitMs = 15000;

// Runs the thread's events until the condition holds or the time is up.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs = kWaitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// A clock the test moves; read from any thread.
class ManualClock : public core::media::camera::IConnectionClock
{
public:
    std::chrono::milliseconds now() const override { return std::chrono::milliseconds(m_now.load()); }
    void advance(std::chrono::milliseconds step) { m_now += step.count(); }

private:
    std::atomic<long long> m_now{1000};
};

// The video engine as a hub sees it: the software back-end's real context, a frame rate the test sets.
class CpuCore : public test_support::NeutralCore
{
public:
    CpuCore() : m_context(m_engine.createContext(0)) {}

    core::video::render::IContext* uiContext() const override { return m_context.get(); }
    std::uint32_t fps() const override { return m_fps; }
    void setFps(std::uint32_t fps) { m_fps = fps; }

private:
    core::video::render::CpuEngine m_engine;
    std::shared_ptr<core::video::render::IContext> m_context;
    std::atomic<std::uint32_t> m_fps{30};
};

// The explorer of one test, on this engine; the settings start empty.
class ExplorerScope
{
public:
    explicit ExplorerScope(core::video::ICore* core, std::shared_ptr<core::media::camera::IConnectionClock> clock = {})
    {
        QSettings().clear();
        core::media::camera::Explorer::initialize();
        explorer()->setVideoCore(core);
        if (clock)
            explorer()->setConnectionClock(std::move(clock));
    }
    ~ExplorerScope()
    {
        // Hubs delete themselves on the explorer's thread; their queued work runs before the thread stops.
        core::media::camera::Explorer::deinitialize();
    }

    static core::media::camera::Explorer* explorer() { return core::media::camera::Explorer::instance(); }
};

// A frame of the hub's pool with a picture of one colour, as the session hands over a captured buffer.
inline std::shared_ptr<core::media::ImageSample> captureFrame(core::media::camera::Hub& hub, QColor color,
                                                              QSize size = QSize(64, 48))
{
    std::shared_ptr<core::media::ImageSample> frame =
        hub.createVideoFrame(QSize(-1, -1), core::media::PixelFormat::Unknown);
    if (!frame)
        return frame;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    frame->image() = picture;
    return frame;
}

} // namespace camera_hub_test
