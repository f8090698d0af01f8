#pragma once

namespace core::media::microphones {

// What a capture microphone is doing, as the engine's microphone and the error records show it. Statuses 0, 1 and
// 9 carry no error; each of 2 to 6 stands for one kind of capture failure, which a device reports by its code:
//
// | status | meaning                                      | device code |
// |--------|----------------------------------------------|-------------|
// | 0      | not started                                  |             |
// | 1      | capturing                                    |             |
// | 2      | the sound server refused the microphone      | 24          |
// | 3      | no capture device has the name               | 7           |
// | 4      | no format the device and the receiver share  | 6           |
// | 5      | the capture stopped with an error            | 25          |
// | 6      | any other failure                            | any other   |
// | 9      | no error (stopped by us, say)                |             |
enum Status : int
{
    NotStarted = 0,
    Capturing = 1,
    PermissionRefused = 2,
    DeviceMissing = 3,
    NoUsableFormat = 4,
    StoppedByError = 5,
    OtherError = 6,
    NoError = 9,
};

// The status that stands for a device's error code.
Status statusForErrorCode(int code);

} // namespace core::media::microphones
