/*
 * The counterpart for a hidden RTMP button: the virtual camera and broadcast keys have no client,
 * while the recording controller exists and takes its key.
 */
#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "tests/support/test_main.h"
#include "tests/ui/shortcuts/controllers/controllers_fixture.h"

VZ_USE_TEST_MAIN(hidden_features);

namespace hidden_rtmp_button_test {

namespace sc = ui::shortcuts;

using HiddenRtmpButton = controllers_fixture::EngineShortcuts;

TEST_F(HiddenRtmpButton, LeavesTheOutputKeysWithoutAClientAndKeepsTheRecordingKeys)
{
    auto const* const hidden = core::feature::manager()->uiFeatureManager()->hiddenFeatures();
    ASSERT_TRUE(hidden->hideRtmpButton());
    ASSERT_FALSE(hidden->hideRecordButton());

    for (sc::AppShortcut const unbound :
         {sc::play_pause_driver, sc::stop_all_rtmp_streams, sc::play_pause_rtmp_streaming})
        EXPECT_FALSE(press(unbound)) << int(unbound);
    // With a client, the driver key would have switched this off.
    EXPECT_TRUE(root->root->isStreamingEnabled()) << "the virtual camera was not paused";
    EXPECT_NE(controllers->videoCore()->recorder(), nullptr);
    // Pausing does nothing while the recorder is stopped, so this shows the binding without
    // starting a recording.
    EXPECT_TRUE(shortcuts->trigger(sc::play_pause_recording, 0));
    QCoreApplication::processEvents();
}

} // namespace hidden_rtmp_button_test
