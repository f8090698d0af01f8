#pragma once

#include "libcore/settings/ip_camera_descriptor.h"

#include <QWidget>

#include <memory>

namespace core::facade {
class Sources;
}

namespace ui::settings::view::ip_camera {

// The IP camera page's list: the help link, one row per stored camera (or a notice when there is none) and the
// Add button. The rows are made anew from the stored list whenever it changes; a row's delete button removes its
// camera at once.
class MainState : public QWidget
{
    Q_OBJECT

public:
    explicit MainState(core::facade::Sources* sources, QWidget* parent = nullptr);
    ~MainState() override;

signals:
    void newIpCameraRequested();
    void editIpCameraRequested(core::settings::IPCameraDescriptor const& camera);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::ip_camera
