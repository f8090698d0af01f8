#pragma once

#include "libcore/video/mouse/handler.h"

#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::text {

// Waits, above every other handler of a box, for the user to click where a new text goes. It claims every move,
// so the position it reports is where the pointer last was; the box places the next text there. UI thread only.
class TextCreation : public mouse::Handler
{
public:
    // The engine is not owned.
    explicit TextCreation(ICore* core);
    ~TextCreation() override;

    // The last position the pointer was seen at, in the box's relative coordinates; (0, 0) before any move.
    QPointF position() const;

    misc::CursorShape cursorShape() const override;
    bool mouseMoveEvent(QPointF const& point, QFlags<Qt::KeyboardModifier> modifiers) override;
    bool mouseLeftButtonPressEvent(QPointF const& point) override;
    void mouseLeftButtonReleaseEvent(QPointF const& point) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::text
