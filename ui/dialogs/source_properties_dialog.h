#pragma once

#include "ui/common/dialog_widget.h"

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}

namespace ui::dialogs {

class SourceSettingsWidget;

// The properties of the source a layer plays: its live picture with the crop editor and, for a camera, the camera's
// settings. While it is open the layer's player stays on the item it plays. The layer is named by the Layers facade's
// ID; for a layer gone or one that plays no source the dialog has no page and is empty.
class SourcePropertiesDialog : public ui::common::DialogWidget
{
    Q_OBJECT

public:
    SourcePropertiesDialog(core::facade::Facades* core, int layerId);
    ~SourcePropertiesDialog() override;

    // True unless the source is a camera whose settings list a capture format; true without a page.
    bool isEmpty() const;
    int layerId() const;
    QString title() const;
    // Null without a page.
    SourceSettingsWidget* page() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
