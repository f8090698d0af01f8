#pragma once

// The sound server's devices: what the machine can play on and record from, and which of them are the defaults.
// Every call goes through the one process-wide connection of connection.h, which comes back by itself when the
// server goes away or was not there yet; no call blocks its caller for more than about two seconds.

#include <functional>
#include <string>
#include <vector>

namespace platform::audio {

enum class Direction
{
    Playback,
    Capture
};

struct DeviceInfo
{
    std::string name;        // the server's name of the sink or source
    std::string description; // the name shown to users
};

// Sinks, or sources without the monitors of sinks, as the server lists them now; empty with no server.
std::vector<DeviceInfo> listDevices(Direction direction);
// The server's default sink or source (its server name), empty when none.
std::string defaultDevice(Direction direction);
// The server name of the default sink's monitor source (what "System sound" records), empty when none.
std::string defaultSinkMonitor();
// Called on a thread of the layer whenever sinks or sources come or go (first argument) or the default sink
// changes (second); replaces any earlier listener; nullptr removes it. Once this returns, the earlier listener is
// no longer running and is never called again (unless called from inside the listener itself).
void setChangeListener(std::function<void(bool devicesChanged, bool defaultSinkChanged)> listener);

} // namespace platform::audio
