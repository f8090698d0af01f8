/*
 * Runs with the video playlist hidden from the start and checks that the tools list then holds its
 * three other panels and no player settings.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/hidden_features_file.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/views_fixture.h"
#include "ui/main/tools_widget.h"
#include "ui/tools/player_settings/player_settings.h"

#include <QApplication>

// This start hides the video playlist before anything reads the build's hidden features.
VZ_TEST_MAIN(properties_hidden_playlist)
{
    // A local of main, it outlives the application and the whole test run.
    test_support::HiddenFeaturesFile const hidden("hide-video-playlist");
    // 2 tells a failed setup from failed tests, for which RUN_ALL_TESTS returns 1.
    if (!hidden.isValid())
        return 2;
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace hidden_playlist_test {

using ToolsListWithoutPlaylist = views_fixture::PropertiesViews;

TEST_F(ToolsListWithoutPlaylist, LeavesTheVideoPlaylistOut)
{
    ASSERT_TRUE(core::feature::manager()->uiFeatureManager()->hiddenFeatures()->hideVideoPlaylist());
    ui::main::ToolsWidget tools(engine->core());
    QStringList titles;
    for (auto const& [y, title] : views_fixture::toolPanels(&tools))
        titles << title;
    // Sorted by title, so the panels' order down the list is not tested.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Color Adjustment", "Layer Settings", "Replace Background"}));
    EXPECT_EQ(tools.findChild<ui::tools::player_settings::PlayerSettings*>(), nullptr);
}

} // namespace hidden_playlist_test
