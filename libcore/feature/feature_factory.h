#pragma once

#include "libcore/feature/config.h"

#include <memory>

namespace core::feature {

class IFeatureVideoDevice;
class IUIFeatureManager;
class FeatureVideoDevice;
class UIFeatureManager;

// Hands out the objects made from one configuration. Making the virtual audio driver is left to the audio
// engine's own code: the factory keeps the configuration's driver values for it.
class FeatureFactory
{
public:
    explicit FeatureFactory(Config const& config);
    ~FeatureFactory();

    FeatureFactory(FeatureFactory const&) = delete;
    FeatureFactory& operator=(FeatureFactory const&) = delete;

    std::shared_ptr<IFeatureVideoDevice const> videoDevice() const;
    std::shared_ptr<IUIFeatureManager const> uiFeatureManager() const;

private:
    Config m_config;
    std::shared_ptr<FeatureVideoDevice const> m_videoDevice;
    std::shared_ptr<UIFeatureManager const> m_uiFeatureManager;
};

} // namespace core::feature
