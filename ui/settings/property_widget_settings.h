#pragma once

#include "ui/common/app_settings/app_settings_object.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class QDataStream;

namespace core::facade {
class Facades;
}

namespace ui::settings {

// The title editors of one scene: (title ID, expanded) in the order first stored, each ID at most once.
using VideoBoxesPresets = QVector<QPair<int, bool>>;

namespace effects {
class Settings;
}

// What the tool panels of the selection keep between runs: the colour adjustment's and the virtual background's
// state, the titles panel's and the time panel's pages per scene, the question before removing a title preset, and
// the effects panel's state as a child. A child of the interface's settings root, which binds and loads it.
//
// The titles' and time panel's maps are keyed by scene ID: at load, entries of scenes that are gone (and keys that are
// no scene ID at all) are dropped from what this object holds; the store keeps them until the next save.
class PropertyWidgetSettings : public QObject, public ui::common::AppSettingsObject
{
    Q_OBJECT

public:
    // The engine names the scenes that exist, for the dropping above, and the effect stacks of the effects panel's
    // state; without it (a panel built alone) nothing is dropped.
    explicit PropertyWidgetSettings(core::facade::Facades* engine = nullptr, QObject* parent = nullptr);
    ~PropertyWidgetSettings() override;

    // Each map belongs to the panel that writes it; the getters give copies. A setter replaces the whole map and
    // saves this object at once; false when the store refused it.
    // The colour adjustment per scene: the scene's ID in decimal to 1 (on, open), 2 (on, folded) or 0 (switched off).
    QMap<QString, QVariant> colorAdjustPresets() const;
    bool setColorAdjustPresets(QMap<QString, QVariant> const& presets);
    QMap<QString, QVariant> virtualBackgroundPresets() const;
    bool setVirtualBackgroundPresets(QMap<QString, QVariant> const& presets);
    // The titles panel's editors per scene: the scene's ID in decimal to a VideoBoxesPresets.
    QMap<QString, QVariant> lowerThirdPresets() const;
    bool setLowerThirdPresets(QMap<QString, QVariant> const& presets);
    // The time panel's pages per scene: the scene's ID in decimal to the list of the names of its open pages
    // ("clock", "stopwatch", "timer").
    QMap<QString, QVariant> timePanelPresets() const;
    bool setTimePanelPresets(QMap<QString, QVariant> const& presets);
    // Whether removing a saved title package asks first; true until the user says not to ask again. Saved at once.
    bool showDeleteTitlePresetDialog() const;
    bool setShowDeleteTitlePresetDialog(bool show);

    // Owned by this object, never null; loaded and saved with it.
    std::shared_ptr<effects::Settings> effectsSettings() const;

    void loadFromSettings() override;
    bool saveToSettings(bool full) override;

private:
    // Makes VideoBoxesPresets storable in a map of the store, once per run.
    static void registerTitleTypes();

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::settings

// Registered under the plain name "VideoBoxesPresets", which the stored values carry (what Q_DECLARE_METATYPE does,
// with that name instead of the qualified one).
template <> struct QMetaTypeId<ui::settings::VideoBoxesPresets>
{
    enum
    {
        Defined = 1
    };
    static int qt_metatype_id()
    {
        static QBasicAtomicInt id = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (int const known = id.loadAcquire())
            return known;
        int const made = qRegisterMetaType<ui::settings::VideoBoxesPresets>(
            "VideoBoxesPresets", reinterpret_cast<ui::settings::VideoBoxesPresets*>(quintptr(-1)));
        id.storeRelease(made);
        return made;
    }
};

// The stored form of VideoBoxesPresets: the count as a 32-bit signed integer, then per pair the ID as a 32-bit signed
// integer and the flag as one byte. Reading appends to the vector, stops at the first pair the stream cannot give
// (the stream's status then tells so), and never reserves room for more pairs than the rest of the data can hold.
QDataStream& operator<<(QDataStream& stream, QVector<QPair<int, bool>> const& presets);
QDataStream& operator>>(QDataStream& stream, QVector<QPair<int, bool>>& presets);
