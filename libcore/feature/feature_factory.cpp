/*
 * Builds the video device and UI feature objects once from one configuration and hands them out as
 * shared pointers to const, so callers share the same instances, which stay alive while anyone
 * holds them.
 */
#include "libcore/feature/feature_factory.h"

#include "libcore/feature/feature_video_device.h"
#include "libcore/feature/ui_feature_manager.h"

namespace core::feature {

FeatureFactory::FeatureFactory(Config const& config)
    : m_config(config), m_videoDevice(std::make_shared<FeatureVideoDevice const>(config.videoDevice)),
      m_uiFeatureManager(std::make_shared<UIFeatureManager const>(config))
{}

FeatureFactory::~FeatureFactory() = default;

std::shared_ptr<IFeatureVideoDevice const> FeatureFactory::videoDevice() const
{
    return m_videoDevice;
}

std::shared_ptr<IUIFeatureManager const> FeatureFactory::uiFeatureManager() const
{
    return m_uiFeatureManager;
}

} // namespace core::feature
