#pragma once

#include "libcore/network/web/api/base_command.h"

#include <QVector>

namespace core::network::web::api {

enum class DeviceType : int
{
    Unknown = -1,
    Android = 0,
    Ios = 1,
    Windows = 2,
    Mac = 3,
};

// One device of the account.
struct Device
{
    QString name;
    QString id;
    DeviceType type = DeviceType::Unknown;
    int apiVersion = 0;
};

// "android", "ios", "win" or "mac", exactly; anything else is Unknown.
DeviceType deviceTypeFromString(QString const& type);
// A device with an id, a name and a known type.
bool isDeviceValid(Device const& device);

// "get_device_list": the account's devices, this one ("my_device") first. An answer whose own device is not valid
// ends with InvalidServerResponse and no devices; other entries that are not valid are left out.
class GetDevicesCommand : public BaseCommand
{
    Q_OBJECT

public:
    explicit GetDevicesCommand(QString const& accessToken);

    QString accessToken() const;
    QVector<Device> devices() const;

protected:
    QJsonObject generateRequestBody() const override;
    void parseReplyData(QJsonValue const& data) override;

private:
    QString m_accessToken;
    QVector<Device> m_devices;
};

} // namespace core::network::web::api
