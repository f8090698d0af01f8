#include "core/facade/call_painter.h"

#include "core/facade/call_painter_p.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/painter/uniforms.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/palette.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include <QMetaObject>
#include <QRandomGenerator>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace core::facade {

namespace {

namespace callmetal = core::video::metal;
namespace callgpu = platform::metal;

// Draws whose pictures have not come back yet, at most; a draw beyond them is dropped, so that a GPU that falls
// behind the window's timer does not gather work.
constexpr int kCallDrawsInFlight = 3;
// The noise's brightest grain.
constexpr float kCallNoiseGlow = 0.15f;
constexpr float kCallFullOpacity = 1.0f;

// A fresh value in 0..1: a random integer below 2^31 divided by 2^31.
float freshCallNoiseRandom()
{
    return float(double(QRandomGenerator::global()->bounded(quint32(1) << 31)) / double(quint32(1) << 31));
}

// Where the noise's band stands at this moment of the local clock.
float currentCallNoiseProgress()
{
    QTime const now = QTime::currentTime();
    return callmetal::noiseProgressAt(now.msec() + 1000 * now.second());
}

// The part of the target an item covers, in fractions of the widget (y down): the whole target for a rectangle
// without area.
QRectF callItemPlacement(QRectF const& rect, QSize const& size)
{
    if (!(rect.width() > 0 && rect.height() > 0))
        return QRectF(0, 0, 1, 1);
    double const w = size.width();
    double const h = size.height();
    return QRectF(rect.x() / w, rect.y() / h, rect.width() / w, rect.height() / h);
}

// The Vulkan image of a frame that holds a texture of this back-end; null for a CPU frame or another back-end's
// texture.
std::shared_ptr<callgpu::Image> callFrameImage(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* frame = dynamic_cast<core::media::TextureSample const*>(sample.get());
    callmetal::Texture const* texture = frame ? callmetal::metalTexture(frame->texture()) : nullptr;
    return texture ? texture->nativeTexture() : nullptr;
}

} // namespace

// What a draw in flight holds of the painter: the read-back picture and the staging buffers, and the way back to
// the painter while it lives. Shared with the completion handlers, so that a handler that runs after the painter
// is gone finds the state still there and the painter marked gone.
struct CallPainterReadBack
{
    // Guards picture, freeStaging, inFlight and gone.
    std::mutex mutex;
    QImage picture;
    std::vector<std::shared_ptr<callgpu::Buffer>> freeStaging;
    int inFlight = 0;
    bool gone = false;

    // Guards owner; taken after mutex has been let go, never with it.
    std::mutex ownerMutex;
    CallPainter* owner = nullptr;
};

class CallPainter::Impl
{
public:
    QString logName;
    std::shared_ptr<callgpu::Device> device;
    std::shared_ptr<callmetal::CommandQueue> queue;
    std::shared_ptr<callgpu::RenderPipeline> samplePipeline;
    std::shared_ptr<callgpu::RenderPipeline> noisePipeline;
    // Drawn into by each draw and copied out by its own command buffer; the queue runs the buffers in commit order,
    // each behind a full barrier, so that the next draw into it waits for the copy of the last.
    std::shared_ptr<callgpu::Image> target;
    std::shared_ptr<CallPainterReadBack> readBack = std::make_shared<CallPainterReadBack>();
    bool drawFailureLogged = false;

    void setUp(callmetal::RenderContext* context, callmetal::Library const* library);
    void encode(callgpu::RenderEncoder& encoder, QSize const& size, QList<CallPictureItem> const& items) const;
};

void CallPainter::Impl::setUp(callmetal::RenderContext* context, callmetal::Library const* library)
{
    if (!context)
        return;
    if (!library) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << logName << ": No Metal shaders library";
        return;
    }
    device = context->device();
    queue = context->commandQueue();
    // The library logs a function it does not have; the pipeline then says why it cannot be made.
    callgpu::ShaderFunction const vertex = library->function(QStringLiteral("passVerticesShader"));
    QString why;
    samplePipeline = callgpu::RenderPipeline::create(
        device, vertex, library->function(QStringLiteral("samplingShader")), callgpu::Blending::None, &why);
    if (!samplePipeline) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << logName << ": Failed to create render pipeline state for samples, error description =" << why;
        return;
    }
    noisePipeline = callgpu::RenderPipeline::create(
        device, vertex, library->function(QStringLiteral("fragmentShaderNoise")), callgpu::Blending::None, &why);
    if (!noisePipeline) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << logName << ": Failed to create render pipeline state for noise, error description =" << why;
        samplePipeline.reset();
    }
}

void CallPainter::Impl::encode(callgpu::RenderEncoder& encoder, QSize const& size,
                               QList<CallPictureItem> const& items) const
{
    // The texture's first row at the quad's top edge.
    QRectF const upright(0, 0, 1, 1);
    // The noise function measures its point with v as a height from the bottom of the item.
    QRectF const fromBottom(0, 1, 1, -1);
    callmetal::VideoLayerPalette const neutral = callmetal::layerPalette(core::video::Palette());
    float const progress = currentCallNoiseProgress();
    for (CallPictureItem const& item : items) {
        QRectF const quad = callItemPlacement(item.rect, size);
        if (item.kind == CallPictureItem::Noise) {
            callmetal::NoiseParameters noise;
            noise.random = freshCallNoiseRandom();
            noise.glow = kCallNoiseGlow;
            noise.progress = progress;
            callmetal::QuadVertices const vertices = callmetal::quadVertices(quad, fromBottom);
            encoder.setPipeline(noisePipeline);
            encoder.setVertexBytes(0, vertices.data(), sizeof(vertices));
            encoder.setFragmentBytes(0, &noise, sizeof(noise));
            encoder.setFragmentBytes(1, &kCallFullOpacity, sizeof(kCallFullOpacity));
            encoder.drawTriangleStrip(4);
            continue;
        }
        if (item.kind != CallPictureItem::Sample)
            continue;
        std::shared_ptr<callgpu::Image> const texture = callFrameImage(item.sample);
        // A texture of another device would be no texture of this back-end's engine.
        if (!texture || &texture->device() != device.get())
            continue;
        callmetal::QuadVertices const vertices = callmetal::quadVertices(quad, upright);
        encoder.setPipeline(samplePipeline);
        encoder.setVertexBytes(0, vertices.data(), sizeof(vertices));
        encoder.setFragmentTexture(0, texture);
        encoder.setFragmentBytes(0, &kCallFullOpacity, sizeof(kCallFullOpacity));
        encoder.setFragmentBytes(1, &neutral, sizeof(neutral));
        encoder.drawTriangleStrip(4);
    }
}

CallPainter::CallPainter(std::unique_ptr<Impl> impl) : d(std::move(impl))
{
    std::lock_guard<std::mutex> lock(d->readBack->ownerMutex);
    d->readBack->owner = this;
}

CallPainter::~CallPainter()
{
    // First the way back to this object, then the copies: a handler running now finishes its post (removed with
    // this object's posted events) or finds the owner gone; one running later copies nothing.
    {
        std::lock_guard<std::mutex> lock(d->readBack->ownerMutex);
        d->readBack->owner = nullptr;
    }
    std::lock_guard<std::mutex> lock(d->readBack->mutex);
    d->readBack->gone = true;
}

bool CallPainter::isReady() const
{
    return d->samplePipeline && d->noisePipeline;
}

bool CallPainter::draw(QSize const& size, QList<CallPictureItem> const& items, QColor const& clear, qreal scale)
{
    if (!isReady() || size.isEmpty() || items.isEmpty())
        return false;
    auto const limit = int(d->device->maxImageDimension());
    QSize const pixels(std::clamp(int(std::lround(size.width() * scale)), 1, limit),
                       std::clamp(int(std::lround(size.height() * scale)), 1, limit));
    std::size_t const length = std::size_t(pixels.width()) * std::size_t(pixels.height()) * 4;

    std::shared_ptr<CallPainterReadBack> const readBack = d->readBack;
    std::shared_ptr<callgpu::Buffer> staging;
    {
        std::lock_guard<std::mutex> lock(readBack->mutex);
        if (readBack->inFlight >= kCallDrawsInFlight)
            return false;
        ++readBack->inFlight;
        auto const fits = std::find_if(readBack->freeStaging.begin(), readBack->freeStaging.end(),
                                       [&](std::shared_ptr<callgpu::Buffer> const& b) { return b->size() == length; });
        if (fits != readBack->freeStaging.end()) {
            staging = *fits;
            readBack->freeStaging.erase(fits);
        }
        // Buffers of an earlier size are of no more use.
        readBack->freeStaging.erase(
            std::remove_if(readBack->freeStaging.begin(), readBack->freeStaging.end(),
                           [&](std::shared_ptr<callgpu::Buffer> const& b) { return b->size() != length; }),
            readBack->freeStaging.end());
    }
    auto const notInFlight = [&] {
        std::lock_guard<std::mutex> lock(readBack->mutex);
        --readBack->inFlight;
    };

    QString why;
    if (!staging)
        staging = callgpu::Buffer::create(d->device, length, &why);
    if (staging && (!d->target || d->target->size() != pixels))
        d->target =
            callgpu::Image::create(d->device, pixels, callgpu::PixelFormat::BGRA8, callgpu::ImageRenderTarget, &why);
    if (!staging || !d->target || d->target->size() != pixels) {
        d->target.reset();
        notInFlight();
        // Once: the window's timer asks again twenty times a second.
        if (!d->drawFailureLogged) {
            d->drawFailureLogged = true;
            VZ_LOG(P7::Warning, vz::log::Channel::Vulkan) << d->logName << ": a call picture was not drawn: " << why;
        }
        return false;
    }

    // The clear colour premultiplied, as the target's pixels are.
    QColor const rgb = clear.toRgb();
    float const alpha = float(rgb.alphaF());
    std::array<float, 4> const clearColour{float(rgb.redF()) * alpha, float(rgb.greenF()) * alpha,
                                           float(rgb.blueF()) * alpha, alpha};

    std::shared_ptr<callgpu::CommandBuffer> const buffer = d->queue->createBuffer();
    {
        callgpu::RenderEncoder encoder = buffer->beginRender(d->target, clearColour);
        d->encode(encoder, size, items);
        encoder.end();
    }
    buffer->copyImageToBuffer(d->target, QRect(QPoint(0, 0), pixels), staging, 0);
    buffer->keepAlive(d->target);
    buffer->addCompletedHandler([readBack, staging, pixels](callgpu::CommandBuffer& done) {
        bool copied = false;
        {
            std::lock_guard<std::mutex> lock(readBack->mutex);
            --readBack->inFlight;
            if (readBack->gone)
                return;
            if (done.status() == callgpu::CommandStatus::Completed) {
                // A picture the interface still holds a copy of is not written over: a new one is made instead.
                QImage& picture = readBack->picture;
                if (picture.size() != pixels || !picture.isDetached())
                    picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
                if (!picture.isNull() && picture.bytesPerLine() == pixels.width() * 4) {
                    std::memcpy(picture.bits(), staging->data(), staging->size());
                    copied = true;
                }
            }
            readBack->freeStaging.push_back(staging);
        }
        if (!copied)
            return;
        std::lock_guard<std::mutex> lock(readBack->ownerMutex);
        // By name, so that nothing of ours travels through the event queue (whose hand-over ThreadSanitizer cannot
        // see): the picture is read under the lock.
        if (CallPainter* const owner = readBack->owner)
            QMetaObject::invokeMethod(owner, "pictureReady", Qt::QueuedConnection);
    });
    buffer->commit();
    return true;
}

QImage CallPainter::picture() const
{
    std::lock_guard<std::mutex> lock(d->readBack->mutex);
    return d->readBack->picture;
}

std::unique_ptr<CallPainter> CallPainterAccess::createFor(core::video::ICore* video, QString const& logName)
{
    if (!video || video->renderType() != core::video::RenderType::Metal)
        return nullptr;
    auto* const context = dynamic_cast<core::video::metal::RenderContext*>(video->uiContext());
    return context ? create(context, logName) : nullptr;
}

std::unique_ptr<CallPainter> CallPainterAccess::create(core::video::metal::RenderContext* context,
                                                       QString const& logName)
{
    core::video::metal::RenderEngine* const engine = context ? context->engine() : nullptr;
    return createWithLibrary(context, engine ? engine->library() : nullptr, logName);
}

std::unique_ptr<CallPainter> CallPainterAccess::createWithLibrary(core::video::metal::RenderContext* context,
                                                                  core::video::metal::Library const* library,
                                                                  QString const& logName)
{
    auto impl = std::make_unique<CallPainter::Impl>();
    impl->logName = logName;
    impl->setUp(context, library);
    return std::unique_ptr<CallPainter>(new CallPainter(std::move(impl)));
}

} // namespace core::facade

#include "moc_call_painter.cpp"
