#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Cameras;
}

namespace ui::dialogs {

// The section of a camera's settings in which the user chooses how the camera is opened: in its automatic format,
// or in a chosen pixel format, resolution and frame rate, and whether the program may hold the camera in that
// format. The choices are those the camera offered when the section was made; every change is stored for that
// camera at once and the camera reopened in it. A stored format the camera does not offer is shown with disabled
// choices. The section follows the format the camera actually runs in.
//
// Made without the cameras' facade (null), or for a camera that is not open, the section is empty.
class CameraFormatWidget : public QWidget
{
    Q_OBJECT

public:
    CameraFormatWidget(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent = nullptr);
    ~CameraFormatWidget() override;

    // The camera offered no format: it is not connected, or reported none.
    bool isEmpty() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs
