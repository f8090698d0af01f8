/*
 * Paints a call's picture in the widget's paint event. The area to repaint is filled with the
 * clear colour first, then the preparer's items for the current size are painted in list order, so
 * later ones lie over earlier ones. Without a preparer the clear colour is all that shows.
 */
#include "ui/im/renderer/image_sample_renderer.h"

#include "libcore/media/image_sample.h"
#include "ui/im/renderer/noise_values.h"

#include <QPaintEvent>
#include <QPainter>

namespace ui::controls7 {

ImageSampleRenderer::ImageSampleRenderer() = default;

ImageSampleRenderer::~ImageSampleRenderer() = default;

QWidget* ImageSampleRenderer::widget()
{
    return this;
}

void ImageSampleRenderer::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect const repainted = event->rect();
    painter.fillRect(repainted, m_clearColor);
    if (!preparer)
        return;
    QList<SampleRendererItem> const items = preparer(size());
    QRectF const whole(0, 0, width(), height());
    for (SampleRendererItem const& item : items) {
        // A rectangle without width or height stands for the whole widget, so it is not skipped as
        // lying outside the repainted area.
        bool const valid = item.rect.width() > 0 && item.rect.height() > 0;
        if (valid && !item.rect.intersects(repainted))
            continue;
        QRectF const target = valid ? item.rect : whole;
        if (item.kind == SampleRendererItem::Noise)
            drawNoise(target, &painter);
        else if (item.kind == SampleRendererItem::Sample)
            drawSample(item.sample, target, &painter);
    }
}

void ImageSampleRenderer::drawSample(std::shared_ptr<core::media::IVideoSample> const& sample, QRectF const& rect,
                                     QPainter* painter)
{
    // Only a frame in main memory can be painted here.
    if (sample == nullptr || sample->m_sampleType != core::media::VideoSampleType::Image)
        return;
    // The cast is checked besides the type tag, so a sample tagged Image but of another class is
    // left out.
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    if (image == nullptr || image->image().isNull())
        return;
    QRectF const target = rect.width() > 0 && rect.height() > 0 ? rect : QRectF(0, 0, width(), height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The picture is stretched to the target without keeping its proportions: 640x480 into 320x320
    // is squeezed sideways.
    painter->drawImage(target, image->image(), QRectF(image->image().rect()));
    painter->restore();
}

void ImageSampleRenderer::drawNoise(QRectF const& rect, QPainter* painter)
{
    QRectF const target = rect.width() > 0 && rect.height() > 0 ? rect : QRectF(0, 0, width(), height());
    // Qualified because the plain name would find this class's own drawNoise, which hides the free
    // function.
    controls7::drawNoise(painter, target, currentNoiseValues());
}

} // namespace ui::controls7
