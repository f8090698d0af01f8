#pragma once

#include "camera_extension/sample_buffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace camera_extension {

// One format a stream offers: 'BGRA' of one size. Every format goes at the device's frame rate
// (DeviceSource::frameRate), the main program's output rate, which may change while the format is offered.
struct StreamFormat
{
    std::shared_ptr<VideoDescription const> formatDescription;

    int width() const { return formatDescription ? formatDescription->width : 0; }
    int height() const { return formatDescription ? formatDescription->height : 0; }
};

using StreamFormatPtr = std::shared_ptr<StreamFormat const>;

class StreamFormatFactory
{
public:
    // The 23 standard sizes, in the order clients see them.
    std::vector<StreamFormatPtr> createFormats() const;
    // Null, with "Unable to create CMVideoFormatDescription" logged, when the size cannot be described.
    StreamFormatPtr createFormatWithWidth(int width, int height) const;
};

} // namespace camera_extension
