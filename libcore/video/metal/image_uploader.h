#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <memory>

class QImage;
class QString;

namespace core::video::metal {

class RenderEngine;
class Texture;

// Turns a picture or a picture file into a new texture of the engine's device: premultiplied BGRA8, sampled by the
// painters. The pixels go through staging memory and a committed copy, which every later command buffer of the
// device sees; nothing waits for it.
//
// Threads: any; the uploader holds no state of its own besides the engine.
class ImageUploader : public render::IImageUploader
{
public:
    explicit ImageUploader(RenderEngine* engine);
    ~ImageUploader() override;

    ImageUploader(ImageUploader const&) = delete;
    ImageUploader& operator=(ImageUploader const&) = delete;

    // A new texture the caller owns; null for a null picture or one the device cannot hold (logged).
    Texture* upload(QImage const& image) const;
    // Null for an empty path or a file QImage cannot read.
    Texture* upload(QString const& path) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::metal
