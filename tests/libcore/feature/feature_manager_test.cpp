#include "libcore/feature/config.h"
#include "libcore/feature/feature_factory.h"
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <thread>
#include <vector>

using namespace core::feature;

namespace {

QString managerConfigPath()
{
    return qEnvironmentVariable("VEZMORA_SHARED_HOME") + "/hidden-features.cfg";
}

void writeConfig(QByteArray const& content)
{
    ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("VEZMORA_SHARED_HOME")));
    QFile file(managerConfigPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

} // namespace

// The manager is made once per process: this is the only test that creates it, and it does so after writing
// the machine's file.
TEST(FeatureManager, ReadsTheFileOnceAndAnswersTheBuildValues)
{
    writeConfig("hide-screenshot-button\ndisable-telemetry\n");
    FeatureManager* const m = manager();
    ASSERT_NE(m, nullptr);

    // Later edits take effect only at the next start.
    writeConfig("hide-record-button\ndisable-effects\n");
    EXPECT_EQ(manager(), m);

    std::vector<std::thread> readers;
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&seen, i] { seen[i] = manager()->isTelemetryDisabled() ? 1 : 2; });
    for (auto& t : readers)
        t.join();
    EXPECT_EQ(seen, std::vector<int>(4, 1));

    EXPECT_TRUE(m->isTelemetryDisabled());
    EXPECT_FALSE(m->isEffectsDisabled());
    EXPECT_FALSE(m->isWebSockets2Disabled());
    EXPECT_FALSE(m->isErrorsNotificationDisabled());

    IHiddenFeatures const* hidden = m->uiFeatureManager()->hiddenFeatures();
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->hideScreenshotButton());
    EXPECT_FALSE(hidden->hideRecordButton());
    EXPECT_TRUE(hidden->hideCursorTool());
    // Instant messaging is on unless the machine's file switches it off.
    EXPECT_FALSE(hidden->disableInstantMessaging());
    EXPECT_FALSE(hidden->hideUpdateNotificationOption());

    EXPECT_EQ(m->appNameSystem(), L"Vezmora");
    EXPECT_EQ(m->appNameForQApplication(), "Vezmora");
    EXPECT_EQ(m->companyNameSystem(), L"Vezmora");
    EXPECT_FALSE(m->companyName().isEmpty());
    EXPECT_EQ(m->copyRightYear(), 2024);
    EXPECT_FALSE(m->loginIsMandatory());
    EXPECT_EQ(m->vezmoraMicrophoneName(), "Vezmora Virtual Microphone");
    EXPECT_EQ(m->maxTextPerPresetCount(), -1);
    EXPECT_TRUE(m->defaultRepeatPlaylist());
    EXPECT_TRUE(m->restoreSelectedObject());
    EXPECT_TRUE(m->selectObjectByPress());
    EXPECT_TRUE(m->editObjectByPress());

    ASSERT_NE(m->factory(), nullptr);
    EXPECT_EQ(m->videoDevice(), m->factory()->videoDevice());
    EXPECT_EQ(m->uiFeatureManager(), m->factory()->uiFeatureManager());

    auto const device = m->videoDevice();
    EXPECT_EQ(device->userspaceDirectShowFilterId(), "vezmora");
    EXPECT_EQ(device->userspaceDirectShowFilterDeviceFriendlyName(), L"Vezmora Video Device");
    EXPECT_EQ(device->cameraExtensionDeviceFriendlyName(), "Vezmora Virtual Webcam Extension");
    EXPECT_EQ(device->coreMediaIOAgentName(), "com.vezmora.Vezmora.VideoDevice.agent");
    EXPECT_EQ(device->cameraExtensionBundleId(), "com.vezmora.Vezmora.cameraExtension");
    EXPECT_TRUE(device->allowKernelspaceStreamClass());
    EXPECT_TRUE(device->allowUserspaceDirectShowFilter());
    EXPECT_FALSE(device->userspaceDirectShowFilterIsAlwaysOn());
}

TEST(FeatureVideoDevice, FilterIsAlwaysOnOnlyWithoutTheStreamClass)
{
    struct Case
    {
        bool kernel;
        bool userspace;
        bool alwaysOn;
    } const cases[] = {{true, true, false}, {false, true, true}, {true, false, false}, {false, false, false}};
    for (Case const& c : cases) {
        VideoDeviceConfig config = createFromDefines().videoDevice;
        config.allowKernelspaceStreamClass = c.kernel;
        config.allowUserspaceFilter = c.userspace;
        EXPECT_EQ(FeatureVideoDevice(config).userspaceDirectShowFilterIsAlwaysOn(), c.alwaysOn)
            << "kernel " << c.kernel << ", user space " << c.userspace;
    }
}

TEST(UIFeatureManager, LayoutSwitchesFollowTheLayoutType)
{
    for (InterfaceLayoutType const type : {InterfaceLayoutType::Regular, InterfaceLayoutType::Lite}) {
        Config config = createFromDefines();
        config.interfaceLayoutType = type;
        UIFeatureManager const ui(config);
        bool const lite = type == InterfaceLayoutType::Lite;
        SCOPED_TRACE(lite ? "lite" : "regular");

        EXPECT_EQ(ui.interfaceLayoutType(), type);
        EXPECT_EQ(ui.isFloatingTools(), lite);
        EXPECT_EQ(ui.defaultScenePanelVisibility(), !lite);
        EXPECT_EQ(ui.normalTopBarBehavior(), lite);
        EXPECT_EQ(ui.usePopupToolsOnTopBar(), lite);
        EXPECT_EQ(ui.useMainMenuOnTopBar(), lite);
        EXPECT_EQ(ui.useCheckMarksOnTopBarButtons(), lite);
        EXPECT_EQ(ui.showIntroductionDialog(), lite);
        EXPECT_EQ(ui.showTutorialHelpLink(), lite);
        EXPECT_EQ(ui.showApplicationNameOnHeader(), lite);

        EXPECT_TRUE(ui.isStandaloneDialogs());
        EXPECT_TRUE(ui.useVirtualBackgroundOnTopBar());
        EXPECT_FALSE(ui.useSettingsOnTopBar());
        EXPECT_TRUE(ui.useLayerLockIconOnLiveRender());
        EXPECT_FALSE(ui.openAudioSettingsInPopup());
        EXPECT_FALSE(ui.showHelpButtonOnHeader());
        EXPECT_TRUE(ui.showAccountButtonOnHeader());
        EXPECT_TRUE(ui.appIconOpensMainMenu());
    }
}

TEST(UIFeatureManager, IconPathCarriesTheSuffix)
{
    Config config = createFromDefines();
    UIFeatureManager const regular(config);
    EXPECT_EQ(regular.applicationIconNameSuffix(), "_regular");
    EXPECT_EQ(regular.applicationIconPath(), ":images/Vezmora_regular.ico");

    config.applicationIconNameSuffix = L"_lite";
    EXPECT_EQ(UIFeatureManager(config).applicationIconPath(), ":images/Vezmora_lite.ico");
}

TEST(HiddenFeatures, EachGetterReadsItsOwnFlag)
{
    using Getter = bool (IHiddenFeatures::*)() const;
    struct Case
    {
        UIHiddenFlag flag;
        Getter getter;
    } const cases[] = {
        {HideAudioPanel, &IHiddenFeatures::hideAudioPanel},
        {HideAudioSettingsTab, &IHiddenFeatures::hideAudioSettingsTab},
        {DisableMicrophones, &IHiddenFeatures::disableMicrophones},
        {DisableMuteVideoLayer, &IHiddenFeatures::disableMuteVideoLayer},
        {DisableMuteVideoPreset, &IHiddenFeatures::disableMuteVideoPreset},
        {DisableGlobalMute, &IHiddenFeatures::disableGlobalMute},
        {DisableChromakey, &IHiddenFeatures::disableChromakey},
        {HideClockPanel, &IHiddenFeatures::hideClockPanel},
        {HideColorAdjustment, &IHiddenFeatures::hideColorAdjustment},
        {HideEffectPanel, &IHiddenFeatures::hideEffectPanel},
        {HideGalleryPanel, &IHiddenFeatures::hideGalleryPanel},
        {HideLowerThirdPanel, &IHiddenFeatures::hideLowerThirdPanel},
        {HideCursorTool, &IHiddenFeatures::hideCursorTool},
        {HideNetworkSettingsTab, &IHiddenFeatures::hideNetworkSettingsTab},
        {HideRtmpStreamingSettingsTab, &IHiddenFeatures::hideRtmpStreamingSettingsTab},
        {HideIpCameraSettingsTab, &IHiddenFeatures::hideIpCameraSettingsTab},
        {HideRtmpButton, &IHiddenFeatures::hideRtmpButton},
        {HideRecordButton, &IHiddenFeatures::hideRecordButton},
        {HideScreenshotButton, &IHiddenFeatures::hideScreenshotButton},
        {HideVideoPlaylist, &IHiddenFeatures::hideVideoPlaylist},
        {HideVirtualWebcamsSection, &IHiddenFeatures::hideVirtualWebcamsSection},
        {HideFullScreenButton, &IHiddenFeatures::hideFullScreenButton},
        {HideVideoOverlay, &IHiddenFeatures::hideVideoOverlay},
        {DisableInstantMessaging, &IHiddenFeatures::disableInstantMessaging},
        {HideSocialLogin, &IHiddenFeatures::hideSocialLogin},
        {HideAutoStartOption, &IHiddenFeatures::hideAutoStartOption},
        {HideSmallerMinimumWindowSizeOption, &IHiddenFeatures::hideSmallerMinimumWindowSizeOption},
        {HideHtmlNotificationOption, &IHiddenFeatures::hideHtmlNotificationOption},
        {HideUpdateNotificationOption, &IHiddenFeatures::hideUpdateNotificationOption},
        {HideVideoQualitySettings, &IHiddenFeatures::hideVideoQualitySettings},
    };
    static_assert(std::size(cases) == UIHiddenFlagCount);

    // One flag set at a time: a getter wired to the wrong slot answers for a neighbour.
    for (Case const& c : cases) {
        Config config = createFromDefines();
        config.uiHidden.fill(false);
        config.uiHidden[c.flag] = true;
        HiddenFeatures const hidden(config);
        for (Case const& other : cases)
            EXPECT_EQ((hidden.*other.getter)(), other.flag == c.flag)
                << "flag " << c.flag << ", getter of " << other.flag;
    }
}
