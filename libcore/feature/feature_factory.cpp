#include "libcore/feature/feature_factory.h"

#include "libcore/feature/feature_video_device.h"
#include "libcore/feature/ui_feature_manager.h"

namespace core::feature {

FeatureFactory::FeatureFactory(Config const& config)
    : config_(config), videoDevice_(std::make_shared<FeatureVideoDevice const>(config.videoDevice)),
      uiFeatureManager_(std::make_shared<UIFeatureManager const>(config))
{}

FeatureFactory::~FeatureFactory() = default;

std::shared_ptr<IFeatureVideoDevice const> FeatureFactory::videoDevice() const
{
    return videoDevice_;
}

std::shared_ptr<IUIFeatureManager const> FeatureFactory::uiFeatureManager() const
{
    return uiFeatureManager_;
}

} // namespace core::feature
