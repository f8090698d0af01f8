#pragma once

namespace core {

// The output that the full-screen broadcast flag concerns (the virtual camera): while the flag is on, it takes every
// composed frame even when no other application reads it, so that the program's own reader of the camera gets the
// picture at the full rate.
class IFullScreenBroadcast
{
public:
    virtual ~IFullScreenBroadcast() = default;
    // Any thread; stored atomically.
    virtual void setIsFullScreenBroadcast(bool broadcast) = 0;
};

} // namespace core
