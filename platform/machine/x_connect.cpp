#include "platform/machine/x_connect.h"

#include <xcb/xcb.h>

#include <mutex>

namespace platform::machine {

xcb_connection_t* connectToXServer(char const* displayName, int* screenNumber)
{
    static std::mutex connecting;
    std::lock_guard<std::mutex> lock(connecting);
    return xcb_connect(displayName, screenNumber);
}

} // namespace platform::machine
