#include "tests/ui/file_dialog_answer.h"
#include "tests/ui/tools/gallery/panels/gallery_host_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/title_line_edit.h"
#include "ui/dialogs/sharing/sharing_dialog.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/tools/gallery/add_new_album_panel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace gallery_host_test {

using dialog_kit::shownDialog;
using dialog_test::waitFor;
using dialog_test::whileWaiting;
using ui::tools::gallery::AlbumContextType;

TEST_F(GalleryHostTest, ShowsEveryAlbumAsATileAndAPage)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 3));
    showHost();
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::albumListPage);
    QStringList const albums = gallery->albumNames();
    ASSERT_EQ(albums.size(), 3);
    ASSERT_EQ(host->albumList()->previews().size(), 3);
    for (int i = 0; i < albums.size(); ++i) {
        SCOPED_TRACE(albums[i].toStdString());
        EXPECT_EQ(host->albumList()->previews()[i]->albumName(), albums[i]);
        ASSERT_NE(host->albumPage(albums[i]), nullptr);
        EXPECT_EQ(host->albumPage(albums[i])->name(), albums[i]);
    }
    EXPECT_EQ(host->fixedPage(GalleryMainWidget::recordingsPage)->name(), QStringLiteral("MY RECORDINGS"));
    EXPECT_EQ(host->fixedPage(GalleryMainWidget::snapshotsPage)->name(), QStringLiteral("MY SNAPSHOTS"));
    EXPECT_EQ(host->fixedPage(GalleryMainWidget::searchPage)->name(), QStringLiteral("Search results"));
}

// The tabs the user clicks, the page each shows and the list the manager then presents: the movies of every album,
// the pictures of every album, an open album's own files.
TEST_F(GalleryHostTest, TheTabsPickThePageAndTheList)
{
    addAlbum(QStringLiteral("Trip"),
             makeFiles(QStringLiteral("trip"), 3) + makeFiles(QStringLiteral("clip"), 2, QStringLiteral("mp4")));
    addAlbum(QStringLiteral("Home"), makeFiles(QStringLiteral("home"), 4));
    showHost();
    QVector<ui::controls::tabs::TabButton*> const tabs = host->tabBar()->topLeftTabButtons();
    ASSERT_EQ(tabs.size(), 3);
    struct Step
    {
        char const* what;
        std::function<void()> act;
        int page;
        int files;
    };
    std::vector<Step> const steps = {
        {"recordings", [&] { clickOn(tabs[1]); }, GalleryMainWidget::recordingsPage, 2},
        {"snapshots", [&] { clickOn(tabs[2]); }, GalleryMainWidget::snapshotsPage, 7},
        {"albums", [&] { clickOn(tabs[0]); }, GalleryMainWidget::albumListPage, -1},
        {"an album opened", [&] { openAlbum(QStringLiteral("Home")); }, -2, 4},
        {"recordings from inside the album", [&] { clickOn(tabs[1]); }, GalleryMainWidget::recordingsPage, 2},
        {"albums again: back inside", [&] { clickOn(tabs[0]); }, -2, 4},
        {"the chosen albums tab: the list", [&] { clickOn(tabs[0]); }, GalleryMainWidget::albumListPage, -1},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        if (step.page == -2) {
            EXPECT_EQ(host->currentPageWidget(), host->albumPage(QStringLiteral("Home")));
            EXPECT_EQ(host->mediaManager()->currentAlbum(), QStringLiteral("Home"));
        } else {
            EXPECT_EQ(host->currentPage(), step.page);
        }
        if (step.files >= 0)
            EXPECT_EQ(host->mediaManager()->currentFileCount(), step.files);
    }
}

TEST_F(GalleryHostTest, TheSearchShowsItsPageWithTheFilesWhoseNamesHoldTheText)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("beach"), 3) + makeFiles(QStringLiteral("city"), 4));
    showHost();
    ui::controls::tabs::TabButton* search = nullptr;
    for (ui::controls::tabs::TabButton* const button : host->tabBar()->tabButtons())
        if (!host->tabBar()->topLeftTabButtons().contains(button))
            search = button;
    clickOn(search);
    settle();
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::searchPage);
    auto* const field = test_support::descendantOfType<ui::controls::LineEdit>(host->tabBar());
    ASSERT_NE(field, nullptr);
    QApplication::setActiveWindow(host.get());
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("BEA"));
    settle();
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::searchPage);
    EXPECT_EQ(host->mediaManager()->currentFileCount(), 3);
    host->tabBar()->finishSearching();
    settle();
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::albumListPage);
    EXPECT_EQ(host->mediaManager()->currentFileCount(), 7) << "the name filter is emptied";
}

// The form's button follows the engine's verdict on the typed name: empty and taken names are refused (exactly
// compared), and a name of a thousand characters is an album like any other.
TEST_F(GalleryHostTest, TheAlbumFormTakesOnlyNamesTheGalleryAccepts)
{
    addAlbum(QStringLiteral("Trip"), {});
    showHost();
    clickOn(host->albumList()->findChild<QWidget*>(QStringLiteral("galleryNewAlbumButton")));
    settle();
    ASSERT_EQ(host->currentPage(), GalleryMainWidget::albumFormPage);
    auto* const field = host->albumForm()->findChild<ui::controls::LineEdit*>(QStringLiteral("galleryAlbumNameField"));
    auto* const create =
        host->albumForm()->findChild<ui::controls::FlatButton*>(QStringLiteral("galleryCreateAlbumButton"));
    ASSERT_TRUE(field && create);
    QApplication::setActiveWindow(host.get());
    field->setFocus();
    QString const long_name(1000, QLatin1Char('n'));
    struct Case
    {
        char const* what;
        QString typed;
        bool allowed;
    } const cases[] = {
        {"empty", QString(), false},
        {"taken", QStringLiteral("Trip"), false},
        {"another case", QStringLiteral("trip"), true},
        {"a thousand characters", long_name, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed over what was there, so that the field's own change reaches the form as a user's does.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, c.typed);
        settle();
        EXPECT_EQ(host->albumForm()->currentTypedName(), c.typed);
        EXPECT_EQ(create->isEnabled(), c.allowed);
    }
    clickOn(create);
    settle();
    EXPECT_TRUE(gallery->isAlbumExist(long_name));
    ASSERT_NE(host->albumPage(long_name), nullptr);
    EXPECT_NE(albumTile(long_name), nullptr);
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::albumListPage) << "the form is left";
    // However long its name, the album's page keeps the panel's width.
    EXPECT_EQ(host->width(), 320);
    EXPECT_LE(host->albumPage(long_name)->minimumSizeHint().width(), 320);
    // Shown again, the form starts empty.
    clickOn(host->albumList()->findChild<QWidget*>(QStringLiteral("galleryNewAlbumButton")));
    settle();
    ASSERT_EQ(host->currentPage(), GalleryMainWidget::albumFormPage);
    EXPECT_TRUE(host->albumForm()->currentTypedName().isEmpty());
    EXPECT_FALSE(create->isEnabled());
}

// With 25 files the window never moves; with more, a grid scrolled to its end centres the window on the last rows
// and the manager clamps it so that it still holds 40 files: 100 files end at 60, 120 at 80.
TEST_F(GalleryHostTest, ScrollingTheGridMovesTheWindowOfLoadedFiles)
{
    struct Case
    {
        int files;
        int offsetAtEnd;
    } const cases[] = {{25, 0}, {100, 60}, {120, 80}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.files);
        QString const name = QStringLiteral("Album %1").arg(c.files);
        addAlbum(name, makeFiles(QStringLiteral("f%1_").arg(c.files), c.files));
        showHost();
        openAlbum(name);
        Album* const page = host->albumPage(name);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        MediaManager* const manager = host->mediaManager();
        EXPECT_EQ(manager->currentFileCount(), c.files);
        EXPECT_EQ(manager->offset(), 0);
        ui::containers::scrolling::ScrollArea* const scroll = scrollOf(page);
        ASSERT_NE(scroll, nullptr);
        scroll->moveViewedPos(scroll->insideWidgetLength());
        page->panel()->repaint();
        settle();
        EXPECT_TRUE(dialog_test::waitFor([&] { return manager->offset() == c.offsetAtEnd; }))
            << "offset " << manager->offset();
        EXPECT_FALSE(manager->mediaInfo(c.files - 1).path.isEmpty()) << "the last file is in the window";
        if (c.offsetAtEnd > 0)
            EXPECT_TRUE(manager->mediaInfo(c.offsetAtEnd - 1).path.isEmpty()) << "files before it are not";
        // The tiles on screen show the last files.
        int shown = 0;
        for (MediaPreview* const tile : page->panel()->previews())
            if (tile->isVisible() && tile->getIndex() >= c.files - 4)
                ++shown;
        EXPECT_EQ(shown, 4);
        EXPECT_TRUE(thumbnailsSettled());
        host.reset();
        settle();
    }
}

// An album of 10,000 entries whose files are gone from the disk: the grid still has 40 tiles, scrolls to its end
// at once, and every thumbnail asked for fails and shows as such, with nothing left loading.
TEST_F(GalleryHostTest, TenThousandEntriesOfFilesGoneFromTheDisk)
{
    QStringList paths;
    for (int i = 0; i < 10000; ++i)
        paths.push_back(folder.filePath(QStringLiteral("gone/picture%1.png").arg(i)));
    addAlbum(QStringLiteral("Gone"), paths);
    ASSERT_EQ(gallery->fileCount(QStringLiteral("Gone")), 10000);
    showHost();
    openAlbum(QStringLiteral("Gone"));
    Album* const page = host->albumPage(QStringLiteral("Gone"));
    ASSERT_NE(page, nullptr);
    MediaManager* const manager = host->mediaManager();
    EXPECT_EQ(manager->currentFileCount(), 10000);
    EXPECT_EQ(page->panel()->previews().size(), 40);
    ui::containers::scrolling::ScrollArea* const scroll = scrollOf(page);
    scroll->moveViewedPos(scroll->insideWidgetLength());
    page->panel()->repaint();
    settle();
    EXPECT_TRUE(dialog_test::waitFor([&] { return manager->offset() == 9960; })) << manager->offset();
    EXPECT_TRUE(thumbnailsSettled());
    for (int index : {9960, 9999})
        EXPECT_EQ(manager->mediaInfo(index).state, ui::tools::gallery::MediaInfo::State::Failed) << index;
    // Nothing fades in after failures: the 20 ms repaint stops by itself.
    EXPECT_TRUE(dialog_test::waitFor([&] { return !page->panel()->isRefreshing(); }));
}

// The grid repaints every 20 ms while thumbnails load and for the 300 ms of the last one's fade, on the gallery's
// animation clock (here the test's own, standing still unless moved): not on the processor time the program used.
TEST_F(GalleryHostTest, TheGridRepaintsUntilTheLastThumbnailHasFadedIn)
{
    struct StillClock : ui::tools::gallery::AnimationClock
    {
        qint64 now = 50000;
        qint64 nowMs() override { return now; }
    };
    auto const clock = std::make_shared<StillClock>();
    ui::tools::gallery::setAnimationClock(clock);
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 3));
    showHost();
    openAlbum(QStringLiteral("Trip"));
    Album* const page = host->albumPage(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(thumbnailsSettled());
    settle();
    EXPECT_EQ(host->mediaManager()->lastLoadTimeStamp(), clock->now);
    struct Step
    {
        qint64 afterLoad;
        bool refreshing;
    } const steps[] = {{0, true}, {299, true}, {300, false}, {5000, false}};
    for (Step const& step : steps) {
        SCOPED_TRACE(step.afterLoad);
        clock->now = host->mediaManager()->lastLoadTimeStamp() + step.afterLoad;
        // Burn processor time meanwhile: it must not count.
        QElapsedTimer busy;
        busy.start();
        while (busy.elapsed() < 30) {
        }
        // The next turn of the 20 ms timer decides again.
        EXPECT_TRUE(dialog_test::waitFor([&] { return page->panel()->isRefreshing() == step.refreshing; }));
    }
    ui::tools::gallery::setAnimationClock(nullptr);
}

// Drops from elsewhere: only pictures and movies go into the open album, and a drag of none of them is refused.
TEST_F(GalleryHostTest, DropsAddOnlyMediaFilesToTheOpenAlbum)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 2));
    showHost();
    openAlbum(QStringLiteral("Trip"));
    Album* const page = host->albumPage(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    QString const text = makeFiles(QStringLiteral("notes"), 1, QStringLiteral("txt")).front();
    QString const movie = makeFiles(QStringLiteral("clip"), 1, QStringLiteral("mp4")).front();
    QString const picture = makeFiles(QStringLiteral("extra"), 1).front();
    struct Case
    {
        char const* what;
        QStringList paths;
        bool accepted;
        int filesAfter;
    } const cases[] = {
        {"a text file", {text}, false, 2},
        {"a text file and a movie", {text, movie}, true, 3},
        {"a picture", {picture}, true, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        QList<QUrl> urls;
        for (QString const& path : c.paths)
            urls.push_back(QUrl::fromLocalFile(path));
        data.setUrls(urls);
        QPoint const at = page->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        enter.ignore();
        QApplication::sendEvent(page, &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        if (enter.isAccepted()) {
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page, &drop);
        }
        settle();
        EXPECT_EQ(gallery->fileCount(QStringLiteral("Trip")), c.filesAfter);
    }
    QStringList paths;
    for (core::facade::GalleryFile const& file : gallery->files(QStringLiteral("Trip")))
        paths.push_back(file.path);
    EXPECT_FALSE(paths.contains(text));
    EXPECT_TRUE(paths.contains(movie));
}

namespace {

// Takes whatever is dropped on it, as another program's window would.
class DropWindow : public QWidget
{
public:
    DropWindow()
    {
        setAcceptDrops(true);
        resize(200, 150);
    }

    int drops = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        ++drops;
        event->acceptProposedAction();
    }
};

} // namespace

// A tile dragged onto its own page is not taken (the album would list its file twice); the same tile dragged to
// another window afterwards arrives there, which shows that the first drag was made and ended.
TEST_F(GalleryHostTest, ATileDroppedOnItsOwnPageAddsNothing)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 3));
    showHost();
    Album* const page = openWithThumbnails(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    MediaPreview* const tile = tileShowing(page, 0);
    ASSERT_NE(tile, nullptr);
    DropWindow elsewhere;
    elsewhere.move(420, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    QPoint const from = tile->thumbnail()->mapToGlobal(tile->thumbnail()->rect().center());
    QPoint const ownPage = page->mapToGlobal(QPoint(page->width() / 2, page->height() - 60));
    QPoint const other = elsewhere.mapToGlobal(elsewhere.rect().center());
    EXPECT_TRUE(test_support::runXdotoolRunningEvents(test_support::pointerDragSteps(from, ownPage) +
                                                      test_support::pointerDragSteps(from, other)));
    EXPECT_EQ(elsewhere.drops, 1) << "the second drag never arrived";
    settle();
    EXPECT_EQ(gallery->fileCount(QStringLiteral("Trip")), 3);
}

// A click on a file opens the file preview on the whole list at that file.
TEST_F(GalleryHostTest, AClickOnAFileOpensThePreviewAtIt)
{
    QStringList const files = makeFiles(QStringLiteral("trip"), 3);
    addAlbum(QStringLiteral("Trip"), files);
    showHost();
    Album* const page = openWithThumbnails(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    MediaPreview* const tile = tileShowing(page, 1);
    ASSERT_NE(tile, nullptr);
    int shownAt = -2;
    QStringList shownFiles;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<ui::dialogs::SharingDialog>() != nullptr; }));
        ui::dialogs::SharingDialog* const dialog = shownDialog<ui::dialogs::SharingDialog>();
        shownAt = dialog->currentIndex();
        dialog->reject();
    });
    clickOn(tile);
    settle();
    EXPECT_EQ(shownAt, 1);
    EXPECT_EQ(shownDialog<ui::dialogs::SharingDialog>(), nullptr);
}

// The delete dialog's box for not asking again is kept in the manager's settings object, linked under the panel's:
// a panel made again on the same settings deletes without asking.
TEST_F(GalleryHostTest, NotAskingAgainOutlivesThePanel)
{
    addAlbum(QStringLiteral("First"), {});
    addAlbum(QStringLiteral("Second"), {});
    showHost();
    host->initFromUIRoot(QStringLiteral("gallery_main_widget"));
    int asked = 0;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<ui::dialogs::StandardDialog>() != nullptr; }));
        ui::dialogs::StandardDialog& dialog = *shownDialog<ui::dialogs::StandardDialog>();
        ++asked;
        dialog.findChild<ui::controls::CheckBox*>()->setChecked(true);
        dialog_kit::click(dialog_kit::buttonWithText(dialog, QStringLiteral("Delete")));
    });
    emit host->albumList()->albumRequestDeleting(QStringLiteral("First"));
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(gallery->isAlbumExist(QStringLiteral("First")));
    EXPECT_EQ(host->albumPage(QStringLiteral("First")), nullptr);
    EXPECT_EQ(albumTile(QStringLiteral("First")), nullptr);

    // The panel saves itself as it goes.
    host.reset();
    settle();
    host = std::make_unique<GalleryMainWidget>(gallery.get());
    host->initFromUIRoot(QStringLiteral("gallery_main_widget"));
    host->show();
    settle();
    bool shown = false;
    // Should a dialog come after all, it is refused, so that the test cannot hang and the album stays.
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (ui::dialogs::StandardDialog* const dialog = shownDialog<ui::dialogs::StandardDialog>()) {
            shown = true;
            dialog->reject();
        }
    });
    guard.start();
    emit host->albumList()->albumRequestDeleting(QStringLiteral("Second"));
    settle();
    guard.stop();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(gallery->isAlbumExist(QStringLiteral("Second")));
}

// An album's tile title renames it in place; the page and the tile follow what the gallery reports.
TEST_F(GalleryHostTest, AnAlbumIsRenamedInItsTileTitle)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 2));
    addAlbum(QStringLiteral("Home"), {});
    showHost();
    QApplication::setActiveWindow(host.get());
    auto* const title = test_support::descendantOfType<ui::controls::TitleLineEdit>(albumTile(QStringLiteral("Trip")));
    ASSERT_NE(title, nullptr);
    struct Case
    {
        char const* what;
        QString typed;
        QString after;
    } const cases[] = {
        {"the name of another album: refused", QStringLiteral("Home"), QStringLiteral("Trip")},
        {"a new name", QStringLiteral("Holidays"), QStringLiteral("Holidays")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        title->setFocus();
        settle();
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(title, Qt::Key_Backspace);
        QTest::keyClicks(title, c.typed);
        QTest::keyClick(title, Qt::Key_Return);
        settle();
        EXPECT_TRUE(gallery->isAlbumExist(c.after));
        EXPECT_EQ(title->text(), c.after);
        ASSERT_NE(host->albumPage(c.after), nullptr);
        EXPECT_EQ(host->albumPage(c.after)->name(), c.after);
        EXPECT_NE(albumTile(c.after), nullptr);
    }
    EXPECT_FALSE(gallery->isAlbumExist(QStringLiteral("Trip")));
    EXPECT_EQ(host->albumPage(QStringLiteral("Trip")), nullptr);
    // A click on the renamed tile opens it under its new name.
    openAlbum(QStringLiteral("Holidays"));
    EXPECT_EQ(host->openedAlbum(), QStringLiteral("Holidays"));
    EXPECT_EQ(host->mediaManager()->currentFileCount(), 2);
}

// The add button of an album page picks files with the media file dialog, which starts in the folder of media files
// last chosen (the home folder at first) and keeps the new one; the files go into the album opened last.
TEST_F(GalleryHostTest, TheAddButtonPutsPickedFilesIntoTheOpenAlbum)
{
    addAlbum(QStringLiteral("Trip"), {});
    QString const picked = makeFiles(QStringLiteral("picked"), 1).front();
    showHost();
    openAlbum(QStringLiteral("Trip"));
    Album* const page = host->albumPage(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    QWidget* const add = page->findChild<QWidget*>(QStringLiteral("galleryAddFilesButton"));
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isVisible());
    QSignalSpy notified(host.get(), &GalleryMainWidget::notify);
    test_support::FileDialogAnswer answer;
    auto const typing = test_support::answerFileDialog(picked, answer);
    clickOn(add);
    settle();
    ASSERT_TRUE(answer.answered);
    EXPECT_EQ(answer.openedIn, QDir::homePath());
    ASSERT_EQ(gallery->fileCount(QStringLiteral("Trip")), 1);
    EXPECT_EQ(gallery->file(QStringLiteral("Trip"), 0).path, picked);
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_media_folder")).toString(), QFileInfo(picked).absolutePath());
    // The built-in albums' pages and the fixed pages have no add button.
    EXPECT_FALSE(host->albumPage(gallery->snapshotsAlbum())
                     ->findChild<QWidget*>(QStringLiteral("galleryAddFilesButton"))
                     ->isVisibleTo(host->albumPage(gallery->snapshotsAlbum())));
    EXPECT_FALSE(host->fixedPage(GalleryMainWidget::recordingsPage)
                     ->findChild<QWidget*>(QStringLiteral("galleryAddFilesButton"))
                     ->isVisibleTo(host->fixedPage(GalleryMainWidget::recordingsPage)));
}

// A file tile's title renames the file's shown name; its delete button removes the file from the album once the
// user agrees.
TEST_F(GalleryHostTest, AFileTileRenamesAndRemovesItsFile)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 2));
    showHost();
    Album* const page = openWithThumbnails(QStringLiteral("Trip"));
    ASSERT_NE(page, nullptr);
    MediaPreview* const tile = tileShowing(page, 0);
    ASSERT_NE(tile, nullptr);
    QApplication::setActiveWindow(host.get());
    auto* const title = test_support::descendantOfType<ui::controls::TitleLineEdit>(tile);
    ASSERT_NE(title, nullptr);
    title->setFocus();
    settle();
    QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral("Sunset"));
    QTest::keyClick(title, Qt::Key_Return);
    settle();
    EXPECT_EQ(gallery->file(QStringLiteral("Trip"), 0).name, QStringLiteral("Sunset"));

    bool asked = false;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([] { return shownDialog<ui::dialogs::StandardDialog>() != nullptr; }));
        ui::dialogs::StandardDialog& dialog = *shownDialog<ui::dialogs::StandardDialog>();
        asked = true;
        dialog_kit::click(dialog_kit::buttonWithText(dialog, QStringLiteral("Delete")));
    });
    emit tile->deleteButtonClicked();
    settle();
    EXPECT_TRUE(asked);
    ASSERT_EQ(gallery->fileCount(QStringLiteral("Trip")), 1);
    EXPECT_TRUE(gallery->file(QStringLiteral("Trip"), 0).path.endsWith(QStringLiteral("trip1.png")));
    EXPECT_EQ(host->mediaManager()->currentFileCount(), 1);
}

// Removing the album that is open leaves it for the album list.
TEST_F(GalleryHostTest, RemovingTheOpenAlbumGoesBackToTheList)
{
    addAlbum(QStringLiteral("Trip"), makeFiles(QStringLiteral("trip"), 2));
    showHost();
    openAlbum(QStringLiteral("Trip"));
    ASSERT_TRUE(host->tabBar()->isInsideAlbum());
    gallery->removeAlbum(QStringLiteral("Trip"));
    settle();
    EXPECT_TRUE(host->tabBar()->isAlbumTab());
    EXPECT_EQ(host->currentPage(), GalleryMainWidget::albumListPage);
    EXPECT_TRUE(host->openedAlbum().isEmpty());
}

} // namespace gallery_host_test
