#pragma once

// A phone streaming into a layer of a real engine root and out of its virtual camera and virtual microphone: a
// PipeWire session of its own with its pulse server and speakers (the sound engine's clock), the camera-extension
// program under a node name of its own, the web API and rendezvous stand-ins, the root's
// own web API client signed in, and the live scene's layer showing the phone's PocketStageInfo at 1280 x 720 and
// 30 frames a second. The phone itself is the webrtcbin peer of tests/support (webrtc_rendezvous_peer.py), which
// the user of this header starts with startPhone() once the stage stands, inside a private network with a veth pair
// (libnice gathers no candidate on loopback alone). Shared by the end-to-end tests (on the software and the OpenGL
// back-ends) and the phone link's timing program.
//
// Make it on the thread that runs the Qt application (a QGuiApplication), after HOME points at a folder of the
// run's own: the PipeWire session's runtime folder goes there.

#include "core/core/core.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/pocket_stage_info.h"
#include "tests/libcore/media/p2p/camera_on_pipewire.h"
#include "tests/libcore/network/p2p/rendezvous_server.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QSharedPointer>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace phone_camera {

inline QString const kPhone = QStringLiteral("0d9c2e4f-7b1a-4c3d-9e8f-5a6b7c8d9e0f");
inline QString const kChannelName = QStringLiteral("channel-phone-camera");

class PhoneOnCamera : public p2p_camera::CameraOnPipeWire
{
public:
    // extensionProgram: the camera-extension program to start. Throws std::runtime_error when a part does not come
    // up (the PipeWire session, the sign-in, the live scene's layer). Without onLayer the layer is left as it is, for
    // a test that puts the phone there through the interface; extraRules answer further web API commands.
    explicit PhoneOnCamera(QString const& extensionProgram, bool onLayer = true, QJsonArray const& extraRules = {})
        : CameraOnPipeWire(extensionProgram, "phone")
    {
        web_test::forgetSignIn();
        auto const rule = [](QString const& command, QJsonObject const& data) {
            return QJsonObject{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
        };
        QJsonArray const hosts{QJsonObject{{"type", "stun"}, {"host", "stun:10.203.0.2:3478"}}};
        QJsonArray rules{
            rule("authorize", QJsonObject{{"access_token", "TOKEN-PHONE"}}),
            rule("get_stun_hosts", QJsonObject{{"hosts", hosts}}),
            rule("create_channel", QJsonObject{{"host", rendezvous.url()}, {"channel", kChannelName}, {"number", 1}}),
            // The phone-pairing token the signed-in root keeps: a valid one, as the service hands out, so that the
            // root does not ask again.
            rule("get_auth_invite_qr",
                 QJsonObject{{"invite_token", "INVITE-PHONE"}, {"expires", "2099-01-01T00:00:00Z"}}),
        };
        for (QJsonValue const& extra : extraRules)
            rules.append(extra);
        api.setScript(rules);
        rendezvous.tellDepartures();

        root = std::make_unique<core::Core>();
        root->settings()->video()->setFps(30);
        if (!root->videoCore()->setResolutionType(core::video::resolution::Type::P720))
            throw std::runtime_error("the engine refused 720p");
        auto* const client = root->webClient();
        if (!client->pushCommand(new core::network::web::api::LoginCommand("ann@example.com", "pw")) ||
            !test_support::eventuallyRunningEvents(
                [&] { return client->status() == core::network::web::api::Client::Authorized; }, 10000))
            throw std::runtime_error("the root's web API client did not sign in");

        auto* const collection = root->videoCore()->boxCollection();
        auto* const box = collection->boxByID(collection->liveBoxID());
        layer = box ? box->activeLayer() : nullptr;
        if (!layer)
            throw std::runtime_error("the live scene has no layer");
        if (!onLayer)
            return;
        auto* const player = layer->player();
        player->playlist()->pushSource(
            QSharedPointer<core::video::source::info::PocketStageInfo>::create(QStringLiteral("Phone"), kPhone, 15));
        player->activateItem(player->playlist()->orderedIdentifiers().back());
        player->play();
    }

    ~PhoneOnCamera()
    {
        layer.clear();
        root.reset();
        web_test::forgetSignIn();
    }
    PhoneOnCamera(PhoneOnCamera const&) = delete;
    PhoneOnCamera& operator=(PhoneOnCamera const&) = delete;

    // The phone joined to the stand-in's channel; extra arguments go before its own (--mirror). Null when it did
    // not start.
    std::unique_ptr<p2p_media_test::Peer> startPhone(std::vector<std::string> arguments = {}) const
    {
        for (std::string const& argument :
             {rendezvous.url().toStdString(), kChannelName.toStdString(), kPhone.toStdString()})
            arguments.push_back(argument);
        auto peer = std::make_unique<p2p_media_test::Peer>("webrtc_rendezvous_peer.py", arguments);
        if (peer->next(std::chrono::seconds(20)).isEmpty())
            return nullptr;
        return peer;
    }

    test_support::WebApiServer api;
    test_support::RendezvousServer rendezvous;
    std::unique_ptr<core::Core> root;
    QSharedPointer<core::video::layer::ILayer> layer;
};

} // namespace phone_camera
