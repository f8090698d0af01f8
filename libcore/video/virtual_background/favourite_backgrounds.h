#pragma once

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/video/virtual_background/i_favourite_backgrounds.h"

#include <cstdint>
#include <mutex>

namespace core::video::virtual_background {

// The favourite backgrounds, kept as one settings object with the ids in ascending order under "background_ids".
// Every add or remove that changes the set stores it at once (making the settings object on the first change);
// the owner links the object's ID() into its own settings object and loads it from there at the next start.
//
// Threads: add, remove, contains and idSet may be called from any thread; load, save and ID() belong to the
// owner's thread. The mutex guards the set and the store hand-over and is never held while the store is written
// or a signal is emitted. Writes to the store are made by one thread at a time: a change that finds another
// thread writing leaves its set to that thread, which writes again until what it wrote is the latest set, so a
// slower writer never puts an older list over a newer one and the first write binds the object only once.
// Signals are emitted on the calling thread after the change.
class FavouriteBackgrounds : public IFavouriteBackgrounds, public core::AppSettingsObject
{
    Q_OBJECT

public:
    struct setting_fields
    {
        static QString const ids;
    };

    FavouriteBackgrounds();
    ~FavouriteBackgrounds() override;

    // An empty id and one already present change nothing.
    void add(QString const& id) override;
    // An absent id changes nothing.
    void remove(QString const& id) override;
    std::set<QString> idSet() const override;
    bool contains(QString const& id) const override;

    // Replaces the set by the stored list (duplicates and empty ids dropped; a value that is not a list of
    // strings reads as none) and emits resetted(), also when nothing was stored.
    void loadFromSettings() override;
    // With `full` false writes nothing and returns true; otherwise stores the ids and returns whether that
    // succeeded.
    bool saveToSettings(bool full) override;

private:
    // Stores the set unless another thread is storing it already (then true: that thread stores this change too);
    // returns when the latest set is stored, or false when the store refused it.
    bool storeChanges();

    // A standard mutex rather than a QMutex, so that ThreadSanitizer sees what it orders.
    mutable std::mutex m_mutex;
    std::set<QString> m_ids;
    // Counts the changes of m_ids, so that the storing thread sees whether what it wrote is still the latest.
    std::uint64_t m_version = 0;
    // A thread is storing the set.
    bool m_storing = false;
};

} // namespace core::video::virtual_background
