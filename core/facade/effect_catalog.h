#pragma once

#include "libcore/settings/types/effect_hash.h"

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace core {
class Core;
}

namespace core::facade {

class Objects;

// The built-in packs the catalogue keeps no record of, as the engine names them.
enum class EmbeddedEffectPack
{
    // The pack that lists every effect.
    AllEffects = 0,
};

// One stored effect pack of the catalogue.
struct EffectPackRecord
{
    int id = -1;
    QString name;
    // The pack's page in the effect store and the address its effects are downloaded from; empty for none.
    QString webPageUrl;
    QString downloadUrl;
    // Whether the store offers the pack for download (the panel also needs a download address to offer it).
    bool downloadable = false;
    // The built-in category the pack stands for (12 is the animated pictures' pack); -1 for none.
    int categoryType = -1;
    bool pinned = false;
};

// One effect of the catalogue. The new-item mark is no stored state: the catalogue announces it (effectMarkedNew).
struct EffectRecord
{
    core::video::effects::EffectHash hash;
    QString name;
    // The pack that holds it; -1 for none.
    int packId = -1;
    // Its category type as the catalogue keeps it (3 backgrounds, 12 animated pictures, ...); -1 for none.
    int categoryType = -1;
    bool favourite = false;
};

// What an effect needs before it can run here.
enum class EffectDependency
{
    None = 0,
    // The face-detection model is missing; it can be downloaded.
    FaceModelMissing = 1,
    // The graphics context is too old for it.
    GraphicsTooOld = 3,
};

// One occurrence of an effect on an effect stack: the stack's own item ID (unique within the stack, never reused),
// the effect and whether it is on.
struct EffectInstance
{
    int id = -1;
    core::video::effects::EffectHash hash;
    bool enabled = false;

    bool operator==(EffectInstance const& other) const
    {
        return id == other.id && hash == other.hash && enabled == other.enabled;
    }
};

// The interface's way to the effects catalogue as the effects panel browses it: its packs and effects as records,
// favourites, pinned packs, the editing of effects and packs, and the effect stack of an effect stack object, named
// by the Objects facade's object ID. Adding effect and pack files, an effect's path and the catalogue's
// effectAdded, effectDeleted and effectPackAdded are the Effects facade's.
//
// Interface thread only, except for what thumbnailReader() gives. Every engine report reaches the signals queued,
// on the interface thread, after the engine's own call has returned. Without a catalogue (an engine root that
// failed to start it) every list is empty and every command is refused (false, -1).
//
// Stacks: the first call that names an object ID (instances, the commands) starts following its stack; its changes
// then come as the instance signals. The stack is held weakly: once its object has left its scene the ID answers
// nothing and its commands are refused; once the stack is gone, stackGone tells so once.
class EffectCatalog : public QObject
{
    Q_OBJECT

public:
    // Reads a stored effect's thumbnail; a null picture for an unknown hash or a catalogue that is gone.
    using ThumbnailReader = std::function<QImage(core::video::effects::EffectHash const&)>;

    // The objects facade names the effect stacks; it outlives this one, as the engine root does.
    EffectCatalog(core::Core& root, Objects& objects, QObject* parent = nullptr);
    ~EffectCatalog() override;

    bool isAvailable() const;

    // The stored packs in the catalogue's order; pinned as the pinned-pack list says.
    QList<EffectPackRecord> packs() const;
    std::optional<EffectPackRecord> pack(int packId) const;
    // Whether the built-in pack of every effect ("All Effects") is pinned.
    bool isAllEffectsPinned() const;
    // Pinning an ID that names no stored pack is refused; unpinning any ID is allowed (a stale pin is dropped).
    bool setPackPinned(int packId, bool pinned);
    bool setAllEffectsPinned(bool pinned);
    // The new pack's ID, -1 when refused (an empty name, a failing store).
    int createPack(QString const& name);
    // An empty name is refused and keeps the name.
    bool renamePack(int packId, QString const& name);
    bool removePack(int packId);
    // Puts the effects into the pack (-1: out of any); hashes the catalogue does not hold are skipped. False when
    // none was known.
    bool setEffectsPack(QList<core::video::effects::EffectHash> const& hashes, int packId);

    // Every effect, in no particular order.
    QList<EffectRecord> effects() const;
    std::optional<EffectRecord> effect(core::video::effects::EffectHash const& hash) const;
    // Favourites: adding a hash the catalogue does not hold is refused; taking one out is allowed while it is listed.
    bool isFavourite(core::video::effects::EffectHash const& hash) const;
    bool setFavourite(core::video::effects::EffectHash const& hash, bool favourite);
    bool renameEffect(core::video::effects::EffectHash const& hash, QString const& name);
    // Deletes the effect file and its record; effectDeleted of the Effects facade tells when it is done.
    bool deleteEffect(core::video::effects::EffectHash const& hash);
    // None for a hash the catalogue does not hold.
    EffectDependency dependencyOf(core::video::effects::EffectHash const& hash) const;

    // A reader for a worker thread. It holds nothing of this object, only a shared gate; any thread may call it,
    // several at once. Each call reads the picture from the state database. Once this facade is destroyed the reader
    // answers null pictures; the destructor waits for the reads that had already started, so a reader never uses a
    // catalogue the engine root took down after its facades.
    ThumbnailReader thumbnailReader() const;

    // The effect stack of the object.
    // Whether the ID names a living effect stack object in a scene.
    bool isEffectStack(int objectId) const;
    // Its instances in stack order (drawn first first); empty for an ID that names no living effect stack.
    QList<EffectInstance> instances(int objectId) const;
    // The new instance's item ID; -1 when refused: an ID that names no stack, an effect the catalogue does not
    // hold, or one the stack refuses (a missing dependency, a background where the stack takes none).
    int pushBackInstance(int objectId, core::video::effects::EffectHash const& hash);
    // As pushBackInstance, placed at the index (cut to 0 to the count).
    int insertInstance(int objectId, core::video::effects::EffectHash const& hash, int index);
    // False for an unknown object or item ID.
    bool removeInstance(int objectId, int itemId);
    bool removeAllInstancesOf(int objectId, core::video::effects::EffectHash const& hash);
    // Moves the instance to the position (cut to 0 to the count): directly before the instance that stood there,
    // or last.
    bool moveInstance(int objectId, int itemId, int position);
    bool setInstanceEnabled(int objectId, int itemId, bool enabled);
    bool setAllInstancesEnabled(int objectId, bool enabled);
    // False when any ID names no instance (the others are switched all the same).
    bool setInstancesEnabled(int objectId, QList<int> const& itemIds, bool enabled);
    // Saves the stack's enabled effects as one group effect of that name, which the catalogue then adds.
    bool canMakeGroupEffect(int objectId) const;
    bool makeGroupEffect(int objectId, QString const& name);

    // The store key of an object's effect stack.
    // The stack's own ID in the settings store, which stays the same from one run to the next (the interface keys
    // its per-stack state by it); -1 for an ID that names no living effect stack and for a stack not in the store.
    int stackStoreKey(int objectId) const;

    // The effects panel's stored state (effect_catalog_ui_state.cpp).
    // The store keys (as stackStoreKey gives them) of every effect stack the scenes and the global scene hold now;
    // stacks not in the store are left out. The interface forgets the stored state of stacks that are gone by it.
    std::set<int> allStackStoreKeys() const;

    // The effects panel manager's imports and downloads (effect_catalog_manager.cpp).
    // Imports the effect file into the pack (-1: into none); the outcome comes as the Effects facade's effectAdded.
    // False without a catalogue.
    bool addEffectToPack(QString const& path, int packId);
    // The face-detection module an effect needs (FaceModelMissing): its files as the engine's resolver lists them,
    // fetched and unpacked into the effects folder, one download at a time for the whole catalogue. The module's
    // address is taken only as https, or as http to this machine; the archive's members stay inside the folder.
    enum class ModuleDownloadStart
    {
        Started = 0,
        // Another download of it runs: its reports are the ones to wait for.
        AlreadyRunning,
        // The effect needs no module, or there is no catalogue.
        NotNeeded,
        NoDiskSpace,
        // No address is configured, or it is neither https nor http to this machine.
        AddressRefused,
    };
    ModuleDownloadStart startFaceModuleDownload(core::video::effects::EffectHash const& hash);
    bool isFaceModuleDownloading() const;
    // The fraction done of the running download, 0 when none runs.
    double faceModuleDownloadProgress() const;
    // How a finished module download failed, as faceModuleDownloadFinished tells it.
    static constexpr int moduleErrorDiskSpace = 1;
    static constexpr int moduleErrorTransfer = 2;

    // Pack downloads from the effect store (effect_catalog_pack_downloads.cpp).
    // A pack's download address is taken only as https, or as http to this machine, and only on the effect store's
    // own host; at most 5 redirects are followed, all on that host, and a body above 256 MiB ends the transfer. A
    // pack file that cannot be read as a pack changes nothing in the catalogue.
    enum class PackDownloadStart
    {
        Started = 0,
        // A download of the pack runs already: its reports are the ones to wait for.
        AlreadyRunning,
        // No catalogue, no such pack, or the pack is not offered for download (not downloadable, no address).
        NotDownloadable,
        // The address is not https, http to this machine, or on the effect store's host.
        AddressRefused,
    };
    struct PackDownloadProgress
    {
        qint64 downloaded = 0;
        // -1 while the size is not known.
        qint64 total = -1;
    };
    PackDownloadStart startPackDownload(int packId);
    // The running download of the pack, whoever started it; none when no download of it runs.
    std::optional<PackDownloadProgress> packDownloadProgress(int packId) const;

signals:
    void effectRenamed(core::video::effects::EffectHash const& hash, QString const& name);
    void effectPackChanged(core::video::effects::EffectHash const& hash, int packId);
    // The catalogue gave the effect the new-item mark.
    void effectMarkedNew(core::video::effects::EffectHash const& hash);
    // The catalogue asks for the effect on the selected object's stack (an effect from the store, say), with a
    // notice when `announce` is set.
    void effectWantsToBeApplied(core::video::effects::EffectHash const& hash, bool announce);
    void favouriteChanged(core::video::effects::EffectHash const& hash, bool favourite);

    void packRenamed(int packId, QString const& name);
    void packRemoved(int packId);
    void packDownloadableChanged(int packId, bool downloadable);
    void packPinnedChanged(int packId, bool pinned);
    void allEffectsPinnedChanged(bool pinned);

    // Of the stacks this facade follows. The stack's state may have moved on when they arrive: ask it again.
    void instanceAdded(int objectId, int itemId, int index, core::video::effects::EffectHash const& hash);
    void instanceRemoved(int objectId, int itemId, core::video::effects::EffectHash const& hash);
    void instanceEnabled(int objectId, int itemId, bool enabled);
    void instanceMoved(int objectId, int itemId, int position);
    // The stack could not take the effect.
    void instanceRefused(int objectId, core::video::effects::EffectHash const& hash);
    void stackGone(int objectId);

    // The effects panel manager's downloads.
    void faceModuleDownloadProgressChanged(double progress);
    // error: 0 on success; moduleErrorTransfer when the transfer failed (an HTTP or network error, a body too large);
    // other values: the archive could not be installed (a short write, an unreadable or unsafe archive, ...).
    void faceModuleDownloadFinished(bool success, int error);

    // Pack downloads started here.
    void packDownloadStarted(int packId);
    void packDownloadProgressChanged(int packId, qint64 downloaded, qint64 total);
    // success: the pack file was read and its effects stored; they arrive as the Effects facade's effectAdded.
    void packDownloadFinished(int packId, bool success);

private:
    // The Objects facade that names the stacks.
    Objects& objectsFacade() const;
    // Sets up the pack downloads of the root (effect_catalog_pack_downloads.cpp).
    void setUpPackDownloads(core::Core& root);

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::EffectInstance)
