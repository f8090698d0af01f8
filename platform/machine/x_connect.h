#pragma once

struct xcb_connection_t;

namespace platform::machine {

// Opens a connection to the X server as xcb_connect does (a null name for DISPLAY). libXau, which xcb_connect asks
// for the authorisation, keeps the name of its file in a static buffer, so two connections opened at once from two
// threads corrupt each other's; every connection the process opens goes through here, one at a time.
xcb_connection_t* connectToXServer(char const* displayName, int* screenNumber);

} // namespace platform::machine
