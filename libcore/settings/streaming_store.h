#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

// What the three streaming-service groups share of their store access.
namespace core::settings::rtmp::detail {

using NamedValues = std::vector<std::pair<QString, QVariant>>;

// A stored enumeration value: one of the enumeration's own type as it is, anything else converted, 0 when that
// fails (a text that is no number, a missing value).
template <typename Enum> Enum toEnum(QVariant const& stored)
{
    int const type = qMetaTypeId<Enum>();
    if (stored.userType() == type)
        return stored.value<Enum>();
    QVariant converted = stored;
    if (converted.convert(type))
        return converted.value<Enum>();
    return static_cast<Enum>(0);
}

// Values that belong together (a destination's id and name, a server's name and URL) in one transaction, so
// that a refused write cannot leave half of a pair in the store. True only when all of them were stored.
bool writeTogether(core::AppSettingsObject& object, NamedValues const& values);

// The whole-object save: in order, stopping at the first refused write, committed only when all were stored.
bool saveAll(core::AppSettingsObject& object, NamedValues const& values);

} // namespace core::settings::rtmp::detail
