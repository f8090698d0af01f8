#pragma once

#include "ui/tools/virtual_background/backgrounds/splitted_list_items.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::virtual_background::backgrounds {

// Keeps the selected marks of the image and video entries in step with the virtual background of the selected
// layer: "No Background" in the blur mode, "Transparent" in the replace mode without a file, a file's entry in the
// replace mode with exactly its path; whether the virtual background is on does not count, and the downloads are
// never marked. With no layer selected the marks stay as they are. Interface thread only.
class SelectedListItemWatcher
{
public:
    // The facades are not owned and outlive the watcher.
    explicit SelectedListItemWatcher(core::facade::Facades* facades);
    ~SelectedListItemWatcher();
    SelectedListItemWatcher(SelectedListItemWatcher const&) = delete;
    SelectedListItemWatcher& operator=(SelectedListItemWatcher const&) = delete;

    // The lists now shown; entries no longer among them keep the mark they had.
    void setItems(SplittedListItems items);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::virtual_background::backgrounds
