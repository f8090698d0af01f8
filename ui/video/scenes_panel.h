#pragma once

#include "ui/services.h"

#include <QWidget>

#include <vector>

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::video {

// The panel under the live view: the scene strip on the theme's middle background, and the hotkeys that step
// the live scene to the previous or next one (cut or transition) and mute the scene being edited. The hotkeys
// stay bound while the panel is hidden. The hotkeys, and the strip's, register with the manager it is given; without
// one (null) no key reaches the panel.
class ScenesPanel : public QWidget
{
    Q_OBJECT

public:
    // The services go to the scene tiles.
    ScenesPanel(core::facade::Facades* core, Services const& services, QWidget* parent);
    ~ScenesPanel() override;

private:
    class Impl;
    Impl* d;
};

// The scene next to the current one among the scenes of `ids` (slot order, below 0 for an empty slot), wrapping
// round at both ends; from an id that is not among them next gives the first and previous the last. -1 when
// there are no scenes.
int neighbourBoxID(std::vector<int> const& ids, int current, bool next);

} // namespace ui::video
