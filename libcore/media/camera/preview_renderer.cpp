/*
 * Paints a camera's newest frame by one of two paths. An ImageSample's picture goes straight to
 * the QPainter; any other frame is handled as a texture, shrunk if larger than its place, read
 * back into the image kept in Impl and painted from there. The scaled sample, painter and
 * downloader are made when first needed and kept for later draws.
 */
#include "libcore/media/camera/preview_renderer.h"

#include "libcore/media/camera/explorer.h"
#include "libcore/media/camera/hub.h"
#include "libcore/media/i_video_sample.h"
#include "libcore/media/image_sample.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/interfaces/i_painter.h"
#include "libcore/video/interfaces/render/back_end_objects.h"
#include "libcore/video/interfaces/render/i_context.h"
#include "libcore/video/interfaces/render/i_factory.h"

#include <QImage>
#include <QPainter>
#include <QRect>

namespace core::media::camera {
namespace {

// 100 ms in nanoseconds, the wait a draw allows for a read-back.
constexpr unsigned long long kDownloadWaitNs = 100000000ull;

} // namespace

struct PreviewRenderer::Impl
{
    Hub* hub = nullptr;
    std::shared_ptr<video::render::IContext> context;
    std::shared_ptr<IVideoSample> scaledSample;
    std::unique_ptr<video::IPainter> painter;
    std::unique_ptr<video::render::IImageDownloader> downloader;
    QImage image;

    std::shared_ptr<video::render::IFactory> factory() const { return context ? context->factory() : nullptr; }

    // The texture frame, or its copy shrunk to the fitted size, read back into the image.
    void download(std::shared_ptr<IVideoSample> frame, QSize const& fitted)
    {
        std::shared_ptr<video::render::IFactory> const maker = factory();
        if (!maker)
            return;
        std::shared_ptr<IVideoSample> copied = frame;
        // Only shrinking is done here: a 1920 x 1080 frame fitted to 640 x 360 is redrawn smaller,
        // while a 320 x 240 one is read back as it is and enlarged by the QPainter.
        if (fitted.width() < frame->size().width() || fitted.height() < frame->size().height()) {
            if (!scaledSample || scaledSample->size() != fitted)
                scaledSample.reset(maker->createSample(unsigned(fitted.width()), unsigned(fitted.height()), nullptr));
            if (!painter)
                painter.reset(maker->createPainter(nullptr));
            auto const* const texture = dynamic_cast<TextureSample const*>(scaledSample.get());
            // If any of the three is missing, the full-size frame is read back instead and
            // drawImage does the scaling.
            if (scaledSample && painter && texture) {
                painter->resetTexture(texture->texture());
                painter->drawSample(QRectF(0, 0, fitted.width(), fitted.height()), frame, nullptr);
                copied = scaledSample;
            }
        }
        if (!downloader)
            downloader.reset(maker->createDownloader());
        if (!downloader)
            return;
        downloader->startDownloading(copied);
        // A download that is not ready keeps the picture of the last one.
        if (downloader->waitLatestReady(kDownloadWaitNs))
            downloader->copyLatestReady(image);
    }
};

PreviewRenderer::PreviewRenderer(QString const& cameraName, std::shared_ptr<video::render::IContext> context)
    : d(std::make_unique<Impl>())
{
    d->context = std::move(context);
    d->hub = Explorer::instance()->connectToCamera(cameraName);
}

PreviewRenderer::~PreviewRenderer()
{
    // The explorer may already be gone at shutdown, so it is asked for only while initialised.
    if (d->hub && Explorer::isInitialized())
        Explorer::instance()->deleteConnection(d->hub);
    d->image = QImage();
    d->downloader.reset();
    d->painter.reset();
    d->scaledSample.reset();
    d->context.reset();
}

void PreviewRenderer::draw(QPainter& painter, QRect const& rect)
{
    if (!d->hub || rect.right() < rect.left() || rect.bottom() < rect.top())
        return;
    std::shared_ptr<IVideoSample> const frame = d->hub->currentSample();
    if (!frame)
        return;

    // QRect's right and bottom are inclusive: 0 to 639 is 640 pixels wide.
    QSize const area(rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    QSize const fitted = frame->size().scaled(area, Qt::KeepAspectRatio);
    // Rounding can leave a side at zero: 1920 x 1080 in a 1 x 100 area gives 1 x 0.
    if (fitted.isEmpty())
        return;
    // A 640 x 360 picture in a 640 x 480 area starts 60 pixels down.
    QRect const placed(
        rect.topLeft() + QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);

    if (auto const* const cpuFrame = dynamic_cast<ImageSample const*>(frame.get())) {
        if (!cpuFrame->image().isNull())
            painter.drawImage(placed, cpuFrame->image());
        return;
    }
    d->download(frame, fitted);
    // Null until a first download succeeds; afterwards it may be an earlier frame, stretched to
    // the current place.
    if (!d->image.isNull())
        painter.drawImage(placed, d->image);
}

} // namespace core::media::camera
