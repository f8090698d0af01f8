#include "ui/im/messages/abstract_message.h"

#include "ui/common/types/dpi.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

namespace ui::im {

using common::types::DPIX;
using common::types::DPIY;

AbstractMessage::AbstractMessage() = default;
AbstractMessage::~AbstractMessage() = default;

QCursor AbstractMessage::cursor() const
{
    return QCursor(Qt::ArrowCursor);
}

QString AbstractMessage::selected() const
{
    return {};
}

void AbstractMessage::mouseButtonPress(QMouseEvent*) {}
void AbstractMessage::mouseMove(QMouseEvent*) {}
void AbstractMessage::mouseButtonDblClick(QMouseEvent*) {}
void AbstractMessage::mouseButtonRelease(QMouseEvent*) {}

void AbstractMessage::drawPopup(QPainter* painter, bool outgoing, QRect const& bubble)
{
    static QColor const outgoingFill("#ebfedb");
    static QColor const outgoingBorder("#b7e0c5");
    static QColor const incomingFill("#ffffff");
    static QColor const incomingBorder("#c9cfd2");

    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(QRectF(bubble), double(DPIX(17)), double(DPIY(17)), Qt::AbsoluteSize);
    // The corner on the sender's side is square: a square over it, one pixel past the bubble's bottom edge.
    int const side = DPIX(cornerRadius);
    int const height = DPIY(cornerRadius);
    int const bottom = bubble.y() + bubble.height() + 1;
    int const left = outgoing ? bubble.x() + bubble.width() + 1 - side : bubble.x();
    path.addRect(QRectF(left, bottom - height, side, height));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(outgoing ? outgoingBorder : incomingBorder, double(DPIX(0.5))));
    painter->setBrush(QBrush(outgoing ? outgoingFill : incomingFill, Qt::SolidPattern));
    painter->drawPath(path.simplified());
    painter->restore();
}

void AbstractMessage::drawTime(QPainter* painter, bool outgoing, QRect const& rect, QString const& text,
                               QFont const& font)
{
    static QColor const outgoingColor("#45c656");
    static QColor const incomingColor("#9eacb7");
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setPen(outgoing ? outgoingColor : incomingColor);
    painter->setFont(font);
    painter->drawText(QRectF(rect), text, QTextOption());
    painter->restore();
}

} // namespace ui::im
