#pragma once

#include <QObject>

#include <memory>

class QPainter;
class QRect;

namespace core::facade {
class Settings;
}

namespace ui::video {

class ShutterSoundPlayer;

// The countdown of big numbers and the camera shutter shown over the live picture while a snapshot is taken. The
// owner draws it on every repaint and deletes it once animationFinished() came; the picture itself is taken by the
// engine's snapshotter.
class SnapshotAnimation : public QObject
{
    Q_OBJECT

public:
    // The countdown in milliseconds; the shutter follows it for 600 milliseconds. The shutter sound follows the
    // snapshot settings of the facade and is played on the player, which outlives the animation; without either it
    // stays silent.
    SnapshotAnimation(unsigned int countdown, core::facade::Settings const* settings, ShutterSoundPlayer* shutter);
    ~SnapshotAnimation() override;

    bool isFinished() const;
    void draw(QPainter* painter, QRect const& rect) const;
    void drawBigNumber(QPainter* painter, QRect const& rect, int number, double opacity) const;

signals:
    void animationFinished();
    void countdownEnded();

public slots:
    // Plays the shutter sound when the snapshot settings have it switched on.
    void playShutterSound();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The shutter at a progress from 0 (open) over closed (0.3 to 0.7) to 1 (open again), its opening made of the given
// number of curved segments.
void drawCameraShutterAnimation(QPainter* painter, QRect const& rect, double progress, int segments);

} // namespace ui::video
