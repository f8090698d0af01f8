#include "libcore/video/paint/paint.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/paint/paint_tool_settings.h"

#include <QImage>
#include <QPainter>
#include <mutex>

#include <atomic>
#include <optional>

namespace core::video::paint {

namespace {

QSize const defaultBufferSize(1280, 720);
QString const bufferKey = QStringLiteral("paint_buffer");
QString const visibleKey = QStringLiteral("draw_visible");

QImage blankBuffer(QSize const& size)
{
    QImage buffer(size, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    return buffer;
}

} // namespace

struct Paint::Impl
{
    PaintToolSettings* toolSettings = nullptr;
    // Guards buffer and blank.
    mutable std::mutex bufferLock;
    QImage buffer = blankBuffer(defaultBufferSize);
    bool blank = true;
    // Read by the video thread.
    std::atomic<bool> visible{false};
    // The last point of the stroke in progress, in buffer pixels (UI thread only).
    std::optional<QPointF> strokePoint;

    QPointF toBuffer(QPointF const& relative) const
    {
        return QPointF(relative.x() * buffer.width(), relative.y() * buffer.height());
    }

    // Draws the stroke on to `to`; a dot when it has not moved.
    void strokeTo(QPointF const& relative)
    {
        std::unique_lock<std::mutex> lock(bufferLock);
        QPointF const to = toBuffer(relative);
        QPointF const from = strokePoint.value_or(to);
        QPainter painter(&buffer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(toolSettings->color(), toolSettings->weight(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (from == to)
            painter.drawPoint(to);
        else
            painter.drawLine(from, to);
        blank = false;
        strokePoint = to;
    }

    bool accepts() const { return toolSettings && toolSettings->isEnabled() && visible; }
};

Paint::Paint(PaintToolSettings* toolSettings) : d(std::make_unique<Impl>())
{
    d->toolSettings = toolSettings;
}

Paint::~Paint() = default;

void Paint::clear()
{
    if (d->strokePoint)
        return;
    {
        std::unique_lock<std::mutex> lock(d->bufferLock);
        d->buffer.fill(Qt::transparent);
        d->blank = true;
    }
    deleteValue(bufferKey);
}

void Paint::setVisible(bool visible)
{
    if (d->visible.exchange(visible) == visible)
        return;
    emit visibleChanged();
    setValue(visibleKey, visible);
}

bool Paint::isVisible() const
{
    return d->visible;
}

QImage Paint::copyBuffer() const
{
    std::unique_lock<std::mutex> lock(d->bufferLock);
    return d->buffer.copy();
}

void Paint::overlay(QImage* image, QSize const& size)
{
    if (!image || image->isNull() || !d->visible || size.isEmpty())
        return;
    std::unique_lock<std::mutex> lock(d->bufferLock);
    if (d->blank)
        return;
    if (d->buffer.size() != size) {
        // Scaled to fit, centred, keeping its aspect ratio.
        QImage resized = blankBuffer(size);
        QSize const scaled = d->buffer.size().scaled(size, Qt::KeepAspectRatio);
        QPainter scaler(&resized);
        // Painted rather than QImage::scaled, whose smooth scaling hands the work to Qt's own worker threads.
        scaler.setRenderHint(QPainter::SmoothPixmapTransform);
        scaler.drawImage(
            QRect(QPoint(size.width() / 2 - scaled.width() / 2, size.height() / 2 - scaled.height() / 2), scaled),
            d->buffer);
        scaler.end();
        d->buffer = resized;
    }
    QPainter painter(image);
    if (image->size() == size) {
        painter.drawImage(0, 0, d->buffer);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(image->rect()), d->buffer, QRectF(d->buffer.rect()));
    }
}

void Paint::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    // Pen strokes have no editing frame.
}

misc::CursorShape Paint::cursorShape() const
{
    return d->toolSettings && d->toolSettings->isEnabled() ? misc::CursorShape::Brush : misc::CursorShape::Arrow;
}

bool Paint::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!d->accepts())
        return false;
    if (d->strokePoint)
        d->strokeTo(point);
    return true;
}

bool Paint::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!d->accepts())
        return false;
    d->strokePoint.reset();
    d->strokeTo(point);
    return true;
}

void Paint::mouseLeftButtonReleaseEvent(QPointF const&)
{
    if (!d->strokePoint)
        return;
    d->strokePoint.reset();
    saveToSettings(true);
}

void Paint::loadFromSettings()
{
    QVariant const stored = getValue(bufferKey);
    QImage buffer;
    if (stored.canConvert<QImage>())
        buffer = stored.value<QImage>().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    d->visible = getValue(visibleKey, false).toBool();
    std::unique_lock<std::mutex> lock(d->bufferLock);
    d->blank = buffer.isNull();
    d->buffer = d->blank ? blankBuffer(defaultBufferSize) : buffer;
}

bool Paint::saveToSettings(bool full)
{
    if (!full)
        return true;
    std::unique_lock<std::mutex> lock(d->bufferLock);
    bool const blank = d->blank;
    QVariant const buffer = blank ? QVariant() : QVariant(d->buffer);
    lock.unlock();
    if (blank)
        return deleteValue(bufferKey);
    return setValue(bufferKey, buffer);
}

} // namespace core::video::paint
