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
//
// A press and release at one place is a click: it selects the topmost object under the pointer in the box that
// took it, else the layer there, and asks for the context menu over a layer with nothing to play. A right click
// over a layer with no object under the pointer selects that layer and asks for the menu too. The selection goes
// to the object controller of the core's box collection.
//
// UI thread only; no locks.
class MouseManager : public IMouseManager
{
    Q_OBJECT

public:
    // What a click does beyond the plain selection at the release; the build's own choice unless given.
    struct ClickFeatures
    {
        // The selection happens at the press, in the normal mode only, instead of at the release.
        bool selectObjectByPress = false;
        // A selection also starts the editing of what it selects; a press on nothing ends it.
        bool editObjectByPress = false;
    };

    // Takes the click features of this build (core::feature::manager()).
    explicit MouseManager(ICore* core);
    MouseManager(ICore* core, ClickFeatures features);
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
