#pragma once

// Objects a back-end's factory makes whose operations the back-ends define for themselves.

#include "libcore/video/transition/type.h"

#include <memory>

class QRect;

namespace core::media {
class IVideoSample;
}

namespace core::video::render {

// Reads samples back into images.
class IImageDownloader
{
public:
    virtual ~IImageDownloader() = default;
};

// Reads one pixel of a texture.
class IPixelDownloader
{
public:
    virtual ~IPixelDownloader() = default;
};

// Turns a QImage or an image file into a sample.
class IImageUploader
{
public:
    virtual ~IImageUploader() = default;
};

class IBlurPainter
{
public:
    virtual ~IBlurPainter() = default;
};

// Draws a layer with its transform, crop and keying on the GPU.
class IGpuLayerTransform
{
public:
    virtual ~IGpuLayerTransform() = default;
};

// Draws a scene transition of the given type between two samples into the target at a progress of 0 to 1.
class ITransitionRenderer
{
public:
    virtual ~ITransitionRenderer() = default;
    virtual void run(transition::Type type, std::shared_ptr<media::IVideoSample> const& target, QRect const& rect,
                     std::shared_ptr<media::IVideoSample> const& first,
                     std::shared_ptr<media::IVideoSample> const& second, double progress) = 0;
};

} // namespace core::video::render
