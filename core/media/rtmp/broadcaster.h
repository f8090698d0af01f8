#pragma once

#include "libcore/settings/encoder.h"

#include <QObject>

#include <memory>

class QSize;

namespace core::media::rtmp {

class SampleStealer;
class ServerInfo;

// Everything between the composed picture and the RTMP servers: the two encoders (the codec layer's H.264 and AAC
// encoders), the packet factory and one network stream per connected server, and a thread of its own on which
// packets are built and written.
//
// Threads: the public operations run on the UI thread and return at once. Each connection to a server, with its
// RTMP handshake, runs on a connecting thread of its own (made by addServer, joined by a later addServer or the end),
// which waits on the server for up to 5 s a read and reports the outcome; the connected stream is then handed to the
// broadcaster thread. Raw frames and sound arrive from the video and audio threads through the sample stealer and
// are encoded there; encoded samples are posted to the broadcaster thread, which turns them into packets and writes
// them to every connected server, each with its own timestamp offsets. No packet is built or written on the video
// or audio thread, and no socket is touched on the UI thread.
//
// Lock order: the encoder lock may be held while the streams lock is taken, never the other way round (encoded
// sound is delivered from inside the AAC encoder's call, under the encoder lock; encoded pictures come from the
// H.264 encoder's thread). Neither is held across a network write or a connection: the thread writes from a
// snapshot of the connected servers taken when the sample was posted, and a connecting thread holds no lock while it
// waits. Nor is the encoder lock held while an encoder ends: a stop or a restart takes the encoders out under it and
// destroys them (joining the H.264 encoder's thread) after; a deliberate stop (the last server removed, the end)
// hands them to the broadcaster thread instead, which has them code what they still hold and destroys them. Each
// pair of encoders has a sink lock of its own, taken last and held for no more than posting a sample.
class Broadcaster : public QObject
{
    Q_OBJECT

public:
    Broadcaster();
    // Stops the thread: connections still being made are ended; servers still connected get what is queued and what
    // the encoders still hold, then are closed, all within a second (a server that reads nothing is cut off then).
    ~Broadcaster() override;

    Broadcaster(Broadcaster const&) = delete;
    Broadcaster& operator=(Broadcaster const&) = delete;

    // Starts connecting to the server on a thread of its own and returns; broadcastingBegins follows (from the
    // broadcaster thread) once it is connected, or errorBeginningBroadcasting and broadcastingEnds (from the
    // connecting thread) when it cannot be. Nothing when the server is connected or connecting already.
    void addServer(ServerInfo const& server);
    // Drops the server; broadcastingEnds follows once the packets queued for it are handled. A server still
    // connecting is given up at once: its connection ends and broadcastingEnds comes before this returns. Removing
    // the last server stops the encoders and starts the timeline again at 0 for the next one; what they still hold
    // (the H.264 look-ahead, the last sound) is coded on the broadcaster thread and written to that server before its
    // stream closes. A server removed while others go on gets none of that.
    void removeServer(ServerInfo const& server);
    // Video bit rate in kbit/s, frame size, frame rate and the AAC options (bit rate in kbit/s). Any change
    // restarts both encoders and sends new metadata to the connected servers; the same values again do nothing.
    void setOptions(unsigned int videoBitrate, QSize const& size, unsigned int fps,
                    core::media::encoder::AACEncoderOptions const& audio);
    // Pausing stops the flow at the stealer; resuming continues the timeline without a gap. Ignored while no
    // server is connected.
    void setPauseStreaming(bool pause);
    // True while the broadcast is NOT paused: the broadcast manager's isStreamingEnabled passes it on as it is.
    bool isStreamingPaused() const;
    // Encoders running and not paused: the stealer takes frames and sound only then. Any thread.
    bool isGrabbing() const;
    SampleStealer* getSampleStealer();

signals:
    void error();
    void errorBeginningBroadcasting(core::media::rtmp::ServerInfo const& server);
    void broadcastingBegins(core::media::rtmp::ServerInfo const& server);
    void broadcastingEnds(core::media::rtmp::ServerInfo const& server);
    // Media time, in ms, between the newest encoded sample posted to the thread and the one it is writing.
    void queueLengthChanged(unsigned long long timeMs);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::rtmp
