/*
 * Runs the panel with the snapshot button hidden and checks that the button, its shortcut and its
 * folder entry are gone together. The fixture's showPanel must come first, because the button
 * lookups and the signal spy work on the panel it creates.
 */
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/shortcuts/shortcut.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace video_panel_no_snapshot_test {

using namespace video_panel_fixture;

class VideoPanelWithoutSnapshotButton : public VideoPanelTest
{
};

// No snapshot button: its key takes no snapshot, and the folders menu offers only the recordings.
TEST_F(VideoPanelWithoutSnapshotButton, NeitherButtonNorKeyNorFolderEntry)
{
    showPanel();
    EXPECT_EQ(snapshotButton(), nullptr);
    QSignalSpy clicked(panel.get(), &ui::video::VideoPanel::snapshotButtonClicked);
    shortcuts()->trigger(ui::shortcuts::take_snapshot, 0);
    // Gives a late signal time to arrive before the zero count is believed.
    QTest::qWait(50);
    EXPECT_EQ(clicked.count(), 0);
    ASSERT_TRUE(foldersButton());
    auto const entries = openMenu(foldersButton(), 1, dismiss);
    EXPECT_EQ(textsOf(entries), QStringList{QStringLiteral("Open recordings folder")});
    test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_no_snapshot_button"));
}

} // namespace video_panel_no_snapshot_test
