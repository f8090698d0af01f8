#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace core::media::ip_camera {

// What an ONVIF search learnt of one device: each media profile's token with its stream addresses.
struct DeviceDescription
{
    QMap<QString, QStringList> profiles;
};

} // namespace core::media::ip_camera

Q_DECLARE_METATYPE(core::media::ip_camera::DeviceDescription)
