#pragma once

#include <QSize>

#include <memory>

namespace core::media {
class ImageSample;
}

namespace core::video::layer {

// The software scratch frame of a layer's drawing: the cached frame, resized, while the cache is its only holder;
// a new frame that is not cached while someone else still holds the cached one, so that a frame handed on is
// never drawn into again. The cache is created on first use. Either way the frame is ARGB32, of that size and
// cleared to transparent.
std::shared_ptr<media::ImageSample> softwareScratchFrame(std::shared_ptr<media::ImageSample>& cache, QSize size);

} // namespace core::video::layer
