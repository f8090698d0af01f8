#include "ui/im/renderer/metal/sample_renderer.h"

#include "core/facade/call_painter.h"
#include "core/facade/calls.h"

#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>

namespace ui::controls7::metal {

class SampleRenderer::Impl
{
public:
    core::facade::Calls* calls = nullptr;
    bool readBack = true;
    // Made on first use; null when the render type is not Vulkan or there is no calls facade.
    std::unique_ptr<core::facade::CallPainter> painter;
    bool setUpTried = false;
    // Guards backgroundMode, which the interface thread alone sets and reads.
    mutable QMutex mutex;
    bool backgroundMode = false;
};

SampleRenderer::SampleRenderer(QWidget* parent, core::facade::Calls* calls, bool readBack)
    : QWidget(parent), d(std::make_unique<Impl>())
{
    d->calls = calls;
    d->readBack = readBack;
}

// The painter goes first: once it is gone no picture of a draw still in flight comes back to this widget.
SampleRenderer::~SampleRenderer() = default;

QWidget* SampleRenderer::widget()
{
    return this;
}

bool SampleRenderer::isReady()
{
    if (!d->setUpTried) {
        d->setUpTried = true;
        if (d->calls)
            d->painter = d->calls->createPainter(name);
        if (d->painter)
            connect(d->painter.get(), &core::facade::CallPainter::pictureReady, this, [this] {
                update();
                emit pictureArrived();
            });
    }
    return d->painter && d->painter->isReady();
}

void SampleRenderer::setClearColor(QColor const& color)
{
    if (color == clearColor())
        return;
    ISampleRenderer::setClearColor(color);
    updateView();
}

void SampleRenderer::updateView()
{
    // A hidden renderer draws nothing; the owner's next update after it shows again brings the picture back.
    if (!isVisible() || !isReady() || !preparer)
        return;
    QSize const area = size();
    if (area.isEmpty())
        return;
    // An empty list draws nothing, so the last picture stays.
    QList<SampleRendererItem> const items = preparer(area);
    d->painter->draw(area, items, clearColor(), devicePixelRatioF());
}

void SampleRenderer::setBackgroundMode(bool enabled)
{
    QMutexLocker lock(&d->mutex);
    d->backgroundMode = enabled;
}

bool SampleRenderer::backgroundMode() const
{
    QMutexLocker lock(&d->mutex);
    return d->backgroundMode;
}

void SampleRenderer::paintEvent(QPaintEvent*)
{
    if (!d->painter)
        return;
    // A copy: the painter's lock is held only to take it, never while painting.
    QImage const picture = d->painter->picture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), picture);
}

void SampleRenderer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    isReady();
}

} // namespace ui::controls7::metal

#include "moc_sample_renderer.cpp"
