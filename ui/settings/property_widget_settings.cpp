#include "ui/settings/property_widget_settings.h"

#include "ui/settings/effects_settings.h"

namespace ui::settings {

namespace {

QString const colorAdjustPresetsValue = QStringLiteral("color_adjust_presets");
QString const effectsSettingsField = QStringLiteral("effects_settings");

} // namespace

struct PropertyWidgetSettings::Impl
{
    QMap<QString, QVariant> colorAdjustPresets;
    std::shared_ptr<effects::Settings> effects = std::make_shared<effects::Settings>();
};

PropertyWidgetSettings::PropertyWidgetSettings(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    registerTitleTypes();
}

PropertyWidgetSettings::~PropertyWidgetSettings() = default;

QMap<QString, QVariant> PropertyWidgetSettings::colorAdjustPresets() const
{
    return d->colorAdjustPresets;
}

void PropertyWidgetSettings::setColorAdjustPresets(QMap<QString, QVariant> const& presets)
{
    d->colorAdjustPresets = presets;
    setValue(colorAdjustPresetsValue, QVariant(presets));
}

std::shared_ptr<effects::Settings> PropertyWidgetSettings::effectsSettings() const
{
    return d->effects;
}

void PropertyWidgetSettings::loadFromSettings()
{
    QVariant const presets = getValue(colorAdjustPresetsValue, QVariant());
    d->colorAdjustPresets = presets.userType() == QMetaType::QVariantMap ? presets.toMap() : QMap<QString, QVariant>();
    int const effectsId = getObjectID(effectsSettingsField);
    if (effectsId >= 0) {
        d->effects->load(effectsId);
    } else if (ID() >= 0 && d->effects->save(true)) {
        // Bound under this object at once: what the effects panel stores later is found by the next run.
        setObjectID(effectsSettingsField, d->effects->ID(), false);
    }
}

bool PropertyWidgetSettings::saveToSettings(bool full)
{
    bool const effects = d->effects->save(full);
    bool const linked = effects && getObjectID(effectsSettingsField) != d->effects->ID()
                            ? setObjectID(effectsSettingsField, d->effects->ID(), false)
                            : effects;
    if (!full)
        return linked;
    bool const presets = setValue(colorAdjustPresetsValue, QVariant(d->colorAdjustPresets));
    return linked && presets;
}

} // namespace ui::settings

#include "moc_property_widget_settings.cpp"
