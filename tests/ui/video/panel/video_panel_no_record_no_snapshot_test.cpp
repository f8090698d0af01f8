#include "tests/support/test_main.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/video/record_button.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace video_panel_no_record_no_snapshot_test {

class VideoPanelWithoutRecordAndSnapshot : public video_panel_fixture::VideoPanelTest
{
};

// Nothing to open a folder for: no folders button, and the stream button keeps its menu.
TEST_F(VideoPanelWithoutRecordAndSnapshot, HasNoFoldersButton)
{
    showPanel();
    EXPECT_EQ(panel->findChild<ui::video::RecordButton*>(), nullptr);
    EXPECT_EQ(snapshotButton(), nullptr);
    EXPECT_EQ(foldersButton(), nullptr);
    ASSERT_TRUE(streamButton());
    auto const entries = openStreamMenu(dismiss);
    EXPECT_EQ(entries.size(), 3);
    test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_stream_only"));
}

} // namespace video_panel_no_record_no_snapshot_test
