/*
 * Paints the whole text once into a pixmap of the text's full size, then copies from it the part
 * that the scroll position selects. The setters for text, font and colour mark that pixmap old,
 * and the next render remakes it. Moving the position leaves it alone, so scrolling only picks
 * another part of the same picture.
 */
#include "ui/common/text_renderers/running_text_renderer.h"

#include "ui/common/text_renderers/plain_text_renderer.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>

namespace ui::common {

struct RunningTextRenderer::Impl
{
    double value = 0.0;
    QPixmap cache;
    PlainTextRenderer text;
    bool dirty = true;
};

RunningTextRenderer::RunningTextRenderer() : d(std::make_unique<Impl>()) {}

RunningTextRenderer::~RunningTextRenderer() = default;

void RunningTextRenderer::setText(QString const& text)
{
    d->dirty = true;
    d->text.setText(text);
}

QString RunningTextRenderer::text() const
{
    return d->text.text();
}

void RunningTextRenderer::setFont(QFont const& font)
{
    d->dirty = true;
    d->text.setFont(font);
}

QFont RunningTextRenderer::font() const
{
    return d->text.font();
}

void RunningTextRenderer::setTextColor(QColor const& color)
{
    d->dirty = true;
    d->text.setColor(color);
}

QColor RunningTextRenderer::textColor() const
{
    return d->text.color();
}

void RunningTextRenderer::setValue(double value)
{
    // Beyond the ends the window would leave the text.
    d->value = std::clamp(value, 0.0, 1.0);
}

QSize RunningTextRenderer::boundingSize() const
{
    return d->text.boundingSize(-1);
}

void RunningTextRenderer::render(QPainter& painter, QRect const& rect)
{
    QSize const size = boundingSize();
    int const tw = size.width();
    int const th = size.height();
    if (d->dirty) {
        d->cache = QPixmap(tw, th);
        // A text of zero width or height gives a null pixmap, which cannot be painted on. The flag
        // is cleared all the same, so the attempt is not repeated until a setter runs.
        if (!d->cache.isNull()) {
            d->cache.fill(Qt::transparent);
            QPainter cachePainter(&d->cache);
            d->text.render(&cachePainter, QRect(0, 0, tw, th));
        }
        d->dirty = false;
    }
    if (d->cache.isNull())
        return;
    int const width = rect.width();
    int const height = rect.height();
    // A text 300 wide in a place 100 wide has 200 to travel: at 0.5 the window covers 100 to 200,
    // at 1 it covers 200 to 300. A text 80 wide has no travel, so the value has no effect.
    QRect const source(int(std::max(0, tw - width) * d->value), 0, std::min(width, tw), th);
    QRect target(rect.left(), rect.top(), tw < width ? tw : width, height);
    if (height > th) {
        // setTop moves the top edge alone and so changes the height, which is why the height is
        // set after it. A text 20 high in a place 30 high starts 5 down.
        target.setTop(rect.top() + (height - th) / 2);
        target.setHeight(th);
    }
    painter.drawPixmap(target, d->cache, source);
}

} // namespace ui::common
