/*
 * Works out the size of a small text pill, moves it there over time and paints it. The setters
 * store a changed value and ask for a new target; two animated numbers, width and height, then run
 * towards it, and their ticks reach the host as sizeChanged and repaintNeeded. size() and draw()
 * both read the present values of these numbers, so the host's layout and the painting agree
 * during the movement.
 */
#include "ui/common/new_item_notification/new_item_notification.h"

#include "ui/controls/palette.h"
#include "ui/helpers/animation/number.h"
#include "ui/helpers/dpi.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QMargins>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextOption>

#include <algorithm>

namespace ui::common {

namespace {

constexpr int kResizeMs = 200;

QColor const& outerColor()
{
    static QColor const color(QStringLiteral("#ff7a0e"));
    return color;
}

QColor const& innerColor()
{
    static QColor const color(QStringLiteral("#ff850e"));
    return color;
}

} // namespace

struct NewItemNotification::Impl
{
    QFont font = ui::controls::newItemNotificationFont();
    QMargins margins;
    QString text;
    ui::helpers::animation::Number width{0.0};
    ui::helpers::animation::Number height{0.0};

    // The text's width is its length times the average character width, not a measurement, so
    // swapping one digit for another keeps the size. With an average of 7, a font height of 14, no
    // margins and a scale of 1, "12" gives 2 * 7 + 8 = 22 by 14 + 2 = 16.
    QSize targetSize() const
    {
        if (text.isEmpty())
            return QSize(0, 0);
        QFontMetrics const metrics(font);
        return QSize(margins.left() + margins.right() + metrics.averageCharWidth() * text.length() +
                         2 * ui::helpers::considerDpiX(4),
                     margins.top() + margins.bottom() + metrics.height() + 2 * ui::helpers::considerDpiY(1));
    }

    void moveToTarget(NewItemNotification* owner)
    {
        QSize const target = targetSize();
        // Compared with where the numbers are heading, not with where they are, so a movement
        // already going to this size runs on undisturbed. The text may still have changed, as from
        // "3" to "5", hence the repaint.
        if (target == QSize(int(width.destinationValue()), int(height.destinationValue()))) {
            emit owner->repaintNeeded();
            return;
        }
        width.transToValue(target.width(), kResizeMs);
        height.transToValue(target.height(), kResizeMs);
    }
};

NewItemNotification::NewItemNotification(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    connect(&d->width, &ui::helpers::animation::Number::valueChanged, this, [this] {
        emit sizeChanged();
        emit repaintNeeded();
    });
    // Both numbers run on the same ticks and the width speaks for the two. A change of the top or bottom margin
    // alone moves only the height, and the host has to hear of that as well.
    connect(&d->height, &ui::helpers::animation::Number::valueChanged, this, [this] {
        if (!d->width.isAnimationRunning() && d->width.currentValue() == d->width.destinationValue()) {
            emit sizeChanged();
            emit repaintNeeded();
        }
    });
}

NewItemNotification::~NewItemNotification() = default;

void NewItemNotification::setNotificationText(QString const& text)
{
    // An unchanged value ends here, so a host may set the same text again and again without
    // causing a signal.
    if (text == d->text)
        return;
    d->text = text;
    d->moveToTarget(this);
}

void NewItemNotification::setNotificationFont(QFont const& font)
{
    if (font == d->font)
        return;
    d->font = font;
    d->moveToTarget(this);
}

void NewItemNotification::setContentMargins(QMargins const& margins)
{
    if (margins == d->margins)
        return;
    d->margins = margins;
    d->moveToTarget(this);
}

QString NewItemNotification::notificationText() const
{
    return d->text;
}

QMargins NewItemNotification::contentMarings() const
{
    return d->margins;
}

QSize NewItemNotification::size() const
{
    return QSize(int(d->width.currentValue()), int(d->height.currentValue()));
}

void NewItemNotification::draw(QPainter* painter, QRect const& rect)
{
    // These three are worked out once, at the first draw, and shared by all pills.
    static double const border = ui::helpers::considerDpiX(1.0);
    static QColor const textColor = ui::controls::windowBackgroundColor();
    static QTextOption const centred(Qt::AlignCenter);

    int const w = int(d->width.currentValue());
    int const h = int(d->height.currentValue());
    // The right edge of a QRect is left + width - 1, which explains the ones taken off here. In a
    // rectangle from 0 to 99, a width of 21 without margins gives centre 49, x1 = 39 and x2 = 59,
    // again 21 pixels.
    int const centreX = (rect.left() + rect.right()) / 2;
    int const centreY = (rect.top() + rect.bottom()) / 2;
    int const x1 = centreX - (w - 1) / 2 + d->margins.left();
    int const x2 = centreX - (w - 1) / 2 + w - 1 - d->margins.right();
    int const y1 = centreY - (h - 1) / 2 + d->margins.top();
    int const y2 = centreY - (h - 1) / 2 + h - 1 - d->margins.bottom();
    int const pillWidth = x2 - x1 + 1;
    int const pillHeight = y2 - y1 + 1;
    // Half the shorter side makes the ends full half circles.
    double const radius = std::min(pillWidth, pillHeight) * 0.5;
    // Margins larger than the present size leave a pill of negative height: nothing to draw either.
    if (x2 < x1 || radius <= 0.0)
        return;

    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(outerColor());
    painter->drawRoundedRect(QRectF(x1, y1, pillWidth, pillHeight), radius, radius);

    // The inner pill is painted over the outer one and leaves a rim of it visible; its radius
    // shrinks by the border so that the two curves run parallel.
    int const inset = int(border);
    QRect const inner(x1 + inset, y1 + inset, pillWidth - 2 * inset, pillHeight - 2 * inset);
    // While the pill is still growing there may be no inside yet; then only the outer colour
    // shows, without text.
    if (!inner.isEmpty()) {
        painter->setBrush(innerColor());
        painter->drawRoundedRect(QRectF(inner), radius - border, radius - border);
        painter->setFont(d->font);
        painter->setPen(textColor);
        painter->drawText(QRectF(inner), d->text, centred);
    }
    painter->restore();
}

} // namespace ui::common

#include "moc_new_item_notification.cpp"
