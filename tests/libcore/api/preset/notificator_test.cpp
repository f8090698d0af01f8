// The notifications on a real engine root: every change of the engine that clients follow gives exactly one full
// presets snapshot (counted on the signal, read as JSON), and the web client's sign-in and sign-out give the
// authorisation notification.

#include "libcore/api/json/notificator.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "tests/libcore/api/preset/preset_test_root.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QSignalSpy>
#include <QTest>

#include <json/json.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>

VZ_USE_TEST_MAIN(gui_application);

namespace notificator_test {

using core::api::json::Notificator;
using core::video::box::IBox;
using preset_test_root::collection;
using preset_test_root::presetCount;
using preset_test_root::root;
using preset_test_root::shapePresets;

Json::Value parse(QString const& text)
{
    Json::Value value;
    Json::Reader reader(Json::Features::strictMode());
    std::string const bytes = text.toStdString();
    EXPECT_TRUE(reader.parse(bytes, value, false)) << bytes;
    return value;
}

std::set<std::string> members(Json::Value const& object)
{
    auto const names = object.getMemberNames();
    return {names.begin(), names.end()};
}

// Lets queued engine signals through; the geometry and mode notifications come a turn later.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
}

// A notificator with its spy, started on a quiet engine.
struct Watch
{
    Watch() : notificator(root().root.get()), spy(&notificator, &Notificator::jsonNotification) {}

    // How many came since the last call, the last one parsed.
    int take(Json::Value* last = nullptr)
    {
        settle();
        int const count = spy.count();
        if (last && count > 0)
            *last = parse(spy.last().at(0).toString());
        spy.clear();
        return count;
    }

    Notificator notificator;
    QSignalSpy spy;
};

Json::Value const& presetAt(Json::Value const& notification, unsigned index)
{
    static Json::Value const none;
    for (Json::Value const& preset : notification["data"]["presets"])
        if (preset["index"].asUInt() == index)
            return preset;
    return none;
}

} // namespace notificator_test

using namespace notificator_test;

TEST(NotificatorPresets, OneFullSnapshotPerEngineChange)
{
    shapePresets(2);
    Watch watch;
    EXPECT_EQ(watch.take(), 0) << "nothing is sent on construction";

    struct Change
    {
        char const* what;
        std::function<void()> make;
        std::function<void(Json::Value const&)> check;
    };
    IBox* const second = collection()->boxAtIndex(1);
    std::vector<Change> const changes{
        {"box created", [] { collection()->createBoxAtIndex(2); },
         [](Json::Value const& n) {
             EXPECT_EQ(n["data"]["presets"].size(), 3u);
             EXPECT_TRUE(presetAt(n, 2).isObject()) << "the new preset is already listed";
         }},
        {"box renamed", [second] { second->setName(QStringLiteral("Renamed")); },
         [](Json::Value const& n) { EXPECT_EQ(presetAt(n, 1)["name"].asString(), "Renamed"); }},
        {"layer added", [second] { second->createLayer(); },
         [](Json::Value const& n) { EXPECT_EQ(presetAt(n, 1)["layers"].size(), 2u); }},
        {"geometry changed", [second] { second->layers().back()->setGeometryIfAllowed(QRectF(0.25, 0.5, 0.5, 0.25)); },
         [](Json::Value const& n) {
             Json::Value const& layer = presetAt(n, 1)["layers"][1];
             EXPECT_DOUBLE_EQ(layer["x"].asDouble(), 0.25);
             EXPECT_DOUBLE_EQ(layer["y"].asDouble(), 0.5);
             EXPECT_DOUBLE_EQ(layer["width"].asDouble(), 0.5);
             EXPECT_DOUBLE_EQ(layer["height"].asDouble(), 0.25);
         }},
        {"playlist item added",
         [second] {
             second->layers().back()->player()->playlist()->pushSource(
                 QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)));
         },
         [](Json::Value const& n) { EXPECT_EQ(presetAt(n, 1)["layers"][1]["sources"].size(), 1u); }},
        {"playlist item deleted",
         [second] {
             auto const playlist = second->layers().back()->player()->playlist();
             playlist->deleteItem(playlist->orderedIdentifiers().front());
         },
         [](Json::Value const& n) { EXPECT_FALSE(presetAt(n, 1)["layers"][1].isMember("sources")); }},
        // One of the first two, so that the one behind it moves up a slot.
        {"box removed",
         [] {
             collection()->removeBoxByID(collection()->idAtIndex(0) == collection()->liveBoxID()
                                             ? collection()->idAtIndex(1)
                                             : collection()->idAtIndex(0));
         },
         [](Json::Value const& n) {
             ASSERT_EQ(n["data"]["presets"].size(), 2u);
             // Listed after the packing: the slots run 0, 1 with no gap.
             EXPECT_TRUE(presetAt(n, 0).isObject());
             EXPECT_TRUE(presetAt(n, 1).isObject());
         }},
    };
    for (auto const& change : changes) {
        change.make();
        Json::Value last;
        EXPECT_EQ(watch.take(&last), 1) << change.what;
        EXPECT_EQ(last["type"].asString(), "presets_state_changed") << change.what;
        change.check(last);
    }

    // Dragging a layer: one snapshot per geometry change, none coalesced.
    IBox* const box = collection()->boxAtIndex(1);
    auto const layer = box->layers().front();
    layer->setLock(false);
    watch.take();
    for (int step = 1; step <= 3; ++step) {
        layer->setGeometryIfAllowed(QRectF(0.1 * step, 0, 0.5, 0.5));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(watch.take(), 3) << "three moves";
}

TEST(NotificatorPresets, ANewPresetsLayersAndThePlayingItemAreFollowed)
{
    shapePresets(1);
    Watch watch;
    collection()->createBoxAtIndex(1);
    ASSERT_EQ(watch.take(), 1);
    IBox* const made = collection()->boxAtIndex(1);
    ASSERT_NE(made, nullptr);

    // Layers made after the box are followed too, also when its layer list changes again.
    auto const layer = made->layerCount() > 0 ? made->layers().front() : made->createLayer();
    layer->setLock(false);
    watch.take();
    made->createLayer();
    EXPECT_EQ(watch.take(), 1) << "layer added to the new preset";
    layer->setGeometryIfAllowed(QRectF(0, 0, 0.4, 0.4));
    EXPECT_EQ(watch.take(), 1) << "one snapshot for a layer connected twice";

    auto const playlist = layer->player()->playlist();
    playlist->clear();
    watch.take();
    playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)));
    playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::blue)));
    watch.take();
    std::vector<int> const ids = playlist->orderedIdentifiers();
    ASSERT_EQ(ids.size(), 2u);

    playlist->moveItem(ids[1], 0);
    EXPECT_EQ(watch.take(), 1) << "item moved";

    Json::Value last;
    layer->player()->activateItem(ids[0]);
    EXPECT_EQ(watch.take(&last), 1) << "item activated";
    Json::Value const& sources = presetAt(last, 1)["layers"][0]["sources"];
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0]["id"].asInt(), ids[1]) << "playlist order";
    EXPECT_EQ(sources[1]["id"].asInt(), ids[0]);
    EXPECT_EQ(sources[0]["active"], Json::Value(0));
    EXPECT_EQ(sources[1]["active"], Json::Value(1));

    made->setPipMode(core::video::pip::VerticallySplitted);
    EXPECT_GE(watch.take(&last), 1) << "mode changed";
    EXPECT_EQ(presetAt(last, 1)["pip_mode"].asString(), "vertically_splitted");
}

// Changes made without the event loop running in between (an import, a scene filled with layers at once) share
// one snapshot, built when the loop next runs: building one per change made the cost grow with the square of the
// project. The one snapshot holds the state after the last change.
TEST(NotificatorPresets, ABurstOfChangesGivesOneSnapshotOfTheFinalState)
{
    shapePresets(2);
    IBox* const box = collection()->boxAtIndex(1);
    Watch watch;
    struct Burst
    {
        char const* what;
        std::function<void()> make;
        std::function<void(Json::Value const&)> check;
    };
    std::vector<Burst> const bursts{
        {"forty renames",
         [box] {
             for (int k = 1; k <= 40; ++k)
                 box->setName(QStringLiteral("Name %1").arg(k));
         },
         [](Json::Value const& n) { EXPECT_EQ(presetAt(n, 1)["name"].asString(), "Name 40"); }},
        {"twenty layers, each given a source",
         [box] {
             for (int k = 0; k < 20; ++k)
                 box->createLayer()->player()->playlist()->pushSource(
                     QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::green)));
         },
         [](Json::Value const& n) {
             Json::Value const& layers = presetAt(n, 1)["layers"];
             ASSERT_EQ(layers.size(), 21u);
             EXPECT_EQ(layers[20]["sources"].size(), 1u);
         }},
        {"three presets made and one renamed",
         [] {
             for (int k = 0; k < 3; ++k)
                 collection()->createBoxAtIndex(std::size_t(2 + k));
             collection()->boxAtIndex(4)->setName(QStringLiteral("Last"));
         },
         [](Json::Value const& n) {
             EXPECT_EQ(n["data"]["presets"].size(), 5u);
             EXPECT_EQ(presetAt(n, 4)["name"].asString(), "Last");
         }},
    };
    for (auto const& burst : bursts) {
        watch.take();
        burst.make();
        Json::Value last;
        EXPECT_EQ(watch.take(&last), 1) << burst.what;
        burst.check(last);
    }
}

// With nobody to receive it a snapshot owed is dropped unbuilt; the one owed when someone listens again is built
// then, from the state of that moment, the changes made while nobody listened included.
TEST(NotificatorPresets, NoSnapshotWhileNobodyListensAndAFreshOneOnceSomeoneDoes)
{
    shapePresets(2);
    IBox* const box = collection()->boxAtIndex(1);
    Watch watch;
    bool listening = false;
    int asked = 0;
    watch.notificator.setAudience([&] {
        ++asked;
        return listening;
    });

    for (int k = 1; k <= 5; ++k)
        box->setName(QStringLiteral("Unheard %1").arg(k));
    EXPECT_EQ(watch.take(), 0);
    EXPECT_EQ(asked, 1) << "the burst owed one snapshot, and that one was not built";

    // Someone comes before the owed snapshot is built: it is built for them.
    box->setName(QStringLiteral("Owed"));
    listening = true;
    Json::Value last;
    EXPECT_EQ(watch.take(&last), 1);
    EXPECT_EQ(presetAt(last, 1)["name"].asString(), "Owed");

    listening = false;
    collection()->boxAtIndex(0)->setName(QStringLiteral("Renamed unheard"));
    EXPECT_EQ(watch.take(), 0);
    listening = true;
    box->setName(QStringLiteral("Heard"));
    EXPECT_EQ(watch.take(&last), 1);
    EXPECT_EQ(presetAt(last, 0)["name"].asString(), "Renamed unheard") << "built from the state of that moment";
    EXPECT_EQ(presetAt(last, 1)["name"].asString(), "Heard");
}

TEST(NotificatorPresets, MembersAndTypesAreExactlyTheProtocols)
{
    shapePresets(2);
    IBox* const box = collection()->boxAtIndex(1);
    box->setName(QStringLiteral("Stage"));
    auto const first = box->layers().front();
    auto const second = box->createLayer();
    second->player()->playlist()->clear();
    box->setActiveLayer(first);
    // The global box gets a layer of its own, which must never show up.
    IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    if (global->layerCount() == 0)
        global->createLayer();

    Json::Value const n = core::api::json::makePresetsNotification(root().video());
    EXPECT_EQ(members(n), (std::set<std::string>{"data", "type"}));
    EXPECT_EQ(members(n["data"]), (std::set<std::string>{"presets"}));
    ASSERT_EQ(n["data"]["presets"].size(), unsigned(presetCount())) << "the global box is not listed";

    for (Json::Value const& preset : n["data"]["presets"]) {
        EXPECT_TRUE(preset["index"].isUInt());
        EXPECT_TRUE(preset["live"].isBool()) << "live is true or false";
        EXPECT_NE(preset["pip_mode"].asString(), "global");
    }
    Json::Value const& stage = presetAt(n, 1);
    EXPECT_EQ(members(stage), (std::set<std::string>{"index", "layers", "live", "name", "pip_mode"}));
    EXPECT_EQ(stage["name"].asString(), "Stage");
    EXPECT_EQ(stage["pip_mode"].asString(), "free_pip");
    EXPECT_EQ(stage["live"].asBool(), box->isLiveBox());
    ASSERT_EQ(stage["layers"].size(), 2u);

    Json::Value const& shown = stage["layers"][0];
    EXPECT_EQ(members(shown), (std::set<std::string>{"active", "height", "pip_number", "sources", "width", "x", "y"}));
    EXPECT_EQ(shown["pip_number"].asUInt(), 0u);
    EXPECT_TRUE(shown["active"].isInt());
    EXPECT_EQ(shown["active"].asInt(), 1) << "active is the integer 1, not true";
    EXPECT_TRUE(shown["x"].isDouble());
    Json::Value const& empty = stage["layers"][1];
    EXPECT_EQ(empty["pip_number"].asUInt(), 1u);
    EXPECT_EQ(empty["active"].asInt(), 0);
    EXPECT_FALSE(empty.isMember("sources")) << "a layer with an empty playlist has no sources";

    ASSERT_EQ(shown["sources"].size(), 1u);
    Json::Value const& source = shown["sources"][0];
    EXPECT_EQ(members(source), (std::set<std::string>{"active", "config", "display_name", "id", "type"}));
    EXPECT_EQ(source["type"].asString(), "blank_image");
    EXPECT_TRUE(source["id"].isInt());
    EXPECT_TRUE(source["active"].isInt());
    EXPECT_TRUE(source["config"].isMember("color"));

    // A preset without layers has no "layers" member.
    for (auto const& layer : box->layers())
        box->removeLayer(layer);
    if (box->layerCount() == 0)
        EXPECT_FALSE(presetAt(core::api::json::makePresetsNotification(root().video()), 1).isMember("layers"));

    // Without the video core there are no presets and no "data".
    Json::Value const bare = core::api::json::makePresetsNotification(nullptr);
    EXPECT_EQ(members(bare), (std::set<std::string>{"type"}));
    EXPECT_EQ(bare["type"].asString(), "presets_state_changed");
}

TEST(NotificatorAuthorization, SignInAndSignOutAreSentAndAPendingSignInIsNot)
{
    test_support::WebApiServer server;
    server.setScript(QJsonArray{QJsonObject{{"delay", 0.3}}});
    server.answer(QStringLiteral("authorize"),
                  QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "TOKEN-P1"}}}});
    auto* const client = root().root->webClient();
    ASSERT_NE(client, nullptr);
    if (client->status() == core::network::web::api::Client::Authorized)
        client->pushCommand(new core::network::web::api::LogoutCommand(client->accessToken()));
    ASSERT_EQ(client->status(), core::network::web::api::Client::Unauthorized);

    Watch watch;
    QStringList states;
    QObject::connect(&watch.notificator, &Notificator::jsonNotification, [&](QString const& text) {
        Json::Value const n = parse(text);
        if (n["type"].asString() == "authorization_state_changed") {
            EXPECT_EQ(members(n), (std::set<std::string>{"data", "type"}));
            EXPECT_EQ(members(n["data"]), (std::set<std::string>{"state"}));
            states << QString::fromStdString(n["data"]["state"].asString());
        }
    });

    ASSERT_TRUE(client->pushCommand(new core::network::web::api::LoginCommand("ann@example.com", "pw")));
    EXPECT_EQ(client->status(), core::network::web::api::Client::Authorizing);
    EXPECT_TRUE(states.isEmpty()) << "a pending sign-in sends nothing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !states.isEmpty(); }, 10000));
    EXPECT_EQ(states, QStringList{QStringLiteral("authorized")});

    // A snapshot still owed when the sign-in state changes goes out before it: the order of the changes holds.
    QStringList types;
    QObject::connect(&watch.notificator, &Notificator::jsonNotification,
                     [&](QString const& text) { types << QString::fromStdString(parse(text)["type"].asString()); });
    collection()->boxAtIndex(0)->setName(QStringLiteral("Before sign-out"));
    ASSERT_TRUE(client->pushCommand(new core::network::web::api::LogoutCommand(client->accessToken())));
    EXPECT_EQ(states, (QStringList{QStringLiteral("authorized"), QStringLiteral("unauthorized")}));
    settle();
    EXPECT_EQ(types,
              (QStringList{QStringLiteral("presets_state_changed"), QStringLiteral("authorization_state_changed")}));
}

TEST(NotificatorPresets, BoxesThatOutliveTheNotificatorCanStillChange)
{
    shapePresets(2);
    IBox* const box = collection()->boxAtIndex(1);
    {
        Watch watch;
        box->createLayer();
        EXPECT_EQ(watch.take(), 1);
    }
    // The box's layer list changes after the notificator is gone; nothing may reach it.
    box->createLayer();
    box->removeLayer(box->layers().back());
    settle();
    EXPECT_EQ(box->layerCount(), 2);
}
