#include "core/facade/outputs.h"
#include "libcore/settings/recordings.h"
#include "tests/support/movie_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/video/video_fixture.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace video_view_test {

namespace {
using T = resolution::Type;
}

// A suite of its own: its entry records at real pace.
using VideoRecording = VideoView;

// The size and rate chosen through this page reach what the engine writes: a recording started afterwards is
// 1600x1200 at 15 pictures a second, as ffprobe reads it.
TEST_F(VideoRecording, ASizeAndRateChosenHereReachARecording)
{
    click(sizeBox(T::P1200));
    ASSERT_TRUE(choose(combo("fps"), 15));
    // What the quality menu does with a ticked size.
    ASSERT_TRUE(root->facades.settings().setResolution(T::P1200));
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return root->facades.settings().outputFrameRate() == 15; }, 5000));
    test_support::TempFolder folder;
    root->root->settings()->recordings()->setFolder(QString::fromStdString(folder.str()));
    core::facade::Outputs& outputs = root->facades.outputs();
    QSignalSpy saved(&outputs, &core::facade::Outputs::recordingSaved);
    ASSERT_TRUE(outputs.startRecording());
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return outputs.recordingState() == core::facade::RecordingState::Recording; }, 20000));
    test_support::eventuallyRunningEvents([] { return false; }, 3000);
    ASSERT_TRUE(outputs.stopRecording());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return saved.count() == 1; }, 20000));
    QString const file = saved.at(0).at(0).toStringList().value(0);
    auto const info = test_support::movie::probe(file);
    ASSERT_TRUE(info.readable) << info.error.toStdString();
    EXPECT_EQ(info.video.width, 1600);
    EXPECT_EQ(info.video.height, 1200);
    auto const frames = test_support::movie::frames(file);
    ASSERT_GE(frames.size(), 10u);
    double const rate = double(frames.size() - 1) / (frames.back().time - frames.front().time);
    EXPECT_NEAR(rate, 15.0, 1.0);
}

} // namespace video_view_test
