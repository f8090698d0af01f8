/*
 * Paints a round download icon from the progress and two flags, which the setters store before
 * asking for a repaint. Everything visible is worked out anew in the paint handler from those
 * values, the current theme and whether the pointer is over the widget. The picture in the middle
 * is a separate animated icon that follows the downloading flag and asks for repaints of its own
 * while it fades.
 */
#include "ui/tools/common/download_state_icon.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QPainter>

#include <cmath>

namespace ui::tools::common {

using ui::common::State;
using ui::common::VisualState;

class DownloadStateIcon::Impl
{
public:
    Impl() : icon(QStringLiteral("tools/common/download_state_icon"))
    {
        icon.setSvgAnimationType(ui::common::SVGIconAnimationType::CrossFade);
    }

    double progress = 0.0;
    bool downloading = false;
    bool cancelable = true;
    ui::common::SvgIcon icon;
};

DownloadStateIcon::DownloadStateIcon(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    // The fade advances inside the icon, which cannot repaint the widget itself; without this
    // connection its steps would not reach the screen.
    connect(&d->icon, &ui::common::SvgIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
}

DownloadStateIcon::~DownloadStateIcon() = default;

void DownloadStateIcon::setDownloading(bool downloading)
{
    d->downloading = downloading;
    d->icon.transToState(State(downloading ? 1 : 0, VisualState::normal));
    update();
}

bool DownloadStateIcon::isDownloading() const
{
    return d->downloading;
}

void DownloadStateIcon::setProgress(double progress)
{
    d->progress = progress;
    update();
}

double DownloadStateIcon::progress() const
{
    return d->progress;
}

void DownloadStateIcon::setCancelable(bool cancelable)
{
    d->cancelable = cancelable;
    update();
}

bool DownloadStateIcon::isCancelable() const
{
    return d->cancelable;
}

void DownloadStateIcon::paintEvent(QPaintEvent*)
{
    // An idle icon away from the mouse paints nothing, while a running download is painted
    // wherever the pointer is.
    if (!underMouse() && !d->downloading)
        return;
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRect const contents = contentsRect();
    QPointF const centre(contents.left() + contents.width() * 0.5, contents.top() + contents.height() * 0.5);
    // Centres a box in the contents: with contents 40 wide at scale 1, a 28 wide ring runs from 6
    // to 34.
    auto const centred = [&centre](double width, double height) {
        return QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height);
    };
    QColor const ground = theme->header().color(State(0, VisualState::pressed));

    // Only a running download that cannot be cancelled goes without disc and picture; an idle icon
    // has them whatever the cancelable flag says.
    if (d->cancelable || !d->downloading) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ground);
        if (d->downloading)
            painter.drawEllipse(centred(16_dpx, 16_dpy));
        else
            painter.drawEllipse(centred(24_dpx, 24_dpy));
        QSize const size = d->icon.recomendedSize();
        if (size.isValid()) {
            QRectF const at = centred(size.width(), size.height());
            d->icon.draw(&painter,
                         QRect(int(std::lround(at.x())), int(std::lround(at.y())), size.width(), size.height()));
        }
    }

    QRectF const ring = centred(28_dpx, 28_dpy);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ground, 2_dpx, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.drawEllipse(ring);
    if (d->downloading) {
        // Qt measures arcs in sixteenths of a degree, positive being counterclockwise, so progress
        // 0.25 gives -1440, a quarter turn clockwise. The arc uses the ring's own rectangle and
        // pen width and therefore lies exactly over it.
        painter.setPen(QPen(theme->accent().color(State(0, VisualState::hover)), 2_dpx, Qt::SolidLine, Qt::SquareCap,
                            Qt::RoundJoin));
        // From twelve o'clock, clockwise: a whole turn at 1.
        painter.drawArc(ring, 90 * 16, int(d->progress * -5760));
    }
}

void DownloadStateIcon::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    // Painting depends on underMouse(), so entering and leaving must each ask for a repaint, or
    // the idle icon would not appear and vanish with the pointer.
    update();
}

void DownloadStateIcon::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

} // namespace ui::tools::common

#include "moc_download_state_icon.cpp"
