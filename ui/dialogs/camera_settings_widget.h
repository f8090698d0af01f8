#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Cameras;
}

namespace ui::dialogs {

// The camera section of a source's properties: the camera's sync offset above its format section, both acting on
// the camera of that name and storing each change at once.
class CameraSettingsWidget : public QWidget
{
    Q_OBJECT

public:
    CameraSettingsWidget(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent = nullptr);
    ~CameraSettingsWidget() override;

    // The camera offered no format (not connected, or none reported).
    bool isEmpty() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
