#include "libcore/video/text/text.h"

#include "libcore/misc/cursor.h"
#include "libcore/misc/geometry.h"
#include "libcore/video/mouse/portion.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <mutex>

#include <atomic>
#include <mutex>

namespace core::video::text {

QSizeF const Text::rectSizeRelative(0.43, 0.25);

namespace {

QColor const defaultBackground(255, 255, 255, 50);
int const defaultFontScaleFactor = 360;
int const loadedFontScaleFactor = 240;

} // namespace

struct Text::Impl
{
    std::once_flag dpiOnce;
    std::atomic<float> previewDpi{72.0f};
    // Guards what the video thread reads.
    mutable std::mutex mutex;
    QString text;
    bool enabled = true;
    QFont font;
    int fontScaleFactor = defaultFontScaleFactor;
    QColor textColor = Qt::black;
    QColor backgroundColor = defaultBackground;
    QRectF rect;
    // UI thread only.
    misc::CursorShape cursorShape = misc::CursorShape::Arrow;
    bool hovered = false;
    bool selected = false;
    // Read by the video thread without the mutex.
    std::atomic<bool> visible{true};
};

Text::Text(QPointF const& topLeft) : d(std::make_unique<Impl>())
{
    d->rect = QRectF(topLeft, rectSizeRelative);
}

Text::~Text() = default;

void Text::setText(QString const& text)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->text == text)
            return;
        d->text = text;
    }
    setValue(QStringLiteral("text"), text);
    emit textChanged(text);
}

QString Text::text() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->text;
}

void Text::setEnabled(bool enabled)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->enabled == enabled)
            return;
        d->enabled = enabled;
    }
    setValue(QStringLiteral("enabled"), enabled);
    emit enableChanged(enabled);
}

bool Text::isEnabled() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->enabled;
}

void Text::setFont(QFont const& font)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        d->font = font;
        d->fontScaleFactor = defaultFontScaleFactor;
    }
    setValue(QStringLiteral("font"), font);
    setValue(QStringLiteral("font_scale_factor"), defaultFontScaleFactor);
    emit fontChanged(font);
}

QFont Text::font() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->font;
}

void Text::setTextColor(QColor const& color)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->textColor == color)
            return;
        d->textColor = color;
    }
    setValue(QStringLiteral("text_color"), color);
    emit textColorChanged(color);
}

QColor Text::textColor() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->textColor;
}

void Text::setBackgroundColor(QColor const& color)
{
    {
        std::unique_lock<std::mutex> lock(d->mutex);
        if (d->backgroundColor == color)
            return;
        d->backgroundColor = color;
    }
    setValue(QStringLiteral("background_color"), color);
    emit backgroundColorChanged(color);
}

QColor Text::backgroundColor() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->backgroundColor;
}

void Text::setRect(QRectF const& rect) const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    d->rect = rect;
}

QRectF Text::rect() const
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->rect;
}

void Text::setVisible(bool visible)
{
    if (d->visible.exchange(visible) == visible)
        return;
    save(true);
    emit visibleChanged(visible);
}

bool Text::isVisible() const
{
    return d->visible;
}

void Text::draw(QImage* image)
{
    if (!image || image->isNull() || !d->visible)
        return;
    std::unique_lock<std::mutex> lock(d->mutex);
    bool const enabled = d->enabled;
    QRectF const area = misc::relativePositionToGlobal(d->rect, QRectF(0, 0, image->width(), image->height()));
    QColor const background = d->backgroundColor;
    QFont font = d->font;
    int const scaleFactor = d->fontScaleFactor;
    QColor const color = d->textColor;
    QString const text = d->text;
    lock.unlock();
    if (!enabled)
        return;

    QPainter painter(image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRect(area);
    // The point size the user chose is meant for the preview; scale it to the frame's height.
    int const q = (scaleFactor * 72) / 96;
    float const pointSize = float(font.pointSize() * image->height()) / (d->previewDpi.load() * q / 72.0f);
    if (q > 0 && pointSize > 0)
        font.setPointSize(int(pointSize));
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
}

void Text::drawForUser(QPainter* painter, QRectF const& previewRect) const
{
    if (!painter)
        return;
    std::call_once(d->dpiOnce, [&] {
        if (painter->device())
            d->previewDpi.store(float(painter->device()->logicalDpiY()));
    });
    if (!d->visible || !isEnabled() || !(d->hovered || d->selected))
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF const r = misc::relativePositionToGlobal(rect(), previewRect);
    QPainterPath path;
    path.addRect(r);
    path.addRect(r.adjusted(-2, -2, 2, 2));
    painter->fillPath(path, QColor(QStringLiteral("#4094F7")));
    painter->restore();
}

bool Text::isFocused() const
{
    return isEnabled() && d->hovered;
}

void Text::setSelect(bool selected)
{
    d->selected = isEnabled() && d->hovered && selected;
}

misc::CursorShape Text::cursorShape() const
{
    return isEnabled() ? d->cursorShape : misc::CursorShape::Arrow;
}

bool Text::mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier>)
{
    if (!isEnabled() || !d->visible)
        return false;
    mouse::Portion const portion = mouse::portionAtPoint(rect(), point);
    d->cursorShape = mouse::cursorShapeAtPortion(portion);
    d->hovered = portion != mouse::Portion::Outside;
    return d->hovered;
}

bool Text::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (!isEnabled() || !d->visible)
        return false;
    return mouse::portionAtPoint(rect(), point) != mouse::Portion::Outside;
}

void Text::mouseLeftButtonReleaseEvent(QPointF const&)
{
    setValue(QStringLiteral("rect"), rect());
}

void Text::mouseLeaveEvent()
{
    if (d->visible && d->hovered)
        d->hovered = false;
}

void Text::loadFromSettings()
{
    setEnabled(getValue(QStringLiteral("enabled"), false).toBool());
    QVariant const font = getValue(QStringLiteral("font"), QFont());
    bool scaleOk = false;
    int scale = getValue(QStringLiteral("font_scale_factor"), loadedFontScaleFactor).toInt(&scaleOk);
    QVariant const textColor = getValue(QStringLiteral("text_color"), QColor(Qt::black));
    QVariant const background = getValue(QStringLiteral("background_color"), defaultBackground);
    QRectF const rect = getValue(QStringLiteral("rect"), QRectF(0.01, 0.9, 0.98, 0.099)).toRectF();
    QString const text = getValue(QStringLiteral("text")).toString();
    d->visible = getValue(QStringLiteral("visible"), d->visible.load()).toBool();

    std::unique_lock<std::mutex> lock(d->mutex);
    d->font = font.value<QFont>();
    d->fontScaleFactor = scaleOk ? scale : 0;
    d->textColor = textColor.value<QColor>();
    d->backgroundColor = background.value<QColor>();
    d->rect = rect;
    d->text = text;
}

bool Text::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    std::unique_lock<std::mutex> lock(d->mutex);
    QList<QPair<QString, QVariant>> const values = {
        {QStringLiteral("enabled"), d->enabled},
        {QStringLiteral("font"), d->font},
        {QStringLiteral("font_scale_factor"), d->fontScaleFactor},
        {QStringLiteral("text_color"), d->textColor},
        {QStringLiteral("background_color"), d->backgroundColor},
        {QStringLiteral("rect"), d->rect},
        {QStringLiteral("text"), d->text},
        {QStringLiteral("visible"), d->visible.load()},
    };
    lock.unlock();
    for (auto const& value : values) {
        if (!setValue(value.first, value.second))
            return false;
    }
    return guard.commit();
}

} // namespace core::video::text
