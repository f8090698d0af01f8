#include "camera_extension/stream_format_factory.h"

#include "camera_extension/frame_description.h"
#include "camera_extension/log.h"

namespace camera_extension {

namespace {

struct Size
{
    int width;
    int height;
};

constexpr Size kStandardSizes[] = {
    {320, 240},  {320, 180},   {512, 384},   {640, 480},   {640, 360},   {800, 600},   {1024, 768},  {1280, 720},
    {176, 144},  {352, 288},   {1280, 960},  {1600, 1200}, {1920, 1080}, {1920, 1440}, {960, 540},   {960, 720},
    {1024, 576}, {2560, 1440}, {3840, 2160}, {4096, 2160}, {480, 640},   {720, 1280},  {1080, 1920},
};

} // namespace

std::vector<StreamFormatPtr> StreamFormatFactory::createFormats() const
{
    std::vector<StreamFormatPtr> formats;
    formats.reserve(std::size(kStandardSizes));
    for (Size const& size : kStandardSizes)
        if (StreamFormatPtr format = createFormatWithWidth(size.width, size.height))
            formats.push_back(std::move(format));
    return formats;
}

StreamFormatPtr StreamFormatFactory::createFormatWithWidth(int width, int height) const
{
    auto description = createVideoDescription(kPixelFormatBGRA, width, height);
    if (!description) {
        logError("Unable to create CMVideoFormatDescription");
        return nullptr;
    }
    auto format = std::make_shared<StreamFormat>();
    format->formatDescription = std::move(description);
    return format;
}

} // namespace camera_extension
