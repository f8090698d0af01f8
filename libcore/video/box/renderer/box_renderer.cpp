#include "libcore/video/box/renderer/box_renderer.h"

#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/renderer/stages.h"
#include "libcore/video/helpers/band_pool.h"
#include "libcore/video/helpers/deferred_canvas.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/pip.h"

#include <QPainter>

namespace core::video::box::renderer {

namespace {

// How long the video thread waits for one download: a hung GPU costs a frame, not the tick.
constexpr unsigned long long kDownloadTimeoutNs = 100'000'000ull;

} // namespace

BoxRenderer::BoxRenderer(Box* box, blur::BlurArea* blur, pip::Pip* pip, ObjectList* objects,
                         effects::VideoBoxEffectContext* effectContext)
    : m_box(box), m_pip(pip), m_objects(objects),
      m_effectContextSetter(std::make_unique<EffectContextSetter>(objects, effectContext)),
      m_blurRenderer(std::make_unique<BlurRenderer>(blur)),
      m_objectsRenderer(std::make_unique<ObjectsRenderer>(objects, effectContext)),
      m_firstImageBuffer(std::make_shared<media::ImageSample>(QImage())),
      m_secondImageBuffer(std::make_shared<media::ImageSample>(QImage()))
{}

BoxRenderer::~BoxRenderer() = default;

bool BoxRenderer::skipsRendering() const
{
    if (!m_box)
        return false;
    return m_box->isHidden() || (m_canBeEmpty && m_box->isEmpty());
}

std::shared_ptr<media::ImageSample> BoxRenderer::render(misc::ThreadContext* threadContext, QSize const& canvasSize,
                                                        QSize const& referenceSize, render::IContext* context,
                                                        bool singleBuffer,
                                                        std::shared_ptr<media::ImageSample> const& output)
{
    if (skipsRendering())
        return nullptr;
    bool onGpu = isGpuAccelerated(context);
    adoptCanvas(onGpu ? nullptr : output);
    QColor const clearColor = QColor::fromRgba(m_clearColor);
    std::shared_ptr<media::IVideoSample> canvas = initializeCanvas(canvasSize, context, singleBuffer);
    if (onGpu && m_gpuBuffersCount > 0)
        getLatestReadyFromGPU();
    if (canvas) {
        if (canvas->size() != canvasSize)
            canvas->resize(canvasSize);
        if (onGpu) {
            canvas->clear(clearColor);
            m_pip->draw(threadContext, canvas, context);
        } else {
            // On the software back-end the canvas is the second image. Its clear (unless the bottom layer hides
            // every pixel of it) and the layers' draws are made together band by band by the threads that draw the
            // layers, once all are drawn.
            // A canvas of its own (not the output frame) may show a picture's pixels in place of a copy.
            helpers::DeferredCanvas deferred(m_secondImageBuffer.get(), clearColor, &helpers::BandPool::shared(),
                                             !m_secondIsOutput);
            m_pip->draw(threadContext, canvas, context, &deferred);
        }
    }
    // On the software back-end a canvas no layer drew on was cleared when its deferred draws were made.
    bool const hasLayers = m_pip->hasVisibleLayers();

    for (IRenderer* stage : renderers()) {
        if (onGpu && !stage->isGpuAccelerated(context)) {
            if (canvas)
                downloadFrame(canvas, m_gpuBuffersCount);
            // Without a download yet (the first frame with a buffer count above 0), or with one of an earlier
            // size, the picture starts from the clear colour rather than from undefined pixels.
            bool const stale = m_secondImageBuffer->image().size() != canvasSize;
            if (stale)
                m_secondImageBuffer->resize(canvasSize);
            if (stale || !hasLayers)
                m_secondImageBuffer->clear(clearColor);
            canvas = m_secondImageBuffer;
            onGpu = false;
        }
        if (auto next = stage->render(canvas, referenceSize, threadContext, context))
            canvas = std::move(next);
    }
    swapBuffers();
    giveUpOutputFrame();
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_firstImageBuffer;
}

void BoxRenderer::adoptCanvas(std::shared_ptr<media::ImageSample> const& output)
{
    if (output) {
        if (!m_secondIsOutput)
            m_ownCanvas = std::move(m_secondImageBuffer);
        m_secondImageBuffer = output;
        m_secondIsOutput = true;
        return;
    }
    giveUpOutputFrame();
}

void BoxRenderer::giveUpOutputFrame()
{
    if (!m_secondIsOutput)
        return;
    // Back to the box's own canvas; made anew (and sized by the next frame) only when the box never had one.
    m_secondImageBuffer = m_ownCanvas ? std::move(m_ownCanvas) : std::make_shared<media::ImageSample>(QImage());
    m_ownCanvas.reset();
    m_secondIsOutput = false;
}

std::shared_ptr<media::IVideoSample> BoxRenderer::initializeCanvas(QSize const& size, render::IContext* context,
                                                                   bool singleBuffer)
{
    if (!isGpuAccelerated(context))
        return m_secondImageBuffer;
    m_gpuBuffersCount = singleBuffer ? 1 : gpuBuffersCount();
    auto const factory = context->factory();
    initializeDownloader(m_gpuBuffersCount, factory);
    if (!m_secondTextureBuffer && factory) {
        std::shared_ptr<media::IVideoSample> made(
            factory->createSample(unsigned(size.width()), unsigned(size.height()), nullptr));
        m_secondTextureBuffer = std::dynamic_pointer_cast<media::TextureSample>(made);
    }
    return m_secondTextureBuffer;
}

std::vector<IRenderer*> BoxRenderer::renderers() const
{
    return {m_effectContextSetter.get(), m_blurRenderer.get(), m_objectsRenderer.get()};
}

void BoxRenderer::getLatestReadyFromGPU()
{
    auto* downloader = m_downloader.get();
    if (!downloader)
        return;
    if (downloader->waitLatestReady(kDownloadTimeoutNs))
        downloader->copyLatestReady(m_secondImageBuffer->image());
}

bool BoxRenderer::downloadFrame(std::shared_ptr<media::IVideoSample>& sample, int bufferCount)
{
    if (!sample)
        return false;
    if (auto* downloader = m_downloader.get()) {
        downloader->startDownloading(sample);
        if (bufferCount == 0)
            getLatestReadyFromGPU();
    }
    return true;
}

void BoxRenderer::swapBuffers()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    std::swap(m_firstImageBuffer, m_secondImageBuffer);
    std::swap(m_firstTextureBuffer, m_secondTextureBuffer);
    std::swap(m_firstIsOutput, m_secondIsOutput);
}

void BoxRenderer::drawPreview(QPainter* painter, QRectF const& target) const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    QImage const& image = m_firstImageBuffer->image();
    if (image.isNull())
        return;
    painter->drawImage(target, image, QRectF(0, 0, image.width(), image.height()));
}

QSize BoxRenderer::previewSize() const
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return m_firstImageBuffer->image().size();
}

void BoxRenderer::drawForUser(QPainter* painter, QRectF const& rect) const
{
    if (skipsRendering())
        return;
    if (m_pip->hasVisibleLayers())
        m_pip->drawForUser(painter, rect);
    if (m_objects->hasVisibleObjects())
        m_objects->drawForUser(painter, rect);
}

std::shared_ptr<media::ImageSample>& BoxRenderer::getSecondImageBuffer()
{
    return m_secondImageBuffer;
}

std::shared_ptr<media::TextureSample>& BoxRenderer::getSecondTextureBuffer()
{
    return m_secondTextureBuffer;
}

void BoxRenderer::setClearColor(QColor const& color)
{
    m_clearColor = color.rgba();
}

void BoxRenderer::setCanBeEmpty(bool canBeEmpty)
{
    m_canBeEmpty = canBeEmpty;
}

int BoxRenderer::gpuBuffersCount()
{
    return settings::globalSettings()->general()->gpuBuffersCount();
}

void BoxRenderer::initializeDownloader(int count, std::shared_ptr<render::IFactory> const& factory)
{
    if (!m_downloader && factory)
        m_downloader.reset(factory->createDownloader());
    if (auto* downloader = m_downloader.get())
        downloader->setBufferCount(count < 2 ? 1 : 2);
}

bool BoxRenderer::isGpuAccelerated(render::IContext* context)
{
    return context && context->isGpuAccelerated();
}

} // namespace core::video::box::renderer
