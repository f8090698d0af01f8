#include "platform/screen/image.h"

#include <cstring>

namespace platform::screen {

std::uint32_t Image::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height || isNull())
        return 0;
    std::uint32_t value = 0;
    std::memcpy(&value, data.data() + std::size_t(y) * std::size_t(bytesPerRow) + std::size_t(x) * 4u, 4);
    return value;
}

} // namespace platform::screen
