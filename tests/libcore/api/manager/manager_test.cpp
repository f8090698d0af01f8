// The manager on a real engine root: data channels of the test's own (the phone link's stand-in) admitted under
// tokens of their own, answers routed to the transport that owns their token, notifications to every channel,
// and the WebSocket server started and refused.

#include "core/core/core.h"
#include "libcore/api/i_data_channel.h"
#include "libcore/api/manager.h"
#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>
#include <QWebSocket>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace manager_test {

// Keeps what the manager sends it, parsed.
class TestChannel : public core::api::IDataChannel
{
public:
    void sendData(QString const& json) override
    {
        received.push_back(QJsonDocument::fromJson(json.toUtf8()).object());
        texts.push_back(json);
    }
    void say(QJsonObject const& request) { emit receivedData(QString::fromUtf8(QJsonDocument(request).toJson())); }
    void sayText(QString const& text) { emit receivedData(text); }

    std::vector<QJsonObject> answers(QString const& command) const
    {
        std::vector<QJsonObject> found;
        for (auto const& message : received) {
            if (message.value("command").toString() == command)
                found.push_back(message);
        }
        return found;
    }

    std::vector<QJsonObject> received;
    std::vector<QString> texts;
};

void settle(int ms = 200)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString tokenOf(TestChannel& channel)
{
    channel.say({{"command", "request_for_access"}});
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !channel.answers("request_for_access").empty(); }));
    auto const answers = channel.answers("request_for_access");
    return answers.empty() ? QString() : answers.back().value("session_token").toString();
}

QJsonObject request(QString const& command, QString const& token, QJsonObject const& data = {})
{
    QJsonObject message{{"command", command}, {"session_token", token}};
    if (!data.isEmpty())
        message.insert("data", data);
    return message;
}

class ApiManager : public ::testing::Test
{
protected:
    test_support::Root root;
    core::api::Manager* manager() { return root.root->apiManager(); }
};

TEST_F(ApiManager, ChannelsAreAdmittedWithoutAServerEachUnderItsOwnToken)
{
    ASSERT_NE(manager(), nullptr);
    EXPECT_FALSE(manager()->isServerStarted()) << "a fresh profile keeps the server off";

    TestChannel first;
    TestChannel second;
    manager()->connectChannel(&first);
    manager()->connectChannel(&second);

    // Any or no access key: a channel is admitted by whoever connects it.
    first.say({{"command", "request_for_access"}, {"access_key", "anything"}});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !first.answers("request_for_access").empty(); }));
    QJsonObject const access = first.answers("request_for_access").front();
    EXPECT_EQ(access.value("status").toString(), "success");
    QString const firstToken = access.value("session_token").toString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-Za-z]{16}$").match(firstToken).hasMatch()) << firstToken.toStdString();

    // Both channels hear the presets, not only the one that asked.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !second.answers("notification").empty(); }));
    EXPECT_EQ(first.answers("notification").size(), 1u);
    QJsonObject const presets = second.answers("notification").front();
    EXPECT_EQ(presets.value("type").toString(), "presets_state_changed");
    EXPECT_FALSE(presets.value("data").toObject().value("presets").toArray().isEmpty());

    QString const secondToken = tokenOf(second);
    EXPECT_NE(secondToken, firstToken);

    // A request with the channel's own token runs and comes back to it.
    first.say(request("get_ui_state", firstToken));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !first.answers("get_ui_state").empty(); }));
    QJsonObject const ui = first.answers("get_ui_state").front();
    EXPECT_EQ(ui.value("status").toString(), "success");
    EXPECT_EQ(ui.value("session_token").toString(), firstToken);
    EXPECT_TRUE(second.answers("get_ui_state").empty());

    manager()->disconnectChannel(&first);
    manager()->disconnectChannel(&second);
}

// The text lets any connected channel use another's token; here a token works only from the channel it was
// given to, and the others get the expired answer, as a wrong or missing token does.
TEST_F(ApiManager, ATokenWorksOnlyFromItsOwnChannel)
{
    TestChannel owner;
    TestChannel other;
    manager()->connectChannel(&owner);
    manager()->connectChannel(&other);
    QString const token = tokenOf(owner);
    tokenOf(other);

    struct Case
    {
        char const* name;
        QString token;
    };
    for (Case const& c : {Case{"another channel's token", token}, Case{"an unknown token", "0123456789abcdef"},
                          Case{"no token", QString()}}) {
        SCOPED_TRACE(c.name);
        other.received.clear();
        other.say(request("get_current_preset", c.token));
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return !other.answers("get_current_preset").empty(); }));
        QJsonObject const answer = other.answers("get_current_preset").front();
        EXPECT_EQ(answer.value("status").toString(), "failed");
        EXPECT_EQ(answer.value("error_message").toString(), "expired session token");
    }
    settle();
    EXPECT_TRUE(owner.answers("get_current_preset").empty()) << "nothing ran for the borrowed token";

    manager()->disconnectChannel(&owner);
    manager()->disconnectChannel(&other);
}

TEST_F(ApiManager, RootsOfOneTextAreHandledInOrderAndBrokenTextsAreDropped)
{
    TestChannel channel;
    manager()->connectChannel(&channel);
    QString const token = tokenOf(channel);
    channel.received.clear();

    auto const compact = [](QJsonObject const& object) {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    };
    channel.sayText(compact(request("get_current_resolution", token)) + " " +
                    compact(request("get_video_resolutions", token)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return channel.received.size() >= 2; }));
    EXPECT_EQ(channel.received[0].value("command").toString(), "get_current_resolution");
    EXPECT_EQ(channel.received[1].value("command").toString(), "get_video_resolutions");

    // A leading closing brace fails the whole text; a root that is not JSON, or is JSON but no object, is ignored.
    channel.received.clear();
    for (QString const& text :
         {QStringLiteral("} ") + compact(request("get_ui_state", token)), QStringLiteral("{not json}"),
          QStringLiteral("[1, 2]"), QStringLiteral("{\"command\": \"get_ui_state\", \"session_token\": [\"x\"]}")}) {
        channel.sayText(text);
    }
    settle();
    for (auto const& message : channel.received)
        EXPECT_NE(message.value("command").toString(), "get_ui_state") << "an answer to a dropped text";

    manager()->disconnectChannel(&channel);
}

TEST_F(ApiManager, AChannelGoneWhileItsCommandWaitsGetsNothing)
{
    TestChannel channel;
    manager()->connectChannel(&channel);
    QString const token = tokenOf(channel);
    channel.received.clear();

    // The command waits for its turn of the event loop when the channel goes; its answer then finds no owner.
    channel.say(request("get_ui_state", token));
    manager()->disconnectChannel(&channel);
    settle();
    EXPECT_TRUE(channel.answers("get_ui_state").empty());

    // Connected again, it gets a new token and is served.
    manager()->connectChannel(&channel);
    QString const again = tokenOf(channel);
    EXPECT_NE(again, token);
    channel.say(request("get_ui_state", token));
    channel.say(request("get_ui_state", again));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return channel.answers("get_ui_state").size() >= 2; }));
    EXPECT_EQ(channel.answers("get_ui_state")[0].value("error_message").toString(), "expired session token");
    EXPECT_EQ(channel.answers("get_ui_state")[1].value("status").toString(), "success");
    manager()->disconnectChannel(&channel);
}

// A channel may speak from the thread of its link: the request reaches the manager's thread queued.
TEST_F(ApiManager, AChannelSpeakingFromAnotherThreadIsServedOnTheManagersThread)
{
    TestChannel channel;
    manager()->connectChannel(&channel);
    QString const token = tokenOf(channel);
    channel.received.clear();

    QThread* const speaker = QThread::create([&] { channel.say(request("get_current_preset", token)); });
    speaker->start();
    speaker->wait();
    delete speaker;
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !channel.answers("get_current_preset").empty(); }));
    EXPECT_EQ(channel.answers("get_current_preset").front().value("status").toString(), "success");
    manager()->disconnectChannel(&channel);
}

// Listening that fails leaves no server counted as started.
TEST_F(ApiManager, AServerThatCannotListenIsNotStarted)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    EXPECT_FALSE(manager()->startServer(QHostAddress::LocalHost, holder.serverPort(), "key"));
    EXPECT_FALSE(manager()->isServerStarted());
    EXPECT_FALSE(manager()->startServer(QHostAddress("192.0.2.1"), 0, "key")) << "not a loopback address";
    EXPECT_FALSE(manager()->isServerStarted());

    quint16 const port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    EXPECT_TRUE(manager()->startServer(QHostAddress::LocalHost, port, "key"));
    EXPECT_TRUE(manager()->isServerStarted());
    manager()->stopServer();
    EXPECT_FALSE(manager()->isServerStarted());
}

// Pages are refused unless the settings name them; the list is read when a server starts.
TEST_F(ApiManager, TheServerAdmitsOnlyThePagesTheSettingsName)
{
    core::settings::Api* const api = core::settings::globalSettings()->general()->api();
    api->setAllowedOrigins({QStringLiteral("http://studio.example")});
    quint16 const port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    ASSERT_TRUE(manager()->startServer(QHostAddress::LocalHost, port, "key"));

    struct Case
    {
        char const* origin;
        bool admitted;
    };
    for (Case const c :
         {Case{"http://studio.example", true}, Case{"http://elsewhere.example", false}, Case{"", true}}) {
        SCOPED_TRACE(c.origin);
        QWebSocket client(QString::fromLatin1(c.origin));
        client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        bool const settled = test_support::eventuallyRunningEvents([&] {
            return client.state() == QAbstractSocket::ConnectedState ||
                   client.error() != QAbstractSocket::UnknownSocketError;
        });
        EXPECT_TRUE(settled);
        EXPECT_EQ(client.state() == QAbstractSocket::ConnectedState, c.admitted);
        client.abort();
    }
    manager()->stopServer();
    api->setAllowedOrigins({});
}

// Notifications go to the WebSocket server's clients once they are admitted, as to the channels: the manager counts
// them among those who listen, so that a change made then is sent to them.
TEST_F(ApiManager, AnAdmittedWebSocketClientHearsTheChangesMadeAfterwards)
{
    quint16 const port = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }();
    ASSERT_TRUE(manager()->startServer(QHostAddress::LocalHost, port, "key"));
    core::video::box::ICollection* const collection = root.video()->boxCollection();
    ASSERT_NE(collection, nullptr);
    core::video::box::IBox* const box = collection->boxAtIndex(0);
    ASSERT_NE(box, nullptr);
    // Nobody listens yet: the change reaches no one.
    box->setName(QStringLiteral("Before anyone"));
    settle(50);

    std::vector<QJsonObject> received;
    QWebSocket client;
    QObject::connect(&client, &QWebSocket::textMessageReceived,
                     [&](QString const& text) { received.push_back(QJsonDocument::fromJson(text.toUtf8()).object()); });
    client.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return client.state() == QAbstractSocket::ConnectedState; }));
    client.sendTextMessage(QStringLiteral(R"({"command": "request_for_access", "access_key": "key"})"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !received.empty(); }));
    EXPECT_EQ(received.front().value("status").toString(), "success");

    box->setName(QStringLiteral("Heard"));
    auto const presetsNamed = [&](QString const& name) {
        for (QJsonObject const& message : received) {
            if (message.value("command").toString() != "notification")
                continue;
            for (QJsonValue const& preset : message.value("data").toObject().value("presets").toArray()) {
                if (preset.toObject().value("name").toString() == name)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return presetsNamed(QStringLiteral("Heard")); }));
    client.close();
    manager()->stopServer();
}

} // namespace manager_test
