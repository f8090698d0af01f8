#pragma once

#include <QJsonObject>
#include <QString>

namespace core::network::web::api {

// The machine's name as the sign-in commands send it: the host name cut before its last ".local" (the suffix
// macOS adds for the local network), unless that ".local" is the whole name's start.
QString signInDeviceName(QString const& hostName);

// The members that describe this installation in the "data" of the sign-in commands: "device_id", "device_name",
// "device_type", "api_version" and "machine_id".
QJsonObject signInDeviceFields();

} // namespace core::network::web::api
