#pragma once

#include <memory>

namespace core::gl {

class Framebuffer;
class Functions;
class PixelBufferObject;
class Texture;

// Reads a whole texture into a pack pixel buffer, as BGRA bytes top row first, and leaves a fence on the buffer
// that tells when the bytes have arrived.
class TextureDownloader
{
public:
    TextureDownloader();
    ~TextureDownloader();

    TextureDownloader(TextureDownloader const&) = delete;
    TextureDownloader& operator=(TextureDownloader const&) = delete;

    // false for a null texture or buffer, or an empty texture.
    bool download(Texture* texture, PixelBufferObject* buffer);

private:
    Functions* const m_functions;
    std::unique_ptr<Framebuffer> m_framebuffer;
};

} // namespace core::gl
