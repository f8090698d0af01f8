#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <memory>

class QColor;
class QPoint;

namespace platform::metal {
class Buffer;
}

namespace core::media {
class ITexture;
}

namespace core::video::metal {

class CommandQueue;
class RenderContext;

// Reads one pixel of a texture of the back-end, synchronously, for the colour pickers.
//
// Threads: one at a time; getPixel blocks the caller until the GPU has copied the pixel.
class PixelDownloader : public render::IPixelDownloader
{
public:
    explicit PixelDownloader(RenderContext* context);
    ~PixelDownloader() override;

    PixelDownloader(PixelDownloader const&) = delete;
    PixelDownloader& operator=(PixelDownloader const&) = delete;

    // The pixel as stored (premultiplied); opaque black for a texture that is not a BGRA8 one of the back-end, a
    // point outside it, or a copy that failed or did not finish within seconds.
    QColor getPixel(QPoint const& point, media::ITexture* texture) override;

private:
    std::shared_ptr<CommandQueue> const m_queue;
    // Four bytes of staging memory, made on first use.
    std::shared_ptr<platform::metal::Buffer> m_staging;
};

} // namespace core::video::metal
