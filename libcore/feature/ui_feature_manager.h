/*
 * Declares the interface through which the program asks how its windows are laid out, and the
 * implementation that derives the answers from a configuration. Both the layout answers and the
 * nested hidden-feature object are set up from one Config at construction and have no setters, so
 * they stay consistent with each other. Callers reach the hidden-feature flags through the manager
 * and need no Config of their own.
 */
#pragma once

#include "libcore/feature/config.h"
#include "libcore/feature/hidden_features.h"

#include <QString>

namespace core::feature {

// How the user interface is laid out in this build, and which of its parts are hidden.
class IUIFeatureManager
{
public:
    virtual ~IUIFeatureManager() = default;
    // The pointer is borrowed: the caller must not delete it or keep it longer than the manager.
    virtual IHiddenFeatures const* hiddenFeatures() const = 0;
    // The layout itself, for callers whose choice is not covered by one of the questions below.
    virtual InterfaceLayoutType interfaceLayoutType() const = 0;
    virtual bool isFloatingTools() const = 0;
    virtual bool isStandaloneDialogs() const = 0;
    virtual bool defaultScenePanelVisibility() const = 0;
    virtual bool normalTopBarBehavior() const = 0;
    virtual bool usePopupToolsOnTopBar() const = 0;
    virtual bool useVirtualBackgroundOnTopBar() const = 0;
    virtual bool useMainMenuOnTopBar() const = 0;
    virtual bool useSettingsOnTopBar() const = 0;
    virtual bool useCheckMarksOnTopBarButtons() const = 0;
    virtual bool appIconOpensMainMenu() const = 0;
    virtual bool useLayerLockIconOnLiveRender() const = 0;
    virtual bool showIntroductionDialog() const = 0;
    virtual bool showTutorialHelpLink() const = 0;
    virtual bool showApplicationNameOnHeader() const = 0;
    virtual QString applicationIconPath() const = 0;
    virtual QString applicationIconNameSuffix() const = 0;
    virtual bool openAudioSettingsInPopup() const = 0;
    virtual bool showHelpButtonOnHeader() const = 0;
    virtual bool showAccountButtonOnHeader() const = 0;
};

// The implementation with its own copy of the configuration; its answers do not change after
// construction.
class UIFeatureManager : public IUIFeatureManager
{
public:
    explicit UIFeatureManager(Config const& config);

    IHiddenFeatures const* hiddenFeatures() const override;
    InterfaceLayoutType interfaceLayoutType() const override;
    bool isFloatingTools() const override;
    bool isStandaloneDialogs() const override;
    bool defaultScenePanelVisibility() const override;
    bool normalTopBarBehavior() const override;
    bool usePopupToolsOnTopBar() const override;
    bool useVirtualBackgroundOnTopBar() const override;
    bool useMainMenuOnTopBar() const override;
    bool useSettingsOnTopBar() const override;
    bool useCheckMarksOnTopBarButtons() const override;
    bool appIconOpensMainMenu() const override;
    bool useLayerLockIconOnLiveRender() const override;
    bool showIntroductionDialog() const override;
    bool showTutorialHelpLink() const override;
    bool showApplicationNameOnHeader() const override;
    QString applicationIconPath() const override;
    QString applicationIconNameSuffix() const override;
    bool openAudioSettingsInPopup() const override;
    bool showHelpButtonOnHeader() const override;
    bool showAccountButtonOnHeader() const override;

private:
    // The one place that decides what counts as lite; the answers that depend on the layout go
    // through it, so they cannot disagree.
    bool isLite() const;

    Config m_config;
    // Holds a second copy of the configuration. It is initialised from the constructor's argument
    // and not from m_config, so the order of the two members does not matter.
    HiddenFeatures m_hiddenFeatures;
};

} // namespace core::feature
