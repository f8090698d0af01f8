/*
 * Pins down how an encoder's bitrates are loaded, limited, stored and signalled. The limits reach
 * the encoder as four callables, so the tests can build it from the recordings group's functions,
 * from lambdas or from empty functions. Many tests take their encoder from loadedFrom, which fills
 * a new store object with raw values and loads a second encoder by its ID. The helper stored then
 * reads the store itself, so a test can tell what was written from what the encoder's getters
 * report.
 */
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using core::media::encoder::AACBitrateType;
using core::settings::Encoder;
using core::settings::Recordings;

namespace {

// An encoder with the recordings group's limits: default 3000, default maximum 20000, range 100..70000.
std::unique_ptr<Encoder> recordingsEncoder()
{
    // The order of the four arguments is default, default maximum, minimum, maximum; they share
    // one signature, so the compiler would not notice two of them swapped.
    return std::make_unique<Encoder>(&Recordings::defaultVideoBitrate, &Recordings::defaultMaxVideoBitrate,
                                     &Recordings::minValueVideoBitrate, &Recordings::maxValueVideoBitrate);
}

// Writes raw values into a new store object and loads a fresh encoder from it, the way an owner binds one.
std::unique_ptr<Encoder> loadedFrom(std::vector<std::pair<QString, QVariant>> const& stored)
{
    // This encoder only creates and fills the store object. It uses setValue and not the setters,
    // because setVideoBitrate would clamp a value such as 50 to 100 before it got into the store.
    auto writer = recordingsEncoder();
    writer->initIntoSettings();
    for (auto const& [key, value] : stored)
        EXPECT_TRUE(writer->setValue(key, value)) << key.toStdString();
    auto encoder = recordingsEncoder();
    // The ID is all that ties the second encoder to the values; they stay readable after the
    // writer is destroyed at the end of this function.
    encoder->load(writer->ID());
    return encoder;
}

std::optional<unsigned int> stored(Encoder const& encoder, QString const& key)
{
    // The flag tells a missing key from a stored 0. Converting a missing value would give 0 too,
    // and 0 is a legal sound quality.
    bool found = false;
    QVariant const value = encoder.getValue(key, QVariant(), &found);
    if (!found)
        return std::nullopt;
    return value.toUInt();
}

// The loaded maximum has no getter of its own; a full save writes the cache as it is.
unsigned int loadedMaximum(Encoder& encoder)
{
    // Writes the keys that were missing as well, so a check that a key is absent has to come
    // before this call.
    EXPECT_TRUE(encoder.saveToSettings(true));
    return stored(encoder, QStringLiteral("max_video_bitrate")).value_or(0);
}

TEST(EncoderSettings, LoadNormalisesWhatTheStoreHolds)
{
    struct Case
    {
        char const* what;
        // A key that is left out stays missing in the store.
        std::vector<std::pair<QString, QVariant>> stored;
        unsigned int video;
        // Expected in the store after a full save, not in the loaded one.
        unsigned int maximum;
        unsigned int audio;
        AACBitrateType type;
    };
    QString const v = QStringLiteral("video_bitrate");
    QString const m = QStringLiteral("max_video_bitrate");
    QString const a = QStringLiteral("audio_bitrate");
    QString const t = QStringLiteral("audio_bitrate_type");
    // Loading replaces a bad video rate by the default and does not clamp it: 70001 loads as 3000,
    // while setVideoBitrate(70001) gives 70000. A maximum that is missing, below the video rate or
    // above the limit becomes the larger of 20000 and the video rate: 4000 with video 5000 gives
    // 20000, but 25000 with video 30000 gives 30000. A stored 6000 with video 5000 fits and is
    // kept.
    Case const cases[] = {
        {"nothing stored", {}, 3000, 20000, 128, AACBitrateType::Constant},
        {"video below the minimum", {{v, 50u}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"video above the maximum", {{v, 70001u}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"video at the bounds", {{v, 100u}, {m, 100u}}, 100, 100, 128, AACBitrateType::Constant},
        {"video at the top, no maximum", {{v, 70000u}}, 70000, 70000, 128, AACBitrateType::Constant},
        {"maximum below the video", {{v, 5000u}, {m, 4000u}}, 5000, 20000, 128, AACBitrateType::Constant},
        {"maximum below a high video", {{v, 30000u}, {m, 25000u}}, 30000, 30000, 128, AACBitrateType::Constant},
        {"maximum above the limit", {{v, 5000u}, {m, 70001u}}, 5000, 20000, 128, AACBitrateType::Constant},
        {"maximum kept", {{v, 5000u}, {m, 6000u}}, 5000, 6000, 128, AACBitrateType::Constant},
        {"video not a number", {{v, QStringLiteral("fast")}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"negative video", {{v, -5}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"audio not in the list", {{a, 100u}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"audio in the list", {{a, 320u}}, 3000, 20000, 320, AACBitrateType::Constant},
        {"audio not a number", {{a, QStringLiteral("loud")}}, 3000, 20000, 128, AACBitrateType::Constant},
        {"variable mode", {{t, 3}}, 3000, 20000, 128, AACBitrateType::Variable},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a store object of its own, so the full save at the end of one row cannot
        // feed the next.
        auto encoder = loadedFrom(c.stored);
        EXPECT_EQ(encoder->videoBitrate(), c.video);
        EXPECT_EQ(encoder->audioBitrate(), c.audio);
        EXPECT_EQ(encoder->audioBitrateType(), c.type);
        EXPECT_EQ(loadedMaximum(*encoder), c.maximum);
    }
}

TEST(EncoderSettings, LoadingWritesNothing)
{
    // 50 is below the minimum of 100, so the encoder works with 3000, yet the store must still
    // hold the 50.
    auto encoder = loadedFrom({{QStringLiteral("video_bitrate"), 50u}});
    EXPECT_EQ(stored(*encoder, QStringLiteral("video_bitrate")), 50u);
    EXPECT_FALSE(stored(*encoder, QStringLiteral("max_video_bitrate")));
    EXPECT_FALSE(stored(*encoder, QStringLiteral("audio_bitrate")));
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 90u);
}

TEST(EncoderSettings, VideoBitrateIsClampedAndRaisesTheMaximum)
{
    struct Step
    {
        unsigned int requested;
        unsigned int video;   // afterwards
        unsigned int maximum; // stored afterwards
        // Also decides whether the two stored values are compared for this step.
        bool signalled;
    };
    // Starts at 3000 with the maximum 20000.
    Step const steps[] = {
        {25000, 25000, 25000, true},  // above the maximum: the maximum follows
        {4000, 4000, 25000, true},    // below: the maximum stays
        {4000, 4000, 25000, false},   // unchanged: nothing at all
        {50, 100, 25000, true},       // below the range
        {90000, 70000, 70000, true},  // above the range
        {70001, 70000, 70000, false}, // clamps onto the current value
    };
    // One encoder serves all steps, so each starts where the one before ended: the maximum of
    // 25000 that the first step raises is still there when 50 is requested.
    auto encoder = loadedFrom({});
    QSignalSpy video(encoder.get(), &Encoder::videoBitrateChanged);
    QSignalSpy audio(encoder.get(), &Encoder::audioBitrateChanged);
    for (auto const& s : steps) {
        SCOPED_TRACE(s.requested);
        // Cleared for each step, so the count is that of this one call.
        video.clear();
        encoder->setVideoBitrate(s.requested);
        EXPECT_EQ(encoder->videoBitrate(), s.video);
        EXPECT_EQ(video.count(), s.signalled ? 1 : 0);
        if (s.signalled) {
            EXPECT_EQ(stored(*encoder, QStringLiteral("video_bitrate")), s.video);
            EXPECT_EQ(stored(*encoder, QStringLiteral("max_video_bitrate")), s.maximum);
        }
    }
    // The video rate has a signal of its own; six requests must leave the audio signal silent.
    EXPECT_EQ(audio.count(), 0);
}

TEST(EncoderSettings, AudioBitrateOutsideTheListBecomesTheDefault)
{
    // Starts from 160, a listed rate other than the default. From 128, the fallback to 128 would
    // be no change and would signal nothing.
    auto encoder = loadedFrom({{QStringLiteral("audio_bitrate"), 160u}});
    QSignalSpy spy(encoder.get(), &Encoder::audioBitrateChanged);

    encoder->setAudioBitrate(100);
    EXPECT_EQ(encoder->audioBitrate(), 128u);
    EXPECT_EQ(stored(*encoder, QStringLiteral("audio_bitrate")), 128u);
    EXPECT_EQ(spy.count(), 1);

    encoder->setAudioBitrate(100); // 128 already
    encoder->setAudioBitrate(128);
    EXPECT_EQ(spy.count(), 1);

    encoder->setAudioBitrate(192);
    EXPECT_EQ(encoder->audioBitrate(), 192u);
    EXPECT_EQ(spy.count(), 2);
}

TEST(EncoderSettings, BitrateModeSignalsAsAnAudioChange)
{
    auto encoder = loadedFrom({});
    QSignalSpy spy(encoder.get(), &Encoder::audioBitrateChanged);
    // Constant is what an empty store loads as, so this request changes nothing.
    encoder->setAudioBitrateType(AACBitrateType::Constant);
    EXPECT_EQ(spy.count(), 0);
    encoder->setAudioBitrateType(AACBitrateType::VariableConstrained);
    EXPECT_EQ(spy.count(), 1);
    // The mode is stored as its number, 2 here and 3 for Variable in the load table. Renumbering
    // the enum would change the meaning of values already stored.
    EXPECT_EQ(encoder->getValue(QStringLiteral("audio_bitrate_type")).toInt(), 2);

    // A second encoder on the same ID has no cache from the setter, so the mode it reports comes
    // from the store.
    auto reloaded = recordingsEncoder();
    reloaded->load(encoder->ID());
    EXPECT_EQ(reloaded->audioBitrateType(), AACBitrateType::VariableConstrained);
}

TEST(EncoderSettings, SoundQualityIsWrittenAndSignalledEveryTime)
{
    auto encoder = loadedFrom({});
    QSignalSpy spy(encoder.get(), &Encoder::audioBitrateChanged);
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 90u);

    struct Case
    {
        unsigned int requested;
        unsigned int expected;
    };
    // A quality outside 0..127 becomes the default 90 and is not cut to the nearest bound: 128
    // gives 90, not 127. The first 200 already ends at the 90 that was reported before, and it
    // must signal all the same.
    Case const cases[] = {{200, 90}, {200, 90}, {127, 127}, {128, 90}, {0, 0}, {90, 90}};
    int emitted = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.requested);
        encoder->setAudioSoundQualityForVBR(c.requested);
        // Grows by one with each row, six in the end, whether or not the value changed.
        EXPECT_EQ(spy.count(), ++emitted);
        EXPECT_EQ(stored(*encoder, QStringLiteral("audio_sound_quality")), c.expected);
        EXPECT_EQ(encoder->audioSoundQualityForVBR(), c.expected);
    }

    // Not cached: a value written behind the encoder's back is what it reports; an outside one reads as 90.
    encoder->setValue(QStringLiteral("audio_sound_quality"), 40u);
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 40u);
    encoder->setValue(QStringLiteral("audio_sound_quality"), 500u);
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 90u);
}

TEST(EncoderSettings, ResetKeepsTheRaisedMaximum)
{
    auto encoder = loadedFrom({});
    // 40000 is above the loaded maximum of 20000 and pulls it up to 40000, the value that must
    // outlast the reset below.
    encoder->setVideoBitrate(40000);
    encoder->setAudioBitrate(320);
    encoder->setAudioBitrateType(AACBitrateType::Variable);
    encoder->setAudioSoundQualityForVBR(10);

    // The spies are made after the setters ran, so they count only what the reset emits.
    QSignalSpy video(encoder.get(), &Encoder::videoBitrateChanged);
    QSignalSpy audio(encoder.get(), &Encoder::audioBitrateChanged);
    encoder->resetToDefaults();
    EXPECT_EQ(encoder->videoBitrate(), 3000u);
    EXPECT_EQ(encoder->audioBitrate(), 128u);
    EXPECT_EQ(encoder->audioBitrateType(), AACBitrateType::Constant);
    EXPECT_EQ(encoder->audioSoundQualityForVBR(), 90u);
    EXPECT_EQ(stored(*encoder, QStringLiteral("max_video_bitrate")), 40000u);
    EXPECT_EQ(video.count(), 1);
    EXPECT_EQ(audio.count(), 3); // rate, quality, mode

    video.clear();
    audio.clear();
    encoder->resetToDefaults(); // only the quality, which is never compared, signals again
    EXPECT_EQ(video.count(), 0);
    EXPECT_EQ(audio.count(), 1);
}

TEST(EncoderSettings, SaveWritesOnlyWhenAskedTo)
{
    auto encoder = loadedFrom({});
    // The result tells whether saving failed, not whether anything was written: without the
    // request it is true and the store stays empty.
    EXPECT_TRUE(encoder->saveToSettings(false));
    EXPECT_FALSE(stored(*encoder, QStringLiteral("video_bitrate")));
    EXPECT_TRUE(encoder->saveToSettings(true));
    EXPECT_EQ(stored(*encoder, QStringLiteral("video_bitrate")), 3000u);
    EXPECT_EQ(stored(*encoder, QStringLiteral("max_video_bitrate")), 20000u);
    EXPECT_EQ(stored(*encoder, QStringLiteral("audio_bitrate")), 128u);
}

TEST(EncoderSettings, LimitsComeFromTheProvidersAtEachUse)
{
    unsigned int top = 1000;
    // The last provider captures top by reference, so top is declared before the encoder and
    // outlives it.
    Encoder encoder([] { return 500u; }, [] { return 800u; }, [] { return 100u; }, [&top] { return top; });
    encoder.initIntoSettings();
    encoder.setVideoBitrate(5000);
    EXPECT_EQ(encoder.videoBitrate(), 1000u);
    top = 4000;
    EXPECT_EQ(encoder.maxValueVideoBitrate(), 4000u);
    // The same request of 5000 ended at 1000 before and ends at 4000 now, which a limit copied at
    // construction could not give.
    encoder.setVideoBitrate(5000);
    EXPECT_EQ(encoder.videoBitrate(), 4000u);
}

TEST(EncoderSettings, AnEmptyProviderThrowsWhereItIsNeeded)
{
    // Building the encoder calls none of the providers; an empty std::function throws only when it
    // is called.
    Encoder encoder({}, {}, {}, {});
    EXPECT_THROW(encoder.setVideoBitrate(1000), std::bad_function_call);
    EXPECT_THROW(encoder.minValueVideoBitrate(), std::bad_function_call);
    EXPECT_THROW(encoder.maxValueVideoBitrate(), std::bad_function_call);
    EXPECT_THROW(encoder.load(-1), std::bad_function_call);
    EXPECT_THROW(encoder.resetToDefaults(), std::bad_function_call);
    // What needs no limit still works.
    encoder.setAudioBitrate(192);
    EXPECT_EQ(encoder.audioBitrate(), 192u);
}

TEST(EncoderSettings, ConstantsOfTheAudioSide)
{
    // QList compares element by element, so the order of the rates is checked too.
    EXPECT_EQ(Encoder::audioBitratesAvailable(), (QList<unsigned int>{96, 128, 160, 192, 320}));
    EXPECT_EQ(Encoder::defaultAudioBitrate(), 128u);
    EXPECT_EQ(Encoder::defaultAudioSoundQualityForVBR(), 90u);
    EXPECT_EQ(Encoder::minValueAudioSoundQuality(), 0u);
    EXPECT_EQ(Encoder::maxValueAudioSoundQuality(), 127u);
}

// The two owners hand their own limits to their encoders.
TEST(EncoderSettings, EachOwnerHasItsOwnLimits)
{
    Recordings recordings;
    core::settings::Rtmp rtmp;
    // The owners keep these encoders; the test only borrows the pointers while both owners are
    // alive.
    Encoder* r = recordings.getEncoderSettings();
    Encoder* b = rtmp.getEncoderSettings();
    EXPECT_EQ(r->videoBitrate(), 3000u);
    EXPECT_EQ(b->videoBitrate(), 2500u);
    // 100000 is above both ranges, so each result names the limit that was asked: 70000 for one
    // owner, 50000 for the other.
    r->setVideoBitrate(100000);
    b->setVideoBitrate(100000);
    EXPECT_EQ(r->videoBitrate(), 70000u);
    EXPECT_EQ(b->videoBitrate(), 50000u);
    EXPECT_EQ(b->minValueVideoBitrate(), 100u);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
