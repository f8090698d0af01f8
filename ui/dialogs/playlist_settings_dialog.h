#pragma once

#include "ui/common/dialog_widget.h"

#include <QSharedPointer>

#include <memory>

namespace core::video::layer {
class ILayer;
}

namespace ui::dialogs {

// How a layer's playlist plays: the items' common duration, the transition between items and its speed. Every
// change applies to the layer's player at once, so the dialog has nothing to apply and its result means nothing.
class PlaylistSettingsDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    // The layer must not be null.
    explicit PlaylistSettingsDialog(QSharedPointer<core::video::layer::ILayer> layer);
    ~PlaylistSettingsDialog() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
