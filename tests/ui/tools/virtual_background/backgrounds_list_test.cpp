// The background list's model on a real engine root over real folders of the test's data home, with the web API
// stand-in offering backgrounds served from loopback: the entries the collectors make of local files and offered
// backgrounds, their thumbnails and favourite marks, the two fixed entries, the controller's picks on the selected
// layer, downloads started and cancelled by clicks, removals, and the selection marks that follow the layer.

#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/virtual_background/counting_router.h"
#include "ui/tools/virtual_background/backgrounds/background_info_collector.h"
#include "ui/tools/virtual_background/backgrounds/download_info_collector.h"
#include "ui/tools/virtual_background/backgrounds/i_background_info.h"
#include "ui/tools/virtual_background/backgrounds/i_download_info.h"
#include "ui/tools/virtual_background/backgrounds/list_controller.h"
#include "ui/tools/virtual_background/backgrounds/list_extra_items_provider.h"
#include "ui/tools/virtual_background/backgrounds/list_item_collector.h"
#include "ui/tools/virtual_background/backgrounds/selected_list_item_watcher.h"
#include "ui/tools/virtual_background/backgrounds/splitted_list_items.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace backgrounds_list_test {

using namespace backgrounds_fixture;
using namespace ui::tools::virtual_background::backgrounds;
using core::facade::BackgroundMode;

QSize const kThumbnail(130, 80);

std::vector<QString> namesOf(ListItems const& items)
{
    std::vector<QString> names;
    for (std::shared_ptr<IListItem> const& item : items)
        names.push_back(item->name());
    return names;
}

std::shared_ptr<IListItem> itemNamed(ListItems const& items, QString const& name)
{
    for (std::shared_ptr<IListItem> const& item : items)
        if (item->name() == name)
            return item;
    return nullptr;
}

using vb_test_support::CountingRouter;

class BackgroundList : public BackgroundLibraryTest
{
protected:
    ListItems itemsOnceSettled(ListItemCollector& collector, size_t count)
    {
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collector.itemList().size() == count; }, 10000))
            << collector.itemList().size();
        return collector.itemList();
    }
};

// A folder with a movie, a picture and a text file gives two entries, the text file none; each entry's thumbnail
// comes in at the list's size.
TEST_F(BackgroundList, AFolderWithAMovieAPictureAndATextGivesTwoEntries)
{
    writeClip(userFolder() + "/Clip__c1.mp4");
    writePicture(userFolder() + "/Beach__p1.png");
    writeText(userFolder() + "/Notes__t1.txt", "not a background");
    start();
    ListItemCollector collector(&facades(), kThumbnail);
    ListItems const items = collector.itemList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(namesOf(items), (std::vector<QString>{"Clip", "Beach"})) << "in id order";
    SplittedListItems const split = splitListItems(items);
    EXPECT_EQ(namesOf(split.images), std::vector<QString>{"Beach"});
    EXPECT_EQ(namesOf(split.videos), std::vector<QString>{"Clip"});
    for (std::shared_ptr<IListItem> const& item : items) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_EQ(item->type(), ItemType::Background);
        EXPECT_EQ(item->backgroundInfo()->kind(), BackgroundKind::File);
        EXPECT_TRUE(item->backgroundInfo()->isRemovable());
        EXPECT_TRUE(item->backgroundInfo()->canBeFavourite());
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !item->thumbnail().isNull(); }, 10000));
        EXPECT_EQ(item->thumbnail().size(), kThumbnail);
    }
    EXPECT_EQ(split.videos.front()->backgroundInfo()->mediaType(), MediaType::Video);
}

// A background marked a favourite elsewhere changes its mark only once the event loop ran, with one signal; marking
// it again gives none. Built-in backgrounds are not removable.
TEST_F(BackgroundList, FavouriteMarksFollowTheLibraryQueued)
{
    writePicture(builtInFolder() + "/Sea__b1.png");
    start();
    BackgroundInfoCollector collector(&backgrounds());
    std::list<std::shared_ptr<IBackgroundInfo>> const infos = collector.infoList();
    ASSERT_EQ(infos.size(), 1u);
    std::shared_ptr<IBackgroundInfo> const sea = infos.front();
    EXPECT_FALSE(sea->isRemovable());
    QSignalSpy changed(sea.get(), &IBackgroundInfo::favouriteChanged);
    backgrounds().addFavourite("b1");
    EXPECT_FALSE(sea->isFavourite()) << "queued";
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(sea->isFavourite());
    backgrounds().addFavourite("b1");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);

    // The controller's star toggles it through the library, and the mark follows.
    ListController controller(nullptr, &facades());
    controller.switchFavourite(sea);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(sea->isFavourite());
    EXPECT_FALSE(backgrounds().isFavourite("b1"));
}

// A background added and taken away again before the collector heard of the addition is never listed.
TEST_F(BackgroundList, AnAdditionTheLibraryNoLongerHoldsIsIgnored)
{
    start();
    writePicture(userFolder() + "/Brief__x1.png");
    BackgroundInfoCollector collector(&backgrounds());
    QSignalSpy added(&collector, &BackgroundInfoCollector::backgroundAdded);
    QSignalSpy removed(&collector, &BackgroundInfoCollector::backgroundRemoved);
    ASSERT_TRUE(backgrounds().addLocalBackground(
        {core::facade::LocalBackgroundType::UserData, "x1", "Brief", userFolder() + "/Brief__x1.png"}));
    ASSERT_TRUE(backgrounds().removeBackgroundAsUser("x1"));
    QSignalSpy settled(&backgrounds(), &core::facade::Backgrounds::localBackgroundRemoved);
    ASSERT_TRUE(settled.wait(5000));
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(collector.infoList().empty());
}

// The offered list asked for by the collector itself when it is not loaded: empty until the answer, then filled.
TEST_F(BackgroundList, TheCollectorAsksForTheOfferedListWhenItIsNotLoaded)
{
    start();
    served.offer({ServedBackgrounds::entry("h1", "Alps", served.fileUrl("alps.png"))});
    size_t const before = served.api().requests().size();
    DownloadInfoCollector collector(&backgrounds());
    EXPECT_TRUE(collector.infoList().empty());
    QSignalSpy changed(&collector, &DownloadInfoCollector::listChanged);
    ASSERT_TRUE(changed.wait(10000));
    ASSERT_GT(served.api().requests().size(), before);
    // The root's other clients (the messaging socket's authorization) may ask the service meanwhile.
    bool asked = false;
    auto const requests = served.api().requests();
    for (size_t i = before; i < requests.size(); ++i)
        asked = asked || requests[i].command() == "get_vb_backgrounds";
    EXPECT_TRUE(asked);
    ASSERT_EQ(collector.infoList().size(), 1u);
    EXPECT_EQ(collector.infoList().front()->name(), "Alps");
}

// The fixed entries: "Transparent" first, their pictures at the list's size, no star, no removal; a new language
// renames them, each once.
TEST_F(BackgroundList, FixedEntriesHaveTheirPicturesAndFollowTheLanguage)
{
    start();
    ListExtraItemsProvider provider(kThumbnail);
    ListItems const items = provider.itemList();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(namesOf(items), (std::vector<QString>{"Transparent", "No Background"}));
    EXPECT_EQ(items.front()->backgroundInfo()->kind(), BackgroundKind::Transparent);
    EXPECT_EQ(items.back()->backgroundInfo()->kind(), BackgroundKind::NoBackground);
    for (std::shared_ptr<IListItem> const& item : items) {
        SCOPED_TRACE(item->name().toStdString());
        EXPECT_EQ(item->thumbnail().size(), kThumbnail);
        std::shared_ptr<IBackgroundInfo> const info = item->backgroundInfo();
        EXPECT_TRUE(info->id().isEmpty());
        EXPECT_TRUE(info->filePath().isEmpty());
        EXPECT_FALSE(info->canBeFavourite());
        EXPECT_FALSE(info->isRemovable());
        EXPECT_EQ(info->mediaType(), MediaType::None);
    }
    // Different pictures: the chequerboard's corner against the plain grey one.
    EXPECT_NE(items.front()->thumbnail().toImage().pixelColor(20, 12),
              items.back()->thumbnail().toImage().pixelColor(20, 12));

    // A star or a removal of a fixed entry does nothing.
    ListController controller(nullptr, &facades());
    QSignalSpy favourites(&backgrounds(), &core::facade::Backgrounds::favouriteAdded);
    for (std::shared_ptr<IListItem> const& item : items) {
        controller.switchFavourite(item);
        controller.remove(item);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(favourites.count(), 0);

    class Upper : public QTranslator
    {
    public:
        bool isEmpty() const override { return false; }
        QString translate(char const* context, char const* source, char const*, int) const override
        {
            QString const text = QString::fromUtf8(source);
            if ((QByteArray(context) == "Chromakey" && text == "Transparent") ||
                (QByteArray(context) == "VirtualBackground" && text == "No Background"))
                return text.toUpper();
            return QString();
        }
    } upper;
    QSignalSpy transparentRenamed(items.front()->backgroundInfo().get(), &IBackgroundInfo::nameChanged);
    QSignalSpy noneRenamed(items.back()->backgroundInfo().get(), &IBackgroundInfo::nameChanged);
    QCoreApplication::installTranslator(&upper);
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return transparentRenamed.count() == 1 && noneRenamed.count() == 1; }));
    EXPECT_EQ(namesOf(provider.itemList()), (std::vector<QString>{"TRANSPARENT", "NO BACKGROUND"}));
    QCoreApplication::removeTranslator(&upper);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return transparentRenamed.count() == 2; }));
    EXPECT_EQ(items.front()->name(), "Transparent");
}

// Offered backgrounds show as download entries after the local ones, except those present locally; one download
// runs from a click to its end and its entry then gives way to the local one, without the offered list changing.
TEST_F(BackgroundList, AClickedDownloadEndsAsALocalEntry)
{
    writePicture(downloadedFolder() + "/Here__h0.png");
    start();
    served.serveFile("alps.png");
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("h0", "Here", served.fileUrl("x.png")),
                              ServedBackgrounds::entry("h1", "Alps", served.fileUrl("alps.png")),
                              ServedBackgrounds::entry("h2", "Clip", served.fileUrl("clip.mp4"), "video")}));
    ListItemCollector collector(&facades(), kThumbnail);
    ListItems items = collector.itemList();
    EXPECT_EQ(namesOf(items), (std::vector<QString>{"Here", "Alps", "Clip"}));
    std::shared_ptr<IListItem> const alps = itemNamed(items, "Alps");
    ASSERT_NE(alps, nullptr);
    ASSERT_EQ(alps->type(), ItemType::Download);
    std::shared_ptr<IDownloadInfo> const offer = alps->downloadInfo();
    EXPECT_EQ(offer->mediaType(), MediaType::Image);
    EXPECT_EQ(itemNamed(items, "Clip")->downloadInfo()->mediaType(), MediaType::Video);
    EXPECT_FALSE(offer->isDownloading());
    EXPECT_EQ(offer->progress(), 0.0);

    QSignalSpy downloading(offer.get(), &IDownloadInfo::downloadingChanged);
    QSignalSpy listChanged(&collector, &ListItemCollector::listChanged);
    ListController controller(nullptr, &facades());
    controller.clicked(alps);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return downloading.count() == 2; }, 10000));
    EXPECT_FALSE(offer->isDownloading());
    EXPECT_EQ(offer->progress(), 0.0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return listChanged.count() >= 1; }, 10000));
    items = collector.itemList();
    EXPECT_EQ(namesOf(items), (std::vector<QString>{"Here", "Alps", "Clip"}));
    EXPECT_EQ(itemNamed(items, "Alps")->type(), ItemType::Background) << "the local entry took its place";
    EXPECT_EQ(filesUnder(downloadedFolder()),
              (QStringList{downloadedFolder() + "/Alps__h1.png", downloadedFolder() + "/Here__h0.png"}));

    // Removing the downloaded background deletes its file, and the offered entry shows again.
    controller.remove(itemNamed(items, "Alps"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return itemNamed(collector.itemList(), "Alps")->type() == ItemType::Download; }, 10000));
    EXPECT_EQ(itemNamed(collector.itemList(), "Alps")->downloadInfo(), offer) << "the same record";
    EXPECT_EQ(filesUnder(downloadedFolder()), QStringList{downloadedFolder() + "/Here__h0.png"});
}

// A second click on a running download cancels it: the entry stops showing it and nothing of it is stored.
TEST_F(BackgroundList, ASecondClickCancelsTheDownload)
{
    // The transfer must not end by itself while the test looks at it; the fixture puts the time-outs back.
    core::network::setRequestTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(30000)});
    start();
    // Half a MiB arrives a moment after the header, then nothing: the download shows its progress and waits.
    ASSERT_TRUE(offerAndLoad({ServedBackgrounds::entry("s1", "Slow", served.url("/stall/524288/300")),
                              ServedBackgrounds::entry("s1", "Twin", served.url("/stall/524288/300"))}));
    DownloadInfoCollector collector(&backgrounds());
    std::list<std::shared_ptr<IDownloadInfo>> const infos = collector.infoList();
    ASSERT_EQ(infos.size(), 2u);
    std::shared_ptr<IDownloadInfo> const slow = infos.front();
    std::shared_ptr<IDownloadInfo> const twin = infos.back();
    ListController controller(nullptr, &facades());
    QSignalSpy progress(slow.get(), &IDownloadInfo::progressChanged);
    controller.downloadInfoClicked(slow);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return slow->isDownloading(); }));
    EXPECT_FALSE(twin->isDownloading()) << "only the first record of an id shows its download";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return slow->progress() > 0.3; }, 10000));
    EXPECT_GE(progress.count(), 1);
    EXPECT_TRUE(slow->isDownloading());
    EXPECT_LT(slow->progress(), 0.5);
    EXPECT_EQ(twin->progress(), 0.0);
    controller.downloadInfoClicked(slow);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !slow->isDownloading(); }, 10000));
    EXPECT_FALSE(backgrounds().isDownloading("s1"));
    EXPECT_EQ(slow->progress(), 0.0);
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList());
    EXPECT_TRUE(backgrounds().localBackgrounds().isEmpty());
}

// Removing the user's background deletes its file and its entry; a built-in one stays, file and entry.
TEST_F(BackgroundList, RemovingDeletesTheUsersFileButNeverABuiltInOne)
{
    writePicture(builtInFolder() + "/Sea__b1.png");
    writePicture(userFolder() + "/Mine__u1.png");
    start();
    ListItemCollector collector(&facades(), kThumbnail);
    ListItems const items = collector.itemList();
    ASSERT_EQ(items.size(), 2u);
    ListController controller(nullptr, &facades());
    QSignalSpy listChanged(&collector, &ListItemCollector::listChanged);
    controller.remove(itemNamed(items, "Sea"));
    controller.remove(itemNamed(items, "Mine"));
    ASSERT_TRUE(listChanged.wait(5000));
    EXPECT_EQ(namesOf(collector.itemList()), std::vector<QString>{"Sea"});
    EXPECT_EQ(filesUnder(builtInFolder()), QStringList{builtInFolder() + "/Sea__b1.png"});
}

// The controller and the marks on the selected layer of a scene with two layers.
class BackgroundPicks : public BackgroundList
{
protected:
    void SetUp() override
    {
        BackgroundList::SetUp();
        writePicture(builtInFolder() + "/Sea__b1.png");
        writeClip(userFolder() + "/Clip__c1.mp4");
        start();
        scene = liveSceneWith(2);
        ASSERT_NE(scene, nullptr);
        selection = root->video()->boxCollection()->objectController();
        ASSERT_NE(selection, nullptr);
        QList<int> const ids = facades().layers().order(scene->id());
        ASSERT_EQ(ids.size(), 2);
        firstId = ids.at(0);
        secondId = ids.at(1);
        select(0);

        collector = std::make_unique<ListItemCollector>(&facades(), kThumbnail);
        ListItems all = collector->itemList();
        ASSERT_EQ(all.size(), 2u);
        for (std::shared_ptr<IListItem> const& item : extras.itemList())
            all.push_back(item);
        split = splitListItems(all);
        split.images = sortListItems(split.images);
        watcher = std::make_unique<SelectedListItemWatcher>(&facades());
        watcher->setItems(split);
    }
    void TearDown() override
    {
        watcher.reset();
        collector.reset();
        BackgroundList::TearDown();
    }

    void select(int index)
    {
        selection->selectLayer(scene->layers().at(index));
        QCoreApplication::processEvents();
    }
    core::facade::VirtualBackgroundState state(int layerId) { return facades().effects().virtualBackground(layerId); }
    std::shared_ptr<IListItem> item(QString const& name) const
    {
        for (ListItems const* list : {&split.images, &split.videos})
            if (std::shared_ptr<IListItem> found = itemNamed(*list, name))
                return found;
        return nullptr;
    }
    // The names of the marked entries, images then videos, once the marks settled.
    std::vector<QString> marked()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        std::vector<QString> names;
        for (ListItems const* list : {&split.images, &split.videos})
            for (std::shared_ptr<IListItem> const& entry : *list)
                if (entry->isSelected())
                    names.push_back(entry->name());
        return names;
    }

    core::video::box::IBox* scene = nullptr;
    core::video::ObjectController* selection = nullptr;
    int firstId = 0;
    int secondId = 0;
    ListExtraItemsProvider extras{kThumbnail};
    std::unique_ptr<ListItemCollector> collector;
    SplittedListItems split;
    std::unique_ptr<SelectedListItemWatcher> watcher;
};

// Each pick reaches the selected layer's virtual background, is reported as picked, and the marks follow; picking
// the same entry again still reports it. The virtual background is never switched on here.
TEST_F(BackgroundPicks, EachPickReachesTheSelectedLayerAndIsMarked)
{
    EXPECT_EQ(marked(), std::vector<QString>{"No Background"}) << "a new layer is in the blur mode";
    CountingRouter router;
    ListController controller(&router, &facades());
    QSignalSpy picked(&controller, &ListController::picked);
    struct Row
    {
        char const* entry;
        BackgroundMode mode;
        QString path;
    };
    Row const rows[] = {
        {"Transparent", BackgroundMode::Replace, QString()},
        {"Sea", BackgroundMode::Replace, builtInFolder() + "/Sea__b1.png"},
        {"Sea", BackgroundMode::Replace, builtInFolder() + "/Sea__b1.png"},
        {"Clip", BackgroundMode::Replace, userFolder() + "/Clip__c1.mp4"},
        {"No Background", BackgroundMode::Blur, userFolder() + "/Clip__c1.mp4"},
        {"Transparent", BackgroundMode::Replace, QString()},
    };
    int count = 0;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.entry);
        controller.clicked(item(row.entry));
        EXPECT_EQ(picked.count(), ++count);
        core::facade::VirtualBackgroundState const now = state(firstId);
        EXPECT_EQ(now.mode, row.mode);
        EXPECT_EQ(now.backgroundPath, row.path);
        EXPECT_FALSE(now.enabled);
        EXPECT_EQ(marked(), std::vector<QString>{row.entry});
    }
    EXPECT_EQ(state(secondId).mode, BackgroundMode::Blur) << "the other layer is untouched";
    EXPECT_EQ(router.blur + router.replace, 0);

    // An id the library does not hold applies no file, as "Transparent" does.
    controller.pickBackground("b1");
    controller.pickBackground("absent");
    EXPECT_EQ(state(firstId).backgroundPath, QString());
    EXPECT_EQ(marked(), std::vector<QString>{"Transparent"});
}

// The marks follow a change made elsewhere, stay as they are with no layer selected, and follow the newly selected
// layer.
TEST_F(BackgroundPicks, MarksFollowTheLayerAndItsChangesFromElsewhere)
{
    core::facade::Effects& effects = facades().effects();
    ASSERT_TRUE(effects.setVirtualBackgroundMode(firstId, BackgroundMode::Replace).done());
    ASSERT_TRUE(effects.setVirtualBackgroundImage(firstId, builtInFolder() + "/Sea__b1.png").done());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return marked() == std::vector<QString>{"Sea"}; }));

    // The file's path must be the same string: another spelling of it marks nothing.
    ASSERT_TRUE(effects.setVirtualBackgroundImage(firstId, builtInFolder() + "//Sea__b1.png").done());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return marked().empty(); }));

    selection->selectLayer(nullptr);
    scene->setActiveLayer(nullptr);
    selection->selectAudioSource(nullptr);
    EXPECT_TRUE(marked().empty());
    ListController controller(nullptr, &facades());
    QSignalSpy picked(&controller, &ListController::picked);
    controller.clicked(item("Transparent"));
    EXPECT_EQ(picked.count(), 0) << "no layer selected: nothing to apply";

    select(1);
    EXPECT_EQ(marked(), std::vector<QString>{"No Background"});
    ASSERT_TRUE(effects.setVirtualBackgroundMode(firstId, BackgroundMode::Blur).done());
    EXPECT_EQ(marked(), std::vector<QString>{"No Background"}) << "the layer no longer selected is not followed";
    ASSERT_TRUE(effects.setVirtualBackgroundMode(secondId, BackgroundMode::Replace).done());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return marked() == std::vector<QString>{"Transparent"}; }));
}

} // namespace backgrounds_list_test
