// The phone end to end through a real engine root: the webrtcbin peer in Python plays the phone over a veth pair of
// a private network, streams its counted pictures and its 1 kHz tone into the live scene's layer, and an application
// reading the virtual camera with pipewiresrc sees the phone's counter rise in the composed frames, and pw-record of
// the virtual microphone hears the phone's tone in the program mix.

#include "libcore/media/p2p/phone/client.h"
#include "libcore/video/source/pocket_stage_source.h"
#include "tests/libcore/media/p2p/phone/phone_on_camera.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/netns.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/support/wave_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>

VZ_USE_TEST_MAIN(gui_application);

namespace {

// Two seconds of the program mix as an application recording the virtual microphone hears it (48 kHz, 16-bit
// stereo); the left channel, as 16-bit samples at the file's rate, empty when the recording failed.
test_support::Wave recordMix(QString const& file)
{
    QProcess recorder;
    recorder.start("timeout", {"20", "pw-record", "--target", "vezmora-virtual-microphone", "--rate", "48000",
                               "--channels", "2", "--format", "s16", file});
    if (!recorder.waitForStarted(5000))
        return {};
    // A 44-byte header, then 48000 frames of 4 bytes a second; the first second of the stream left to settle.
    qint64 const enough = 44 + 3 * 48000 * 4;
    bool const recorded =
        test_support::eventuallyRunningEvents([&] { return QFileInfo(file).size() >= enough; }, 15000);
    ::kill(pid_t(recorder.processId()), SIGINT);
    recorder.waitForFinished(5000);
    if (!recorded)
        return {};
    return test_support::readWave(file.toStdString());
}

TEST(PhoneCamera, TheVirtualCameraShowsThePhonesCounterRising)
{
    if (test_support::runInPrivateNetwork({false, 58000}))
        return;
    ASSERT_TRUE(p2p_media_test::makeVethPair());
    phone_camera::PhoneOnCamera stage(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"));
    auto const phone = stage.startPhone();
    ASSERT_TRUE(phone) << "the phone did not start";
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return stage.nodePublished(); }, 20000))
        << "the camera's node never appeared";

    p2p_camera::CounterRun const run = p2p_camera::readRisingCounter(stage.nodeName);
    test_support::GstFrames const& frames = run.frames;
    ASSERT_FALSE(frames.frames.empty()) << frames.log;
    test_support::keepPicture(frames.frames.back().convertToFormat(QImage::Format_RGB32),
                              QStringLiteral("phone_on_virtual_camera"));
    ASSERT_TRUE(run.rising) << "counters " << ::testing::PrintToString(run.counters);
    EXPECT_EQ(frames.width, 1280);
    EXPECT_EQ(frames.height, 720);
    auto* const source = qobject_cast<core::video::source::PocketStage*>(stage.layer->player()->currentSource().data());
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->client());
    EXPECT_EQ(source->client()->errorCode(), core::media::p2p::channel::IClient::NoError);
    EXPECT_TRUE(source->userMessage().isEmpty());

    // The phone's 1 kHz tone is the program's sound.
    test_support::Wave const mix = recordMix(QDir::homePath() + QStringLiteral("/mix.wav"));
    std::vector<double> const left = mix.channel(0);
    ASSERT_GE(left.size(), std::size_t(2 * 48000)) << "pw-record of the virtual microphone got no sound";
    std::vector<float> const steady(left.end() - 48000, left.end());
    EXPECT_GT(*std::max_element(steady.begin(), steady.end()), 1000.0f / 32767.0f) << "the mix is silent";
    // A loaded machine leaves gaps in this mix (a few milliseconds of silence, a splice) rather than trimming its
    // rate: the zero crossings stay 48 samples apart, and a gap moves the peak of a whole second's spectrum by about
    // a hertz, so the bound stays at 1 %, tighter than the microphone tests' allowance for a trimmed stream.
    EXPECT_NEAR(test_support::audio_files::dominantFrequency(steady, 1, 0, 48000), 1000.0, 10.0);
}

} // namespace
