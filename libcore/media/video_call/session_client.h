#pragma once

// What a video call's session reports to its owner, and the states it goes through.

#include "libcore/media/p2p/channel/pocket_stage.h"

namespace core::media::video_call {

// The numbers are what the owner is told through setState.
enum State : int
{
    Idle = 0,          // no call
    Connecting = 1,    // the call is being set up
    Connected = 2,     // the transport reports ICE connected: media flows
    Disconnecting = 3, // tear-down in progress
    Disconnected = 4,  // the call is over
};

// The owner of one Session. setState comes with the session's lock held; setStatusCode without it. The frame and
// sound callbacks come on the transport's threads (onAudioFrame also on the thread that calls readAudio), so they
// must be thread-safe.
class ISessionClient
{
public:
    virtual ~ISessionClient() = default;
    virtual void setState(int state) = 0;
    // Why the call ends: 1 to 8 (see Session); reported once.
    virtual void setStatusCode(int code) = 0;
    virtual void onVideoFrame(PocketStageVideoFrame const* frame) = 0;
    // Interleaved stereo floats, frames of them.
    virtual void onAudioFrame(float const* samples, unsigned frames, unsigned channels, unsigned sampleRate) = 0;
};

} // namespace core::media::video_call
