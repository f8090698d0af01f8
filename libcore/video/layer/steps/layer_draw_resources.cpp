#include "libcore/video/layer/steps/layer_draw_resources.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/video.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer/scratch_frame.h"
#include "libcore/video/player/player.h"

#include <QColor>
#include <QImage>

#include <exception>

namespace core::video::layer {

media::ITexture* textureOf(std::shared_ptr<media::IVideoSample> const& sample)
{
    auto const* texture = dynamic_cast<media::TextureSample const*>(sample.get());
    return texture ? texture->texture() : nullptr;
}

LayerDrawResources::LayerDrawResources(player::Player& player, chromakey::Chromakey& chromakey,
                                       portrait_matting::Effect& matting, settings::Video* video)
    : player(player), chromakey(chromakey), matting(matting), video(video)
{}

LayerDrawResources::~LayerDrawResources() = default;

void LayerDrawResources::prepareGpu(render::IContext* context)
{
    std::shared_ptr<render::IFactory> const factory = context->factory();
    if (!gpuPool)
        gpuPool = factory->createSamplePool(media::VideoSampleType::Texture, 4);
    if (!downloader)
        downloader.reset(factory->createDownloader());
    if (!painter)
        painter.reset(factory->createPainter(nullptr));
}

std::shared_ptr<media::IVideoSample> LayerDrawResources::scratchFrame(QSizeF const& sizeF, bool gpu)
{
    QSize const size = sizeF.toSize();
    if (gpu) {
        if (!gpuPool)
            return {};
        std::shared_ptr<media::IVideoSample> frame = gpuPool->getSampleOfSize(size, media::PixelFormat(0));
        if (frame)
            frame->clear(Qt::transparent);
        return frame;
    }
    return softwareScratchFrame(softwareScratch, size);
}

render::IGpuLayerTransform* LayerDrawResources::gpuTransform(GpuTransform use, render::IContext* context)
{
    auto found = gpuTransforms.find(use);
    if (found == gpuTransforms.end())
        found = gpuTransforms.emplace(use, context->factory()->createGpuLayerTransform(context)).first;
    return found->second.get();
}

// The GPU painters draw only their own texture frames, so a background picture in main memory is uploaded through
// the context's factory first, in the back-end's byte order (red first for OpenGL).
std::shared_ptr<media::IVideoSample> LayerDrawResources::backgroundTexture(render::IContext* context)
{
    std::shared_ptr<media::IVideoSample> background = chromakey.currentBackgroundSample();
    if (!background)
        return {};
    if (textureOf(background))
        return background;
    std::shared_ptr<render::IFactory> const factory = context->factory();
    QImage const* const picture = factory ? factory->imageOf(background.get()) : nullptr;
    if (!picture || picture->isNull())
        return {};
    QImage const pixels = picture->convertToFormat(context->type() == render::Type::OpenGL ? QImage::Format_RGBA8888
                                                                                           : QImage::Format_ARGB32);
    try {
        return std::shared_ptr<media::IVideoSample>(factory->createSample(pixels));
    } catch (std::exception const&) {
        return {};
    }
}

// The wait is bounded by one frame period: the video thread holds the box collection's read lock here, and a long
// stall would block the UI thread's writers. When nothing is ready the key's request stays and the next frame
// reads back again.
void LayerDrawResources::autosetupFromScratch(std::shared_ptr<media::IVideoSample> scratch)
{
    render::IImageDownloader* const reader = downloader.get();
    if (!reader)
        return;
    reader->startDownloading(scratch);
    unsigned int const fps = video ? video->fps() : 0;
    if (!reader->waitLatestReady(static_cast<unsigned long long>(autosetupReadBackWait(fps).count())))
        return;
    QImage image;
    if (!reader->copyLatestReady(image))
        return;
    chromakey.autosetupByImage(image);
}

} // namespace core::video::layer
