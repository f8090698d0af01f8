// The shutter sound on a private sound server: it sounds at the end of the countdown when the snapshot settings
// have it on, and not at all when they have it off, as the settings facade of a real engine root tells the
// animation. What the test speakers play is recorded from their monitor.

#include "core/facade/settings.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/video/snapshot_animation.h"
#include "ui/video/snapshot_animation_sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

VZ_USE_TEST_MAIN(interface_application);

static void initExtrasResources()
{
    Q_INIT_RESOURCE(snapshot_animation);
}

namespace shutter_sound_test {

using test_support::PulseStack;
using test_support::SinkRecorder;
using ui::video::ShutterSoundPlayer;
using ui::video::SnapshotAnimation;

double rms(std::vector<std::int16_t> const& samples)
{
    if (samples.empty())
        return 0;
    double sum = 0;
    for (std::int16_t const s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size()) / 32768.0;
}

QByteArray shutterFile()
{
    initExtrasResources();
    QFile file(QStringLiteral(":/sounds/snapshot_shutter.wav"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A WAVE file with that format and that many bytes of samples.
QByteArray wave(int format, int channels, int rate, int bits, int dataBytes, int declaredData = -1)
{
    auto put32 = [](QByteArray& b, quint32 v) {
        char raw[4];
        qToLittleEndian(v, reinterpret_cast<uchar*>(raw));
        b.append(raw, 4);
    };
    auto put16 = [](QByteArray& b, quint16 v) {
        char raw[2];
        qToLittleEndian(v, reinterpret_cast<uchar*>(raw));
        b.append(raw, 2);
    };
    QByteArray body("WAVEfmt ");
    put32(body, 16);
    put16(body, static_cast<quint16>(format));
    put16(body, static_cast<quint16>(channels));
    put32(body, static_cast<quint32>(rate));
    put32(body, static_cast<quint32>(rate * channels * bits / 8));
    put16(body, static_cast<quint16>(channels * bits / 8));
    put16(body, static_cast<quint16>(bits));
    body.append("data");
    put32(body, static_cast<quint32>(declaredData < 0 ? dataBytes : declaredData));
    body.append(QByteArray(dataBytes, '\x10'));
    QByteArray file("RIFF");
    put32(file, static_cast<quint32>(body.size()));
    return file + body;
}

TEST(ShutterSoundFile, OnlyTheServersOwnFormatIsTaken)
{
    QByteArray samples;
    ASSERT_TRUE(ShutterSoundPlayer::decodeWave(shutterFile(), &samples));
    EXPECT_GT(samples.size(), 44100 * 4 / 20) << "at least 50 ms of sound";
    EXPECT_EQ(samples.size() % 4, 0);

    struct Case
    {
        char const* what;
        QByteArray file;
        bool taken;
    };
    Case const cases[] = {
        {"16-bit stereo 44100 Hz", wave(1, 2, 44100, 16, 400), true},
        {"mono", wave(1, 1, 44100, 16, 400), false},
        {"48000 Hz", wave(1, 2, 48000, 16, 400), false},
        {"8-bit", wave(1, 2, 44100, 8, 400), false},
        {"floating point", wave(3, 2, 44100, 32, 400), false},
        {"data shorter than declared", wave(1, 2, 44100, 16, 400, 4000), false},
        {"half a frame of data", wave(1, 2, 44100, 16, 6), false},
        {"no samples", wave(1, 2, 44100, 16, 0), false},
        {"cut in the header", wave(1, 2, 44100, 16, 400).left(30), false},
        {"not RIFF", QByteArray("RIFX") + wave(1, 2, 44100, 16, 400).mid(4), false},
        {"empty", QByteArray(), false},
    };
    for (Case const& c : cases) {
        QByteArray decoded;
        EXPECT_EQ(ShutterSoundPlayer::decodeWave(c.file, &decoded), c.taken) << c.what;
        if (c.taken)
            EXPECT_EQ(decoded.size(), 400) << c.what;
    }
}

class ShutterSound : public ::testing::Test
{
protected:
    void SetUp() override { stack.setDefaultSink(PulseStack::kSpeakers); }
    void TearDown() override
    {
        root.reset();
        core::settings::deinitializeGlobalSettings();
    }

    // The engine root over the stored settings as they are now, and the facade the animation reads.
    core::facade::Settings* settings()
    {
        if (!root)
            root = std::make_unique<test_support::FacadedRoot>();
        return &root->facades.settings();
    }

    // Records the speakers while a snapshot animation without countdown runs to its end and a little beyond,
    // playing on the player given (the fixture's by default).
    std::vector<std::int16_t> playedDuringASnapshot() { return playedDuringASnapshot(&player); }
    std::vector<std::int16_t> playedDuringASnapshot(ShutterSoundPlayer* on)
    {
        SinkRecorder recorder(PulseStack::kSpeakers);
        EXPECT_TRUE(recorder.waitStarted()) << recorder.log();
        SnapshotAnimation animation(0, settings(), on);
        QSignalSpy finished(&animation, &SnapshotAnimation::animationFinished);
        EXPECT_TRUE(finished.wait(2000));
        QTest::qWait(700);
        return recorder.stop();
    }

    PulseStack stack;
    // As the application's assembly owns it; its thread ends before the server goes.
    ShutterSoundPlayer player;
    std::unique_ptr<test_support::FacadedRoot> root;
};

TEST_F(ShutterSound, SoundsWhenTheSettingIsOn)
{
    ASSERT_TRUE(settings()->isShutterSoundEnabled()) << "on by default";
    std::vector<std::int16_t> const samples = playedDuringASnapshot();
    EXPECT_EQ(player.finishedPlays(), 1);
    EXPECT_GT(rms(samples), 0.005) << samples.size() << " samples";
    // The click itself is loud: some stretch of 10 ms reaches a quarter of full scale.
    int loudest = 0;
    for (std::int16_t const s : samples)
        loudest = std::max(loudest, std::abs(static_cast<int>(s)));
    EXPECT_GT(loudest, 8192);
}

TEST_F(ShutterSound, StaysSilentWhenTheSettingIsOff)
{
    {
        test_support::StoredValues node(QStringLiteral("snapshots"));
        ASSERT_TRUE(node.setValue(QStringLiteral("shutter_around"), false));
    }
    core::settings::deinitializeGlobalSettings();
    ASSERT_FALSE(settings()->isShutterSoundEnabled());
    std::vector<std::int16_t> const samples = playedDuringASnapshot();
    EXPECT_EQ(player.finishedPlays(), 0);
    EXPECT_FALSE(samples.empty()) << "the recorder ran";
    EXPECT_LT(rms(samples), 0.0005);
}

// A preview built without the interface's player (a part tested alone) takes its snapshots silently.
TEST_F(ShutterSound, StaysSilentWithoutAPlayer)
{
    {
        test_support::StoredValues node(QStringLiteral("snapshots"));
        ASSERT_TRUE(node.setValue(QStringLiteral("shutter_around"), true));
    }
    core::settings::deinitializeGlobalSettings();
    ASSERT_TRUE(settings()->isShutterSoundEnabled());
    std::vector<std::int16_t> const samples = playedDuringASnapshot(nullptr);
    EXPECT_EQ(player.finishedPlays(), 0);
    EXPECT_FALSE(samples.empty()) << "the recorder ran";
    EXPECT_LT(rms(samples), 0.0005);
}

TEST_F(ShutterSound, AMissingServerLeavesTheSnapshotGoingOn)
{
    stack.stopServer();
    SnapshotAnimation animation(0, settings(), &player);
    QSignalSpy finished(&animation, &SnapshotAnimation::animationFinished);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(finished.wait(2000));
    EXPECT_LT(clock.elapsed(), 1200) << "the UI thread is not held up by the sound server";
}

} // namespace shutter_sound_test
