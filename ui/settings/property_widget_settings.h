#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace ui::settings {

// The title editors of one scene: (title ID, expanded) in the order first stored, each ID at most once.
using VideoBoxesPresets = QVector<QPair<int, bool>>;

namespace effects {
class Settings;
}

// What the tool panels of the selection keep between runs: the colour adjustment's state per scene and the effects
// panel's list mode and folded groups. A child of the interface's settings root, which binds and loads it.
class PropertyWidgetSettings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    explicit PropertyWidgetSettings(QObject* parent = nullptr);
    ~PropertyWidgetSettings() override;

    // The colour adjustment per scene: the scene's ID in decimal to 1 (on, open), 2 (on, folded) or 0 (switched
    // off). Empty when never stored. The setter replaces the whole map and saves at once.
    QMap<QString, QVariant> colorAdjustPresets() const;
    void setColorAdjustPresets(QMap<QString, QVariant> const& presets);

    // Owned by this object, never null; its children are saved with it.
    std::shared_ptr<effects::Settings> effectsSettings() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

    // The time panel's pages per scene: the scene's ID in decimal to the list of the names of its open pages
    // ("clock", "stopwatch", "timer"). Read from the store at each call; empty when never stored. The setter
    // replaces the whole map and saves it at once; false when the store refused it.
    QMap<QString, QVariant> timePanelPresets() const;
    bool setTimePanelPresets(QMap<QString, QVariant> const& presets);

    // The titles panel's editors per scene: the scene's ID in decimal to a VideoBoxesPresets. Read from the store at
    // each call; empty when never stored. The setter replaces the whole map and saves it at once.
    QMap<QString, QVariant> lowerThirdPresets() const;
    bool setLowerThirdPresets(QMap<QString, QVariant> const& presets);
    // Whether removing a saved title package asks first; true until the user says not to ask again.
    bool showDeleteTitlePresetDialog() const;
    bool setShowDeleteTitlePresetDialog(bool show);

private:
    // Makes VideoBoxesPresets storable in a map of the store, once per run.
    static void registerTitleTypes();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings

Q_DECLARE_METATYPE(ui::settings::VideoBoxesPresets)
