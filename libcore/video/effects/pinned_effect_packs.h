#pragma once

#include "libcore/data_storing/app_settings_object.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <mutex>
#include <set>

namespace core::video::effects {

// The built-in packs that can be pinned besides the stored ones.
enum EmbeddedEffectPack : std::int32_t
{
    AllEffects = 0, // the pack that lists every effect; persisted as "all_effects"
};

// The name a built-in pack is persisted by; empty for a value without one.
QString embeddedEffectPackName(EmbeddedEffectPack pack);

// The packs the user pinned in the effects panel: stored packs by their id (any id, also one of a pack that is gone)
// and built-in packs. Kept in the settings object "pinned_effect_packs", loaded once when constructed and written
// whole at every change.
//
// Thread rules: called from the UI thread. One non-recursive mutex guards both sets; the changing operations write
// the settings under it and emit their signal after releasing it, so a receiver may call back in. loadFromSettings
// and saveToSettings do not lock: they run from the constructor and, under the mutex, from the changing operations.
class PinnedEffectPacks : public QObject, public core::AppSettingsObject
{
    Q_OBJECT

public:
    struct setting_names
    {
        static QString const pinnedEffectPacks; // "pinned_effect_packs", the settings object
        static QString const pinnedPacksIds;    // "pinned_effect_pack_ids", a QVector<int>, ascending
        static QString const pinnedEmbedded;    // "pinned_embedded_pack_names", a string list, ascending by value
    };

    PinnedEffectPacks();
    ~PinnedEffectPacks() override;

    // A value that is pinned already changes nothing: no write, no signal. A failed write is logged; the set keeps
    // the change, and the next write that succeeds stores the whole state.
    void add(int packID);
    // True when the pack was pinned (and now is not).
    bool remove(int packID);
    std::set<int> packs() const;
    bool contains(int packID) const;

    void addEmbedded(EmbeddedEffectPack pack);
    bool removeEmbedded(EmbeddedEffectPack pack);
    std::set<EmbeddedEffectPack> embeddedPacks() const;
    bool containsEmbedded(EmbeddedEffectPack pack) const;

    void loadFromSettings() override;
    // Writes both values when `save` is set (true without writing otherwise); true only when both writes succeeded.
    bool saveToSettings(bool save) override;

signals:
    void added(int packID);
    void removed(int packID);
    void embeddedAdded(core::video::effects::EmbeddedEffectPack pack);
    void embeddedRemoved(core::video::effects::EmbeddedEffectPack pack);

private:
    // Saves under the mutex the caller holds, logging a failure.
    void saveLocked(char const* what);

    mutable std::mutex m_mutex;
    std::set<int> m_ids;
    std::set<EmbeddedEffectPack> m_embedded;
};

} // namespace core::video::effects

Q_DECLARE_METATYPE(core::video::effects::EmbeddedEffectPack)
