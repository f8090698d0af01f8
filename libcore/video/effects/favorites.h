#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QList>
#include <QObject>

namespace core::video::effects {

// The user's favourite effects, in the order they were marked, kept in the platform settings (a default QSettings)
// as the array "vz/effects/favourites/" with each entry's hash under "hash". Every change rewrites the stored list
// from what is stored, not from memory, so a removed hash leaves the stored list even when it was there twice.
// A stored entry that is no hash loads as the zero hash and stays a favourite. A write the platform settings
// refuse is logged; the list in memory and the signals do not depend on it.
//
// Thread rules: main thread only; no lock. The signals come on the calling thread after the settings were written.
class Favorites : public QObject
{
    Q_OBJECT

public:
    // Registers the hash meta types with their stream operators, then loads.
    explicit Favorites(QObject* parent = nullptr);
    ~Favorites() override;

    // Replaces the list with the stored one.
    void load();
    // Appends the hash unless it is a favourite already (then nothing happens).
    void addEffect(EffectHash const& hash);
    bool isEffectContaints(EffectHash const& hash) const;
    int count() const;
    // Nothing happens for an index outside 0 to count() - 1.
    void removeEffectByIndex(int index);
    bool isValidIndex(int index) const;
    // The caller passes a valid index.
    EffectHash effect(int index) const;
    // The first equal entry's index, -1 when the hash is no favourite.
    int findIndex(EffectHash const& hash) const;

signals:
    void itemAdded(core::video::effects::EffectHash hash, int index);
    void itemRemoved(core::video::effects::EffectHash hash, int index);

private:
    QList<EffectHash> m_list;
};

} // namespace core::video::effects
