/*
 * Hands out a cleared software frame to draw in, reusing the caller's cached one only when its use
 * count shows no other holder.
 */
#include "libcore/video/layer/scratch_frame.h"

#include "libcore/media/image_sample.h"

#include <QColor>
#include <QImage>

namespace core::video::layer {

std::shared_ptr<media::ImageSample> softwareScratchFrame(std::shared_ptr<media::ImageSample>& cache, QSize size)
{
    std::shared_ptr<media::ImageSample> frame;
    if (!cache) {
        cache = std::make_shared<media::ImageSample>(QImage(size, QImage::Format_ARGB32));
        frame = cache;
    } else if (cache.use_count() == 1) {
        cache->resize(size);
        // The returned copy raises the count to two, so another call before its release allocates.
        frame = cache;
    } else {
        frame = std::make_shared<media::ImageSample>(QImage(size, QImage::Format_ARGB32));
    }
    frame->clear(Qt::transparent);
    return frame;
}

} // namespace core::video::layer
