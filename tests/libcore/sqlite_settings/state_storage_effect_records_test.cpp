// The effect catalogue of the state database: rows written through core::StateStorage are read back by the
// program and by the sqlite3 tool, and the rows of a writer handle stay in one transaction until it goes.

#include "libcore/settings/types/effect_hash.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/sqlite_settings/state_storage.h"

#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using core::StateStorage;
using core::video::effects::CategoryType;
using core::video::effects::EffectHash;
using core::video::effects::Info;
using test_support::sqlite3Cli;
using test_support::sqliteQuery;

// The two names are the contract between the parent tests and the child process: the parent passes
// the database path and the expected row count under them through runChild, and DISABLED_SeesRows
// reads both from its environment.
QString const kPathVariable = QStringLiteral("VZ_TEST_STATE_STORAGE");
QString const kRowsVariable = QStringLiteral("VZ_TEST_EXPECTED_ROWS");

// The half-transparent fill varies with n and one opaque pixel sits off centre, so lost alpha or a
// shifted pixel breaks equality. The modulo keeps the red channel in 0..255: n = 1 gives 20, n =
// 13 gives 260 % 256 = 4.
QImage thumbnail(int n)
{
    QImage image(5, 3, QImage::Format_ARGB32);
    image.fill(QColor(20 * n % 256, 40, 200, 128));
    image.setPixelColor(1, 1, QColor(255, 0, 0, 255));
    return image;
}

// The same n must give the same record, because tests rebuild a record to look it up, as in
// effect(2).hash. The hash comes from the text "effect n", so different n stand for different
// rows; name and path carry n too.
Info effect(int n, int packId = -1)
{
    Info info;
    info.hash = core::video::effects::calculateHash(QByteArray("effect ") + QByteArray::number(n));
    info.path = QStringLiteral("/effects/Effect %1.vzv").arg(n);
    info.name = QStringLiteral("Effect %1").arg(n);
    info.authors = QStringLiteral("Ann, Bob");
    info.category = CategoryType::Overlays;
    info.subcategory = QStringLiteral("Frames");
    info.effectPackId = packId;
    info.defaultThumbnail = thumbnail(n);
    return info;
}

void expectSameRecord(Info const& read, Info const& written, bool withThumbnail)
{
    EXPECT_EQ(read.hash, written.hash);
    EXPECT_EQ(read.path, written.path);
    EXPECT_EQ(read.category, written.category);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.authors, written.authors);
    EXPECT_EQ(read.effectPackId, written.effectPackId);
    EXPECT_EQ(read.subcategory, written.subcategory);
    if (withThumbnail)
        EXPECT_EQ(read.defaultThumbnail, written.defaultThumbnail);
    else
        EXPECT_TRUE(read.defaultThumbnail.isNull());
}

// Upper case matches what SQLite's hex() prints, so the result can be compared as text with the
// tool's output.
std::string hexOf(EffectHash const& hash)
{
    return hash.serialize().toHex().toUpper().toStdString();
}

class EffectRecords : public ::testing::Test
{
protected:
    void SetUp() override { storage = std::make_unique<StateStorage>(path); }

    // The count comes from the sqlite3 tool on its own connection, so it covers committed rows
    // only; rows of an open transaction are missing from it.
    QString count() const { return sqliteQuery(path, QStringLiteral("SELECT count(*) FROM effect_info_table;")); }

    // Declaration order matters: path is computed from folder, and destruction runs in reverse, so
    // the store is destroyed before the folder goes away.
    test_support::TempFolder folder;
    QString const path = QString::fromStdString((folder.path() / "state_storage").string());
    std::unique_ptr<StateStorage> storage;
};

TEST_F(EffectRecords, Sqlite3ReadsTheRowAsWritten)
{
    Info const info = effect(1, 7);
    qint64 const before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(storage->addEffect(info));
    qint64 const after = QDateTime::currentMSecsSinceEpoch();

    QString const row = sqliteQuery(path, QStringLiteral("SELECT hex(hash), length(hash), name, path, authors, "
                                                         "category_type, effect_pack_id, subcategory, creation_date "
                                                         "FROM effect_info_table;"));
    // The tool separates columns with '|'. The hash is a 16-byte blob, hence 32 hex digits,
    // Overlays is stored as 5, the pack id is the 7 passed above, and the creation date, which
    // effect() leaves unset, is stored as 0.
    EXPECT_EQ(row.toStdString(), hexOf(info.hash) + "|16|Effect 1|/effects/Effect 1.vzv|Ann, Bob|5|7|Frames|0");

    // The store sets the addition time itself, in milliseconds since the epoch, so the check is
    // that it lies between the clock readings taken around the insert, both ends included.
    qint64 const added = sqliteQuery(path, QStringLiteral("SELECT addition_time FROM effect_info_table;")).toLongLong();
    EXPECT_GE(added, before);
    EXPECT_LE(added, after);

    // The thumbnail column is the image in QDataStream form.
    QByteArray const blob = QByteArray::fromHex(
        sqliteQuery(path, QStringLiteral("SELECT hex(default_thumbnail) FROM effect_info_table;")).toLatin1());
    QDataStream stream(blob);
    QImage decoded;
    stream >> decoded;
    EXPECT_EQ(stream.status(), QDataStream::Ok);
    EXPECT_EQ(decoded, info.defaultThumbnail);
}

TEST_F(EffectRecords, ReadsBackTheStoredFieldsAndTheThumbnailOnlyWhenAsked)
{
    Info const first = effect(1, 3);
    Info second = effect(2);
    second.defaultThumbnail = QImage();
    ASSERT_TRUE(storage->addEffect(first));
    ASSERT_TRUE(storage->addEffect(second));

    for (bool withThumbnail : {false, true}) {
        SCOPED_TRACE(withThumbnail);
        expectSameRecord(storage->effectInfo(first.hash, withThumbnail), first, withThumbnail);
        expectSameRecord(storage->effectInfo(second.hash, withThumbnail), second, withThumbnail);

        auto const all = storage->allEffectInfo(withThumbnail);
        QSet<EffectHash> seen;
        while (all->next()) {
            Info const& row = all->value();
            seen.insert(row.hash);
            expectSameRecord(row, row.hash == first.hash ? first : second, withThumbnail);
        }
        // The set shows that both rows came back and no other hash; the extra parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        EXPECT_EQ(seen, (QSet<EffectHash>{first.hash, second.hash}));
    }

    auto const fast = storage->allEffects();
    QMap<EffectHash, QString> paths;
    while (fast->next())
        paths.insert(fast->value().hash, fast->value().path);
    EXPECT_EQ(paths, (QMap<EffectHash, QString>{{first.hash, first.path}, {second.hash, second.path}}));

    EXPECT_EQ(storage->categoryOfEffect(first.hash), CategoryType::Overlays);
}

TEST_F(EffectRecords, UnknownHashesReadAsDefaultsAndWritesOnThemChangeNothing)
{
    ASSERT_TRUE(storage->addEffect(effect(1)));
    // Only the hash of effect 99 is used; it is never stored. A zero hash in the result is how a
    // caller tells a missing row from a stored one.
    EffectHash const unknown = effect(99).hash;

    Info const info = storage->effectInfo(unknown, true);
    EXPECT_TRUE(info.hash.isZero());
    EXPECT_TRUE(info.path.isEmpty());
    EXPECT_TRUE(info.name.isEmpty());
    EXPECT_TRUE(info.defaultThumbnail.isNull());
    EXPECT_EQ(info.effectPackId, -1);
    EXPECT_EQ(storage->categoryOfEffect(unknown), CategoryType::NoCategory);

    QString const before = sqliteQuery(path, QStringLiteral("SELECT * FROM effect_info_table;"));
    // The statements run to their end on no row: success, nothing changed.
    EXPECT_TRUE(storage->setEffectName(unknown, QStringLiteral("x")));
    EXPECT_TRUE(storage->setEffectPath(unknown, QStringLiteral("/x")));
    // The setter lives only until the end of this expression, so it holds nothing open when the
    // tool reads the table below.
    EXPECT_TRUE(storage->getEffectPackSetter()->setPack(unknown, 4));
    EXPECT_TRUE(storage->deleteEffect(unknown));
    EXPECT_EQ(sqliteQuery(path, QStringLiteral("SELECT * FROM effect_info_table;")), before);
}

TEST_F(EffectRecords, AddOfAStoredHashFailsAndKeepsTheRow)
{
    Info const original = effect(1);
    Info changed = original;
    changed.name = QStringLiteral("Changed");
    changed.path = QStringLiteral("/elsewhere.vzv");

    auto const adder = storage->getEffectAdder();
    ASSERT_TRUE(adder);
    EXPECT_TRUE(adder->add(original));
    EXPECT_FALSE(adder->add(changed));
    // The adder's statement is still usable after the failed step.
    EXPECT_TRUE(adder->add(effect(2)));
    EXPECT_FALSE(storage->addEffect(changed));

    expectSameRecord(storage->effectInfo(original.hash, true), original, true);
}

TEST_F(EffectRecords, EachSetterChangesOnlyItsColumn)
{
    Info const one = effect(1);
    Info const two = effect(2);
    ASSERT_TRUE(storage->addEffect(one));
    ASSERT_TRUE(storage->addEffect(two));

    ASSERT_TRUE(storage->setEffectName(one.hash, QStringLiteral("Renamed")));
    // expected gathers the changes in turn, so each comparison also shows that the earlier changes
    // are still there and the other compared fields untouched.
    Info expected = one;
    expected.name = QStringLiteral("Renamed");
    expectSameRecord(storage->effectInfo(one.hash, true), expected, true);

    ASSERT_TRUE(storage->setEffectPath(one.hash, QStringLiteral("/moved/Effect 1.vzv")));
    expected.path = QStringLiteral("/moved/Effect 1.vzv");
    expectSameRecord(storage->effectInfo(one.hash, true), expected, true);

    {
        auto const setter = storage->getEffectPackSetter();
        ASSERT_TRUE(setter);
        // One setter serves several rows. Going back to the first hash shows that each call uses
        // its own values: row one ends at 14, row two keeps 13.
        EXPECT_TRUE(setter->setPack(one.hash, 12));
        EXPECT_TRUE(setter->setPack(two.hash, 13));
        EXPECT_TRUE(setter->setPack(one.hash, 14));
    }
    expected.effectPackId = 14;
    expectSameRecord(storage->effectInfo(one.hash, true), expected, true);
    EXPECT_EQ(storage->effectInfo(two.hash, false).effectPackId, 13);

    ASSERT_TRUE(storage->deleteEffect(one.hash));
    EXPECT_TRUE(storage->effectInfo(one.hash, false).hash.isZero());
    expectSameRecord(
        storage->effectInfo(two.hash, false),
        [&] {
            Info i = two;
            i.effectPackId = 13;
            return i;
        }(),
        false);
}

TEST_F(EffectRecords, ValuesWrittenByOthersAreCheckedOnReading)
{
    Info const info = effect(1);
    ASSERT_TRUE(storage->addEffect(info));
    // A category outside the known ones, and a hash blob of the wrong length, as another program could leave them.
    sqlite3Cli(path.toStdString(), "UPDATE effect_info_table SET category_type = 42;"
                                   "INSERT INTO effect_info_table(hash, name, path, category_type, effect_pack_id, "
                                   "creation_date, addition_time) VALUES (X'0102', 'short', '/short', -3, -1, 0, 0);");

    // The tool's UPDATE has no WHERE and runs before its INSERT, so 42 lands on the first row only
    // and the short row keeps -3.
    EXPECT_EQ(storage->categoryOfEffect(info.hash), CategoryType::NoCategory);
    EXPECT_EQ(storage->categoryOfEffect(EffectHash::deserialize(QByteArray::fromHex("0102"))),
              CategoryType::NoCategory);

    // Keyed by path, since the two-byte hash is expected to read as zero and could not identify
    // its row. That row is still listed, not skipped.
    auto const all = storage->allEffects();
    QMap<QString, EffectHash> hashes;
    while (all->next())
        hashes.insert(all->value().path, all->value().hash);
    ASSERT_EQ(hashes.size(), 2);
    EXPECT_TRUE(hashes.value(QStringLiteral("/short")).isZero());
    EXPECT_EQ(hashes.value(info.path), info.hash);
}

TEST_F(EffectRecords, RowsOfAWriterHandleReachOtherProcessesOnlyWhenItIsReleased)
{
    // The handle keeps the write transaction open from here to reset(); reads through storage
    // share its connection and see the rows, other connections do not.
    auto adder = storage->getEffectAdder();
    ASSERT_TRUE(adder);
    ASSERT_TRUE(adder->add(effect(1)));
    ASSERT_TRUE(adder->add(effect(2)));
    // This process sees its own rows at once.
    EXPECT_EQ(storage->effectInfo(effect(2).hash, false).name, QStringLiteral("Effect 2"));

    EXPECT_EQ(count(), QStringLiteral("0"));
    test_support::runChild("SeesRows", {{kPathVariable, path}, {kRowsVariable, QStringLiteral("0")}});

    adder.reset();
    EXPECT_EQ(count(), QStringLiteral("2"));
    test_support::runChild("SeesRows", {{kPathVariable, path}, {kRowsVariable, QStringLiteral("2")}});
}

// Within the process the transaction spans the connection: what other threads write while a writer handle lives
// is committed with it, and only when the last holder lets go.
TEST_F(EffectRecords, WritesOfOtherThreadsJoinTheSharedTransaction)
{
    // The holder is taken before the threads start and outlives them, so no handle released inside
    // a thread can be the last one and commit early.
    auto holder = storage->getEffectAdder();
    ASSERT_TRUE(holder);
    ASSERT_TRUE(holder->add(effect(0)));

    constexpr int kThreads = 4;
    constexpr int kPerThread = 10;
    // Each thread increments only its own element and the vector is never resized, so no lock is
    // needed; the totals are read after the joins.
    std::vector<int> added(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t, &added] {
            // Half the threads take a handle of their own, the others write single rows.
            std::shared_ptr<core::IEffectAdder> own = t % 2 ? storage->getEffectAdder() : nullptr;
            for (int i = 0; i < kPerThread; ++i) {
                // Gives each thread its own range: t = 0 writes 1..10, t = 3 writes 31..40, and
                // the holder wrote 0. No effect number repeats, so a failed add cannot be put down
                // to a duplicate.
                Info const info = effect(1 + t * kPerThread + i);
                if (own ? own->add(info) : storage->addEffect(info))
                    ++added[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(added[t], kPerThread) << t;

    // The threads' own handles are gone by now, yet nothing is committed, because holder still
    // lives. Its release brings out 1 + 4 * 10 = 41 rows at once.
    EXPECT_EQ(count(), QStringLiteral("0"));
    holder.reset();
    EXPECT_EQ(count(), QString::number(1 + kThreads * kPerThread));
}

// Started by the tests above: another process opens the same file with a store of its own.
TEST(Child, DISABLED_SeesRows)
{
    // The DISABLED_ prefix keeps an ordinary run from executing this test. Only the path is
    // checked for presence: an unset or non-numeric row count reads as 0, the same as expecting no
    // rows.
    QString const file = qEnvironmentVariable(qPrintable(kPathVariable));
    ASSERT_FALSE(file.isEmpty());
    int const expected = qEnvironmentVariableIntValue(qPrintable(kRowsVariable));
    // While the parent holds the write lock, the compaction at exit would only wait for it; the process ends
    // without it then. The storage is held by a static, so that being left to the process's end is not a leak.
    static StateStorage* storage = nullptr;
    storage = new StateStorage(file);
    int rows = 0;
    for (auto const all = storage->allEffects(); all->next();)
        ++rows;
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(storage->effectInfo(effect(1).hash, false).name.isEmpty(), expected == 0);
    if (expected > 0) {
        delete storage;
        storage = nullptr;
    }
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
