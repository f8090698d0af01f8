// The gallery's albums on the default QSettings of the test's own home: typing rules, names, storage layout and
// what survives a program that ends without destroying its explorer.

#include "libcore/video/gallery/album.h"
#include "libcore/video/gallery/explorer.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// The child run of ChangeAndDie must end up with the same organization and application names as
// its parent, otherwise the two would use different settings files.
VZ_TEST_MAIN(gallery_explorer_start)
{
    // Lives until the tests have finished, since the event-driven parts of Qt they use, QProcess
    // among them, expect an application object.
    QCoreApplication application(argc, argv);
    // As the program names its settings, so that the default QSettings is an INI file of the test's home.
    QCoreApplication::setOrganizationName(QStringLiteral("VezmoraTests"));
    // Both names have to be set before the first default QSettings is made, because they decide
    // which file it opens.
    QCoreApplication::setApplicationName(QStringLiteral("gallery_explorer_test"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace explorer_test {

using core::video::gallery::Album;
using core::video::gallery::Explorer;
using core::video::gallery::File;

// The child prints this as its last step and the parent looks for it. A child that stopped at a
// failed assertion or crashed midway never gets that far.
char const kChildDone[] = "gallery child wrote its changes";

// The gallery throws plain character pointers for refused album names, which a handler for
// std::exception would miss. Anything else that is thrown passes through and fails the test.
std::string thrownText(std::function<void()> const& f)
{
    try {
        f();
    } catch (char const* text) {
        return text;
    }
    return "(nothing thrown)";
}

// Names come in album order. The two built-in albums are first, which is why many checks drop them
// with mid(2).
QStringList albumNames(Explorer const& explorer)
{
    QStringList names;
    for (int i = 0; i < explorer.albumCount(); ++i)
        names.append(explorer.album(i)->name());
    return names;
}

// Gives the order and the duplicates as the album holds them, so one comparison checks both.
QStringList filePaths(Album const& album)
{
    QStringList paths;
    for (int i = 0; i < album.fileCount(); ++i)
        paths.append(album.file(i)->path());
    return paths;
}

// The INI text of the default QSettings, as it is on disk now.
QString iniText()
{
    // QSettings is asked only for the file's name and the text is read past it. Values that
    // QSettings still keeps in memory do not show up here.
    return QString::fromUtf8(test_support::readFile(QSettings().fileName()));
}

// Every test starts from an empty gallery store and real files in a folder of its own.
class Gallery : public ::testing::Test
{
protected:
    // Removes the whole "vz" group. Clearing before the test as well as after it covers a run that
    // was cut short and left its albums behind.
    void SetUp() override { QSettings().remove(QStringLiteral("vz")); }
    // Explorers that are locals of a test body are already destroyed at this point, so none of
    // them can write to the store afterwards.
    void TearDown() override { QSettings().remove(QStringLiteral("vz")); }

    // Creates a file whose content is no picture or movie, so the types expected in the tests can
    // only come from the suffix. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString made(QString const& name)
    {
        QString const path = root + QLatin1Char('/') + name;
        EXPECT_TRUE(test_support::writeFile(path, "bytes"));
        return path;
    }

    test_support::TempFolder temp;
    // Must stay below temp: members are initialised in the order they are declared, and this one
    // reads the folder's path.
    QString const root = QString::fromStdString(temp.str());
};

// The store is empty here, so both albums come from the explorer itself.
TEST_F(Gallery, StartsWithTheSnapshotAndRecordingAlbums)
{
    Explorer explorer;
    ASSERT_EQ(albumNames(explorer), (QStringList{QStringLiteral("My snapshots"), QStringLiteral("My recordings")}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(explorer.album(i)->type(), Album::BuiltIn);
        EXPECT_FALSE(explorer.album(i)->isRemovable());
        EXPECT_EQ(explorer.album(i)->fileCount(), 0);
    }
    // Compares pointers: the named accessors hand out the same album objects as the list.
    EXPECT_EQ(explorer.mySnapshotsAlbum(), explorer.album(0));
    EXPECT_EQ(explorer.myRecordingsAlbum(), explorer.album(QStringLiteral("My recordings")));
    // With two albums, index 2 is the first one out of range.
    EXPECT_THROW(explorer.album(2), std::out_of_range);
    EXPECT_THROW(explorer.album(-1), std::out_of_range);
    EXPECT_THROW(explorer.album(QStringLiteral("my snapshots")), std::out_of_range);
    EXPECT_THROW(explorer.album(0)->file(0), std::out_of_range);
    // An unknown name gives the album count, here 2, and neither -1 nor an exception. Callers have
    // to compare with albumCount().
    EXPECT_EQ(explorer.albumIndex(QStringLiteral("Nothing")), 2);
}

// Snapshots and recordings: existing files, typed by their lower-cased suffix, each path once.
TEST_F(Gallery, SnapshotsAndRecordingsTakeExistingPicturesAndMoviesOnce)
{
    QString const folderNamedLikeAPicture = root + QStringLiteral("/folder.jpg");
    // A folder with a picture's suffix exists on disk, so testing for existence alone would let it
    // in.
    ASSERT_TRUE(QDir().mkpath(folderNamedLikeAPicture));

    struct Case
    {
        QString path;
        bool added;
        File::Type type;
    };
    // In rows that are not added the type is only a filler and is never compared. The files are
    // created while the table is built, apart from gone.jpg, which must not exist.
    Case const cases[] = {
        {made(QStringLiteral("Shot.jpg")), true, File::Image},
        {made(QStringLiteral("PHOTO.JPG")), true, File::Image},
        {made(QStringLiteral("clip.mp4")), true, File::Movie},
        {made(QStringLiteral("notes.txt")), false, File::Image},
        {root + QStringLiteral("/gone.jpg"), false, File::Image},
        {folderNamedLikeAPicture, false, File::Image},
    };

    Explorer explorer;
    auto const album = explorer.mySnapshotsAlbum();
    QSignalSpy added(album.data(), &Album::fileAdded);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The count before the call is also the index the new file will get, as files are
        // appended.
        int const before = album->fileCount();
        explorer.addSnapshot(c.path);
        // A second entry of the same path changes nothing.
        explorer.addSnapshot(c.path);
        ASSERT_EQ(album->fileCount(), before + (c.added ? 1 : 0));
        EXPECT_EQ(album->isFileExist(c.path), c.added);
        // One signal for each file in the album, so the repeated call above must not have sent
        // another.
        ASSERT_EQ(added.count(), album->fileCount());
        if (!c.added)
            continue;
        auto const file = album->file(before);
        EXPECT_EQ(file->path(), c.path);
        EXPECT_EQ(file->type(), c.type);
        EXPECT_EQ(file->album(), QStringLiteral("My snapshots"));
        EXPECT_EQ(file->name(), c.path.section(QLatin1Char('/'), -1));
        // The signal carries the very object that the album stores, not a copy with equal fields.
        EXPECT_EQ(added.last().at(0).value<QSharedPointer<File>>(), file);
    }
    // The snapshots album took clip.mp4 as well: the method that was called decides the album, not
    // the type of the file.
    EXPECT_EQ(explorer.myRecordingsAlbum()->fileCount(), 0);

    // The suffix in capitals is accepted here, unlike for picked files in the next test.
    QString const movie = made(QStringLiteral("take.MOV"));
    explorer.addRecording(movie);
    explorer.addRecording(movie);
    ASSERT_EQ(filePaths(*explorer.myRecordingsAlbum()), QStringList{movie});
    EXPECT_EQ(explorer.myRecordingsAlbum()->file(0)->type(), File::Movie);
}

// Files the user picks: the suffix as written, no test of existence or duplicates, one batch signal.
TEST_F(Gallery, PickedFilesAreTypedByTheSuffixAsWritten)
{
    // An album made without an explorer still writes its list to the settings, under its own name.
    Album album(QStringLiteral("Loose"), Album::User);
    QSignalSpy single(&album, &Album::fileAdded);
    QSignalSpy batch(&album, &Album::filesAdded);

    album.addMediaFiles({QStringLiteral("/none/d.doc")});
    EXPECT_EQ(album.fileCount(), 0);
    EXPECT_EQ(batch.count(), 0);
    // When no path is accepted, nothing is stored either, not even a size of 0.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("vz/media_explorer/files/Loose/size")));

    QStringList const paths{QStringLiteral("/none/a.MP4"), QStringLiteral("/none/b.mp4"), QStringLiteral("/none/c.png"),
                            QStringLiteral("/none/d.doc")};
    // Two of the four paths are dropped: ".MP4" because case counts here, and ".doc" because its
    // type is not known. The files do not exist, and the second call adds b.mp4 again, so three
    // entries remain.
    album.addMediaFiles(paths);
    album.addMediaFiles({QStringLiteral("/none/b.mp4")});
    ASSERT_EQ(filePaths(album), (QStringList{QStringLiteral("/none/b.mp4"), QStringLiteral("/none/c.png"),
                                             QStringLiteral("/none/b.mp4")}));
    EXPECT_EQ(album.file(0)->type(), File::Movie);
    EXPECT_EQ(album.file(1)->type(), File::Image);
    EXPECT_EQ(album.file(1)->album(), QStringLiteral("Loose"));
    EXPECT_EQ(album.file(1)->name(), QStringLiteral("c.png"));
    EXPECT_EQ(single.count(), 0);
    // One signal for each call that added something. The first batch lists the two accepted files
    // and not the four that were passed.
    ASSERT_EQ(batch.count(), 2);
    auto const first = batch.at(0).at(0).value<QVector<QSharedPointer<File>>>();
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first.at(0), album.file(0));
    EXPECT_EQ(first.at(1), album.file(1));
    EXPECT_EQ(QSettings().value(QStringLiteral("vz/media_explorer/files/Loose/size")).toInt(), 3);

    // Removal keeps the order of the rest; a file from elsewhere leaves the album as it is.
    QSignalSpy removed(&album, &Album::fileRemoved);
    // This file has the same album name, path and type as an entry but is another object. Since
    // nothing is removed, entries are matched by identity and not by path.
    album.removeFile(QSharedPointer<File>::create(QStringLiteral("Loose"), QStringLiteral("/none/c.png"), File::Image));
    // An index out of range is ignored here, whereas file() throws for it.
    album.removeFile(7);
    EXPECT_EQ(album.fileCount(), 3);
    EXPECT_EQ(removed.count(), 0);
    // Holding on to the pointer keeps the file alive after its removal, so that the last check can
    // look for it.
    auto const picture = album.file(1);
    album.removeFile(picture);
    EXPECT_EQ(filePaths(album), (QStringList{QStringLiteral("/none/b.mp4"), QStringLiteral("/none/b.mp4")}));
    EXPECT_EQ(removed.count(), 1);
    // As with albums, not found is reported as the count, now 2.
    EXPECT_EQ(album.fileIndex(picture), album.fileCount());
}

TEST_F(Gallery, AlbumNamesAreNonEmptyUniqueAndCaseSensitive)
{
    Explorer explorer;
    QSignalSpy added(&explorer, &Explorer::albumAdded);
    // addAlbum throws for a bad name, while canAddAlbum gives the same verdict as a bool. A
    // refused name sends no signal and leaves the list as it was.
    EXPECT_EQ(thrownText([&] { explorer.addAlbum(QString()); }), "Album name is invalid.");
    EXPECT_EQ(thrownText([&] { explorer.addAlbum(QStringLiteral("My recordings")); }), "Album already exists.");
    EXPECT_FALSE(explorer.canAddAlbum(QString()));
    EXPECT_FALSE(explorer.canAddAlbum(QStringLiteral("My snapshots")));
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(explorer.albumCount(), 2);

    // A different case makes a different name, so this one can stand beside the built-in "My
    // recordings".
    explorer.addAlbum(QStringLiteral("my recordings"));
    // Blanks around a name are kept, and the album is later found only with them.
    explorer.addAlbum(QStringLiteral(" Trip "));
    EXPECT_EQ(albumNames(explorer).mid(2), (QStringList{QStringLiteral("my recordings"), QStringLiteral(" Trip ")}));
    EXPECT_EQ(explorer.album(2)->type(), Album::User);
    EXPECT_TRUE(explorer.album(2)->isRemovable());
    ASSERT_EQ(added.count(), 2);
    EXPECT_EQ(added.at(1).at(0).value<QSharedPointer<Album>>(), explorer.album(3));
    EXPECT_EQ(explorer.albumIndex(QStringLiteral(" Trip ")), 3);
}

// A name is the album's key in storage: an empty or taken one is refused, and a good one moves the stored list.
TEST_F(Gallery, RenamesAreCheckedAndMoveTheStoredList)
{
    QString const picture = made(QStringLiteral("beach.png"));
    {
        // The explorer ends with this block, so the one created after it has to rebuild its albums
        // from the settings.
        Explorer explorer;
        explorer.addAlbum(QStringLiteral("Trip"));
        explorer.addAlbum(QStringLiteral("Work"));
        explorer.album(QStringLiteral("Trip"))->addMediaFile(picture);
        QSignalSpy renamed(&explorer, &Explorer::albumRenamed);

        // Empty, taken by a user album, taken by a built-in album, and the album's own present
        // name. Each is refused without an exception or a signal, unlike in addAlbum.
        for (QString const& refused :
             {QString(), QStringLiteral("Work"), QStringLiteral("My snapshots"), QStringLiteral("Trip")}) {
            explorer.renameAlbum(QStringLiteral("Trip"), refused);
        }
        // An unknown old name is ignored in the same way.
        explorer.renameAlbum(QStringLiteral("Nowhere"), QStringLiteral("Elsewhere"));
        explorer.renameAlbum(QStringLiteral("My snapshots"), QStringLiteral("Work"));
        EXPECT_EQ(renamed.count(), 0);
        EXPECT_EQ(albumNames(explorer).mid(2), (QStringList{QStringLiteral("Trip"), QStringLiteral("Work")}));

        explorer.renameAlbum(QStringLiteral("Trip"), QStringLiteral("Holiday"));
        ASSERT_EQ(renamed.count(), 1);
        EXPECT_EQ(renamed.at(0), (QVariantList{QStringLiteral("Trip"), QStringLiteral("Holiday")}));
        auto const holiday = explorer.album(2);
        EXPECT_EQ(holiday->name(), QStringLiteral("Holiday"));
        // The panels find a file's album by the name the file carries.
        EXPECT_EQ(holiday->file(0)->album(), QStringLiteral("Holiday"));

        // Stored at once: the list lives under the new name only.
        QSettings settings;
        // Settings arrays count from 1, so album(2) is stored as entry 3 and its first file as
        // entry 1.
        EXPECT_EQ(settings.value(QStringLiteral("vz/media_explorer/albums/3/name")).toString(),
                  QStringLiteral("Holiday"));
        EXPECT_EQ(settings.value(QStringLiteral("vz/media_explorer/files/Holiday/1/path")).toString(), picture);
        // If the old list stayed behind, a new album named "Trip" would start with its files.
        EXPECT_FALSE(settings.contains(QStringLiteral("vz/media_explorer/files/Trip/size")));
    }
    Explorer again;
    EXPECT_EQ(albumNames(again).mid(2), (QStringList{QStringLiteral("Holiday"), QStringLiteral("Work")}));
    // The file list is found through the album's name, so it returns only if the list and the name
    // were moved together.
    EXPECT_EQ(filePaths(*again.album(2)), QStringList{picture});
}

TEST_F(Gallery, BuiltInAlbumsCannotBeRemovedAndRemovedAlbumsStayGone)
{
    QString const picture = made(QStringLiteral("beach.png"));
    {
        Explorer explorer;
        QSignalSpy removed(&explorer, &Explorer::albumRemoved);
        // Refused removals are silent: no exception, no signal, and the list stays as it was.
        explorer.removeAlbum(explorer.mySnapshotsAlbum());
        explorer.removeAlbum(explorer.myRecordingsAlbum());
        // An album that was never added to this explorer is ignored too.
        explorer.removeAlbum(QSharedPointer<Album>(new Album(QStringLiteral("Stranger"), Album::User)));
        EXPECT_EQ(explorer.albumCount(), 2);
        EXPECT_EQ(removed.count(), 0);

        explorer.addAlbum(QStringLiteral("Trip"));
        explorer.addAlbum(QStringLiteral("Work"));
        // This pointer outlives the album's place in the explorer, just as a panel's pointer
        // might.
        auto const trip = explorer.album(QStringLiteral("Trip"));
        trip->addMediaFile(picture);
        explorer.removeAlbum(trip);
        ASSERT_EQ(removed.count(), 1);
        EXPECT_EQ(removed.at(0).at(0).value<QSharedPointer<Album>>(), trip);
        EXPECT_EQ(albumNames(explorer).mid(2), QStringList{QStringLiteral("Work")});
        // Removing an album forgets its entries but leaves the files on disk.
        EXPECT_TRUE(QFileInfo::exists(picture));

        // A panel still holding the removed album does not bring its list back.
        trip->addMediaFile(made(QStringLiteral("late.png")));
        // addMediaFile normally stores the list at once, so an album that has been removed must no
        // longer write. Otherwise its list would be back in the settings with no album to own it.
        EXPECT_FALSE(QSettings().contains(QStringLiteral("vz/media_explorer/files/Trip/size")));

        // Snapshots still land after the refused removals.
        explorer.addSnapshot(picture);
        EXPECT_EQ(explorer.mySnapshotsAlbum()->fileCount(), 1);
    }
    Explorer again;
    EXPECT_EQ(albumNames(again).mid(2), QStringList{QStringLiteral("Work")});
    // Taking the same name again gives an empty album, which shows that no part of the old list
    // was left under that key.
    again.addAlbum(QStringLiteral("Trip"));
    EXPECT_EQ(again.album(QStringLiteral("Trip"))->fileCount(), 0);
}

// The stored layout, read as the INI text the default QSettings writes.
TEST_F(Gallery, StoresAlbumsAndFilesAsSettingsArrays)
{
    // The keys and numbers below are what existing settings files contain. Renaming a key or
    // renumbering an enum would make albums that are already stored unreadable or give them
    // another type.
    QString const shot = made(QStringLiteral("shot.png"));
    QString const take = made(QStringLiteral("take.mp4"));
    Explorer explorer;
    explorer.addSnapshot(shot);
    explorer.addRecording(take);
    explorer.addAlbum(QStringLiteral("Trip"));
    explorer.album(2)->addMediaFiles({QStringLiteral("/far/a.mp4"), QStringLiteral("/far/b.jpg")});

    // Read while the explorer is still alive, so every change must have reached the disk by
    // itself. For albums type 0 is built-in and 1 is user; for files 0 is a movie and 1 an image.
    QString const text = iniText();
    // Keys of the "vz" group; spaces of names are written as %20.
    for (char const* line : {
             "media_explorer\\albums\\size=3",
             "media_explorer\\albums\\1\\name=My snapshots",
             "media_explorer\\albums\\1\\type=0",
             "media_explorer\\albums\\2\\name=My recordings",
             "media_explorer\\albums\\2\\type=0",
             "media_explorer\\albums\\3\\name=Trip",
             "media_explorer\\albums\\3\\type=1",
             "media_explorer\\files\\My%20snapshots\\size=1",
             "media_explorer\\files\\My%20snapshots\\1\\type=1",
             "media_explorer\\files\\My%20recordings\\1\\type=0",
             "media_explorer\\files\\Trip\\size=2",
             "media_explorer\\files\\Trip\\1\\path=/far/a.mp4",
             "media_explorer\\files\\Trip\\1\\type=0",
             "media_explorer\\files\\Trip\\2\\path=/far/b.jpg",
             "media_explorer\\files\\Trip\\2\\type=1",
         }) {
        // The added line break pins the end of the value: "size=2" must not be satisfied by
        // "size=20".
        EXPECT_TRUE(text.contains(QLatin1String(line) + QLatin1Char('\n'))) << line << "\n" << text.toStdString();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("[vz]\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("media_explorer\\files\\My%20snapshots\\1\\path=") + shot));
    EXPECT_TRUE(text.contains(QStringLiteral("media_explorer\\files\\My%20recordings\\1\\path=") + take));
}

// Reading takes what it can: built-in names and empty names among the stored albums are skipped, missing types
// take their defaults, and stored files are taken as they are.
TEST_F(Gallery, LoadsStoredAlbumsInOrderAndSkipsTheRefusedOnes)
{
    {
        QSettings settings;
        // No size is passed, so endArray works it out from the highest index that was written. The
        // reader depends on that entry to know how many albums there are.
        settings.beginWriteArray(QStringLiteral("vz/media_explorer/albums/"));
        QStringList const names{QStringLiteral("First"), QStringLiteral("My snapshots"), QString(),
                                QStringLiteral("First"), QStringLiteral("Untyped"),      QStringLiteral("Odd")};
        // "Untyped" gets no type entry at all and "Odd" gets 7, which is no value the gallery
        // writes; the others are user albums.
        for (int i = 0; i < names.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue(QStringLiteral("name"), names.at(i));
            if (names.at(i) == QStringLiteral("Odd"))
                settings.setValue(QStringLiteral("type"), 7);
            else if (names.at(i) != QStringLiteral("Untyped"))
                settings.setValue(QStringLiteral("type"), 1);
        }
        settings.endArray();
        settings.beginWriteArray(QStringLiteral("vz/media_explorer/files/Untyped"));
        settings.setArrayIndex(0);
        // The first entry has no type, the second has one, and both name the same missing file.
        settings.setValue(QStringLiteral("path"), QStringLiteral("/gone/x.png"));
        settings.setArrayIndex(1);
        settings.setValue(QStringLiteral("path"), QStringLiteral("/gone/x.png"));
        settings.setValue(QStringLiteral("type"), 1);
        settings.endArray();
    }
    Explorer explorer;
    // Three of the six stored names survive: the built-in name, the empty one and the second
    // "First" are dropped, and the rest move up in their order.
    ASSERT_EQ(albumNames(explorer).mid(2),
              (QStringList{QStringLiteral("First"), QStringLiteral("Untyped"), QStringLiteral("Odd")}));
    EXPECT_EQ(explorer.album(3)->type(), Album::User);
    // A stored number that matches no known type is carried along as it is, so code that switches
    // on the type can meet other values than the named ones.
    EXPECT_EQ(static_cast<int>(explorer.album(4)->type()), 7);
    auto const untyped = explorer.album(3);
    // Loading does not check for existence or duplicates, although addSnapshot does.
    ASSERT_EQ(filePaths(*untyped), (QStringList{QStringLiteral("/gone/x.png"), QStringLiteral("/gone/x.png")}));
    // Without a stored type the file becomes a movie in spite of its .png suffix: the default is
    // the number 0 and is not worked out from the path.
    EXPECT_EQ(untyped->file(0)->type(), File::Movie);
    EXPECT_EQ(untyped->file(1)->type(), File::Image);
    EXPECT_EQ(untyped->file(1)->name(), QStringLiteral("x.png"));
}

TEST_F(Gallery, ShownNamesOfFilesAreNotStored)
{
    QString const shot = made(QStringLiteral("shot.png"));
    {
        Explorer explorer;
        explorer.addSnapshot(shot);
        explorer.addAlbum(QStringLiteral("Trip"));
        explorer.album(2)->addMediaFile(shot);
        // Watches the snapshots album only, which is the first to list the path.
        QSignalSpy renamed(explorer.mySnapshotsAlbum().data(), &Album::fileRenamed);
        explorer.renameMediaFile(shot, QStringLiteral("Sunset"));
        explorer.renameMediaFile(shot, QStringLiteral("Sunset"));
        // Giving the same name again still sends a signal, so listeners cannot take it as proof of
        // a change.
        EXPECT_EQ(renamed.count(), 2);
        EXPECT_EQ(explorer.mySnapshotsAlbum()->file(0)->name(), QStringLiteral("Sunset"));
        // Only the first album that lists the path.
        EXPECT_EQ(explorer.album(2)->file(0)->name(), QStringLiteral("shot.png"));
        // The album's own method reports an unlisted path by returning false.
        EXPECT_FALSE(explorer.album(2)->renameMediaFile(QStringLiteral("/none.png"), QStringLiteral("x")));
        // Only the shown name changes; the file on disk keeps its own.
        EXPECT_TRUE(QFileInfo::exists(shot));
    }
    Explorer again;
    // A newly loaded file takes its name from the last part of its path again.
    EXPECT_EQ(again.mySnapshotsAlbum()->file(0)->name(), QStringLiteral("shot.png"));
}

// The child makes its changes and dies without destroying its explorer or its QSettings objects.
TEST_F(Gallery, ChangesSurviveAProgramThatDiesWithoutDestroyingTheExplorer)
{
    QProcess child;
    // The child gets this test's folder through the environment and creates its files there, so
    // both processes talk about the same paths.
    test_support::startChild(child, "ChangeAndDie", {{QStringLiteral("VZ_GALLERY_FILES"), root}});
    test_support::expectChildEnded(child, "ChangeAndDie", QString::fromLatin1(kChildDone));

    // Created only after the child has ended, so that it loads the finished state.
    Explorer explorer;
    EXPECT_EQ(filePaths(*explorer.mySnapshotsAlbum()), QStringList{root + QStringLiteral("/shot.jpg")});
    EXPECT_EQ(filePaths(*explorer.myRecordingsAlbum()), QStringList{root + QStringLiteral("/take.mp4")});
    // "Trip" comes back under its new name, and "Gone" does not come back at all.
    ASSERT_EQ(albumNames(explorer).mid(2), QStringList{QStringLiteral("Holiday")});
    // The child added extra.png to this album and removed it again, so the removal has to be on
    // disk as well.
    EXPECT_EQ(filePaths(*explorer.album(2)), QStringList{root + QStringLiteral("/beach.png")});
}

// A second explorer beside a living first one sees a snapshot the moment it was entered.
TEST_F(Gallery, SnapshotIsStoredWhileTheExplorerLives)
{
    QString const shot = made(QStringLiteral("shot.png"));
    Explorer first;
    // The first explorer stays alive to the end of the test, so nothing that its destructor might
    // write can help here.
    first.addSnapshot(shot);
    EXPECT_TRUE(iniText().contains(QStringLiteral("media_explorer\\files\\My%20snapshots\\1\\path=") + shot));
    Explorer second;
    EXPECT_EQ(filePaths(*second.mySnapshotsAlbum()), QStringList{shot});
}

// The DISABLED_ prefix keeps this out of an ordinary run; it is the body of the child process. It
// does not use the Gallery fixture, whose clean-up would belong to the parent's store.
TEST(Child, DISABLED_ChangeAndDie)
{
    QString const root = qEnvironmentVariable("VZ_GALLERY_FILES");
    // Stops here if the test is started without a parent, before any file or setting is written.
    ASSERT_FALSE(root.isEmpty());
    for (char const* name : {"shot.jpg", "take.mp4", "beach.png", "extra.png"})
        ASSERT_TRUE(test_support::writeFile(root + QLatin1Char('/') + QLatin1String(name), "bytes"));
    // Allocated and never deleted on purpose of the test: the destructor must not get a chance to
    // save anything.
    auto* const explorer = new Explorer;
    explorer->addSnapshot(root + QStringLiteral("/shot.jpg"));
    explorer->addRecording(root + QStringLiteral("/take.mp4"));
    explorer->addAlbum(QStringLiteral("Trip"));
    explorer->addAlbum(QStringLiteral("Gone"));
    explorer->album(2)->addMediaFile(root + QStringLiteral("/beach.png"));
    explorer->album(2)->addMediaFile(root + QStringLiteral("/extra.png"));
    // Index 1 is extra.png, the second file added.
    explorer->album(2)->removeFile(1);
    // Done after the album has files, so that the rename has a stored list to move.
    explorer->renameAlbum(QStringLiteral("Trip"), QStringLiteral("Holiday"));
    explorer->removeAlbum(explorer->album(QStringLiteral("Gone")));
    std::printf("%s\n", kChildDone);
    // _Exit does not flush the output buffers, so without this the parent might never see the
    // line.
    std::fflush(stdout);
    // Ends the process without running destructors or exit handlers. Whatever was not written to
    // the settings before this point is lost, and that is what the parent checks.
    std::_Exit(0);
}

} // namespace explorer_test
