/*
 * These tests check how a microphone's six settings travel to and from the settings store. Setters
 * and full saves write values, which are then read back through separate StoredValues objects or
 * by a child process that loads the same object ID. Others seed the store by hand, with values out
 * of range or unknown, and look at what load makes of them, which signals it emits and what stays
 * stored. The reload test hands its ID to the disabled Child test through an environment variable.
 */
#include "libcore/audio/microphone/microphone.h"

#include "libcore/media/microphones/mac/microphone.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <list>
#include <memory>
#include <stdexcept>

namespace microphone_settings_test {

using core::audio::microphone::IMicrophone;
using core::audio::microphone::Microphone;
using namespace std::chrono_literals;

// The names the values are stored under. A complete save has all six, which is the count
// storedCount is compared with.
char const* const kKeys[] = {
    "is_muted",   "volume", "effect_name", "synthetic_audio_delay_in_ms", "microphone_does_mix_audio_channels",
    "effect_list"};

std::shared_ptr<core::media::microphones::Microphone> capture()
{
    return std::make_shared<core::media::microphones::Microphone>(QStringLiteral("Desk"), QStringLiteral("Desk"));
}

// Counts which of the keys have a stored value at all, whatever it is: a stored false or empty
// list counts too. The values are looked up through a new StoredValues, not through the microphone
// under test.
int storedCount(int id)
{
    test_support::StoredValues const values(id);
    int count = 0;
    for (char const* key : kKeys)
        count += values.stored(QString::fromLatin1(key)) ? 1 : 0;
    return count;
}

// Values set one by one are written at once, and another start of the program reads all six back.
TEST(MicrophoneSettings, SixValuesSurviveAReload)
{
    // Kept outside the block because the child needs it after the microphone is gone.
    int id = -1;
    {
        Microphone microphone(capture());
        // Each value differs from that of a new microphone (0.75, "None", 0 ms, unmuted, not
        // mixing, empty list), so the child can't pass on defaults alone.
        microphone.setVolume(0.3f);
        microphone.setEffect(QStringLiteral("Witness Hard"));
        microphone.setSyntheticAudioDelay(250ms);
        microphone.mute();
        microphone.setMixChannels(true);
        microphone.setEffectList({QStringLiteral("Helium Soft"), QStringLiteral("Robot"), QStringLiteral("None")});
        id = microphone.ID();
        // No save is called here: the setters alone must have made the stored object.
        ASSERT_GT(id, 0);
        EXPECT_EQ(storedCount(id), 6);
        // The store drops objects that nothing links at its next start; the mixer's entries link microphones.
        test_support::StoredValues holder(QStringLiteral("microphone_settings_test"));
        ASSERT_TRUE(holder.setObjectID(QStringLiteral("microphone"), id, false));
    }
    test_support::runChild("ReadsTheSixValuesBack", {{QStringLiteral("VZ_MICROPHONE_ID"), QString::number(id)}});
}

// The DISABLED_ prefix keeps GoogleTest from running this in an ordinary run, where no ID is
// given. If it is run without one, the variable reads as 0 and the first assertion ends it.
TEST(Child, DISABLED_ReadsTheSixValuesBack)
{
    int const id = qEnvironmentVariableIntValue("VZ_MICROPHONE_ID");
    ASSERT_GT(id, 0);
    Microphone microphone(capture());
    // The spies must be in place before load, since they count only what is emitted after they are
    // attached.
    QSignalSpy volume(&microphone, &IMicrophone::volumeChanged);
    QSignalSpy effect(&microphone, &IMicrophone::effectChanged);
    QSignalSpy delay(&microphone, &IMicrophone::syntheticAudioDelayChanged);
    QSignalSpy mix(&microphone, &IMicrophone::doesMixChannelsChanged);
    QSignalSpy muted(&microphone, &IMicrophone::muteModeChanged);
    microphone.load(id);
    EXPECT_EQ(microphone.ID(), id);
    EXPECT_TRUE(microphone.isMuted());
    EXPECT_FLOAT_EQ(microphone.volume(), 0.3f);
    EXPECT_EQ(microphone.effectName(), QStringLiteral("Witness Hard"));
    EXPECT_EQ(microphone.syntheticAudioDelay(), 250ms);
    EXPECT_TRUE(microphone.doesMixChannels());
    EXPECT_EQ(microphone.effectList(),
              (std::list<QString>{QStringLiteral("Helium Soft"), QStringLiteral("Robot"), QStringLiteral("None")}));
    // Each value that changed is announced once; the mute is taken over silently.
    EXPECT_EQ(volume.count(), 1);
    EXPECT_EQ(effect.count(), 1);
    EXPECT_EQ(delay.count(), 1);
    EXPECT_EQ(mix.count(), 1);
    EXPECT_EQ(muted.count(), 0);
}

TEST(MicrophoneSettings, AFullSaveWritesAllSixOrNone)
{
    Microphone microphone(capture());
    ASSERT_TRUE(microphone.save(false));
    int const id = microphone.ID();
    ASSERT_GT(id, 0);
    EXPECT_EQ(storedCount(id), 0) << "a save without values only makes the object";

    {
        // While another transaction is open on the store, the save has to report failure. The
        // inner scope ends it before the next attempt.
        test_support::TransactionElsewhere elsewhere;
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(microphone.saveToSettings(true));
    }
    std::string const path = core::misc::settingsPath().toStdString();
    // The trigger refuses only the effect_list row. RAISE(ABORT) undoes just that statement and
    // leaves the transaction open, so the earlier writes vanish only if the save itself rolls
    // back.
    test_support::sqlite3Cli(path, "CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'effect_list' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(microphone.saveToSettings(true));
    test_support::sqlite3Cli(path, "DROP TRIGGER refuse;");
    EXPECT_EQ(storedCount(id), 0) << "the five writes before the refused one were rolled back";

    // The same microphone saves once the obstacle is gone, so the failed attempts left it usable.
    // Nothing was set on it, so the values below are the defaults.
    EXPECT_TRUE(microphone.saveToSettings(true));
    test_support::StoredValues const stored(id);
    EXPECT_EQ(stored.stored("is_muted")->toBool(), false);
    EXPECT_FLOAT_EQ(stored.stored("volume")->toFloat(), 0.75f);
    EXPECT_EQ(stored.stored("effect_name")->toString(), QStringLiteral("None"));
    EXPECT_EQ(stored.stored("synthetic_audio_delay_in_ms")->toLongLong(), 0);
    EXPECT_EQ(stored.stored("microphone_does_mix_audio_channels")->toBool(), false);
    EXPECT_EQ(stored.stored("effect_list")->toStringList(), QStringList());
}

// Stored values from elsewhere are brought into range as the setters would, without being written back.
TEST(MicrophoneSettings, LoadingClampsWithoutWritingBack)
{
    struct Case
    {
        char const* key;
        QVariant stored;
    };
    test_support::StoredValues seed;
    seed.initIntoSettings();
    for (Case const& c : {Case{"volume", 1.7f}, Case{"synthetic_audio_delay_in_ms", qlonglong(20000)},
                          Case{"effect_name", QString()}, Case{"microphone_does_mix_audio_channels", false}}) {
        ASSERT_TRUE(seed.setValue(QString::fromLatin1(c.key), c.stored));
    }
    Microphone microphone(capture());
    QSignalSpy volume(&microphone, &IMicrophone::volumeChanged);
    QSignalSpy effect(&microphone, &IMicrophone::effectChanged);
    QSignalSpy mix(&microphone, &IMicrophone::doesMixChannelsChanged);
    microphone.load(seed.ID());
    // 1.7 comes in as 1.0, and the signal carries the clamped value, not the stored one.
    EXPECT_EQ(microphone.volume(), 1.0f);
    ASSERT_EQ(volume.count(), 1);
    EXPECT_EQ(volume.at(0).at(0).toFloat(), 1.0f);
    EXPECT_EQ(microphone.syntheticAudioDelay(), 10000ms);
    EXPECT_EQ(microphone.effectName(), QStringLiteral("None"));
    // The empty stored name means "None", which is already chosen, and mixing is already off, so
    // neither is announced.
    EXPECT_EQ(effect.count(), 0);
    EXPECT_EQ(mix.count(), 0);
    EXPECT_FALSE(microphone.isMuted());
    EXPECT_TRUE(microphone.effectList().empty());
    // The store still has the raw 1.7 and 20000, and the key that was missing has not been created
    // by the load.
    EXPECT_FLOAT_EQ(seed.stored("volume")->toFloat(), 1.7f);
    EXPECT_EQ(seed.stored("synthetic_audio_delay_in_ms")->toLongLong(), 20000);
    EXPECT_FALSE(seed.stored("is_muted"));

    // The same microphone loads again from 1.0 and 10000 ms, so the zeros below come from clamping
    // -3.0 and -40, not from a new microphone's defaults.
    test_support::StoredValues negative;
    negative.initIntoSettings();
    ASSERT_TRUE(negative.setValue("volume", -3.0f));
    ASSERT_TRUE(negative.setValue("synthetic_audio_delay_in_ms", qlonglong(-40)));
    microphone.load(negative.ID());
    EXPECT_EQ(microphone.volume(), 0.0f);
    EXPECT_EQ(microphone.syntheticAudioDelay(), 0ms);
}

// An effect the catalogue does not know stops the load there: what comes before it is taken, the rest is not.
TEST(MicrophoneSettings, AnUnknownStoredEffectThrowsOutOfTheLoad)
{
    test_support::StoredValues seed;
    seed.initIntoSettings();
    ASSERT_TRUE(seed.setValue("is_muted", true));
    ASSERT_TRUE(seed.setValue("volume", 0.5f));
    ASSERT_TRUE(seed.setValue("effect_name", QStringLiteral("Bogus Voice")));
    ASSERT_TRUE(seed.setValue("synthetic_audio_delay_in_ms", qlonglong(300)));
    Microphone microphone(capture());
    // An effect other than the default shows that the failed load keeps the current one instead of
    // falling back to "None".
    microphone.setEffect(QStringLiteral("Helium Soft"));
    try {
        microphone.load(seed.ID());
        ADD_FAILURE() << "no exception";
    } catch (std::invalid_argument const& error) {
        EXPECT_STREQ(error.what(), "Invalid audio effect type.");
    }
    // Mute and volume come before the effect and are taken; the delay comes after it, so the
    // stored 300 ms never arrives. A caller that catches the exception has a partly loaded
    // microphone.
    EXPECT_TRUE(microphone.isMuted());
    EXPECT_FLOAT_EQ(microphone.volume(), 0.5f);
    EXPECT_EQ(microphone.effectName(), QStringLiteral("Helium Soft"));
    EXPECT_EQ(microphone.syntheticAudioDelay(), 0ms);
}

} // namespace microphone_settings_test

VZ_USE_TEST_MAIN(core_application);
