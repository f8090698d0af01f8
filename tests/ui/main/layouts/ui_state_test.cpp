#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/settings.h"

#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Reads and writes the values of one store object directly, as another program version or a damaged file would
// have left them.
class RawObject : public core::AppSettingsObject
{
public:
    explicit RawObject(int id) { setID(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// The interface's root state object, saved and dropped as the program's assembly does at the end of a run, and made
// again from the store as at the next start.
class UiState : public ::testing::Test
{
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start() { m_state = std::make_unique<ui::settings::Settings>(); }
    void stop()
    {
        if (m_state)
            m_state->save(true);
        m_state.reset();
    }
    // A new state object from what the store holds, as at the next start.
    void restart()
    {
        stop();
        start();
    }
    ui::settings::Settings* state() const { return m_state.get(); }

private:
    std::unique_ptr<ui::settings::Settings> m_state;
};

// A fresh store: first start, every panel shown, the ratio 0.7, no smaller minimum; every save stores the first
// start as over while this run still says it is the first, and the next run does not.
TEST_F(UiState, AFreshStoreIsTheFirstStartUntilTheNextRun)
{
    auto* const settings = state();
    EXPECT_TRUE(settings->isFirstStart());
    auto* const panels = settings->mainWidgetSettings();
    EXPECT_TRUE(panels->scenePanelShown());
    EXPECT_TRUE(panels->layerPanelShown());
    EXPECT_TRUE(panels->settingsPanelShown());
    EXPECT_TRUE(panels->videoCallsPanelShown());
    EXPECT_DOUBLE_EQ(panels->getSplittingManagerSizeRatio(), 0.7);
    EXPECT_FALSE(settings->enableSmallerMinimumWindowSize());
    EXPECT_TRUE(settings->objectsWidgetSettings()->mainSplitterValue().isEmpty());

    ASSERT_TRUE(settings->save(true));
    EXPECT_TRUE(settings->isFirstStart());
    restart();
    EXPECT_FALSE(state()->isFirstStart());
}

// Each panel setter stores, saves and signals a change once; the same value again does nothing. The values are
// there at the next start, linked under the root.
TEST_F(UiState, PanelFlagsSignalChangesAndSurviveARestart)
{
    using ui::settings::MainWidgetSettings;
    struct Flag
    {
        void (MainWidgetSettings::*set)(bool);
        bool (MainWidgetSettings::*get)() const;
        void (MainWidgetSettings::*changed)();
        char const* name;
    };
    Flag const flags[] = {
        {&MainWidgetSettings::setScenePanelShown, &MainWidgetSettings::scenePanelShown,
         &MainWidgetSettings::scenePanelShownChanged, "scene"},
        {&MainWidgetSettings::setLayerPanelShown, &MainWidgetSettings::layerPanelShown,
         &MainWidgetSettings::layerPanelShownChanged, "layer"},
        {&MainWidgetSettings::setSettingsPanelShown, &MainWidgetSettings::settingsPanelShown,
         &MainWidgetSettings::settingsPanelShownChanged, "settings"},
        {&MainWidgetSettings::setVideoCallsPanelShown, &MainWidgetSettings::videoCallsPanelShown,
         &MainWidgetSettings::videoCallsPanelShownChanged, "video calls"},
    };
    state()->save(true);
    for (Flag const& flag : flags) {
        SCOPED_TRACE(flag.name);
        MainWidgetSettings* const panels = state()->mainWidgetSettings();
        QSignalSpy changes(panels, flag.changed);
        (panels->*flag.set)(true);
        EXPECT_EQ(changes.count(), 0);
        (panels->*flag.set)(false);
        (panels->*flag.set)(false);
        EXPECT_EQ(changes.count(), 1);
        EXPECT_FALSE((panels->*flag.get)());
    }
    // The ratio: a step under 0.0001 is ignored, a real move is saved at once.
    state()->mainWidgetSettings()->setSplittingManagerSizeRatio(0.70005);
    EXPECT_DOUBLE_EQ(state()->mainWidgetSettings()->getSplittingManagerSizeRatio(), 0.7);
    state()->mainWidgetSettings()->setSplittingManagerSizeRatio(0.5);
    state()->objectsWidgetSettings()->setMainSplitterValue(QByteArray("state", 5));

    restart();
    MainWidgetSettings* const panels = state()->mainWidgetSettings();
    for (Flag const& flag : flags)
        EXPECT_FALSE((panels->*flag.get)()) << flag.name;
    EXPECT_DOUBLE_EQ(panels->getSplittingManagerSizeRatio(), 0.5);
    EXPECT_EQ(state()->objectsWidgetSettings()->mainSplitterValue(), QByteArray("state", 5));
}

// Stored values of other types, or ratios that would leave a part of the live view no room, read as the defaults;
// a stored false of the right type still reads as false.
TEST_F(UiState, StoredValuesOfOtherTypesReadAsTheDefaults)
{
    state()->save(true);
    int const panelsId = state()->mainWidgetSettings()->ID();
    int const rootId = state()->ID();
    ASSERT_GE(panelsId, 0);
    struct Case
    {
        char const* name;
        QVariant stored;
        bool scenePanelShown;
        double ratio;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    Case const cases[] = {
        {"string false", QVariant(QStringLiteral("false")), true, 0.7},
        {"number zero", QVariant(0), true, 0.7},
        {"list", QVariant(QStringList{QStringLiteral("x")}), true, 0.7},
        {"bool false", QVariant(false), false, 0.7},
    };
    for (Case const& value : cases) {
        SCOPED_TRACE(value.name);
        // Written between runs: a running state object would write its own value over it.
        stop();
        RawObject raw(panelsId);
        ASSERT_TRUE(raw.setValue(QStringLiteral("scene_panel_shown"), value.stored));
        start();
        EXPECT_EQ(state()->mainWidgetSettings()->scenePanelShown(), value.scenePanelShown);
    }
    struct Ratio
    {
        char const* name;
        QVariant stored;
        double expected;
    };
    Ratio const ratios[] = {
        {"text", QVariant(QStringLiteral("0.4")), 0.7},
        {"above one", QVariant(5.0), 0.7},
        {"zero", QVariant(0.0), 0.7},
        {"negative", QVariant(-0.3), 0.7},
        {"not a number", QVariant(nan), 0.7},
        {"in range", QVariant(0.4), 0.4},
    };
    for (Ratio const& ratio : ratios) {
        SCOPED_TRACE(ratio.name);
        stop();
        RawObject raw(panelsId);
        ASSERT_TRUE(raw.setValue(QStringLiteral("splitting_manager_size_ratio"), ratio.stored));
        start();
        EXPECT_DOUBLE_EQ(state()->mainWidgetSettings()->getSplittingManagerSizeRatio(), ratio.expected);
    }
    stop();
    RawObject root(rootId);
    ASSERT_TRUE(root.setValue(QStringLiteral("enable_smaller_minimum_window_size"), QStringLiteral("true")));
    start();
    EXPECT_FALSE(state()->enableSmallerMinimumWindowSize());
}

// The smaller minimum setter signals each change once and writes it at once, before any save of the root.
TEST_F(UiState, TheSmallerMinimumSignalsChangesAndIsWrittenAtOnce)
{
    state()->save(true);
    QSignalSpy changes(state(), &ui::settings::Settings::enableSmallerMinimumWindowSizeChanged);
    state()->setEnableSmallerMinimumWindowSize(false);
    state()->setEnableSmallerMinimumWindowSize(true);
    state()->setEnableSmallerMinimumWindowSize(true);
    EXPECT_EQ(changes.count(), 1);
    RawObject root(state()->ID());
    EXPECT_TRUE(root.getValue(QStringLiteral("enable_smaller_minimum_window_size")).toBool());
    restart();
    EXPECT_TRUE(state()->enableSmallerMinimumWindowSize());
}

} // namespace
