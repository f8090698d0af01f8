// The capture layer's error codes are the ones the engine maps: each lands on the engine error it stands for.

#include "libcore/media/pixel_format.h"
#include "platform/capture/capture_device.h"

#include <gtest/gtest.h>

namespace capture = platform::capture;
using core::media::Error;

// Sends the five capture codes one by one through AVErrorCodeToMediaError, so a change on either
// side fails with the code in the message.
TEST(CaptureErrorCodes, MapToTheEngineErrors)
{
    struct Case
    {
        int code;
        Error error;
    };
    Case const cases[] = {
        {capture::error::deviceNotConnected, Error::DeviceNotConnected},
        {capture::error::deviceWasDisconnected, Error::DeviceWasDisconnected},
        {capture::error::deviceInUse, Error::DeviceInUse},
        {capture::error::notAuthorized, Error::NotAuthorizedToUseDevice},
        {capture::error::unknown, Error::Unknown},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(core::media::AVErrorCodeToMediaError(c.code), c.error) << c.code;
    }
    // The loop above compares enumerators and would not notice a renumbered Error. These lines pin
    // the values themselves: if DeviceInUse moved from 5 to 6, only they would fail.
    EXPECT_EQ(int(Error::DeviceNotConnected), 3);
    EXPECT_EQ(int(Error::DeviceWasDisconnected), 4);
    EXPECT_EQ(int(Error::DeviceInUse), 5);
    EXPECT_EQ(int(Error::NotAuthorizedToUseDevice), 24);
    EXPECT_EQ(int(Error::Unknown), 25);
}
