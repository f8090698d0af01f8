/*
 * Builds the JSON members that tell the server which installation is signing in, shortening the
 * host name on the way.
 */
#include "libcore/network/web/api/sign_in_device.h"

#include "libcore/misc/identity.h"

#include <QHostInfo>

namespace core::network::web::api {

QString signInDeviceName(QString const& hostName)
{
    int const at = hostName.lastIndexOf(QLatin1String(".local"));
    // "studio.local" gives at = 6, so "studio"; no match (-1) or a leading one (0) keeps the whole
    // name.
    return at > 0 ? hostName.left(at) : hostName;
}

QJsonObject signInDeviceFields()
{
    return QJsonObject{
        {QStringLiteral("device_id"), core::misc::userId()},
        {QStringLiteral("device_name"), signInDeviceName(QHostInfo::localHostName())},
        {QStringLiteral("device_type"), QStringLiteral("mac")},
        {QStringLiteral("api_version"), 15},
        {QStringLiteral("machine_id"), core::misc::machineId()},
    };
}

} // namespace core::network::web::api
