#include "ui/settings/property_widget_settings.h"

#include <QDataStream>
#include <QMetaType>

namespace ui::settings {

namespace {

QString const lowerThirdPresetsValue = QStringLiteral("lower_third_presets");
QString const showDeleteTitlePresetDialogValue = QStringLiteral("show_delete_title_preset_dialog");

} // namespace

void PropertyWidgetSettings::registerTitleTypes()
{
    // The element count, then each pair's ID and flag: Qt's own stream form of the vector, read back the same way.
    static bool const registered = [] {
        qRegisterMetaType<VideoBoxesPresets>("VideoBoxesPresets");
        qRegisterMetaTypeStreamOperators<VideoBoxesPresets>("VideoBoxesPresets");
        return true;
    }();
    (void)registered;
}

QMap<QString, QVariant> PropertyWidgetSettings::lowerThirdPresets() const
{
    QVariant const presets = getValue(lowerThirdPresetsValue, QVariant());
    return presets.userType() == QMetaType::QVariantMap ? presets.toMap() : QMap<QString, QVariant>();
}

bool PropertyWidgetSettings::setLowerThirdPresets(QMap<QString, QVariant> const& presets)
{
    return setValue(lowerThirdPresetsValue, QVariant(presets));
}

bool PropertyWidgetSettings::showDeleteTitlePresetDialog() const
{
    QVariant const show = getValue(showDeleteTitlePresetDialogValue, QVariant(true));
    return show.userType() == QMetaType::Bool ? show.toBool() : true;
}

bool PropertyWidgetSettings::setShowDeleteTitlePresetDialog(bool show)
{
    return setValue(showDeleteTitlePresetDialogValue, QVariant(show));
}

} // namespace ui::settings
