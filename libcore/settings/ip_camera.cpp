#include "libcore/settings/ip_camera.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/settings/detail/log.h"
#include "libcore/settings/detail/value_writes.h"
#include "libcore/settings/secrets.h"

#include <QTextStream>
#include <QVector>

namespace core::settings {

namespace {

QString const kList = QStringLiteral("ip_cameras");
QString const kUrl = QStringLiteral("url");
QString const kName = QStringLiteral("name");
QString const kTimeBuffer = QStringLiteral("time_buffer_ms");
QString const kLogin = QStringLiteral("login");
QString const kPassword = QStringLiteral("password");
QString const kAuthorization = QStringLiteral("authorization");
QString const kTcp = QStringLiteral("streamUsingTCP");
QString const kCroppedRect = QStringLiteral("croppedRect");

constexpr int kDefaultTimeBufferMs = 1000;

// Earlier stores kept the password as the hexadecimal text of its UTF-8 bytes.
QString passwordFromHex(QByteArray const& hex)
{
    QByteArray bytes = QByteArray::fromHex(hex);
    int const zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QString passwordFromStore(QVariant const& stored, QString const& camera)
{
    QByteArray const bytes = stored.toByteArray();
    if (!isProtectedSecret(bytes))
        return passwordFromHex(bytes);
    if (auto secret = unprotectSecret(bytes))
        return *secret;
    detail::logError(VZ_HERE, QStringLiteral("The stored password of the IP camera \"%1\" cannot be read").arg(camera));
    return QString();
}

// Reads or writes one camera's object; lives only for that one load or save.
class DescriptorSettingsObject : public core::AppSettingsObject
{
public:
    explicit DescriptorSettingsObject(IPCameraDescriptor& descriptor) : m_descriptor(descriptor) {}

    void loadFromSettings() override
    {
        m_descriptor.url = getValue(kUrl, QString()).toString();
        m_descriptor.name = getValue(kName, QString()).toString();
        m_descriptor.timeBufferMs = getValue(kTimeBuffer, kDefaultTimeBufferMs).toInt();
        m_descriptor.login = getValue(kLogin, QString()).toString();
        m_descriptor.password = passwordFromStore(getValue(kPassword, QByteArray()), m_descriptor.name);
        m_descriptor.authorization = getValue(kAuthorization, false).toBool();
        m_descriptor.streamUsingTCP = getValue(kTcp, false).toBool();
        QRectF const rect = getValue(kCroppedRect, IPCameraDescriptor::defaultCroppedRect()).toRectF();
        m_descriptor.croppedRect =
            rect.width() > 0 && rect.height() > 0 ? rect : IPCameraDescriptor::defaultCroppedRect();
        m_descriptor.id = ID();
    }

    bool saveToSettings(bool full) override
    {
        m_descriptor.id = ID();
        if (!full)
            return true;
        if (!(setValue(kUrl, m_descriptor.url) && setValue(kName, m_descriptor.name) &&
              setValue(kLogin, m_descriptor.login)))
            return false;
        if (m_descriptor.timeBufferMs != kDefaultTimeBufferMs && !setValue(kTimeBuffer, m_descriptor.timeBufferMs))
            return false;
        QByteArray const password = protectSecret(m_descriptor.password);
        // Never fall back to the clear text when the secret cannot be protected.
        if (!m_descriptor.password.isEmpty() && password.isEmpty())
            return false;
        return setValue(kPassword, password) && setValue(kAuthorization, m_descriptor.authorization) &&
               setValue(kTcp, m_descriptor.streamUsingTCP) && setValue(kCroppedRect, m_descriptor.croppedRect);
    }

private:
    IPCameraDescriptor& m_descriptor;
};

} // namespace

struct IPCamera::Impl : private core::AppSettingsObject
{
    explicit Impl(IPCamera* q) : q(q)
    {
        registerIPCameraDescriptorMetaType();
        // The cameras hang under the store's root itself.
        load(0);
    }

    // Rewrites the store from the list. When the store cannot keep it, the previous list comes back, so that
    // memory never shows cameras, or ids, the store does not hold.
    bool store(QList<IPCameraDescriptor> previous)
    {
        if (save(true))
            return true;
        detail::logError(VZ_HERE,
                         QStringLiteral("The IP camera list could not be stored; it keeps its previous cameras"));
        cameras = std::move(previous);
        return false;
    }

    int indexOf(QString const& name) const
    {
        for (int i = 0; i < cameras.size(); ++i) {
            if (cameras[i].name == name)
                return i;
        }
        return -1;
    }

    IPCamera* const q;
    QList<IPCameraDescriptor> cameras;

private:
    void loadFromSettings() override
    {
        for (int const id : getObjectsID(kList)) {
            if (id < 0)
                continue;
            IPCameraDescriptor descriptor;
            DescriptorSettingsObject object(descriptor);
            object.load(id);
            cameras.append(descriptor);
        }
    }

    bool saveToSettings(bool full) override
    {
        TransactionGuard guard;
        if (!guard.isOpen())
            return false;
        QVector<int> replaced;
        for (int const id : getObjectsID(kList)) {
            if (id >= 0)
                replaced.append(id);
        }
        QVector<int> ids;
        for (auto& camera : cameras) {
            DescriptorSettingsObject object(camera);
            if (!object.save(full))
                return false;
            ids.append(camera.id);
        }
        // The root also holds the store's other unlinked objects (made but not linked yet, or being moved), so
        // the link does not delete; only the cameras' previous objects go.
        if (!setObjectsID(kList, ids, false) || !deleteObjects(replaced))
            return false;
        return guard.commit();
    }
};

IPCamera::IPCamera() : d(std::make_unique<Impl>(this)) {}

IPCamera::~IPCamera() = default;

QStringList IPCamera::cameraNames() const
{
    QStringList names;
    for (auto const& camera : d->cameras)
        names.append(camera.name);
    return names;
}

QList<IPCameraDescriptor> IPCamera::cameras() const
{
    return d->cameras;
}

IPCameraDescriptor IPCamera::camera(QString const& name) const
{
    int const index = d->indexOf(name);
    return index >= 0 ? d->cameras[index] : IPCameraDescriptor();
}

bool IPCamera::isCameraExists(QString const& name) const
{
    return d->indexOf(name) >= 0;
}

bool IPCamera::addCamera(IPCameraDescriptor const& descriptor)
{
    if (!descriptor.isValid() || d->indexOf(descriptor.name) >= 0)
        return false;
    auto previous = d->cameras;
    d->cameras.append(descriptor);
    if (!d->store(std::move(previous)))
        return false;
    emit camerasListChanged();
    emit cameraAdded(descriptor.name);
    return true;
}

void IPCamera::removeCamera(QString const& name)
{
    auto previous = d->cameras;
    for (int i = d->cameras.size() - 1; i >= 0; --i) {
        if (d->cameras[i].name == name)
            d->cameras.removeAt(i);
    }
    if (!d->store(std::move(previous)))
        return;
    emit camerasListChanged();
    emit cameraRemoved(name);
}

bool IPCamera::changeCameraDescriptor(QString const& oldName, IPCameraDescriptor const& descriptor)
{
    if (!descriptor.isValid())
        return false;
    int const index = d->indexOf(oldName);
    if (index < 0)
        return false;
    auto previous = d->cameras;
    d->cameras[index] = descriptor;
    if (!d->store(std::move(previous)))
        return false;
    emit camerasListChanged();
    emit cameraChanged(oldName, descriptor.name);
    return true;
}

void IPCamera::setCameras(QList<IPCameraDescriptor> const& cameras)
{
    auto previous = d->cameras;
    d->cameras = cameras;
    if (!d->store(std::move(previous)))
        return;
    emit camerasListChanged();
}

QRectF IPCamera::croppedRectForCamera(QString const& name) const
{
    int const index = d->indexOf(name);
    return index >= 0 ? d->cameras[index].croppedRect : IPCameraDescriptor::defaultCroppedRect();
}

bool IPCamera::setCroppedRectForCamera(QString const& name, QRectF const& rect)
{
    int const index = d->indexOf(name);
    if (index < 0)
        return false;
    IPCameraDescriptor& camera = d->cameras[index];
    if (camera.id < 0) {
        // Never stored: the crop lives in memory until the next save of the list.
        camera.croppedRect = rect;
        return false;
    }
    IPCameraDescriptor written = camera;
    DescriptorSettingsObject object(written);
    object.setID(camera.id);
    if (!detail::writeStoredValue(object, kCroppedRect, rect))
        return false;
    camera.croppedRect = rect;
    return true;
}

} // namespace core::settings

#include "moc_ip_camera.cpp"
