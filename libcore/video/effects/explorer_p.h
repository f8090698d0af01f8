#pragma once

// The catalogue's private part, shared by its three source files: explorer.cpp (life cycle, queries, delete and
// rename), explorer_adding.cpp (single effects and the start-up synchronisation) and explorer_packs.cpp (packs).

#include "libcore/video/effects/explorer.h"

#include "libcore/video/effects/dependency_resolver.h"
#include "libcore/video/effects/favorites.h"
#include "libcore/video/effects/pinned_effect_packs.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace core {
class StateStorage;
} // namespace core

namespace core::video::effects {

class InfoLoader;

// A text taken from an effect's or a pack's own data (a name, a subcategory), made into one plain file-name
// component: no folder separator, none of the characters reserved in file names, no control character, no
// leading dot (so neither "." nor ".." and no hidden file), no surrounding blanks, at most a length every file
// system takes. Empty when nothing usable is left; the caller then picks its own fallback.
QString plainFileNameComponent(QString const& text);

// After the worker's jobs have run (the pool says so): what they did happens before what the caller does next,
// also for ThreadSanitizer.
void acquireJobEdge();

// How placing an effect's file went: placed, the name was taken meanwhile (the caller picks the next free one), or
// failed. Either way short of placed, no file is left behind.
enum class Placed
{
    Done,
    NameTaken,
    Failed,
};
// How often an add picks the next free name when someone placed a file under the one it chose while it wrote.
constexpr int placeAttempts = 16;
// A copy of the source, read to its end however slowly it comes, with its permissions.
Placed placeEffectCopy(QString const& source, QString const& target);
Placed placeEffectBytes(QByteArray const& bytes, QString const& target);

class Explorer::Impl : public QObject
{
public:
    // What a description job does once its effect is described.
    struct LoadFlags
    {
        bool notify = false;
        int packId = -1;
        bool packGiven = false;
        bool toStack = false;
        bool showNotification = false;
    };

    explicit Impl(Explorer* explorer);
    ~Impl() override;

    // The work of a new catalogue: the GIFS pack, the cascade copies, the built-in packs and the synchronisation.
    void startUp();

    // explorer.cpp
    bool effectsDisabled() const;
    // The path map's path of a hash when the file there still has that digest; empty otherwise.
    QString intactPath(EffectHash const& hash) const;

    // explorer_adding.cpp
    void syncEffects(QStringList const& builtInPacks);
    void asyncLoadEffect(InfoLoader* loader, LoadFlags flags);
    void onInfoLoaded(Info const& loaded, LoadFlags flags);
    void onInfoFailed(QString const& path);
    Info targetInfo(Info const& loaded) const;
    int choosePack(Info const& loaded);
    int createEffectPack(QString const& name);
    // Queues a job on the worker; what the caller did before happens before the job, also for ThreadSanitizer,
    // which cannot see the pool's own locks.
    void startJob(std::function<void()> job);

    // The path lock is taken only to read and publish the path map: the file and database work of an add runs
    // outside it. An add first claims its effect, so that two adds of one effect never both place a file; the
    // second finds the claim and leaves the effect to the first. False when another add holds the claim; else
    // `known` is the path map's path of the effect (empty when there is none), to be checked outside the lock.
    bool claimAdd(EffectHash const& hash, QString* known);
    void releaseAdd(EffectHash const& hash);
    // Puts the placed and stored effect into the path map and releases the claim. False when a delete or a rename
    // of the effect came while the add worked: the add then gives way (its own file goes, the record follows
    // the path map), as if it had come first and the edit after it.
    bool publishAdd(EffectHash const& hash, QString const& path, bool placedHere);

    // explorer_packs.cpp
    void addEffectPackFromFileAsync(QString const& path, bool notify, bool onlyWhenNotYetMarked);
    void runPackJob(QString const& path, bool notify, bool onlyWhenNotYetMarked);
    int findOrCreatePack(EffectPackInfo const& description, bool* created);
    void addPackData(EffectPackData const& data, bool created, bool notify);
    // False when the effect could be neither stored nor written (it is then not in the catalogue).
    bool addPackEffect(Info record, QByteArray const& bytes, bool notify);
    // The first of the effect's names in its folder that is free or names a file holding the effect already (then
    // `holdsEffect` is true); empty when the names would lead outside the folder.
    QString packEffectPath(Info const& record, bool* holdsEffect) const;
    void updatePackAttributes(EffectPackInfo const& content);

    Explorer* const explorer;
    QSharedPointer<Favorites> favourites;
    PinnedEffectPacks pinnedPacks;
    QThreadPool pool;
    // Asks this catalogue for paths, so it is made after the pool and goes before it.
    DepedencyResolver resolver;
    StateStorage* const storage;
    // A delete or a rename claims its effect under the path lock for the time of its file and database work, which
    // it does with the lock released; another edit or a new add of that effect waits on editDone meanwhile (the
    // wait releases the lock), queries do not wait at all.
    void waitForEdit(std::unique_lock<std::mutex>& lock, EffectHash const& hash);
    void endEdit(EffectHash const& hash);

    // Hidden copies an add was writing when the program ended: nothing else ever removes them.
    void removeLeftOverCopies();

    // A standard mutex, so that ThreadSanitizer follows what it orders.
    mutable std::mutex pathLock;
    std::condition_variable editDone;
    QMap<EffectHash, QString> paths;
    // Under the path lock: the effects an add is placing, and those of them deleted or renamed meanwhile.
    QSet<EffectHash> adding;
    QSet<EffectHash> editedWhileAdding;
    // Under the path lock: the effects a delete or a rename is working on.
    QSet<EffectHash> editing;
};

} // namespace core::video::effects
