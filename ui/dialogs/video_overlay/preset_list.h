#pragma once

#include "ui/services.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::video {
class Box;
}

namespace ui::dialogs::video_overlay {

// The Overlay Mode strip's presets list: "Presets" over a scrolled column of the scene tiles of the main window's
// scenes panel, one per slot of the strip, the empty slot after the scenes included, each 156 by 86 points and
// working on its own (cut, menu, buttons). Every addition, removal or reorder of the scenes rebuilds all the tiles
// once, after the change; the old tiles are deleted later.
//
// Without facades it shows the title alone. Interface thread only; the facades and the services outlive it.
class PresetList : public QWidget
{
    Q_OBJECT

public:
    PresetList(core::facade::Facades* core, ui::Services const& services, QWidget* parent = nullptr);
    ~PresetList() override;

    // The tiles now, in slot order; how many times they were built.
    QList<ui::video::Box*> tiles() const;
    int rebuildCount() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay
