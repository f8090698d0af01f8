/*
 * Paints a time text into video frames and, for the user, an outline around it while it is hovered
 * or selected. Setters change the state in Impl, under its mutex except for the atomic visible
 * flag, and then write the value to the settings store. draw() copies what it needs under the same
 * mutex and paints after releasing it. Mouse moves hit-test the rectangle and keep the hover flag
 * on which focus, selection and the outline depend.
 */
#include "libcore/video/time/display.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/mouse/portion.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTime>
#include <mutex>

namespace core::video::time {

// The mutex is not recursive, and isEnabled(), rect() and color() each take it, so none of them
// may be called while it is held.
struct Display::Impl
{
    Kind kind;
    // Guards what the video thread reads.
    mutable std::mutex mutex;
    bool enabled = false;
    QRectF rect{0.02, 0.02, 0.25, 0.1};
    QColor color = Qt::white;
    // Read by the video thread without the mutex.
    std::atomic<bool> visible{true};
    // UI thread only.
    bool hovered = false;
    // Survives the pointer leaving, which keeps the outline drawn until setSelect() decides it
    // anew.
    bool selected = false;
};

Display::Display(Kind kind) : d(std::make_unique<Impl>())
{
    d->kind = kind;
}

Display::~Display() = default;

Display::Kind Display::kind() const
{
    return d->kind;
}

QString Display::shownText() const
{
    if (d->kind == Kind::Clock)
        return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("00:00:00");
}

void Display::setEnabled(bool enabled)
{
    {
        // The inner block ends the lock before the store write, so draw() never waits for the
        // store. An unchanged value returns without a write.
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->enabled == enabled)
            return;
        d->enabled = enabled;
    }
    setValue(QStringLiteral("enabled"), enabled);
}

bool Display::isEnabled() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->enabled;
}

void Display::setVisible(bool visible)
{
    // exchange() sets the flag and yields the old value in one atomic step, so only a real change
    // reaches the store.
    if (d->visible.exchange(visible) == visible)
        return;
    setValue(QStringLiteral("visible"), visible);
}

bool Display::isVisible() const
{
    return d->visible;
}

void Display::setRect(QRectF const& rect)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->rect = rect;
    }
    setValue(QStringLiteral("rect"), rect);
}

QRectF Display::rect() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->rect;
}

void Display::setColor(QColor const& color)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->color = color;
    }
    setValue(QStringLiteral("color"), color);
}

QColor Display::color() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->color;
}

void Display::draw(QImage* image)
{
    if (!image || image->isNull() || !d->visible)
        return;
    // One lock covers all three values, so a frame sees either everything loadFromSettings()
    // assigned under the mutex or none of it.
    std::unique_lock<std::mutex> lock(d->mutex);
    bool const enabled = d->enabled;
    QRectF const area = misc::relativePositionToGlobal(d->rect, QRectF(0, 0, image->width(), image->height()));
    QColor const color = d->color;
    lock.unlock();
    if (!enabled || area.height() < 1)
        return;
    QPainter painter(image);
    QFont font;
    // Only the height sets the text size: an area 72 pixels high gives int(57.6) = 57. At 1 pixel
    // the product truncates to 0, which is no valid font size, hence the minimum of 1.
    font.setPixelSize(qMax(1, int(area.height() * 0.8)));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter, shownText());
}

void Display::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (!painter || !d->visible || !isEnabled() || !(d->hovered || d->selected))
        return;
    mouse::drawTransformableRect(painter, misc::relativePositionToGlobal(rect(), previewRect));
}

bool Display::isFocused() const
{
    return isEnabled() && d->hovered;
}

void Display::setSelect(bool selected)
{
    // Selecting works only under the pointer; a call made while it is elsewhere clears the
    // selection, even with true.
    d->selected = isEnabled() && d->hovered && selected;
}

misc::CursorShape Display::cursorShape() const
{
    return misc::CursorShape::Arrow;
}

bool Display::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!d->visible || !isEnabled())
        return false;
    d->hovered = mouse::portionAtPoint(rect(), point) != mouse::Portion::Outside;
    return d->hovered;
}

bool Display::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!d->visible || !isEnabled())
        return false;
    return mouse::portionAtPoint(rect(), point) != mouse::Portion::Outside;
}

void Display::mouseLeftButtonReleaseEvent(QPointF const&) {}

void Display::mouseLeaveEvent()
{
    d->hovered = false;
}

void Display::loadFromSettings()
{
    // The store is read before the mutex is taken. Values are assigned directly, not through the
    // setters, which would write them straight back.
    bool const enabled = getValue(QStringLiteral("enabled"), false).toBool();
    QRectF const rect = getValue(QStringLiteral("rect"), QRectF(0.02, 0.02, 0.25, 0.1)).toRectF();
    QColor const color = getValue(QStringLiteral("color"), QColor(Qt::white)).value<QColor>();
    d->visible = getValue(QStringLiteral("visible"), true).toBool();
    std::unique_lock<std::mutex> lock(d->mutex);
    d->enabled = enabled;
    d->rect = rect;
    d->color = color;
}

bool Display::saveToSettings(bool full)
{
    // A partial save has nothing left to write, because each setter has already stored its value.
    if (!full)
        return true;
    std::unique_lock<std::mutex> lock(d->mutex);
    bool const enabled = d->enabled;
    QRectF const rect = d->rect;
    QColor const color = d->color;
    lock.unlock();
    // The chain stops at the first failed write, leaving the later values unwritten and returning
    // false.
    return setValue(QStringLiteral("enabled"), enabled) && setValue(QStringLiteral("rect"), rect) &&
           setValue(QStringLiteral("color"), color) && setValue(QStringLiteral("visible"), d->visible.load());
}

} // namespace core::video::time
