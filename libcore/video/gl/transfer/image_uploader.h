#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

class QColor;
class QImage;
class QString;

namespace core::media {
class ITexture;
}

namespace core::gl {

// Turns an image, an image file or a colour into a new texture (GL_RGBA, unit 0), on the context current on the
// calling thread. The caller owns what it returns; null when nothing could be made.
class ImageUploader : public video::render::IImageUploader
{
public:
    ImageUploader() = default;
    ~ImageUploader() override = default;

    virtual media::ITexture* upload(QImage const& image) const;
    // Null for an empty path or a file QImage cannot read.
    virtual media::ITexture* upload(QString const& path) const;
    media::ITexture* upload(QColor const& color, int width, int height) const;
};

} // namespace core::gl
