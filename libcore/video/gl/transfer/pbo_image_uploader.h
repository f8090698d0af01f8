#pragma once

#include "libcore/video/gl/transfer/texture_uploader.h"
#include "libcore/video/interfaces/render/back_end_objects.h"

#include <memory>
#include <vector>

class QImage;
class QSize;

namespace core::media {
class ITexture;
}

namespace core::gl {

class Functions;
class PixelBufferObject;
class Texture;

// Uploads premultiplied images into existing textures through a small ring of unpack pixel buffers (or directly,
// without buffers), so that one frame's bytes can travel while the previous one is drawn.
class PBOImageUploader : public video::render::IImageUploader
{
public:
    PBOImageUploader(Functions* functions, int bufferCount);
    ~PBOImageUploader() override;

    PBOImageUploader(PBOImageUploader const&) = delete;
    PBOImageUploader& operator=(PBOImageUploader const&) = delete;

    // Only QImage::Format_ARGB32_Premultiplied is taken; the texture must be a core::gl::Texture and takes the
    // image's size.
    virtual bool upload(QImage const& image, media::ITexture* texture);
    // Whether the buffer the next upload will reuse has been read by the GPU; false without buffers.
    virtual bool waitReady(unsigned long long timeoutNs);

    PixelBufferObject* currentPBO();
    void prepareTexture(Texture* texture, QSize const& size);
    bool uploadData(QImage const& image, Texture* texture);
    void shiftPBOs();

private:
    Functions* const m_functions;
    std::vector<std::unique_ptr<PixelBufferObject>> m_buffers;
    std::size_t m_index = 0;
    TextureUploader m_uploader;
};

} // namespace core::gl
