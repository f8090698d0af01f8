#pragma once

#include "libcore/settings/ip_camera_descriptor.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Sources;
}

namespace ui::settings::view::ip_camera {

// The form of one IP camera: name, stream address (with a search for ONVIF cameras), buffering time, an optional
// login and whether to stream over TCP. It stores nothing itself: editingDone() comes once the input is valid,
// and the owner reads the result with desc(); wrong fields show the error look and nothing is signalled.
//
// An address typed or pasted with a login in it ("rtsp://user:secret@host/") loses it to the login form, with
// "Access required" ticked, so that a password never sits in the stored address.
class Editor : public QWidget
{
    Q_OBJECT

public:
    // The sources facade gives the other cameras' names and runs the search; without it the search button does
    // nothing and every name is free.
    Editor(core::facade::Sources* sources, core::settings::IPCameraDescriptor const& camera, QWidget* parent = nullptr);
    ~Editor() override;

    // True for an editor opened over a camera with no name, address, login and password: a new one.
    bool isCreating() const;
    // What the fields say. The crop and store id are not the form's: they come back at their defaults, and the
    // owner keeps the stored ones.
    core::settings::IPCameraDescriptor desc() const;

public slots:
    // An address chosen in the search popup: it goes into the address field and the popup closes.
    void onUrlClicked(QString const& address);

signals:
    void editingDone();
    void canceled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings::view::ip_camera
