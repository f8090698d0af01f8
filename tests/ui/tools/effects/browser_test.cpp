// The effects browser's presenter through the real pane, over the panel manager of a real engine root: the pack
// list's order, searches over packs and effects regardless of case with the not-found page, the favourites filter,
// a pack's grid with its extra entries, clicks on tiles changing the stack and its marks, the new-item marks of
// the tiles seen, renames, and effect files imported from the computer.
#include "tests/support/test_main.h"
#include "tests/ui/tools/effects/browser_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/main/main_window.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace effects_browser {

namespace {

QString const allEffects = QStringLiteral("All Effects");

} // namespace

class EffectsBrowser : public BrowserTest
{
};

TEST_F(EffectsBrowser, StartsAtThePackListWithThePinnedPacksFirst)
{
    int const first = createPack(QStringLiteral("Browser Alpha"));
    int const second = createPack(QStringLiteral("Browser Beta"));
    openBrowser(addStackObject());

    EXPECT_EQ(view->topBar()->title(), QStringLiteral("Effects"));
    EXPECT_EQ(view->topBar()->searchField()->placeholderText(), QStringLiteral("Search effect or folder"));
    EXPECT_FALSE(view->topBar()->isSearching());
    EXPECT_TRUE(packListShown());
    EXPECT_FALSE(gridShown());
    EXPECT_FALSE(view->isNotFoundPageShown());
    EXPECT_FALSE(presenter()->hasCollection());
    // Nothing pinned: "All Effects" leads, the catalogue's order follows.
    QStringList names = shownPackNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(names.first(), allEffects);
    EXPECT_LT(names.indexOf(QStringLiteral("Browser Alpha")), names.indexOf(QStringLiteral("Browser Beta")));

    // A pinned pack goes ahead of "All Effects"; two pinned ones keep the catalogue's order among themselves.
    ASSERT_TRUE(catalog().setPackPinned(second, true));
    settle();
    names = shownPackNames();
    EXPECT_EQ(names.first(), QStringLiteral("Browser Beta"));
    EXPECT_EQ(names.at(1), allEffects);
    ASSERT_TRUE(catalog().setPackPinned(first, true));
    ASSERT_TRUE(catalog().setAllEffectsPinned(true));
    settle();
    names = shownPackNames();
    EXPECT_LT(names.indexOf(QStringLiteral("Browser Alpha")), names.indexOf(QStringLiteral("Browser Beta")));
    // Every pinned pack, "All Effects" among them, comes before every other one.
    int const firstUnpinned = int(
        std::find_if(names.begin(), names.end(), [&](QString const& name) { return !packNamed(name)->isPinned(); }) -
        names.begin());
    for (int i = firstUnpinned; i < names.size(); ++i)
        EXPECT_FALSE(packNamed(names.at(i))->isPinned()) << names.at(i).toStdString();
    EXPECT_LT(names.indexOf(allEffects), firstUnpinned);
    EXPECT_LT(names.indexOf(QStringLiteral("Browser Beta")), firstUnpinned);
    // What the list shows is what the browser handed it.
    ASSERT_NE(view->packList()->itemWidget(packNamed(QStringLiteral("Browser Beta"))), nullptr);
}

// One search at the top level: what the pack list, the grid and the not-found page then show.
struct TopLevelSearch
{
    char const* text;
    QStringList packs;   // the packs made by the test that are listed
    QStringList effects; // the effects made by the test that are in the grid
    bool notFound;
};

TEST_F(EffectsBrowser, ATopLevelSearchFindsPacksAndEffectsRegardlessOfCase)
{
    createPack(QStringLiteral("Quokka Folder"));
    addPicture(QStringLiteral("zebra stripes"));
    addPicture(QStringLiteral("Zebra Crossing"));
    openBrowser(addStackObject());
    QStringList const ours = {QStringLiteral("Quokka Folder"), QStringLiteral("zebra stripes"),
                              QStringLiteral("Zebra Crossing")};

    TopLevelSearch const cases[] = {
        {"QUOKKA", {QStringLiteral("Quokka Folder")}, {}, false},
        {"zEbRa", {}, {QStringLiteral("Zebra Crossing"), QStringLiteral("zebra stripes")}, false},
        {"stripes", {}, {QStringLiteral("zebra stripes")}, false},
        {"no such thing anywhere 17", {}, {}, true},
        {" Zebra", {}, {}, true},
    };
    for (TopLevelSearch const& c : cases) {
        QString const text = QString::fromUtf8(c.text);
        presenter()->changeSearchText(text);
        settle();
        QStringList packs;
        for (QString const& name : shownPackNames())
            if (ours.contains(name))
                packs << name;
        QStringList effects;
        for (QString const& name : shownItemNames())
            if (ours.contains(name))
                effects << name;
        EXPECT_EQ(packs, c.packs) << c.text;
        EXPECT_EQ(effects, c.effects) << c.text;
        EXPECT_EQ(view->isNotFoundPageShown(), c.notFound) << c.text;
        EXPECT_EQ(packListShown(), !presenter()->shownPacks().empty()) << c.text;
        EXPECT_EQ(gridShown(), !view->grid()->items().empty()) << c.text;
        if (c.notFound)
            EXPECT_EQ(view->notFoundText(), QStringLiteral("No results found for \"%1\"").arg(text)) << c.text;
    }

    // An empty text drops the filtering: the whole pack list again, no grid.
    presenter()->changeSearchText(QString());
    settle();
    EXPECT_FALSE(presenter()->hasCollection());
    EXPECT_FALSE(gridShown());
    EXPECT_FALSE(view->isNotFoundPageShown());
    EXPECT_TRUE(shownPackNames().contains(QStringLiteral("Quokka Folder")));
    EXPECT_EQ(shownPackNames().first(), allEffects);
}

TEST_F(EffectsBrowser, APackMadeDuringASearchLeavesTheListFiltered)
{
    createPack(QStringLiteral("Wombat Den"));
    openBrowser(addStackObject());
    presenter()->changeSearchText(QStringLiteral("wombat"));
    settle();
    ASSERT_EQ(shownPackNames(), QStringList{QStringLiteral("Wombat Den")});

    // The catalogue's pack reports reach the pack list's own presenter too, which lists every pack; the search
    // still decides what the list shows.
    createPack(QStringLiteral("Another Wombat"));
    createPack(QStringLiteral("Unrelated Place"));
    settle();
    EXPECT_EQ(shownPackNames(), (QStringList{QStringLiteral("Wombat Den"), QStringLiteral("Another Wombat")}));
    EXPECT_EQ(view->packList()->itemWidget(packNamed(QStringLiteral("Unrelated Place"))), nullptr);
    EXPECT_NE(view->packList()->itemWidget(packNamed(QStringLiteral("Another Wombat"))), nullptr);
}

TEST_F(EffectsBrowser, TheFavouritesFilterShowsTheFavouriteEffectsOfEveryPack)
{
    int const pack = createPack(QStringLiteral("Favourites Pack"));
    EffectHash const inPack = addPicture(QStringLiteral("Liked Lime"), pack);
    EffectHash const loose = addPicture(QStringLiteral("Liked Lemon"));
    addPicture(QStringLiteral("Plain Plum"));
    // Earlier tests of this process may have left favourites of their own.
    for (core::facade::EffectRecord const& record : catalog().effects())
        if (record.favourite)
            catalog().setFavourite(record.hash, false);
    openBrowser(addStackObject());

    // No favourites: an empty area, without the not-found page.
    presenter()->toggleFavouriteFilter();
    settle();
    EXPECT_TRUE(presenter()->isFavouriteFilterOn());
    EXPECT_FALSE(packListShown());
    EXPECT_FALSE(gridShown());
    EXPECT_FALSE(view->isNotFoundPageShown());

    presenter()->changeEffectFavourite(itemOf(inPack), true);
    presenter()->changeEffectFavourite(itemOf(loose), true);
    ASSERT_TRUE(waitFor([&] { return shownItemNames().size() == 2; })) << shownItemNames().join(", ").toStdString();
    EXPECT_EQ(shownItemNames(), (QStringList{QStringLiteral("Liked Lemon"), QStringLiteral("Liked Lime")}));
    EXPECT_TRUE(gridShown());

    // A search narrows the favourites; one that matches none of them shows the not-found page.
    presenter()->changeSearchText(QStringLiteral("LIME"));
    settle();
    EXPECT_EQ(shownItemNames(), QStringList{QStringLiteral("Liked Lime")});
    presenter()->changeSearchText(QStringLiteral("plum"));
    settle();
    EXPECT_TRUE(shownItemNames().isEmpty());
    EXPECT_TRUE(view->isNotFoundPageShown());
    EXPECT_FALSE(packListShown()) << "the filter keeps the pack list hidden";

    // Off again, with the search ended: the top level.
    presenter()->endSearch();
    presenter()->toggleFavouriteFilter();
    settle();
    EXPECT_FALSE(presenter()->hasCollection());
    EXPECT_TRUE(packListShown());
    EXPECT_FALSE(gridShown());
    EXPECT_FALSE(view->isNotFoundPageShown());
    catalog().setFavourite(inPack, false);
    catalog().setFavourite(loose, false);
}

TEST_F(EffectsBrowser, APackShowsItsEffectsAndBackEndsTheSearch)
{
    int const pack = createPack(QStringLiteral("Opened Pack"));
    addPicture(QStringLiteral("Opened Two"), pack);
    addPicture(QStringLiteral("Opened One"), pack);
    addPicture(QStringLiteral("Outside One"));
    openBrowser(addStackObject());

    InfoPtr const info = packNamed(QStringLiteral("Opened Pack"));
    ASSERT_NE(info, nullptr);
    presenter()->beginSearch();
    presenter()->changeSearchText(QStringLiteral("opened"));
    settle();
    presenter()->changeOpenedPack(info);
    settle();
    // Opening ends the top-level search.
    EXPECT_FALSE(view->topBar()->isSearching());
    EXPECT_EQ(view->topBar()->title(), QStringLiteral("Opened Pack"));
    EXPECT_EQ(view->topBar()->searchField()->placeholderText(), QStringLiteral("Search effect"));
    EXPECT_FALSE(view->topBar()->favouriteButton()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->topBar()->helpButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->topBar()->moveEffectsButton()->isVisibleTo(view.get()), info->isMoveToAvailable());
    EXPECT_FALSE(packListShown());
    EXPECT_EQ(shownItemNames(), (QStringList{QStringLiteral("Opened One"), QStringLiteral("Opened Two")}));

    // A search inside narrows the pack's effects; one without matches shows the not-found page.
    presenter()->beginSearch();
    presenter()->changeSearchText(QStringLiteral("TWO"));
    settle();
    EXPECT_EQ(shownItemNames(), QStringList{QStringLiteral("Opened Two")});
    presenter()->changeSearchText(QStringLiteral("Outside"));
    settle();
    EXPECT_TRUE(view->isNotFoundPageShown());

    // Back with the search running: the top level, the field closed and empty.
    presenter()->closeOpenedPack();
    settle();
    EXPECT_EQ(presenter()->openedPack(), nullptr);
    EXPECT_FALSE(view->topBar()->isSearching());
    EXPECT_TRUE(view->topBar()->searchField()->text().isEmpty());
    EXPECT_EQ(view->topBar()->title(), QStringLiteral("Effects"));
    EXPECT_FALSE(presenter()->hasCollection());
    EXPECT_TRUE(packListShown());
    EXPECT_FALSE(view->isNotFoundPageShown());
    EXPECT_TRUE(shownPackNames().contains(QStringLiteral("Opened Pack")));
}

// What the catalogue loses while it is shown: a deleted effect leaves the grid, its instance the stack; the opened
// pack, removed, stays opened over what it held until the user goes back, and the pack list no longer offers it.
TEST_F(EffectsBrowser, EffectsAndPacksDeletedWhileShownLeaveThePaneWhole)
{
    int const pack = createPack(QStringLiteral("Going Pack"));
    EffectHash const first = addPicture(QStringLiteral("Going First"), pack);
    addPicture(QStringLiteral("Going Second"), pack);
    int const stack = addStackObject();
    openBrowser(stack);
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Going Pack")));
    settle();
    presenter()->onItemActivated(itemOf(first), false);
    ASSERT_TRUE(waitFor([&] { return isMarked(first); }));

    // Deleted while its tile is marked and in view.
    QSignalSpy deleted(&facades->effects(), &core::facade::Effects::effectDeleted);
    ASSERT_TRUE(catalog().deleteEffect(first));
    ASSERT_TRUE(deleted.wait(20000));
    addedEffects.removeAll(first);
    ASSERT_TRUE(waitFor([&] {
        settle();
        return shownItemNames() == QStringList{QStringLiteral("Going Second")};
    }));
    EXPECT_TRUE(waitFor([&] { return catalog().instances(stack).isEmpty(); }));

    // The opened pack removed.
    ASSERT_TRUE(catalog().removePack(pack));
    madePacks.removeAll(pack);
    settle();
    settle();
    EXPECT_EQ(view->topBar()->title(), QStringLiteral("Going Pack"));
    EXPECT_FALSE(shownPackNames().contains(QStringLiteral("Going Pack")));
    // Clicks on what is left and on the entries ask nothing of a pack that is gone.
    presenter()->onItemActivated(presenter()->downloadItem(), false);
    settle();
    presenter()->closeOpenedPack();
    settle();
    EXPECT_EQ(presenter()->openedPack(), nullptr);
    EXPECT_TRUE(packListShown());
    EXPECT_FALSE(shownPackNames().contains(QStringLiteral("Going Pack")));
}

TEST_F(EffectsBrowser, AllEffectsShowsEveryEffectWithoutExtraEntries)
{
    addPicture(QStringLiteral("Every One"));
    openBrowser(addStackObject());
    presenter()->changeOpenedPack(packNamed(allEffects));
    settle();
    EXPECT_EQ(view->grid()->items().size(), catalog().effects().size());
    EXPECT_TRUE(shownItemNames().contains(QStringLiteral("Every One")));
    EXPECT_FALSE(shownItemNames().contains(QStringLiteral("<store>")));
    EXPECT_FALSE(shownItemNames().contains(QStringLiteral("<download>")));
    EXPECT_FALSE(view->topBar()->moveEffectsButton()->isVisibleTo(view.get()));
    // Picking the pack that is open changes nothing; a null pack neither.
    presenter()->changeOpenedPack(packNamed(allEffects));
    presenter()->changeOpenedPack(nullptr);
    settle();
    EXPECT_EQ(presenter()->openedPack(), packNamed(allEffects));
}

TEST_F(EffectsBrowser, ClicksApplyRemoveAndAddEffectsAndMarkTheirTiles)
{
    EffectHash const red = addPicture(QStringLiteral("Click Red"), -1, Qt::red);
    EffectHash const blue = addPicture(QStringLiteral("Click Blue"), -1, Qt::blue);
    int const stack = addStackObject();
    openBrowser(stack);
    presenter()->changeOpenedPack(packNamed(allEffects));
    settle();

    // The first click applies the effect and marks its tile.
    presenter()->onItemActivated(itemOf(red), false);
    ASSERT_TRUE(waitFor([&] { return isMarked(red); }));
    EXPECT_EQ(stackNames(stack), QStringList{QStringLiteral("Click Red")});
    EXPECT_FALSE(isMarked(blue));

    // Ctrl adds another instance each time; the mark stays.
    presenter()->onItemActivated(itemOf(red), true);
    presenter()->onItemActivated(itemOf(blue), false);
    ASSERT_TRUE(waitFor([&] { return stackNames(stack).size() == 3 && isMarked(blue); }));
    EXPECT_EQ(stackNames(stack),
              (QStringList{QStringLiteral("Click Red"), QStringLiteral("Click Red"), QStringLiteral("Click Blue")}));

    // Taking one of two instances off the stack keeps the mark.
    int const firstRed = catalog().instances(stack).first().id;
    ASSERT_TRUE(catalog().removeInstance(stack, firstRed));
    ASSERT_TRUE(waitFor([&] { return manager->instanceInfoCollector()->instanceItems().size() == 2; }));
    settle();
    EXPECT_TRUE(isMarked(red));

    // A second plain click takes every instance off and clears the mark.
    presenter()->onItemActivated(itemOf(red), true);
    ASSERT_TRUE(waitFor([&] { return stackNames(stack).count(QStringLiteral("Click Red")) == 2; }));
    presenter()->onItemActivated(itemOf(red), false);
    ASSERT_TRUE(waitFor([&] { return !isMarked(red); }));
    EXPECT_EQ(stackNames(stack), QStringList{QStringLiteral("Click Blue")});
    EXPECT_TRUE(isMarked(blue));

    // Entries that hold no effect, and a null item, leave the stack alone.
    presenter()->onItemActivated(presenter()->assetStoreItem(), false);
    presenter()->onItemActivated(presenter()->downloadItem(), false);
    presenter()->onItemActivated(nullptr, false);
    presenter()->removeItem(presenter()->assetStoreItem());
    settle();
    EXPECT_EQ(stackNames(stack), QStringList{QStringLiteral("Click Blue")});

    // A browser opened over a stack that already holds effects marks them at once.
    openBrowser(stack);
    EXPECT_TRUE(isMarked(blue));
    EXPECT_FALSE(isMarked(red));
}

TEST_F(EffectsBrowser, NewItemMarksClearOnlyAfterTheirTilesWereWhollyInView)
{
    int const pack = createPack(QStringLiteral("Marks Pack"));
    QList<EffectHash> hashes;
    // Two columns of 80-point tiles: the first rows fit the pane, the last ones lie far below.
    for (int i = 0; i < 24; ++i)
        hashes << addPicture(QStringLiteral("Mark %1").arg(i, 2, 10, QLatin1Char('0')), pack);
    openBrowser(addStackObject(), QSize(320, 300));
    for (EffectHash const& hash : hashes)
        manager->effectItemCollector()->setNotify(itemOf(hash), true);
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Marks Pack")));
    ASSERT_TRUE(waitFor([&] { return view->grid()->items().size() == 24; }));
    ASSERT_TRUE(waitFor([&] { return !itemOf(hashes.first())->isNotify(); }, 10000));
    // The ones wholly seen lost their marks; the last never came into view and keeps it.
    std::pair<int, int> const seen = view->grid()->fullyVisibleRange();
    ASSERT_GT(seen.second, 0);
    ASSERT_LT(seen.second, 24);
    for (int i = 0; i < seen.second; ++i)
        EXPECT_FALSE(view->grid()->items().at(size_t(i))->isNotify()) << i;
    EXPECT_TRUE(view->grid()->items().back()->isNotify());
    EXPECT_TRUE(itemOf(hashes.last())->isNotify());
}

TEST_F(EffectsBrowser, ANewItemMarkStaysUntilThreeSecondsAfterItWasSeen)
{
    int const pack = createPack(QStringLiteral("Delay Pack"));
    EffectHash const hash = addPicture(QStringLiteral("Delayed Mark"), pack);
    openBrowser(addStackObject());
    manager->effectItemCollector()->setNotify(itemOf(hash), true);
    QElapsedTimer clock;
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Delay Pack")));
    clock.start();
    ASSERT_TRUE(waitFor([&] { return !itemOf(hash)->isNotify(); }, 10000));
    EXPECT_GE(clock.elapsed(), 3000);
}

TEST_F(EffectsBrowser, RenamingAnEffectStoresTheTextAsTyped)
{
    EffectHash const hash = addPicture(QStringLiteral("Rename Me"));
    openBrowser(addStackObject());
    presenter()->changeEffectName(itemOf(hash), QStringLiteral("  Spaced Name "));
    ASSERT_TRUE(waitFor([&] { return itemOf(hash)->effectInfo()->name() == QStringLiteral("  Spaced Name "); }));
    EXPECT_EQ(catalog().effect(hash)->name, QStringLiteral("  Spaced Name "));
}

// Picks the files in the next file dialog, as a person does, or cancels it.
class FilePicker : public QObject
{
public:
    explicit FilePicker(QStringList files) : files(std::move(files))
    {
        // Qt's own dialog, which a test can reach, whatever desktop theme the machine offers.
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        connect(&poll, &QTimer::timeout, this, &FilePicker::onPoll);
        poll.start(20);
        clock.start();
    }

    QString startFolder;

private:
    void onPoll()
    {
        if (clock.elapsed() > 15000) {
            poll.stop();
            ADD_FAILURE() << "no file dialog showed";
            if (QWidget* const modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            auto* const dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (answered)
                return; // still closing, or the answer was refused: the time limit above ends it
            answered = true;
            startFolder = dialog->directory().path();
            if (files.isEmpty()) {
                dialog->reject();
                return;
            }
            // Typed into the name field, as a person picking several files does.
            QStringList quoted;
            for (QString const& file : files)
                quoted << QStringLiteral("\"%1\"").arg(QFileInfo(file).fileName());
            dialog->setDirectory(QFileInfo(files.first()).dir());
            if (auto* const name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(quoted.join(QLatin1Char(' ')));
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
        if (answered)
            poll.stop();
    }

    bool answered = false;
    QStringList const files;
    QTimer poll;
    QElapsedTimer clock;
};

TEST_F(EffectsBrowser, UploadsFromTheComputerGoIntoTheOpenedPackOrNone)
{
    int const pack = createPack(QStringLiteral("Upload Pack"));
    QDir(dir.path()).mkdir(QStringLiteral("uploads"));
    QString const folder = dir.filePath(QStringLiteral("uploads"));
    QStringList files;
    for (char const* name : {"upload_a.png", "upload_b.png"}) {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = QDir(folder).filePath(QLatin1String(name));
        ASSERT_TRUE(image.save(path));
        files << path;
    }
    openBrowser(addStackObject());
    QSettings().remove(EffectsPresenter::openEffectsFolderKey());

    // Cancelled: nothing imported, no folder kept; the dialog started in the home folder.
    {
        FilePicker picker{QStringList()};
        presenter()->uploadFromComputer();
        EXPECT_EQ(QDir(picker.startFolder), QDir(QDir::homePath()));
        EXPECT_FALSE(QSettings().contains(EffectsPresenter::openEffectsFolderKey()));
    }

    // Inside a pack: both files into that pack, and the folder kept for the next time.
    presenter()->changeOpenedPack(packNamed(QStringLiteral("Upload Pack")));
    settle();
    QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
    {
        FilePicker picker{files};
        presenter()->uploadFromComputer();
    }
    ASSERT_TRUE(waitFor([&] { return added.size() >= 2; }, 20000));
    EXPECT_EQ(QDir(QSettings().value(EffectsPresenter::openEffectsFolderKey()).toString()), QDir(folder));
    for (QList<QVariant> const& report : added) {
        EffectHash const hash = report.at(0).value<EffectHash>();
        addedEffects << hash;
        EXPECT_EQ(catalog().effect(hash)->packId, pack);
    }

    // Inside "All Effects": without a pack, and the dialog starts where the last one ended.
    presenter()->closeOpenedPack();
    presenter()->changeOpenedPack(packNamed(allEffects));
    settle();
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    QString const third = QDir(folder).filePath(QStringLiteral("upload_c.png"));
    ASSERT_TRUE(image.save(third));
    added.clear();
    {
        FilePicker picker{{third}};
        presenter()->uploadFromComputer();
        EXPECT_EQ(QDir(picker.startFolder), QDir(folder));
    }
    ASSERT_TRUE(added.wait(20000));
    EffectHash const hash = added.last().at(0).value<EffectHash>();
    addedEffects << hash;
    EXPECT_EQ(catalog().effect(hash)->packId, -1);
}

// Answers the next name dialog: each name in turn (accept refuses a reserved one and the dialog stays), then
// cancels when the names run out.
class FolderNamer : public QObject
{
public:
    explicit FolderNamer(QStringList names) : names(std::move(names))
    {
        connect(&poll, &QTimer::timeout, this, &FolderNamer::onPoll);
        poll.start(50);
        clock.start();
    }

    int shown = 0;

private:
    void onPoll()
    {
        ui::dialogs::NameDialog* dialog = nullptr;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const found = dynamic_cast<ui::dialogs::NameDialog*>(widget); found && found->isVisible())
                dialog = found;
        if (!dialog) {
            if (clock.elapsed() > 15000) {
                poll.stop();
                ADD_FAILURE() << "no name dialog showed";
            }
            return;
        }
        shown = 1;
        if (names.isEmpty()) {
            poll.stop();
            dialog->reject();
            return;
        }
        dialog->setName(names.takeFirst());
        dialog->accept();
    }

    QStringList names;
    QTimer poll;
    QElapsedTimer clock;
};

TEST_F(EffectsBrowser, ANewFolderTakesOnlyANameNoPackHas)
{
    createPack(QStringLiteral("Taken Folder"));
    std::unique_ptr<ui::main::MainWindow> const host = ui::main::MainWindow::createDialogHost();
    host->windowWidget()->setGeometry(580, 100, 640, 480);
    host->show();
    openBrowser(addStackObject());
    int const before = catalog().packs().size();

    // Cancelled: no pack.
    {
        FolderNamer namer{QStringList()};
        presenter()->createNewFolder();
        EXPECT_EQ(namer.shown, 1);
    }
    settle();
    EXPECT_EQ(catalog().packs().size(), before);

    // The names of "All Effects" and of a pack are refused; a free one makes the pack, which the list then shows.
    {
        FolderNamer namer{{allEffects, QStringLiteral("Taken Folder"), QStringLiteral("Fresh Folder")}};
        presenter()->createNewFolder();
    }
    ASSERT_TRUE(waitFor([&] { return shownPackNames().contains(QStringLiteral("Fresh Folder")); }));
    EXPECT_EQ(catalog().packs().size(), before + 1);
    EXPECT_EQ(shownPackNames().count(QStringLiteral("Taken Folder")), 1);
    for (core::facade::EffectPackRecord const& record : catalog().packs())
        if (record.name == QStringLiteral("Fresh Folder"))
            madePacks << record.id;
    closeBrowser();
}

} // namespace effects_browser
