#include "libcore/feature/feature_manager.h"

#include "libcore/feature/client_params.h"
#include "libcore/feature/config_factory.h"
#include "libcore/feature/feature_factory.h"

namespace core::feature {

namespace {

std::shared_ptr<ClientParams const> makeParams(Config const& config)
{
    auto params = std::make_shared<ClientParams>();
    params->textsPerPreset = config.textsPerPreset;
    params->companyName = config.companyName;
    params->companyNameSystem = config.companyNameSystem;
    params->applicationName = config.applicationName;
    params->applicationNameSystem = config.applicationNameSystem;
    params->copyRightYear = config.copyRightYear;
    params->disabled = config.disabled;
    params->virtualMicrophoneName = config.virtualMicrophoneName;
    params->loginIsMandatory = config.loginIsMandatory;
    params->defaultRepeatPlaylist = config.defaultRepeatPlaylist;
    params->restoreSelectedObject = config.restoreSelectedObject;
    params->selectObjectByPress = config.selectObjectByPress;
    params->editObjectByPress = config.editObjectByPress;
    return params;
}

} // namespace

FeatureManager::FeatureManager()
{
    std::unique_ptr<IConfigFactory> const configFactory(defaultConfigFactory());
    Config const config = configFactory->createConfig();
    factory_ = std::make_shared<FeatureFactory>(config);
    params_ = makeParams(config);
}

FeatureManager::~FeatureManager() = default;

std::shared_ptr<FeatureFactory> FeatureManager::factory() const
{
    return factory_;
}

std::wstring FeatureManager::appNameSystem() const
{
    return params_->applicationNameSystem;
}

QString FeatureManager::appNameForQApplication() const
{
    return QString::fromStdWString(params_->applicationNameSystem).simplified().remove(QLatin1Char(' '));
}

QString FeatureManager::companyName() const
{
    return QString::fromStdWString(params_->companyName);
}

std::wstring FeatureManager::companyNameSystem() const
{
    return params_->companyNameSystem;
}

std::int32_t FeatureManager::copyRightYear() const
{
    return params_->copyRightYear;
}

std::shared_ptr<IFeatureVideoDevice const> FeatureManager::videoDevice() const
{
    return factory_->videoDevice();
}

std::shared_ptr<IUIFeatureManager const> FeatureManager::uiFeatureManager() const
{
    return factory_->uiFeatureManager();
}

bool FeatureManager::isTelemetryDisabled() const
{
    return params_->disabled[DisabledTelemetry];
}

bool FeatureManager::isEffectsDisabled() const
{
    return params_->disabled[DisabledEffects];
}

bool FeatureManager::isWebSockets2Disabled() const
{
    return params_->disabled[DisabledInstantMessaging];
}

bool FeatureManager::isErrorsNotificationDisabled() const
{
    return params_->disabled[DisabledErrorsNotification];
}

bool FeatureManager::loginIsMandatory() const
{
    return params_->loginIsMandatory;
}

std::string FeatureManager::vezmoraMicrophoneName() const
{
    return params_->virtualMicrophoneName;
}

std::int64_t FeatureManager::maxTextPerPresetCount() const
{
    return params_->textsPerPreset;
}

bool FeatureManager::defaultRepeatPlaylist() const
{
    return params_->defaultRepeatPlaylist;
}

bool FeatureManager::restoreSelectedObject() const
{
    return params_->restoreSelectedObject;
}

bool FeatureManager::selectObjectByPress() const
{
    return params_->selectObjectByPress;
}

bool FeatureManager::editObjectByPress() const
{
    return params_->editObjectByPress;
}

FeatureManager* manager()
{
    // Deliberately leaked: threads still running at exit may ask it.
    static FeatureManager* const instance = new FeatureManager();
    return instance;
}

} // namespace core::feature
