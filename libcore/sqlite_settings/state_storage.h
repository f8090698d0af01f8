#pragma once

#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

class QDataStream;
template <typename T> class QList;

namespace core::video::effects {
struct EffectPackInfo;
} // namespace core::video::effects

namespace core {

// A read over many rows, stepped as the caller asks. value() is the current row, overwritten by the next next().
template <typename T> class IQuery
{
public:
    virtual ~IQuery() = default;
    virtual bool next() = 0;
    virtual T const& value() = 0;
};

// Writer handles. Each holds the state database's shared write transaction while it lives (see StateStorage),
// reuses one statement and is meant for one thread at a time.
class IEffectAdder
{
public:
    virtual ~IEffectAdder() = default;
    virtual bool add(core::video::effects::Info const& info) = 0;
};

class IEffectPackSetter
{
public:
    virtual ~IEffectPackSetter() = default;
    virtual bool setPack(core::video::effects::EffectHash const& hash, int packId) = 0;
};

class IAlbumAdder
{
public:
    virtual ~IAlbumAdder() = default;
    // False when the album was not stored (it is then not in the album list either); true also for a name that
    // is there already.
    virtual bool add(QString const& name) = 0;
};

class IAlbumSetter
{
public:
    virtual ~IAlbumSetter() = default;
    // False for an unknown old name, for a new name that another album has, and for a failed update.
    virtual bool rename(QString const& oldName, QString const& newName) = 0;
};

class IFileAdder
{
public:
    virtual ~IFileAdder() = default;
    virtual bool add(QString const& path, int type) = 0;
};

class IFileSetter
{
public:
    virtual ~IFileSetter() = default;
    virtual bool setCustomName(QString const& path, QString const& customName) = 0;
};

// One media file of an album.
struct FileItem
{
    QString path;
    QString customName;
    int type = 0;
};

// The engine's second database, "state_storage" in the data folder: the effect catalogue, effect packs and
// their install marks, media albums and a table of named values. One process-wide instance; operations may run on
// any thread (one shared connection in SQLite's serialized mode), except the album operations, which share an
// unlocked cache and must not run on two threads at once.
//
// Writes are committed one by one, unless a writer handle is alive: then every write on the connection, from any
// thread, joins the shared transaction and is committed when the last holder lets go.
class StateStorage
{
public:
    // The light record of one stored effect.
    struct FastEffectInfo
    {
        core::video::effects::EffectHash hash;
        QString path;
    };

    // An effect record of older versions, read once by the import of older data.
    struct OldEffectInfo
    {
        int id = 0;
        bool flag = false;
        bool isGroup = false;
        QString path;
        QString name;
        QString authors;
        QByteArray thumbnail;
        QByteArray initData;
        int category = 0;
        QString subcategory; // not part of the stream form
    };

    // A three-valued flag for updateEffectPack.
    enum Boolean : int
    {
        Unset = -1,
        False = 0,
        True = 1,
    };

    static StateStorage* instance();

    explicit StateStorage(QString const& path);
    ~StateStorage();

    StateStorage(StateStorage const&) = delete;
    StateStorage& operator=(StateStorage const&) = delete;

    int version() const;
    void setVersion(int version);
    int userVersion() const;
    // Starts again with an empty database. Refused (false, nothing deleted) while query or writer handles are
    // alive, since they would go on writing into the deleted file.
    bool reset();

    bool setMetaSetting(QString const& key, QVariant const& value);
    QVariant getMetaSetting(QString const& key);

    // Effect records.
    bool addEffect(core::video::effects::Info const& info);
    std::shared_ptr<IEffectAdder> getEffectAdder();
    std::shared_ptr<IQuery<FastEffectInfo>> allEffects();
    core::video::effects::Info effectInfo(core::video::effects::EffectHash const& hash, bool withThumbnail) const;
    std::shared_ptr<IQuery<core::video::effects::Info>> allEffectInfo(bool withThumbnail);
    bool deleteEffect(core::video::effects::EffectHash const& hash);
    core::video::effects::CategoryType categoryOfEffect(core::video::effects::EffectHash const& hash) const;
    bool setEffectPath(core::video::effects::EffectHash const& hash, QString const& path);
    bool setEffectName(core::video::effects::EffectHash const& hash, QString const& name);
    std::shared_ptr<IEffectPackSetter> getEffectPackSetter();

    // Effect packs and install marks.
    int createEffectPack(QString const& name, QString const& webPageUrl, QString const& downloadUrl, bool downloadable,
                         int foreignId);
    int createEffectPackForCategory(core::video::effects::CategoryType category, QString const& webPageUrl,
                                    QString const& downloadUrl, bool downloadable);
    int createEffectPackForCategory(core::video::effects::CategoryType category, QString const& downloadUrl,
                                    bool downloadable);
    bool updateEffectPack(int id, QString const& name, QString const& webPageUrl, QString const& downloadUrl,
                          Boolean downloadable);
    bool removeEffectPack(int id, QList<core::video::effects::EffectHash>* removedEffects);
    int packOfCategory(core::video::effects::CategoryType category) const;
    int packWithForeignId(int foreignId);
    core::video::effects::EffectPackInfo effectPackInfo(int id);
    std::shared_ptr<IQuery<core::video::effects::EffectPackInfo>> effectPacks(QString const& name);
    bool markCategory(core::video::effects::CategoryType category);
    bool categoryMarked(core::video::effects::CategoryType category);
    bool markForeignId(int foreignId);
    bool foreignIdMarked(int foreignId);

    // Albums and media files.
    std::shared_ptr<IAlbumAdder> prepareAlbumAdder();
    bool addAlbum(QString const& name);
    bool tryRenameAlbum(QString const& oldName, QString const& newName);
    QVector<QString> albums() const;
    bool deleteAlbum(QString const& name);
    std::shared_ptr<IFileAdder> prepareFileAdder(QString const& albumName);
    bool addFile(QString const& albumName, QString const& path, int type);
    bool tryRenameFile(QString const& albumName, QString const& path, QString const& customName);
    std::shared_ptr<IQuery<FileItem>> allFilesOfAlbum(QString const& albumName);
    bool removeFile(QString const& path);

    // Effect records of older versions, from the table they kept in this file.
    std::shared_ptr<IQuery<OldEffectInfo>> getOldEffects();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// The stream form of older versions: version 2 when written, 1 or 2 read. A stream of another version, or one
// that ends early, is left with a failed status (ReadCorruptData or ReadPastEnd) and the record as far as read.
QDataStream& operator<<(QDataStream& stream, StateStorage::OldEffectInfo const& info);
QDataStream& operator>>(QDataStream& stream, StateStorage::OldEffectInfo& info);

// Registers the record under "core::StateStorage::OldEffectInfo" and, as a second name, under the name older
// versions stored it with, "core::video::effects::Info", both with the stream operators. Safe to call again.
void registerOldEffectInfoMetaType();

} // namespace core

Q_DECLARE_METATYPE(core::StateStorage::OldEffectInfo)
