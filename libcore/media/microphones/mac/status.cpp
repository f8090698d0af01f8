/*
 * Translates device error codes into statuses. NoUsableFormat names both a code and a status, so
 * code 6 becomes status 4; unlisted codes, 0 included, give OtherError.
 */
#include "libcore/media/microphones/mac/status.h"

#include "libcore/media/microphones/mac/callback.h"

namespace core::media::microphones {

Status statusForErrorCode(int code)
{
    switch (code) {
    case microphone::AccessRefused:
        return PermissionRefused;
    case microphone::DeviceNotFound:
        return DeviceMissing;
    case microphone::NoUsableFormat:
        return NoUsableFormat;
    case microphone::CaptureFailed:
        return StoppedByError;
    default:
        return OtherError;
    }
}

} // namespace core::media::microphones
