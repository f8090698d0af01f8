#pragma once

// What the video-call session's tests over the real messaging stack share: the real web API client, messaging
// socket and messaging core against the two stand-ins, signed in as "me-1" with the contact "u7".

#include "libcore/im/core.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/video_call/session.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/webSocket/client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/media/video_call/session_recorder.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace call_test {

namespace api = core::network::web::api;
namespace ws = core::network::web_socket;

// The constructor builds no session, so a test can also hand client_ and core_ to an object of its
// own, as the hub's peer test does; such an object has to be gone before the fixture is.
class SessionFixture : public ::testing::Test
{
protected:
    SessionFixture() : manager_(&network_)
    {
        web_test::forgetSignIn();
        web_test::quickMessagingSocket();
        // The answers are in place before the client that will ask for them exists.
        script();
        client_ = std::make_unique<api::Client>(&manager_);
        socket_ = std::make_unique<ws::Client>(client_.get(), false);
        core_ = std::make_unique<core::im::Core>(client_.get(), socket_.get());
        // With core_ as the context object the connection ends with it, so the lambda cannot run
        // on a fixture that is going away. Every contact and either state counts.
        QObject::connect(core_.get(), &core::im::Core::contactOnlineChanged, core_.get(),
                         [this](int, bool) { ++presence_; });
    }
    ~SessionFixture() override
    {
        // Users go before what they point to: the session, then the core, the socket and the
        // client. Resetting them here, not leaving it to the members' own destruction, puts
        // deinitialize() after the last of them.
        session_.reset();
        core_.reset();
        socket_.reset();
        client_.reset();
        // The filter is not a member, so one set by a test would otherwise last into the next.
        core::network::web::setDelayFilter({});
        core::media::p2p::channel::transport::deinitialize();
    }

    // The web API's answers: the test's own rules first, then the standing ones.
    void script(QJsonArray const& extra = {})
    {
        QJsonArray rules = extra;
        QJsonObject const me{{"contact_id", 1}, {"user_id", "me-1"}, {"username", "ann"}, {"status", "linked"}};
        QJsonObject const peer{{"contact_id", 7},
                               {"user_id", kPeer},
                               {"username", "b"},
                               {"status", "linked"},
                               {"im", QJsonObject{{"channel", "chat-7"}, {"last_message_id", "0"}}}};
        rules.append(rule("authorize", success(QJsonObject{{"access_token", "TOKEN-CALL"}})));
        rules.append(rule("ws_authorize", success(QJsonObject{{"url", messaging_.url()}, {"cookie", "COOKIE-CALL"}})));
        rules.append(
            rule("get_contact_list",
                 success(QJsonObject{{"revision", 1}, {"my_contact", me}, {"contact_list", QJsonArray{peer}}})));
        // stunHosts_ is copied in here: a test that changes it has to call script() again for the
        // change to be served.
        rules.append(rule("get_stun_hosts", success(QJsonObject{{"hosts", stunHosts_}})));
        // sentCommands() looks for this same channel.
        rules.append(rule("create_video_call", success(QJsonObject{{"channel", kChannel}})));
        api_.setScript(rules);
    }

    bool signIn()
    {
        if (!client_->pushCommand(new api::LoginCommand("ann@example.com", "pw")))
            return false;
        // Both are awaited because the client's authorization alone does not show that the core is
        // ready.
        return test_support::eventuallyRunningEvents(
            [&] { return client_->status() == api::Client::Authorized && core_->getStatus() == 1; }, 10000);
    }

    video_call::Session& makeSession()
    {
        // The new session is built before the one it replaces is destroyed, and a reference
        // returned earlier then dangles. Both report to the same recorder_ and timers_.
        session_ =
            std::make_unique<video_call::Session>(client_.get(), core_.get(), &recorder_, false, timers_.factory());
        return *session_;
    }

    // Pushes the frames, then a presence report, and waits for that report: the socket keeps the order, so the
    // frames before it have been handled.
    bool push(QJsonArray const& frames)
    {
        QJsonArray actions;
        for (auto const& frame : frames)
            actions.append(QJsonObject{{"send", frame}});
        actions.append(
            QJsonObject{{"send", QJsonObject{{"command", "contact_status"},
                                             {"data", QJsonObject{{"user_id", "marker"}, {"status", "online"}}}}}});
        // Read before the frames are handed over, so the marker's report always counts as new:
        // from 1, the wait ends at 2. A presence change caused by the frames themselves would end
        // it early.
        int const before = presence_;
        messaging_.act(actions);
        return test_support::eventuallyRunningEvents([&] { return presence_ > before; });
    }

    // The frames the socket sent after its authorization.
    std::vector<QJsonObject> sentFrames(QString const& command = QString()) const
    {
        std::vector<QJsonObject> frames;
        for (auto const& event : messaging_.events("text")) {
            QJsonObject const object = QJsonDocument::fromJson(event.text().toUtf8()).object();
            QString const word = object.value("command").toString();
            // An empty command takes every frame but the authorization; text that is no JSON
            // object then comes back as an empty object.
            if (word != "authorization" && (command.isEmpty() || word == command))
                frames.push_back(object);
        }
        return frames;
    }
    // The in-channel commands of one type the session sent on the channel.
    std::vector<QJsonObject> sentCommands(QString const& type) const
    {
        std::vector<QJsonObject> commands;
        for (QJsonObject const& frame : sentFrames("channel_message")) {
            QJsonObject const data = frame.value("data").toObject();
            // The command is JSON inside a string of the frame's JSON, hence the second parse; the
            // inner object is what is returned.
            QJsonObject const command = QJsonDocument::fromJson(data.value("message").toString().toUtf8()).object();
            if (data.value("channel").toString() == kChannel && command.value("type").toString() == type)
                commands.push_back(command);
        }
        return commands;
    }
    // The count runs over everything sent so far, so waiting for a second frame of a kind takes a
    // count of 2, not another wait for 1.
    bool waitSent(QString const& command, std::size_t count = 1, int timeoutMs = 10000)
    {
        return test_support::eventuallyRunningEvents([&] { return sentFrames(command).size() >= count; }, timeoutMs);
    }
    bool waitCommand(QString const& type, std::size_t count = 1, int timeoutMs = 10000)
    {
        return test_support::eventuallyRunningEvents([&] { return sentCommands(type).size() >= count; }, timeoutMs);
    }
    std::vector<QString> apiCommands() const
    {
        std::vector<QString> words;
        for (auto const& request : api_.requests()) {
            QString const word = request.command();
            // Only the calls that belong to setting up a video call are kept, so sign-in requests
            // do not disturb a comparison of their sequence.
            if (word == "get_stun_hosts" || word == "create_video_call")
                words.push_back(word);
        }
        return words;
    }

    test_support::WebApiServer api_;
    test_support::MessagingServer messaging_;
    QJsonArray stunHosts_{
        QJsonObject{{"type", "stun"}, {"host", "stun:127.0.0.1:3478"}},
        QJsonObject{{"type", "turn"}, {"host", "turn:127.0.0.1:3478"}, {"user", "turn-user"}, {"pwd", kTurnSecret}}};
    // Declared before manager_, which is given its address on construction.
    core::settings::Network network_;
    core::network::Manager manager_;
    std::unique_ptr<api::Client> client_;
    std::unique_ptr<ws::Client> socket_;
    std::unique_ptr<core::im::Core> core_;
    int presence_ = 0;
    RecordingClient recorder_;
    ManualTimers timers_;
    std::unique_ptr<video_call::Session> session_;
};

} // namespace call_test
