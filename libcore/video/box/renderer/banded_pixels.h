#pragma once

#include <QColor>

class QImage;

namespace core::video::helpers {
class BandPool;
}

namespace core::video::box::renderer {

// The whole-frame fills and copies of the video thread's composition, shared out in row bands between the
// threads that paint the layers. Small frames, frames that are not 32 bits a pixel and a pool without workers
// are done on the calling thread alone; the pixels are the same either way.

// image.fill(color), the image detached first as fill() would do it.
void fillInBands(QImage& image, QColor const& color, helpers::BandPool* pool);
// The source's pixel bytes into the target, as core::misc::qimageARGBDataMemcpy copies them.
void copyInBands(QImage& target, QImage const& source, helpers::BandPool* pool);

} // namespace core::video::box::renderer
