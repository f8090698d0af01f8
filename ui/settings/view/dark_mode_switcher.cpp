/*
 * Paints a switch whose day and night looks are blended by the slide position. The pictures are
 * loaded once, on construction, which also fixes the widget's size; painting then draws both
 * tracks and both knobs over one another, weighted by the position the base class reports. The
 * knob's place is worked out from the widget's current size, and knobRect returns the same
 * rectangle that is painted.
 */
#include "ui/settings/view/dark_mode_switcher.h"

#include "ui/helpers/dpi.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace ui::settings::view {

class DarkModeSwitcher::Impl : public QObject
{
public:
    Impl(DarkModeSwitcher* owner, QString const& folder)
        : owner(owner), day(folder + QStringLiteral("switcher_bg_day.png")),
          night(folder + QStringLiteral("switcher_bg_night.png")),
          sun(folder + QStringLiteral("switcher_thumb_sun.svg")),
          moon(folder + QStringLiteral("switcher_thumb_moon.svg"))
    {
        // Measured before a denser picture may replace the plain one: a denser picture has more
        // pixels for a track of the same size.
        QSize const plain = night.size();
        QSizeF const scaled = ui::helpers::considerDpi(QSizeF(plain));
        owner->setFixedSize(int(std::lround(scaled.width())), int(std::lround(scaled.height())));
        if (scaled.width() > plain.width() || scaled.height() > plain.height())
            takeDenserPictures(folder, plain, scaled);
        knob = ui::helpers::considerDpi(QSizeF(moon.defaultSize()));
    }

    // A screen denser than the plain pictures takes the "_x2" pair where it needs twice the pixels and has both
    // files, else the "_x1.5" pair where both are there; one file of a pair alone is not used.
    void takeDenserPictures(QString const& folder, QSize const& plain, QSizeF const& scaled)
    {
        double const w = plain.width();
        double const h = plain.height();
        // Below one and a half times in both directions the plain pictures stay. A 40 by 20
        // picture scaled to 50 by 25 returns here, since 60 > 50 and 30 > 25; scaled to 60 by 30
        // it goes on.
        if (1.5 * w > scaled.width() && 1.5 * h > scaled.height())
            return;
        auto pairExists = [&folder](QString const& factor) {
            return QFile::exists(folder + QStringLiteral("switcher_bg_day_x%1.png").arg(factor)) &&
                   QFile::exists(folder + QStringLiteral("switcher_bg_night_x%1.png").arg(factor));
        };
        bool const oneAndAHalf = pairExists(QStringLiteral("1.5"));
        QString factor;
        // The same 40 by 20 picture scaled to 60 by 30 is under 80 by 40 and takes the 1.5 pair;
        // scaled to 80 by 40 it tries the 2 pair first.
        if (!(2 * w > scaled.width() && 2 * h > scaled.height()) && pairExists(QStringLiteral("2")))
            factor = QStringLiteral("2");
        else if (oneAndAHalf)
            factor = QStringLiteral("1.5");
        else
            return;
        day = QImage(folder + QStringLiteral("switcher_bg_day_x%1.png").arg(factor));
        night = QImage(folder + QStringLiteral("switcher_bg_night_x%1.png").arg(factor));
        density = factor.toDouble();
    }

    QRectF knobRect(double p) const
    {
        double const width = owner->width();
        double const height = owner->height();
        // The knob is centred in a square of the track's height that slides from end to end. A 16
        // pixel knob in a 40 by 20 track has x = 2 at p = 0 and x = 2 + 20 = 22 at p = 1, again 2
        // pixels from the edge.
        return QRectF((height - knob.width()) / 2 + p * (width - height), (height - knob.height()) / 2, knob.width(),
                      knob.height());
    }

    DarkModeSwitcher* const owner;
    QImage day;
    QImage night;
    QSvgRenderer sun;
    QSvgRenderer moon;
    QSizeF knob{-1, -1};
    double density = 1;
};

DarkModeSwitcher::DarkModeSwitcher(QString const& iconFolder, QWidget* parent)
    : ui::controls::Switcher(parent), d(std::make_unique<Impl>(this, iconFolder))
{}

DarkModeSwitcher::~DarkModeSwitcher() = default;

QSizeF DarkModeSwitcher::knobSize() const
{
    return d->knob;
}

double DarkModeSwitcher::pictureDensity() const
{
    return d->density;
}

QRectF DarkModeSwitcher::knobRect(double position) const
{
    return d->knobRect(position);
}

void DarkModeSwitcher::paintEvent(QPaintEvent*)
{
    double const p = position();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    QRectF const whole(0, 0, width(), height());
    // At 0 only the day picture shows, at 1 only the night one. Each is stretched to the whole
    // widget, so a denser pair covers the same area.
    painter.setOpacity(p);
    painter.drawImage(whole, d->night);
    painter.setOpacity(1 - p);
    painter.drawImage(whole, d->day);
    QRectF const knob = d->knobRect(p);
    painter.setOpacity(p);
    d->moon.render(&painter, knob);
    painter.setOpacity(1 - p);
    d->sun.render(&painter, knob);
}

} // namespace ui::settings::view

#include "moc_dark_mode_switcher.cpp"
