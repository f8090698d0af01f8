#include "ui/video/live_renderer.h"

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "core/facade/settings.h"
#include "libcore/media/image_sample.h"
#include "ui/helpers/dpi.h"
#include "ui/video/live_controls.h"
#include "ui/video/live_geometry.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>

namespace ui::video {

class LiveRenderer::Impl : public QObject
{
public:
    Impl(LiveRenderer* widget, core::facade::Facades* core, Services const& services)
        : widget(widget), controls(core, services, widget)
    {}

    QRect pictureRect() const
    {
        QSize const frameSize = preview ? preview->frameSize() : QSize();
        return livePictureRect(widget->QWidget::rect(), frameSize);
    }

    void onFrameSizeChanged()
    {
        controls.updateGeometry(pictureRect());
        // The bars move with the picture.
        widget->update();
    }

    // A new frame changes the picture and the controls drawn over it alone: the bars round it stay, and so do the
    // widgets laid over them. The controls' outlines lie on the layers' edges and may reach past the picture's, so
    // the update takes the margin round the picture that the mouse area covers too.
    void onFrameRendered()
    {
        int const dx = ui::helpers::considerDpiX(16);
        int const dy = ui::helpers::considerDpiY(16);
        widget->update(pictureRect().adjusted(-dx, -dy, dx, dy));
    }

    // The live frame scaled into the picture's rectangle, made again only for a new frame, size or smoothness:
    // a paint for the controls, the pointer or another window lays the same pixels on unscaled. The frame is held
    // with it, so that the engine's pool does not hand the same sample out again for a later picture meanwhile.
    QImage const& scaledFrame(QSize const& size, bool smooth)
    {
        std::shared_ptr<core::media::ImageSample> const frame = preview ? preview->liveFrame() : nullptr;
        if (!frame) {
            shownFrame.reset();
            scaled = QImage();
        } else if (frame != shownFrame || scaled.size() != size || smooth != scaledSmoothly) {
            shownFrame = frame;
            scaledSmoothly = smooth;
            scaled = core::facade::Preview::scaledImage(frame->image(), size, smooth);
            // Laid on as an opaque picture, a copy rather than a blend: premultiplied pixels read as RGB are the
            // picture over black, as a snapshot shows it, and nothing is painted under the picture.
            if (scaled.format() == QImage::Format_ARGB32_Premultiplied)
                scaled.reinterpretAsFormat(QImage::Format_RGB32);
            ++scalings;
        }
        return scaled;
    }

    LiveRenderer* const widget;
    // Guarded, as the engine may go before a window kept past it.
    QPointer<core::facade::Preview> preview;
    std::shared_ptr<core::media::ImageSample> shownFrame;
    QImage scaled;
    bool scaledSmoothly = false;
    int scalings = 0;
    core::facade::Settings* settings = nullptr;
    QColor backgroundColor = QColor(QStringLiteral("#DEEAF0"));
    QPoint lastMousePosition;
    LiveControls controls;
};

LiveRenderer::LiveRenderer(core::facade::Facades* core, Services const& services, QWidget* parent)
    : QWidget(parent), d(new Impl(this, core, services))
{
    d->preview = core ? &core->preview() : nullptr;
    d->settings = core ? &core->settings() : nullptr;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_MouseTracking);
    if (d->preview) {
        QObject::connect(d->preview, &core::facade::Preview::frameSizeChanged, d, [this] { d->onFrameSizeChanged(); });
        // Each composed frame posts one update of the picture; Qt merges those still pending.
        QObject::connect(d->preview, &core::facade::Preview::liveFrameRendered, d, [this] { d->onFrameRendered(); });
    }
}

LiveRenderer::~LiveRenderer()
{
    delete d;
}

void LiveRenderer::takeSnapshot()
{
    d->controls.handleSnapshot();
}

void LiveRenderer::setBackgroundColor(QColor const& color)
{
    d->backgroundColor = color;
    update();
}

QWidget* LiveRenderer::widget()
{
    return this;
}

int LiveRenderer::frameScalings() const
{
    return d->scalings;
}

void LiveRenderer::paintEvent(QPaintEvent* event)
{
    bool const smooth = d->settings && d->settings->isLivePreviewAntialiasingEnabled();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);

    QRect const picture = d->pictureRect();
    QImage const& frame = d->scaledFrame(picture.size(), smooth);
    // The bars above, below and beside the picture, only where the paint reaches; without a frame the picture's
    // place too. The widget is opaque: every pixel of it is painted here.
    QRegion bars = event->region();
    if (!frame.isNull())
        bars -= picture;
    for (QRect const& bar : bars)
        painter.fillRect(bar, d->backgroundColor);
    if (!frame.isNull())
        painter.drawImage(picture.topLeft(), frame);

    d->controls.updateGeometry(picture);
    d->controls.drawControls(&painter, d->lastMousePosition, testAttribute(Qt::WA_UnderMouse));
}

void LiveRenderer::resizeEvent(QResizeEvent*)
{
    d->controls.updateGeometry(d->pictureRect());
}

void LiveRenderer::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->controls.retranslateUI();
    QWidget::changeEvent(event);
}

void LiveRenderer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        d->controls.handleClickOff();
}

void LiveRenderer::mouseMoveEvent(QMouseEvent* event)
{
    d->lastMousePosition = event->localPos().toPoint();
}

void LiveRenderer::showEvent(QShowEvent* event)
{
    d->controls.enableContextMenu(true);
    QWidget::showEvent(event);
}

void LiveRenderer::hideEvent(QHideEvent* event)
{
    d->controls.enableContextMenu(false);
    QWidget::hideEvent(event);
}

} // namespace ui::video
