// Media albums and their files: the albums and media_files tables with the in-memory album cache.

#include "libcore/log/log_wrapper.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include <QTextStream>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace core {

namespace {

using sqlite::IQueryState;
using sqlite::StepResult;

class AlbumAdder final : public IAlbumAdder
{
public:
    AlbumAdder(std::shared_ptr<IQueryState> statement, std::shared_ptr<StateStorageTransaction> transaction,
               QMap<QString, int>& cache)
        : m_statement(std::move(statement)), m_transaction(std::move(transaction)), m_cache(cache)
    {}

    bool add(QString const& name) override
    {
        if (m_cache.contains(name))
            return true;

        int largestId = 0;
        for (int id : m_cache)
            largestId = std::max(largestId, id);
        int const id = largestId + 1;

        m_name = name;
        m_statement->reset();
        bool const bound = m_statement->bindInt(1, id) && m_statement->bindText(2, m_name) &&
                           m_statement->bindInt64(3, StateStorage::Impl::now());
        if (!bound || m_statement->step() != StepResult::Done)
            return false;

        // Only a stored row gets a cache entry: an entry without a row would hand its id out again at the next
        // start, and files added meanwhile would join whichever album receives it.
        m_cache.insert(name, id);
        return true;
    }

private:
    std::shared_ptr<IQueryState> m_statement;
    std::shared_ptr<StateStorageTransaction> m_transaction;
    QMap<QString, int>& m_cache;
    QString m_name;
};

class AlbumSetter final : public IAlbumSetter
{
public:
    AlbumSetter(std::shared_ptr<IQueryState> statement, std::shared_ptr<StateStorageTransaction> transaction,
                QMap<QString, int>& cache)
        : m_statement(std::move(statement)), m_transaction(std::move(transaction)), m_cache(cache)
    {}

    bool rename(QString const& oldName, QString const& newName) override
    {
        auto const found = m_cache.constFind(oldName);
        if (found == m_cache.constEnd())
            return false;
        if (newName == oldName)
            return true;
        // Names are not unique in the table, and of two rows with one name only the last survives the next
        // start: taking another album's name would hide that album and its files.
        if (m_cache.contains(newName))
            return false;

        int const id = found.value();
        m_name = newName;
        m_statement->reset();
        bool const bound = m_statement->bindText(1, m_name) && m_statement->bindInt(2, id);
        if (!bound || m_statement->step() != StepResult::Done)
            return false;

        m_cache.remove(oldName);
        m_cache.insert(newName, id);
        return true;
    }

private:
    std::shared_ptr<IQueryState> m_statement;
    std::shared_ptr<StateStorageTransaction> m_transaction;
    QMap<QString, int>& m_cache;
    QString m_name;
};

class FileAdder final : public IFileAdder
{
public:
    FileAdder(std::shared_ptr<IQueryState> statement, std::shared_ptr<StateStorageTransaction> transaction, int albumId)
        : m_statement(std::move(statement)), m_transaction(std::move(transaction)), m_albumId(albumId)
    {}

    bool add(QString const& path, int type) override
    {
        m_path = path;
        m_statement->reset();
        bool const bound = m_statement->bindText(1, m_path) && m_statement->bindInt(2, type) &&
                           m_statement->bindInt(3, m_albumId) && m_statement->bindInt64(4, StateStorage::Impl::now());
        return bound && m_statement->step() == StepResult::Done;
    }

private:
    std::shared_ptr<IQueryState> m_statement;
    std::shared_ptr<StateStorageTransaction> m_transaction;
    int m_albumId;
    QString m_path;
};

class FileSetter final : public IFileSetter
{
public:
    FileSetter(std::shared_ptr<IQueryState> statement, std::shared_ptr<StateStorageTransaction> transaction)
        : m_statement(std::move(statement)), m_transaction(std::move(transaction))
    {}

    bool setCustomName(QString const& path, QString const& customName) override
    {
        m_path = path;
        m_customName = customName;
        m_statement->reset();
        bool const bound = m_statement->bindText(1, m_customName) && m_statement->bindText(2, m_path);
        return bound && m_statement->step() == StepResult::Done;
    }

private:
    std::shared_ptr<IQueryState> m_statement;
    std::shared_ptr<StateStorageTransaction> m_transaction;
    QString m_path;
    QString m_customName;
};

class FileItemQuery final : public IIntermediateQuery<FileItem>
{
public:
    FileItemQuery(std::shared_ptr<IQueryState> statement, int albumId)
        : IIntermediateQuery<FileItem>(std::move(statement))
    {
        m_query->bindInt(1, albumId);
    }

protected:
    void readRow(IQueryState& query, FileItem& row) override
    {
        row.path = query.columnText(0);
        row.type = query.columnInt(1);
        row.customName = query.columnText(2);
    }
};

} // namespace

std::shared_ptr<IFileAdder> StateStorage::Impl::prepareFileAdder(int albumId)
{
    auto transaction = sharedTransaction();
    auto statement = connection->prepareSQL("INSERT OR REPLACE INTO media_files (path, type, album_id, addition_time) "
                                            "VALUES (?1, ?2, ?3, ?4);");
    return std::make_shared<FileAdder>(std::move(statement), std::move(transaction), albumId);
}

std::shared_ptr<IFileSetter> StateStorage::Impl::prepareFileSetter()
{
    auto transaction = sharedTransaction();
    auto statement = connection->prepareSQL("UPDATE OR FAIL media_files SET custom_name = ?1 WHERE path = ?2;");
    return std::make_shared<FileSetter>(std::move(statement), std::move(transaction));
}

std::shared_ptr<IAlbumAdder> StateStorage::prepareAlbumAdder()
{
    auto transaction = d->sharedTransaction();
    auto statement = d->connection->prepareSQL("INSERT INTO albums (id, name, creation_time) VALUES (?1, ?2, ?3);");
    return std::make_shared<AlbumAdder>(std::move(statement), std::move(transaction), d->albumCache);
}

bool StateStorage::addAlbum(QString const& name)
{
    return prepareAlbumAdder()->add(name);
}

bool StateStorage::tryRenameAlbum(QString const& oldName, QString const& newName)
{
    std::shared_ptr<IAlbumSetter> setter;
    try {
        auto transaction = d->sharedTransaction();
        auto statement = d->connection->prepareSQL("UPDATE OR FAIL albums SET name = ?1 WHERE id = ?2;");
        setter = std::make_shared<AlbumSetter>(std::move(statement), std::move(transaction), d->albumCache);
    } catch (std::exception const& error) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Settings, __LINE__, __FILE__, "prepareAlbumSetter").textStream()
            << error.what();
        return false;
    }
    return setter->rename(oldName, newName);
}

QVector<QString> StateStorage::albums() const
{
    std::vector<std::pair<int, QString>> byId;
    byId.reserve(static_cast<std::size_t>(d->albumCache.size()));
    for (auto it = d->albumCache.constBegin(); it != d->albumCache.constEnd(); ++it)
        byId.emplace_back(it.value(), it.key());
    std::sort(byId.begin(), byId.end());

    QVector<QString> names;
    names.reserve(static_cast<int>(byId.size()));
    for (auto const& entry : byId)
        names.append(entry.second);
    return names;
}

bool StateStorage::deleteAlbum(QString const& name)
{
    auto const found = d->albumCache.constFind(name);
    if (found == d->albumCache.constEnd())
        return false;
    int const id = found.value();

    // Both go or neither: an album row deleted without its files would leave rows that join the next album
    // to receive this id.
    bool const deleted = d->allOrNothing("delete_album", [this, id] {
        return d->connection->executeSQL(QStringLiteral("DELETE FROM albums WHERE id = %1;").arg(id)) &&
               d->connection->executeSQL(QStringLiteral("DELETE FROM media_files WHERE album_id = %1;").arg(id));
    });
    if (!deleted)
        return false;
    d->albumCache.remove(name);
    return true;
}

std::shared_ptr<IFileAdder> StateStorage::prepareFileAdder(QString const& albumName)
{
    auto const found = d->albumCache.constFind(albumName);
    if (found == d->albumCache.constEnd())
        return {};
    return d->prepareFileAdder(found.value());
}

bool StateStorage::addFile(QString const& albumName, QString const& path, int type)
{
    auto const adder = prepareFileAdder(albumName);
    return adder && adder->add(path, type);
}

bool StateStorage::tryRenameFile(QString const& albumName, QString const& path, QString const& customName)
{
    if (!d->albumCache.contains(albumName))
        return false;
    return d->prepareFileSetter()->setCustomName(path, customName);
}

std::shared_ptr<IQuery<FileItem>> StateStorage::allFilesOfAlbum(QString const& albumName)
{
    int const id = d->albumCache.value(albumName, -1);
    return std::make_shared<FileItemQuery>(
        d->connection->prepareSQL("SELECT path, type, custom_name FROM media_files WHERE album_id = ?;"), id);
}

bool StateStorage::removeFile(QString const& path)
{
    auto const statement = d->connection->prepareSQL("DELETE FROM media_files WHERE path = ?;");
    return statement->bindText(1, path) && statement->step() == StepResult::Done;
}

} // namespace core
