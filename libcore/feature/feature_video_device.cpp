/*
 * Answers from a private copy of the video device configuration; the getters return its fields,
 * and only the last method combines two of them.
 */
#include "libcore/feature/feature_video_device.h"

namespace core::feature {

FeatureVideoDevice::FeatureVideoDevice(VideoDeviceConfig const& config) : m_config(config) {}

std::string FeatureVideoDevice::userspaceDirectShowFilterId() const
{
    return m_config.userspaceFilterId;
}

std::wstring FeatureVideoDevice::userspaceDirectShowFilterDeviceFriendlyName() const
{
    return m_config.userspaceFilterDeviceName;
}

std::string FeatureVideoDevice::coreMediaIOAgentName() const
{
    return m_config.coreMediaIOAgentName;
}

std::string FeatureVideoDevice::cameraExtensionBundleId() const
{
    return m_config.cameraExtensionBundleId;
}

std::string FeatureVideoDevice::cameraExtensionDeviceFriendlyName() const
{
    return m_config.cameraExtensionDeviceName;
}

bool FeatureVideoDevice::allowKernelspaceStreamClass() const
{
    return m_config.allowKernelspaceStreamClass;
}

bool FeatureVideoDevice::allowUserspaceDirectShowFilter() const
{
    return m_config.allowUserspaceFilter;
}

// True only when the filter is allowed and the kernel-space class is not. With both allowed, as
// createFromDefines sets them, it is false; with both forbidden it is false too.
bool FeatureVideoDevice::userspaceDirectShowFilterIsAlwaysOn() const
{
    return m_config.allowUserspaceFilter && !m_config.allowKernelspaceStreamClass;
}

} // namespace core::feature
