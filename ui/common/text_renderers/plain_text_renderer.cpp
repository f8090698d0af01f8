#include "ui/common/text_renderers/plain_text_renderer.h"

#include "ui/helpers/dpi.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <algorithm>
#include <cmath>

namespace ui::common {

namespace {

Qt::Alignment const horizontalFlags =
    Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify | Qt::AlignAbsolute;
Qt::Alignment const verticalFlags = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter | Qt::AlignBaseline;

} // namespace

struct PlainTextRenderer::Impl
{
    // A gradient over [0, 1] of its line whose alpha fades the text out over the fade length at the ends asked for.
    static QGradientStops createGradient(int length, bool fadeAtStart, bool fadeAtEnd);
    void buildCache(int width, int height);
    // The text's box laid out at that width, measured again only after the text or its layout changed.
    QRect const& laidOutBox(int width);

    QFont font;
    QColor color = Qt::black;
    QString text;
    bool wordWrap = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    HUnboundMode mode = Fade;
    bool dirty = true;
    // The last layout for the picture: the width it was made at (-1 for none) and where the text lay.
    int laidOutWidth = -1;
    QRect laidOut;
    int layouts = 0;
    QPixmap cache;
    bool elided = false;
    double devicePixelRatio = helpers::devicePixelRatio();
};

namespace {

int textFlags(bool wordWrap, Qt::Alignment alignment)
{
    return (wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine) | int(alignment);
}

// The font as a painter draws it: what the font leaves unset it takes from the application's font, which turns
// kerning off. Font metrics of the font itself kern, so they measured kerned lines a few pixels shorter than
// drawn, and the picture, made as wide as measured, cut off the last letter.
QFont asPainted(QFont const& font)
{
    return font.resolve(QFont());
}

// Where the text lies when laid out in a box of maxWidth from the origin.
QRect measureBox(QFont const& font, QString const& text, bool wordWrap, Qt::Alignment alignment, int maxWidth)
{
    return QFontMetrics(asPainted(font))
        .boundingRect(QRect(0, 0, maxWidth < 0 ? 4800 : maxWidth, 0), textFlags(wordWrap, alignment), text);
}

QSize measureText(QFont const& font, QString const& text, bool wordWrap, Qt::Alignment alignment, int maxWidth)
{
    return measureBox(font, text, wordWrap, alignment, maxWidth).size();
}

} // namespace

QGradientStops PlainTextRenderer::Impl::createGradient(int length, bool fadeAtStart, bool fadeAtEnd)
{
    QGradientStops stops;
    if (length == 0)
        return stops;
    static int const fadeLength = helpers::considerDpiX(20);
    double e = double(fadeLength) / length;
    int f = 255;
    QColor const transparent(0, 0, 0, 0);
    if (fadeAtStart && fadeAtEnd) {
        // The two fades would overlap: they meet in the middle at the alpha they have reached there.
        if (2 * e > 1) {
            f = (length * 255 / fadeLength) / 2;
            e = 0.5;
        }
        stops << QGradientStop(0, transparent) << QGradientStop(e, QColor(0, 0, 0, f))
              << QGradientStop(1 - e, QColor(0, 0, 0, f)) << QGradientStop(1, transparent);
        return stops;
    }
    if (e > 1) {
        f = length * 255 / fadeLength;
        e = 1;
    }
    if (fadeAtStart)
        stops << QGradientStop(0, transparent) << QGradientStop(e, QColor(0, 0, 0, f));
    else if (fadeAtEnd)
        stops << QGradientStop(1 - e, QColor(0, 0, 0, f)) << QGradientStop(1, transparent);
    return stops;
}

QRect const& PlainTextRenderer::Impl::laidOutBox(int width)
{
    if (width != laidOutWidth) {
        laidOut = measureBox(font, text, wordWrap, alignment, width);
        laidOutWidth = width;
        ++layouts;
    }
    return laidOut;
}

void PlainTextRenderer::Impl::buildCache(int width, int height)
{
    QRect const box = laidOutBox(width);
    int const tw = box.width();
    int const th = box.height();
    int const a = std::min(tw, width);
    int const g = std::min(th, height);
    QSize const pixels(int(a * devicePixelRatio), int(g * devicePixelRatio));
    if (!dirty && cache.size() == pixels)
        return;
    if (cache.size() != pixels) {
        cache = QPixmap(pixels);
        cache.setDevicePixelRatio(devicePixelRatio);
    }
    dirty = false;
    elided = false;
    if (cache.isNull())
        return;
    cache.fill(Qt::transparent);

    int o = 0;
    if (alignment & Qt::AlignHCenter)
        o = (a - tw) / 2;
    else if (alignment & Qt::AlignRight)
        o = a - tw;
    int t = 0;
    if (alignment & Qt::AlignVCenter)
        t = (g - th) / 2;
    else if (alignment & Qt::AlignBottom)
        t = g - th;

    QString shown = text;
    if (mode == Elide) {
        QFontMetrics const metrics(asPainted(font));
        if (alignment & Qt::AlignHCenter)
            shown = metrics.elidedText(text, Qt::ElideMiddle, a);
        else if (alignment & Qt::AlignLeft)
            shown = metrics.elidedText(text, Qt::ElideRight, a);
        else if (alignment & Qt::AlignRight)
            shown = metrics.elidedText(text, Qt::ElideLeft, a);
        elided = shown != text;
    }

    QPainter painter(&cache);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setFont(font);
    // The text is laid out again at the width it was measured at, moved so that it lands where measured, and not
    // clipped to the box, which has no height, as when measured. The painter on the picture need not measure the
    // text as the font metrics did (on an X display its advances came out a pixel and a half longer than the
    // metrics' hinted ones): in a box only as wide as the measured line, a line that just fits broke once more, and
    // the word it pushed down showed across whatever lies below the text.
    painter.drawText(QRectF(o - box.x(), t - box.y(), width, 0), textFlags(wordWrap, alignment) | Qt::TextDontClip,
                     shown);

    // The fades multiply the text's alpha; the colour comes last and keeps it.
    if (tw > width && mode == Fade) {
        QLinearGradient gradient(0, 0, a, 0);
        gradient.setStops(createGradient(a, alignment & (Qt::AlignRight | Qt::AlignHCenter),
                                         alignment & (Qt::AlignLeft | Qt::AlignHCenter)));
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(QRect(0, 0, a, g), gradient);
    }
    if (th > height) {
        QLinearGradient gradient(0, 0, 0, g);
        gradient.setStops(createGradient(g, alignment & (Qt::AlignBottom | Qt::AlignVCenter),
                                         alignment & (Qt::AlignTop | Qt::AlignVCenter)));
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(QRect(0, 0, a, g), gradient);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(0, 0, a, g), color);
}

PlainTextRenderer::PlainTextRenderer() : d(std::make_unique<Impl>()) {}

PlainTextRenderer::~PlainTextRenderer() = default;

void PlainTextRenderer::setText(QString const& text)
{
    if (text == d->text)
        return;
    d->text = text;
    d->dirty = true;
    d->laidOutWidth = -1;
}

QString PlainTextRenderer::text() const
{
    return d->text;
}

void PlainTextRenderer::setFont(QFont const& font)
{
    if (font == d->font)
        return;
    d->font = font;
    d->dirty = true;
    d->laidOutWidth = -1;
}

QFont PlainTextRenderer::font() const
{
    return d->font;
}

void PlainTextRenderer::setColor(QColor const& color)
{
    if (color == d->color)
        return;
    d->color = color;
    d->dirty = true;
}

QColor PlainTextRenderer::color() const
{
    return d->color;
}

void PlainTextRenderer::setWordWrap(bool wordWrap)
{
    if (wordWrap == d->wordWrap)
        return;
    d->wordWrap = wordWrap;
    d->dirty = true;
    d->laidOutWidth = -1;
}

bool PlainTextRenderer::wordWrap() const
{
    return d->wordWrap;
}

void PlainTextRenderer::setAlignment(Qt::Alignment alignment)
{
    if (!(alignment & horizontalFlags))
        alignment |= Qt::AlignLeft;
    if (!(alignment & verticalFlags))
        alignment |= Qt::AlignTop;
    if (alignment == d->alignment)
        return;
    d->alignment = alignment;
    d->dirty = true;
    d->laidOutWidth = -1;
}

Qt::Alignment PlainTextRenderer::alignment() const
{
    return d->alignment;
}

void PlainTextRenderer::setHUnboundMode(HUnboundMode mode)
{
    if (mode == d->mode)
        return;
    d->mode = mode;
    d->dirty = true;
}

QSize PlainTextRenderer::boundingSize(int maxWidth) const
{
    return measureText(d->font, d->text, d->wordWrap, d->alignment, maxWidth);
}

void PlainTextRenderer::render(QPainter* painter, QRect const& rect)
{
    if (!painter || d->text.isEmpty() || rect.width() < 1 || rect.height() < 1)
        return;
    d->buildCache(rect.width(), rect.height());
    if (d->cache.isNull())
        return;
    QSize const size(int(std::lround(d->cache.width() / d->devicePixelRatio)),
                     int(std::lround(d->cache.height() / d->devicePixelRatio)));
    int x = 0;
    if (d->alignment & Qt::AlignHCenter)
        x = (rect.width() - size.width()) / 2;
    else if (d->alignment & Qt::AlignRight)
        x = rect.width() - size.width();
    int y = 0;
    if (d->alignment & Qt::AlignVCenter)
        y = (rect.height() - size.height()) / 2;
    else if (d->alignment & Qt::AlignBottom)
        y = rect.height() - size.height();
    painter->drawPixmap(QRect(rect.topLeft() + QPoint(x, y), size), d->cache);
}

bool PlainTextRenderer::isRenderedTextElided() const
{
    return d->elided;
}

int PlainTextRenderer::layouts() const
{
    return d->layouts;
}

} // namespace ui::common
