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
// pointer from the layer's frames, shows it under the pointer and emits it on a left click. Mouse events and
// drawing come on the UI thread, frames on the thread that composes the layer.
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

    void updateColor(QImage* image);
    void updateColor(std::shared_ptr<core::media::IVideoSample> const& frame);

signals:
    void colorPicked(QColor const& color);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::chromakey
