#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects::vzv1 {

// An object effect of a vzv1 package that plays its "AnimationFiles.xml": the frames fill the effect's movable
// area, each shown for its delay, one step at most per drawn frame. Frames are read from the package when the
// animation reaches them; only the current one is held. Loops whose anchors differ from the first loop's are laid
// against the frame's edges they name instead, at the scale of the frame's width to 640, and the area cannot be
// moved while they play.
//
// Threads: draw runs on the video thread; the pointer operations, drawForUser, setRect, rect, saveSettings and
// updateEffectArea come from the user interface thread at the same time (the stack draws outside its lock). One
// lock of the effect guards what both sides touch (the area, whether a loop with other anchors plays, the current
// frame's size); it is held for the area's own arithmetic only, never while a frame is read, decoded, scaled or
// drawn, and nothing else is called under it. The animation and the frame images are the video thread's alone. The
// visual state is the base class's.
class AnimatedObjectEffect : public AbstractEffect
{
public:
    // Throws the reader's messages, "Failed to parse animation script", or the archive's message for a missing
    // first frame. `configuration` is what saveSettings returned, or empty.
    AnimatedObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration);
    ~AnimatedObjectEffect() override;

    void show() override;
    void hide() override;
    void draw(QImage* image, VideoBoxEffectContext* context) override;
    QByteArray saveSettings() const override;
    void drawForUser(QPainter* painter, QRectF const& previewRect) override;
    void mouseMoveEvent(QPointF const& point) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    misc::CursorShape cursorShape() const override;
    void updateEffectArea(QSize const& frameSize) override;
    void setRect(QRectF const& rect) override;
    QRectF rect() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv1
