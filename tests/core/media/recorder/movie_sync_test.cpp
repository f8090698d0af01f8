// Sound against picture in a recorded movie: beeps and flashes made at the same moments of the steady clock, the
// sound mixed by the audio engine at the pace of its real playback output on a private sound server, the pictures
// fed at 25 fps; the file is read back with ffprobe and ffmpeg (tests/core/media/recorder/beep_flash_recording.h).

#include "tests/core/media/recorder/beep_flash_recording.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace std::chrono_literals;

void turnEventsFor(std::chrono::milliseconds time)
{
    auto const end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

// The playback comes up half a second after the recording started, as when the output starts late or again: the
// sound must start where it belongs, after silence, not at the movie's start. Over 25 s the beeps stay with their
// flashes and the line through them moves by less than 30 ms (0.1 %: the sound's clock against the pictures').
//
// The scene makes its sound from the moment it is pulled, not the moment the pull was due, so on a loaded machine a
// pull the scheduler holds back puts that one beep early by as long as it was held. That is the test's scene, not
// the clock (a microphone's sound waits in its buffer): nine beeps in ten within 20 ms, the line within 20 ms, and
// no beep further off than 45 ms, where sound ahead of its picture begins to show.
TEST(MovieRecorderClock, BeepsStayWithTheirFlashesWhenThePlaybackStartsLate)
{
    test_support::PulseStack stack;
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str() + "/beeps-and-flashes.mp4");

    beep_flash::Timing const timing = beep_flash::record(path, 25s, 500ms, turnEventsFor);
    ASSERT_TRUE(timing.stopped);
    ASSERT_EQ(timing.lastError, 0);
    ASSERT_GE(timing.offsets.size(), 20u) << "flashes with a beep near them";
    std::size_t close = 0;
    for (std::size_t i = 0; i < timing.offsets.size(); ++i) {
        EXPECT_NEAR(timing.offsets[i], 0.0, 0.045) << "the beep of the flash at " << timing.flashes[i] << " s";
        if (std::fabs(timing.offsets[i]) <= 0.020)
            ++close;
    }
    EXPECT_GE(close * 10, timing.offsets.size() * 9)
        << close << " of " << timing.offsets.size() << " beeps within 20 ms of their flashes";
    EXPECT_NEAR(timing.startOffset, 0.0, 0.020) << "the line through the beeps at the first flash";
    double const span = timing.flashes.back() - timing.flashes.front();
    EXPECT_LT(std::fabs(timing.drift * span), 0.030)
        << "the beeps drifted " << timing.drift * 1e6 << " ppm against the flashes";
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
