#pragma once

#include "libcore/media/image_sample.h"

#include <QImage>

#include <chrono>
#include <memory>

namespace driver_test {

// A small ARGB32 frame whose start time carries a sequence number, so that a receiver can tell frames apart.
inline std::shared_ptr<core::media::ImageSample> makeFrame(int sequence, int width = 8, int height = 4)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(sequence & 0xff, 0x20, 0x40, 0xff));
    auto frame = std::make_shared<core::media::ImageSample>(image);
    frame->m_startTime = std::chrono::milliseconds(sequence);
    return frame;
}

inline int sequenceOf(std::shared_ptr<core::media::ImageSample> const& frame)
{
    return static_cast<int>(frame->m_startTime.count());
}

} // namespace driver_test
