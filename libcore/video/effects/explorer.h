#pragma once

#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/settings/types/effect_pack_info.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

namespace core::video::effects {

struct EffectPackData;
class DepedencyResolver;
class Favorites;
class PinnedEffectPacks;

// The one catalogue of the user's effect files. It knows every effect of the video effects folder by its hash and
// path, keeps the effect records of the state database in step with the files, adds effects from files, bytes
// and effect packs, deletes and renames them, and groups them in packs. Every change is announced by a signal.
//
// Life cycle: initialize() builds the instance on the calling thread (which also synchronises the state database
// with the folder and queues the built-in packs), deinitialize() destroys it; instance() in between.
//
// Threads: every public operation may be called from any thread. Describing an effect and reading a pack file
// run on the catalogue's one worker thread, one job after another in the order they were started; their signals
// are emitted on that thread (EffectHash is registered as a meta type, so queued connections carry it).
// addEffectPack() works on the calling thread and may run beside a worker job.
//
// Locks: one path lock guards the map from hash to path and is never held across disk or database work, nor while a
// signal is emitted, so that the drawing of a stack, which asks for paths, never waits for the disk. An add takes it
// only to claim its effect (so that two adds of one effect never both place a file) and to publish the path once
// the file is placed and stored. A delete or a rename takes it to claim its effect and to change the map, and hashes,
// removes or renames the file and updates the database in between with it released; a delete takes the effect out
// of the map at once. Adds and other edits of an effect being edited wait for that edit to end (on a condition
// variable, which releases the lock); effectDeleted and effectRenamed come after it. The video thread never takes
// it. Besides it, only initialize and deinitialize take a mutex, which
// instance() does not, so a job finishing during the teardown never waits for it.
class Explorer : public QObject
{
    Q_OBJECT

public:
    // std::runtime_error "Explorer is already initialized." when an instance exists. beforeStartUp, when given,
    // runs with the new catalogue before its start-up work: receivers connected there miss none of its signals,
    // also not those of the effects and packs found at start-up.
    static void initialize(std::function<void(Explorer*)> const& beforeStartUp = {});
    // std::runtime_error "Explorer is not initialized." when there is none.
    static void deinitialize();
    static Explorer* instance();
    // Whether an instance exists, for a teardown that may come after a failed start.
    static bool isInitialized();

    explicit Explorer(std::function<void(Explorer*)> const& beforeStartUp = {});
    ~Explorer() override;

    // Asynchronous adds of an effect file anywhere on disk or of an effect's bytes; the outcome comes as signals.
    void addEffect(QString const& path);
    void addEffect(QString const& path, int packId);
    void addEffect(QByteArray const& data);
    // As addEffect, then effectWantsToAdd (and showEffectNotification when asked) after effectAdded.
    void addEffectToStack(QString const& path, bool showNotification);
    void addEffectToStack(QByteArray const& data, bool showNotification);

    void deleteEffect(EffectHash const& hash);
    void renameEffect(EffectHash const& hash, QString const& newName);

    Info info(EffectHash const& hash, bool withThumbnail) const;
    QVector<Info> allInfos(bool withThumbnails) const;
    QVector<EffectHash> allEffects() const;
    int count() const;
    // Empty when the catalogue does not hold the hash.
    QString effectPath(EffectHash const& hash) const;
    CategoryType categoryOfEffect(EffectHash const& hash) const;

    Favorites* favorites();
    // What effects need before they can run; valid until the catalogue is deinitialised.
    DepedencyResolver* dependencyResolver();
    PinnedEffectPacks* pinnedPacks();

    // Packs. createEffectPack answers the new id or -1.
    int createEffectPack(QString const& name);
    bool renameEffectPack(int packId, QString const& name);
    bool removeEffectPack(int packId);
    bool setEffectPack(EffectHash const& hash, int packId);
    void setEffectPack(QList<EffectHash> const& hashes, int packId);
    QVector<EffectPackInfo> effectPackInfos() const;
    EffectPackInfo effectPackInfo(int packId) const;
    int packOfCategory(CategoryType category) const;
    // Stores a pack that was read already, on the calling thread; the pack's id, or -1.
    int addEffectPack(EffectPackData const& data);
    // Reads and stores a pack file on the worker thread.
    void addEffectPackFromFileAsync(QString const& path);

    // Waits until every job started so far has run; false when the time ran out (-1: no limit). For callers that
    // must see the outcome of their adds before they go on, such as an import that reads the records back.
    bool waitForJobs(int msecs = -1) const;

signals:
    void unsupportedEffectAdding(QString const& path);
    void effectAdded(core::video::effects::EffectHash const& effect);
    void effectDeleted(core::video::effects::EffectHash const& effect);
    void effectRenamed(core::video::effects::EffectHash const& effect, QString const& newName);
    void effectNotify(core::video::effects::EffectHash const& effect);
    void effectPackChanged(core::video::effects::EffectHash const& effect, int packId);
    void effectWantsToAdd(core::video::effects::EffectHash const& effect);
    void showEffectNotification(core::video::effects::EffectHash const& effect);
    void effectPackCreated(int packId);
    void effectPackRenamed(int packId, QString const& name);
    void effectPackDownloadableChanged(int packId, bool downloadable);
    void effectPackWebPageUrlChanged(int packId, QString const& newUrl);
    void effectPackRemoved(int packId);

public:
    class Impl;

private:
    Impl* d;
};

} // namespace core::video::effects
