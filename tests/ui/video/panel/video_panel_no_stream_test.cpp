#include "tests/support/test_main.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/video/record_button.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace video_panel_no_stream_test {

class VideoPanelWithoutStreamButton : public video_panel_fixture::VideoPanelTest
{
};

// No stream button: the record button comes first, without the gap that would follow the stream button, and a
// right click there opens nothing.
TEST_F(VideoPanelWithoutStreamButton, StartsWithTheRecordButton)
{
    showPanel();
    EXPECT_EQ(streamButton(), nullptr);
    auto* const record = panel->findChild<ui::video::RecordButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->x(), 0);
    ASSERT_TRUE(video_panel_fixture::clickAt(record->mapToGlobal(record->rect().center()), 3));
    QTest::qWait(300);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_no_stream_button"));
}

} // namespace video_panel_no_stream_test
