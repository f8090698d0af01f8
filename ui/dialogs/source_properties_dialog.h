#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::dialogs {

// The properties of the source a layer plays: its crop and its settings pages. The layer is named by the Layers
// facade's ID.
class SourcePropertiesDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    SourcePropertiesDialog(core::facade::Facades* core, int layerId);
    ~SourcePropertiesDialog() override;

    // True when there is no settings page to show.
    bool isEmpty() const;
    int layerId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
