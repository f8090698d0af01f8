#pragma once

#include "ui/services.h"

#include <QPoint>
#include <QRect>

#include <memory>

class QPainter;
class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::video {

class ShutterSoundPlayer;

// What makes the live preview interactive and annotated: the overlay widgets exactly over the picture (mouse area,
// drop area), the add-source marks of empty layers, the boxes' editing decorations, the snapshot animation and
// the stream posters, the preview's context menu, and copying, pasting and removing layers from the keyboard.
//
// The preview widget owns it and calls it from its paint and input handlers; it lives as long as that widget.
class LiveControls
{
public:
    // With the hidden features' layer mute disabled the menu offers no "Mute layer" (null disables nothing); the
    // services go to the source menu and the drop area too. Snapshots sound their shutter on the services' player
    // (none: silent).
    LiveControls(core::facade::Facades* core, Services const& services, QWidget* preview);
    ~LiveControls();

    LiveControls(LiveControls const&) = delete;
    LiveControls& operator=(LiveControls const&) = delete;

    // Runs the countdown and shutter animation over the picture.
    void handleSnapshot();
    // The picture rectangle in the preview widget's coordinates.
    void updateGeometry(QRect const& picture);
    void retranslateUI();
    // `mouse` is the last pointer position in preview coordinates; `underMouse` whether the preview has it.
    void drawControls(QPainter* painter, QPoint mouse, bool underMouse) const;
    // The previews switch it on while shown and off while hidden.
    void enableContextMenu(bool enabled);
    // Ends the editing of the selected layer or object.
    void handleClickOff();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::video
