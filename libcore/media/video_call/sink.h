#pragma once

#include "libcore/media/video_call/session_client.h"

#include <memory>

namespace core::media {
class IVideoSample;
class ImageSample;
} // namespace core::media

namespace core::media::video_call {

// What a call's Hub reports to its owner. setState and setStatusCode come on the UI thread; the samples on the
// transport's thread or, when the interface renders on the GPU, on the render task thread, with the hub's lock
// held (the order is the hub's lock, then the sink's).
class ISink
{
public:
    virtual ~ISink() = default;
    virtual void setState(State state) = 0;
    virtual void setStatusCode(int code) = 0;
    // The peer's latest picture: a texture sample on the GPU path, else the CPU image itself.
    virtual void setVideoSample(std::shared_ptr<IVideoSample> const& sample) = 0;
    // Whether the sink wants the CPU image of each picture as well (on the GPU path).
    virtual bool needImageSample() = 0;
    virtual void setImageSample(std::shared_ptr<ImageSample> const& sample) = 0;
};

} // namespace core::media::video_call
