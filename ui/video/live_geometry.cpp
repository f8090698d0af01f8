#include "ui/video/live_geometry.h"

#include "ui/common/types/dpi.h"

#include <QRect>
#include <QSize>

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

QRect calculateFramedRect(QRect const& rect, int margin)
{
    DPIX const horizontal(margin);
    DPIY const vertical(margin);
    QRect framed;
    framed.setLeft(rect.left() + horizontal);
    framed.setTop(rect.top() + vertical);
    framed.setRight(rect.right() + (-horizontal));
    framed.setBottom(rect.bottom() + (-vertical));
    return framed;
}

QRect calculateFittedRect(QRect const& rect, QSize const& frameSize)
{
    QSize const size = frameSize.scaled(rect.size(), Qt::KeepAspectRatio);
    // 64-bit sums: the halves of left + right must not overflow for rectangles near the int range.
    qint64 const centreX = (qint64(rect.left()) + qint64(rect.right())) / 2;
    qint64 const centreY = (qint64(rect.top()) + qint64(rect.bottom())) / 2;
    QRect fitted(QPoint(0, 0), size);
    fitted.moveLeft(int(centreX - (size.width() - 1) / 2));
    fitted.moveTop(int(centreY - (size.height() - 1) / 2));
    return fitted;
}

QRect livePictureRect(QRect const& widgetRect, QSize const& frameSize)
{
    return calculateFittedRect(calculateFramedRect(widgetRect, 16), frameSize);
}

} // namespace ui::video
