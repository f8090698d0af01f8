#pragma once

#include "libcore/video/effects/abstract_effect.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace core::video::effects::vzv1 {

// An object effect of a vzv1 package without an animation script: it cycles through the pictures of the package's
// "640x480/" folder (else "352x288/"), one every 50 ms at most, each drawn at the scale of the frame's width to the
// folder's width. The movable area only gives the place; its size follows the picture. All pictures are decoded
// once at creation; members that do not decode (a folder entry) are left out.
//
// Threads: draw runs on the video thread while the pointer operations, setRect, rect, saveSettings and
// updateEffectArea come from the user interface thread. One lock of the effect guards the area and the picture
// index, held for their own arithmetic only, never while a picture is drawn; the pictures do not change after
// construction.
class SimpleObjectEffect : public AbstractEffect
{
public:
    // Throws the reader's messages, or "Did not find effect images" when neither folder holds a picture.
    SimpleObjectEffect(EffectHash const& hash, QString const& path, QByteArray const& configuration);
    ~SimpleObjectEffect() override;

    void draw(QImage* image, VideoBoxEffectContext* context) override;
    QByteArray saveSettings() const override;
    void mouseMoveEvent(QPointF const& point) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;
    void updateEffectArea(QSize const& frameSize) override;
    void setRect(QRectF const& rect) override;
    QRectF rect() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::effects::vzv1
