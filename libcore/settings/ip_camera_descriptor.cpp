#include "libcore/settings/ip_camera_descriptor.h"

#include <QDataStream>

namespace core::settings {

namespace {

constexpr qint32 kStreamVersion = 3;

bool sameText(QString const& a, QString const& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IPCameraDescriptor::IPCameraDescriptor() = default;

IPCameraDescriptor::IPCameraDescriptor(QString const& name, QString const& url, int timeBufferMs, QString const& login,
                                       QString const& password, bool authorization, QRectF const& croppedRect,
                                       bool streamUsingTCP)
    : name(name), url(url), timeBufferMs(timeBufferMs), login(login), password(password), authorization(authorization),
      streamUsingTCP(streamUsingTCP), croppedRect(croppedRect)
{}

bool IPCameraDescriptor::isValid() const
{
    if (name.isEmpty() || url.isEmpty())
        return false;
    // Written so that a NaN size is refused too.
    if (!(croppedRect.width() > 0) || !(croppedRect.height() > 0))
        return false;
    return !authorization || (!login.isEmpty() && !password.isEmpty());
}

bool IPCameraDescriptor::operator==(IPCameraDescriptor const& other) const
{
    return sameText(name, other.name) && sameText(url, other.url) && sameText(login, other.login) &&
           sameText(password, other.password) && authorization == other.authorization;
}

bool IPCameraDescriptor::operator!=(IPCameraDescriptor const& other) const
{
    return !(*this == other);
}

QRectF IPCameraDescriptor::defaultCroppedRect()
{
    return QRectF(0.0, 0.0, 1.0, 1.0);
}

void registerIPCameraDescriptorMetaType()
{
    qRegisterMetaType<IPCameraDescriptor>("core::settings::IPCameraDescriptor");
    qRegisterMetaTypeStreamOperators<IPCameraDescriptor>("core::settings::IPCameraDescriptor");
}

QDataStream& operator<<(QDataStream& stream, IPCameraDescriptor const& descriptor)
{
    stream << kStreamVersion << descriptor.name << descriptor.url << descriptor.authorization << descriptor.login
           << descriptor.password << qint32(descriptor.timeBufferMs) << descriptor.croppedRect;
    return stream;
}

QDataStream& operator>>(QDataStream& stream, IPCameraDescriptor& descriptor)
{
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok || version < 1 || version > kStreamVersion) {
        descriptor = IPCameraDescriptor();
        return stream;
    }
    // Read into a copy, so that a stream cut short cannot leave a half-read camera behind.
    IPCameraDescriptor read = descriptor;
    stream >> read.name >> read.url >> read.authorization >> read.login >> read.password;
    if (version >= 2) {
        qint32 timeBufferMs = 0;
        stream >> timeBufferMs;
        read.timeBufferMs = timeBufferMs;
    }
    if (version >= 3)
        stream >> read.croppedRect;
    descriptor = stream.status() == QDataStream::Ok ? read : IPCameraDescriptor();
    return stream;
}

} // namespace core::settings
