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

struct AbstractMessage::BubbleOutline
{
    QSize size;
    bool outgoing = false;
    int corner = 0;
    QPainterPath path;
};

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

    if (!m_bubble || m_bubble->size != bubble.size() || m_bubble->outgoing != outgoing ||
        m_bubble->corner != cornerRadius) {
        QRect const at(QPoint(0, 0), bubble.size());
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(at), double(DPIX(17)), double(DPIY(17)), Qt::AbsoluteSize);
        // The corner on the sender's side is square: a square over it, one pixel past the bubble's bottom edge.
        int const side = DPIX(cornerRadius);
        int const height = DPIY(cornerRadius);
        int const bottom = at.height() + 1;
        int const left = outgoing ? at.width() + 1 - side : 0;
        path.addRect(QRectF(left, bottom - height, side, height));
        if (!m_bubble)
            m_bubble = std::make_unique<BubbleOutline>();
        *m_bubble = BubbleOutline{bubble.size(), outgoing, cornerRadius, path.simplified()};
    }

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(outgoing ? outgoingBorder : incomingBorder, double(DPIX(0.5))));
    painter->setBrush(QBrush(outgoing ? outgoingFill : incomingFill, Qt::SolidPattern));
    painter->translate(bubble.topLeft());
    painter->drawPath(m_bubble->path);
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
