// What the colour adjustment section keeps per scene, read back as the next run reads it: a whole new program (engine
// root, interface settings, section) on the same store, and the row the sqlite3 program finds; the entries of scenes
// that are gone are dropped, at start and when a scene is removed while the section is shown.

#include "tests/support/test_main.h"
#include "tests/ui/tools/color_adjust/color_adjust_fixture.h"

VZ_USE_TEST_MAIN(interface_application);

namespace color_adjust_test {

using ColorAdjustStore = ColorAdjustTest;

TEST_F(ColorAdjustStore, AFoldedSectionComesBackOnAndFoldedAfterARestart)
{
    showPanel();
    clickHeader();
    waitRolled();
    clickSlider(2, 0.9);
    LayerPalette const adjusted = *layers().palette(layerId);
    ASSERT_NE(adjusted.saturation, 0);
    clickHeader();
    waitRolled();
    ASSERT_EQ(stored().value(liveKey()), QVariant(2));
    int const liveScene = core()->scenes().liveID();

    restart();
    ASSERT_EQ(core()->scenes().liveID(), liveScene) << "the scenes came back with other IDs";
    EXPECT_EQ(storedRow(), (QMap<QString, QVariant>{{liveKey(), 2}}));
    waitRolled();
    EXPECT_TRUE(section()->haveContent());
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_FALSE(bodyOpen()) << "folded as it was left";
    EXPECT_FALSE(resetButton()->isVisible());
    EXPECT_EQ(layers().palette(layerId), adjusted) << "the layer keeps its own colours";
    clickHeader();
    waitRolled();
    EXPECT_TRUE(bodyOpen());
    EXPECT_EQ(slider(2)->value(), adjusted.saturation);

    // Switched off, it stays off after the next restart too.
    clickSwitch();
    waitRolled();
    restart();
    EXPECT_EQ(storedRow(), (QMap<QString, QVariant>{{liveKey(), 0}}));
    EXPECT_FALSE(section()->haveContent());
    EXPECT_EQ(layers().palette(layerId), LayerPalette());
}

// At start, only the entries of the scenes there are and of the global scene stay, each once, written as a scene's
// ID is; the map is written back without the others.
TEST_F(ColorAdjustStore, EntriesOfScenesThatAreGoneAreDroppedAtStart)
{
    int const gone = 987654;
    ASSERT_FALSE(core()->scenes().exists(gone));
    QString const padded = QStringLiteral("0") + liveKey();
    QMap<QString, QVariant> const left{{liveKey(), 2},           {globalKey(), 1}, {QString::number(gone), 1},
                                       {QStringLiteral("x"), 1}, {padded, 1},      {QString(), 2}};
    interfaceSettings()->propertyWidgetSettings()->setColorAdjustPresets(left);
    restart();
    EXPECT_EQ(stored(), left) << "no section was shown, so nothing was pruned";

    showPanel();
    QMap<QString, QVariant> const kept{{liveKey(), 2}, {globalKey(), 1}};
    EXPECT_EQ(stored(), kept);
    EXPECT_EQ(storedRow(), kept);
    EXPECT_TRUE(section()->haveContent()) << "the live scene's entry was read";
}

// A scene removed while the section is shown takes its entry with it: a scene made later with the same ID would
// otherwise inherit it. The live scene's entry and the global scene's stay.
TEST_F(ColorAdjustStore, ARemovedScenesEntryGoesWithIt)
{
    int const first = core()->scenes().liveID();
    int const slot = core()->scenes().tileCount() - 1;
    int const second = core()->scenes().add(slot);
    ASSERT_GE(second, 0);
    settle();
    showPanel();
    clickHeader();
    waitRolled();
    ASSERT_TRUE(core()->scenes().cutTo(second));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core()->scenes().liveID() == second; }));
    settle(100);
    EXPECT_FALSE(section()->haveContent()) << "the new live scene was never switched on";
    clickHeader();
    waitRolled();
    clickHeader();
    waitRolled();
    ASSERT_EQ(stored(), (QMap<QString, QVariant>{{QString::number(first), 1}, {QString::number(second), 2}}));

    ASSERT_TRUE(core()->scenes().cutTo(first));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return core()->scenes().liveID() == first; }));
    settle(100);
    waitRolled();
    EXPECT_TRUE(bodyOpen()) << "the first scene's state came back with it";
    ASSERT_TRUE(core()->scenes().remove(second));
    settle();
    EXPECT_EQ(stored(), (QMap<QString, QVariant>{{QString::number(first), 1}}));
    EXPECT_EQ(storedRow(), stored());
}

} // namespace color_adjust_test
