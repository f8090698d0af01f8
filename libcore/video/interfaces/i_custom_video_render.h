#pragma once

#include <memory>

namespace core::media {
class ImageSample;
}

namespace core::video {

// An output that takes each composed frame itself, after the sample sender's consumers (NDI, the call and phone
// hubs, the full-screen call window). Both operations are called on the video thread with the engine's renderer
// lock held: a renderer never registers or deletes renderers from inside them.
class ICustomVideoRender
{
public:
    virtual ~ICustomVideoRender() = default;

    // The very frame the engine composed; the result is the renderer's own business.
    virtual bool render(std::shared_ptr<media::ImageSample> const& frame) = 0;
    // Only active renderers are called.
    virtual bool isActive() const = 0;
};

} // namespace core::video
