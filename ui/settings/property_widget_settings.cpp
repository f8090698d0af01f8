/*
 * Keeps the panels' presets in memory and carries them to and from the store. Loading checks the
 * type of each value, prunes the two maps keyed by scene that need it, and binds the effects state
 * by its stored ID. A setter replaces its value and calls save(true). Saving goes through the
 * effects state first, because the link field holds that child's ID, and writes the maps only once
 * the link stands.
 */
#include "ui/settings/property_widget_settings.h"

#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "ui/settings/effects_settings.h"

#include <set>

namespace ui::settings {

namespace {

QString const colorAdjustPresetsValue = QStringLiteral("color_adjust_presets");
QString const virtualBackgroundPresetsValue = QStringLiteral("virtual_background_presets");
QString const lowerThirdPresetsValue = QStringLiteral("lower_third_presets");
QString const timePanelPresetsValue = QStringLiteral("time_panel_presets_v2");
QString const showDeleteTitlePresetDialogValue = QStringLiteral("show_delete_title_preset_dialog");
QString const effectsSettingsField = QStringLiteral("ui_video_effects_settings");
// Where earlier versions linked the effects panel's state; a store of theirs is read from there once.
QString const earlierEffectsSettingsField = QStringLiteral("effects_settings");

// Only a stored map counts: anything else in its place reads as no presets.
QMap<QString, QVariant> readPresetMap(core::AppSettingsObject const& object, QString const& name)
{
    QVariant const presets = object.getValue(name, QVariant());
    return presets.userType() == QMetaType::QVariantMap ? presets.toMap() : QMap<QString, QVariant>();
}

// The IDs of the scenes and of the global scene that exist now.
std::set<int> existingSceneIds(core::facade::Facades* engine)
{
    std::set<int> ids;
    core::facade::Scenes const& scenes = engine->scenes();
    for (core::facade::SceneInfo const& scene : scenes.list())
        ids.insert(scene.id);
    // A negative ID means there is no global scene; leaving it out keeps a key such as "-1" from
    // counting as an existing scene.
    if (scenes.globalID() >= 0)
        ids.insert(scenes.globalID());
    return ids;
}

// Drops the entries whose key is no decimal number, and with an engine those of scenes that are gone.
void pruneByScene(QMap<QString, QVariant>& presets, core::facade::Facades* engine)
{
    std::set<int> const existing = engine ? existingSceneIds(engine) : std::set<int>();
    // The iterator moves on either by std::next or by what erase() returns, never both. With
    // scenes 3 and 7, the keys "3", "5" and "abc" leave only "3"; a number too large for an int
    // fails the conversion and is dropped as well.
    for (auto entry = presets.begin(); entry != presets.end();) {
        bool number = false;
        int const sceneId = entry.key().toInt(&number, 10);
        bool const keep = number && (!engine || existing.count(sceneId) > 0);
        entry = keep ? std::next(entry) : presets.erase(entry);
    }
}

} // namespace

struct PropertyWidgetSettings::Impl
{
    explicit Impl(core::facade::Facades* engine) : engine(engine), effects(std::make_shared<effects::Settings>(engine))
    {}

    // May be null, which switches off the check against existing scenes; it is not owned here.
    core::facade::Facades* const engine;
    QMap<QString, QVariant> colorAdjustPresets;
    QMap<QString, QVariant> virtualBackgroundPresets;
    QMap<QString, QVariant> lowerThirdPresets;
    QMap<QString, QVariant> timePanelPresets;
    bool showDeleteTitlePresetDialog = true;
    // The pointer is fixed for this object's life, so a load refills the same state and copies
    // handed out earlier keep referring to it.
    std::shared_ptr<effects::Settings> const effects;
};

PropertyWidgetSettings::PropertyWidgetSettings(core::facade::Facades* engine, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(engine))
{
    // Done in the constructor so that the titles' type and its stream operators are known before
    // this object loads or saves such values.
    registerTitleTypes();
}

PropertyWidgetSettings::~PropertyWidgetSettings() = default;

QMap<QString, QVariant> PropertyWidgetSettings::colorAdjustPresets() const
{
    return d->colorAdjustPresets;
}

bool PropertyWidgetSettings::setColorAdjustPresets(QMap<QString, QVariant> const& presets)
{
    // Memory is changed before the save, so after a false result the getter still returns the new
    // map. The other setters work in the same order.
    d->colorAdjustPresets = presets;
    return save(true);
}

QMap<QString, QVariant> PropertyWidgetSettings::virtualBackgroundPresets() const
{
    return d->virtualBackgroundPresets;
}

bool PropertyWidgetSettings::setVirtualBackgroundPresets(QMap<QString, QVariant> const& presets)
{
    d->virtualBackgroundPresets = presets;
    return save(true);
}

QMap<QString, QVariant> PropertyWidgetSettings::lowerThirdPresets() const
{
    return d->lowerThirdPresets;
}

bool PropertyWidgetSettings::setLowerThirdPresets(QMap<QString, QVariant> const& presets)
{
    d->lowerThirdPresets = presets;
    return save(true);
}

QMap<QString, QVariant> PropertyWidgetSettings::timePanelPresets() const
{
    return d->timePanelPresets;
}

bool PropertyWidgetSettings::setTimePanelPresets(QMap<QString, QVariant> const& presets)
{
    d->timePanelPresets = presets;
    return save(true);
}

bool PropertyWidgetSettings::showDeleteTitlePresetDialog() const
{
    return d->showDeleteTitlePresetDialog;
}

bool PropertyWidgetSettings::setShowDeleteTitlePresetDialog(bool show)
{
    d->showDeleteTitlePresetDialog = show;
    return save(true);
}

std::shared_ptr<effects::Settings> PropertyWidgetSettings::effectsSettings() const
{
    return d->effects;
}

void PropertyWidgetSettings::loadFromSettings()
{
    // This map and the virtual background's are taken as stored; only the titles' and the time
    // panel's are pruned by scene.
    d->colorAdjustPresets = readPresetMap(*this, colorAdjustPresetsValue);
    d->virtualBackgroundPresets = readPresetMap(*this, virtualBackgroundPresetsValue);
    d->lowerThirdPresets = readPresetMap(*this, lowerThirdPresetsValue);
    pruneByScene(d->lowerThirdPresets, d->engine);
    d->timePanelPresets = readPresetMap(*this, timePanelPresetsValue);
    QVariant const show = getValue(showDeleteTitlePresetDialogValue, QVariant());
    // A missing value or one that is no bool leaves the current answer in place, which is true in
    // a new object.
    if (show.userType() == QMetaType::Bool)
        d->showDeleteTitlePresetDialog = show.toBool();
    pruneByScene(d->timePanelPresets, d->engine);

    int effectsId = getObjectID(effectsSettingsField);
    // The older field is read only when the current one has no ID. With -1 in the current field
    // and 12 in the older, effectsId becomes 12 and earlier is true; with 8 in the current one the
    // older is not looked at.
    bool const earlier = effectsId < 0 && (effectsId = getObjectID(earlierEffectsSettingsField)) >= 0;
    // Gets a negative ID when neither field has one. A first state is then saved and linked below,
    // provided this object has an ID itself.
    d->effects->load(effectsId);
    // Linked under this object at once: what the effects panel stores later is found by the next run also when this
    // one ends without saving. The state of an earlier version moves to its field here.
    if (earlier)
        setObjectID(effectsSettingsField, effectsId, false);
    else if (effectsId < 0 && ID() >= 0 && d->effects->save(false))
        setObjectID(effectsSettingsField, d->effects->ID(), false);
}

bool PropertyWidgetSettings::saveToSettings(bool full)
{
    // A refused child save ends the whole save before the link or a map is touched.
    if (!d->effects->save(full))
        return false;
    // The link is written only when it differs from the child's ID, so repeated saves leave it
    // alone.
    bool const linked = getObjectID(effectsSettingsField) == d->effects->ID() ||
                        setObjectID(effectsSettingsField, d->effects->ID(), false);
    if (!full || !linked)
        return linked;
    bool ok = setValue(colorAdjustPresetsValue, QVariant(d->colorAdjustPresets));
    // The call stands left of && so that each value is tried even after an earlier one was
    // refused; the result is true only if the store took them all.
    ok = setValue(virtualBackgroundPresetsValue, QVariant(d->virtualBackgroundPresets)) && ok;
    ok = setValue(lowerThirdPresetsValue, QVariant(d->lowerThirdPresets)) && ok;
    ok = setValue(timePanelPresetsValue, QVariant(d->timePanelPresets)) && ok;
    ok = setValue(showDeleteTitlePresetDialogValue, QVariant(d->showDeleteTitlePresetDialog)) && ok;
    return ok;
}

} // namespace ui::settings

#include "moc_property_widget_settings.cpp"
