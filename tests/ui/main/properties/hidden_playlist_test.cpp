#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/properties/views_fixture.h"
#include "ui/main/tools_widget.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

// The build's hidden features are read once, when the feature manager is first made, from the shared data
// folder: this start points that folder at a file of its own that hides the video playlist, before anything asks.
VZ_TEST_MAIN(properties_hidden_playlist)
{
    QTemporaryDir shared;
    if (!shared.isValid())
        return 2;
    QFile file(shared.filePath(QStringLiteral("hidden-features.cfg")));
    QByteArray const entries("hide-video-playlist\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(entries) != entries.size())
        return 2;
    file.close();
    qputenv("VEZMORA_SHARED_HOME", (shared.path() + QLatin1Char('/')).toUtf8());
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
    for (QWidget* const panel : tools.findChildren<QWidget*>(QStringLiteral("toolPanelPlaceholder")))
        titles << ui::main::properties_panels::placeholderTitle(panel);
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Color Adjustment", "Layer Settings", "Virtual Background"}));
}

} // namespace hidden_playlist_test
