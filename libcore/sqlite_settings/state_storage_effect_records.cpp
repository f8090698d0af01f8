// The catalogue of installed effects: the rows of effect_info_table and the writer handles that fill them.

#include "libcore/log/log_wrapper.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QTextStream>

#include <exception>

namespace core {

namespace {

using core::video::effects::CategoryType;
using core::video::effects::EffectHash;
using core::video::effects::Info;

char const kInsertEffect[] =
    "INSERT OR FAIL INTO effect_info_table(hash, name, path, authors, category_type, effect_pack_id, subcategory, "
    "creation_date, addition_time, default_thumbnail) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10);";
char const kSetEffectPack[] = "UPDATE OR FAIL effect_info_table SET effect_pack_id = ?1 WHERE hash = ?2;";
char const kSelectInfo[] = "SELECT hash, path, category_type, name, authors, effect_pack_id, subcategory";
char const kSelectThumbnail[] = ", default_thumbnail";
char const kFromInfoTable[] = " FROM effect_info_table ";

// A statement even when the state has no connection at all: the query of a closed connection fails every call.
QString infoStatement(bool withThumbnail)
{
    QString sql = QString::fromLatin1(kSelectInfo);
    if (withThumbnail)
        sql += QLatin1String(kSelectThumbnail);
    return sql + QLatin1String(kFromInfoTable);
}

// Columns of every reading statement: hash, path, category_type, name, authors, effect_pack_id, subcategory and,
// when asked for, default_thumbnail. The fields without a column keep their defaults, also when a query handle
// reuses its row object.
void readInfo(sqlite::IQueryState& query, bool withThumbnail, Info& info)
{
    info = Info();
    info.hash = EffectHash::deserialize(query.columnBlob(0));
    info.path = query.columnText(1);
    info.category = static_cast<CategoryType>(query.columnInt(2));
    info.name = query.columnText(3);
    info.authors = query.columnText(4);
    info.effectPackId = query.columnInt(5);
    info.subcategory = query.columnText(6);
    if (withThumbnail) {
        QByteArray const bytes = query.columnBlob(7);
        QDataStream stream(bytes);
        stream >> info.defaultThumbnail;
        if (stream.status() != QDataStream::Ok)
            info.defaultThumbnail = QImage();
    }
}

class FastEffectInfoQuery final : public IIntermediateQuery<StateStorage::FastEffectInfo>
{
public:
    using IIntermediateQuery::IIntermediateQuery;

protected:
    void readRow(sqlite::IQueryState& query, StateStorage::FastEffectInfo& row) override
    {
        row.hash = EffectHash::deserialize(query.columnBlob(0));
        row.path = query.columnText(1);
    }
};

class InfoQuery final : public IIntermediateQuery<Info>
{
public:
    InfoQuery(std::shared_ptr<sqlite::IQueryState> query, bool withThumbnail)
        : IIntermediateQuery(std::move(query)), m_withThumbnail(withThumbnail)
    {}

protected:
    void readRow(sqlite::IQueryState& query, Info& row) override { readInfo(query, m_withThumbnail, row); }

private:
    bool const m_withThumbnail;
};

// The transaction is declared before the statement, so that the statement is finalised before the transaction
// ends.
class EffectAdder final : public IEffectAdder
{
public:
    EffectAdder(StateStorage::Impl& d, std::shared_ptr<StateStorageTransaction> transaction)
        : m_transaction(std::move(transaction)), m_query(d.connection->prepareSQL(QString::fromLatin1(kInsertEffect)))
    {}

    bool add(Info const& info) override
    {
        m_query->reset();
        m_hash = info.hash.serialize();
        m_thumbnail.clear();
        {
            QDataStream stream(&m_thumbnail, QIODevice::WriteOnly);
            stream << info.defaultThumbnail;
        }
        m_query->bindBlob(1, m_hash);
        m_query->bindText(2, info.name);
        m_query->bindText(3, info.path);
        m_query->bindText(4, info.authors);
        m_query->bindInt(5, static_cast<int>(info.category));
        m_query->bindInt(6, info.effectPackId);
        m_query->bindText(7, info.subcategory);
        m_query->bindInt64(8, 0);
        m_query->bindInt64(9, StateStorage::Impl::now());
        m_query->bindBlob(10, m_thumbnail);
        return m_query->step() == sqlite::StepResult::Done;
    }

private:
    std::shared_ptr<StateStorageTransaction> m_transaction;
    std::shared_ptr<sqlite::IQueryState> m_query;
    QByteArray m_hash;
    QByteArray m_thumbnail;
};

class EffectPackSetter final : public IEffectPackSetter
{
public:
    EffectPackSetter(StateStorage::Impl& d, std::shared_ptr<StateStorageTransaction> transaction)
        : m_transaction(std::move(transaction)), m_query(d.connection->prepareSQL(QString::fromLatin1(kSetEffectPack)))
    {}

    bool setPack(EffectHash const& hash, int packId) override
    {
        m_query->reset();
        m_hash = hash.serialize();
        if (!m_query->bindInt(1, packId) || !m_query->bindBlob(2, m_hash))
            return false;
        return m_query->step() == sqlite::StepResult::Done;
    }

private:
    std::shared_ptr<StateStorageTransaction> m_transaction;
    std::shared_ptr<sqlite::IQueryState> m_query;
    QByteArray m_hash;
};

// One statement on one hash (bound as blob 1, and the text as 1 with the hash as 2 when a text is given), stepped
// once.
bool runOnHash(StateStorage::Impl& d, char const* sql, EffectHash const& hash, QString const* text = nullptr)
{
    auto const query = d.connection->prepareSQL(QString::fromLatin1(sql));
    if (text)
        query->bindText(1, *text);
    query->bindBlob(text ? 2 : 1, hash.serialize());
    return query->step() == sqlite::StepResult::Done;
}

void logCreationFailure(P7::SourceLocation const& where, std::exception const& error)
{
    VZ_LOG_AT(P7::Error, vz::log::Channel::Settings, where) << error.what();
}

} // namespace

bool StateStorage::addEffect(Info const& info)
{
    // A single row commits at once, unless a writer handle keeps the shared transaction open.
    EffectAdder adder(*d, nullptr);
    return adder.add(info);
}

std::shared_ptr<IEffectAdder> StateStorage::getEffectAdder()
{
    try {
        return std::make_shared<EffectAdder>(*d, d->sharedTransaction());
    } catch (std::exception const& error) {
        logCreationFailure(VZ_HERE, error);
        return {};
    }
}

std::shared_ptr<IQuery<StateStorage::FastEffectInfo>> StateStorage::allEffects()
{
    return std::make_shared<FastEffectInfoQuery>(
        d->connection->prepareSQL(QStringLiteral("SELECT hash, path FROM effect_info_table;")));
}

Info StateStorage::effectInfo(EffectHash const& hash, bool withThumbnail) const
{
    auto const query = d->connection->prepareSQL(infoStatement(withThumbnail) + QStringLiteral("WHERE hash = ?;"));
    query->bindBlob(1, hash.serialize());
    Info info;
    if (query->step() == sqlite::StepResult::Row)
        readInfo(*query, withThumbnail, info);
    return info;
}

std::shared_ptr<IQuery<Info>> StateStorage::allEffectInfo(bool withThumbnail)
{
    return std::make_shared<InfoQuery>(d->connection->prepareSQL(infoStatement(withThumbnail)), withThumbnail);
}

bool StateStorage::deleteEffect(EffectHash const& hash)
{
    return runOnHash(*d, "DELETE FROM effect_info_table WHERE hash = ?1", hash);
}

CategoryType StateStorage::categoryOfEffect(EffectHash const& hash) const
{
    auto const query =
        d->connection->prepareSQL(QStringLiteral("SELECT category_type FROM effect_info_table WHERE hash = ?"));
    query->bindBlob(1, hash.serialize());
    if (query->step() != sqlite::StepResult::Row)
        return CategoryType::NoCategory;
    auto const category = static_cast<CategoryType>(query->columnInt(0));
    return core::video::effects::isCategoryTypeExists(category) ? category : CategoryType::NoCategory;
}

bool StateStorage::setEffectPath(EffectHash const& hash, QString const& path)
{
    return runOnHash(*d, "UPDATE OR FAIL effect_info_table SET path = ?1 WHERE hash = ?2;", hash, &path);
}

bool StateStorage::setEffectName(EffectHash const& hash, QString const& name)
{
    return runOnHash(*d, "UPDATE OR FAIL effect_info_table SET name = ?1 WHERE hash = ?2;", hash, &name);
}

std::shared_ptr<IEffectPackSetter> StateStorage::getEffectPackSetter()
{
    try {
        return std::make_shared<EffectPackSetter>(*d, d->sharedTransaction());
    } catch (std::exception const& error) {
        logCreationFailure(VZ_HERE, error);
        return {};
    }
}

} // namespace core
