#pragma once

#include "libcore/settings/types/source_type.h"

#include <QWidget>

#include <memory>

class QEvent;

namespace core::facade {
class Facades;
}

namespace ui::dialogs {

class CameraPreviewWidget;

// The page of the source properties dialog for the source a layer plays: its live picture with the crop rectangle,
// "Reset Crop" and "Apply Crop", and for a camera the check box that shares the crop with every layer showing the
// camera, above the place of the camera's own settings. Nothing is applied when it closes: a rectangle not applied
// is dropped.
class SourceSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    // The layer is named by the Layers facade's ID and must play a source (Layers::cropSource answers).
    SourceSettingsWidget(core::facade::Facades* core, int layerId, QWidget* parent = nullptr);
    ~SourceSettingsWidget() override;

    // True unless the source is a camera whose settings list a capture format. The camera's settings have no
    // section on this page yet, so that a camera's page is empty too.
    bool isEmpty() const;
    core::video::source::info::Type type() const;

    CameraPreviewWidget* preview() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
