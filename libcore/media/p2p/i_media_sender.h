#pragma once

#include "libcore/media/p2p/channel/pocket_stage.h"

namespace core::media::p2p {

// Where a sender hands the frames it converted for the peer-to-peer transport: a video call's session, which
// passes them on only while the call is connected. Called on the sender's thread.
class IMediaSender
{
public:
    virtual ~IMediaSender() = default;
    virtual void sendAudio(PocketStageAudioFrame const* frame) = 0;
    virtual void sendVideo(PocketStageVideoFrame const* frame) = 0;
};

} // namespace core::media::p2p
