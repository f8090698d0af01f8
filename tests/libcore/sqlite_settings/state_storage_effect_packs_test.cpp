// Effect packs and install marks of the state database, checked against what the sqlite3 tool reads, with
// failures forced from outside by triggers and rows that the tool writes into the same file.

#include "libcore/misc/urls.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/sqlite_settings/state_storage.h"

#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

namespace {

using core::StateStorage;
using core::video::effects::CategoryType;
using core::video::effects::EffectHash;
using core::video::effects::EffectPackInfo;
using core::video::effects::Info;
using test_support::sqlite3Cli;
using test_support::sqliteQuery;

// Hash, path and name depend on n alone. So packEffect(1, 0).hash finds the effect that was added
// as packEffect(1, pack), whatever pack id is passed.
Info packEffect(int n, int packId)
{
    Info info;
    info.hash = core::video::effects::calculateHash(QByteArray("pack effect ") + QByteArray::number(n));
    info.path = QStringLiteral("/effects/%1.vzv").arg(n);
    info.name = QStringLiteral("Effect %1").arg(n);
    info.effectPackId = packId;
    return info;
}

// The store is opened before each test body, so the tables exist when the tool adds triggers or
// rows. It stays open during those writes, which therefore have to happen while no adder holds a
// transaction.
class EffectPacks : public ::testing::Test
{
protected:
    void SetUp() override { storage = std::make_unique<StateStorage>(path); }

    QString query(QString const& sql) const { return sqliteQuery(path, sql); }
    void outsideWrite(std::string const& sql) const { sqlite3Cli(path.toStdString(), sql); }
    // Gives the columns joined by "|", for example "Pack|page|dl|1". NULL and empty texts print
    // alike, and a missing id gives an empty string.
    QString packRow(int id) const
    {
        return query(QStringLiteral("SELECT name, web_page_url, download_url, downloadable FROM effect_pack_table "
                                    "WHERE id = %1;")
                         .arg(id));
    }
    // Yields entries such as "1:Neon", sorted as text, so that tests need not depend on the order
    // in which the store returns packs.
    QStringList packNames(QString const& name) const
    {
        QStringList names;
        for (auto const packs = storage->effectPacks(name); packs->next();)
            names << QStringLiteral("%1:%2").arg(packs->value().id).arg(packs->value().name);
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of these members matters: path is built from folder, and destruction runs
    // backwards, so the store closes before the folder is removed.
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "state_storage").string());
    std::unique_ptr<StateStorage> storage;
};

// Ids come from a counter that the store keeps while it is open, not from a look at the table on
// each creation.
TEST_F(EffectPacks, IdsStartAtOneAndAFailedCreationSpendsItsId)
{
    int const first = storage->createEffectPack(QStringLiteral("Winter"), QStringLiteral("https://page/1"),
                                                QStringLiteral("https://dl/1"), true, 501);
    EXPECT_EQ(first, 1);
    // A pack created this way belongs to no category, which is stored as -1, and has no metadata.
    EXPECT_EQ(query(QStringLiteral("SELECT id, name, web_page_url, download_url, downloadable, category, foreign_id, "
                                   "metadata IS NULL FROM effect_pack_table;")),
              QStringLiteral("1|Winter|https://page/1|https://dl/1|1|-1|501|1"));

    // Another writer took the next id: the insert fails and the id is gone.
    outsideWrite("INSERT INTO effect_pack_table(id, name, downloadable, category, foreign_id) "
                 "VALUES (2, 'outside', 0, -1, -1);");
    // The store has not noticed the outside row and tries id 2, which fails with -1. The same call
    // repeated then gets 3.
    EXPECT_EQ(storage->createEffectPack(QStringLiteral("Spring"), QString(), QString(), false, 502), -1);
    EXPECT_EQ(storage->createEffectPack(QStringLiteral("Spring"), QString(), QString(), false, 502), 3);
    // Null addresses are stored as empty texts.
    EXPECT_EQ(query(QStringLiteral("SELECT web_page_url IS NULL, length(web_page_url), download_url IS NULL, "
                                   "downloadable FROM effect_pack_table WHERE id = 3;")),
              QStringLiteral("0|0|0|0"));

    // A new start continues above the largest id in the file.
    storage.reset();
    // The old store is reset first, because a plain assignment would construct the new one while
    // the old one still had the file open.
    storage = std::make_unique<StateStorage>(path);
    EXPECT_EQ(storage->createEffectPack(QStringLiteral("Summer"), QString(), QString(), false, -1), 4);
}

// For default packs the store itself chooses name and page from the category; the caller supplies
// only the download address and the flag.
TEST_F(EffectPacks, EachCategoryGetsOneDefaultPackWithItsCataloguePage)
{
    using core::misc::urls::effectCatalogUrl;
    // The catalogue numbers do not follow the category values: Filters is category 0 in the table
    // but has cat_id 12 in its page address.
    struct Case
    {
        CategoryType category;
        QString name;
        // Null for a category without a page; its pack is then expected to carry an empty address.
        QString page;
    } const cases[] = {
        {CategoryType::Filters, QStringLiteral("Filters"), effectCatalogUrl().arg(12)},
        {CategoryType::Distortions, QStringLiteral("Distortions"), effectCatalogUrl().arg(11)},
        {CategoryType::FaceAccessories, QStringLiteral("Face Accessories"), effectCatalogUrl().arg(8)},
        {CategoryType::Backgrounds, QStringLiteral("Backgrounds"), effectCatalogUrl().arg(2)},
        {CategoryType::Borders, QStringLiteral("Borders"), effectCatalogUrl().arg(13)},
        {CategoryType::Overlays, QStringLiteral("Overlays"), effectCatalogUrl().arg(14)},
        {CategoryType::Objects, QStringLiteral("Objects"), effectCatalogUrl().arg(5)},
        {CategoryType::Emoticons, QStringLiteral("Emoticons"), effectCatalogUrl().arg(23)},
        {CategoryType::Groups, QStringLiteral("Groups"), QString()},
        {CategoryType::LowerThirds, QStringLiteral("Lower Thirds"), core::misc::urls::createNewLowerThirdEffect()},
        {CategoryType::FaceMasks, QStringLiteral("Face Masks"), core::misc::urls::topDownloadableEffectsUrl()},
        {CategoryType::SpeechBubbles, QStringLiteral("Speech Bubbles"), effectCatalogUrl().arg(26)},
        {CategoryType::Gifs, QStringLiteral("GIFS"), QString()},
    };
    QSet<int> ids;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        int const id = storage->createEffectPackForCategory(c.category, QStringLiteral("https://dl/c"), true);
        // Stops the whole test on failure, since the lookups below need a valid id.
        ASSERT_GT(id, 0);
        ids.insert(id);
        EXPECT_EQ(storage->packOfCategory(c.category), id);
        EffectPackInfo const pack = storage->effectPackInfo(id);
        EXPECT_EQ(pack.id, id);
        EXPECT_EQ(pack.name, c.name);
        EXPECT_EQ(pack.webPageUrl, c.page.isNull() ? QStringLiteral("") : c.page);
        EXPECT_EQ(pack.downloadUrl, QStringLiteral("https://dl/c"));
        EXPECT_TRUE(pack.isDownloadable);
        EXPECT_EQ(pack.foreignId, -1);
        EXPECT_EQ(pack.categoryType, static_cast<int>(c.category));
        // One default pack per category.
        EXPECT_EQ(storage->createEffectPackForCategory(c.category, QStringLiteral("https://dl/again"), false), -1);
    }
    // A set drops duplicates, so 13 entries mean that each category got an id of its own.
    EXPECT_EQ(ids.size(), 13);

    QString const filtersPage = query(QStringLiteral("SELECT web_page_url FROM effect_pack_table WHERE category = 0;"));
    EXPECT_EQ(filtersPage, effectCatalogUrl().arg(12));
    // The check before this one builds its expectation with the same URL function as the table
    // above. This one fixes the ending as literal text, so a changed address pattern is noticed.
    EXPECT_TRUE(filtersPage.endsWith(QStringLiteral("/effects/catalog/?cat_id=12"))) << filtersPage.toStdString();

    // No category, or a value outside the categories, has no default pack; nothing is written for them.
    for (int category : {-1, 13, -7}) {
        // This overload also takes the page address from the caller, and it must refuse values
        // outside the categories too; 13 is the first value past the last category.
        EXPECT_EQ(storage->createEffectPackForCategory(static_cast<CategoryType>(category), QStringLiteral("p"),
                                                       QStringLiteral("d"), true),
                  -1)
            << category;
    }
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_pack_table;")), QStringLiteral("13"));
}

// A null string leaves its column alone, while an empty but non-null one is written. The flag has
// a third value, Unset, for the same purpose.
TEST_F(EffectPacks, UpdateChangesOnlyTheColumnsGiven)
{
    using B = StateStorage::Boolean;
    struct Case
    {
        char const* what;
        QString name, page, download;
        B downloadable;
        // The whole row as packRow prints it, so a column changed by mistake fails the case too.
        // With all texts cleared and the flag set it is "|||1".
        QString row;
    } const cases[] = {
        {"nothing", QString(), QString(), QString(), B::Unset, QStringLiteral("Pack|page|dl|1")},
        {"page only", QString(), QStringLiteral("new page"), QString(), B::Unset, QStringLiteral("Pack|new page|dl|1")},
        {"name only", QStringLiteral("Renamed"), QString(), QString(), B::Unset, QStringLiteral("Renamed|page|dl|1")},
        {"download and flag", QString(), QString(), QStringLiteral("new dl"), B::False,
         QStringLiteral("Pack|page|new dl|0")},
        {"empty texts clear", QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), B::True,
         QStringLiteral("|||1")},
        {"all", QStringLiteral("N"), QStringLiteral("P"), QStringLiteral("D"), B::True, QStringLiteral("N|P|D|1")},
        // Any value other than the three is written as false.
        {"odd flag", QString(), QString(), QString(), static_cast<B>(7), QStringLiteral("Pack|page|dl|0")},
    };
    // Each case gets its own new pack, so no case builds on the changes of an earlier one. Packs
    // may share a name.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        int const id =
            storage->createEffectPack(QStringLiteral("Pack"), QStringLiteral("page"), QStringLiteral("dl"), true, -1);
        ASSERT_GT(id, 0);
        EXPECT_TRUE(storage->updateEffectPack(id, c.name, c.page, c.download, c.downloadable));
        EXPECT_EQ(packRow(id), c.row);
    }
    // An id without a pack is no failure: the call succeeds, and the count below shows that it did
    // not create a row either.
    EXPECT_TRUE(storage->updateEffectPack(999, QStringLiteral("ghost"), QString(), QString(), B::Unset));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_pack_table WHERE name = 'ghost';")),
              QStringLiteral("0"));
}

TEST_F(EffectPacks, UpdateWithNothingToChangeRunsNoStatement)
{
    int const id = storage->createEffectPack(QStringLiteral("Pack"), QString(), QString(), false, -1);
    ASSERT_GT(id, 0);
    // Every update statement on the table now fails: only an update that runs none can succeed.
    outsideWrite("CREATE TRIGGER no_update BEFORE UPDATE ON effect_pack_table "
                 "BEGIN SELECT RAISE(ABORT, 'no updates'); END;");
    // The trigger would fire even for an update that writes back the same values, so success here
    // means that no update touched the row.
    EXPECT_TRUE(storage->updateEffectPack(id, QString(), QString(), QString(), StateStorage::Unset));
    // The counterpart: with one column given the call fails, which proves that the trigger is in
    // force.
    EXPECT_FALSE(storage->updateEffectPack(id, QString(), QStringLiteral("x"), QString(), StateStorage::Unset));
    EXPECT_EQ(packRow(id), QStringLiteral("Pack|||0"));
}

// Removing a pack does not delete its effects. They stay in their table with pack id -1, and their
// hashes are handed to the caller.
TEST_F(EffectPacks, RemovingAPackDetachesItsEffectsAndListsThem)
{
    int const pack = storage->createEffectPack(QStringLiteral("Gone"), QString(), QString(), false, 10);
    int const other = storage->createEffectPack(QStringLiteral("Stays"), QString(), QString(), false, 11);
    ASSERT_GT(pack, 0);
    ASSERT_GT(other, 0);
    {
        // The block ends the adder, and with it its transaction, before the removal starts.
        auto const adder = storage->getEffectAdder();
        ASSERT_TRUE(adder->add(packEffect(1, pack)));
        ASSERT_TRUE(adder->add(packEffect(2, other)));
        ASSERT_TRUE(adder->add(packEffect(3, pack)));
    }

    // This hash belongs to no stored effect. It is put in the list beforehand to show that the
    // removal appends and does not clear.
    EffectHash const earlier = packEffect(100, -1).hash;
    QList<EffectHash> removed{earlier};
    ASSERT_TRUE(storage->removeEffectPack(pack, &removed));
    // Appended to what the list held, in row order.
    ASSERT_EQ(removed.size(), 3);
    EXPECT_EQ(removed[0], earlier);
    // Comparing sets checks which two hashes were added and leaves their order open. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ((QSet<EffectHash>{removed[1], removed[2]}),
              (QSet<EffectHash>{packEffect(1, 0).hash, packEffect(3, 0).hash}));

    EXPECT_EQ(storage->effectInfo(packEffect(1, 0).hash, false).effectPackId, -1);
    EXPECT_EQ(storage->effectInfo(packEffect(3, 0).hash, false).effectPackId, -1);
    EXPECT_EQ(storage->effectInfo(packEffect(2, 0).hash, false).effectPackId, other);
    // A pack that cannot be found is reported as an info with id -1, and the foreign id lookup
    // likewise returns -1.
    EXPECT_EQ(storage->effectPackInfo(pack).id, -1);
    EXPECT_EQ(storage->packWithForeignId(10), -1);
    // group_concat joins all ids into one text, so this equals the single id only if exactly one
    // pack is left.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(id) FROM effect_pack_table;")), QString::number(other));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_info_table WHERE effect_pack_id = -1;")),
              QStringLiteral("2"));

    // A pack that is not there: the statements still run to their end.
    EXPECT_TRUE(storage->removeEffectPack(pack, nullptr));
    EXPECT_TRUE(storage->removeEffectPack(12345, &removed));
    // No effect was attached to these ids, so the list still has the earlier hash and the two from
    // the first removal.
    EXPECT_EQ(removed.size(), 3);
}

// Deleting the pack and detaching its effects must count as one step; otherwise effects would
// point to a pack that no longer exists.
TEST_F(EffectPacks, ARemovalThatFailsPartWayLeavesThePackAndItsEffects)
{
    int const pack = storage->createEffectPack(QStringLiteral("Kept"), QString(), QString(), false, 20);
    ASSERT_GT(pack, 0);
    ASSERT_TRUE(storage->addEffect(packEffect(1, pack)));
    // The delete succeeds, the detach of the effects that follows it fails.
    outsideWrite("CREATE TRIGGER no_detach BEFORE UPDATE ON effect_info_table "
                 "BEGIN SELECT RAISE(ABORT, 'no detach'); END;");

    QList<EffectHash> removed;
    EXPECT_FALSE(storage->removeEffectPack(pack, &removed));
    // The caller's list stays as it was when the removal fails, so it never names effects that are
    // still attached.
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(storage->effectPackInfo(pack).name, QStringLiteral("Kept"));
    EXPECT_EQ(storage->effectInfo(packEffect(1, 0).hash, false).effectPackId, pack);
    EXPECT_EQ(query(QStringLiteral("SELECT name FROM effect_pack_table;")), QStringLiteral("Kept"));

    // Inside a writer's transaction the failure undoes the removal only, not what the writer added before it.
    {
        // The living adder has a transaction open around the removal. Rolling all of it back would
        // lose effect 2, and committing the half-done removal would lose the pack.
        auto const adder = storage->getEffectAdder();
        ASSERT_TRUE(adder->add(packEffect(2, pack)));
        EXPECT_FALSE(storage->removeEffectPack(pack, &removed));
        // The adder must still work after the failed removal inside its transaction. Inserts are
        // not touched by the trigger, which fires on updates only.
        ASSERT_TRUE(adder->add(packEffect(3, pack)));
    }
    // The three are effect 1 from the start and effects 2 and 3 from the adder, all still attached
    // to the pack.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_info_table WHERE effect_pack_id = %1;").arg(pack)),
              QStringLiteral("3"));
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_pack_table;")), QStringLiteral("1"));

    // SQLite allows one writer at a time, so the tool can drop the trigger only because the
    // adder's block has ended.
    outsideWrite("DROP TRIGGER no_detach;");
    EXPECT_TRUE(storage->removeEffectPack(pack, &removed));
    // The list was still empty after the two failures, so these three entries come from this
    // removal alone.
    EXPECT_EQ(removed.size(), 3);
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM effect_pack_table;")), QStringLiteral("0"));
}

// Names are not unique and are matched with their letter case, so a name lookup can give several
// packs, while category and foreign id lookups return one id or -1.
TEST_F(EffectPacks, LookupsFindPacksByCategoryForeignIdAndExactName)
{
    int const a = storage->createEffectPack(QStringLiteral("Neon"), QString(), QString(), false, 7);
    int const b = storage->createEffectPack(QStringLiteral("Neon"), QString(), QString(), false, 8);
    int const c = storage->createEffectPack(QStringLiteral("neon"), QString(), QString(), false, 9);
    int const filters = storage->createEffectPackForCategory(CategoryType::Filters, QString(), false);
    ASSERT_TRUE(a > 0 && b > 0 && c > 0 && filters > 0);

    EXPECT_EQ(storage->packWithForeignId(8), b);
    EXPECT_EQ(storage->packWithForeignId(99), -1);
    EXPECT_EQ(storage->packOfCategory(CategoryType::Filters), filters);
    EXPECT_EQ(storage->packOfCategory(CategoryType::Borders), -1);
    EXPECT_EQ(storage->effectPackInfo(12345).id, -1);
    EXPECT_TRUE(storage->effectPackInfo(12345).name.isEmpty());

    // The pack named "neon" is missing here because its case differs.
    EXPECT_EQ(packNames(QStringLiteral("Neon")),
              (QStringList{QStringLiteral("%1:Neon").arg(a), QStringLiteral("%1:Neon").arg(b)}));
    EXPECT_EQ(packNames(QStringLiteral("Nothing")), QStringList());
    // A null name sets no filter and lists all four packs, including the default pack for Filters.
    EXPECT_EQ(packNames(QString()).size(), 4);

    // A downloadable value written by someone else reads as true when it is not zero.
    outsideWrite("UPDATE effect_pack_table SET downloadable = 5 WHERE foreign_id = 9;");
    // The pack was created with the flag off, so true can come only from reading the changed row
    // again, not from a value kept since the creation.
    EXPECT_TRUE(storage->effectPackInfo(c).isDownloadable);
}

// A mark records that something was installed once and is kept in a table of its own, apart from
// the packs: no pack is created in this test.
TEST_F(EffectPacks, MarksAreKeptApartForCategoriesAndForeignIds)
{
    EXPECT_FALSE(storage->categoryMarked(CategoryType::Backgrounds));
    EXPECT_FALSE(storage->foreignIdMarked(3));

    qint64 const before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(storage->markCategory(CategoryType::Backgrounds));
    EXPECT_TRUE(storage->categoryMarked(CategoryType::Backgrounds));
    // Backgrounds has the value 3, as the row "-1|3|1|1" below shows, so the foreign id 3 used
    // here is a deliberate clash of numbers.
    EXPECT_FALSE(storage->categoryMarked(CategoryType::Borders));
    // A category mark is no mark of the foreign id with the same number.
    EXPECT_FALSE(storage->foreignIdMarked(static_cast<int>(CategoryType::Backgrounds)));

    ASSERT_TRUE(storage->markForeignId(3));
    // Marking twice succeeds and still leaves one row for foreign id 3 in the listing below.
    ASSERT_TRUE(storage->markForeignId(3));
    EXPECT_TRUE(storage->foreignIdMarked(3));
    EXPECT_FALSE(storage->foreignIdMarked(4));
    EXPECT_FALSE(storage->categoryMarked(CategoryType::Borders));
    qint64 const after = QDateTime::currentMSecsSinceEpoch();

    // A category mark has -1 as foreign id, and a foreign id mark has -1 as category, which keeps
    // the two kinds apart. BETWEEN includes both ends and prints 1 when the time lies in the
    // range.
    EXPECT_EQ(query(QStringLiteral("SELECT foreign_id, category_type, has_created, addition_time BETWEEN %1 AND %2 "
                                   "FROM mark_history ORDER BY foreign_id;")
                        .arg(before)
                        .arg(after)),
              QStringLiteral("-1|3|1|1\n3|-1|1|1"));

    // Marks stay, also after the packs are gone and at the next start.
    storage.reset();
    storage = std::make_unique<StateStorage>(path);
    EXPECT_TRUE(storage->categoryMarked(CategoryType::Backgrounds));
    EXPECT_TRUE(storage->foreignIdMarked(3));
}

// All threads call the same store object, so both its id counter and its use of the database are
// put under contention.
TEST_F(EffectPacks, ConcurrentCreationsNeverShareAnId)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 15;
    // Has its full size before the first thread starts. Each thread appends only to its own inner
    // vector, so the test needs no lock of its own.
    std::vector<std::vector<int>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while threads run; ids may
        // be captured by reference because it outlives the joins.
        threads.emplace_back([this, t, &ids] {
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(storage->createEffectPack(QStringLiteral("T%1-%2").arg(t).arg(i), QString(), QString(),
                                                           false, t * 100 + i));
        });
    }
    // The results may be read only after the joins, and destroying a thread that was not joined
    // would end the program.
    for (std::thread& thread : threads)
        thread.join();

    QSet<int> all;
    for (auto const& list : ids) {
        for (int id : list) {
            // Catches a creation that failed with -1, which the set would fold into a single
            // entry.
            EXPECT_GT(id, 0);
            all.insert(id);
        }
    }
    EXPECT_EQ(all.size(), kThreads * kPerThread);
    // With 4 * 15 = 60 creations the row must be "60|1|60": 60 different ids from 1 to 60 leave no
    // gap, so no id was spent on a failed attempt. One arg() call fills both %1 places.
    EXPECT_EQ(query(QStringLiteral("SELECT count(DISTINCT id), min(id), max(id) FROM effect_pack_table;")),
              QStringLiteral("%1|1|%1").arg(kThreads * kPerThread));
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
