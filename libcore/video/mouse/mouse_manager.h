#pragma once

#include "libcore/video/mouse/i_mouse_manager.h"

#include <memory>

namespace core::video {
class ICore;
}

namespace core::video::box {
class IBox;
}

namespace core::video::mouse {

// Routes the preview's events to two boxes: the global box and the box currently shown. In the normal mode the
// global box is asked first, unless the current box holds a capture; in every other mode the current box is. The
// second box is asked only when the first did not take the event. Events are dropped until a current box is set.
// UI thread only.
class MouseManager : public IMouseManager
{
    Q_OBJECT

public:
    explicit MouseManager(ICore* core);
    ~MouseManager() override;

    // The boxes are not owned; their mice are held while they are set.
    void setGlobalBox(box::IBox* box);
    void setCurrentBox(box::IBox* box);

    void enter() override;
    void leave() override;
    void move(QPointF const& position, QFlags<Qt::KeyboardModifier> modifiers) override;
    void pressLeftButton(QPointF const& position) override;
    void releaseLeftButton(QPointF const& position) override;
    void pressRightButton(QPointF const& position) override;
    void releaseRightButton(QPointF const& position) override;
    void mouseWheel(QPointF const& position, int delta, QFlags<Qt::KeyboardModifier> modifiers) override;
    Mode mouseMode() const override;
    // Emits mouseModeChanged when the mode changes.
    void setMouseMode(Mode const& mode) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::mouse
