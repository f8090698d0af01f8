// The phone link's remote-control channel on a real engine root's API manager: a client of the link's that the
// test plays (it keeps what the channel sends it) asks for the session and the interface's state, is answered
// through the channel, and leaves; texts from another client, answers with no client and a departure reported for
// another client change nothing.

#include "core/core/core.h"
#include "libcore/api/manager.h"
#include "libcore/api/remote_control_channel.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace remote_control_channel_test {

using core::media::remote_control::ApiChannel;

class Peer : public core::media::remote_control::IClient
{
public:
    void sendCommand(QString const& text) override
    {
        received.push_back(QJsonDocument::fromJson(text.toUtf8()).object());
    }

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
};

QString text(QJsonObject const& request)
{
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

class RemoteControlChannel : public ::testing::Test
{
protected:
    // The session token the manager gives the channel's client.
    QString tokenFor(ApiChannel& channel, Peer& peer)
    {
        channel.onRemoteControlClientCommand(&peer, text({{"command", "request_for_access"}}));
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !peer.answers("request_for_access").empty(); }));
        auto const answers = peer.answers("request_for_access");
        return answers.empty() ? QString() : answers.back().value("session_token").toString();
    }

    bool answeredUiState(Peer& peer)
    {
        return test_support::eventuallyRunningEvents([&] { return !peer.answers("get_ui_state").empty(); });
    }

    test_support::Root root;
    core::api::Manager* manager() { return root.root->apiManager(); }
};

TEST_F(RemoteControlChannel, TheConnectedClientIsAnsweredThroughIt)
{
    ApiChannel channel(manager());
    Peer phone;
    channel.sendData(text({{"command", "before"}}));
    channel.onRemoteControlClientConnected(&phone);
    EXPECT_TRUE(phone.received.empty()) << "nothing sent before the client connected reaches it";

    QString const token = tokenFor(channel, phone);
    ASSERT_FALSE(token.isEmpty());
    channel.onRemoteControlClientCommand(&phone, text({{"command", "get_ui_state"}, {"session_token", token}}));
    ASSERT_TRUE(answeredUiState(phone));
    EXPECT_EQ(phone.answers("get_ui_state").front().value("status").toString(), "success");

    channel.onRemoteControlClientDisconnected(&phone);
    EXPECT_FALSE(channel.hasClient());
    std::size_t const before = phone.received.size();
    channel.sendData(text({{"command", "after"}}));
    EXPECT_EQ(phone.received.size(), before) << "nothing reaches a client that left";
}

// A text from any device but the connected one could act on the program in the connected one's name: it is dropped.
TEST_F(RemoteControlChannel, AnotherClientsTextsAndDepartureChangeNothing)
{
    ApiChannel channel(manager());
    Peer phone;
    Peer stranger;
    channel.onRemoteControlClientConnected(&phone);
    QString const token = tokenFor(channel, phone);
    ASSERT_FALSE(token.isEmpty());

    channel.onRemoteControlClientCommand(&stranger, text({{"command", "get_ui_state"}, {"session_token", token}}));
    channel.onRemoteControlClientCommand(nullptr, text({{"command", "get_ui_state"}, {"session_token", token}}));
    channel.onRemoteControlClientDisconnected(&stranger);
    EXPECT_TRUE(channel.hasClient());
    // The manager answers in the order it was asked: once the phone's own request is answered, an answer to the
    // stranger's would have come before it.
    channel.onRemoteControlClientCommand(&phone, text({{"command", "get_ui_state"}, {"session_token", token}}));
    ASSERT_TRUE(answeredUiState(phone)) << "the channel left the manager on another client's departure";
    EXPECT_EQ(phone.answers("get_ui_state").size(), 1u) << "a stranger's request was carried out";
    EXPECT_TRUE(stranger.received.empty());
    channel.onRemoteControlClientDisconnected(&phone);
}

// Destroyed with its client still there, the channel leaves the manager, whose later notifications then reach no
// freed channel; without a client, or without a manager, destruction is quiet.
TEST_F(RemoteControlChannel, DestructionLeavesTheManager)
{
    Peer phone;
    {
        ApiChannel channel(manager());
        channel.onRemoteControlClientConnected(&phone);
        ASSERT_FALSE(tokenFor(channel, phone).isEmpty());
    }
    {
        ApiChannel channel(manager());
    }
    {
        ApiChannel channel(nullptr);
        channel.onRemoteControlClientConnected(&phone);
        EXPECT_TRUE(channel.hasClient());
        channel.onRemoteControlClientDisconnected(&phone);
        EXPECT_FALSE(channel.hasClient());
    }
    // A fresh channel is admitted afresh and served.
    ApiChannel channel(manager());
    Peer again;
    channel.onRemoteControlClientConnected(&again);
    QString const token = tokenFor(channel, again);
    ASSERT_FALSE(token.isEmpty());
    channel.onRemoteControlClientCommand(&again, text({{"command", "get_ui_state"}, {"session_token", token}}));
    EXPECT_TRUE(answeredUiState(again));
    channel.onRemoteControlClientDisconnected(&again);
}

} // namespace remote_control_channel_test
