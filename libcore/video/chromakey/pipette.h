#pragma once

#include "libcore/misc/cursor.h"

#include <QObject>

#include <memory>

class QColor;
class QImage;
class QPainter;
class QPointF;
class QRectF;

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::chromakey {

// The colour picker of the chroma-key set-up: follows the mouse over a layer, samples the colour under the
// pointer from the layer's frames, shows it under the pointer and emits it on a left click. While enabled it holds
// the scenes' mouse mode at PickingKeyColor, so that a press on the preview reaches the layer rather than the
// scene's other tools; it gives the mode back only while it still holds that value.
//
// Threads: mouse events, drawing, setEnabled and the signal on the UI thread; updateColor on the thread that
// composes the layer (for texture frames with its OpenGL context current). One mutex guards the position and the
// colour and is held only to copy them, never while a pixel is read back from the GPU; a second one serializes
// the texture read-backs through the pixel downloader, and is taken before the first when both are held. The
// signal is emitted with neither held.
class Pipette : public QObject
{
    Q_OBJECT

public:
    explicit Pipette(core::video::ICore* core);
    ~Pipette() override;

    void setEnabled(bool enabled);
    bool isEnabled() const;
    core::misc::CursorShape cursorShape() const;

    void mouseEnterEvent();
    void mouseLeaveEvent();
    // The position is relative to the layer: 0..1 across its width and height.
    void mouseMoveEvent(QPointF const& position);
    // True when the press was taken (the pipette is enabled).
    bool mouseLeftButtonPressEvent(QPointF const& position);
    void mouseLeftButtonReleaseEvent(QPointF const& position);

    void drawForUser(QPainter* painter, QRectF const& rect) const;

    // The colour under the pointer, from a picture or from a frame; a texture frame is read back through the
    // pixel downloader of the engine's UI render context when that context is GPU-accelerated.
    void updateColor(QImage* image);
    void updateColor(std::shared_ptr<core::media::IVideoSample> const& frame);

signals:
    void colorPicked(QColor const& color);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey
