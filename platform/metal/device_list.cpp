/*
 * Lists the Vulkan devices through a short-lived instance and picks one from such a list by kind
 * or by name. Unsupported devices stay in the list and are passed over only when choosing, so an
 * index returned here counts them too and fits Device::create.
 */
#include "platform/metal/device_list.h"

#include "platform/metal/internal.h"

namespace platform::metal {

DeviceListing listDevices()
{
    DeviceListing listing;
    detail::Instance instance;
    VkResult result = detail::createInstance(false, &instance);
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER) {
        listing.failure = QStringLiteral("no Vulkan driver");
        return listing;
    }
    if (result != VK_SUCCESS) {
        listing.failure = QStringLiteral("the Vulkan loader answered %1").arg(resultText(result));
        return listing;
    }
    for (VkPhysicalDevice device : detail::physicalDevices(instance.instance, &result)) {
        listing.devices.push_back(detail::describe(device));
    }
    // VK_ERROR_INITIALIZATION_FAILED goes to the next branch, so with an empty list it reads as a
    // missing driver, not as a loader error.
    if (result != VK_SUCCESS && result != VK_ERROR_INITIALIZATION_FAILED) {
        listing.failure = QStringLiteral("the Vulkan loader answered %1").arg(resultText(result));
    } else if (listing.devices.empty()) {
        listing.failure = QStringLiteral("no Vulkan driver");
    }
    detail::destroyInstance(instance);
    return listing;
}

bool isHardware(DeviceType type)
{
    // Other counts as no hardware, so defaultDeviceIndex takes such a device only as a fallback.
    return type == DeviceType::IntegratedGpu || type == DeviceType::DiscreteGpu || type == DeviceType::VirtualGpu;
}

int defaultDeviceIndex(std::vector<DeviceDescription> const& devices)
{
    int fallback = -1;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (!devices[i].supported) {
            continue;
        }
        if (isHardware(devices[i].type)) {
            return static_cast<int>(i);
        }
        // Keeps the first fallback: supported Cpu, Other, DiscreteGpu gives 2; without the last,
        // 0.
        if (fallback < 0) {
            fallback = static_cast<int>(i);
        }
    }
    return fallback;
}

int deviceIndexByName(std::vector<DeviceDescription> const& devices, QString const& name)
{
    for (std::size_t i = 0; i < devices.size(); ++i) {
        // Of two supported devices with the same name, the earlier wins.
        if (devices[i].supported && devices[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace platform::metal
