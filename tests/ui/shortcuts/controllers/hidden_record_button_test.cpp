/*
 * Runs the shortcut controllers in a process whose hidden features include the record button, and
 * checks which keys still have a client. The main function puts the hidden features in place
 * before the application and the engine exist, and the test first confirms that they took effect.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/hidden_features_file.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/controllers/controllers_fixture.h"

#include <QGuiApplication>

// This start hides what the test entry names in VZ_TEST_HIDDEN_FEATURES (separated by commas) before anything
// reads the build's hidden features.
VZ_TEST_MAIN(hidden_features)
{
    test_support::HiddenFeaturesFile const hidden(test_support::hiddenFeaturesOfTheEntry());
    // GoogleTest returns 1 for failed tests, so 2 tells a failed setup apart.
    if (!hidden.isValid())
        return 2;
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace hidden_record_button_test {

namespace sc = ui::shortcuts;

using HiddenRecordButton = controllers_fixture::EngineShortcuts;

TEST_F(HiddenRecordButton, LeavesTheRecordingKeysWithoutAClientAndKeepsTheOutputKeys)
{
    auto const* const hidden = core::feature::manager()->uiFeatureManager()->hiddenFeatures();
    // Stops at once if the entry was started with the wrong features hidden.
    ASSERT_TRUE(hidden->hideRecordButton());
    ASSERT_FALSE(hidden->hideRtmpButton());

    EXPECT_EQ(controllers->videoCore()->recorder(), nullptr);
    EXPECT_FALSE(press(sc::start_stop_recording)) << "the key goes on to the focused widget";
    EXPECT_FALSE(press(sc::play_pause_recording));
    EXPECT_EQ(root->root->recorder()->state(), core::media::recorder::State::Stopped);

    for (sc::AppShortcut const bound :
         {sc::play_pause_driver, sc::stop_all_rtmp_streams, sc::play_pause_rtmp_streaming, sc::add_new_layer})
        EXPECT_TRUE(shortcuts->trigger(bound, 0)) << int(bound);
    QCoreApplication::processEvents();
    // The driver key in the loop toggled the virtual camera, so it is switched on again.
    root->root->enableStreaming(true);
}

} // namespace hidden_record_button_test
