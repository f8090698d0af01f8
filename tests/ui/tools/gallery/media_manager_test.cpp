/*
 * Tests a media manager that shows a window of 40 slots over a filtered list of album files. A
 * test fills albums through the explorer, makes the manager, picks an album and then reads slots
 * by their index in the whole list, not in the window. Where thumbnails matter it first waits
 * until no slot is loading, because they arrive while events run. One group of tests covers the
 * window and its thumbnails, the other the lists, albums, notifications and removal. Many paths
 * name files that do not exist, which is enough wherever only the lists are checked.
 */
#include "tests/libcore/media/thumbnails/thumbnail_fixture.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/gallery/gallery_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/dialogs/standard_dialog.h"

#include <QElapsedTimer>
#include <QFile>

VZ_USE_TEST_MAIN(interface_application);

namespace gallery_test {

namespace {

using dialog_kit::buttonWithText;
using dialog_kit::click;
using dialog_kit::shownDialog;
using dialog_kit::waitFor;
using dialog_kit::whileWaiting;
using ui::dialogs::StandardDialog;

// Walks the whole window, whose loadedCount() is 40 even when the list is shorter, so Empty slots
// are visited too.
int countState(MediaManager const& manager, MediaInfo::State state)
{
    int count = 0;
    for (int i = manager.offset(); i < manager.offset() + manager.loadedCount(); ++i)
        count += manager.mediaInfo(i).state == state ? 1 : 0;
    return count;
}

} // namespace

class MediaManagerWindow : public GalleryFixture
{
};

// The window follows the offset it is asked for only as far as the list reaches, whatever its length.
TEST_F(MediaManagerWindow, OffsetsAreClampedToTheList)
{
    // The largest offset is files - 40, but never below 0. With 100 files, 80 becomes 60; with 120
    // files, 80 is just the last one allowed and 200 falls back to it; 25 files leave only 0. The
    // signal is expected only where the offset really moves away from the 0 it starts at.
    struct Case
    {
        int files;
        int asked;
        int offset;
        bool signalled;
    } const cases[] = {
        {25, 10, 0, false}, {100, 80, 60, true}, {100, -5, 0, false}, {120, 80, 80, true}, {120, 200, 80, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, offset " << c.asked);
        // Albums are stored in the settings, so without this the "Trip" of the previous case would
        // still hold its files.
        freshGallery();
        album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("f"), c.files));
        makeManager();
        manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
        QSignalSpy offsetChanged(manager.get(), &MediaManager::offsetChanged);
        manager->setOffset(c.asked);
        EXPECT_EQ(manager->offset(), c.offset);
        EXPECT_EQ(offsetChanged.size(), c.signalled ? 1 : 0);
        EXPECT_EQ(manager->loadedCount(), 40);
        // With 25 files at offset 0, 25 slots are filled and 15 stay Empty; with 100 files at
        // offset 60 all 40 are filled.
        int const shown = std::min(40, c.files - c.offset);
        for (int k = 0; k < 40; ++k) {
            MediaInfo const info = manager->mediaInfo(c.offset + k);
            // The paths lead nowhere, so a filled slot may be loading or failed; Empty alone marks
            // the end of the list.
            EXPECT_EQ(info.state == MediaInfo::State::Empty, k >= shown) << "slot " << k;
            if (k < shown)
                EXPECT_EQ(info.path, manager->currentFileList().at(c.offset + k));
        }
        // This is index -1 for an offset of 0 and 59 for an offset of 60; both must answer Empty.
        EXPECT_EQ(manager->mediaInfo(c.offset - 1).state, MediaInfo::State::Empty) << "outside the window";
        manager.reset();
    }
}

// 120 real pictures: only the 40 of the window are asked for, and each thumbnail lands on its own file.
TEST_F(MediaManagerWindow, OnlyTheWindowIsLoadedEachThumbnailOnItsFile)
{
    QStringList paths;
    // Each file gets its own colour: red runs from 0 to 238 and blue from 200 down to 81, so every
    // channel stays within 0 to 255.
    for (int i = 0; i < 120; ++i)
        paths.append(picture(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0')), QColor(i * 2, 100, 200 - i)));
    album(QStringLiteral("Trip"))->addMediaFiles(paths);
    makeManager();
    QSignalSpy loaded(manager.get(), &MediaManager::thumbnailLoaded);
    QSignalSpy failed(manager.get(), &MediaManager::thumbnailLoadFailed);
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    EXPECT_LE(countState(*manager, MediaInfo::State::Loading), 40);
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(failed.size(), 0);
    EXPECT_EQ(loaded.size(), 40) << "one answer per slot, none for files outside the window";
    for (int i = 0; i < 40; ++i) {
        MediaInfo const info = manager->mediaInfo(i);
        ASSERT_EQ(info.state, MediaInfo::State::Loaded) << i;
        EXPECT_TRUE(info.hasThumbnail);
        EXPECT_EQ(info.path, paths.at(i));
        QImage const image = info.thumbnail.toImage();
        // Scaling a one-colour picture leaves its centre unchanged and PNG is lossless, so the
        // colour can be compared exactly and names the file it came from.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(i * 2, 100, 200 - i)) << i;
    }

    // Moving by 10 keeps the 30 thumbnails still inside and asks only for the 10 new ones.
    loaded.clear();
    manager->setOffset(10);
    // The window went from 0-39 to 10-49, so 10-39 stay loaded and 40-49 are under way. Both
    // counts are taken before the test lets events run again.
    EXPECT_EQ(countState(*manager, MediaInfo::State::Loaded), 30);
    EXPECT_EQ(countState(*manager, MediaInfo::State::Loading), 10);
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(loaded.size(), 10);
    EXPECT_EQ(manager->mediaInfo(49).path, paths.at(49));
}

// A thumbnail under way when the list changes must not land on the file that now has its index.
TEST_F(MediaManagerWindow, AnAnswerForAFileNoLongerThereIsDropped)
{
    QString const held = sources + QStringLiteral("/held.png");
    // Keeps the first request waiting in the middle of its read until release(), so the list can
    // change at a known moment instead of by lucky timing.
    thumbnail_fixture::HeldPicture holder(held, Qt::red);
    QString const blue = picture(QStringLiteral("blue.png"), Qt::blue);
    QString const green = picture(QStringLiteral("green.png"), Qt::green);
    album(QStringLiteral("Trip"))->addMediaFiles({held, blue, green});
    makeManager();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    // Without this wait the filter could change before the request had started, and no late answer
    // would be left to drop.
    ASSERT_TRUE(holder.waitForReader()) << "the first request runs and waits for its picture";

    // "green" alone now: index 0 is another file, asked for anew behind the running request.
    manager->setNameFilter(QStringLiteral("GREEN"));
    // The filter ignores case, so "GREEN" finds green.png, which moves from index 2 to index 0,
    // where the held picture was.
    ASSERT_EQ(manager->currentFileCount(), 1);
    // Attached before the release: both the red and the green answer could still arrive, and
    // exactly one may be signalled.
    QSignalSpy loaded(manager.get(), &MediaManager::thumbnailLoaded);
    holder.release();
    ASSERT_TRUE(thumbnailsSettled());
    ASSERT_EQ(loaded.size(), 1);
    MediaInfo const info = manager->mediaInfo(0);
    EXPECT_EQ(info.path, green);
    QImage const image = info.thumbnail.toImage();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::green))
        << "the held red picture was for another file";
}

// Files that cannot be read, whether broken or deleted after they were listed, fail one by one; the rest load.
TEST_F(MediaManagerWindow, UndecodableAndDeletedFilesFail)
{
    // It exists and has a picture's suffix, so it is listed like the others and fails only when it
    // is decoded.
    QString const broken = sources + QStringLiteral("/broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    QString const deleted = picture(QStringLiteral("deleted.png"));
    QString const good = picture(QStringLiteral("good.png"));
    album(QStringLiteral("Trip"))->addMediaFiles({broken, deleted, good});
    // Removed after the album has taken it in but before the manager exists, so the manager still
    // lists it and finds no file.
    ASSERT_TRUE(QFile::remove(deleted));
    makeManager();
    QSignalSpy failed(manager.get(), &MediaManager::thumbnailLoadFailed);
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(manager->mediaInfo(0).state, MediaInfo::State::Failed);
    EXPECT_EQ(manager->mediaInfo(1).state, MediaInfo::State::Failed);
    EXPECT_TRUE(manager->mediaInfo(1).thumbnail.isNull());
    EXPECT_FALSE(manager->mediaInfo(1).hasThumbnail);
    EXPECT_EQ(manager->mediaInfo(2).state, MediaInfo::State::Loaded);
    EXPECT_EQ(failed.size(), 2);
}

// The application setting turns thumbnails off: every slot stays not loaded.
TEST_F(MediaManagerWindow, TheNoThumbnailsSettingAsksForNone)
{
    // Written before the manager is made, so no pass runs without it. The fixture clears this
    // settings group before and after each test, which keeps the value from reaching other tests.
    QSettings().setValue(QStringLiteral("vz/buglist/no_thumbnails"), 1);
    album(QStringLiteral("Trip"))->addMediaFiles({picture(QStringLiteral("a.png")), picture(QStringLiteral("b.png"))});
    makeManager();
    QSignalSpy loaded(manager.get(), &MediaManager::thumbnailLoaded);
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    EXPECT_FALSE(manager->hasLoading());
    // There is no signal to wait for when nothing should happen, so a stray answer is given a
    // fixed time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(loaded.size(), 0);
    EXPECT_EQ(manager->mediaInfo(0).state, MediaInfo::State::NotLoaded);
    EXPECT_EQ(manager->mediaInfo(1).state, MediaInfo::State::NotLoaded);

    QSettings().setValue(QStringLiteral("vz/buglist/no_thumbnails"), 0);
    // A changed filter starts a new pass over the list, and "a" keeps a.png at index 0.
    manager->setNameFilter(QStringLiteral("a"));
    ASSERT_TRUE(thumbnailsSettled());
    EXPECT_EQ(manager->mediaInfo(0).state, MediaInfo::State::Loaded) << "read anew on every pass";
}

// Ten thousand files: the manager builds, filters and scrolls without walking them per slot.
TEST_F(MediaManagerWindow, TenThousandFilesStayResponsive)
{
    album(QStringLiteral("Big"))->addMediaFiles(names(QStringLiteral("big"), 10000));
    QElapsedTimer elapsed;
    elapsed.start();
    makeManager();
    EXPECT_EQ(manager->currentFileCount(), 10000);
    EXPECT_LE(countState(*manager, MediaInfo::State::Loading), 40);
    // The last step is 9500, below the limit of 10000 - 40 = 9960, so none of these offsets is
    // clamped.
    for (int offset = 0; offset < 10000; offset += 500)
        manager->setOffset(offset);
    EXPECT_EQ(manager->offset(), 9500);
    // The names are padded to five digits, so "big09" matches big09000 to big09999, which is 1000
    // files.
    manager->setNameFilter(QStringLiteral("big09"));
    EXPECT_EQ(manager->currentFileCount(), 1000);
    EXPECT_EQ(manager->offset(), 9500) << "kept until the grid asks again";
    // The offset still points past the end of the 1000 files left, so the slot is Empty.
    EXPECT_EQ(manager->mediaInfo(9500).state, MediaInfo::State::Empty);
    manager->setOffset(9500);
    // Asking again clamps it to 1000 - 40 = 960. Entry 960 of the filtered list is file 9000 + 960
    // = 9960 of the full one.
    EXPECT_EQ(manager->offset(), 960);
    EXPECT_EQ(manager->mediaInfo(960).path, names(QStringLiteral("big"), 10000).at(9960));
    // The bound is wide so that a slow machine passes; it is there to catch work that grows with
    // the list for each slot.
    EXPECT_LT(elapsed.elapsed(), 20000);
}

class MediaManagerLists : public GalleryFixture
{
};

TEST_F(MediaManagerLists, FiltersNarrowTheListInAlbumOrder)
{
    album(QStringLiteral("Holiday"))
        ->addMediaFiles(
            {QStringLiteral("/x/Beach.png"), QStringLiteral("/x/sea.mp4"), QStringLiteral("/x/SEASIDE.jpg")});
    album(QStringLiteral("Work"))->addMediaFiles({QStringLiteral("/x/talk.mov"), QStringLiteral("/x/oversea.png")});
    makeManager();
    QSignalSpy filterUpdated(manager.get(), &MediaManager::filterUpdated);
    EXPECT_EQ(manager->currentFileCount(), 5) << "every album while none is current";

    // "SEA" matches in any case and anywhere in the name, so it finds sea.mp4, SEASIDE.jpg and
    // oversea.png. Recordings keep the .mp4 and .mov files; Snapshots with "sea" drop sea.mp4 from
    // the first result.
    struct Case
    {
        char const* name;
        AlbumContextType kind;
        QStringList expected;
    } const cases[] = {
        {"SEA", AlbumContextType::Mixed, {"/x/sea.mp4", "/x/SEASIDE.jpg", "/x/oversea.png"}},
        {"", AlbumContextType::Recordings, {"/x/sea.mp4", "/x/talk.mov"}},
        {"sea", AlbumContextType::Snapshots, {"/x/SEASIDE.jpg", "/x/oversea.png"}},
        {"",
         AlbumContextType::Mixed,
         {"/x/Beach.png", "/x/sea.mp4", "/x/SEASIDE.jpg", "/x/talk.mov", "/x/oversea.png"}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        manager->setTypeFilter(c.kind);
        manager->setNameFilter(QString::fromLatin1(c.name));
        EXPECT_EQ(manager->currentFileList(), c.expected);
        EXPECT_EQ(manager->currentFileCount(), c.expected.size());
    }
    // Every case has a name different from the one before it, so the four calls are four real
    // changes; the calls that set the kind add nothing.
    EXPECT_EQ(filterUpdated.size(), 4) << "each change of the name, none of the kind";
}

TEST_F(MediaManagerLists, TheCurrentAlbumChangesOnlyForAnotherName)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 100));
    album(QStringLiteral("Home"))->addMediaFiles(names(QStringLiteral("h"), 3));
    makeManager();
    QSignalSpy changed(manager.get(), &MediaManager::currentAlbumChanged);
    manager->setCurrentAlbum(QStringLiteral("Trip"), 30);
    EXPECT_EQ(manager->offset(), 30) << "taken as given";
    manager->setCurrentAlbum(QStringLiteral("Trip"), 50);
    EXPECT_EQ(manager->offset(), 30) << "the same album: nothing, not even the offset";
    EXPECT_EQ(changed.size(), 1);
    // An unknown name and an empty one both lead to the list of every album, 100 + 3 = 103 files,
    // and the 20 asked for is dropped in favour of 0. A repeated empty name is not skipped as a
    // repeated album is, hence 1 + 3 = 4 signals.
    for (QString const& name : {QStringLiteral("No such album"), QString(), QString()}) {
        manager->setCurrentAlbum(name, 20);
        EXPECT_EQ(manager->offset(), 0);
        EXPECT_EQ(manager->currentFileCount(), 103);
    }
    EXPECT_EQ(changed.size(), 4) << "every album, signalled each time";
}

TEST_F(MediaManagerLists, WhatAnAlbumHolds)
{
    album(QStringLiteral("Both"))->addMediaFiles({QStringLiteral("/x/a.png"), QStringLiteral("/x/b.mp4")});
    album(QStringLiteral("Movies"))->addMediaFiles({QStringLiteral("/x/c.mp4"), QStringLiteral("/x/d.mkv")});
    album(QStringLiteral("Pictures"))->addMediaFiles({QStringLiteral("/x/e.jpg")});
    // Only the lookup is needed: album() creates the album when it does not exist yet, and it
    // stays without files.
    album(QStringLiteral("Empty"));
    makeManager();
    // An album without files and one that does not exist both count as Mixed and empty, and the
    // last file is the one added last. "My snapshots" is a system album although the test never
    // creates it.
    struct Case
    {
        char const* album;
        AlbumContextType kind;
        bool empty;
        bool system;
        char const* last;
    } const cases[] = {
        {"Both", AlbumContextType::Mixed, false, false, "/x/b.mp4"},
        {"Movies", AlbumContextType::Recordings, false, false, "/x/d.mkv"},
        {"Pictures", AlbumContextType::Snapshots, false, false, "/x/e.jpg"},
        {"Empty", AlbumContextType::Mixed, true, false, ""},
        {"No such album", AlbumContextType::Mixed, true, false, ""},
        {"My snapshots", AlbumContextType::Mixed, true, true, ""},
    };
    for (Case const& c : cases) {
        QString const name = QString::fromLatin1(c.album);
        SCOPED_TRACE(c.album);
        EXPECT_EQ(manager->contextTypeOfAlbum(name), c.kind);
        EXPECT_EQ(manager->albumIsEmpty(name), c.empty);
        EXPECT_EQ(manager->albumIsSystem(name), c.system);
        EXPECT_EQ(manager->lastMediaFileOfAlbum(name), QString::fromLatin1(c.last));
        if (c.empty)
            EXPECT_TRUE(manager->thumbnailOfAlbum(name).isCanceled()) << "an empty album has no cover";
    }
}

TEST_F(MediaManagerLists, AddedFilesAreNewUntilSeen)
{
    // Added through the album and not through the manager, so this file does not count as new.
    album(QStringLiteral("Trip"))->addMediaFiles({QStringLiteral("/x/old.png")});
    makeManager();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    QSignalSpy added(manager.get(), &MediaManager::filesAdded);
    QSignalSpy notified(manager.get(), &MediaManager::fileNotified);
    // No album is named: the files go to the current one, which is why one has to be set first.
    manager->addMediaFiles({QStringLiteral("/x/new.png"), QStringLiteral("/x/notes.txt")});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.front().front().toString(), QStringLiteral("Trip"));
    EXPECT_EQ(manager->currentFileCount(), 2) << "the text file is no media file";
    EXPECT_FALSE(manager->mediaInfo(0).isNew);
    EXPECT_TRUE(manager->mediaInfo(1).isNew);
    EXPECT_EQ(manager->albumCountNotifies(QStringLiteral("Trip")), 1);
    manager->removeFileFromNotifies(1);
    EXPECT_FALSE(manager->mediaInfo(1).isNew);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified.front().front().toString(), QStringLiteral("Trip"));
    // Three calls that must do nothing: a file already seen, one that was never new, and index 7
    // in a list of two.
    manager->removeFileFromNotifies(1);
    manager->removeFileFromNotifies(0);
    manager->removeFileFromNotifies(7);
    EXPECT_EQ(notified.size(), 1) << "nothing more was new";
    EXPECT_EQ(manager->albumCountNotifies(QStringLiteral("Trip")), 0);
}

TEST_F(MediaManagerLists, RenamingInPlaceReachesTheAlbumOnlyInsideTheWindow)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 60));
    makeManager();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    // With the offset at 0 the window covers 0 to 39, so 3 lies inside it and 50 outside.
    manager->renameMediaFile(3, QStringLiteral("Sunset"));
    EXPECT_EQ(manager->mediaInfo(3).name, QStringLiteral("Sunset"));
    // Read back through the explorer, which shows that the album itself was renamed and not just
    // the manager's slot.
    EXPECT_EQ(explorer->album(QStringLiteral("Trip"))->file(3)->name(), QStringLiteral("Sunset"));
    QString const before = explorer->album(QStringLiteral("Trip"))->file(50)->name();
    manager->renameMediaFile(50, QStringLiteral("Far away"));
    EXPECT_EQ(explorer->album(QStringLiteral("Trip"))->file(50)->name(), before) << "outside the window";
}

TEST_F(MediaManagerLists, RemovingTheCurrentAlbumShowsEveryAlbumFirst)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 3));
    makeManager();
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);
    // Both signals write to one list, since two separate spies could not tell which came first.
    QStringList order;
    QObject::connect(manager.get(), &MediaManager::currentAlbumChanged, [&] { order << QStringLiteral("changed"); });
    QObject::connect(manager.get(), &MediaManager::albumRemoved, [&](QString const& name) { order << name; });
    // Removed through the explorer, so the manager has to notice it by itself. By the time
    // albumRemoved is emitted, no album is current any more.
    explorer->removeAlbum(explorer->album(QStringLiteral("Trip")));
    EXPECT_EQ(order, (QStringList{QStringLiteral("changed"), QStringLiteral("Trip")}));
    EXPECT_TRUE(manager->currentAlbum().isEmpty());
}

// "Don't ask again" ticked once: later removals do not ask, and the choice is read back by the next manager.
TEST_F(MediaManagerLists, DontAskAgainIsKept)
{
    album(QStringLiteral("Trip"))->addMediaFiles(names(QStringLiteral("t"), 3));
    makeManager();
    // Puts the manager's settings in the store; the id read further down is what the second
    // manager loads them by.
    ASSERT_TRUE(manager->save(true));
    manager->setCurrentAlbum(QStringLiteral("Trip"), 0);

    // Cancelled: nothing goes, and the box ticked with it changes nothing.
    int asked = 0;
    // Must be called before the removal it answers, because removeFile() does not return until its
    // dialog is closed. The tick and the button are captured by value, since this call is long
    // over when the inner function runs.
    auto answer = [&](bool tick, char const* button) {
        whileWaiting([&, tick, button] {
            ASSERT_TRUE(waitFor([] { return shownDialog<StandardDialog>() != nullptr; }));
            ++asked;
            StandardDialog& dialog = *shownDialog<StandardDialog>();
            dialog.findChild<ui::controls::CheckBox*>()->setChecked(tick);
            click(buttonWithText(dialog, QString::fromLatin1(button)));
        });
    };
    answer(true, "Cancel");
    manager->removeFile(0);
    EXPECT_EQ(manager->currentFileCount(), 3);
    // That this dialog appears at all shows that the tick given together with Cancel was not kept.
    answer(true, "Delete");
    manager->removeFile(0);
    EXPECT_EQ(manager->currentFileCount(), 2);
    EXPECT_EQ(asked, 2);
    // No answer is prepared this time, so a dialog would have nobody to close it.
    manager->removeFile(0);
    EXPECT_EQ(manager->currentFileCount(), 1) << "removed without asking";
    EXPECT_EQ(asked, 2);

    // Taken before the manager is destroyed, as it is the only link to the stored choice.
    int const id = manager->ID();
    manager.reset();
    MediaManager again(gallery.get());
    // Has to come before the removal, so that the stored choice is known when the manager decides
    // whether to ask.
    again.load(id);
    QSignalSpy removed(&again, &MediaManager::fileRemoved);
    again.setCurrentAlbum(QStringLiteral("Trip"), 0);
    again.removeFile(0);
    EXPECT_EQ(removed.size(), 1) << "still without asking after a new start";
    EXPECT_EQ(asked, 2);
    // The keys must be spelt exactly as the manager stores them. Files and albums have separate
    // choices: ticking the box for a file leaves the question for albums on.
    EXPECT_FALSE(again.getValue(QStringLiteral("comfirm_media_file_deletion")).toBool());
    EXPECT_TRUE(again.getValue(QStringLiteral("comfirm_album_deletion"), true).toBool());
}

} // namespace gallery_test
