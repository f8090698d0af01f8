/*
 * Drives the matting effect built with nullptr, so no engine ever arrives and what gets checked is
 * its switching, its clamped powers and its stored values. An enable request is answered through
 * the event loop, so a test must run deliverQueuedCalls before it sees the outcome. The storage
 * tests first give the effect an ID, by initIntoSettings, save or load, and then look at the rows
 * under that ID in the settings database, past the effect's own getters.
 */
#include "libcore/video/portrait_matting/effect.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace effect_test {

using core::AppSettingsObject;
using core::video::portrait_matting::Effect;
using core::video::portrait_matting::IEffect;
using test_support::StoredVariants;

// Both keys must match the names the effect stores under. The trigger in the last storage test
// spells the second one out again in its SQL, so a rename has to reach that text too.
QString const blurKey = QStringLiteral("blur_power");
QString const dilationKey = QStringLiteral("alpha_dilation_power");

// Counts by object and not by key, so a value the effect stored under an unexpected name would
// show up here as well.
int storedValueCount(int objectId)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(objectId))
        .toInt();
}

// The second round takes whatever handlers run by the first one have queued in turn.
void deliverQueuedCalls()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(MattingEffectState, ANewEffectIsOffBlurringWithTheDefaultPowers)
{
    // Building alone takes no ID; it stays -1 until the effect is put into the settings.
    Effect effect(nullptr);
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.isReady());
    EXPECT_EQ(effect.mode(), IEffect::Blur);
    EXPECT_EQ(effect.blurPower(), 37);
    EXPECT_EQ(effect.alphaDilationPower(), -4);
    EXPECT_EQ(effect.maxBlurPower(), 100);
    EXPECT_EQ(effect.minAlphaDilationPower(), -25);
    EXPECT_EQ(effect.maxAlphaDilationPower(), 25);
    EXPECT_EQ(effect.ID(), -1) << "nothing is stored by building it";
}

TEST(MattingEffectEngine, WithoutAProviderARequestFailsAndSwitchesTheEffectOff)
{
    Effect effect(nullptr);
    QSignalSpy enabled(&effect, &Effect::enabledChanged);
    QSignalSpy failed(&effect, &Effect::initializationFailed);
    effect.setEnabled(true);
    effect.setEnabled(true);
    EXPECT_EQ(enabled.count(), 1) << "the second enable changes nothing";
    EXPECT_TRUE(effect.isEnabled());
    EXPECT_FALSE(effect.isReady()) << "no engine has arrived";

    // Up to here the effect is enabled but not ready. The failure comes only with the event loop,
    // and switching off then emits enabledChanged a second time.
    deliverQueuedCalls();
    EXPECT_EQ(failed.count(), 1) << "one request for the one enabled period";
    EXPECT_FALSE(effect.isEnabled());
    EXPECT_FALSE(effect.isReady());
    EXPECT_EQ(enabled.count(), 2);
}

TEST(MattingEffectEngine, TheAnswerToAnEarlierEnabledPeriodIsIgnored)
{
    Effect effect(nullptr);
    QSignalSpy enabled(&effect, &Effect::enabledChanged);
    QSignalSpy failed(&effect, &Effect::initializationFailed);
    // On, off, on gives three signals and leaves the first period's request outdated. If its
    // answer counted too, initializationFailed would come twice.
    effect.setEnabled(true);
    effect.setEnabled(false);
    effect.setEnabled(true);
    EXPECT_EQ(enabled.count(), 3);
    deliverQueuedCalls();
    EXPECT_EQ(failed.count(), 1) << "only the current period's request answers";
    EXPECT_FALSE(effect.isEnabled());

    // Switched off before its answer: nothing is reported at all.
    Effect other(nullptr);
    QSignalSpy otherFailed(&other, &Effect::initializationFailed);
    other.setEnabled(true);
    other.setEnabled(false);
    deliverQueuedCalls();
    EXPECT_EQ(otherFailed.count(), 0);
}

TEST(MattingEffectEngine, AFailureIsReportedBeforeTheEffectSwitchesOff)
{
    Effect effect(nullptr);
    std::string order;
    QObject::connect(&effect, &Effect::initializationFailed, [&] { order += "failed;"; });
    // The slot runs directly inside the signal and reads isEnabled there, so the text also shows
    // that the new state is already set when enabledChanged is emitted.
    QObject::connect(&effect, &Effect::enabledChanged, [&] { order += effect.isEnabled() ? "enabled;" : "disabled;"; });
    effect.setEnabled(true);
    deliverQueuedCalls();
    EXPECT_EQ(order, "enabled;failed;disabled;");
}

TEST(MattingEffectState, TheModeIsSignalledOnlyWhenItChanges)
{
    Effect effect(nullptr);
    QSignalSpy changed(&effect, &Effect::filterModeChanged);
    // Blur is the starting mode, so setting it is no change.
    effect.setMode(IEffect::Blur);
    EXPECT_EQ(changed.count(), 0);
    effect.setMode(IEffect::Remove);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(effect.mode(), IEffect::Remove);
}

TEST(MattingEffectState, EdgeAdjustmentIsClampedAndWrittenOnlyWhenItChanges)
{
    struct Case
    {
        int set;
        int expected;
        bool changed;
    };
    // Applied one after the other to the same effect, which starts at -4.
    Case const cases[] = {
        {40, 25, true},   {30, 25, false},     {25, 25, false}, {-4, -4, true},
        {-26, -25, true}, {-1000, -25, false}, {0, 0, true},
    };
    Effect effect(nullptr);
    effect.initIntoSettings();
    QSignalSpy changed(&effect, &Effect::dilationPowerChanged);
    // The clamped value is what gets compared with the current one: 40 becomes 25 and is a change
    // from -4, then 30 also becomes 25 and is none. Reordering the cases would alter the expected
    // flags.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        changed.clear();
        // Removing the row first means that one found after the call was written by this very
        // step. Otherwise the 25 stored for 40 would make the step for 30 look like a write.
        StoredVariants(effect.ID()).deleteValue(dilationKey);
        effect.setAlphaDilationPower(c.set);
        EXPECT_EQ(effect.alphaDilationPower(), c.expected);
        EXPECT_EQ(changed.count(), c.changed ? 1 : 0);
        EXPECT_EQ(StoredVariants(effect.ID()).stored(dilationKey), c.changed ? QVariant(c.expected) : QVariant());
    }
}

TEST(MattingEffectState, BlurPowerIsClampedToItsRangeAndWrittenOnlyWhenItChanges)
{
    struct Case
    {
        int set;
        int expected;
        bool changed;
    };
    // Applied one after the other to the same effect, which starts at 37. A negative power would become a huge
    // blur radius once taken as unsigned.
    Case const cases[] = {
        {37, 37, false},     {150, 100, true},     {100, 100, false}, {-1, 0, true},
        {INT_MIN, 0, false}, {INT_MAX, 100, true}, {0, 0, true},      {99, 99, true},
    };
    Effect effect(nullptr);
    effect.initIntoSettings();
    QSignalSpy changed(&effect, &Effect::blurPowerChanged);
    // Each flag depends on the case before it: INT_MIN is no change because -1 has already brought
    // the power to 0, while the later 0 is one because INT_MAX had raised it to 100.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        changed.clear();
        StoredVariants(effect.ID()).deleteValue(blurKey);
        effect.setBlurPower(c.set);
        EXPECT_EQ(effect.blurPower(), c.expected);
        EXPECT_EQ(changed.count(), c.changed ? 1 : 0);
        EXPECT_EQ(StoredVariants(effect.ID()).stored(blurKey), c.changed ? QVariant(c.expected) : QVariant());
    }
}

TEST(MattingEffectStore, ASavedEffectLoadsBackInAnotherObject)
{
    int id = -1;
    {
        Effect effect(nullptr);
        effect.setBlurPower(80);
        effect.setAlphaDilationPower(7);
        effect.setMode(IEffect::Remove);
        // The setters ran before the effect had an ID; this save both creates the stored object
        // and writes the powers.
        ASSERT_TRUE(effect.save(true));
        id = effect.ID();
    }
    EXPECT_EQ(storedValueCount(id), 2) << "the on state and the mode are not stored";
    Effect loaded(nullptr);
    QSignalSpy blur(&loaded, &Effect::blurPowerChanged);
    loaded.load(id);
    EXPECT_EQ(loaded.blurPower(), 80);
    EXPECT_EQ(loaded.alphaDilationPower(), 7);
    EXPECT_EQ(loaded.mode(), IEffect::Blur);
    EXPECT_FALSE(loaded.isEnabled());
    // One signal, for the step from the default 37 to 80.
    EXPECT_EQ(blur.count(), 1);
}

TEST(MattingEffectStore, LoadingClampsAndWritesBackWhatItChangedAndKeepsWhatIsMissing)
{
    StoredVariants seed;
    // The seed writes raw values under its own ID, so a number the effect's setters would have
    // clamped can reach the store.
    seed.initIntoSettings();
    ASSERT_TRUE(seed.setValue(dilationKey, 99));
    Effect effect(nullptr);
    effect.load(seed.ID());
    EXPECT_EQ(effect.alphaDilationPower(), 25);
    EXPECT_EQ(effect.blurPower(), 37) << "a missing value keeps the current one";
    StoredVariants const stored(seed.ID());
    EXPECT_EQ(stored.stored(dilationKey), QVariant(25));
    EXPECT_FALSE(stored.stored(blurKey).isValid()) << "an unchanged value is not written";

    // A stored blur power out of range, negative ones above all, is clamped and the clamped value written back.
    struct Case
    {
        int stored;
        int expected;
    };
    // 64 is in range and must come through the load untouched.
    Case const cases[] = {{-20, 0}, {INT_MIN, 0}, {5000, 100}, {64, 64}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.stored);
        StoredVariants blur;
        blur.initIntoSettings();
        ASSERT_TRUE(blur.setValue(blurKey, c.stored));
        Effect loaded(nullptr);
        loaded.load(blur.ID());
        EXPECT_EQ(loaded.blurPower(), c.expected);
        EXPECT_EQ(StoredVariants(blur.ID()).stored(blurKey), QVariant(c.expected));
    }

    StoredVariants text;
    text.initIntoSettings();
    // Converting this text to an int would yield 0, which is a valid power, so the load has to
    // tell a failed conversion from a stored 0.
    ASSERT_TRUE(text.setValue(blurKey, QStringLiteral("strong")));
    Effect other(nullptr);
    other.load(text.ID());
    EXPECT_EQ(other.blurPower(), 37) << "an unreadable value keeps the current one";
}

TEST(MattingEffectStore, SavingWritesBothValuesInOneTransaction)
{
    Effect effect(nullptr);
    effect.initIntoSettings();
    // With false, powers still at their defaults are not written and the call succeeds all the
    // same; true writes both regardless.
    EXPECT_TRUE(effect.saveToSettings(false));
    EXPECT_EQ(storedValueCount(effect.ID()), 0);
    {
        // The guard is never committed, so leaving the scope rolls back. A save that committed on
        // its own would leave two rows behind.
        AppSettingsObject::TransactionGuard outer;
        ASSERT_TRUE(outer.isOpen());
        EXPECT_TRUE(effect.saveToSettings(true)) << "inside the caller's transaction";
    }
    EXPECT_EQ(storedValueCount(effect.ID()), 0) << "the outer transaction was rolled back";

    std::string const path = core::misc::settingsPath().toStdString();
    // The trigger refuses just the dilation row, and only on insert, which works because this
    // object has no rows yet. The blur row alone would be accepted, so a count of 0 shows that the
    // two stand or fall together.
    test_support::sqlite3Cli(path, "CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = "
                                   "'alpha_dilation_power' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_FALSE(effect.saveToSettings(true));
    // A trigger stays in the database file until dropped and would refuse the next save as well.
    test_support::sqlite3Cli(path, "DROP TRIGGER refuse;");
    EXPECT_EQ(storedValueCount(effect.ID()), 0) << "the blur power was rolled back with it";

    // The same effect saves normally after the refused attempt, so the failure left no transaction
    // open.
    EXPECT_TRUE(effect.saveToSettings(true));
    StoredVariants const stored(effect.ID());
    EXPECT_EQ(stored.stored(blurKey), QVariant(37));
    EXPECT_EQ(stored.stored(dilationKey), QVariant(-4));
}

} // namespace effect_test

// The queued answers are delivered through QCoreApplication, so an application object must exist
// while the tests run.
VZ_USE_TEST_MAIN(core_application);
