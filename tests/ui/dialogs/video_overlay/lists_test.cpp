// The strip's presets and streaming lists on a real engine root: the tiles follow the scenes, one rebuild per change;
// the streaming list holds the dialog's rows, follows the stored servers, and deletes a server unless a broadcast
// holds the list. The microphone list is the sound panel in its compact form.

#include "core/facade/streaming.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/video_overlay/buttons_fixture.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"
#include "ui/dialogs/rtmp_connect/service_item.h"
#include "ui/dialogs/video_overlay/microphones_view.h"
#include "ui/dialogs/video_overlay/preset_list.h"
#include "ui/dialogs/video_overlay/rtmp_list.h"
#include "ui/tools/audio/audio_sources.h"
#include "ui/video/box.h"
#include "ui/video/plus_button.h"

#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace overlay_buttons_test {

using ui::dialogs::rtmp_connect::CustomServerItem;
using ui::dialogs::video_overlay::PresetList;
using ui::dialogs::video_overlay::RtmpList;

class OverlayPresetList : public OverlayTest
{
protected:
    PresetList* list()
    {
        auto made = std::make_unique<PresetList>(core(), services());
        made->setFixedSize(180, 400);
        return shown(std::move(made));
    }

    // Every scene goes but the live one, which the engine keeps.
    void keepOnlyTheLiveScene()
    {
        for (core::facade::SceneInfo const& scene : scenes().list())
            if (!scene.live)
                scenes().remove(scene.id);
        settle();
    }

    std::vector<int> tileIndexes(PresetList* presets) const
    {
        std::vector<int> indexes;
        for (ui::video::Box* const tile : presets->tiles())
            indexes.push_back(tile->index());
        return indexes;
    }
};

// The fewest scenes the engine has: the live one, which it keeps when every scene is removed. The list holds its
// tile and the free slot's tile after it, with its add button.
TEST_F(OverlayPresetList, WithTheLiveSceneAloneShowsItAndTheFreeSlotTile)
{
    keepOnlyTheLiveScene();
    ASSERT_EQ(scenes().list().size(), 1u);
    PresetList* const presets = list();
    ASSERT_EQ(presets->tiles().size(), 2);
    EXPECT_EQ(tileIndexes(presets), (std::vector<int>{0, 1}));
    ui::video::Box* const free = presets->tiles().back();
    ASSERT_NE(free->addButton(), nullptr);
    EXPECT_TRUE(free->addButton()->isVisible()) << "the last tile is the empty slot";
    EXPECT_FALSE(presets->tiles().front()->addButton()->isVisible());
    EXPECT_EQ(free->size(), QSize(156, 86));
}

// An addition, a removal and a reorder of the scenes while the list shows: one rebuild for each change the scenes
// report, the tiles one per slot afterwards, and the old ones deleted once the event loop runs.
TEST_F(OverlayPresetList, RebuildsAllTilesOncePerChange)
{
    keepOnlyTheLiveScene();
    PresetList* const presets = list();
    int reported = 0;
    for (auto const signal : {&core::facade::Scenes::orderChanged, &core::facade::Scenes::reloaded})
        QObject::connect(&scenes(), signal, [&] { ++reported; });
    QObject::connect(&scenes(), &core::facade::Scenes::added, [&] { ++reported; });
    QObject::connect(&scenes(), &core::facade::Scenes::removed, [&] { ++reported; });

    struct Step
    {
        char const* name;
        std::function<void()> change;
    };
    int added = -1;
    Step const steps[] = {
        {"add", [&] { added = scenes().add(scenes().tileCount() - 1); }},
        {"add another", [&] { scenes().add(scenes().tileCount() - 1); }},
        {"reorder", [&] { scenes().move(added, 0); }},
        {"remove", [&] { scenes().remove(added); }},
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(step.name);
        QList<QPointer<ui::video::Box>> old;
        for (ui::video::Box* const tile : presets->tiles())
            old.append(tile);
        reported = 0;
        int const before = presets->rebuildCount();
        step.change();
        settle();
        EXPECT_GT(reported, 0);
        EXPECT_EQ(presets->rebuildCount() - before, reported);
        ASSERT_EQ(presets->tiles().size(), scenes().tileCount());
        std::vector<int> expected(scenes().tileCount());
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(tileIndexes(presets), expected);
        for (QPointer<ui::video::Box> const& tile : old)
            EXPECT_TRUE(tile.isNull()) << "an old tile is left";
    }
}

// The main strip's tiles answer the scene hot keys; the list's own tiles take none, or a key would cut twice.
TEST_F(OverlayPresetList, ItsTilesTakeNoSceneHotKeys)
{
    sceneAt(0);
    sceneAt(1);
    int const live = scenes().liveID();
    PresetList* const presets = list();
    ASSERT_GE(presets->tiles().size(), 2);
    ASSERT_NE(services().shortcuts, nullptr);
    EXPECT_FALSE(services().shortcuts->trigger(ui::shortcuts::AppShortcut::cut_to_video_box, 1));
    settle();
    EXPECT_EQ(scenes().liveID(), live);
}

// A tile of the list is a scene tile as the main window's: the pointer over a scene that is not live shows its
// "Trans" button, and a click makes that scene live.
TEST_F(OverlayPresetList, ATileMakesItsSceneLive)
{
    sceneAt(0);
    sceneAt(1);
    int const live = scenes().liveID();
    PresetList* const presets = list();
    ui::video::Box* other = nullptr;
    int wanted = -1;
    for (ui::video::Box* const tile : presets->tiles()) {
        int const id = scenes().idAt(tile->index());
        if (id >= 0 && id != live) {
            other = tile;
            wanted = id;
        }
    }
    ASSERT_NE(other, nullptr);

    ui::controls::FlatButton* trans = nullptr;
    for (ui::controls::FlatButton* const button : other->findChildren<ui::controls::FlatButton*>())
        if (button->text() == QStringLiteral("Trans"))
            trans = button;
    ASSERT_NE(trans, nullptr);
    QTest::mouseMove(other, other->rect().center());
    ASSERT_TRUE(until([&] { return trans->isVisible(); })) << "the pointer over the tile shows its button";
    QTest::mouseClick(trans, Qt::LeftButton, Qt::NoModifier, trans->rect().center());
    EXPECT_TRUE(until([&] { return scenes().liveID() == wanted; }, 20000));
}

class OverlayRtmpList : public OverlayTest
{
protected:
    RtmpList* list() { return shown(std::make_unique<RtmpList>(core(), services())); }

    QStringList rowUids(RtmpList* rtmpList) const
    {
        QStringList uids;
        for (CustomServerItem* const row : rtmpList->customRows())
            uids.append(row->info().uid);
        return uids;
    }

    QStringList storedUids() const
    {
        QStringList uids;
        for (core::facade::RtmpServer const& entry : servers().servers())
            uids.append(entry.uid);
        return uids;
    }
};

// No custom server: the three services in the order Facebook, YouTube, Twitch, the line and the NDI row.
// Servers stored afterwards appear in their stored order.
TEST_F(OverlayRtmpList, ListsTheServicesTheCustomServersInStoredOrderAndTheNdiRow)
{
    RtmpList* const rtmpList = list();
    std::vector<core::facade::StreamingService> services;
    for (auto* const row : rtmpList->serviceRows())
        services.push_back(row->logicWrapper()->service());
    EXPECT_EQ(services, (std::vector<core::facade::StreamingService>{core::facade::StreamingService::Facebook,
                                                                     core::facade::StreamingService::YouTube,
                                                                     core::facade::StreamingService::Twitch}));
    EXPECT_TRUE(rtmpList->customRows().isEmpty());
    ASSERT_NE(rtmpList->ndiRow(), nullptr);
    auto* const line = rtmpList->findChild<ui::controls::Separator*>(QStringLiteral("rtmpListSeparator"));
    ASSERT_NE(line, nullptr);
    EXPECT_LT(rtmpList->serviceRows().back()->geometry().bottom(), line->mapTo(rtmpList, QPoint()).y());
    EXPECT_LT(line->mapTo(rtmpList, QPoint()).y(), rtmpList->ndiRow()->mapTo(rtmpList, QPoint()).y());
    EXPECT_GE(rtmpList->width(), 342);

    ASSERT_TRUE(servers().setServers(
        {server(QStringLiteral("b"), QStringLiteral("Second")), server(QStringLiteral("a"), QStringLiteral("First"))}));
    settle();
    EXPECT_EQ(rowUids(rtmpList), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

// A delete while no broadcast runs removes the server from the store and the list; while a broadcast holds the list
// it changes neither. A delete removes every entry of the row's uid; one for a server no longer stored stores
// nothing.
TEST_F(OverlayRtmpList, DeletesAServerUnlessTheListIsLocked)
{
    ASSERT_TRUE(servers().setServers({server(QStringLiteral("dup"), QStringLiteral("First")),
                                      server(QStringLiteral("u2"), QStringLiteral("Second")),
                                      server(QStringLiteral("DUP"), QStringLiteral("Copy"))}));
    RtmpList* const rtmpList = list();
    ASSERT_EQ(rtmpList->customRows().size(), 3);

    rtmp().lock();
    settle();
    CustomServerItem* const second = rtmpList->customRows().at(1);
    emit second->deletionRequested(second->info());
    settle();
    EXPECT_EQ(storedUids(), (QStringList{QStringLiteral("dup"), QStringLiteral("u2"), QStringLiteral("DUP")}));
    EXPECT_EQ(rtmpList->customRows().at(1), second) << "the row stays";
    rtmp().unlock();
    settle();

    emit second->deletionRequested(second->info());
    settle();
    EXPECT_EQ(storedUids(), (QStringList{QStringLiteral("dup"), QStringLiteral("DUP")}));
    EXPECT_EQ(rowUids(rtmpList), storedUids());

    CustomServerItem* const first = rtmpList->customRows().at(0);
    emit first->deletionRequested(first->info());
    settle();
    EXPECT_TRUE(storedUids().isEmpty()) << "both entries of the uid went";
    EXPECT_TRUE(rtmpList->customRows().isEmpty());

    int stores = 0;
    QObject::connect(&servers(), &core::facade::RtmpServers::serversChanged, [&] { ++stores; });
    ASSERT_TRUE(servers().setServers({server(QStringLiteral("u3"), QStringLiteral("Third"))}));
    settle();
    stores = 0;
    CustomServerItem* const third = rtmpList->customRows().at(0);
    core::facade::RtmpServer gone = third->info();
    gone.uid = QStringLiteral("not-stored");
    emit third->deletionRequested(gone);
    settle();
    EXPECT_EQ(stores, 0);
    EXPECT_EQ(storedUids(), QStringList{QStringLiteral("u3")});
    EXPECT_EQ(rowUids(rtmpList), storedUids());
}

// The microphone list holds the sound panel without its ground and in its compact form, 300 points wide.
TEST_F(OverlayTest, TheMicrophoneListIsTheCompactSoundPanel)
{
    auto* const view = shown(std::make_unique<ui::dialogs::video_overlay::microphones::View>(core(), services()));
    EXPECT_EQ(view->width(), 300);
    EXPECT_LE(view->height(), 300);
    ASSERT_NE(view->sources(), nullptr);
    EXPECT_EQ(view->sources()->overallMuteButton(), nullptr);
    EXPECT_EQ(view->parent(), nullptr);
}

} // namespace overlay_buttons_test
