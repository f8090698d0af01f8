#pragma once

#include "libcore/settings/ip_camera_descriptor.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

namespace core::settings {

// The user's IP cameras, in the user's order, kept as the object list "ip_cameras" of the settings store's root.
// Every change rewrites the whole list, so the cameras' store ids change with each one. A change the store
// cannot keep is undone in memory, reported by the result where there is one, and signals nothing.
class IPCamera : public QObject
{
    Q_OBJECT

public:
    IPCamera();
    ~IPCamera() override;

    QStringList cameraNames() const;
    QList<IPCameraDescriptor> cameras() const;
    // The first camera of that exact name; a default descriptor when there is none.
    IPCameraDescriptor camera(QString const& name) const;
    bool isCameraExists(QString const& name) const;

    // False for an invalid descriptor or a name already in the list.
    bool addCamera(IPCameraDescriptor const& descriptor);
    // Removes every camera of that name; signals also when there was none.
    void removeCamera(QString const& name);
    // Overwrites the first camera called oldName; false when the descriptor is invalid or there is no such
    // camera. The new name is not checked against the other cameras.
    bool changeCameraDescriptor(QString const& oldName, IPCameraDescriptor const& descriptor);
    // Takes the list as it is, without validation.
    void setCameras(QList<IPCameraDescriptor> const& cameras);

    QRectF croppedRectForCamera(QString const& name) const;
    // Writes only the crop of that camera, without a signal; false when there is no such camera or the crop
    // could not be stored.
    bool setCroppedRectForCamera(QString const& name, QRectF const& rect);

signals:
    void camerasListChanged();
    void cameraAdded(QString const& name);
    void cameraRemoved(QString const& name);
    void cameraChanged(QString const& oldName, QString const& newName);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
