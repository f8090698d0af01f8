/*
 * Puts a list of recent pictures through its paces: it is a ring of six slots, where a cursor
 * picks the slot for the next picture and wraps from 5 to 0. A manager loads the stored list when
 * it is made, and the list reaches the store when the manager is destroyed, which is why some
 * tests close a scope before looking. Signals are recorded in order and compared as a whole, so a
 * missing, extra or misplaced one shows. The store is filled and inspected from outside the
 * manager, and two tests continue in child processes.
 */
#include "libcore/misc/storage_location.h"
#include "libcore/video/paint/load_manager.h"

#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

// Paths in failure messages as text rather than as UTF-16 code units; gtest looks for it beside QString.
void PrintTo(QString const& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace load_manager_test {

using core::video::paint::LoadManager;

QString const kNode = QStringLiteral("draw_load_manager");
QString const kValue = QStringLiteral("recently_added_pic");

// What the manager told, in order: ("added", slot, path) or ("removed", slot, "").
struct Signal
{
    QString kind;
    int slot;
    QString path;
    bool operator==(Signal const& other) const
    {
        return kind == other.kind && slot == other.slot && path == other.path;
    }
};

void PrintTo(Signal const& s, std::ostream* os)
{
    *os << s.kind.toStdString() << "(" << s.slot << ", " << s.path.toStdString() << ")";
}

Signal added(int slot, QString const& path)
{
    return {QStringLiteral("added"), slot, path};
}

Signal removed(int slot)
{
    return {QStringLiteral("removed"), slot, QString()};
}

// The handlers own the list together with the fixture, so it is valid for as long as the manager
// can signal. Only signals sent after this call are recorded; those from loading in the
// constructor are not.
void recorded(LoadManager& manager, std::shared_ptr<std::vector<Signal>> const& into)
{
    QObject::connect(&manager, &LoadManager::picAdded,
                     [into](int slot, QString const& path) { into->push_back(added(slot, path)); });
    QObject::connect(&manager, &LoadManager::picRemoved, [into](int slot) { into->push_back(removed(slot)); });
}

class RecentPictures : public ::testing::Test
{
protected:
    // Every test of the suite shares the process's store: each begins without a stored list.
    void SetUp() override { test_support::StoredValues(kNode).deleteValue(kValue); }

    // A real PNG file in the test's folder.
    QString picture(QString const& name)
    {
        QString const path = root + QLatin1Char('/') + name;
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // The format is given, so the bytes are PNG whatever the name ends in; a file refused for
        // its extension is still a readable picture.
        EXPECT_TRUE(image.save(path, "png")) << path.toStdString();
        return path;
    }

    QVector<QString> pictures(int count)
    {
        QVector<QString> paths;
        for (int i = 0; i < count; ++i)
            paths.append(picture(QStringLiteral("pic_%1.png").arg(i)));
        return paths;
    }

    void store(QVariant const& value) { ASSERT_TRUE(test_support::StoredValues(kNode).setValue(kValue, value)); }

    test_support::TempFolder temp;
    QString root = QString::fromStdString(temp.str());
    std::shared_ptr<std::vector<Signal>> told = std::make_shared<std::vector<Signal>>();
};

TEST_F(RecentPictures, SixSlotsFormARingAndTheSeventhReplacesSlotZero)
{
    QVector<QString> const paths = pictures(7);
    LoadManager manager;
    recorded(manager, told);
    for (QString const& path : paths)
        manager.addPic(path);

    std::vector<Signal> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(added(i, paths[i]));
    // Six slots are full and the cursor is back at 0, so the seventh picture goes there and is
    // told as an addition.
    expected.push_back(added(0, paths[6]));
    EXPECT_EQ(*told, expected) << "a replaced picture is no removal";
    EXPECT_EQ(manager.allOverlay(), (QVector<QString>{paths[6], paths[1], paths[2], paths[3], paths[4], paths[5]}));
    EXPECT_EQ(manager.path(0), paths[6]);
    EXPECT_EQ(manager.path(5), paths[5]);

    manager.addPic(paths[0]);
    EXPECT_EQ(manager.path(1), paths[0]) << "no check for duplicates";
}

TEST_F(RecentPictures, RemovingLeavesTheCursorWhereItWas)
{
    QVector<QString> const paths = pictures(4);
    LoadManager manager;
    recorded(manager, told);
    manager.addPic(paths[0]);
    manager.addPic(paths[1]);
    manager.addPic(paths[2]);

    // Only the first of these empties a slot. Removing slot 2 again, the unused slot 4 and the
    // invalid -1 signal nothing, and the next picture goes to slot 3, not into the gap at 2.
    manager.removePic(2);
    manager.removePic(2);
    manager.removePic(4);
    manager.removePic(-1);
    manager.addPic(paths[3]);

    EXPECT_EQ(*told, (std::vector<Signal>{added(0, paths[0]), added(1, paths[1]), added(2, paths[2]), removed(2),
                                          added(3, paths[3])}));
    // Empty slots are skipped, so a position in this list is no slot number: paths[3] is at index
    // 2 here but in slot 3.
    EXPECT_EQ(manager.allOverlay(), (QVector<QString>{paths[0], paths[1], paths[3]}));

    told->clear();
    for (int slot : {2, 4, 5, 6, -1})
        EXPECT_TRUE(manager.path(slot).isEmpty()) << slot;
    EXPECT_EQ(manager.allOverlay(), (QVector<QString>{paths[0], paths[1], paths[3]}));
    EXPECT_TRUE(told->empty());
}

TEST_F(RecentPictures, ASecondInstanceGetsTheListBackFromSlotZero)
{
    QVector<QString> const paths = pictures(6);
    {
        LoadManager first;
        for (QString const& path : paths)
            first.addPic(path);
        first.removePic(0);
        first.removePic(1);
        first.removePic(2);
        EXPECT_EQ(test_support::sqliteQuery(core::misc::settingsPath(),
                                            QStringLiteral("SELECT count(*) FROM value WHERE name = '%1'").arg(kValue)),
                  QStringLiteral("0"))
            << "adding and removing do not write";
    }
    // The scope above has ended, and the manager's destruction wrote the list as a single value of
    // an object directly under the root.
    EXPECT_EQ(test_support::sqliteQuery(
                  core::misc::settingsPath(),
                  QStringLiteral("SELECT count(*) FROM value JOIN object ON object.id = value.object_id "
                                 "WHERE value.name = '%1' AND object.field_name = '%2' AND object.parent_id = 0")
                      .arg(kValue, kNode)),
              QStringLiteral("1"));

    // The pictures left in slots 3 to 5 come back packed into 0 to 2, with the cursor at 3.
    LoadManager second;
    EXPECT_EQ(second.allOverlay(), (QVector<QString>{paths[3], paths[4], paths[5]}));
    EXPECT_EQ(second.path(0), paths[3]);
    EXPECT_EQ(second.path(2), paths[5]);
    EXPECT_TRUE(second.path(3).isEmpty());

    second.addPic(paths[0]);
    EXPECT_EQ(second.path(3), paths[0]) << "the cursor follows the pictures that came back";
}

TEST_F(RecentPictures, AnotherProcessReadsTheStoredList)
{
    QVector<QString> const paths = pictures(3);
    {
        LoadManager manager;
        for (QString const& path : paths)
            manager.addPic(path);
    }
    QStringList expected;
    for (QString const& path : paths)
        expected << path;
    test_support::runChild("ReadsTheRecentPictures",
                           {{QStringLiteral("VZ_EXPECTED_PICTURES"), expected.join(QLatin1Char('\n'))}});
}

TEST(Child, DISABLED_ReadsTheRecentPictures)
{
    QStringList const expected = qEnvironmentVariable("VZ_EXPECTED_PICTURES").split(QLatin1Char('\n'));
    LoadManager manager;
    QStringList got;
    for (QString const& path : manager.allOverlay())
        got << path;
    EXPECT_EQ(got, expected);
}

TEST_F(RecentPictures, StoredPicturesThatAreGoneOrNoPngAreDropped)
{
    QString const kept = picture(QStringLiteral("kept.png"));
    QString const deleted = picture(QStringLiteral("deleted.png"));
    QString const upper = picture(QStringLiteral("upper.PNG"));
    QString const jpeg = picture(QStringLiteral("other.jpg"));
    QString const folder = root + QStringLiteral("/folder.png");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each entry but the last drops out for its own reason: file gone, extension not in lower
    // case, another extension, a directory, an empty path. The picture from slot 5 alone survives
    // and moves to slot 0.
    store(QVariant::fromValue(
        QMap<int, QString>{{0, deleted}, {1, upper}, {2, jpeg}, {3, folder}, {4, QString()}, {5, kept}}));
    ASSERT_TRUE(QFile::remove(deleted));

    LoadManager manager;
    EXPECT_EQ(manager.allOverlay(), QVector<QString>{kept});
    EXPECT_EQ(manager.path(0), kept);

    ASSERT_TRUE(QFile::remove(kept));
    // Reads the stored value again, which still names kept.png; the file is looked for anew at
    // this load.
    manager.loadSettings();
    EXPECT_TRUE(manager.allOverlay().isEmpty()) << "a stored list whose files were deleted loads as empty";
}

TEST_F(RecentPictures, LoadingAgainReplacesTheListInsteadOfAddingToIt)
{
    QVector<QString> const paths = pictures(3);
    store(QVariant::fromValue(QMap<int, QString>{{1, paths[0]}, {4, paths[1]}}));
    LoadManager manager;
    recorded(manager, told);
    manager.addPic(paths[2]);
    ASSERT_EQ(manager.allOverlay(), (QVector<QString>{paths[0], paths[1], paths[2]}));

    manager.loadSettings();
    manager.loadSettings();
    EXPECT_EQ(manager.allOverlay(), (QVector<QString>{paths[0], paths[1]}));
    // Each load first tells the removal of what is held and then adds the stored pictures. The
    // first therefore removes three, among them paths[2], which was not stored, and the second
    // removes two. The two additions made in the constructor are absent because recording began
    // later.
    EXPECT_EQ(*told, (std::vector<Signal>{added(2, paths[2]), removed(0), removed(1), removed(2), added(0, paths[0]),
                                          added(1, paths[1]), removed(0), removed(1), added(0, paths[0]),
                                          added(1, paths[1])}));
    manager.addPic(paths[2]);
    EXPECT_EQ(manager.path(2), paths[2]) << "the cursor starts again with the loaded list";
}

TEST_F(RecentPictures, MoreStoredPicturesThanSlotsWrapAroundTheRing)
{
    QVector<QString> const paths = pictures(8);
    QMap<int, QString> stored;
    // The keys run from -30 to 40 in steps of 10. QMap walks them in ascending order, so the
    // pictures load in the order of paths.
    for (int i = 0; i < paths.size(); ++i)
        stored.insert(i * 10 - 30, paths[i]); // stored slot numbers are not kept, negative or large
    store(QVariant::fromValue(stored));

    LoadManager manager;
    // Pictures 6 and 7 wrap onto slots 0 and 1 (6 % 6 = 0, 7 % 6 = 1), which leaves the cursor at
    // 2.
    EXPECT_EQ(manager.allOverlay(), (QVector<QString>{paths[6], paths[7], paths[2], paths[3], paths[4], paths[5]}));
    manager.addPic(paths[0]);
    EXPECT_EQ(manager.path(2), paths[0]);
}

TEST_F(RecentPictures, StoredValuesOfOtherTypesLoadAsAnEmptyList)
{
    QString const path = picture(QStringLiteral("pic.png"));
    QVariantMap const byName{{QStringLiteral("0"), path}};
    // Where a path is held, it names a real PNG file, so it is the type that keeps it out: even a
    // map is refused when its keys are strings instead of ints.
    QVariant const values[] = {
        QVariant(path),
        QVariant(42),
        QVariant(QStringList{path}),
        QVariant(byName),
        QVariant(QByteArray("\x00\x01garbage", 9)),
        QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("0"), path}}),
    };
    for (QVariant const& value : values) {
        store(value);
        LoadManager manager;
        EXPECT_TRUE(manager.allOverlay().isEmpty()) << value.typeName();
    }

    // Bytes that hold no value at all, written behind the store's back.
    store(QVariant::fromValue(QMap<int, QString>{{0, path}}));
    test_support::sqlite3Cli(
        core::misc::settingsPath().toStdString(),
        QStringLiteral("UPDATE value SET data = X'00000400DEADBEEF' WHERE name = '%1';").arg(kValue).toStdString());
    LoadManager manager;
    EXPECT_TRUE(manager.allOverlay().isEmpty());
}

TEST_F(RecentPictures, WorksInMemoryWhenTheStoreCannotBeOpened)
{
    // The store is made unusable in a child process, so the one this process uses stays as it is.
    test_support::TempFolder dataHome;
    test_support::runChild("KeepsPicturesWithoutAStore", QString::fromStdString(dataHome.str()));
}

TEST(Child, DISABLED_KeepsPicturesWithoutAStore)
{
    // Comes before any manager is made. If the helper fails, the test stops here instead of going
    // on with a store that works.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());
    // Nothing here creates this file: addPic takes a path without looking for the file.
    QString const path = QDir::temp().filePath(QStringLiteral("no_store.png"));
    {
        LoadManager manager;
        EXPECT_TRUE(manager.allOverlay().isEmpty());
        manager.addPic(path);
        EXPECT_EQ(manager.path(0), path);
        // Loading replaces the list with what the store gives, which is nothing, so the picture
        // held in memory goes too.
        manager.loadSettings();
        EXPECT_TRUE(manager.allOverlay().isEmpty());
    }
    LoadManager again;
    EXPECT_TRUE(again.allOverlay().isEmpty());
}

} // namespace load_manager_test
