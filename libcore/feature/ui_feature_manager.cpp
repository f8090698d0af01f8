/*
 * Turns the configured interface layout into yes-or-no answers about single parts of the user
 * interface. Most of the answers come from isLite(), some are constants that hold for both
 * layouts, and the menu and icon answers are read straight from the configuration. The
 * hidden-feature flags are kept in a member object built from the same configuration.
 */
#include "libcore/feature/ui_feature_manager.h"

namespace core::feature {

UIFeatureManager::UIFeatureManager(Config const& config) : m_config(config), m_hiddenFeatures(config) {}

bool UIFeatureManager::isLite() const
{
    // Tests for "not Regular", so a layout type added later would count as lite here until this
    // line tells it apart.
    return m_config.interfaceLayoutType != InterfaceLayoutType::Regular;
}

IHiddenFeatures const* UIFeatureManager::hiddenFeatures() const
{
    // The address of a member: never null, owned by the manager and valid only as long as the
    // manager lives.
    return &m_hiddenFeatures;
}

InterfaceLayoutType UIFeatureManager::interfaceLayoutType() const
{
    return m_config.interfaceLayoutType;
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
    // Among the answers taken from the layout this one is inverted: the scene panel starts visible
    // in the regular layout only.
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
    return m_config.appIconOpensMainMenu;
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
    // The suffix takes the place of "%1": "X" gives a name ending in "X.ico", and an empty suffix
    // leaves the plain name. The leading ":" makes it a path into the Qt resources.
    return QStringLiteral(":images/Vezmora%1.ico").arg(applicationIconNameSuffix());
}

QString UIFeatureManager::applicationIconNameSuffix() const
{
    return QString::fromStdWString(m_config.applicationIconNameSuffix);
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
