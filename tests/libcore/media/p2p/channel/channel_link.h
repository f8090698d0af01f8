#pragma once

// What the channel's tests share: the web API stand-in answering the sign-in, get_stun_hosts and create_channel,
// the rendezvous stand-in the answer names, the real web API client signed in, the channel's owner that keeps
// what it is told, and the phone: the webrtcbin peer of tests/support joined to the same rendezvous channel.

#include "libcore/media/p2p/channel/channel.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/service/i_service_host.h"
#include "libcore/settings/network.h"
#include "tests/libcore/media/p2p/transport/webrtc_peer_process.h"
#include "tests/libcore/network/p2p/rendezvous_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace p2p_channel_test {

namespace api = core::network::web::api;
using core::media::p2p::channel::IClient;

inline QString const kChannelName = QStringLiteral("channel-phone");
inline QString const kDesktop = QStringLiteral("desktop-1");
inline QString const kPhone = QStringLiteral("6f1c2d3e-4a5b-4c6d-8e9f-0a1b2c3d4e5f");
inline QString const kTurnUser = QStringLiteral("turn-user-5d1a");
inline QString const kTurnPassword = QStringLiteral("TURN-SECRET-9c4e");
constexpr int kPatienceMs = 30000;

inline QString compact(QJsonObject const& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// An in-channel command's text as a peer sends it.
inline QString commandText(QString const& type, QJsonObject const& data)
{
    return compact({{"type", type}, {"data", data}});
}

// The channel's owner: every state and error it was told, the pictures' counters and times and the sound's left
// channel, and whatever reached it once it was told Disconnected.
class Owner : public IClient
{
public:
    void setState(IClient::State state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
    }
    void setErrorCode(IClient::ErrorCode code) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            errors.push_back(code);
        }
        if (onError)
            onError();
    }
    void onVideoFrame(PocketStageVideoFrame const* frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        noteLate();
        size = QSize(frame->width, frame->height);
        if (frame->format == PocketStageVideoFormatBGRA && frame->byteCount == frame->width * frame->height * 4 &&
            frame->width >= p2p_media_test::Bits * p2p_media_test::Block && frame->height >= p2p_media_test::Block)
            counters.push_back(p2p_media_test::readCounter(frame->pixels, frame->width));
        frameMs.push_back(frame->timestampNs / 1000000);
    }
    void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        noteLate();
        audioChannels = channels;
        rate = sampleRate;
        for (unsigned i = 0; i < frames; ++i)
            sound.push_back(int16_t(std::lround(samples[std::size_t(i) * channels] * 32767.0f)));
    }

    std::vector<IClient::State> statesNow()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }
    std::vector<IClient::ErrorCode> errorsNow()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors;
    }
    bool hasState(IClient::State state)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    bool hasError(IClient::ErrorCode code)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(errors.begin(), errors.end(), code) != errors.end();
    }

    // Run after each error is noted: an owner that tears the channel down at once, as the phone source does.
    std::function<void()> onError;
    std::mutex mutex;
    std::vector<IClient::State> states;
    std::vector<IClient::ErrorCode> errors;
    QSize size;
    std::vector<unsigned> counters;
    std::vector<int64_t> frameMs;
    std::vector<int16_t> sound;
    unsigned audioChannels = 0;
    unsigned rate = 0;
    // Pictures and sound handed over once Disconnecting or Disconnected was told.
    int late = 0;

private:
    void noteLate()
    {
        if (!states.empty() && (states.back() == IClient::Disconnecting || states.back() == IClient::Disconnected))
            ++late;
    }
};

// The engine root's part the channel takes: the web API client.
class Host : public core::network::web::service::IServiceHost
{
public:
    explicit Host(api::Client* client) : client_(client) {}
    api::Client* webClient() override { return client_; }
    core::network::web::notification::Client* notificationClient() override { return nullptr; }
    QSize streamFrameSize() const override { return {}; }

private:
    api::Client* client_;
};

// The web API stand-in, the rendezvous stand-in its create_channel names, and the web API client over them.
class Services
{
public:
    Services()
    {
        web_test::forgetSignIn();
        auto const rule = [](QString const& command, QJsonObject const& data) {
            return QJsonObject{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
        };
        QJsonArray const hosts{
            QJsonObject{{"type", "stun"}, {"host", "stun:10.203.0.2:3478"}},
            QJsonObject{
                {"type", "turn"}, {"host", "turn:10.203.0.2:3478"}, {"user", kTurnUser}, {"pwd", kTurnPassword}}};
        api.setScript(QJsonArray{
            rule("authorize", QJsonObject{{"access_token", "TOKEN-P2P"}}),
            rule("get_stun_hosts", QJsonObject{{"hosts", hosts}}),
            rule("create_channel", QJsonObject{{"host", rendezvous.url()}, {"channel", kChannelName}, {"number", 1}}),
        });
        client = std::make_unique<api::Client>(&manager);
        host = Host(client.get());
        rendezvous.tellDepartures();
    }
    ~Services() { web_test::forgetSignIn(); }

    bool signIn()
    {
        if (!client->pushCommand(new api::LoginCommand("ann@example.com", "pw")))
            return false;
        return test_support::eventuallyRunningEvents([&] { return client->status() == api::Client::Authorized; },
                                                     10000);
    }

    // The requests' command words, in order.
    std::vector<QString> commands() const
    {
        std::vector<QString> words;
        for (auto const& request : api.requests())
            words.push_back(request.command());
        return words;
    }

    test_support::WebApiServer api;
    test_support::RendezvousServer rendezvous;
    core::settings::Network network;
    core::network::Manager manager{&network};
    std::unique_ptr<api::Client> client;
    Host host{nullptr};
};

// The phone's lines read so far.
struct PhoneView
{
    bool joined = false;
    bool iceConnected = false;
    QString disconnectStatus;
    std::vector<QJsonObject> commands;

    void read(p2p_media_test::Peer& peer)
    {
        for (QJsonObject message = peer.next(std::chrono::milliseconds(0)); !message.isEmpty();
             message = peer.next(std::chrono::milliseconds(0))) {
            QString const road = message["rendezvous"].toString();
            if (road == "joined")
                joined = true;
            else if (road == "disconnect")
                disconnectStatus = message["status"].toString();
            else if (message.contains("command"))
                commands.push_back(message["command"].toObject());
            else if (message.contains("ice"))
                iceConnected = iceConnected || message["ice"] == "connected" || message["ice"] == "completed";
        }
    }

    std::vector<QJsonObject> all(QString const& type) const
    {
        std::vector<QJsonObject> found;
        for (QJsonObject const& command : commands) {
            if (command["type"] == type)
                found.push_back(command);
        }
        return found;
    }
};

// Reads the phone's lines, running the events, until what the test waits for is among them; false after the time.
template <typename Condition> bool phoneShows(PhoneView& view, p2p_media_test::Peer& phone, Condition condition)
{
    return test_support::eventuallyRunningEvents(
        [&] {
            view.read(phone);
            return condition();
        },
        kPatienceMs);
}

// The phone: the webrtcbin peer joined to the stand-in's channel as kPhone. ready is the Ready's data it sends once
// the desktop joined (empty: its own, with the role "client"), or "none".
inline std::unique_ptr<p2p_media_test::Peer> startPhone(Services const& services, std::string const& ready = {})
{
    std::vector<std::string> arguments{services.rendezvous.url().toStdString(), kChannelName.toStdString(),
                                       kPhone.toStdString()};
    if (!ready.empty())
        arguments.push_back(ready);
    auto peer = std::make_unique<p2p_media_test::Peer>("webrtc_rendezvous_peer.py", arguments);
    if (peer->next(std::chrono::seconds(20)).isEmpty()) {
        ADD_FAILURE() << "the phone did not start";
        return nullptr;
    }
    return peer;
}

inline std::string readyData(QString const& device, int version, QJsonArray const& roles = {})
{
    QJsonObject data{{"device_id", device}, {"version", version}};
    if (!roles.isEmpty())
        data.insert("remote_control_support", roles);
    return compact(data).toStdString();
}

// How many text frames the phone has sent the rendezvous service.
inline std::size_t phoneFrames(test_support::RendezvousServer const& server)
{
    std::size_t count = 0;
    for (auto const& event : server.frames()) {
        if (event.device == kPhone)
            ++count;
    }
    return count;
}

// The phone relays the texts; once the service has them all, it ends the desktop's connection with "user_closed",
// so that the owner's ClosedByRemote tells that the desktop has handled everything that came before it. What the
// desktop answers may still be on its way to the phone then, and is cut off by the mark: answered, when given,
// waits for the answers the caller expects before the mark goes out (false when they do not come).
inline bool relayAndMark(p2p_media_test::Peer& phone, test_support::RendezvousServer& server, Owner& owner,
                         QStringList const& texts, std::function<bool()> const& answered = {})
{
    std::size_t const before = phoneFrames(server);
    if (!texts.isEmpty())
        phone.send({{"relay", QJsonArray::fromStringList(texts)}});
    if (!server.waitFor([&](auto const&) { return phoneFrames(server) >= before + std::size_t(texts.size()); },
                        kPatienceMs))
        return false;
    if (answered && !answered())
        return false;
    server.act(kDesktop, QJsonArray{QJsonObject{{"disconnect", "user_closed"}}});
    return test_support::eventuallyRunningEvents([&] { return owner.hasError(IClient::ClosedByRemote); }, kPatienceMs);
}

} // namespace p2p_channel_test
