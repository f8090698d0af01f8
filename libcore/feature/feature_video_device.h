/*
 * Declares the read-only interface through which the rest of the program learns the virtual
 * camera's identifiers and permitted kinds, and the implementation that answers from a
 * configuration. FeatureFactory makes one instance and shares it as a pointer to const, which is
 * why the methods are const.
 */
#pragma once

#include "libcore/feature/config.h"

#include <string>

namespace core::feature {

// The names by which the program's virtual camera is found and activated.
class IFeatureVideoDevice
{
public:
    // Virtual so that deleting through the interface also destroys the implementation's strings.
    virtual ~IFeatureVideoDevice() = default;
    virtual std::string userspaceDirectShowFilterId() const = 0;
    virtual std::wstring userspaceDirectShowFilterDeviceFriendlyName() const = 0;
    virtual std::string coreMediaIOAgentName() const = 0;
    virtual std::string cameraExtensionBundleId() const = 0;
    virtual std::string cameraExtensionDeviceFriendlyName() const = 0;
    virtual bool allowKernelspaceStreamClass() const = 0;
    virtual bool allowUserspaceDirectShowFilter() const = 0;
    virtual bool userspaceDirectShowFilterIsAlwaysOn() const = 0;
};

class FeatureVideoDevice : public IFeatureVideoDevice
{
public:
    explicit FeatureVideoDevice(VideoDeviceConfig const& config);

    std::string userspaceDirectShowFilterId() const override;
    std::wstring userspaceDirectShowFilterDeviceFriendlyName() const override;
    std::string coreMediaIOAgentName() const override;
    std::string cameraExtensionBundleId() const override;
    std::string cameraExtensionDeviceFriendlyName() const override;
    bool allowKernelspaceStreamClass() const override;
    bool allowUserspaceDirectShowFilter() const override;
    bool userspaceDirectShowFilterIsAlwaysOn() const override;

private:
    // A copy, not a reference, so the object does not depend on the lifetime of the Config it was
    // made from.
    VideoDeviceConfig m_config;
};

} // namespace core::feature
