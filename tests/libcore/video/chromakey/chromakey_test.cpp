/*
 * Checks the state a Chromakey keeps and how that state reaches the settings store and returns.
 * The first group of tests calls setters and watches the getters, the change signals and two
 * derived states, the pipette and the pending request for an automatic set-up. The second group
 * saves and loads keys, also with odd stored values, refused writes and surrounding transactions.
 * A key needs an id in the store, from initIntoSettings or a save, before its stored values can be
 * looked up. Stored values are read in two ways: through a second settings object with the same
 * id, or by a direct query on the settings file.
 */
#include "libcore/video/chromakey/chromakey.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/chromakey/pipette.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QMetaType>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace chromakey_test {

using core::AppSettingsObject;
using core::video::chromakey::AlgorithmType;
using core::video::chromakey::Chromakey;
using core::video::chromakey::SetupMode;
using test_support::StoredVariants;

// The names of the three stored values are spelled out here and not taken from the key, so
// renaming one of them, which would orphan values already stored, makes these tests fail.
QString const modeKey = QStringLiteral("chromakey_setup_mode");
QString const algorithmKey = QStringLiteral("current_algorithm_type_name");
QString const radiusKey = QStringLiteral("chromakey_blur_filter_radius");

// Queries the settings file directly instead of going through the application's store, so values
// written in a transaction that is still open are not counted.
int storedValueCount(int objectId)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(objectId))
        .toInt();
}

// Makes the store refuse every write of one value name, for the rest of the test.
void refuseWritesOf(char const* name)
{
    StoredVariants opened; // opens the store, so that the triggers go into a file with its schema
    opened.initIntoSettings();
    // Both triggers share this condition, since a write may arrive as an insert or as an update.
    // RAISE(ABORT) makes the statement fail and undoes its changes. The name is pasted between
    // single quotes, so it must not contain one.
    std::string const condition =
        std::string("WHEN NEW.name = '") + name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "CREATE TRIGGER refuse_insert BEFORE INSERT ON value " + condition +
                                 "CREATE TRIGGER refuse_update BEFORE UPDATE ON value " + condition);
}

// Undoes refuseWritesOf and has to follow it, because dropping a trigger that does not exist is an
// error in SQLite.
void allowAllWrites()
{
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
}

TEST(ChromakeyState, ANewKeyIsOffInPickerModeWithHslKeyingAndRadiusFour)
{
    Chromakey key(nullptr);
    EXPECT_FALSE(key.isEnabled());
    EXPECT_EQ(key.setupMode(), SetupMode::picker);
    EXPECT_EQ(key.currentAlgorithmType(), AlgorithmType::hsl_keying);
    EXPECT_EQ(key.blurRadius(), 4u);
    EXPECT_FALSE(key.isPipetteActivated());
    EXPECT_FALSE(key.isAutosetupRequired());
    ASSERT_NE(key.pipette(), nullptr);
    EXPECT_FALSE(key.pipette()->isEnabled());
    // QMetaType::type gives 0 for a name that is not registered. Registration under the full name
    // lets Qt carry the enumeration through queued connections.
    EXPECT_NE(QMetaType::type("core::video::chromakey::AlgorithmType"), 0);
    // Nothing is stored by building it.
    EXPECT_EQ(key.ID(), -1);
}

TEST(ChromakeyState, BlurRadiusIsClampedToFiveAndSignalledOnlyWhenItChanges)
{
    // The limit is applied before the comparison with the current radius: 6 becomes 5, equals the
    // current 5 and gives no signal. 4294967295 would be -1 as a signed int, yet it must end at 5
    // and not at 0.
    struct Case
    {
        unsigned int set;
        unsigned int expected;
        bool signalled;
    };
    // Applied one after the other to the same key, which starts at 4.
    Case const cases[] = {
        {9, 5, true}, {5, 5, false}, {0, 0, true}, {0, 0, false}, {4, 4, true}, {4294967295u, 5, true}, {6, 5, false},
    };
    Chromakey key(nullptr);
    key.initIntoSettings();
    QSignalSpy changed(&key, &Chromakey::blurRadiusChanged);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.set);
        changed.clear();
        key.setBlurRadius(c.set);
        EXPECT_EQ(key.blurRadius(), c.expected);
        EXPECT_EQ(changed.count(), c.signalled ? 1 : 0);
        // Read through a second object with the key's id, so this shows the stored value. It is
        // the limited radius: after setting 9 the store holds 5.
        EXPECT_EQ(StoredVariants(key.ID()).stored(radiusKey), QVariant(c.expected));
    }
}

TEST(ChromakeyState, ThePipetteIsOnExactlyWhenEnabledActivatedAndPicking)
{
    // The first row meets all three conditions, the next three break one each, and the last breaks
    // them all.
    struct Case
    {
        bool enabled;
        bool activated;
        SetupMode mode;
        bool pipette;
    };
    Case const cases[] = {
        {true, true, SetupMode::picker, true},       {false, true, SetupMode::picker, false},
        {true, false, SetupMode::picker, false},     {true, true, SetupMode::autosetup, false},
        {false, false, SetupMode::autosetup, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.activated << int(c.mode));
        // Each order of the three setters ends in the same state.
        for (int order = 0; order < 3; ++order) {
            // A new key for each order, so no state is left over from the order before.
            Chromakey key(nullptr);
            auto const enable = [&] { key.setEnabled(c.enabled); };
            auto const activate = [&] { key.setPipetteActivated(c.activated); };
            auto const mode = [&] { key.setSetupMode(c.mode); };
            if (order == 0) {
                enable(), activate(), mode();
            } else if (order == 1) {
                mode(), activate(), enable();
            } else {
                activate(), mode(), enable();
            }
            EXPECT_EQ(key.pipette()->isEnabled(), c.pipette) << "order " << order;
        }
    }
    // Switching the key off takes the pipette with it, and back on restores it.
    Chromakey key(nullptr);
    // Activated while the key is still off: the wish is remembered and takes effect once the key
    // is enabled.
    key.setPipetteActivated(true);
    key.setEnabled(true);
    ASSERT_TRUE(key.pipette()->isEnabled());
    key.setEnabled(false);
    EXPECT_FALSE(key.pipette()->isEnabled());
    key.setEnabled(true);
    // The pipette comes back without a second setPipetteActivated, so disabling the key does not
    // clear the activation.
    EXPECT_TRUE(key.pipette()->isEnabled());
}

TEST(ChromakeyState, AnEnabledKeyAsksForAnAutomaticSetupOnlyInAutosetupMode)
{
    {
        Chromakey key(nullptr);
        key.setEnabled(true);
        EXPECT_FALSE(key.isAutosetupRequired()) << "picker mode";
        // The change of mode has to raise the request itself here, because the key is already on
        // and no later setEnabled would do it.
        key.setSetupMode(SetupMode::autosetup);
        EXPECT_TRUE(key.isAutosetupRequired()) << "switched to autosetup while enabled";
    }
    {
        Chromakey key(nullptr);
        key.setSetupMode(SetupMode::autosetup);
        EXPECT_FALSE(key.isAutosetupRequired()) << "still disabled";
        key.setEnabled(true);
        EXPECT_TRUE(key.isAutosetupRequired()) << "enabled with no usable key";
    }
    {
        Chromakey key(nullptr);
        key.setSetupMode(SetupMode::autosetup);
        key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
        EXPECT_FALSE(key.isAutosetupRequired()) << "an algorithm change of a disabled key";
        // An explicit request is taken even while the key is disabled, unlike the changes of mode
        // and algorithm above.
        key.requestAutosetup();
        EXPECT_TRUE(key.isAutosetupRequired());
    }
}

TEST(ChromakeyState, ResettingASetupModeRequestsASetupOnlyWhenItIsTheCurrentAutosetupMode)
{
    Chromakey key(nullptr);
    key.resetSetupMode(SetupMode::autosetup);
    EXPECT_FALSE(key.isAutosetupRequired()) << "picker is current";
    key.resetSetupMode(SetupMode::picker);
    EXPECT_FALSE(key.isAutosetupRequired());
    // The key stays disabled in this test, so this change of mode raises no request by itself. The
    // request seen below comes from resetSetupMode.
    key.setSetupMode(SetupMode::autosetup);
    key.resetSetupMode(SetupMode::autosetup);
    EXPECT_TRUE(key.isAutosetupRequired());
}

TEST(ChromakeyState, AnAlgorithmChangeIsSignalledAndStoredOnlyWhenTheAlgorithmDiffers)
{
    Chromakey key(nullptr);
    key.initIntoSettings();
    QSignalSpy changed(&key, &Chromakey::algorithmChanged);
    // A new key already uses hsl_keying, so this call changes nothing. The invalid QVariant below
    // shows that no value was written either, not even the default.
    key.setAlgorithmType(AlgorithmType::hsl_keying);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(StoredVariants(key.ID()).stored(algorithmKey).isValid());

    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(key.currentAlgorithmType(), AlgorithmType::yuv_ellipsoid);
    EXPECT_EQ(StoredVariants(key.ID()).stored(algorithmKey), QVariant(QStringLiteral("yuv_ellipsoid")));

    // A value outside the enumeration is taken, stored as an empty name, and has no settings object.
    key.setAlgorithmType(static_cast<AlgorithmType>(2));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(key.currentAlgorithmType(), static_cast<AlgorithmType>(2));
    // Users of the current settings must be ready for null once the algorithm is outside the
    // enumeration. The empty name stored for it loads as hsl_keying later on.
    EXPECT_EQ(key.currentAlgorithmSettings(), nullptr);
    EXPECT_EQ(StoredVariants(key.ID()).stored(algorithmKey), QVariant(QString()));
}

TEST(ChromakeyState, ResetRestoresAndStoresTheDefaults)
{
    Chromakey key(nullptr);
    key.initIntoSettings();
    key.setSetupMode(SetupMode::autosetup);
    key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
    key.setBlurRadius(1);
    // The spies are created after the three setters, so they count the signals of the resets
    // alone. All three values differ from their defaults by then, which gives the first reset
    // something to change in each.
    QSignalSpy algorithm(&key, &Chromakey::algorithmChanged);
    QSignalSpy mode(&key, &Chromakey::setupModeChanged);
    QSignalSpy radius(&key, &Chromakey::blurRadiusChanged);

    key.reset();
    EXPECT_EQ(key.setupMode(), SetupMode::picker);
    EXPECT_EQ(key.currentAlgorithmType(), AlgorithmType::hsl_keying);
    EXPECT_EQ(key.blurRadius(), 4u);
    EXPECT_EQ(algorithm.count(), 1);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(radius.count(), 1);
    StoredVariants const stored(key.ID());
    EXPECT_EQ(stored.stored(modeKey), QVariant(QStringLiteral("SetupMode_picker")));
    EXPECT_EQ(stored.stored(algorithmKey), QVariant(QStringLiteral("hsl_keying")));
    EXPECT_EQ(stored.stored(radiusKey), QVariant(4u));

    // The algorithm starts afresh even when it was current already.
    key.reset();
    // The second reset signals the algorithm again although hsl_keying was current, because its
    // settings start over. Mode and radius already had their defaults and stay at one signal.
    EXPECT_EQ(algorithm.count(), 2);
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(radius.count(), 1);
}

TEST(ChromakeyStore, ASavedKeyLoadsBackInAnotherObject)
{
    int id = -1;
    {
        Chromakey key(nullptr);
        key.setSetupMode(SetupMode::autosetup);
        key.setAlgorithmType(AlgorithmType::yuv_ellipsoid);
        key.setBlurRadius(2);
        key.setEnabled(true);
        key.setPipetteActivated(true);
        // The key was never given an id by initIntoSettings; saving assigns one. That is why the
        // id is read after the save, as it is -1 before.
        ASSERT_TRUE(key.save(true));
        id = key.ID();
    }
    StoredVariants const stored(id);
    EXPECT_EQ(stored.stored(modeKey), QVariant(QStringLiteral("SetupMode_autosetup")));
    EXPECT_EQ(stored.stored(algorithmKey), QVariant(QStringLiteral("yuv_ellipsoid")));
    EXPECT_EQ(stored.stored(radiusKey), QVariant(2u));
    EXPECT_EQ(storedValueCount(id), 3) << "the on state and the pipette are not stored";

    Chromakey loaded(nullptr);
    // The spy must exist before the load, since the load itself emits the signal: the stored
    // yuv_ellipsoid replaces the hsl_keying of a new key.
    QSignalSpy algorithm(&loaded, &Chromakey::algorithmChanged);
    loaded.load(id);
    EXPECT_EQ(loaded.setupMode(), SetupMode::autosetup);
    EXPECT_EQ(loaded.currentAlgorithmType(), AlgorithmType::yuv_ellipsoid);
    EXPECT_EQ(loaded.blurRadius(), 2u);
    EXPECT_FALSE(loaded.isEnabled());
    EXPECT_FALSE(loaded.isPipetteActivated());
    EXPECT_EQ(algorithm.count(), 1);
}

TEST(ChromakeyStore, StoredValuesOutsideTheirRangeLoadAsDefaultsWithoutBeingWrittenBack)
{
    // An invalid QVariant means that the value is not stored at all. Unknown names fall back to
    // picker and hsl_keying, and a radius of 9 is limited to 5. The text "three" is no number and
    // gives the default 4, not the 0 a failed conversion would yield.
    struct Case
    {
        QVariant mode;
        QVariant algorithm;
        QVariant radius;
        SetupMode expectedMode;
        AlgorithmType expectedAlgorithm;
        unsigned int expectedRadius;
    };
    Case const cases[] = {
        {QVariant(), QVariant(), QVariant(), SetupMode::picker, AlgorithmType::hsl_keying, 4},
        {QStringLiteral("autosetup"), QStringLiteral("chroma"), 9u, SetupMode::picker, AlgorithmType::hsl_keying, 5},
        {QStringLiteral("SetupMode_autosetup"), QStringLiteral("yuv_ellipsoid"), 0u, SetupMode::autosetup,
         AlgorithmType::yuv_ellipsoid, 0},
        {QString(), QString(), QStringLiteral("three"), SetupMode::picker, AlgorithmType::hsl_keying, 4},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.algorithm.toString().toStdString());
        // The values are planted under the id of a plain settings object, and the key then loads
        // that same id. This allows stored values that the key's own setters would not write.
        StoredVariants seed;
        seed.initIntoSettings();
        if (c.mode.isValid()) {
            ASSERT_TRUE(seed.setValue(modeKey, c.mode));
        }
        if (c.algorithm.isValid()) {
            ASSERT_TRUE(seed.setValue(algorithmKey, c.algorithm));
        }
        if (c.radius.isValid()) {
            ASSERT_TRUE(seed.setValue(radiusKey, c.radius));
        }
        // Taken after planting, so any value that the load adds would change the count.
        int const before = storedValueCount(seed.ID());

        Chromakey key(nullptr);
        key.load(seed.ID());
        EXPECT_EQ(key.setupMode(), c.expectedMode);
        EXPECT_EQ(key.currentAlgorithmType(), c.expectedAlgorithm);
        EXPECT_EQ(key.blurRadius(), c.expectedRadius);
        EXPECT_EQ(storedValueCount(seed.ID()), before);
        // The stored radius stays as it was planted: with 9 in the store the key reports 5, but
        // the 9 is not replaced.
        EXPECT_EQ(StoredVariants(seed.ID()).stored(radiusKey), c.radius);
    }
}

TEST(ChromakeyStore, SavingWithoutFullWritesNothing)
{
    Chromakey key(nullptr);
    key.initIntoSettings();
    // The result is true although nothing is written: having nothing to save does not count as a
    // failure.
    EXPECT_TRUE(key.saveToSettings(false));
    EXPECT_EQ(storedValueCount(key.ID()), 0);
}

TEST(ChromakeyStore, ASaveInsideAnotherThreadsTransactionFails)
{
    Chromakey key(nullptr);
    key.initIntoSettings();
    test_support::TransactionElsewhere elsewhere;
    // Without a transaction really open on the other side, the refusal expected below would prove
    // nothing.
    ASSERT_TRUE(elsewhere.isOpen());
    EXPECT_FALSE(key.saveToSettings(true));
}

// Inside a transaction of its own thread (an import saving a whole scene at once) the key's transaction is a level
// in it: the save goes through, and the outer transaction decides whether the values are kept.
TEST(ChromakeyStore, ASaveInsideAnOuterTransactionIsKeptOrUndoneWithIt)
{
    for (bool const commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        Chromakey key(nullptr);
        key.initIntoSettings();
        {
            // Ends with the inner block. Unless commit was called by then, its end rolls back what
            // the key saved, although the key's own save reported success.
            AppSettingsObject::TransactionGuard outer;
            ASSERT_TRUE(outer.isOpen());
            EXPECT_TRUE(key.saveToSettings(true));
            // The direct query sees committed values, hence 0, while the next line reads through
            // the application's store, inside the transaction, and finds the radius.
            EXPECT_EQ(storedValueCount(key.ID()), 0) << "nothing is committed before the outer transaction is";
            EXPECT_TRUE(StoredVariants(key.ID()).stored(radiusKey).isValid()) << "visible inside it";
            if (commit)
                EXPECT_TRUE(outer.commit());
        }
        EXPECT_EQ(storedValueCount(key.ID()), commit ? 3 : 0);
    }
}

TEST(ChromakeyStore, OneRefusedWriteCommitsNoneOfTheThree)
{
    Chromakey key(nullptr);
    key.initIntoSettings();
    // Just the radius is refused; writes of the mode and the algorithm name are not blocked. The
    // count of 0 further down therefore shows that the three values are stored together or not at
    // all.
    refuseWritesOf("chromakey_blur_filter_radius");
    EXPECT_FALSE(key.saveToSettings(true));
    allowAllWrites();
    EXPECT_EQ(storedValueCount(key.ID()), 0);
    // The same key saves again once writes are allowed, so the failed save must not leave a
    // transaction open behind it.
    EXPECT_TRUE(key.saveToSettings(true));
    EXPECT_EQ(storedValueCount(key.ID()), 3);
}

} // namespace chromakey_test

VZ_USE_TEST_MAIN(core_application);
