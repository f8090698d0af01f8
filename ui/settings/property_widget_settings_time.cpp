/*
 * Reads the time panel's map straight from the store at each call and writes it with setValue()
 * alone; a stored value that is no map reads as an empty one.
 */
#include "ui/settings/property_widget_settings.h"

namespace ui::settings {

namespace {

QString const timePanelPresetsValue = QStringLiteral("time_panel_presets_v2");

} // namespace

QMap<QString, QVariant> PropertyWidgetSettings::timePanelPresets() const
{
    QVariant const presets = getValue(timePanelPresetsValue, QVariant());
    return presets.userType() == QMetaType::QVariantMap ? presets.toMap() : QMap<QString, QVariant>();
}

bool PropertyWidgetSettings::setTimePanelPresets(QMap<QString, QVariant> const& presets)
{
    return setValue(timePanelPresetsValue, QVariant(presets));
}

} // namespace ui::settings
