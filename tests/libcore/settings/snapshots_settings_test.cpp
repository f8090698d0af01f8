/*
 * Checks how the Snapshots settings group loads its values, what its setters refuse, write and
 * signal, and what a later start reads back. The fixture's node works on the raw values of the
 * same store object, so a test can plant a value before it builds a Snapshots, or look at what a
 * setter left behind. Values are read when a Snapshots is built, so a second, temporary one shows
 * what the next start would see. The tests of one process share a store, which is why the keys are
 * deleted before each fixture test. Real restarts and a store that cannot be written run in child
 * processes with a data folder of their own.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/snapshots.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

using core::settings::Snapshots;

namespace {

// Must name the same store object as the group under test. With another name, the checks that
// nothing was written would pass without proving anything.
struct SnapshotsStoreNode : test_support::StoredVariants
{
    SnapshotsStoreNode() : StoredVariants(QStringLiteral("snapshots")) {}
};

// A key left out of this list would carry its value over from one fixture test to the next, and
// the first-start test would not notice that it was written at load.
QStringList const kSnapshotsKeys{
    QStringLiteral("folder"),   QStringLiteral("duplicate_folders"), QStringLiteral("file_name_pattern"),
    QStringLiteral("delay_v2"), QStringLiteral("shutter_around"),    QStringLiteral("duplicate_enabled")};

// Every test starts from a "snapshots" object without values and has real folders to point at.
class SnapshotSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing before the test rather than after it also covers a previous test that stopped
        // halfway.
        for (QString const& key : kSnapshotsKeys)
            node.deleteValue(key);
    }

    // A folder made on disk under the test's temporary folder.
    QString makeFolder(QString const& name)
    {
        QString const path = root() + QLatin1Char('/') + name;
        // A fatal assertion needs a function returning void, so a failure is only recorded here
        // and the path is still returned. mkpath also succeeds for a folder that already exists.
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return path;
    }

    QString root() const { return QString::fromStdString(temp.str()); }

    SnapshotsStoreNode node;
    test_support::TempFolder temp;
};

TEST_F(SnapshotSettings, FirstStartGivesDefaultsAndWritesNothing)
{
    Snapshots snapshots;
    QString const appName = QString::fromStdWString(core::feature::manager()->appNameSystem());
    // With an empty name the expected default below would be just the pictures folder and a slash,
    // and the comparison would say little.
    ASSERT_FALSE(appName.isEmpty());
    QString const pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    EXPECT_EQ(Snapshots::defaultFolder(), pictures + QLatin1Char('/') + appName);
    EXPECT_EQ(snapshots.folder(), Snapshots::defaultFolder());
    EXPECT_TRUE(snapshots.duplicateFolders().isEmpty());
    EXPECT_FALSE(snapshots.isDuplicateEnabled());
    EXPECT_EQ(snapshots.fileNamePattern(), QStringLiteral("My Snapshot"));
    EXPECT_EQ(snapshots.delay(), 0u);
    EXPECT_TRUE(snapshots.isShutterSoundEnabled());
    EXPECT_EQ(Snapshots::allowedDelayList(), (QList<unsigned int>{0, 3000, 5000}));
    // The defaults come from the code and are not saved by loading them, so an invalid variant is
    // expected for each key.
    for (QString const& key : kSnapshotsKeys)
        EXPECT_FALSE(node.stored(key).isValid()) << "written at load: " << key.toStdString();
}

TEST_F(SnapshotSettings, StoredValuesAreTakenAsTheyAre)
{
    // A folder that is gone is still the folder: the snapshotter creates it.
    ASSERT_TRUE(node.setValue(QStringLiteral("folder"), QStringLiteral("/no/such/folder")));
    // The placeholder has to come back as typed: the settings group does not expand it.
    ASSERT_TRUE(node.setValue(QStringLiteral("file_name_pattern"), QStringLiteral("Shot %1")));
    // Both switches are stored as the opposite of their defaults (sound on, copies off), so a load
    // that ignored the store would fail below.
    ASSERT_TRUE(node.setValue(QStringLiteral("shutter_around"), false));
    ASSERT_TRUE(node.setValue(QStringLiteral("duplicate_enabled"), true));

    Snapshots snapshots;
    EXPECT_EQ(snapshots.folder(), QStringLiteral("/no/such/folder"));
    EXPECT_EQ(snapshots.fileNamePattern(), QStringLiteral("Shot %1"));
    EXPECT_FALSE(snapshots.isShutterSoundEnabled());
    EXPECT_TRUE(snapshots.isDuplicateEnabled());
}

TEST_F(SnapshotSettings, StoredDelayOutsideTheAllowedListLoadsAsZero)
{
    struct Case
    {
        QVariant stored;
        unsigned int loaded;
    };
    // A value is matched exactly, not rounded: 2999 gives 0, not 3000. The signed 3000 matches the
    // unsigned entry, while -3000 and text that is no number end as 0.
    Case const cases[] = {
        {1000u, 0}, {3000u, 3000}, {5000u, 5000}, {2999u, 0}, {-3000, 0}, {3000, 3000}, {QStringLiteral("soon"), 0}};
    for (auto const& c : cases) {
        ASSERT_TRUE(node.setValue(QStringLiteral("delay_v2"), c.stored));
        Snapshots snapshots;
        EXPECT_EQ(snapshots.delay(), c.loaded) << c.stored.toString().toStdString();
        // A refused value is replaced in memory only; 1000 stays in the store although delay()
        // says 0.
        EXPECT_EQ(node.stored(QStringLiteral("delay_v2")), c.stored) << "the load wrote back";
    }
}

TEST_F(SnapshotSettings, SetDelayThrowsOutsideTheListAndSignalsOnlyChanges)
{
    Snapshots snapshots;
    QSignalSpy spy(&snapshots, &Snapshots::delayChanged);

    // Unlike the load, which quietly falls back to 0, the setter throws. The list has neighbours
    // of allowed values on both sides, such as 2999 and 3001.
    for (unsigned int bad : {1u, 1000u, 2999u, 3001u, 10000u}) {
        try {
            snapshots.setDelay(bad);
            ADD_FAILURE() << "no exception for " << bad;
        } catch (std::invalid_argument const& e) {
            EXPECT_STREQ(e.what(), "Invalid delay value.");
        }
    }
    // The exception comes before any change, so neither the value in memory nor the store has
    // moved.
    EXPECT_EQ(snapshots.delay(), 0u);
    EXPECT_FALSE(node.stored(QStringLiteral("delay_v2")).isValid());

    // 0 is already the current delay and the second 3000 repeats the first, so these three calls
    // give one signal.
    snapshots.setDelay(0);
    snapshots.setDelay(3000);
    snapshots.setDelay(3000);
    EXPECT_EQ(snapshots.delay(), 3000u);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 3000u);
    EXPECT_EQ(node.stored(QStringLiteral("delay_v2")).toUInt(), 3000u);
    EXPECT_EQ(Snapshots().delay(), 3000u);
}

TEST_F(SnapshotSettings, SetFolderTakesExistingFoldersInAbsoluteForm)
{
    QString const target = makeFolder(QStringLiteral("shots"));
    // This folder has to exist for "/other/../shots" below, because a file system may refuse a
    // path that goes through a missing folder.
    makeFolder(QStringLiteral("other"));
    QString const previousCurrent = QDir::currentPath();
    // The relative spellings below are resolved against the current folder, which belongs to the
    // whole process and is therefore put back at the end.
    ASSERT_TRUE(QDir::setCurrent(root()));
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // setFolder looks at it.
    std::ofstream((temp.path() / "plain-file").string()) << "x";

    Snapshots snapshots;
    QSignalSpy spy(&snapshots, &Snapshots::folderChanged);
    QString const before = snapshots.folder();

    // Refused silently: nothing of these is a folder. An empty name must not become the current folder.
    for (QString const& refused :
         {QString(), QStringLiteral(""), root() + QStringLiteral("/missing"), root() + QStringLiteral("/plain-file")}) {
        snapshots.setFolder(refused);
        EXPECT_EQ(snapshots.folder(), before) << refused.toStdString();
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(node.stored(QStringLiteral("folder")).isValid());

    // Every spelling of the same folder ends up as one absolute path: only the first is a change.
    for (QString const& spelling : {target + QStringLiteral("/"), root() + QStringLiteral("/other/../shots"),
                                    QStringLiteral("shots"), QStringLiteral("./shots//"), target}) {
        // The first spelling replaces the default folder. The other four resolve to the path
        // already set, so they must neither signal nor change the value.
        snapshots.setFolder(spelling);
        EXPECT_EQ(snapshots.folder(), target) << spelling.toStdString();
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), target);
    EXPECT_EQ(node.stored(QStringLiteral("folder")).toString(), target);
    EXPECT_EQ(Snapshots().folder(), target);
    QDir::setCurrent(previousCurrent);
}

TEST_F(SnapshotSettings, CopyFoldersAreFilteredAndHiddenWhileCopiesAreOff)
{
    QString const a = makeFolder(QStringLiteral("a"));
    QString const b = makeFolder(QStringLiteral("b"));
    Snapshots snapshots;
    QSignalSpy list(&snapshots, &Snapshots::duplicateListChanged);
    QSignalSpy enabled(&snapshots, &Snapshots::duplicateEnabledChanged);

    // Expected to shrink to {a, b}: the trailing slash goes, the missing folder and the empty name
    // are dropped, and "b/../b" becomes b. The order is kept.
    QStringList const given{a + QStringLiteral("/"), root() + QStringLiteral("/missing"), QString(),
                            root() + QStringLiteral("/b/../b")};
    snapshots.setDuplicateFolders(given);
    EXPECT_EQ(list.count(), 1);
    // The store holds the filtered list, so the filter runs before the write, and it runs even
    // while copies are off.
    EXPECT_EQ(node.stored(QStringLiteral("duplicate_folders")).toStringList(), (QStringList{a, b}));
    EXPECT_TRUE(snapshots.duplicateFolders().isEmpty()); // copies are off

    snapshots.setDuplicateEnabled(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(snapshots.duplicateFolders(), (QStringList{a, b}));
    snapshots.setDuplicateEnabled(true);
    EXPECT_EQ(enabled.count(), 1);

    // No comparison: the same list is checked against the disk again and signalled again.
    QDir(b).removeRecursively();
    // b has just been removed from disk, so the list given before now leaves a alone.
    snapshots.setDuplicateFolders(given);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(snapshots.duplicateFolders(), QStringList{a});

    // Switching copies off hides the list from duplicateFolders(), whatever folders are set.
    snapshots.setDuplicateEnabled(false);
    EXPECT_TRUE(snapshots.duplicateFolders().isEmpty());
    EXPECT_EQ(node.stored(QStringLiteral("duplicate_enabled")), QVariant(false));
    EXPECT_EQ(enabled.count(), 2);
}

TEST_F(SnapshotSettings, StoredCopyFoldersKeepTheFirstFourThenDropMissingOnes)
{
    QStringList six;
    for (int i = 1; i <= 6; ++i)
        six << makeFolder(QStringLiteral("copy%1").arg(i));
    // Without this the getter would return an empty list and the limit could not be seen.
    ASSERT_TRUE(node.setValue(QStringLiteral("duplicate_enabled"), true));

    ASSERT_TRUE(node.setValue(QStringLiteral("duplicate_folders"), six));
    EXPECT_EQ(Snapshots().duplicateFolders(), six.mid(0, 4));

    // The limit is taken before the filter: a missing entry among the first four does not let the fifth in.
    QStringList withGaps = six;
    withGaps[1] = root() + QStringLiteral("/gone");
    withGaps[2] = six[2] + QStringLiteral("/");
    ASSERT_TRUE(node.setValue(QStringLiteral("duplicate_folders"), withGaps));
    // The first four entries are copy1, gone, copy3 with a slash, and copy4. Dropping the missing
    // one leaves three, and copy5 stays out.
    EXPECT_EQ(Snapshots().duplicateFolders(), (QStringList{six[0], six[2], six[3]}));

    // The setter keeps what it is given; the limit applies at the next start.
    Snapshots snapshots;
    snapshots.setDuplicateFolders(six);
    EXPECT_EQ(snapshots.duplicateFolders(), six);
    EXPECT_EQ(Snapshots().duplicateFolders(), six.mid(0, 4));
}

TEST_F(SnapshotSettings, FileNamePatternComparesCaseSensitively)
{
    Snapshots snapshots;
    QSignalSpy spy(&snapshots, &Snapshots::fileNamePatternChanged);
    // Equal to the default, so it is no change and the key stays absent from the store.
    snapshots.setFileNamePattern(QStringLiteral("My Snapshot"));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(node.stored(QStringLiteral("file_name_pattern")).isValid());

    snapshots.setFileNamePattern(QStringLiteral("my snapshot"));
    EXPECT_EQ(snapshots.fileNamePattern(), QStringLiteral("my snapshot"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("my snapshot"));
    EXPECT_EQ(node.stored(QStringLiteral("file_name_pattern")).toString(), QStringLiteral("my snapshot"));

    snapshots.setFileNamePattern(QString());
    // An empty pattern is a stored value like any other: the next start does not put the default
    // "My Snapshot" back.
    EXPECT_EQ(Snapshots().fileNamePattern(), QString());
    EXPECT_EQ(spy.count(), 2);
}

// ---- Other starts of the program, in child processes -----------------------------------------------------------

// The folders the restart children point at, inside the data folder they share.
QString childFolder(char const* name)
{
    return core::misc::dataLocation() + QLatin1Char('/') + QString::fromLatin1(name);
}

TEST(SnapshotRestart, ValuesSurviveANewProcess)
{
    test_support::TempFolder home;
    // The DISABLED_ prefix keeps these tests out of a normal run; here they are started by name.
    // The writer has to come first, and both get the same data folder.
    test_support::runChild("SnapshotChild.DISABLED_WriteValues", QString::fromStdString(home.str()));
    test_support::runChild("SnapshotChild.DISABLED_ReadValues", QString::fromStdString(home.str()));
}

TEST(SnapshotRestart, FailedWritesChangeNothing)
{
    test_support::TempFolder home;
    std::ofstream(home.path() / "data") << "x";
    // The data folder is a regular file: the store cannot be opened and every write fails. The folders to set
    // live beside it.
    QDir().mkpath(QString::fromStdString((home.path() / "shots").string()));
    test_support::runChild("SnapshotChild.DISABLED_UnwritableStore",
                           QString::fromStdString((home.path() / "data").string()));
}

TEST(SnapshotChild, DISABLED_WriteValues)
{
    ASSERT_TRUE(QDir().mkpath(childFolder("shots")));
    ASSERT_TRUE(QDir().mkpath(childFolder("copy")));
    Snapshots snapshots;
    snapshots.setFolder(childFolder("shots"));
    snapshots.setDuplicateFolders({childFolder("copy")});
    snapshots.setDuplicateEnabled(true);
    snapshots.setFileNamePattern(QStringLiteral("Stage"));
    snapshots.setDelay(5000);
}

TEST(SnapshotChild, DISABLED_ReadValues)
{
    Snapshots snapshots;
    EXPECT_EQ(snapshots.folder(), childFolder("shots"));
    // This also proves that the switch was stored, since the list reads as empty while copies are
    // off.
    EXPECT_EQ(snapshots.duplicateFolders(), QStringList{childFolder("copy")});
    EXPECT_EQ(snapshots.fileNamePattern(), QStringLiteral("Stage"));
    EXPECT_EQ(snapshots.delay(), 5000u);
    // The writer never sets the sound, so the default must still hold beside the stored values.
    EXPECT_TRUE(snapshots.isShutterSoundEnabled());
}

TEST(SnapshotChild, DISABLED_UnwritableStore)
{
    QString const shots = QFileInfo(core::misc::dataLocation()).path() + QStringLiteral("/shots");
    // If this were no folder, setFolder would refuse it for that reason and the test would pass
    // without trying a write.
    ASSERT_TRUE(QFileInfo(shots).isDir());

    Snapshots snapshots;
    QString const before = snapshots.folder();
    QSignalSpy folder(&snapshots, &Snapshots::folderChanged);
    QSignalSpy list(&snapshots, &Snapshots::duplicateListChanged);
    QSignalSpy enabled(&snapshots, &Snapshots::duplicateEnabledChanged);
    QSignalSpy pattern(&snapshots, &Snapshots::fileNamePatternChanged);
    QSignalSpy delay(&snapshots, &Snapshots::delayChanged);

    // Each value is acceptable and differs from the current one, so the failed write is what has
    // to hold it back.
    snapshots.setFolder(shots);
    snapshots.setDuplicateFolders({shots});
    snapshots.setDuplicateEnabled(true);
    snapshots.setFileNamePattern(QStringLiteral("Stage"));
    snapshots.setDelay(3000);

    // The getters still give the old values: a setter may change its member only once the write
    // has succeeded.
    EXPECT_EQ(snapshots.folder(), before);
    EXPECT_FALSE(snapshots.isDuplicateEnabled());
    EXPECT_EQ(snapshots.fileNamePattern(), QStringLiteral("My Snapshot"));
    EXPECT_EQ(snapshots.delay(), 0u);
    // For the copy folders the signal count is the evidence, since copies stay off.
    for (QSignalSpy* spy : {&folder, &list, &enabled, &pattern, &delay})
        EXPECT_EQ(spy->count(), 0);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
