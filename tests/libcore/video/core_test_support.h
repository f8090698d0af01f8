#pragma once

// What the video engine's tests build on: the engine with its settings and sample sender, a consumer and a custom
// renderer that note what the video thread hands them, and a stand-in composition that makes a frame every tick
// where a test needs one.
// Standard locks throughout, which ThreadSanitizer sees (Qt's are hidden in a library built without it).

#include "core/core/sample_sender.h"
#include "libcore/media/i_sample_stealer.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/settings/video.h"
#include "libcore/video/core.h"
#include "libcore/video/interfaces/i_custom_video_render.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace video_core_test {

// What a consumer or renderer got, in arrival order.
struct Delivery
{
    core::media::ImageSample const* frame;
    std::int64_t start;
    std::int64_t end;
    // Milliseconds of the test's own clock when it arrived.
    std::int64_t arrival;
};

class DeliveryLog
{
public:
    DeliveryLog() { m_clock.start(); }

    void note(std::shared_ptr<core::media::ImageSample> const& frame)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.push_back({frame.get(), std::int64_t(frame->startTime().count()),
                                std::int64_t(frame->endTime().count()), m_clock.elapsed()});
    }

    std::vector<Delivery> deliveries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }

    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries.size();
    }

    std::int64_t now() const { return m_clock.elapsed(); }

private:
    mutable std::mutex m_mutex;
    std::vector<Delivery> m_deliveries;
    QElapsedTimer m_clock;
};

// A consumer of the sample sender, called on the video thread.
// The Vulkan loader finds no driver while one lives.
class NoVulkanDriver
{
public:
    NoVulkanDriver() : m_files(qgetenv("VK_DRIVER_FILES")), m_icds(qgetenv("VK_ICD_FILENAMES"))
    {
        qputenv("VK_DRIVER_FILES", "/nonexistent/vulkan_driver.json");
        qputenv("VK_ICD_FILENAMES", "/nonexistent/vulkan_driver.json");
    }
    ~NoVulkanDriver()
    {
        restore("VK_DRIVER_FILES", m_files);
        restore("VK_ICD_FILENAMES", m_icds);
    }

private:
    static void restore(char const* name, QByteArray const& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    QByteArray const m_files;
    QByteArray const m_icds;
};

class FrameConsumer : public core::ISampleStealer
{
public:
    explicit FrameConsumer(core::media::PixelFormat format = core::media::PixelFormat::ARGB32) : m_format(format) {}

    core::media::PixelFormat requiredVideoFormat() const override { return m_format; }
    bool canReceiveNextVideoFrame() const override { return true; }
    bool canChangeVideoFrameSize() const override { return allowsResize; }
    void pushVideoFrame(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        log.note(frame);
        if (throws)
            throw std::runtime_error("the consumer's encoder is gone");
    }
    bool canReceiveNextAudioFrame() const override { return false; }
    void pushAudioFrame(float const*, std::uint32_t, std::chrono::milliseconds) override {}

    DeliveryLog log;
    std::atomic<bool> allowsResize{true};
    std::atomic<bool> throws{false};

private:
    core::media::PixelFormat const m_format;
};

class Renderer : public core::video::ICustomVideoRender
{
public:
    enum class Failure
    {
        None,
        StandardError,
        Other,
    };

    bool render(std::shared_ptr<core::media::ImageSample> const& frame) override
    {
        log.note(frame);
        if (onRender)
            onRender();
        switch (failure.load()) {
        case Failure::StandardError:
            throw std::runtime_error("the renderer's peer hung up");
        case Failure::Other:
            throw 42;
        case Failure::None:
            break;
        }
        return true;
    }
    bool isActive() const override { return active; }

    DeliveryLog log;
    std::atomic<bool> active{true};
    std::atomic<Failure> failure{Failure::None};
    // Called on the video thread inside render().
    std::function<void()> onRender;
};

// One engine on its own settings and sender; the render type is set before init(), as the running program would.
struct Engine
{
    // The frames are the box collection's composition of the scenes a first start makes.
    explicit Engine(core::video::RenderType type = core::video::RenderType::Software)
    {
        settings.general()->setVideoRenderType(type);
        core = std::make_unique<core::video::Core>(&sender, nullptr, &settings);
    }

    // A plain picture every tick instead of the scenes, so that a test can reach the video thread's contexts
    // (onCompose) or needs no scene at all. Before init().
    void composeStandIn()
    {
        core->setComposer(
            [this](core::misc::ThreadContext* threadContext, QSize const& size,
                   core::video::render::IContext* context) { return compose(threadContext, size, context); });
    }

    // The thread stops before the composition's picture goes.
    ~Engine() { core.reset(); }

    void init() { core->init(); }

    // A frame of the asked size sharing one picture, as the composition hands out a fresh sample every tick.
    std::shared_ptr<core::media::ImageSample> compose(core::misc::ThreadContext* threadContext, QSize const& size,
                                                      core::video::render::IContext* context)
    {
        if (onCompose)
            onCompose(threadContext, context);
        if (m_picture.size() != size) {
            m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
            m_picture.fill(Qt::darkCyan);
        }
        return std::make_shared<core::media::ImageSample>(m_picture);
    }

    core::settings::Settings settings;
    core::SampleSender sender;
    std::unique_ptr<core::video::Core> core;
    // Called on the video thread at every stand-in composition; set before init().
    std::function<void(core::misc::ThreadContext*, core::video::render::IContext*)> onCompose;

private:
    QImage m_picture;
};

// Runs the UI thread's events until the condition holds or the time is up; the result of the condition.
inline bool waitFor(std::function<bool()> const& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

inline void spin(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

} // namespace video_core_test
