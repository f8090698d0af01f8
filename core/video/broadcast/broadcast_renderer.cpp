#include "core/video/broadcast/broadcast_renderer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/interfaces/i_core.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/pipewire/video_node_reader.h"

#include <QObject>
#include <QSize>

#include <array>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace core::video {

namespace {

// What the program's own reader is listed as by the daemon (pw-dump, pw-top).
constexpr char broadcastReaderName[] = "vezmora-full-screen-output";
// How long the daemon may take to list its nodes.
constexpr std::chrono::milliseconds broadcastLookupTimeout{3000};

} // namespace

class BroadcastRenderer::Impl
{
public:
    Impl(ICore* engine, std::function<void()> arrived) : core(engine), frameArrived(std::move(arrived)) {}

    ~Impl()
    {
        // The flag first, as the window is going; then the reader, whose thread ends with it.
        if (core)
            core->setIsFullScreenBroadcast(false);
        reader.reset();
    }

    void start()
    {
        if (core) {
            core->setIsFullScreenBroadcast(true);
            QObject::connect(core, &ICore::frameSizeChanged, &guard, [this](QSize const&) { open(); });
        }
        open();
    }

    // Finds the camera and reads it at the engine's present frame size; a reader already open is closed first, so
    // that the node, which has one format for all its readers, can follow the new size.
    void open()
    {
        reader.reset();
        clearFrame();
        std::string why;
        std::optional<std::string> const node = platform::pipewire::findVideoSourceNode(
            {platform::cmio::cameraNodeName(), platform::cmio::cameraVendorName()}, broadcastLookupTimeout, &why);
        if (!node) {
            VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera)
                << "ERROR in core::video::BroadcastRenderer: can't find Vezmora camera (" << QString::fromStdString(why)
                << ")";
            return;
        }
        QSize const size = core ? core->frameSize() : QSize();
        platform::pipewire::VideoNodeReader::Callbacks callbacks;
        callbacks.frame = [this](std::uint8_t const* pixels, std::size_t stride, platform::pipewire::FrameSize size) {
            keepFrame(pixels, stride, size);
        };
        callbacks.streamingChanged = [this](bool streaming) {
            if (!streaming)
                clearFrame();
        };
        try {
            reader = std::make_unique<platform::pipewire::VideoNodeReader>(
                *node, broadcastReaderName, platform::pipewire::FrameSize{size.width(), size.height()},
                std::move(callbacks));
        } catch (std::exception const& error) {
            VZ_LOG(P7::Error, vz::log::Channel::VirtualCamera)
                << "ERROR in core::video::BroadcastRenderer: trying to open Vezmora camera: " << 1 << " ("
                << QString::fromUtf8(error.what()) << ")";
        }
    }

    // On the reader's thread.
    void keepFrame(std::uint8_t const* pixels, std::size_t stride, platform::pipewire::FrameSize size)
    {
        // A picture of the pool that nobody holds any more is written again: a new one per frame would cost the
        // allocator's fresh pages (900 of them at 720p) every time.
        QSize const wanted(size.width, size.height);
        QImage* target = nullptr;
        for (QImage& spare : spares) {
            if (!spare.isNull() && spare.size() == wanted && spare.isDetached()) {
                target = &spare;
                break;
            }
        }
        if (!target) {
            for (QImage& spare : spares) {
                if (spare.isNull() || spare.size() != wanted || spare.isDetached()) {
                    spare = QImage(wanted, QImage::Format_RGB32);
                    target = &spare;
                    break;
                }
            }
        }
        if (!target || target->isNull())
            return;
        std::size_t const rowBytes = std::size_t(size.width) * 4;
        if (stride == std::size_t(target->bytesPerLine()))
            std::memcpy(target->bits(), pixels, stride * std::size_t(size.height));
        else
            for (int row = 0; row < size.height; ++row)
                std::memcpy(target->scanLine(row), pixels + stride * std::size_t(row), rowBytes);
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            // The picture shown until now goes back to the pool; the interface may still hold a copy of it.
            std::swap(frame, *target);
        }
        if (frameArrived)
            frameArrived();
    }

    void clearFrame()
    {
        bool hadFrame = false;
        {
            std::lock_guard<std::mutex> lock(frameMutex);
            hadFrame = !frame.isNull();
            frame = QImage();
        }
        if (hadFrame && frameArrived)
            frameArrived();
    }

    ICore* const core;
    std::function<void()> const frameArrived;
    // The receiver of the engine's signal, gone with the renderer.
    QObject guard;
    mutable std::mutex frameMutex;
    QImage frame;
    // The reader's thread only: pictures to write the next frames into. None of them is the one published.
    std::array<QImage, 3> spares;
    std::unique_ptr<platform::pipewire::VideoNodeReader> reader;
};

int BroadcastRenderer::requestBroadcastRendererCreation(std::function<void(bool)>)
{
    // A desktop process opens the cameras of its session without asking: there is nothing to wait for.
    return 1;
}

BroadcastRenderer::BroadcastRenderer(ICore* core, std::function<void()> frameArrived)
    : d(std::make_unique<Impl>(core, std::move(frameArrived)))
{
    d->start();
}

BroadcastRenderer::~BroadcastRenderer() = default;

QImage BroadcastRenderer::currentFrame() const
{
    std::lock_guard<std::mutex> lock(d->frameMutex);
    return d->frame;
}

bool BroadcastRenderer::isReading() const
{
    return d->reader != nullptr;
}

} // namespace core::video
