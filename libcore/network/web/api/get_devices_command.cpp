#include "libcore/network/web/api/get_devices_command.h"

#include <QJsonArray>

namespace core::network::web::api {

namespace {

Device deviceFrom(QJsonValue const& value)
{
    QJsonObject const object = value.toObject();
    Device device;
    device.type = deviceTypeFromString(object.value(QStringLiteral("device_type")).toString());
    device.name = object.value(QStringLiteral("device_name")).toString();
    device.id = object.value(QStringLiteral("device_id")).toString();
    // The server sends the version as a decimal text; anything else reads as 0.
    device.apiVersion = object.value(QStringLiteral("api_version")).toString().toInt();
    return device;
}

} // namespace

DeviceType deviceTypeFromString(QString const& type)
{
    if (type == QLatin1String("android"))
        return DeviceType::Android;
    if (type == QLatin1String("ios"))
        return DeviceType::Ios;
    if (type == QLatin1String("win"))
        return DeviceType::Windows;
    if (type == QLatin1String("mac"))
        return DeviceType::Mac;
    return DeviceType::Unknown;
}

bool isDeviceValid(Device const& device)
{
    return !device.id.isEmpty() && !device.name.isEmpty() && device.type != DeviceType::Unknown;
}

GetDevicesCommand::GetDevicesCommand(QString const& accessToken) : BaseCommand(GetDevices), m_accessToken(accessToken)
{}

QString GetDevicesCommand::accessToken() const
{
    return m_accessToken;
}

QVector<Device> GetDevicesCommand::devices() const
{
    return m_devices;
}

QJsonObject GetDevicesCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_device_list"))}};
}

void GetDevicesCommand::parseReplyData(QJsonValue const& data)
{
    m_devices.clear();
    QJsonObject const reply = data.toObject();
    Device const own = deviceFrom(reply.value(QStringLiteral("my_device")));
    if (!isDeviceValid(own)) {
        setError(InvalidServerResponse);
        return;
    }
    m_devices.append(own);
    for (QJsonValue const& entry : reply.value(QStringLiteral("devices")).toArray()) {
        Device const device = deviceFrom(entry);
        if (isDeviceValid(device))
            m_devices.append(device);
    }
}

} // namespace core::network::web::api

#include "moc_get_devices_command.cpp"
