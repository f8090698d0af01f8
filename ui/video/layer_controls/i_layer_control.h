#pragma once

namespace ui::video {

// One overlay control over a single layer of the live view: the lock button, the movie, PDF and presentation
// panels, the camera and phone controls. The layer controls manager keeps one control of each kind for every layer
// of the shown scene, bound by position, and tells each whether the pointer is over its layer.
//
// A layer is named by its ID of the Layers facade; 0 binds no layer, and an unbound control hides. The layer's
// geometry is normalised to the scene's picture (0 to 1 on both axes); a control maps it to pixels of its parent,
// the manager, which covers the picture.
//
// Every implementer derives from QWidget first and from this interface second; the manager reaches a control's
// widget by a dynamic cast. Interface thread only.
class ILayerControl
{
public:
    virtual ~ILayerControl() = default;

    // Binds the control to a layer; 0 unbinds it.
    virtual void setLayer(int layerId) = 0;
    virtual int layer() const = 0;
    // Places the control again from its layer's rectangle and its parent's size.
    virtual void updatePosition() = 0;
    // Whether the pointer is over the control's layer.
    virtual void setMouseOverLayer(bool over) = 0;
};

} // namespace ui::video
