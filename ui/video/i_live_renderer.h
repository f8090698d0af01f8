#pragma once

class QColor;
class QWidget;

namespace ui::video {

// What the window asks of a live preview, whichever way it reaches the screen (OpenGL or the painter): a
// snapshot with its countdown, the colour round the picture and the widget to lay out.
class ILiveRenderer
{
public:
    virtual ~ILiveRenderer() = default;
    // Starts the snapshot countdown and shutter over the picture.
    virtual void takeSnapshot() = 0;
    // The colour of the bars round the picture.
    virtual void setBackgroundColor(QColor const& color) = 0;
    // The preview's own widget, to place in layouts, show, hide, enable and disable.
    virtual QWidget* widget() = 0;
};

} // namespace ui::video
