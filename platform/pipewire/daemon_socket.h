#pragma once

#include <string>

namespace platform::pipewire {

// Where a client of this session finds the PipeWire daemon (the client library's rule: PIPEWIRE_REMOTE names the
// socket, in PIPEWIRE_RUNTIME_DIR or else XDG_RUNTIME_DIR, "pipewire-0" by default) and whether one answers there.
// A plain connect and close: no PipeWire context is made.
struct DaemonSocket
{
    bool reachable = false;
    std::string path;
    // Why not, for a person to read; empty when reachable.
    std::string reason;
};
DaemonSocket probeDaemonSocket();

} // namespace platform::pipewire
