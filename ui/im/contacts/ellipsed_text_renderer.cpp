/*
 * Measures a short text and paints it centred in a filled, rounded shape, either with a caller's
 * painter or into a new image. Both ways end in the painter overload of render, which takes its
 * shape from ellipsePath; the image overload falls back on sizeHint for its size.
 */
#include "ui/im/contacts/ellipsed_text_renderer.h"

#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace ui::im {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

EllipsedTextRenderer::EllipsedTextRenderer()
    : m_font(ui::fonts::regularPx(DPIY(14))), m_textPen(Qt::white), m_bgColor(QStringLiteral("#38bef4")),
      m_textMargins(DPIX(5), DPIY(1), DPIX(5), DPIY(1))
{}

QSize EllipsedTextRenderer::sizeHint(QString const& text) const
{
    QFontMetrics const metrics(m_font);
    int const height = metrics.height() + m_textMargins.top() + m_textMargins.bottom();
    int const width = metrics.horizontalAdvance(text) + m_textMargins.left() + m_textMargins.right();
    return QSize(std::max(width, height), height);
}

QPainterPath EllipsedTextRenderer::ellipsePath(QRect const& rect) const
{
    // With no radius set, a 30 by 16 rectangle gets 8, so its short sides become half circles; a
    // set radius of 0 gives square corners.
    qreal const radius = m_round >= 0 ? qreal(m_round) : std::min(rect.width(), rect.height()) / 2.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height()), radius, radius, Qt::AbsoluteSize);
    return path;
}

void EllipsedTextRenderer::render(QPainter& painter, QRect const& rect, QString const& text) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillPath(ellipsePath(rect), m_bgColor);
    // Intersecting keeps whatever clip the caller has set; a text wider than the rectangle is cut
    // at its edges.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(m_font);
    painter.setPen(m_textPen);
    painter.drawText(QRectF(rect), text, QTextOption(Qt::AlignCenter));
    painter.restore();
}

QImage EllipsedTextRenderer::render(QString const& text, QSize const& size, QRect const& rect) const
{
    QSize const imageSize = size.width() < 0 || size.height() < 0 ? sizeHint(text) : size;
    // QRect's right edge is left + width - 1, so a width of 0 already counts as inverted: a
    // default QRect() means the whole image.
    QRect const target = rect.right() < rect.left() || rect.bottom() < rect.top()
                             ? QRect(0, 0, imageSize.width(), imageSize.height())
                             : rect;
    QImage image(imageSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A size with a zero side gives a null image, which a painter cannot draw on.
    if (image.isNull())
        return image;
    QPainter painter(&image);
    render(painter, target, text);
    return image;
}

} // namespace ui::im
