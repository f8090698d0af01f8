#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects::vzv2 {

// The still picture of a vzv2 package over the box's picture: placed in an area the user moves and resizes, always
// with the picture's own proportions, or stretched over the whole frame. A package of kind "object" without
// "properties.json" is a full-frame one too.
//
// Threads: draw runs on the video thread; the pointer operations, drawForUser, setRect and show/hide come from the
// thread that edits the stack; updateEffectArea and saveSettings from the stack. The area and the frame aspect it
// was last fitted to are guarded by the effect's own area lock, a leaf held only while the area is read or changed
// (never while another lock is taken or an effect is called). The scaled picture belongs to draw alone.
class ObjectEffect : public AbstractEffect
{
public:
    // Throws std::runtime_error for a package without "images/main/" picture, with a damaged "properties.json", or
    // whose archive does not open.
    ObjectEffect(EffectHash const& hash, QString path, bool fullscreen, QByteArray settings);
    ~ObjectEffect() override;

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
