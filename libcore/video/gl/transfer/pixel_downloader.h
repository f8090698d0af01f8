#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <memory>

class QColor;
class QPoint;

namespace core::media {
class ITexture;
}

namespace core::gl {

class Framebuffer;
class Functions;
class PixelBufferObject;

// Reads single pixels of a texture, for colour pickers.
class PixelDownloader : public video::render::IPixelDownloader
{
public:
    // Without a framebuffer it makes one of its own; one that is given must outlive the downloader.
    explicit PixelDownloader(Framebuffer* framebuffer = nullptr);
    ~PixelDownloader() override;

    PixelDownloader(PixelDownloader const&) = delete;
    PixelDownloader& operator=(PixelDownloader const&) = delete;

    // The colour of that pixel (x from the left, y from the top row); opaque black for a null texture or a point
    // outside it.
    QColor getPixel(QPoint const& point, media::ITexture* texture) override;

private:
    Functions* const m_functions;
    Framebuffer* m_framebuffer;
    bool const m_ownsFramebuffer;
    std::unique_ptr<PixelBufferObject> const m_buffer;
};

} // namespace core::gl
