#include "libcore/feature/feature_video_device.h"

namespace core::feature {

FeatureVideoDevice::FeatureVideoDevice(VideoDeviceConfig const& config) : config_(config) {}

std::string FeatureVideoDevice::userspaceDirectShowFilterId() const
{
    return config_.userspaceFilterId;
}

std::wstring FeatureVideoDevice::userspaceDirectShowFilterDeviceFriendlyName() const
{
    return config_.userspaceFilterDeviceName;
}

std::string FeatureVideoDevice::coreMediaIOAgentName() const
{
    return config_.coreMediaIOAgentName;
}

std::string FeatureVideoDevice::cameraExtensionBundleId() const
{
    return config_.cameraExtensionBundleId;
}

std::string FeatureVideoDevice::cameraExtensionDeviceFriendlyName() const
{
    return config_.cameraExtensionDeviceName;
}

bool FeatureVideoDevice::allowKernelspaceStreamClass() const
{
    return config_.allowKernelspaceStreamClass;
}

bool FeatureVideoDevice::allowUserspaceDirectShowFilter() const
{
    return config_.allowUserspaceFilter;
}

bool FeatureVideoDevice::userspaceDirectShowFilterIsAlwaysOn() const
{
    return config_.allowUserspaceFilter && !config_.allowKernelspaceStreamClass;
}

} // namespace core::feature
