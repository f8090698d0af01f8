#pragma once

#include "libcore/media/i_texture.h"

#include <QColor>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform::metal {
class Device;
class Image;
} // namespace platform::metal

namespace core::video::metal {

// A texture of the Vulkan back-end, also the frame model's texture: an image of premultiplied BGRA8 pixels (or,
// over a converter's input planes, of the plane's format). The storage is a shared image, so that a command buffer
// still in flight keeps what it draws with when the texture is resized or deleted.
//
// Threads: not locked; one thread at a time writes a texture.
class Texture : public media::ITexture
{
public:
    // The texture kind of the frame model that marks a texture of this back-end.
    static constexpr int kTextureKind = 3;

    // A BGRA8 texture of that size, sampled and used by compute shaders, and drawn into when renderTarget is set.
    // A side of 0 or less makes no storage; a failed allocation logs "Failure to allocate a texture" and makes none.
    Texture(std::shared_ptr<platform::metal::Device> device, QSize const& size, bool renderTarget);
    // Over an existing image.
    explicit Texture(std::shared_ptr<platform::metal::Image> image);
    ~Texture() override;

    Texture(Texture const&) = delete;
    Texture& operator=(Texture const&) = delete;

    int textureKind() const { return kTextureKind; }

    // 0 without storage.
    std::uint32_t width() const override;
    std::uint32_t height() const override;
    // (-1, -1) without storage.
    QSize size() const override;
    // Makes new storage unless the size is the current one; a side of 0 or less leaves the texture without storage.
    void setSize(QSize const& size) override;
    void setSize(unsigned int width, unsigned int height) override;
    void setClearColor(QColor const& color) override;
    QColor clearColor() const override;
    void setNeedClearing(bool need) override;
    bool isNeedClearing() const override;

    // Replaces the whole picture with rows of width x 4 bytes (BGRA8 storage only, at least width x 4 x height
    // bytes); the copy is queued on the device, so later draws see it. False, changing nothing, otherwise. A
    // picture whose every alpha is 255 is marked opaque.
    bool setData(void const* bytes, unsigned long length);
    // Says that every pixel of the picture is opaque, as the work recorded so far leaves it: true until something
    // else is recorded that may write the storage, or the storage changes.
    void markOpaque();
    // Whether every pixel of the picture is known to be opaque: draws of it that keep its alpha need no blending.
    bool isOpaque() const;
    // Null without storage.
    std::shared_ptr<platform::metal::Image> const& nativeTexture() const;
    bool isRenderTarget() const;

private:
    std::shared_ptr<platform::metal::Device> m_device;
    std::shared_ptr<platform::metal::Image> m_image;
    // The storage's write count when it was marked opaque, plus one; 0 while it is not known to be opaque.
    std::atomic<std::uint64_t> m_opaqueAt{0};
    QColor m_clearColor = QColor(0, 0, 0, 0);
    bool m_needClearing = false;
    bool m_renderTarget = false;
};

// The back-end's texture behind a frame-model texture; null for another back-end's.
Texture* metalTexture(media::ITexture* texture);

} // namespace core::video::metal
