#pragma once

namespace core::facade {
class Facades;
}

namespace ui::video::playlist {

// Loads a whole playlist from, or saves it to, a playlist file (".mpl4") chosen in the system's file dialog, which
// starts in the folder of the last file opened or saved. The file holds the playlist's own serialisation and
// nothing else. The playlist is the layer's of that ID in the layers facade.
class LoadSavePlaylistDialog
{
public:
    // True when the user chose a file, false when the dialog was cancelled. A file that cannot be read as a
    // playlist leaves the playlist as it was, is reported to the user and its folder is not remembered; the
    // result is true still, since a file was chosen. A layer gone by then is reported the same way.
    bool execLoad(core::facade::Facades* core, int layerId);
    // The same for writing; a file that cannot be written is reported and its folder not remembered, and a
    // playlist file already there is kept whole.
    bool execSave(core::facade::Facades* core, int layerId);
};

} // namespace ui::video::playlist
