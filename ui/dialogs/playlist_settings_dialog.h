#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs {

// How a layer's playlist plays: the items' common duration, the transition between items and its speed. Every
// change applies to the layer's playlist at once, so the dialog has nothing to apply and its result means nothing. The
// layer is named by the layers facade's ID.
class PlaylistSettingsDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // The facades must not be null, and the ID must name a living layer.
    PlaylistSettingsDialog(core::facade::Facades* core, int layerId);
    ~PlaylistSettingsDialog() override;

    // Shows the dialog for the layer and returns once it has closed; false, with nothing shown, without facades or
    // for a layer gone.
    static bool showFor(core::facade::Facades* core, int layerId);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
