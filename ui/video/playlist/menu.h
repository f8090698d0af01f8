#pragma once

#include <memory>

class QPoint;
class QWidget;

namespace core::facade {
class Facades;
}

namespace ui::video::playlist {

// The context menu of one playlist item: the properties of the item's layer, the display duration of the whole
// playlist and of the item, the colour of a colour source, the folder of a file, the address of a web video. The
// item is named by the layers facade's layer ID and the playlist's item ID. Made for one showing: the caller
// constructs it, calls exec and destroys it.
class Menu
{
public:
    // The parent is not owned; the menu itself is built without one.
    Menu(core::facade::Facades* core, int layerId, int itemId, QWidget* parent);
    ~Menu();
    Menu(Menu const&) = delete;
    Menu& operator=(Menu const&) = delete;

    // Builds the entries that apply to the item and shows them at the screen point; returns once the menu has
    // closed and the chosen entry has done its work. A menu without entries, or for an item no longer listed, is not
    // shown.
    void exec(QPoint const& point);

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

// Opens the source properties dialog of the layer and returns once it has closed; nothing without facades or for a
// layer gone.
void showSourceProperties(core::facade::Facades* core, int layerId);

} // namespace ui::video::playlist
