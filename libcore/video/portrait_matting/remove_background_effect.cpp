#include "libcore/video/portrait_matting/remove_background_effect.h"

#include "libcore/media/i_video_sample.h"
#include "libcore/media/i_video_sample_callback.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/pixel_format.h"
#include "libcore/media/texture_sample.h"
#include "libcore/media/video_sample_pool.h"
#include "libcore/settings/types/render_type.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/interfaces/render/i_task_manager.h"
#include "libcore/video/metal/texture.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/render/task_manager.h"

#include <QImage>

#include <limits>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace core::video::portrait_matting {

namespace {

unsigned long const noQueue = std::numeric_limits<unsigned long>::max();
// How long apply waits for a download: the overlay window paints on the UI thread, which must not stall long.
unsigned long long const downloadTimeoutNs = 100000000;
unsigned long const samplePoolSize = 10;

ICore* checkedCore(ICore* core)
{
    if (!core)
        throw std::invalid_argument("The remove-background effect needs the video core.");
    return core;
}

} // namespace

struct RemoveBackgroundEffect::Impl : public QObject, public media::IVideoSampleCallback
{
    Impl(RemoveBackgroundEffect* o, ICore* c, render::IContext* ctx, Effect::FilterMaker makeFilter)
        : owner(o), core(checkedCore(c)), context(ctx), renderType(core->renderType()),
          taskManager(core->taskManager()), effect(core->portraitMattingEngineProvider(), std::move(makeFilter))
    {
        // The GPU back-ends move the picture to the GPU and back through their context's factory and the render
        // task thread, whichever they are.
        if (context && context->isGpuAccelerated()) {
            if (std::shared_ptr<render::IFactory> const factory = context->factory()) {
                downloader.reset(factory->createDownloader());
                samplePool = factory->createSamplePool(media::VideoSampleType::Texture, samplePoolSize);
            }
            // On OpenGL the picture is uploaded on the render task thread, which hands it back here; the Vulkan
            // back-end takes it on the caller's thread.
            if (taskManager && renderType == RenderType::OpenGL)
                queueId = taskManager->prepareQueue(this, 0);
        }
        effect.setMode(IEffect::Remove);
        effect.setEnabled(true);
    }

    ~Impl() override
    {
        // First, so that the render task thread is done with this object before any member goes.
        if (taskManager && queueId != noQueue)
            taskManager->removeQueueAsync(queueId);
    }

    // The uploaded picture, on the render task thread.
    void onSampleConverted(std::shared_ptr<media::IVideoSample> const& sample) override
    {
        if (!sample)
            return;
        std::shared_ptr<media::IVideoSample> result = effect.apply(sample, sample->rect(), context);
        if (!result)
            return;
        std::lock_guard<std::mutex> locker(downloaderMutex);
        if (downloader)
            downloader->startDownloading(result);
    }

    void applyOnGpu(std::shared_ptr<media::IVideoSample> const& frame, QImage& image)
    {
        auto const* const imageFrame = dynamic_cast<media::ImageSample const*>(frame.get());
        if (!imageFrame || !downloader || !samplePool || !taskManager || queueId == noQueue)
            return;
        std::shared_ptr<media::IVideoSample> const target =
            samplePool->getSampleOfSize(frame->size(), media::PixelFormat::ARGB32_Premultiplied);
        if (!target)
            return;
        // The upload reads the pixels later, on the render task thread, while the caller goes on to write the
        // result into its image and paint its next picture into the frame. A sample sharing the pixels (nothing
        // is copied) keeps them as they are now: either write detaches from it.
        auto const upload = std::make_shared<media::ImageSample>(imageFrame->image());
        taskManager->uploadFrame(upload, target, queueId);

        std::lock_guard<std::mutex> locker(downloaderMutex);
        if (!downloader->waitLatestReady(downloadTimeoutNs))
            return;
        // Into a picture of its own, so that a failed copy leaves the caller's image as it was.
        QImage result;
        if (downloader->copyLatestReady(result) && !result.isNull())
            image = result;
    }

    // The Vulkan back-end: the picture goes into a texture of the pool, through the effect and back, all on the
    // caller's thread.
    void applyOnMetal(std::shared_ptr<media::IVideoSample> const& frame, QImage& image)
    {
        auto const* const imageFrame = dynamic_cast<media::ImageSample const*>(frame.get());
        if (!imageFrame || !downloader || !samplePool)
            return;
        QImage const& picture = imageFrame->image();
        QImage const converted = picture.format() == QImage::Format_ARGB32_Premultiplied
                                     ? picture
                                     : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (converted.isNull())
            return;
        std::shared_ptr<media::IVideoSample> const target =
            samplePool->getSampleOfSize(converted.size(), media::PixelFormat::ARGB32_Premultiplied);
        auto const* const textureSample = dynamic_cast<media::TextureSample const*>(target.get());
        metal::Texture* const texture = textureSample ? metal::metalTexture(textureSample->texture()) : nullptr;
        if (!texture || texture->size() != converted.size())
            return;
        if (!texture->setData(converted.constBits(), static_cast<unsigned long>(converted.sizeInBytes())))
            return;
        std::shared_ptr<media::IVideoSample> result = effect.apply(target, target->rect(), context);
        if (!result)
            return;
        std::lock_guard<std::mutex> locker(downloaderMutex);
        downloader->startDownloading(result);
        if (!downloader->waitLatestReady(downloadTimeoutNs))
            return;
        QImage copied;
        if (downloader->copyLatestReady(copied) && !copied.isNull())
            image = copied;
    }

    void applyOnSoftware(std::shared_ptr<media::IVideoSample> const& frame, QImage& image)
    {
        std::shared_ptr<media::IVideoSample> const result = effect.apply(frame, frame->rect(), context);
        if (auto const* const picture = dynamic_cast<media::ImageSample const*>(result.get()))
            image = picture->image();
    }

    RemoveBackgroundEffect* const owner;
    ICore* const core;
    render::IContext* const context;
    RenderType const renderType;
    unsigned long queueId = noQueue;
    render::ITaskManager* const taskManager;
    Effect effect;
    std::mutex downloaderMutex;
    std::unique_ptr<render::IImageDownloader> downloader;
    std::shared_ptr<media::IVideoSamplePool> samplePool;
};

RemoveBackgroundEffect::RemoveBackgroundEffect(ICore* core, render::IContext* context, Effect::FilterMaker makeFilter)
    : d(std::make_unique<Impl>(this, core, context, std::move(makeFilter)))
{}

RemoveBackgroundEffect::~RemoveBackgroundEffect() = default;

void RemoveBackgroundEffect::apply(std::shared_ptr<media::IVideoSample> const& frame, QRect, QImage& image)
{
    // Without an engine (none yet, or its request failed and the effect switched itself off) there is no matte.
    if (!d->effect.isReady() || !frame)
        return;
    switch (d->renderType) {
    case RenderType::OpenGL:
        d->applyOnGpu(frame, image);
        break;
    case RenderType::Metal:
        d->applyOnMetal(frame, image);
        break;
    case RenderType::Software:
        d->applyOnSoftware(frame, image);
        break;
    default:
        // Nothing else renders.
        break;
    }
}

int RemoveBackgroundEffect::alphaDilationPower() const
{
    return d->effect.alphaDilationPower();
}

void RemoveBackgroundEffect::setAlphaDilationPower(int power)
{
    d->effect.setAlphaDilationPower(power);
}

} // namespace core::video::portrait_matting

#include "moc_remove_background_effect.cpp"
