#pragma once

// What the video-call session's tests share: the real web API client, messaging socket and messaging core against
// the two stand-ins, signed in as "me-1" with the contact "u7", a client of the session that records what it is
// told, and reply timers the test fires itself.

#include "libcore/im/core.h"
#include "libcore/media/p2p/channel/transport.h"
#include "libcore/media/video_call/session.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/network/webSocket/client.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"

#include <QFile>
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
namespace video_call = core::media::video_call;

inline QString const kChannel = QStringLiteral("call-chan-1");
inline QString const kPeer = QStringLiteral("u7");
inline QString const kTurnSecret = QStringLiteral("TURN-SECRET-9f3");

inline QJsonObject success(QJsonValue const& data = QJsonObject())
{
    return {{"status", "success"}, {"data", data}};
}

inline QJsonObject rule(QString const& command, QJsonObject const& result)
{
    return {{"command", command}, {"result", result}};
}

inline QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

inline QString commandText(QString const& type, QJsonObject const& data)
{
    return compact({{"type", type}, {"data", data}});
}

inline QString readyText(QJsonValue const& version, QString const& device = QStringLiteral("b-device"))
{
    QJsonObject data{{"device_id", device}};
    if (!version.isUndefined())
        data.insert("version", version);
    return commandText("Ready", data);
}

// The push of a message another member sent on the channel.
inline QJsonObject channelMessage(QString const& text, QString const& from = kPeer, QString const& channel = kChannel)
{
    return {{"command", "channel_message"},
            {"data", QJsonObject{{"id", ""},
                                 {"time", "2026-06-01T10:00:00Z"},
                                 {"message", text},
                                 {"channel", channel},
                                 {"from", QJsonObject{{"user_id", from}}}}}};
}

inline QJsonObject channelLeft(QString const& reason, QString const& user = kPeer)
{
    return {{"command", "channel_left"},
            {"data", QJsonObject{{"channel", kChannel}, {"user_id", user}, {"reason", reason}}}};
}

// What the session tells its client; the frames come on the transport's threads.
class RecordingClient : public video_call::ISessionClient
{
public:
    void setState(int state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    void setStatusCode(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(code);
    }
    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++pictures;
        width = frame->width;
        height = frame->height;
        if (onPicture)
            onPicture(frame);
    }
    void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        audioChannels = channels;
        audioRate = sampleRate;
        for (unsigned i = 0; i < frames; ++i)
            sound.push_back(samples[i * channels]);
    }

    std::vector<int> statesSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    std::vector<int> codesSoFar()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes;
    }

    std::mutex mutex;
    std::vector<int> states;
    std::vector<int> codes;
    int pictures = 0;
    int width = 0;
    int height = 0;
    unsigned audioChannels = 0;
    unsigned audioRate = 0;
    std::vector<float> sound;
    // Called under the mutex with each picture.
    std::function<void(PocketStageVideoFrame const*)> onPicture;
};

// Reply timers that expire only when the test says so.
class ManualTimers
{
public:
    class Timer : public video_call::IReplyTimer
    {
    public:
        explicit Timer(ManualTimers* owner) : owner_(owner) {}
        void start(int milliseconds, std::function<void()> onTimeout) override
        {
            owner_->period = milliseconds;
            owner_->running = true;
            owner_->onTimeout = std::move(onTimeout);
        }
        void stop() override { owner_->running = false; }
        ~Timer() override
        {
            owner_->running = false;
            owner_->onTimeout = nullptr;
        }

    private:
        ManualTimers* owner_;
    };

    video_call::ReplyTimerFactory factory()
    {
        return [this] {
            ++made;
            return std::make_unique<Timer>(this);
        };
    }
    // One period passes: a running timer expires.
    void expire()
    {
        if (running && onTimeout)
            onTimeout();
    }

    int made = 0;
    int period = 0;
    bool running = false;
    std::function<void()> onTimeout;
};

class SessionFixture : public ::testing::Test
{
protected:
    SessionFixture() : manager_(&network_)
    {
        web_test::forgetSignIn();
        removeHistory();
        core::network::web::setDelayFilter([](char const* what, int ms) {
            std::string const name(what);
            if (name == "messaging back-off")
                return 20;
            if (name == "messaging ping")
                return 1 << 30;
            return ms;
        });
        script();
        client_ = std::make_unique<api::Client>(&manager_);
        socket_ = std::make_unique<ws::Client>(client_.get(), false);
        core_ = std::make_unique<core::im::Core>(client_.get(), socket_.get());
        QObject::connect(core_.get(), &core::im::Core::contactOnlineChanged, core_.get(),
                         [this](int, bool) { ++presence_; });
    }
    ~SessionFixture() override
    {
        session_.reset();
        core_.reset();
        socket_.reset();
        client_.reset();
        core::network::web::setDelayFilter({});
        core::media::p2p::channel::transport::deinitialize();
        removeHistory();
    }

    static void removeHistory()
    {
        for (char const* suffix : {"", "-journal", ".damaged"})
            QFile::remove(core::misc::messageDatabasePath() + suffix);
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
        rules.append(rule("get_stun_hosts", success(QJsonObject{{"hosts", stunHosts_}})));
        rules.append(rule("create_video_call", success(QJsonObject{{"channel", kChannel}})));
        api_.setScript(rules);
    }

    bool signIn()
    {
        if (!client_->pushCommand(new api::LoginCommand("ann@example.com", "pw")))
            return false;
        return test_support::eventuallyRunningEvents(
            [&] { return client_->status() == api::Client::Authorized && core_->getStatus() == 1; }, 10000);
    }

    video_call::Session& makeSession()
    {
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
            QJsonObject const command = QJsonDocument::fromJson(data.value("message").toString().toUtf8()).object();
            if (data.value("channel").toString() == kChannel && command.value("type").toString() == type)
                commands.push_back(command);
        }
        return commands;
    }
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
