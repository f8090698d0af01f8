/*
 * Opens the builder's menu over a bare host widget and, in a timer step that runs inside the modal
 * menu call, looks for the entry and emits the source menu's signal by hand; both outcomes are
 * checked once the menu has closed.
 */
#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/tools/presets/video_box_menu_builder.h"
#include "tests/support/ui_services.h"

#include <QWidget>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

class HiddenVideoPlaylist : public header_fixture::HeaderTest
{
};

// A build without video playlists offers no "Playlist" entry, and a playlist request that reaches the builder all
// the same makes no layer.
TEST_F(HiddenVideoPlaylist, APlaylistRequestMakesNoLayer)
{
    core::video::box::IBox* const box = sceneAt(1);
    setFreeLayers(box, 1);
    QWidget host;
    host.setGeometry(200, 200, 300, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    ui::tools::presets::VideoBoxMenuBuilder builder(core(), test_support::uiServices());
    builder.setScene(box->id());
    builder.setParentWidget(&host);
    // Starts as true so that the check after the menu fails if the step never gets to look.
    bool offered = true;
    whenMenuOpens([&](QMenu* menu) {
        offered = entry(menu, QStringLiteral("Playlist")) != nullptr;
        auto* const sourceMenu = host.findChild<ui::common::SourceMenu*>();
        ASSERT_NE(sourceMenu, nullptr);
        // With no entry to click, the request is raised on the source menu itself, found among the
        // descendants of host.
        emit sourceMenu->itemTriggeredCreatePlaylist(QVariant());
        menu->close();
    });
    ASSERT_TRUE(builder.execMenu(host.mapToGlobal(QPoint(10, 10))));
    settle();
    EXPECT_FALSE(offered);
    EXPECT_EQ(box->layerCount(), 1);
}

} // namespace
