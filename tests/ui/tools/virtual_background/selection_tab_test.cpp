// The background selection tab on a real engine root over real background folders: the image and video pages, the
// favourites filter, the search with its case and blank rules and its toggle, what hiding the tab resets, and the
// import of the user's own files on the thread pool (named by their content's MD5, the same content stored once,
// unusable files named in one message, the pick applied only when the engine accepts it, no layer or a deleted
// layer applying nothing, the tab's destruction stopping an import between two files).

#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/selection_tab_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/virtual_background/backgrounds/background_item_thumbnail.h"

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/object_controller.h"

#include <QThread>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace vb_selection_tab {

QString md5Of(QString const& path)
{
    return QString::fromLatin1(test_support::runProgram(QStringLiteral("md5sum"), {path}).left(32));
}

// The user's own folder without the temporary folder below it, which must be empty after every import.
QStringList storedFiles()
{
    return filesUnder(userFolder());
}

class SelectionTabList : public SelectionTabTest
{
protected:
    void SetUp() override
    {
        SelectionTabTest::SetUp();
        layOutLibrary();
        startRoot();
        facades().backgrounds().addFavourite(QStringLiteral("a2"));
        make();
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return downloads() == Names{"Forest"}; }, 10000));
    }
};

TEST_F(SelectionTabList, ThePagesShowTheirTypeAndTheFixedEntriesOnlyWithImages)
{
    // Sorted by name regardless of case, no numbers read: "Image10" before "Image2".
    EXPECT_EQ(images(), (Names{"No Background", "Transparent", "beach sunset", "Image10", "Image2"}));
    EXPECT_TRUE(videos().empty());
    EXPECT_TRUE(videoSection()->isHidden());
    EXPECT_EQ(downloads(), Names{"Forest"});

    click("backgroundSelectionVideos");
    EXPECT_TRUE(imageView()->isHidden());
    EXPECT_EQ(videos(), Names{"Clip"});
    EXPECT_EQ(downloads(), Names{"Waves"});
    // The active page's button again changes nothing.
    click("backgroundSelectionVideos");
    EXPECT_TRUE(imageView()->isHidden());
    EXPECT_EQ(videos(), Names{"Clip"});

    click("backgroundSelectionImages");
    click("backgroundSelectionImages");
    EXPECT_EQ(images().size(), 5u);
    EXPECT_TRUE(videoSection()->isHidden());
}

TEST_F(SelectionTabList, TheFavouritesFilterKeepsTheFixedEntriesAndTheDownloads)
{
    click("backgroundSelectionFavourites");
    EXPECT_EQ(images(), (Names{"No Background", "Transparent", "Image2"}));
    EXPECT_EQ(downloads(), Names{"Forest"});
    click("backgroundSelectionVideos");
    EXPECT_TRUE(videos().empty()) << "the movie is no favourite";
    EXPECT_EQ(downloads(), Names{"Waves"});
    click("backgroundSelectionImages");
    click("backgroundSelectionFavourites");
    EXPECT_EQ(images().size(), 5u);
}

TEST_F(SelectionTabList, TheSearchMatchesNamesRegardlessOfCaseWithItsBlanks)
{
    click("backgroundSelectionSearch");
    struct Case
    {
        char const* text;
        bool imagePage;
        Names images;
        Names videos;
        Names downloads;
    };
    Case const cases[] = {
        {"IMAGE1", true, {"Image10"}, {}, {}},
        {"tRaNs", true, {"Transparent"}, {}, {}},
        {"back", true, {"No Background"}, {}, {}},
        {"fore", true, {}, {}, {"Forest"}},
        // A blank before the text matches only after a blank inside a name, never at its start.
        {" sunset", true, {"beach sunset"}, {}, {}},
        {" beach", true, {}, {}, {}},
        {"beach ", true, {"beach sunset"}, {}, {}},
        {"zzz", true, {}, {}, {}},
        {"trans", false, {}, {}, {}},
        {"a", false, {}, {}, {"Waves"}},
        {"clip", false, {}, {"Clip"}, {}},
    };
    bool imagePage = true;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.text);
        // The open field stands where the page buttons are.
        if (c.imagePage != imagePage) {
            imagePage = c.imagePage;
            click("backgroundSelectionSearchClear");
            click(imagePage ? "backgroundSelectionImages" : "backgroundSelectionVideos");
            click("backgroundSelectionSearch");
        }
        search(QString::fromUtf8(c.text));
        EXPECT_EQ(images(), c.images);
        EXPECT_EQ(videos(), c.videos);
        EXPECT_EQ(downloads(), c.downloads);
    }
    // Nothing matched: every section is hidden.
    search(QStringLiteral("zzz"));
    EXPECT_TRUE(imageView()->isHidden());
    EXPECT_TRUE(videoSection()->isHidden());
    EXPECT_TRUE(downloadSection()->isHidden());
}

TEST_F(SelectionTabList, TheSearchButtonAndTheClearButtonToggleTheField)
{
    QWidget* const typeSwitch = part<QWidget>("backgroundSelectionTypeSwitch");
    QWidget* const field = part<QWidget>("backgroundSelectionSearchBox");
    EXPECT_FALSE(typeSwitch->isHidden());
    EXPECT_TRUE(field->isHidden());

    click("backgroundSelectionSearch");
    EXPECT_TRUE(typeSwitch->isHidden());
    EXPECT_TRUE(button("backgroundSelectionSearch")->isHidden());
    EXPECT_FALSE(field->isHidden());
    search(QStringLiteral("image2"));
    EXPECT_EQ(images(), Names{"Image2"});

    click("backgroundSelectionSearchClear");
    EXPECT_FALSE(typeSwitch->isHidden());
    EXPECT_FALSE(button("backgroundSelectionSearch")->isHidden());
    EXPECT_TRUE(field->isHidden());
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_EQ(images().size(), 5u);
}

TEST_F(SelectionTabList, HidingClearsTheSearchAndTheFilterButKeepsTheFieldOpen)
{
    click("backgroundSelectionSearch");
    search(QStringLiteral("image"));
    click("backgroundSelectionFavourites");
    EXPECT_EQ(images(), Names{"Image2"});

    tab->hide();
    settleTab();
    EXPECT_TRUE(searchField()->text().isEmpty());
    EXPECT_EQ(button("backgroundSelectionFavourites")->currentState().id(), 0);
    tab->show();
    settleTab();
    EXPECT_FALSE(part<QWidget>("backgroundSelectionSearchBox")->isHidden());
    EXPECT_EQ(images().size(), 5u);
}

TEST_F(SelectionTabList, AClickOnAThumbnailIsPickedOnceTheEngineAcceptsIt)
{
    QSignalSpy picked(tab.get(), &BackgroundSelectionTab::backgroundPicked);
    auto const thumbnailOf = [&](QString const& name) -> QWidget* {
        for (int i = 0; i < imageView()->count(); ++i)
            if (imageView()->itemView(i)->name() == name)
                return imageView()->itemView(i)->thumbnail();
        return nullptr;
    };
    // Without matting weights the engine refuses replacement by matting: the route is told, nothing is picked.
    refuseReplacement(layerIds.at(0));
    ASSERT_NE(thumbnailOf("Image2"), nullptr);
    clickThrough(thumbnailOf("Image2"));
    settleTab();
    EXPECT_EQ(router.replace, 1);
    EXPECT_EQ(picked.count(), 0);

    keyByColour(layerIds.at(0));
    clickThrough(thumbnailOf("Image2"));
    settleTab();
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(state(layerIds.at(0)).backgroundPath, builtInFolder() + "/Image2__a2.png");
}

// A tab made for a layer that already shows a library file frames that entry from the start, and only it; the
// next pick moves the frame.
TEST_F(SelectionTabList, ANewTabFramesTheLayersBackground)
{
    auto const selectedOf = [&](QString const& name) -> bool {
        for (int i = 0; i < imageView()->count(); ++i)
            if (imageView()->itemView(i)->name() == name)
                if (auto* const thumbnail =
                        qobject_cast<ui::tools::virtual_background::backgrounds::BackgroundItemThumbnail*>(
                            imageView()->itemView(i)->thumbnail()))
                    return thumbnail->isSelected() && thumbnail->isFramed();
        return false;
    };
    keyByColour(layerIds.at(0));
    ASSERT_TRUE(
        facades().effects().setVirtualBackgroundMode(layerIds.at(0), core::facade::BackgroundMode::Replace).done());
    ASSERT_TRUE(
        facades().effects().setVirtualBackgroundImage(layerIds.at(0), builtInFolder() + "/Image10__a10.png").done());
    tab.reset();
    settleTab();
    make();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return selectedOf("Image10"); }, 5000))
        << "the layer's background is not framed";
    EXPECT_FALSE(selectedOf("Image2"));
    EXPECT_FALSE(selectedOf("Transparent"));
}

// The import, with the engine accepting replacement by chroma key on the first layer.
class SelectionTabImport : public SelectionTabTest
{
protected:
    void SetUp() override
    {
        SelectionTabTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(sources()));
        startRoot(false);
        keyByColour(layerIds.at(0));
        make();
        watchPicks();
    }
    void watchPicks()
    {
        QObject::connect(
            tab.get(), &BackgroundSelectionTab::backgroundPicked, tab.get(),
            [this] {
                ++picks;
                pickedOnInterfaceThread = pickedOnInterfaceThread && QThread::currentThread() == qApp->thread();
            },
            Qt::DirectConnection);
    }

    static QString sources() { return QDir::homePath() + QStringLiteral("/chosen"); }
    static QString source(QString const& name) { return sources() + QLatin1Char('/') + name; }
    // The import has gone through every file once the library holds that many entries and the message (if any)
    // came.
    bool importedUntil(std::function<bool()> const& done) { return test_support::eventuallyRunningEvents(done, 20000); }
    int libraryCount() { return facades().backgrounds().localBackgrounds().size(); }

    int picks = 0;
    bool pickedOnInterfaceThread = true;
};

TEST_F(SelectionTabImport, AFileIsStoredUnderItsNameAndTheMd5OfItsContentAndApplied)
{
    writePicture(source("My Photo.png"));
    import({source("My Photo.png")});
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(importedUntil([&] { return picks == 1; }));
    QString const stored = userFolder() + "/My Photo__" + md5Of(source("My Photo.png")) + ".png";
    EXPECT_EQ(storedFiles(), QStringList{stored});
    EXPECT_EQ(md5Of(stored), md5Of(source("My Photo.png")));
    EXPECT_TRUE(pickedOnInterfaceThread);
    core::facade::VirtualBackgroundState const now = state(layerIds.at(0));
    EXPECT_EQ(now.mode, core::facade::BackgroundMode::Replace);
    EXPECT_EQ(now.backgroundPath, stored);
    EXPECT_TRUE(messages.empty());
    // The new entry reaches the list through the library.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        Names const names = images();
        return std::find(names.begin(), names.end(), QStringLiteral("My Photo")) != names.end();
    }));

    // The same content under another name: nothing copied, the entry there applied.
    ASSERT_TRUE(QFile::copy(source("My Photo.png"), source("again.png")));
    ASSERT_TRUE(facades().effects().setVirtualBackgroundImage(layerIds.at(0), QString()).done());
    import({source("again.png")});
    ASSERT_TRUE(importedUntil([&] { return picks == 2; }));
    EXPECT_EQ(storedFiles(), QStringList{stored});
    EXPECT_EQ(state(layerIds.at(0)).backgroundPath, stored);
    EXPECT_EQ(libraryCount(), 1);
}

// Two uses of the add button at once, with the same content under two names: each job applies its file, and the
// library holds one stored copy.
TEST_F(SelectionTabImport, TwoImportsOfTheSameContentAtOnceStoreOneCopy)
{
    writePicture(source("one.png"), QColor(90, 20, 160));
    ASSERT_TRUE(QFile::copy(source("one.png"), source("two.png")));
    nextFiles = QStringList{source("one.png")};
    emit button("backgroundSelectionAdd")->clicked(Qt::NoModifier);
    nextFiles = QStringList{source("two.png")};
    settleTab();
    emit button("backgroundSelectionAdd")->clicked(Qt::NoModifier);
    ASSERT_TRUE(importedUntil([&] { return picks == 2; }));
    QString const md5 = md5Of(source("one.png"));
    QStringList const stored = storedFiles();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored.front().endsWith("__" + md5 + ".png"));
    EXPECT_EQ(libraryCount(), 1);
    EXPECT_EQ(state(layerIds.at(0)).backgroundPath, stored.front());
    EXPECT_TRUE(messages.empty());
}

TEST_F(SelectionTabImport, OfThreeFilesTheFirstUnreadableTheOtherTwoAreStoredAndTheSecondApplied)
{
    writePicture(source("second.png"), QColor(10, 200, 10));
    writeClip(source("third.mp4"));
    import({source("vanished.png"), source("second.png"), source("third.mp4")});
    ASSERT_TRUE(importedUntil([&] { return libraryCount() == 2 && messages.size() == 1; }));
    settleTab();
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(state(layerIds.at(0)).backgroundPath, userFolder() + "/second__" + md5Of(source("second.png")) + ".png");
    EXPECT_EQ(storedFiles().size(), 2);
    EXPECT_TRUE(messages.front().contains("vanished.png"));
    EXPECT_FALSE(messages.front().contains("second.png"));
}

TEST_F(SelectionTabImport, UnusableFilesAreNamedInOneMessageAndNothingOfThemIsLeft)
{
    writeText(source("empty.png"), QByteArray());
    writeText(source("broken.png"), QByteArray("\x89PNG\r\n\x1a\n this is not the rest of a picture", 40));
    writeText(source("notes.txt"), "a list of things");
    writeText(source("fake.mp4"), QByteArray(4096, 'x'));
    writeText(source("<i>.jpg"), "no picture");
    import({source("empty.png"), source("broken.png"), source("notes.txt"), source("fake.mp4"), source("<i>.jpg"),
            source("gone.mp4")});
    ASSERT_TRUE(importedUntil([&] { return messages.size() == 1; }));
    settleTab();
    EXPECT_EQ(messages.size(), 1u) << "one message for all";
    for (char const* name : {"empty.png", "broken.png", "notes.txt", "fake.mp4", "gone.mp4"})
        EXPECT_TRUE(messages.front().contains(QLatin1String(name))) << name;
    // Names are shown as text, never as markup.
    EXPECT_TRUE(messages.front().contains("&lt;i&gt;.jpg"));
    EXPECT_FALSE(messages.front().contains("<i>"));
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(libraryCount(), 0);
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList());
}

ui::dialogs::StandardDialog* shownWarning()
{
    for (QWidget* const widget : QApplication::allWidgets())
        if (auto* const dialog = qobject_cast<ui::dialogs::StandardDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The program's warning dialog, over a main window, names the skipped file.
TEST_F(SelectionTabImport, TheSkippedFilesAreShownInTheWarningDialog)
{
    std::unique_ptr<ui::main::MainWindow> const host = ui::main::MainWindow::createDialogHost();
    host->show();
    make({}, Real::message);
    watchPicks();
    writeText(source("notes.txt"), "a list of things");
    writeText(source("Holiday video.mp4"), "no movie");
    QString shownMessage;
    test_support::WhenReady const answer([] { return shownWarning() != nullptr; },
                                         [&] {
                                             shownMessage = shownWarning()->message();
                                             QApplication::processEvents();
                                             test_support::keepWidgetPicture(*shownWarning(),
                                                                             "vb_selection_tab_skipped_night_100");
                                             shownWarning()->reject();
                                         });
    import({source("notes.txt"), source("Holiday video.mp4")});
    ASSERT_TRUE(importedUntil([&] { return answer.ran(); }));
    settleTab();
    EXPECT_TRUE(shownMessage.contains("notes.txt"));
    EXPECT_EQ(shownWarning(), nullptr);
    tab.reset();
}

TEST_F(SelectionTabImport, AReplacementTheEngineRefusesIsReportedAndNotPicked)
{
    // The second layer is on and keys by matting, for which there are no weights.
    refuseReplacement(layerIds.at(1));
    ASSERT_TRUE(facades().layers().selectLayer(layerIds.at(1)));
    settleTab();
    writePicture(source("refused.png"));
    import({source("refused.png")});
    ASSERT_TRUE(importedUntil([&] { return router.replace == 1; }));
    settleTab();
    EXPECT_EQ(picks, 0);
    EXPECT_EQ(libraryCount(), 1) << "the file is stored all the same";
}

TEST_F(SelectionTabImport, WithoutASelectedLayerTheDialogOpensButNothingIsImported)
{
    // Nothing chosen, and no active layer of the live scene to fall back on.
    core::video::box::ICollection* const collection = root->video()->boxCollection();
    collection->boxByID(collection->liveBoxID())->setActiveLayer(nullptr);
    collection->objectController()->selectLayer(nullptr);
    collection->objectController()->selectAudioSource(nullptr);
    settleTab();
    ASSERT_EQ(facades().layers().selectedLayer(), 0);
    int const live = facades().scenes().liveID();
    writePicture(source("lonely.png"));
    import({source("lonely.png")});
    EXPECT_EQ(dialogs, 1);

    // A later import with a layer is the only one that stores anything.
    int const layer = facades().layers().addLayer(live);
    ASSERT_NE(layer, 0);
    ASSERT_TRUE(facades().layers().selectLayer(layer));
    keyByColour(layer);
    settleTab();
    writePicture(source("later.png"), QColor(0, 0, 0));
    import({source("later.png")});
    ASSERT_TRUE(importedUntil([&] { return picks == 1; }));
    EXPECT_EQ(storedFiles(), QStringList{userFolder() + "/later__" + md5Of(source("later.png")) + ".png"});
    EXPECT_EQ(libraryCount(), 1);
}

// A large movie: a short clip followed by a sparse tail, so that hashing and copying take a while without a large
// write in the test itself.
class SelectionTabLargeImport : public SelectionTabImport
{
protected:
    void writeLargeMovie(QString const& path)
    {
        test_support::runProgram(QStringLiteral("ffmpeg"),
                                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=1",
                                  "-pix_fmt", "yuv420p", "-c:v", "libx264", "-f", "mpegts", path});
        ASSERT_TRUE(QFileInfo(path).isFile());
        test_support::runProgram(QStringLiteral("truncate"), {"-s", "256M", path});
        ASSERT_EQ(QFileInfo(path).size(), qint64(256) << 20);
    }
};

TEST_F(SelectionTabLargeImport, TheInterfaceThreadGoesOnWhileALargeFileIsHashedAndCopied)
{
    writeLargeMovie(source("large.ts"));
    // The add button's handler returns before the file is stored: the event loop turns while the job works.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (libraryCount() == 0)
            ++turns;
    });
    ticker.start(0);
    import({source("large.ts")});
    ASSERT_TRUE(importedUntil([&] { return picks == 1; }));
    ticker.stop();
    EXPECT_GT(turns, 1);
    QString const stored = userFolder() + "/large__" + md5Of(source("large.ts")) + ".ts";
    EXPECT_EQ(storedFiles(), QStringList{stored});
    EXPECT_EQ(QFileInfo(stored).size(), QFileInfo(source("large.ts")).size());
}

TEST_F(SelectionTabLargeImport, ALayerDeletedDuringTheImportReceivesNothing)
{
    writeLargeMovie(source("large.ts"));
    // The message about the last file comes after the pick of the first would have.
    import({source("large.ts"), source("gone.png")});
    ASSERT_TRUE(facades().layers().removeLayer(layerIds.at(0)));
    ASSERT_TRUE(importedUntil([&] { return messages.size() == 1; }));
    settleTab();
    EXPECT_EQ(libraryCount(), 1);
    EXPECT_EQ(picks, 0);
    EXPECT_FALSE(state(layerIds.at(0)).valid);
    EXPECT_TRUE(state(layerIds.at(1)).backgroundPath.isEmpty());
}

TEST_F(SelectionTabImport, DestroyingTheTabFinishesTheCurrentFileAndSkipsTheRest)
{
    // Pictures that take a while to read, each of its own content (the bytes after the picture's end differ).
    QImage noise(1600, 1600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* const row = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            row[x] = quint32(x * 2654435761u ^ y * 40503u);
    }
    ASSERT_TRUE(noise.save(source("noise.png"), "PNG"));
    QFile original(source("noise.png"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray const bytes = original.readAll();
    QStringList files;
    for (int i = 0; i < 20; ++i) {
        QString const path = source(QStringLiteral("noise%1.png").arg(i));
        writeText(path, bytes + QByteArray::number(i));
        files.append(path);
    }
    import(files);
    ASSERT_TRUE(importedUntil([&] { return libraryCount() >= 1; }));
    tab.reset();
    // The wait is over: nothing more is stored, and every stored file is whole and listed.
    QStringList const stored = storedFiles();
    EXPECT_LT(stored.size(), 20);
    EXPECT_EQ(libraryCount(), stored.size());
    for (QString const& path : stored) {
        QString const name = QFileInfo(path).completeBaseName();
        EXPECT_EQ(md5Of(path), name.section(QStringLiteral("__"), 1)) << path.toStdString();
    }
    EXPECT_EQ(filesUnder(builtInFolder()), stored) << "no staged copy is left";
    EXPECT_TRUE(messages.empty());
}

} // namespace vb_selection_tab
