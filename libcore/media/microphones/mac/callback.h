#pragma once

#include <QtGlobal>

namespace core::media::microphone {

// The codes a capture device reports through Callback::errorOccurred.
enum ErrorCode : int
{
    NoUsableFormat = 6, // neither the requested format nor one the device offers can be converted
    DeviceNotFound = 7, // no capture device has the requested name
    AccessRefused = 24, // the sound server refused the connection or the stream
    CaptureFailed = 25, // the capture stopped with an error, also when the server went away
};

// What a capture device tells its owner, always on the capture thread and with the device's lock held.
class Callback
{
public:
    virtual ~Callback() = default;

    virtual void errorOccurred(int error) = 0;
    virtual void captureStarted() = 0;
    // The bytes are in the format the device was asked for; they are valid for the call only.
    virtual void dataCaptured(char const* data, qint64 size) = 0;
};

} // namespace core::media::microphone
