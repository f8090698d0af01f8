#pragma once

#include <QMetaType>
#include <QRectF>
#include <QString>

class QDataStream;

namespace core::settings {

// One IP camera the user has set up. Cameras are found by their exact name; the rest says how to reach the
// stream and which part of its picture to show.
struct IPCameraDescriptor
{
    IPCameraDescriptor();
    IPCameraDescriptor(QString const& name, QString const& url, int timeBufferMs, QString const& login,
                       QString const& password, bool authorization, QRectF const& croppedRect, bool streamUsingTCP);

    // A name and an address, a crop of some area, and credentials when the camera asks for them.
    bool isValid() const;

    // Two descriptors of the same camera: name, address and credentials compared without regard to case,
    // authorization exactly; store id, buffering, transport and crop do not count.
    bool operator==(IPCameraDescriptor const& other) const;
    bool operator!=(IPCameraDescriptor const& other) const;

    // The full frame, in normalised coordinates.
    static QRectF defaultCroppedRect();

    int id = -1;
    QString name;
    QString url;
    int timeBufferMs = 1000;
    QString login;
    QString password;
    bool authorization = false;
    bool streamUsingTCP = false;
    QRectF croppedRect = defaultCroppedRect();
};

// Makes the descriptor known to QVariant under "core::settings::IPCameraDescriptor", with its stream form.
// Safe to call more than once.
void registerIPCameraDescriptorMetaType();

// Stream form, version 3: name, url, authorization, login, password, buffering time, crop. The store id and the
// transport are not part of it. Reading takes versions 1 to 3; versions 1 and 2 leave the fields they lack as
// they were. Another version, or a stream that ends early, leaves a default descriptor.
QDataStream& operator<<(QDataStream& stream, IPCameraDescriptor const& descriptor);
QDataStream& operator>>(QDataStream& stream, IPCameraDescriptor& descriptor);

} // namespace core::settings

Q_DECLARE_METATYPE(core::settings::IPCameraDescriptor)
