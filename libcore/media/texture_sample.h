#pragma once

#include "libcore/media/i_video_sample.h"
#include "libcore/video/interfaces/render/i_resource.h"

namespace core::media {

class ITexture;

// A frame held in a texture of a GPU render back-end. A sample that owns its texture can be handed to the
// render task thread as an IResource, so the texture is deleted where its context is current.
class TextureSample : public IVideoSample, public video::render::IResource
{
public:
    TextureSample(ITexture* texture, bool ownsTexture);
    ~TextureSample() override;

    TextureSample(TextureSample const&) = delete;
    TextureSample& operator=(TextureSample const&) = delete;

    ITexture* texture() const { return m_texture; }
    bool ownsTexture() const { return m_ownsTexture; }
    void setTexture(ITexture* texture, bool ownsTexture);
    // Lets go of the texture, deleting it when owned; the ownership flag is kept for the next texture.
    void freeTexture();

    QSize size() const override;
    QRectF rectF() const override;
    QRect rect() const override;
    void resize(QSize const& size) override;
    // Only asks for clearing; the back-end clears the texture before its next use.
    void clear(QColor const& color) override;
    bool isValid() const override;
    PixelFormat format() const override;

private:
    ITexture* m_texture = nullptr;
    bool m_ownsTexture = false;
};

} // namespace core::media
