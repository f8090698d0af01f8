#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects::vzv2 {

// The animated GIF or WebP picture of a vzv2 package, placed in an area the user moves and resizes; every showing
// starts at the first frame. It keeps the size its package designed on its canvas, in units of the frame height.
// A package that declares no "gif" or "webp" animation gives an effect that draws nothing but can still be moved.
//
// Threads: draw runs on the video thread; the pointer operations, drawForUser, setRect and show/hide come from the
// thread that edits the stack; updateEffectArea and saveSettings from the stack. The area and the frame aspect it
// was last fitted to are guarded by the effect's own area lock, a leaf held only while the area is read or changed.
// The animation is asked for frames on the video thread only; show only sets its atomic restart request.
class AnimatedObjectEffect : public AbstractEffect
{
public:
    // Throws std::runtime_error for a damaged "properties.json", a declared animation without "images/main/"
    // picture, or an archive that does not open.
    AnimatedObjectEffect(EffectHash const& hash, QString path, QByteArray settings);
    ~AnimatedObjectEffect() override;

    void show() override;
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

} // namespace core::video::effects::vzv2
