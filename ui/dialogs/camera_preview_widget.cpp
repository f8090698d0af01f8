#include "ui/dialogs/camera_preview_widget.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "core/facade/source_picture.h"
#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/dialogs/crop_area.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtMath>

namespace ui::dialogs {

namespace {

// Equal as the rectangles Qt compares fuzzily, one value at a time.
bool sameCropRect(QRectF const& a, QRectF const& b)
{
    return qFuzzyCompare(a.x(), b.x()) && qFuzzyCompare(a.y(), b.y()) && qFuzzyCompare(a.width(), b.width()) &&
           qFuzzyCompare(a.height(), b.height());
}

// The size fitted into the rectangle with its shape kept, centred in it.
QRectF fittedInto(QSizeF const& size, QRectF const& into)
{
    if (size.width() <= 0 || size.height() <= 0)
        return into;
    QSizeF const fitted = size.scaled(into.size(), Qt::KeepAspectRatio);
    return QRectF(into.x() + (into.width() - fitted.width()) / 2, into.y() + (into.height() - fitted.height()) / 2,
                  fitted.width(), fitted.height());
}

} // namespace

class CameraPreviewWidget::Impl : public QObject
{
public:
    Impl(CameraPreviewWidget* widget, core::facade::Facades* core, int layerId)
        : widget(widget), core(core), layerId(layerId), timer(new QTimer(this))
    {}

    // The preview: the composed frame's shape fitted into the widget less the handles' room.
    QRectF previewRect() const
    {
        int const mx = int(double(ui::common::types::DPIX(CropArea::areaOffset())));
        int const my = int(double(ui::common::types::DPIY(CropArea::areaOffset())));
        QRectF const room = QRectF(widget->rect()).adjusted(mx, my, -mx, -my);
        QSize const frame = core ? core->preview().frameSize() : QSize();
        return fittedInto(frame.isEmpty() ? room.size() : QSizeF(frame), room);
    }

    QRectF frameRect() const { return fittedInto(sourceSize, previewRect()); }

    QPointF relative(QPoint const& position) const
    {
        return core::misc::globalPositionToRelative(QPointF(position), frameRect());
    }

    void updateCursor() { widget->setCursor(core::misc::cursor(area.cursorShape())); }

    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme())
            area.setFrameColor(theme->accent().normal(0));
        widget->update();
    }

    void paint()
    {
        QRectF const preview = previewRect();
        QImage picture;
        if (source) {
            QSizeF pictureSize(-1, -1);
            picture = source->picture(preview.size().toSize(), &pictureSize);
            if (!picture.isNull())
                sourceSize = pictureSize.width() >= 0 ? pictureSize : QSizeF(picture.size());
        }
        if (picture.isNull() && sourceSize.width() < 0)
            sourceSize = QSizeF(preview.size().toSize());
        QRectF const frame = frameRect();
        QRectF const crop = core::misc::relativePositionToGlobal(area.area(), frame);

        QPainter painter(widget);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(preview, Qt::black);
        bool const atPreviewSize = source && source->drawnAtPreviewSize();
        if (!picture.isNull()) {
            painter.setOpacity(0.4);
            if (atPreviewSize)
                painter.drawImage(preview, picture);
            else
                painter.drawImage(frame, picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
            painter.setOpacity(1.0);
            if (crop.width() > 0 && crop.height() > 0) {
                // The picture is drawn at the preview's size for the screen kinds, else in the frame's pixels.
                QRectF const from = atPreviewSize ? crop.translated(-preview.topLeft())
                                                  : core::misc::relativePositionToGlobal(
                                                        area.area(), QRectF(QPointF(0, 0), QSizeF(picture.size())));
                painter.drawImage(crop, picture, from);
            }
        } else {
            core::facade::SourcePicture::paintNoise(&painter, crop);
        }
        area.draw(painter, frame);
    }

    CameraPreviewWidget* const widget;
    core::facade::Facades* const core;
    int const layerId;
    std::unique_ptr<core::facade::SourcePicture> source;
    CropArea area;
    QRectF announced = defaultCroppedRect();
    QSizeF sourceSize{-1, -1};
    QTimer* const timer;
};

CameraPreviewWidget::CameraPreviewWidget(core::facade::Facades* core, int layerId, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core, layerId))
{
    setMouseTracking(true);
    if (core)
        d->source = core->layers().sourcePicture(layerId);
    connect(d->timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); });
    d->onThemeChanged();
}

CameraPreviewWidget::~CameraPreviewWidget() = default;

void CameraPreviewWidget::setPreviewSize(QSize const& size)
{
    setFixedSize(qRound(size.width() + 2 * double(ui::common::types::DPIX(CropArea::areaOffset()))),
                 qRound(size.height() + 2 * double(ui::common::types::DPIY(CropArea::areaOffset()))));
}

QRectF CameraPreviewWidget::croppedRect() const
{
    return d->area.area();
}

void CameraPreviewWidget::setCroppedRect(QRectF const& rect)
{
    d->area.setArea(rect);
    d->announced = rect;
    update();
}

void CameraPreviewWidget::resetCropArea()
{
    setCroppedRect(defaultCroppedRect());
}

QRectF CameraPreviewWidget::defaultCroppedRect()
{
    return QRectF(0, 0, 1, 1);
}

bool CameraPreviewWidget::applyCropRect()
{
    QRectF const rect = d->area.area();
    if (!(rect.width() > 0) || !(rect.height() > 0) || !d->core)
        return false;
    return d->core->layers().applyCrop(d->layerId, rect, d->sourceSize);
}

QSizeF CameraPreviewWidget::sourceSize() const
{
    return d->sourceSize;
}

QRectF CameraPreviewWidget::frameRect() const
{
    return d->frameRect();
}

CropArea const& CameraPreviewWidget::cropArea() const
{
    return d->area;
}

void CameraPreviewWidget::paintEvent(QPaintEvent*)
{
    d->paint();
}

void CameraPreviewWidget::mousePressEvent(QMouseEvent* event)
{
    d->area.mousePressEvent(d->relative(event->pos()));
}

void CameraPreviewWidget::mouseMoveEvent(QMouseEvent* event)
{
    d->area.mouseMoveEvent(d->relative(event->pos()), event->modifiers(), d->frameRect().size());
    d->updateCursor();
    QRectF const now = d->area.area();
    if (!sameCropRect(now, d->announced)) {
        d->announced = now;
        update();
        emit cropRectChanged();
    }
}

void CameraPreviewWidget::mouseReleaseEvent(QMouseEvent* event)
{
    d->area.mouseReleaseEvent(d->relative(event->pos()));
    d->updateCursor();
}

void CameraPreviewWidget::showEvent(QShowEvent* event)
{
    d->timer->start(20);
    QWidget::showEvent(event);
}

void CameraPreviewWidget::hideEvent(QHideEvent* event)
{
    d->timer->stop();
    QWidget::hideEvent(event);
}

} // namespace ui::dialogs

#include "moc_camera_preview_widget.cpp"
