#pragma once

// The peer-to-peer channel to one remote device, shared by every client that shows the device (the same phone in
// two scenes). As the channel's owner it passes the state and failures to every client, has each received picture
// decoded into a pooled frame (or copies it there once) that all clients show (a picture with no free frame is
// dropped, never waited for), writes received sound into every client's buffer, pulls sound for its first client, keeps
// the device's crop in the settings store ("cropped_rect") and holds the remote-control link the channel offers to the
// phone.
//
// Threads: made, connected and disconnected on the UI thread; onVideoFrame and onAudioFrame on the transport's
// threads inside the channel's lock; converted textures arrive on the render task thread; sound is pulled on the
// audio thread. Lock order: a client's reader lock (its pull), the channel's, the hub's, a client's frame lock; the
// hub never takes a client's reader lock while it holds its own, since the transport hands pulled sound over inside
// the pull.

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/media/p2p/channel/i_client.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

namespace core::network::web::service {
class IServiceHost;
}

namespace core::video {
class ICore;
}

namespace core::media::remote_control {
class IServerCallback;
}

namespace core::media::p2p {

class Client;

// What a hub takes from the engine root: the web API client for the channel, the video engine for its pools and
// upload queue (null: plain image frames), and the remote-control link that a phone listing the role "client" is
// offered (null: none).
struct HubServices
{
    core::network::web::service::IServiceHost* host = nullptr;
    core::video::ICore* videoCore = nullptr;
    std::function<std::unique_ptr<core::media::remote_control::IServerCallback>()> makeRemoteControl;
};

class Hub : public channel::IClient, public core::AppSettingsObject
{
public:
    // The settings value of the device's crop.
    static constexpr char const* kCroppedRectKey = "cropped_rect";
    // Frames of each pool in use at once.
    static constexpr unsigned long kPoolSize = 4;

    Hub(HubServices const& services, QString const& fromDeviceId, QString const& toDeviceId, int apiVersion);
    // Removes the upload queue and releases the pools and the channel; disconnect() comes first.
    ~Hub() override;
    Hub(Hub const&) = delete;
    Hub& operator=(Hub const&) = delete;

    // IClient (the channel's owner side)
    void setState(IClient::State state) override;
    void setErrorCode(IClient::ErrorCode code) override;
    void onVideoFrame(PocketStageVideoFrame const* frame) override;
    // A free pooled frame's pixels, which the picture that comes next with them fills without a copy; null when
    // every frame is held.
    uint8_t* videoFrameBuffer(int32_t width, int32_t height) override;
    void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) override;

    // AppSettingsObject
    void loadFromSettings() override;
    bool saveToSettings(bool write) override;

    // A new client gets the hub's state and, when connected, its latest picture at once; the first client pulls
    // the sound.
    void addClient(Client* client);
    void removeClient(Client* client);
    bool isEmpty() const;
    QString toDeviceId() const;

    void connect();
    void disconnect();
    void mutePlayout(bool muted);

    QRectF croppedRect() const;
    // Taken and stored at once when both its width and height are above 0, else ignored.
    void setCroppedRect(QRectF const& rect);
    static QRectF defaultCroppedRect();

    // Whether the channel is asked for the preview rate: only while every client is in preview mode.
    bool isPreviewMode() const;
    // Whether received pictures go through the render task thread into textures.
    bool usesTextures() const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::p2p
