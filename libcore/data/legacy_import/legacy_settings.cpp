#include "libcore/data/legacy_import/legacy_settings.h"

#include "libcore/settings/types/effect_hash.h"
#include "libcore/sqlite_settings/state_storage.h"

#include <QString>
#include <QVariant>

namespace core::data_storing::import {

void registerLegacySettingsTypes()
{
    core::registerOldEffectInfoMetaType();
    core::video::effects::registerEffectHashMetaTypes();
}

bool isDoneFlag(QVariant const& value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() == QMetaType::QString)
        return value.toString() == QLatin1String("true");
    return false;
}

QString boxKey(int number)
{
    return QStringLiteral("vz/box_collection/box_") + QString::number(number);
}

} // namespace core::data_storing::import
