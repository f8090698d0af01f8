#pragma once

#include "libcore/media/p2p/channel/pocket_stage.h"

namespace core::media::p2p {

// Where a Sender hands the frames it sends, on its sending thread only: the records and what they point at are the
// sender's and valid for the call alone.
class IMediaSender
{
public:
    virtual ~IMediaSender() = default;
    virtual void sendAudio(PocketStageAudioFrame const* frame) = 0;
    virtual void sendVideo(PocketStageVideoFrame const* frame) = 0;
};

} // namespace core::media::p2p
