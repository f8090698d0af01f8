#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace ui::im {

// Paints a short text centred in a filled pill: a rectangle whose corners are rounded by half its smaller side,
// or by a fixed radius once one is set. The unread badges of the contact rows are drawn with it. A plain value;
// UI thread only (it draws with the screen's fonts).
class EllipsedTextRenderer
{
public:
    // Roboto regular at 14 dp, white text on "#38bef4", margins of 5 dp left and right and 1 dp above and below,
    // rounded by half the smaller side.
    EllipsedTextRenderer();

    QFont font() const { return m_font; }
    void setFont(QFont const& font) { m_font = font; }
    QPen textPen() const { return m_textPen; }
    void setTextPen(QPen const& pen) { m_textPen = pen; }
    QColor bgColor() const { return m_bgColor; }
    void setBGColor(QColor const& color) { m_bgColor = color; }
    // Play a part in sizeHint only; render centres the text in whatever rectangle it is given.
    QMargins textMargins() const { return m_textMargins; }
    void setTextMargins(QMargins const& margins) { m_textMargins = margins; }
    // The corner radius in pixels; a negative value means half the smaller side of the rectangle drawn.
    int round() const { return m_round; }
    void setRound(int round) { m_round = round; }

    // The text's advance and the font's height plus the margins, never narrower than tall: one digit is a circle.
    QSize sizeHint(QString const& text) const;
    // The pill over the rectangle's area, in absolute radii.
    QPainterPath ellipsePath(QRect const& rect) const;
    // The pill filled and the text centred in it; the painter's state is left as it was.
    void render(QPainter& painter, QRect const& rect, QString const& text) const;
    // The badge alone in a transparent ARGB image of that size (the size hint where a side is negative), drawn
    // into the rectangle, or over the whole image where the rectangle is inverted.
    QImage render(QString const& text, QSize const& size, QRect const& rect) const;

private:
    QFont m_font;
    QPen m_textPen;
    QColor m_bgColor;
    QMargins m_textMargins;
    int m_round = -1;
};

} // namespace ui::im
