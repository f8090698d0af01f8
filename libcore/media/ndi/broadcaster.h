#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

namespace core::media {
class ImageSample;
}

namespace core::video {
class ICore;
class ICustomVideoRender;
} // namespace core::video

namespace core::audio {
class ICore;
class ICustomAudioRender;
} // namespace core::audio

namespace core::media::ndi {

// The program's picture and mix as one NDI source. While started it is a custom renderer of the video engine and
// of the audio engine and sends each composed frame and each mixed block on the thread that hands it over; there
// is no sending thread of its own. Nothing is sent while no receiver is connected; the viewers shown are half the
// runtime's connections, rounded up (a receiver takes two, one for pictures and one for sound).
//
// Threads: start and stop on the UI thread, pictures on the video thread, sound on the mixing thread. The send
// instance is shared: each send takes a reference to it under the mutex and calls the runtime with the mutex
// released, so a picture send that waits for the runtime's network thread never holds up the sound. A stop takes
// the instance out under the mutex; the last reference (normally the stop's own, once the engines have let go of
// the renderers) flushes and destroys it with no lock held, never under a send. The started flag, the viewers
// and the video start time (read by the mixing thread) are atomics; the other time bases belong to the thread
// that sends them. The engines are never called with the mutex held.
class Broadcaster : public QObject
{
    Q_OBJECT

public:
    struct ServerInfo
    {
        QString name;
    };

    // The engines are not owned and must outlive the output; either may be null (nothing of it is then sent).
    Broadcaster(video::ICore* videoCore, audio::ICore* audioCore, QObject* parent = nullptr);
    // Stops a running output first.
    ~Broadcaster() override;

    // Nothing happens while started; a failed start emits only errorBeginningBroadcasting.
    void startBroadcast(ServerInfo const& info);
    void stopBroadcast();
    bool isStarted() const;
    int connectionsCount() const;

    // What the renderers do with a frame and a block: whether it was sent.
    bool sendVideo(std::shared_ptr<ImageSample> const& frame);
    bool sendAudio(float const* samples, unsigned int frames, long long timestamp);

    video::ICustomVideoRender* videoRenderer() const;
    audio::ICustomAudioRender* audioRenderer() const;

signals:
    void broadcastingBegins(core::media::ndi::Broadcaster::ServerInfo const& settings);
    void broadcastingEnds(core::media::ndi::Broadcaster::ServerInfo const& settings);
    void errorBeginningBroadcasting(core::media::ndi::Broadcaster::ServerInfo const& settings);
    void connectionsCountChanged(int currentConnectionsCount);
    void error();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The connection metadata every receiver gets: the product element with that company and version.
QString productMetadata(QString const& company, QString const& version);

} // namespace core::media::ndi

Q_DECLARE_METATYPE(core::media::ndi::Broadcaster::ServerInfo)
