#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace platform::metal {

// What kind of processor a Vulkan device runs on, as its driver reports it.
enum class DeviceType {
    Other,
    IntegratedGpu,
    DiscreteGpu,
    VirtualGpu,
    Cpu,
};

// A device of the system's Vulkan drivers.
struct DeviceDescription
{
    QString name;
    DeviceType type = DeviceType::Other;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    // Vulkan 1.3 or later: the back-end needs no less.
    bool supported = false;
};

// The answer of the system's Vulkan loader: its devices in the loader's order, or why there are none ("no Vulkan
// driver", the loader's error).
struct DeviceListing
{
    std::vector<DeviceDescription> devices;
    QString failure;
};

// Asks the loader afresh each time (an instance of its own, gone on return). Any thread.
DeviceListing listDevices();

// A graphics processor, not a rasteriser on the CPU.
bool isHardware(DeviceType type);

// The device the back-end takes when none is named, or the named one is not there: the first supported hardware
// device, else the first supported device (a CPU rasteriser); -1 when none is supported.
int defaultDeviceIndex(std::vector<DeviceDescription> const& devices);

// The index of the supported device of exactly that name (letter case counts); -1 when there is none.
int deviceIndexByName(std::vector<DeviceDescription> const& devices, QString const& name);

} // namespace platform::metal
