/*
 * Builds the two-part path and leaves binding and loading to the engine base.
 */
#include "ui/common/app_settings/app_settings_object.h"

#include <QString>
#include <QStringList>

namespace ui::common {

void AppSettingsObject::initFromUIRoot(QString const& name)
{
    initFromRootTree(QStringList{QStringLiteral("ui_root"), name});
}

} // namespace ui::common
