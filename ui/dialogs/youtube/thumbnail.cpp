/*
 * Paints a video picture with its length and quality badge, and lets the user pick another quality
 * from a menu. The setters store plain state in Impl, which paintEvent reads back. Painting also
 * records where the badge landed, and the mouse handlers test against that rectangle, so they
 * react to the badge only after a paint. A menu choice goes through setQuality, the same path as a
 * call from outside.
 */
#include "ui/dialogs/youtube/thumbnail.h"

#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/palette.h"
#include "ui/dialogs/youtube/pages.h"
#include "ui/helpers/dpi.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextOption>
#include <QTime>

#include <algorithm>

namespace ui::dialogs::youtube {

class Thumbnail::Impl : public QObject
{
public:
    QFont font = ui::controls::youtubeVideoDurationTextFont();
    QRect badgeRect;
    // Has to match the quality below: on a new widget setQuality returns early for High and would
    // not correct a different text.
    QString badgeText = QStringLiteral("HD");
    Quality quality = Quality::High;
    QImage image;
    QString durationText;
};

Thumbnail::Thumbnail(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    registerImages();
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not appear on plain hovering.
    setMouseTracking(true);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
Thumbnail::~Thumbnail() = default;

void Thumbnail::setThumbnail(QImage const& image)
{
    d->image = image.isNull() ? QImage(QStringLiteral(":images/youtube_dialog/no_image.png")) : image;
    update();
}

QString Thumbnail::durationText(unsigned int seconds)
{
    // 5 gives "05" and 75 gives "01:15"; 3725 goes on below as 1 hour and a rest of 125 seconds,
    // giving "1:02:05".
    if (seconds < 3600)
        return QTime(0, 0)
            .addSecs(int(seconds))
            .toString(seconds < 60 ? QStringLiteral("ss") : QStringLiteral("mm:ss"));
    // A day or more must not wrap round as a time of day does: the hours go on counting.
    unsigned int const hours = seconds / 3600;
    unsigned int const rest = seconds % 3600;
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(rest / 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

void Thumbnail::setDuration(unsigned int seconds)
{
    d->durationText = durationText(seconds);
}

void Thumbnail::setQuality(Quality quality)
{
    // Choosing the menu entry that is already checked ends here, without a signal.
    if (quality == d->quality)
        return;
    d->quality = quality;
    switch (quality) {
    case Quality::Low:
        d->badgeText = QStringLiteral("LD");
        break;
    case Quality::Medium:
        d->badgeText = QStringLiteral("SD");
        break;
    case Quality::High:
        d->badgeText = QStringLiteral("HD");
        break;
    }
    // Sent once quality and text both hold the new value, so a slot reads a matching pair;
    // badgeRect() keeps the old place until the next paint.
    emit qualityChanged();
    update();
}

Quality Thumbnail::quality() const
{
    return d->quality;
}

QRect Thumbnail::badgeRect() const
{
    return d->badgeRect;
}

QString Thumbnail::badgeText() const
{
    return d->badgeText;
}

void Thumbnail::paintEvent(QPaintEvent*)
{
    int const W = width();
    int const H = height();
    QPainter painter(this);

    if (!d->image.isNull()) {
        // A picture of 480 by 360 in a widget of 320 by 180 becomes 320 by 240: the width fits,
        // and 60 rows fall outside the widget and are clipped.
        QSize const scaled = d->image.size().scaled(W, H, Qt::KeepAspectRatioByExpanding);
        int const w = scaled.width();
        int const h = scaled.height();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(W / 2 - (w - 1) / 2, H / 2 - (h - 1) / 2, w, h), d->image);
    }

    int const s = ui::helpers::considerDpiY(18);
    painter.fillRect(QRect(0, H - s, W, s), QColor(0, 0, 0, 128));

    painter.setFont(d->font);
    painter.setPen(ui::controls::youtubeVideoDurationTextColor());
    int const m = ui::helpers::considerDpiX(4);
    int const t = ui::helpers::considerDpiY(2);
    QFontMetrics const metrics(d->font);
    // The ink's bounding box can be narrower than the text's advance: wrapped in it, "1:02:05" would break after
    // "1:". The texts keep to one line in a box as wide as either.
    auto textSize = [&metrics](QString const& text) {
        QRect const box = metrics.boundingRect(text);
        return QSize(std::max(box.width(), metrics.horizontalAdvance(text)), box.height());
    };
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRect(QPoint(m, H - s + t), textSize(d->durationText)), d->durationText, option);
    QSize const badgeSize = textSize(d->badgeText);
    // The badge's own width sets its left edge, so the rectangle changes with the text and has to
    // be stored anew at each paint for the mouse handlers.
    d->badgeRect = QRect(QPoint(W - m - badgeSize.width(), H - s + t), badgeSize);
    painter.drawText(d->badgeRect, d->badgeText, option);
}

void Thumbnail::mouseMoveEvent(QMouseEvent* event)
{
    if (d->badgeRect.contains(event->pos()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void Thumbnail::mousePressEvent(QMouseEvent* event)
{
    // The base class ignores the press, which lets it travel on to the parent widget.
    if (!d->badgeRect.contains(event->pos())) {
        QWidget::mousePressEvent(event);
        return;
    }
    struct Entry
    {
        Quality quality;
        char const* text;
    };
    // The macro only marks the texts for extraction; they are translated below each time the menu
    // opens, and so follow the current language.
    static Entry const entries[] = {
        {Quality::Low, QT_TRANSLATE_NOOP("Mix", "Low Definition")},
        {Quality::Medium, QT_TRANSLATE_NOOP("Mix", "Standard Definition")},
        {Quality::High, QT_TRANSLATE_NOOP("Mix", "High Definition")},
    };
    ui::controls::menu::Menu menu;
    QPointer<Thumbnail> self(this);
    for (Entry const& entry : entries) {
        auto* const action = menu.addAction(QCoreApplication::translate("Mix", entry.text));
        if (entry.quality == d->quality) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        Quality const quality = entry.quality;
        connect(action, &QAction::triggered, this, [self, quality] {
            if (self)
                self->setQuality(quality);
        });
    }
    // The menu runs a loop of its own: the dialog may be closed and this widget gone by the time it returns.
    menu.exec(event->globalPos());
}

} // namespace ui::dialogs::youtube

#include "moc_thumbnail.cpp"
