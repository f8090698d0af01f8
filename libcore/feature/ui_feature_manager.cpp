#include "libcore/feature/ui_feature_manager.h"

namespace core::feature {

UIFeatureManager::UIFeatureManager(Config const& config) : config_(config), hiddenFeatures_(config) {}

bool UIFeatureManager::isLite() const
{
    return config_.interfaceLayoutType != InterfaceLayoutType::Regular;
}

IHiddenFeatures const* UIFeatureManager::hiddenFeatures() const
{
    return &hiddenFeatures_;
}

InterfaceLayoutType UIFeatureManager::interfaceLayoutType() const
{
    return config_.interfaceLayoutType;
}

bool UIFeatureManager::isFloatingTools() const
{
    return isLite();
}

bool UIFeatureManager::isStandaloneDialogs() const
{
    return true;
}

bool UIFeatureManager::defaultScenePanelVisibility() const
{
    return !isLite();
}

bool UIFeatureManager::normalTopBarBehavior() const
{
    return isLite();
}

bool UIFeatureManager::usePopupToolsOnTopBar() const
{
    return isLite();
}

bool UIFeatureManager::useVirtualBackgroundOnTopBar() const
{
    return true;
}

bool UIFeatureManager::useMainMenuOnTopBar() const
{
    return isLite();
}

bool UIFeatureManager::useSettingsOnTopBar() const
{
    return false;
}

bool UIFeatureManager::useCheckMarksOnTopBarButtons() const
{
    return isLite();
}

bool UIFeatureManager::appIconOpensMainMenu() const
{
    return config_.appIconOpensMainMenu;
}

bool UIFeatureManager::useLayerLockIconOnLiveRender() const
{
    return true;
}

bool UIFeatureManager::showIntroductionDialog() const
{
    return isLite();
}

bool UIFeatureManager::showTutorialHelpLink() const
{
    return isLite();
}

bool UIFeatureManager::showApplicationNameOnHeader() const
{
    return isLite();
}

QString UIFeatureManager::applicationIconPath() const
{
    return QStringLiteral(":images/Vezmora%1.ico").arg(applicationIconNameSuffix());
}

QString UIFeatureManager::applicationIconNameSuffix() const
{
    return QString::fromStdWString(config_.applicationIconNameSuffix);
}

bool UIFeatureManager::openAudioSettingsInPopup() const
{
    return false;
}

bool UIFeatureManager::showHelpButtonOnHeader() const
{
    return false;
}

bool UIFeatureManager::showAccountButtonOnHeader() const
{
    return true;
}

} // namespace core::feature
