#include "libcore/media/camera/device_unique_id.h"

namespace core::video::driver {

QString deviceUniqueID()
{
    // The device's code 'vzcm', written the way the older driver names its device.
    unsigned long long const code = (0x76ULL << 24) | (0x7aULL << 16) | (0x63ULL << 8) | 0x6dULL;
    return QString::asprintf("%#16llx-SampleVideo", code);
}

} // namespace core::video::driver
