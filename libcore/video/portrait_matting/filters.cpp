#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/portrait_matting/cpu_filter.h"
#include "libcore/video/portrait_matting/i_engine.h"
#include "libcore/video/portrait_matting/i_filter.h"
#include "libcore/video/portrait_matting/mac/metal_filter.h"

#include <QImage>

#include <memory>
#include <stdexcept>

namespace core::video::portrait_matting {

namespace {

// How long a frame's read-back may take before the call gives up on it.
constexpr unsigned long long kReadBackTimeoutNs = 1'000'000'000ull;

// The filter for OpenGL frames: each texture is read back by the back-end's downloader (one buffer, so that the
// copy is the frame just asked for), the main-memory filter composes the picture, and the result goes back to the
// GPU as a texture sample of the context's factory. Samples already in main memory are taken as they are.
//
// Threads: see IFilter; the context must be current on the calling thread, as it is for the layer that calls.
class ReadBackFilter : public IFilter
{
public:
    explicit ReadBackFilter(render::IContext* context) : m_context(context)
    {
        if (std::shared_ptr<render::IFactory> const factory = context->factory()) {
            m_frameDownloader.reset(factory->createDownloader());
            m_backgroundDownloader.reset(factory->createDownloader());
        }
        for (auto* downloader : {m_frameDownloader.get(), m_backgroundDownloader.get()}) {
            if (downloader)
                downloader->setBufferCount(1);
        }
    }

    bool isValid() const override { return m_frameDownloader && m_backgroundDownloader; }

    std::shared_ptr<media::IVideoSample> blurBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                unsigned int sigma, int adjustment, render::IContext* context) override
    {
        if (!matte || !usable(context))
            return {};
        QImage const picture = pixelsOf(frame, m_frameDownloader.get());
        if (picture.isNull())
            return {};
        return upload(m_cpu.blurImage(picture, matte->mask(), region, sigma, adjustment), *frame);
    }

    std::shared_ptr<media::IVideoSample> removeBG(std::shared_ptr<media::IVideoSample> const& frame,
                                                  std::shared_ptr<IMatte> const& matte, QRect const& region,
                                                  std::shared_ptr<media::IVideoSample> const& background,
                                                  int adjustment, render::IContext* context) override
    {
        if (!matte || !usable(context))
            return {};
        QImage const picture = pixelsOf(frame, m_frameDownloader.get());
        if (picture.isNull())
            return {};
        QImage const backdrop = pixelsOf(background, m_backgroundDownloader.get());
        return upload(
            m_cpu.removeImage(picture, matte->mask(), region, backdrop.isNull() ? nullptr : &backdrop, adjustment),
            *frame);
    }

private:
    bool usable(render::IContext* context) const { return isValid() && context == m_context; }

    // The sample's pixels: its image when it is held in main memory, else its texture read back; null when
    // neither works.
    QImage pixelsOf(std::shared_ptr<media::IVideoSample> const& sample, render::IImageDownloader* downloader) const
    {
        if (!sample)
            return {};
        if (QImage const* const image = m_context->factory()->imageOf(sample.get()))
            return *image;
        if (!dynamic_cast<media::TextureSample*>(sample.get()))
            return {};
        std::shared_ptr<media::IVideoSample> reading = sample;
        downloader->startDownloading(reading);
        QImage image;
        if (!downloader->waitLatestReady(kReadBackTimeoutNs) || !downloader->copyLatestReady(image))
            return {};
        if (image.size() != sample->size())
            return {};
        return image;
    }

    std::shared_ptr<media::IVideoSample> upload(QImage const& image, media::IVideoSample const& frame) const
    {
        if (image.isNull())
            return {};
        // The OpenGL factory takes its bytes as red, green, blue, alpha (GL_RGBA); the downloader gives blue,
        // green, red, alpha.
        QImage const bytes = m_context->type() == render::Type::OpenGL
                                 ? image.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
                                 : image;
        std::shared_ptr<media::IVideoSample> sample;
        try {
            sample.reset(m_context->factory()->createSample(bytes));
        } catch (std::invalid_argument const&) {
            // A picture the factory does not take (it makes only 32-bit ones, which the filter gives).
            return {};
        }
        if (sample) {
            sample->m_startTime = frame.m_startTime;
            sample->m_endTime = frame.m_endTime;
        }
        return sample;
    }

    render::IContext* const m_context;
    CpuFilter m_cpu;
    std::unique_ptr<render::IImageDownloader> m_frameDownloader;
    std::unique_ptr<render::IImageDownloader> m_backgroundDownloader;
};

} // namespace

std::shared_ptr<IFilter> createFilter(render::IContext* context)
{
    if (!context)
        return {};
    std::shared_ptr<IFilter> filter;
    switch (context->type()) {
    case render::Type::Metal:
        if (auto* const metalContext = dynamic_cast<metal::RenderContext*>(context))
            filter = std::make_shared<mac::MetalFilter>(metalContext->engine());
        break;
    case render::Type::OpenGL:
        filter = std::make_shared<ReadBackFilter>(context);
        break;
    case render::Type::Software:
        filter = std::make_shared<CpuFilter>();
        break;
    }
    if (filter && !filter->isValid())
        return {};
    return filter;
}

} // namespace core::video::portrait_matting
