#include "libcore/media/microphones/mac/callback.h"
#include "libcore/media/microphones/mac/device.h"
#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/media/microphones/mac/status.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>
#include <vector>

namespace microphones = core::media::microphones;
using microphones::Microphone;

namespace {

// Frames whose left channel counts up from `first`, so that what comes out tells which frames they were.
std::vector<float> numbered(unsigned int frames, float first)
{
    std::vector<float> samples(frames * 2);
    for (unsigned int i = 0; i < frames; ++i) {
        samples[2 * i] = first + float(i);
        samples[2 * i + 1] = -(first + float(i));
    }
    return samples;
}

bool silent(std::vector<float> const& samples)
{
    for (float const s : samples) {
        if (s != 0.0f) {
            return false;
        }
    }
    return true;
}

std::vector<float> read(Microphone& microphone, unsigned int frames)
{
    // Filled with a marker, so that a read that leaves samples alone shows.
    std::vector<float> samples(frames * 2, 99.0f);
    microphone.readAudio(samples.data(), frames);
    return samples;
}

} // namespace

TEST(CaptureMicrophone, NamesItselfAndStartsNotCapturing)
{
    Microphone device("Desk Microphone", "Desk Microphone");
    EXPECT_FALSE(device.isSystemSound());
    EXPECT_EQ(device.deviceID(), "Desk Microphone");
    EXPECT_EQ(device.deviceName(), "Desk Microphone");
    EXPECT_EQ(device.status(), microphones::NotStarted);
    EXPECT_FALSE(device.platformError().isValid());

    Microphone systemSound;
    EXPECT_TRUE(systemSound.isSystemSound());
    EXPECT_TRUE(systemSound.deviceID().isEmpty());
    EXPECT_TRUE(systemSound.deviceName().isEmpty());
}

// Sound comes out only once more than 882 frames have piled up, and after every shortfall the microphone waits for
// that much again rather than playing out the frames as they trickle in.
TEST(CaptureMicrophone, StaysSilentUntilMoreThanOneBlockIsBuffered)
{
    Microphone microphone("mic", "mic");
    // The first read drops what came before it: stale frames from before the mixer started.
    microphone.write(numbered(2000, 1).data(), 2000);
    EXPECT_TRUE(silent(read(microphone, 882)));

    EXPECT_EQ(microphone.write(numbered(882, 1).data(), 882), 882u);
    EXPECT_TRUE(silent(read(microphone, 882))) << "exactly 882 frames are not enough";
    // While refilling the write answers what is available, once refilled what it wrote.
    EXPECT_EQ(microphone.write(numbered(1, 883).data(), 1), 883u);
    EXPECT_EQ(microphone.write(numbered(10, 884).data(), 10), 10u);

    std::vector<float> const first = read(microphone, 882);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], -1.0f);
    EXPECT_EQ(first[2 * 881], 882.0f);

    // 11 frames are left: a read of 882 is a shortfall and gives silence, and refilling starts again.
    EXPECT_TRUE(silent(read(microphone, 882)));
    microphone.write(numbered(870, 894).data(), 870);
    EXPECT_TRUE(silent(read(microphone, 441))) << "881 frames buffered";
    microphone.write(numbered(2, 1764).data(), 2);
    std::vector<float> const resumed = read(microphone, 441);
    EXPECT_EQ(resumed[0], 883.0f) << "the frames left over from before the shortfall come first";
    EXPECT_EQ(read(microphone, 441)[0], 1324.0f);
}

TEST(CaptureMicrophone, KeepsTheNewestSecondWhenTheMixerFallsBehind)
{
    Microphone microphone("mic", "mic");
    read(microphone, 1);
    microphone.write(numbered(50000, 0).data(), 50000);
    std::vector<float> const oldest = read(microphone, 882);
    EXPECT_EQ(oldest[0], float(50000 - 44100));
}

// A burst (a device that delivered late, a mixer that stalled) leaves a delay standing: the capture and the mix then
// run at the same pace and nothing would ever take it back. After about a second of reads that all left more behind
// than one delivery of the capture (at most one block, 20 ms), the surplus is skipped; a delay within that is left
// alone.
TEST(CaptureMicrophone, CutsAStandingDelayBackToOneCapturePeriod)
{
    struct Case
    {
        char const* name;
        unsigned int burst;    // frames each read leaves behind
        unsigned int delivery; // frames the capture brings at a time
        unsigned int leftAfterTwoSeconds;
    };
    for (Case const c : {Case{"100 ms behind", 4410, 882, 882}, Case{"a frame over one block", 883, 882, 882},
                         Case{"one block", 882, 882, 882}, Case{"10 ms", 441, 882, 441},
                         Case{"100 ms behind, delivered 10 ms at a time", 4410, 441, 441},
                         Case{"one block, delivered 10 ms at a time", 882, 441, 441},
                         Case{"5 ms, delivered 10 ms at a time", 220, 441, 220}}) {
        SCOPED_TRACE(c.name);
        Microphone microphone("mic", "mic");
        read(microphone, 1);
        float next = 0.0f;
        // Refilled with a block and the burst; then every 20 ms a block comes, in deliveries, and one is read.
        microphone.write(numbered(882 + c.burst, next).data(), 882 + c.burst);
        next += float(882 + c.burst);
        float expected = 0.0f;
        for (int block = 0; block < 110; ++block) {
            std::vector<float> const got = read(microphone, 882);
            ASSERT_FALSE(silent(got)) << "block " << block;
            // The frames come on in order, apart from skips.
            if (got[0] != expected) {
                EXPECT_GT(got[0], expected) << "block " << block;
            }
            expected = got[2 * 881] + 1.0f;
            for (unsigned int brought = 0; brought < 882; brought += c.delivery) {
                microphone.write(numbered(c.delivery, next).data(), c.delivery);
                next += float(c.delivery);
            }
        }
        // Buffered now, after the last block came: one block and what the reads leave behind.
        EXPECT_EQ(next - expected, float(882 + c.leftAfterTwoSeconds));
    }
}

TEST(CaptureMicrophone, ARestartDropsWhatWasBufferedAndRefills)
{
    Microphone microphone("mic", "mic");
    read(microphone, 1);
    microphone.write(numbered(2000, 0).data(), 2000);
    microphone.capturingStarted();
    EXPECT_TRUE(silent(read(microphone, 882)));
    microphone.write(numbered(900, 5000).data(), 900);
    EXPECT_EQ(read(microphone, 882)[0], 5000.0f);
}

TEST(CaptureMicrophone, AnnouncesEachStatusChangeOnce)
{
    Microphone microphone("mic", "mic");
    QSignalSpy changed(&microphone, &microphones::IMicrophone::statusChanged);
    microphone.setStatus(microphones::Capturing);
    microphone.setStatus(microphones::Capturing);
    EXPECT_EQ(microphone.status(), microphones::Capturing);
    microphone.setStatus(microphones::StoppedByError);
    EXPECT_EQ(microphone.status(), microphones::StoppedByError);
    EXPECT_EQ(changed.count(), 2);
}

TEST(CaptureMicrophone, MapsEachDeviceCodeToItsStatus)
{
    struct Case
    {
        int code;
        microphones::Status status;
    };
    for (Case const& c :
         {Case{24, microphones::PermissionRefused}, Case{7, microphones::DeviceMissing},
          Case{6, microphones::NoUsableFormat}, Case{25, microphones::StoppedByError}, Case{0, microphones::OtherError},
          Case{23, microphones::OtherError}, Case{-1, microphones::OtherError}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(microphones::statusForErrorCode(c.code), c.status);
    }
    // The values the engine's microphone and its error records rely on.
    EXPECT_EQ(int(microphones::NotStarted), 0);
    EXPECT_EQ(int(microphones::Capturing), 1);
    EXPECT_EQ(int(microphones::PermissionRefused), 2);
    EXPECT_EQ(int(microphones::OtherError), 6);
    EXPECT_EQ(int(microphones::NoError), 9);
}

TEST(CaptureDevice, RefusesANullCallback)
{
    QAudioFormat format;
    try {
        core::media::microphone::Device device("mic", format, nullptr);
        FAIL() << "no exception";
    } catch (std::invalid_argument const& e) {
        EXPECT_STREQ(e.what(), "Callback parametr is null.");
    }
}
