#include "core/facade/facades.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/transition/type.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::SceneInfo;
using core::video::box::IBox;
using core::video::box::ICollection;
using TransitionType = core::video::transition::Type;
using namespace std::chrono_literals;

// One engine root for the program; every test starts from the live scene alone, in slot 0.
class ScenesFacade : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root = new test_support::Root();
        facades = new core::facade::Facades(*root->root);
    }

    static void TearDownTestSuite()
    {
        delete facades;
        facades = nullptr;
        delete root;
        root = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(collection(), nullptr);
        // A transition left running by an earlier test would make the cuts below ignored.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([] {
            collection()->cutTo(collection()->liveBoxID());
            return collection()->previewBoxID() == collection()->liveBoxID();
        }));
        std::vector<int> const ids = collection()->allBoxIDs();
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            if (*id >= 0)
                collection()->removeBoxByID(*id);
        }
        collection()->transition()->setDuration(0ms);
        QCoreApplication::processEvents();
    }

    static core::facade::Scenes& scenes() { return facades->scenes(); }
    static ICollection* collection() { return root->video()->boxCollection(); }

    // The scene in the slot, made through the engine so that the facade only sees it arrive.
    static int sceneAt(int slot)
    {
        if (collection()->idAtIndex(std::size_t(slot)) < 0)
            collection()->createBoxAtIndex(std::size_t(slot));
        return collection()->idAtIndex(std::size_t(slot));
    }

    static test_support::Root* root;
    static core::facade::Facades* facades;
};

test_support::Root* ScenesFacade::root = nullptr;
core::facade::Facades* ScenesFacade::facades = nullptr;

// The list holds the scenes in slot order with what the engine says of each; the global scene is asked for by
// its ID and has no slot.
TEST_F(ScenesFacade, ListsTheScenesAsTheEngineHoldsThem)
{
    int const live = collection()->liveBoxID();
    int const second = sceneAt(1);
    int const third = sceneAt(2);
    collection()->boxByID(third)->setName("Interview");
    collection()->boxByID(second)->mute();
    collection()->editBoxWithID(third);

    std::vector<SceneInfo> const list = scenes().list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].id, live);
    EXPECT_EQ(list[1].id, second);
    EXPECT_EQ(list[2].id, third);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(list[std::size_t(slot)].slot, slot);
        EXPECT_FALSE(list[std::size_t(slot)].global);
    }
    EXPECT_TRUE(list[0].live);
    EXPECT_FALSE(list[0].preview);
    EXPECT_TRUE(list[1].muted);
    EXPECT_EQ(list[2].name, "Interview");
    EXPECT_TRUE(list[2].preview);
    EXPECT_FALSE(list[2].live);
    EXPECT_EQ(scenes().liveID(), live);
    EXPECT_EQ(scenes().previewID(), third);
    EXPECT_EQ(scenes().tileCount(), 4) << "three scenes and the empty slot after them";
    EXPECT_EQ(scenes().idAt(2), third);
    EXPECT_EQ(scenes().idAt(3), -1);
    EXPECT_EQ(scenes().slotOf(third), 2);

    int const global = scenes().globalID();
    ASSERT_GE(global, 0);
    auto const info = scenes().scene(global);
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->global);
    EXPECT_EQ(info->slot, -1);
    EXPECT_EQ(scenes().slotOf(global), -1);
    for (SceneInfo const& scene : list)
        EXPECT_NE(scene.id, global) << "the global scene is not in the strip's list";
}

// Each command reaches the engine's own scene, and the facade's signal reports it with the scene's ID.
TEST_F(ScenesFacade, CommandsReachTheSceneAndSignalIt)
{
    struct Case
    {
        std::string name;
        std::function<bool(int id)> command;
        char const* signal;
        std::function<bool(int id)> applied;
    };
    std::vector<Case> const cases = {
        {"rename", [](int id) { return scenes().rename(id, "Guests"); }, SIGNAL(renamed(int, QString)),
         [](int id) { return collection()->boxByID(id)->name() == "Guests"; }},
        {"mute", [](int id) { return scenes().setMuted(id, true); }, SIGNAL(muteChanged(int, bool)),
         [](int id) { return collection()->boxByID(id)->isMuted(); }},
        {"preview", [](int id) { return scenes().setPreview(id); }, SIGNAL(previewChanged(int)),
         [](int id) { return collection()->previewBoxID() == id; }},
        {"cut", [](int id) { return scenes().cutTo(id); }, SIGNAL(liveChanged(int)),
         [](int id) { return collection()->liveBoxID() == id && collection()->previewBoxID() == id; }},
        {"transition", [](int id) { return scenes().transTo(id); }, SIGNAL(liveChanged(int)),
         [](int id) { return collection()->liveBoxID() == id; }},
        {"remove", [](int id) { return scenes().remove(id); }, SIGNAL(removed(int)),
         [](int id) { return collection()->boxByID(id) == nullptr; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        int const id = sceneAt(1);
        QSignalSpy spy(&scenes(), c.signal);
        ASSERT_TRUE(c.command(id));
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return c.applied(id) && !spy.isEmpty(); }));
        ASSERT_FALSE(spy.isEmpty());
        EXPECT_EQ(spy.first().at(0).toInt(), id);
    }
}

// The signals carry the values, not just the scene.
TEST_F(ScenesFacade, SignalsCarryTheNewValues)
{
    int const id = sceneAt(1);
    QSignalSpy renamed(&scenes(), &core::facade::Scenes::renamed);
    QSignalSpy muted(&scenes(), &core::facade::Scenes::muteChanged);
    collection()->boxByID(id)->setName("Band");
    scenes().setMuted(id, true);
    scenes().setMuted(id, false);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return renamed.size() == 1 && muted.size() == 2; }));
    EXPECT_EQ(renamed.first().at(1).toString(), "Band");
    EXPECT_TRUE(muted.at(0).at(1).toBool());
    EXPECT_FALSE(muted.at(1).at(1).toBool());

    QSignalSpy added(&scenes(), &core::facade::Scenes::added);
    QSignalSpy order(&scenes(), &core::facade::Scenes::orderChanged);
    int const made = scenes().add(5);
    ASSERT_GE(made, 0);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().at(0).toInt(), made);
    EXPECT_EQ(added.first().at(1).toInt(), 5) << "the slot asked for";
    EXPECT_EQ(scenes().slotOf(made), 2) << "packed after the other two";
    EXPECT_FALSE(order.isEmpty());
}

// An ID that names no scene (none ever, a negative one, one just removed) is refused by every command and changes
// nothing; the queries give their empty answers.
TEST_F(ScenesFacade, IdentitiesOfNoSceneAreRefused)
{
    int const kept = sceneAt(1);
    int const gone = sceneAt(2);
    collection()->removeBoxByID(gone);
    ASSERT_EQ(collection()->boxByID(gone), nullptr);

    struct Id
    {
        char const* name;
        int id;
    };
    Id const ids[] = {{"removed", gone}, {"never made", 987654}, {"negative", -1}, {"below the global", -2}};
    std::vector<std::pair<std::string, std::function<bool(int)>>> const commands = {
        {"remove", [](int id) { return scenes().remove(id); }},
        {"rename", [](int id) { return scenes().rename(id, "x"); }},
        {"preview", [](int id) { return scenes().setPreview(id); }},
        {"cut", [](int id) { return scenes().cutTo(id); }},
        {"transition", [](int id) { return scenes().transTo(id); }},
        {"mute", [](int id) { return scenes().setMuted(id, true); }},
        {"hide", [](int id) { return scenes().setHidden(id, true); }},
        {"clear", [](int id) { return scenes().clear(id); }},
        {"move", [](int id) { return scenes().move(id, 0); }},
    };
    std::vector<int> const slotIDs = collection()->allBoxIDs();
    int const live = collection()->liveBoxID();
    QSignalSpy removed(&scenes(), &core::facade::Scenes::removed);
    QSignalSpy live_(&scenes(), &core::facade::Scenes::liveChanged);
    for (Id const& id : ids) {
        SCOPED_TRACE(id.name);
        EXPECT_FALSE(scenes().exists(id.id));
        EXPECT_FALSE(scenes().scene(id.id).has_value());
        EXPECT_EQ(scenes().slotOf(id.id), -1);
        for (auto const& [name, command] : commands) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(command(id.id));
        }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(collection()->allBoxIDs(), slotIDs);
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(collection()->boxByID(kept)->name(), scenes().scene(kept)->name);
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(live_.isEmpty());
}

// A scene the engine removes while the interface still names it: the facade stops reporting for it, and the ID
// stays refused although the engine hands out new IDs.
TEST_F(ScenesFacade, SceneRemovedWhileNamedIsSafe)
{
    int const id = sceneAt(1);
    IBox* const box = collection()->boxByID(id);
    QSignalSpy renamed(&scenes(), &core::facade::Scenes::renamed);
    QSignalSpy removed(&scenes(), &core::facade::Scenes::removed);
    collection()->removeBoxByID(id);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().at(0).toInt(), id);
    EXPECT_FALSE(scenes().rename(id, "late"));
    int const made = scenes().add(1);
    ASSERT_GE(made, 0);
    EXPECT_NE(made, id);
    EXPECT_FALSE(scenes().exists(id));
    QCoreApplication::processEvents();
    EXPECT_TRUE(renamed.isEmpty());
    (void)box;
}

// The live scene stays when removed, reset to its default layers; the global scene is never removed nor cut to,
// though it can be renamed and hidden.
TEST_F(ScenesFacade, LiveAndGlobalScenesStay)
{
    int const live = collection()->liveBoxID();
    IBox* const liveBox = collection()->boxByID(live);
    liveBox->createLayer();
    ASSERT_GT(liveBox->layerCount(), 1);
    EXPECT_TRUE(scenes().remove(live));
    EXPECT_EQ(collection()->boxByID(live), liveBox);
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(liveBox->layerCount(), 1) << "reset to its one default layer";

    int const global = scenes().globalID();
    std::vector<int> const slotIDs = collection()->allBoxIDs();
    EXPECT_FALSE(scenes().remove(global));
    EXPECT_FALSE(scenes().cutTo(global));
    EXPECT_FALSE(scenes().transTo(global));
    EXPECT_FALSE(scenes().setPreview(global));
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(collection()->allBoxIDs(), slotIDs);
    EXPECT_EQ(collection()->globalBox()->id(), global);
    EXPECT_TRUE(scenes().setHidden(global, true));
    EXPECT_TRUE(collection()->globalBox()->isHidden());
    EXPECT_TRUE(scenes().setHidden(global, false));
    EXPECT_FALSE(collection()->globalBox()->isHidden());
}

// A scene goes in an empty slot only.
TEST_F(ScenesFacade, AddsOnlyInAnEmptySlot)
{
    struct Case
    {
        char const* name;
        int slot;
        bool made;
    };
    Case const cases[] = {
        {"taken", 0, false},    {"negative", -1, false}, {"past the last", 200, false},
        {"next free", 1, true}, {"the last", 199, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t const before = collection()->count();
        int const id = scenes().add(c.slot);
        EXPECT_EQ(id >= 0, c.made);
        EXPECT_EQ(collection()->count(), before + (c.made ? 1 : 0));
        if (c.made)
            EXPECT_NE(collection()->boxByID(id), nullptr);
    }
}

// An order is applied only when it names every scene exactly once; a move slides the scenes between.
TEST_F(ScenesFacade, ReordersOnlyByACompleteOrder)
{
    int const a = collection()->liveBoxID();
    int const b = sceneAt(1);
    int const c = sceneAt(2);
    struct Case
    {
        char const* name;
        std::vector<int> order;
        bool applied;
    };
    std::vector<Case> const cases = {
        {"one missing", {c, b}, false},
        {"one twice", {c, b, b, a}, false},
        {"an unknown", {c, b, a, 987654}, false},
        {"the global", {c, b, a, scenes().globalID()}, false},
        {"too long", std::vector<int>(201, -1), false},
        {"complete", {c, a, b}, true},
        {"with gaps between", {b, -1, c, -1, a}, true},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<int> const before = collection()->allBoxIDs();
        QSignalSpy order(&scenes(), &core::facade::Scenes::orderChanged);
        EXPECT_EQ(scenes().setOrder(k.order), k.applied);
        if (!k.applied) {
            EXPECT_EQ(collection()->allBoxIDs(), before);
            EXPECT_TRUE(order.isEmpty());
            continue;
        }
        EXPECT_FALSE(order.isEmpty());
        std::vector<int> packed;
        for (int const id : k.order) {
            if (id >= 0)
                packed.push_back(id);
        }
        std::vector<int> now = collection()->allBoxIDs();
        now.resize(packed.size());
        EXPECT_EQ(now, packed) << "packed in the order given";
    }
    // Now b, c, a.
    ASSERT_TRUE(scenes().move(a, 0));
    EXPECT_EQ(scenes().idAt(0), a);
    EXPECT_EQ(scenes().idAt(1), b);
    EXPECT_EQ(scenes().idAt(2), c);
    ASSERT_TRUE(scenes().move(a, 150)) << "past the last scene is the end";
    EXPECT_EQ(scenes().idAt(2), a);
}

// The transition's type and length are the collection's own, and a change is reported; a transTo runs for its
// length before the scene is live.
TEST_F(ScenesFacade, TransitionIsTheCollections)
{
    core::video::transition::Transition* const transition = collection()->transition();
    QSignalSpy changed(&scenes(), &core::facade::Scenes::transitionChanged);
    scenes().setTransitionType(TransitionType::WipeVertical);
    scenes().setTransitionDuration(300ms);
    EXPECT_EQ(transition->type(), TransitionType::WipeVertical);
    EXPECT_EQ(transition->duration(), 300ms);
    EXPECT_EQ(scenes().transitionType(), TransitionType::WipeVertical);
    EXPECT_EQ(scenes().transitionDuration(), 300ms);
    EXPECT_EQ(changed.size(), 2);
    scenes().setTransitionType(TransitionType(1234));
    EXPECT_EQ(transition->type(), TransitionType::Crossfade) << "a value that is no type";

    int const id = sceneAt(1);
    ASSERT_TRUE(scenes().transTo(id));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == id; }));
    transition->setDuration(0ms);
}

// The tiles' picture is the scene's own last picture, scaled into the size asked for; a scene that is gone, one never
// there and a size of nothing give nothing.
TEST_F(ScenesFacade, TellsTheScenesPictureAndItsSize)
{
    int const second = sceneAt(1);
    IBox* const box = collection()->boxByID(second);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !box->previewSize().isEmpty(); }, 8000))
        << "the scene never had a picture";
    EXPECT_EQ(scenes().pictureSize(second), box->previewSize());

    QSize const size(64, 36);
    QImage const picture = scenes().picture(second, size);
    ASSERT_EQ(picture.size(), size);
    // The same picture the scene draws itself, taken in the same pass of events so that it did not change between.
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        box->drawPreview(&painter, QRectF(0, 0, size.width(), size.height()));
    }
    EXPECT_EQ(picture, drawn);
    EXPECT_EQ(qAlpha(picture.pixel(32, 18)), 255) << "a scene's picture covers its frame";

    struct Case
    {
        char const* name;
        int id;
        QSize size;
    } const cases[] = {
        {"never a scene", 9999, size},
        {"no ID", -1, size},
        {"an empty size", second, QSize(0, 36)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(scenes().picture(c.id, c.size).isNull());
    }
    EXPECT_TRUE(scenes().pictureSize(9999).isEmpty());
    collection()->removeBoxByID(second);
    EXPECT_TRUE(scenes().picture(second, size).isNull()) << "a scene removed";
    EXPECT_TRUE(scenes().pictureSize(second).isEmpty());
}

// Each composed live frame of the video thread reaches the facade's signal on this thread.
TEST_F(ScenesFacade, ReportsTheLiveFramesOnItsOwnThread)
{
    QThread* const mine = QThread::currentThread();
    // Taken where the facade emits, so that a report from the video thread would show here; guarded for that case.
    std::mutex guard;
    std::vector<QThread*> threads;
    QObject::connect(
        &scenes(), &core::facade::Scenes::liveFrameRendered, &scenes(),
        [&] {
            std::lock_guard<std::mutex> const lock(guard);
            threads.push_back(QThread::currentThread());
        },
        Qt::DirectConnection);
    auto const count = [&] {
        std::lock_guard<std::mutex> const lock(guard);
        return threads.size();
    };
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return count() >= 3; }, 8000)) << "no live frames reported";
    QObject::disconnect(&scenes(), &core::facade::Scenes::liveFrameRendered, &scenes(), nullptr);
    std::lock_guard<std::mutex> const lock(guard);
    for (QThread* const thread : threads)
        EXPECT_EQ(thread, mine);
}

// The scene's overlay objects are counted, and a change of them reported with the scene's ID; another scene's change
// names that scene, and a scene gone or never there has none.
TEST_F(ScenesFacade, CountsTheScenesObjectsAndReportsTheirChanges)
{
    int const second = sceneAt(1);
    int const third = sceneAt(2);
    IBox* const box = collection()->boxByID(second);
    QSignalSpy changes(&scenes(), &core::facade::Scenes::objectsChanged);
    EXPECT_EQ(scenes().objectCount(second), 0);

    QSharedPointer<core::video::IObjectItem> const text(
        box->createObjectItem(core::video::IObjectItem::Type::Text, true));
    ASSERT_FALSE(text.isNull());
    box->objectList()->appendObject(text);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes.first().at(0).toInt(), second);
    EXPECT_EQ(scenes().objectCount(second), 1);
    EXPECT_EQ(scenes().objectCount(third), 0);

    box->objectList()->deleteObject(text);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return scenes().objectCount(second) == 0; }));
    EXPECT_EQ(changes.last().at(0).toInt(), second);

    EXPECT_EQ(scenes().objectCount(9999), 0);
    collection()->removeBoxByID(second);
    EXPECT_EQ(scenes().objectCount(second), 0);
}

} // namespace
