// The phone's way to the remote-control API through the channel, on a real engine root: a phone that lists the
// role "client" in its Ready is connected to the API's channel and its RemoteControl texts are answered in
// RemoteControl commands; a phone without the role, or a peer whose Ready names another device, reaches nothing.

#include "core/core/core.h"
#include "libcore/api/manager.h"
#include "libcore/api/remote_control_channel.h"
#include "libcore/media/p2p/channel/channel.h"
#include "libcore/media/p2p/channel/transport.h"
#include "tests/libcore/media/p2p/channel/channel_link.h"
#include "tests/support/engine_root.h"
#include "tests/support/netns.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace p2p_channel_test {
namespace {

using core::media::p2p::Channel;
using core::media::remote_control::ApiChannel;
namespace remote_control = core::media::remote_control;

// What the channel hands the remote-control API, counted on its way to the API's channel.
class CountingCallback : public remote_control::IServerCallback
{
public:
    explicit CountingCallback(ApiChannel& api) : api_(api) {}
    void onRemoteControlClientConnected(remote_control::IClient* client) override
    {
        ++connected;
        api_.onRemoteControlClientConnected(client);
    }
    void onRemoteControlClientDisconnected(remote_control::IClient* client) override
    {
        ++disconnected;
        api_.onRemoteControlClientDisconnected(client);
    }
    void onRemoteControlClientCommand(remote_control::IClient* client, QString const& text) override
    {
        ++commands;
        api_.onRemoteControlClientCommand(client, text);
    }

    int connected = 0;
    int disconnected = 0;
    int commands = 0;

private:
    ApiChannel& api_;
};

QString remoteControlText(QJsonObject const& request)
{
    return commandText("RemoteControl", {{"data", compact(request)}});
}

// The API's answers that reached the phone, as the objects they carry.
std::vector<QJsonObject> answers(PhoneView const& view, QString const& command)
{
    std::vector<QJsonObject> found;
    for (QJsonObject const& message : view.all("RemoteControl")) {
        QJsonObject const data = message["data"].toObject();
        QJsonObject const answer = QJsonDocument::fromJson(data["data"].toString().toUtf8()).object();
        EXPECT_EQ(data["version"], 1);
        if (answer["command"] == command)
            found.push_back(answer);
    }
    return found;
}

TEST(ChannelRemoteControl, OnlyThePhoneThatListsTheClientRoleReachesTheApi)
{
    if (test_support::runInPrivateNetwork({false, 55000}))
        return;
    struct Case
    {
        char const* what;
        std::string ready;
        bool reaches;
        std::vector<IClient::ErrorCode> errors; // before the mark's ClosedByRemote
        // The channel is destroyed without a disconnect.
        bool destroyOnly = false;
        // What the phone relays when it reaches nothing (two requests for access without them).
        QStringList texts;
    };
    Case const cases[] = {
        {"the phone listing the client role", readyData(kPhone, 15, {"server", "client"}), true, {}},
        {"the phone listing it, its channel destroyed without a disconnect",
         readyData(kPhone, 15, {"client"}),
         true,
         {},
         true},
        {"the phone without it", readyData(kPhone, 15, {"server"}), false, {}},
        {"the role in another case", readyData(kPhone, 15, {"Client"}), false, {}},
        // Over the largest remote-control text taken, under the rendezvous socket's limit.
        {"a remote-control text of 600 KB",
         readyData(kPhone, 15, {"client"}),
         false,
         {},
         false,
         {remoteControlText({{"command", "request_for_access"}, {"padding", QString(600 * 1000, QLatin1Char('x'))}})}},
        {"another device listing it",
         readyData("6f1c2d3e-0000-4c6d-8e9f-0a1b2c3d4e5f", 15, {"client"}),
         false,
         {IClient::AccessDenied}},
    };
    Services services;
    test_support::Root root;
    api::Client* const webClient = root.root->webClient();
    ASSERT_TRUE(webClient->pushCommand(new api::LoginCommand("ann@example.com", "pw")));
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return webClient->status() == api::Client::Authorized; }, 10000));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ApiChannel api(root.root->apiManager());
        CountingCallback callback(api);
        auto phone = startPhone(services, c.ready);
        ASSERT_TRUE(phone);
        PhoneView view;
        Owner owner;
        auto channel = std::make_unique<Channel>(root.root.get(), &owner, kDesktop, kPhone, 15, false, &callback);
        channel->connect();
        ASSERT_TRUE(phoneShows(view, *phone, [&] { return view.joined; }));
        QString const access = remoteControlText({{"command", "request_for_access"}});
        if (c.reaches) {
            phone->send({{"relay", QJsonArray{access}}});
            ASSERT_TRUE(phoneShows(view, *phone, [&] { return !answers(view, "request_for_access").empty(); }));
            QString const token = answers(view, "request_for_access")[0]["session_token"].toString();
            ASSERT_FALSE(token.isEmpty());
            phone->send({{"relay",
                          QJsonArray{remoteControlText({{"command", "get_preset_state"}, {"session_token", token}})}}});
            ASSERT_TRUE(phoneShows(view, *phone, [&] { return !answers(view, "get_preset_state").empty(); }));
            EXPECT_EQ(callback.connected, 1);
            EXPECT_EQ(callback.commands, 2);
            EXPECT_TRUE(api.hasClient());
            ASSERT_TRUE(relayAndMark(*phone, services.rendezvous, owner, {}));
        } else {
            ASSERT_TRUE(relayAndMark(*phone, services.rendezvous, owner,
                                     c.texts.isEmpty() ? QStringList{access, access} : c.texts));
            view.read(*phone);
            EXPECT_TRUE(view.all("RemoteControl").empty());
            EXPECT_EQ(callback.commands, 0);
            if (c.texts.isEmpty()) {
                EXPECT_EQ(callback.connected, 0);
                EXPECT_FALSE(api.hasClient());
            }
        }
        std::vector<IClient::ErrorCode> expected = c.errors;
        expected.push_back(IClient::ClosedByRemote);
        std::vector<IClient::ErrorCode> errors = owner.errorsNow();
        // The transport may report that ICE failed without a network between the two ends; that is not at issue.
        errors.erase(std::remove(errors.begin(), errors.end(), IClient::NetworkError), errors.end());
        EXPECT_EQ(errors, expected);
        if (c.destroyOnly)
            channel.reset();
        else
            channel->disconnect();
        EXPECT_EQ(callback.disconnected, callback.connected);
        EXPECT_FALSE(api.hasClient());
        core::media::p2p::channel::transport::deinitialize();
    }
}

} // namespace
} // namespace p2p_channel_test
