/*
 * Runs audio sources the way a mixer would, pulling interleaved stereo floats out of readAudio and
 * judging them by ear, so to speak: by silence, peak and dominant frequency. File sources reach
 * Ready or Failed in their own time, so the tests poll with waitForState before they rely on
 * duration, position or sound. readSound then skips the silence a source may give before its first
 * decoded block. Sound files are made afresh in a temporary folder for each test, with known
 * tones, so that expected values can be worked out from the numbers in the test.
 */
#include "libcore/audio/sources/source.h"

#include "tests/libcore/audio/sources/audio_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSharedPointer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace source_test {

using namespace core::audio::source;
using audio_files::kBlock;

// Neither silence nor a value the half-scale test tones can reach, so a sample still holding it
// was not written.
constexpr float kGarbage = 7.0f;

// The first n frames of a buffer prefilled with garbage are silence, and the frames after them are untouched.
void expectSilentRead(Source& source, unsigned int frames)
{
    // The four extra frames are a guard area. With frames = 1 the buffer holds 10 floats: the
    // first 2 must become 0 and the other 8 must still be 7.
    std::vector<float> buffer((frames + 4) * 2, kGarbage);
    source.readAudio(buffer.data(), frames);
    EXPECT_TRUE(audio_files::allZero(buffer.data(), frames * 2));
    for (std::size_t i = frames * 2; i < buffer.size(); ++i) {
        ASSERT_EQ(buffer[i], kGarbage) << "written past the frames asked for, at " << i;
    }
}

// Polls every 5 ms and gives false once the timeout has passed. A state the source is already in
// returns true without a wait, while one that it enters and leaves between two polls can be
// missed.
bool waitForState(Source const& source, int state, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto const end = std::chrono::steady_clock::now() + timeout;
    while (source.state() != state) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Reads blocks as the mix would, one every few milliseconds, and keeps what comes from the first sound on.
std::vector<float> readSound(Source& source, std::size_t frames)
{
    // Whole blocks are appended, so the result may be longer than asked for unless kBlock divides
    // frames. On the ten second timeout it is shorter, which is why callers check the size before
    // they use the samples.
    std::vector<float> sound;
    std::vector<float> block(kBlock * 2);
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sound.size() < frames * 2 && std::chrono::steady_clock::now() < end) {
        source.readAudio(block.data(), kBlock);
        // Only silence before the first sound is dropped. Once something has been kept, silent
        // blocks are kept as well, so a gap in the middle of a track stays in the result.
        if (!sound.empty() || !audio_files::allZero(block.data(), block.size())) {
            sound.insert(sound.end(), block.begin(), block.end());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return sound;
}

// An item of a type the player has no source for.
struct OtherInfo : Info
{
    OtherInfo() : Info(Type::no_source, QStringLiteral("Other"), QStringLiteral("/Music/other.mp3")) {}
};

TEST(SourceTest, NoSourceAndRadioPlayNothing)
{
    struct Case
    {
        QSharedPointer<Source> source;
        Type type;
        int id;
        int state;
        bool paused;
    };
    // The two differ in more than type: one is Ready and paused with id -1, the other is Failed
    // and not paused and keeps the id it was given.
    std::vector<Case> const cases = {
        {QSharedPointer<NoSource>::create(), Type::no_source, -1, Source::Ready, true},
        {QSharedPointer<Radio>::create(QStringLiteral("http://radio.example.org/live"), 4), Type::radio, 4,
         Source::Failed, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Source& source = *c.source;
        EXPECT_EQ(source.type(), c.type);
        EXPECT_EQ(source.id(), c.id);
        // The second round repeats the checks after play, setPosition and pause have been called,
        // and so shows that those calls had no effect.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(source.state(), c.state);
            EXPECT_EQ(source.isPaused(), c.paused);
            EXPECT_EQ(source.duration(), 0u);
            EXPECT_EQ(source.position(), 0.0f);
            expectSilentRead(source, kBlock);
            expectSilentRead(source, 1);
            // None of these changes anything.
            source.play();
            source.setPosition(0.5f);
            source.pause();
        }
        // A read of zero frames must leave even the first sample alone.
        std::vector<float> untouched(8, kGarbage);
        source.readAudio(untouched.data(), 0);
        EXPECT_EQ(untouched, std::vector<float>(8, kGarbage));
    }
}

TEST(SourceTest, CreateMakesTheKindOfTheItemOrRefusesIt)
{
    auto radio = QSharedPointer<RadioInfo>::create(QStringLiteral("http://radio.example.org/live"));
    radio->identifier = 7;
    // The item's identifier, set after the item was made, must arrive as the id of the source.
    QSharedPointer<Source> const fromRadio = create(radio);
    ASSERT_TRUE(fromRadio);
    EXPECT_TRUE(fromRadio.dynamicCast<Radio>());
    EXPECT_EQ(fromRadio->id(), 7);
    EXPECT_EQ(fromRadio->state(), Source::Failed);

    test_support::TempFolder folder;
    audio_files::makeTone(folder.path() / "a.wav", 440, 0.5);
    auto file = QSharedPointer<FileInfo>::create(audio_files::qpath(folder.path() / "a.wav"), "a", 500);
    file->identifier = 3;
    QSharedPointer<Source> const fromFile = create(file);
    ASSERT_TRUE(fromFile);
    EXPECT_TRUE(fromFile.dynamicCast<File>());
    EXPECT_EQ(fromFile->type(), Type::file);
    EXPECT_EQ(fromFile->id(), 3);
    EXPECT_FALSE(fromFile->isPaused());
    EXPECT_TRUE(waitForState(*fromFile, Source::Ready));

    // An item of an unsupported type and a null pointer must be refused with the same message. An
    // exception of another type would pass the handler and fail the test.
    for (auto const& info :
         {QSharedPointer<Info const>(QSharedPointer<OtherInfo>::create()), QSharedPointer<Info const>()}) {
        try {
            create(info);
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), "Source type is not supported.");
        }
    }
}

TEST(FileSourceTest, DecodedFormatsGiveTheirTone)
{
    struct Case
    {
        char const* name;
        double frequency;
    };
    test_support::TempFolder folder;
    for (auto const& c : {Case{"tone.wav", 440}, Case{"tone.mp3", 660}, Case{"tone.ogg", 880}}) {
        SCOPED_TRACE(c.name);
        audio_files::makeTone(folder.path() / c.name, c.frequency, 2.0, 0.5);
        File source(audio_files::qpath(folder.path() / c.name), 1);
        // Checked before the wait so that a source that has failed at once is reported as such,
        // not as a ten second timeout.
        ASSERT_NE(source.state(), Source::Failed);
        ASSERT_TRUE(waitForState(source, Source::Ready));
        // Decoders may pad the end a little; mp3 does.
        EXPECT_NEAR(source.duration(), 2000.0, 60.0);
        // Position is a fraction of the track, so 0.05 of two seconds allows about 100 ms.
        EXPECT_LT(source.position(), 0.05f);

        // One second at 44.1 kHz. The exact size below holds only while kBlock divides 44100.
        std::vector<float> const sound = readSound(source, 44100);
        ASSERT_EQ(sound.size(), 44100u * 2);
        // Past the codecs' start-up.
        std::vector<float> const middle(sound.begin() + 8192, sound.end());
        // The 8192 samples left out are 4096 stereo frames, about 93 ms. The offset has to be
        // even, or left and right would change places in the channel checks below.
        EXPECT_NEAR(audio_files::dominantFrequency(middle, 100, 2000), c.frequency, 5.0);
        EXPECT_NEAR(signal_tools::magnitudeAt(signal_tools::channel(middle, 0), c.frequency), 0.5, 0.03);
        EXPECT_NEAR(signal_tools::magnitudeAt(signal_tools::channel(middle, 1), c.frequency), 0.5, 0.03);
        // About a second of two read.
        EXPECT_NEAR(source.position(), 0.5f, 0.08f);
    }
}

TEST(FileSourceTest, PausedReadsSilenceAndKeepsItsPlace)
{
    test_support::TempFolder folder;
    audio_files::makeTone(folder.path() / "tone.wav", 1000, 2.0);
    File source(audio_files::qpath(folder.path() / "tone.wav"), 1);
    ASSERT_TRUE(waitForState(source, Source::Ready));
    // Plays about a quarter of the track first, so that a pause that went back to the start would
    // show.
    ASSERT_EQ(readSound(source, 22050).size(), 22050u * 2);
    float const before = source.position();

    source.pause();
    EXPECT_TRUE(source.isPaused());
    for (int i = 0; i < 20; ++i) {
        expectSilentRead(source, kBlock);
    }
    // Exact equality is meant: twenty paused reads may not use up a single frame.
    EXPECT_EQ(source.position(), before);

    source.play();
    EXPECT_FALSE(source.isPaused());
    std::vector<float> const sound = readSound(source, 4096);
    ASSERT_GE(sound.size(), 4096u * 2);
    EXPECT_NEAR(audio_files::dominantFrequency(sound, 500, 2000), 1000.0, 5.0);
    EXPECT_GT(source.position(), before);
}

TEST(FileSourceTest, ShortTrackGivesWhatItHasThenSilence)
{
    test_support::TempFolder folder;
    // Exactly 1000 frames, all of them decoded long before the read below.
    std::vector<std::int16_t> samples(1000);
    // 16384 of 32768 is half of full scale, hence the peak of 0.5 expected below.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] =
            static_cast<std::int16_t>(16384 * std::sin(2.0 * signal_tools::kPi * 1000.0 * double(i) / 44100.0));
    }
    signal_tools::writeMonoWave((folder.path() / "short.wav").string(), samples);
    File source(audio_files::qpath(folder.path() / "short.wav"), 1);
    ASSERT_TRUE(waitForState(source, Source::Ready));
    // Ready is not taken to mean that the whole track is decoded, and the single read below gets
    // no second chance.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Twice as many frames as the track has. The garbage makes sure that the second half is really
    // written with zeros and not just skipped.
    std::vector<float> buffer(2000 * 2, kGarbage);
    source.readAudio(buffer.data(), 2000);
    // Stops ten frames short of the end, so the checks of the tone don't depend on its last
    // samples.
    std::vector<float> const head(buffer.begin(), buffer.begin() + 990 * 2);
    EXPECT_NEAR(audio_files::peak(head), 0.5, 0.01);
    EXPECT_NEAR(signal_tools::magnitudeAt(signal_tools::channel(head, 1), 1000.0), 0.5, 0.05);
    EXPECT_TRUE(audio_files::allZero(buffer.data() + 1000 * 2, 1000 * 2));
    EXPECT_FLOAT_EQ(source.position(), 1.0f);
    expectSilentRead(source, kBlock);
}

TEST(FileSourceTest, SeekingMovesTheTrack)
{
    test_support::TempFolder folder;
    // A tone that rises with time, so that where the track is can be heard: 200 Hz at 0 s, 1200 Hz at 2 s.
    audio_files::makeSound(folder.path() / "sweep.ogg", "0.5*sin(2*PI*(200*t+250*t*t))", 2.0);
    // The pitch is the rate of change of the phase 200t + 250t², which is 200 + 500t.
    File source(audio_files::qpath(folder.path() / "sweep.ogg"), 1);
    ASSERT_TRUE(waitForState(source, Source::Ready));
    unsigned int const duration = source.duration();

    source.setPosition(0.75f);
    EXPECT_TRUE(waitForState(source, Source::Ready));
    EXPECT_NEAR(source.position(), 0.75f, 0.01f);
    EXPECT_EQ(source.duration(), duration);
    // 1.5 s into the sweep the tone is at 200 + 500 * 1.5 = 950 Hz and rises by 500 Hz a second.
    std::vector<float> const sound = readSound(source, 2048);
    ASSERT_GE(sound.size(), 2048u * 2);
    std::vector<float> const first(sound.begin(), sound.begin() + 2048 * 2);
    // 2048 frames last about 46 ms, so their middle is at 1.523 s, where the tone is at 200 + 500
    // * 1.523, about 962 Hz.
    EXPECT_NEAR(audio_files::dominantFrequency(first, 300, 2000), 962.0, 25.0);

    // Out of range and not a number, as a slider or a bad stored value may give them.
    struct Case
    {
        float asked;
        float expected;
    };
    // Values outside 0 to 1 are clamped, and NaN leaves the position as it was. The last case
    // therefore depends on the one before it, which put the track at 0.25.
    for (auto const& c :
         {Case{0.0f, 0.0f}, Case{2.5f, 1.0f}, Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{std::nanf(""), 0.25f}}) {
        SCOPED_TRACE(c.asked);
        source.setPosition(c.asked);
        EXPECT_TRUE(waitForState(source, Source::Ready));
        EXPECT_NEAR(source.position(), c.expected, 0.01f);
    }
    // At the end the track has nothing more to give.
    source.setPosition(1.0f);
    EXPECT_TRUE(waitForState(source, Source::Ready));
    // Gives any late decoded sound time to arrive, so that the silence is not just a read made too
    // early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    expectSilentRead(source, kBlock);
}

TEST(FileSourceTest, UndecodableFilesFail)
{
    test_support::TempFolder folder;
    test_support::writeFile(folder.path() / "noise.mp3", std::string(20000, '\x5a'));
    test_support::writeFile(folder.path() / "empty.ogg", "");
    test_support::writeFile(folder.path() / "text.wav", "RIFF, but not really\n");
    // The last name is never written, so a file that doesn't exist is held to the same rules as a
    // damaged one.
    for (char const* name : {"noise.mp3", "empty.ogg", "text.wav", "missing.mp3"}) {
        SCOPED_TRACE(name);
        File source(audio_files::qpath(folder.path() / name), 5);
        // Right after construction the source may still be working or have failed already, but it
        // may not claim to be Ready.
        EXPECT_NE(source.state(), Source::Ready);
        EXPECT_TRUE(waitForState(source, Source::Failed));
        EXPECT_EQ(source.duration(), 0u);
        EXPECT_EQ(source.position(), 0.0f);
        // Seeking must not bring a failed source back: both position and state stay as they were.
        source.setPosition(0.5f);
        EXPECT_EQ(source.position(), 0.0f);
        EXPECT_EQ(source.state(), Source::Failed);
        expectSilentRead(source, kBlock);
    }
}

} // namespace source_test

VZ_USE_TEST_MAIN(core_application);
