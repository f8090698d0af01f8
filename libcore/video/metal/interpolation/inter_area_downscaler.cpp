/*
 * Records an area-averaging shrink as a compute pass in a command buffer that the caller owns and
 * commits. The constructor builds the pipeline once, and without it interpolate() does nothing.
 * Each call clamps the source rectangle, works out the scales, copies the area through a buffer
 * into a temporary image and dispatches the kernel over the target. All checks and allocations
 * come before the first recorded command, so a call that gives up leaves the buffer as it was.
 */
#include "libcore/video/metal/interpolation/inter_area_downscaler.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/library.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/pipeline.h"
#include "platform/metal/resources.h"

#include <QTextStream>

#include <algorithm>

namespace core::video::metal {

namespace {

constexpr int kThreadgroupSide = 16;

void logFailure(QString const& text)
{
    VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << text;
}

} // namespace

QRect downscaleSourceRect(QSize sourceSize, QRect const& sourceRect)
{
    int const left = std::max(sourceRect.left(), 0);
    int const top = std::max(sourceRect.top(), 0);
    int const right = std::min(sourceRect.right(), sourceSize.width() - 1);
    int const bottom = std::min(sourceRect.bottom(), sourceSize.height() - 1);
    // An empty rectangle ends up here too, as its right lies one below its left. In a source 100
    // wide, a rectangle starting at 120 gives left 120 and right 99, so the whole source is taken.
    if (right < left || bottom < top)
        return QRect(QPoint(0, 0), sourceSize);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

DownscaleParams downscaleParams(QRect const& clampedRect, QSize targetSize)
{
    // Both sides of the target must be above zero, or the divisions give infinity. An area of 640
    // x 480 into 256 x 256 gives scales of 2.5 and 1.875, and invArea is 1 / 4.6875, about 0.213.
    DownscaleParams params;
    params.srcOffset[0] = std::uint32_t(clampedRect.left());
    params.srcOffset[1] = std::uint32_t(clampedRect.top());
    params.scales[0] = float(clampedRect.width()) / float(targetSize.width());
    params.scales[1] = float(clampedRect.height()) / float(targetSize.height());
    params.invArea = 1.f / (params.scales[0] * params.scales[1]);
    return params;
}

InterAreaDownscaler::InterAreaDownscaler(RenderEngine* engine)
{
    if (!engine) {
        logFailure(QStringLiteral("Failure to initialize a downsampler"));
        return;
    }
    m_device = engine->device();
    Library* const library = engine->library();
    platform::metal::ShaderFunction const function =
        library ? library->function(QStringLiteral("interAreaDownscale")) : platform::metal::ShaderFunction{};
    // Returning here leaves m_pipeline null, which is what isValid() reports.
    if (!function)
        return;
    QString why;
    m_pipeline = platform::metal::ComputePipeline::create(m_device, function, &why);
    if (!m_pipeline) {
        logFailure(why.isEmpty() ? QStringLiteral("Failure to initialize a downsampler")
                                 : QStringLiteral("Failure to initialize a downsampler: ") + why);
    }
}

InterAreaDownscaler::~InterAreaDownscaler() = default;

bool InterAreaDownscaler::isValid() const
{
    return m_pipeline != nullptr;
}

void InterAreaDownscaler::interpolate(Texture* source, QRect const& sourceRect, Texture* target,
                                      std::shared_ptr<platform::metal::CommandBuffer> const& commandBuffer)
{
    if (!m_pipeline || !source || !target || !commandBuffer)
        return;
    std::shared_ptr<platform::metal::Image> const sourceImage = source->nativeTexture();
    std::shared_ptr<platform::metal::Image> const targetImage = target->nativeTexture();
    if (!sourceImage || !targetImage)
        return;
    if (sourceImage->format() != platform::metal::PixelFormat::BGRA8 ||
        targetImage->format() != platform::metal::PixelFormat::BGRA8 ||
        !(targetImage->usage() & platform::metal::ImageStorage)) {
        logFailure(QStringLiteral("The downsampler takes BGRA8 textures only, and a target written by kernels"));
        return;
    }

    QRect const area = downscaleSourceRect(sourceImage->size(), sourceRect);
    DownscaleParams const params = downscaleParams(area, targetImage->size());

    // The kernel cannot read BGRA8 (no shader format names it), so the area's bytes go into an R8G8B8A8 image.
    QString why;
    auto const staging = platform::metal::Buffer::create(
        m_device, std::size_t(area.width()) * std::size_t(area.height()) * 4, &why);
    auto const copy = staging ? platform::metal::Image::create(m_device, area.size(), platform::metal::PixelFormat::RGBA8,
                                                               platform::metal::ImageStorage, &why)
                              : nullptr;
    // A null copy stands for either allocation failing, since the image is not tried without the
    // buffer; why then comes from the one that failed.
    if (!copy) {
        logFailure(QStringLiteral("The downsampler cannot allocate its copy of the source: ") + why);
        return;
    }
    // The bytes keep their order on the way through the buffer, so the red channel of the copy
    // holds the source's blue and the other way round.
    commandBuffer->copyImageToBuffer(sourceImage, area, staging, 0);
    commandBuffer->copyBufferToImage(staging, 0, std::uint32_t(area.width()), copy, QRect(QPoint(0, 0), area.size()));
    // Both locals are released when this function returns, before the caller commits, so the
    // command buffer has to hold them for the recorded commands.
    commandBuffer->keepAlive(staging);
    commandBuffer->keepAlive(copy);

    platform::metal::ComputeEncoder encoder = commandBuffer->beginCompute();
    encoder.setPipeline(m_pipeline);
    encoder.setBytes(0, &params, sizeof(params));
    encoder.setTexture(0, copy);
    encoder.setTexture(1, targetImage);
    QSize const size = targetImage->size();
    // Rounded up so that a partly filled group still covers the last pixels: a width of 250 or 256
    // takes 16 groups, 257 takes 17. The last groups can therefore reach past the target's edge.
    encoder.dispatch(std::uint32_t((size.width() + kThreadgroupSide - 1) / kThreadgroupSide),
                     std::uint32_t((size.height() + kThreadgroupSide - 1) / kThreadgroupSide), 1);
    encoder.end();
}

} // namespace core::video::metal
