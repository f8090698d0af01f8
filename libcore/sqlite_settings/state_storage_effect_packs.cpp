// Effect packs (effect_pack_table) and the marks of packs installed once (mark_history).

#include "libcore/misc/urls.h"
#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include <QList>

namespace core {

namespace {

using core::video::effects::CategoryType;
using core::video::effects::EffectHash;
using core::video::effects::EffectPackInfo;

char const kSelectPack[] =
    "SELECT id, name, web_page_url, download_url, downloadable, foreign_id, category FROM effect_pack_table ";
char const kInsertPack[] = "INSERT INTO effect_pack_table(id, name, web_page_url, download_url, downloadable, "
                           "category, foreign_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7);";

std::shared_ptr<sqlite::IQueryState> preparePackQuery(StateStorage::Impl& d, char const* where)
{
    return d.connection->prepareSQL(QString::fromLatin1(kSelectPack) + QLatin1String(where));
}

void readPack(sqlite::IQueryState& query, EffectPackInfo& pack)
{
    pack.id = query.columnInt(0);
    pack.name = query.columnText(1);
    pack.webPageUrl = query.columnText(2);
    pack.downloadUrl = query.columnText(3);
    pack.isDownloadable = query.columnInt(4) != 0;
    pack.foreignId = query.columnInt(5);
    pack.categoryType = query.columnInt(6);
}

// The id of the first row of a pack query, or -1.
int firstPackId(sqlite::IQueryState& query)
{
    return query.step() == sqlite::StepResult::Row ? query.columnInt(0) : -1;
}

class EffectPackQuery final : public IIntermediateQuery<EffectPackInfo>
{
public:
    EffectPackQuery(std::shared_ptr<sqlite::IQueryState> query, QString name)
        : IIntermediateQuery(std::move(query)), m_name(std::move(name))
    {}

protected:
    void readRow(sqlite::IQueryState& query, EffectPackInfo& row) override { readPack(query, row); }

private:
    QString const m_name; // the bound name, kept for as long as the statement may be stepped
};

// The page of a category's default pack in the online catalogue; null for the categories that have none.
QString defaultPackPage(CategoryType category)
{
    auto catalogue = [](int number) { return core::misc::urls::effectCatalogUrl().arg(number); };
    switch (category) {
    case CategoryType::Filters:
        return catalogue(12);
    case CategoryType::Distortions:
        return catalogue(11);
    case CategoryType::FaceAccessories:
        return catalogue(8);
    case CategoryType::Backgrounds:
        return catalogue(2);
    case CategoryType::Borders:
        return catalogue(13);
    case CategoryType::Overlays:
        return catalogue(14);
    case CategoryType::Objects:
        return catalogue(5);
    case CategoryType::Emoticons:
        return catalogue(23);
    case CategoryType::LowerThirds:
        return core::misc::urls::createNewLowerThirdEffect();
    case CategoryType::FaceMasks:
        return core::misc::urls::topDownloadableEffectsUrl();
    case CategoryType::SpeechBubbles:
        return catalogue(26);
    case CategoryType::Groups:
    case CategoryType::Gifs:
    default:
        return QString();
    }
}

int createPack(StateStorage::Impl& d, QString const& name, QString const& webPageUrl, QString const& downloadUrl,
               bool downloadable, int category, int foreignId)
{
    auto const query = d.connection->prepareSQL(QString::fromLatin1(kInsertPack));
    // Taken before the insert and spent even when it fails, so that two creations never race for one id.
    int const id = d.nextPackId.fetch_add(1);
    query->bindInt64(1, id);
    query->bindText(2, name);
    query->bindText(3, webPageUrl);
    query->bindText(4, downloadUrl);
    query->bindInt(5, downloadable ? 1 : 0);
    query->bindInt(6, category);
    query->bindInt(7, foreignId);
    return query->step() == sqlite::StepResult::Done ? id : -1;
}

} // namespace

bool StateStorage::Impl::insertMarkInHistory(int foreignId, int categoryType)
{
    auto const query =
        connection->prepareSQL(QStringLiteral("INSERT OR REPLACE INTO mark_history (foreign_id, category_type, "
                                              "has_created, addition_time) VALUES (?1, ?2, ?3, ?4);"));
    query->bindInt(1, foreignId);
    query->bindInt(2, categoryType);
    query->bindInt(3, 1);
    query->bindInt64(4, now());
    return query->step() == sqlite::StepResult::Done;
}

int StateStorage::Impl::markHasCreatedFromHistory(int foreignId, int categoryType, int defaultValue)
{
    auto const query = connection->prepareSQL(
        QStringLiteral("SELECT has_created FROM mark_history WHERE foreign_id = ?1 AND category_type = ?2;"));
    query->bindInt(1, foreignId);
    query->bindInt(2, categoryType);
    return query->step() == sqlite::StepResult::Row ? query->columnInt(0) : defaultValue;
}

int StateStorage::createEffectPack(QString const& name, QString const& webPageUrl, QString const& downloadUrl,
                                   bool downloadable, int foreignId)
{
    return createPack(*d, name, webPageUrl, downloadUrl, downloadable, CategoryType::NoCategory, foreignId);
}

int StateStorage::createEffectPackForCategory(CategoryType category, QString const& webPageUrl,
                                              QString const& downloadUrl, bool downloadable)
{
    // A value outside the categories has no name and no default pack.
    if (!core::video::effects::isCategoryTypeExists(category) || packOfCategory(category) != -1)
        return -1;
    return createPack(*d, core::video::effects::categoryName(category), webPageUrl, downloadUrl, downloadable, category,
                      -1);
}

int StateStorage::createEffectPackForCategory(CategoryType category, QString const& downloadUrl, bool downloadable)
{
    return createEffectPackForCategory(category, defaultPackPage(category), downloadUrl, downloadable);
}

bool StateStorage::updateEffectPack(int id, QString const& name, QString const& webPageUrl, QString const& downloadUrl,
                                    Boolean downloadable)
{
    // A null text leaves its column as it is; an empty one clears it.
    QString sql = QStringLiteral("UPDATE OR FAIL effect_pack_table SET ");
    if (!name.isNull())
        sql += QLatin1String("name = ?2, ");
    if (!webPageUrl.isNull())
        sql += QLatin1String("web_page_url = ?3,");
    if (!downloadUrl.isNull())
        sql += QLatin1String("download_url = ?4, ");
    if (downloadable != Boolean::Unset)
        sql += QLatin1String("downloadable = ?5, ");
    int const lastComma = sql.lastIndexOf(QLatin1Char(','));
    if (lastComma < 0)
        return true;
    sql.truncate(lastComma);
    sql += QLatin1String(" WHERE id = ?1;");

    auto const query = d->connection->prepareSQL(sql);
    query->bindInt64(1, id);
    if (!name.isNull())
        query->bindText(2, name);
    if (!webPageUrl.isNull())
        query->bindText(3, webPageUrl);
    if (!downloadUrl.isNull())
        query->bindText(4, downloadUrl);
    if (downloadable != Boolean::Unset)
        query->bindInt(5, downloadable == Boolean::True ? 1 : 0);
    return query->step() == sqlite::StepResult::Done;
}

bool StateStorage::removeEffectPack(int id, QList<EffectHash>* removedEffects)
{
    auto const transaction = d->sharedTransaction();
    QList<EffectHash> detached;
    // The pack goes only together with the detaching of its effects: a failure on the way leaves both as they
    // were, and the caller's list untouched.
    bool const removed = d->allOrNothing("remove_effect_pack", [&] {
        auto const remove = d->connection->prepareSQL(QStringLiteral("DELETE FROM effect_pack_table WHERE id = ?1;"));
        remove->bindInt(1, id);
        if (remove->step() != sqlite::StepResult::Done)
            return false;

        if (removedEffects) {
            auto const select = d->connection->prepareSQL(
                QStringLiteral("SELECT hash FROM effect_info_table WHERE effect_pack_id = ?1;"));
            select->bindInt(1, id);
            sqlite::StepResult step;
            while ((step = select->step()) == sqlite::StepResult::Row)
                detached.append(EffectHash::deserialize(select->columnBlob(0)));
            if (step != sqlite::StepResult::Done)
                return false;
        }

        auto const detach = d->connection->prepareSQL(
            QStringLiteral("UPDATE OR IGNORE effect_info_table SET effect_pack_id = -1 WHERE effect_pack_id = ?1;"));
        detach->bindInt(1, id);
        sqlite::StepResult step;
        while ((step = detach->step()) == sqlite::StepResult::Row) {
        }
        return step == sqlite::StepResult::Done;
    });
    if (removed && removedEffects)
        removedEffects->append(detached);
    return removed;
}

int StateStorage::packOfCategory(CategoryType category) const
{
    auto const query = preparePackQuery(*d, "WHERE category = ?1;");
    query->bindInt(1, category);
    return firstPackId(*query);
}

int StateStorage::packWithForeignId(int foreignId)
{
    auto const query = preparePackQuery(*d, "WHERE foreign_id = ?1;");
    query->bindInt(1, foreignId);
    return firstPackId(*query);
}

EffectPackInfo StateStorage::effectPackInfo(int id)
{
    auto const query = preparePackQuery(*d, "WHERE id = ?1;");
    query->bindInt(1, id);
    EffectPackInfo pack;
    if (query->step() == sqlite::StepResult::Row)
        readPack(*query, pack);
    return pack;
}

std::shared_ptr<IQuery<EffectPackInfo>> StateStorage::effectPacks(QString const& name)
{
    if (name.isEmpty())
        return std::make_shared<EffectPackQuery>(preparePackQuery(*d, ""), QString());
    auto query = preparePackQuery(*d, "WHERE name = ?1;");
    query->bindText(1, name);
    return std::make_shared<EffectPackQuery>(std::move(query), name);
}

bool StateStorage::markCategory(CategoryType category)
{
    return d->insertMarkInHistory(-1, category);
}

bool StateStorage::categoryMarked(CategoryType category)
{
    return d->markHasCreatedFromHistory(-1, category, 0) != 0;
}

bool StateStorage::markForeignId(int foreignId)
{
    return d->insertMarkInHistory(foreignId, CategoryType::NoCategory);
}

bool StateStorage::foreignIdMarked(int foreignId)
{
    return d->markHasCreatedFromHistory(foreignId, CategoryType::NoCategory, 0) != 0;
}

} // namespace core
