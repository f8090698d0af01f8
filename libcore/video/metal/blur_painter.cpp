#include "libcore/video/metal/blur_painter.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace core::video::metal {

namespace {

// The box blur's reach in pixels on each side, as the software blur has it.
constexpr int kAreaBlurRadius = 5;

QString const kVertexShader = QStringLiteral("passVerticesShader");
QString const kFragmentShader = QStringLiteral("blurRegionsShader");

// The whole target as a triangle strip of position and texture coordinate, clip space with y up.
float const kBlurQuad[16] = {
    1.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 0.0f, 1.0f,
};

// The pixels of a relative rectangle, cut to the frame, as the software blur takes them.
QRect pixelRect(QRectF const& relative, QSize const& size)
{
    int const left = int(std::trunc(relative.x() * size.width()));
    int const top = int(std::trunc(relative.y() * size.height()));
    int const right = left + int(std::trunc(relative.width() * size.width())) - 1;
    int const bottom = top + int(std::trunc(relative.height() * size.height())) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)).intersected(QRect(QPoint(0, 0), size));
}

} // namespace

BlurPainter::BlurPainter(RenderContext* context) : m_context(context)
{
    Library* const library = m_context && m_context->engine() ? m_context->engine()->library() : nullptr;
    if (!library) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "Failure to initialize the blur: no shader library";
        return;
    }
    // The library logs a function it does not hold.
    platform::metal::ShaderFunction const vertex = library->function(kVertexShader);
    platform::metal::ShaderFunction const fragment = library->function(kFragmentShader);
    if (!vertex || !fragment)
        return;
    QString why;
    m_pipeline = platform::metal::RenderPipeline::create(m_context->device(), vertex, fragment,
                                                         platform::metal::Blending::None, &why);
    if (!m_pipeline)
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "Failure to initialize the blur: " << why;
}

BlurPainter::~BlurPainter() = default;

void BlurPainter::resetMask(std::list<QRectF> const& mask)
{
    std::lock_guard<std::mutex> locker(m_mutex);
    m_mask = mask;
}

void BlurPainter::setVisible(bool visible)
{
    if (visible)
        return;
    std::shared_ptr<media::IVideoSample> dropped;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        dropped.swap(m_cached);
    }
}

std::vector<BlurRegion> BlurPainter::regionsFor(std::list<QRectF> const& mask, QSize const& frameSize)
{
    std::vector<BlurRegion> regions;
    for (QRectF const& rect : mask) {
        QRect const area = pixelRect(rect, frameSize);
        if (area.isEmpty())
            continue;
        // The reach is cut to what the area holds; an area under four pixels wide or one pixel high stays sharp.
        int const radius = std::min({kAreaBlurRadius, area.height(), area.width() / 2 - 1});
        if (radius < 1 || area.height() <= 1)
            continue;
        BlurRegion region;
        region.left = area.left();
        region.top = area.top();
        region.right = area.right();
        region.bottom = area.bottom();
        region.radius = radius;
        regions.push_back(region);
    }
    return regions;
}

std::shared_ptr<media::IVideoSample> BlurPainter::applyBlur(std::shared_ptr<media::IVideoSample>& frame)
{
    if (!frame)
        return {};
    std::list<QRectF> mask;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        mask = m_mask;
    }
    if (mask.empty())
        return frame;

    auto* const sample = dynamic_cast<media::TextureSample*>(frame.get());
    Texture* const source = sample ? metalTexture(sample->texture()) : nullptr;
    if (!source || !source->nativeTexture())
        return {};
    QSize const size = source->size();
    std::vector<BlurRegion> const regions = regionsFor(mask, size);
    if (regions.empty())
        return frame;
    if (!m_pipeline)
        return {};

    // The target is the painter's own frame. It is reused only while nobody else holds it: a frame handed out
    // earlier may still be on its way to the preview, a recorder or a downloader, and must not change under them.
    std::shared_ptr<media::IVideoSample> target;
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        if (m_cached && (m_cached.use_count() > 1 || m_cached->size() != size))
            m_cached.reset();
        target = m_cached;
    }
    if (!target) {
        std::shared_ptr<render::IFactory> const factory = m_context->factory();
        if (!factory)
            return {};
        target.reset(factory->createSample(unsigned(size.width()), unsigned(size.height()), nullptr));
        std::lock_guard<std::mutex> locker(m_mutex);
        m_cached = target;
    }
    auto* const targetSample = dynamic_cast<media::TextureSample*>(target.get());
    Texture* const targetTexture = targetSample ? metalTexture(targetSample->texture()) : nullptr;
    if (!targetTexture || !targetTexture->nativeTexture() || !targetTexture->isRenderTarget())
        return {};

    std::shared_ptr<CommandQueue> const queue = m_context->commandQueue();
    if (!queue)
        return {};
    // Into the context's batch, after the draws of the frame. Every pixel of the target is written, so what it held
    // does not matter.
    platform::metal::CommandBatch::Recording recording = queue->batch().record();
    platform::metal::RenderEncoder& encoder = recording.renderInto(targetTexture->nativeTexture(), std::nullopt);
    encoder.setPipeline(m_pipeline);
    encoder.setVertexBytes(0, kBlurQuad, sizeof(kBlurQuad));
    encoder.setFragmentTexture(0, source->nativeTexture());
    // The regions in batches, in their order, so that a later region still wins; each batch after the first keeps
    // the pixels outside its own regions.
    for (std::size_t first = 0; first < regions.size(); first += kRegionsPerDraw) {
        std::size_t const count = std::min(kRegionsPerDraw, regions.size() - first);
        // A header of four integers (the count, then whether an earlier batch drew), then the regions.
        std::vector<std::int32_t> bytes(4 + count * (sizeof(BlurRegion) / sizeof(std::int32_t)), 0);
        bytes[0] = std::int32_t(count);
        bytes[1] = first > 0 ? 1 : 0;
        std::memcpy(bytes.data() + 4, regions.data() + first, count * sizeof(BlurRegion));
        encoder.setFragmentBytes(0, bytes.data(), bytes.size() * sizeof(std::int32_t));
        encoder.drawTriangleStrip(4);
    }
    return target;
}

} // namespace core::video::metal
