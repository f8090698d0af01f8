/*
 * Times a snapshot's countdown and shutter and paints whichever of the two is due. One clock,
 * started in the constructor, decides what a repaint shows, while three single-shot timers
 * announce the end of the countdown, play the sound and announce the end of the shutter. Painting
 * therefore changes nothing but a cached number picture, and a late or skipped repaint does not
 * shift the timing. The shutter shape itself comes from a free function that depends on its
 * arguments alone.
 */
#include "ui/video/snapshot_animation.h"

#include "core/facade/settings.h"
#include "ui/video/snapshot_animation_sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

// Stands outside the namespaces because Q_INIT_RESOURCE declares a function that has to be found
// in the global one.
inline void initSnapshotAnimationResources()
{
    Q_INIT_RESOURCE(snapshot_animation);
}

namespace ui::video {

namespace {

constexpr int kShutterMs = 600;
constexpr int kSegments = 5;

// The centre as the number pictures and the shutter take it: computed wide, then truncated.
QPoint centreOf(QRect const& rect)
{
    // QRect's right() is left + width - 1, so a span from 0 to 99 has its centre at 49. The sum is
    // made in 64 bits because two large int coordinates could overflow.
    qint64 const cx = (static_cast<qint64>(rect.left()) + rect.right()) / 2;
    qint64 const cy = (static_cast<qint64>(rect.top()) + rect.bottom()) / 2;
    return QPoint(static_cast<int>(cx), static_cast<int>(cy));
}

// The sound is read once; a file that is not what the player takes leaves it silent.
QByteArray const& shutterSamples()
{
    static QByteArray const samples = [] {
        initSnapshotAnimationResources();
        QFile file(QStringLiteral(":/sounds/snapshot_shutter.wav"));
        QByteArray decoded;
        // If the file does not open or decode, the array stays empty, and the player ignores an
        // empty sound.
        if (file.open(QIODevice::ReadOnly))
            ShutterSoundPlayer::decodeWave(file.readAll(), &decoded);
        return decoded;
    }();
    return samples;
}

} // namespace

struct SnapshotAnimation::Impl
{
    QElapsedTimer clock;
    unsigned int countdown = 0;
    int segments = kSegments;
    // The number whose picture is cached, -1 before the first. Mutable, since the const drawing
    // methods fill the cache.
    mutable int loadedNumber = -1;
    mutable QImage numberImage;
    core::facade::Settings const* settings = nullptr;
    ShutterSoundPlayer* shutter = nullptr;
};

SnapshotAnimation::SnapshotAnimation(unsigned int countdown, core::facade::Settings const* settings,
                                     ShutterSoundPlayer* shutter)
    : d(std::make_unique<Impl>())
{
    initSnapshotAnimationResources();
    // Read when the shutter sounds, not now: the facade outlives every animation of its engine.
    d->settings = settings;
    d->shutter = shutter;
    d->countdown = countdown;
    d->clock.start();
    // Capped so that adding the shutter time below cannot overflow the int that the timer takes.
    int const end = static_cast<int>(std::min<unsigned int>(countdown, INT_MAX - kShutterMs));
    // Precise timers: Qt's default for waits of seconds may fire a few percent early, which would end the shutter
    // before it has opened again and end the countdown on a number still shown.
    QTimer::singleShot(end, Qt::PreciseTimer, this, &SnapshotAnimation::countdownEnded);
    QTimer::singleShot(end, Qt::PreciseTimer, this, &SnapshotAnimation::playShutterSound);
    QTimer::singleShot(end + kShutterMs, Qt::PreciseTimer, this, &SnapshotAnimation::animationFinished);
}

SnapshotAnimation::~SnapshotAnimation() = default;

bool SnapshotAnimation::isFinished() const
{
    // The countdown is widened first, so a value near the unsigned maximum does not wrap when the
    // shutter time is added.
    return d->clock.elapsed() > static_cast<qint64>(d->countdown) + kShutterMs;
}

void SnapshotAnimation::draw(QPainter* painter, QRect const& rect) const
{
    qint64 const t = d->clock.elapsed();
    qint64 const countdown = d->countdown;
    if (t > countdown) {
        // A repaint after the shutter's end is held at 1, the fully open state.
        double const progress = std::min(static_cast<double>(t - countdown) / kShutterMs, 1.0);
        drawCameraShutterAnimation(painter, rect, progress, d->segments);
        return;
    }
    // With a countdown of 3000 and 1200 ms gone, 1.8 s remain: the number is 2 and its opacity 1.8
    // - 2 + 1 = 0.8. A number thus starts opaque and fades out over its second. Exactly at the end
    // the number is 0 and nothing is drawn.
    double const remaining = static_cast<double>(countdown - t) / 1000.0;
    int const number = static_cast<int>(std::ceil(remaining));
    if (number > 0)
        drawBigNumber(painter, rect, number, remaining - number + 1);
}

void SnapshotAnimation::drawBigNumber(QPainter* painter, QRect const& rect, int number, double opacity) const
{
    if (number != d->loadedNumber) {
        d->numberImage =
            QImage(QStringLiteral(":/images/live_video_frame/") + QString::number(number) + QStringLiteral(".png"));
        // Remembered even when no picture was found, so that a missing one is not looked up again
        // on each repaint.
        d->loadedNumber = number;
    }
    if (d->numberImage.isNull())
        return;
    QPoint const centre = centreOf(rect);
    QImage const& image = d->numberImage;
    QPoint const topLeft(centre.x() - (image.width() - 1) / 2, centre.y() - (image.height() - 1) / 2);
    painter->save();
    painter->setOpacity(opacity);
    painter->drawImage(topLeft, image, image.rect());
    painter->restore();
}

void SnapshotAnimation::playShutterSound()
{
    core::facade::Settings const* const settings = d->settings;
    if (!d->shutter || !settings || !settings->isShutterSoundEnabled())
        return;
    d->shutter->play(shutterSamples(), settings->playbackDevice());
}

void drawCameraShutterAnimation(QPainter* painter, QRect const& rect, double progress, int segments)
{
    // Closure rises from 0 to 1 by progress 0.3, holds until 0.7 and falls back to 0 at 1. At 0.15
    // it is 0.5, so the opening's radius is half the longer side.
    double closure = 0;
    if (progress < 0.3)
        closure = progress * 10.0 / 3.0;
    else if (progress <= 0.7)
        closure = 1;
    else
        closure = 10.0 / 3.0 - progress * 10.0 / 3.0;

    int const width = rect.right() - rect.left() + 1;
    int const height = rect.bottom() - rect.top() + 1;
    double const outer = std::max(width, height) * (1 - closure);
    double const inner = 0.99 * outer;
    QPoint const centre = centreOf(rect);
    double const cx = centre.x();
    double const cy = centre.y();

    QPainterPath path;
    // Builds the opening as a ring of curves, each bent outwards by a control point halfway
    // between its ends. With no segments there is no opening and the whole rectangle turns black.
    if (segments > 0) {
        for (int i = 0; i <= segments; ++i) {
            double const angle = 2 * i * 3.14 / segments;
            QPointF const point(cx - std::cos(angle) * outer, cy - std::sin(angle) * outer);
            if (i == 0) {
                path.moveTo(point);
            } else {
                double const middle = angle - 3.14 / segments;
                path.quadTo(QPointF(cx - std::cos(middle) * inner, cy - std::sin(middle) * inner), point);
            }
        }
    }
    // The path keeps its default odd-even fill, so the area covered by both the opening and this
    // rectangle stays clear and the rest of the rectangle is painted black.
    path.addRect(rect.left(), rect.top(), width, height);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawPath(path);
    painter->restore();
}

} // namespace ui::video

#include "moc_snapshot_animation.cpp"
