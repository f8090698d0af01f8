#pragma once

#include "libcore/media/p2p/channel/pocket_stage.h"

#include <cstdint>

namespace core::media::p2p::channel {

// The owner of a peer-to-peer channel (the phone hub): told the channel's state and failures, and handed the
// pictures and sound that arrive.
//
// Threads: setState and setErrorCode on the thread that owns the channel (the UI thread), but setState(Connecting)
// and setState(Disconnecting)/setState(Disconnected) come from connect() and disconnect(), on the caller's thread.
// onVideoFrame, videoFrameBuffer and onAudioFrame on the transport's threads, under the channel's mutex; the frame
// and the samples are valid for the call only, except pixels in a buffer that videoFrameBuffer gave. Lock order: the
// channel's mutex, then the owner's own.
class IClient
{
public:
    enum State : int32_t
    {
        Idle = 0,          // not connected yet
        Connecting = 1,    // connect() was called; signalling and ICE under way
        Connected = 2,     // the transport reported ICE connected
        Disconnecting = 3, // disconnect() is tearing the channel down
        Disconnected = 4,  // torn down
    };

    enum ErrorCode : int32_t
    {
        NoError = 0,
        SystemError = 1,
        InvalidFormat = 2,
        NetworkError = 3,
        AccessDenied = 4,
        CyclicConnection = 5,
        ChannelExpired = 6,
        ClosedByRemote = 7,
        NoSecondDevice = 8,
        RemoteLost = 9,
        DeviceLimitExceeded = 10,
        SocketFailed = 11,
    };

    virtual ~IClient() = default;
    virtual void setState(IClient::State state) = 0;
    virtual void setErrorCode(IClient::ErrorCode code) = 0;
    virtual void onVideoFrame(PocketStageVideoFrame const* frame) = 0;
    // A buffer of the owner's own for the next picture, width x height 32-bit BGRA with rows packed, that the
    // transport decodes into before it hands that picture to onVideoFrame; null: the transport's.
    virtual uint8_t* videoFrameBuffer(int32_t /*width*/, int32_t /*height*/) { return nullptr; }
    // Interleaved 32-bit float samples, `frames` frames of `channels` channels at `sampleRate`.
    virtual void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) = 0;
};

} // namespace core::media::p2p::channel
