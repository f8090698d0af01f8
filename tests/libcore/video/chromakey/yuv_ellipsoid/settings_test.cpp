/*
 * Checks how the key's settings change, signal and persist. Most tests bind a Settings to a new
 * stored object, drive it, and then look from two sides: signal spies tell what was announced,
 * while StoredVariants or plain SQL tell what was written. Colour picks and autosetup compute
 * their fit in the background, and the result is applied only while the test runs events.
 * awaitEllipsoid() therefore waits for a fit that must come, and settle() gives one that must not
 * come the time to show itself. Spies have to exist before the action they watch, and their counts
 * are running totals over the test.
 */
#include "libcore/video/chromakey/yuv_ellipsoid/settings.h"

#include "libcore/misc/storage_location.h"
#include "tests/support/eventually.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

VZ_USE_TEST_MAIN(core_application);

namespace settings_test {

using core::video::chromakey::AlgorithmType;
using core::video::chromakey::yuv_ellipsoid::EllipsoidDesc;
using core::video::chromakey::yuv_ellipsoid::ISettings;
using core::video::chromakey::yuv_ellipsoid::Settings;
using test_support::StoredVariants;

// The names are spelled out here rather than taken from the settings code, so a renamed value,
// which would no longer find what is already stored, fails these tests.
QString const descriptionKey = QStringLiteral("yuv_ellipsoid_description");
QString const autosetupKey = QStringLiteral("autosetup_yuv_ellipsoid_description");
QString const softnessKey = QStringLiteral("softness_value");
QString const spillKey = QStringLiteral("spill_reduction_value");
QString const pickerKey = QStringLiteral("picker_type_name");
QString const colorsKey = QStringLiteral("yuv_ellipsoid_picked_colors");

// The key expected for pure green alone, whether it is picked once or fills a whole frame: the
// centre is its Y, U, V, and each radius is 1 rather than 0 although there is no spread.
EllipsoidDesc const aroundGreen{149, 44, 22, 1, 1, 1};

// One flat colour leaves the fit no spread to deal with, so its result can be compared exactly.
QImage settingsFrame(QRgb color)
{
    QImage frame(48, 27, QImage::Format_ARGB32);
    frame.fill(QColor::fromRgba(color));
    return frame;
}

// Before initIntoSettings() the ID is -1; afterwards the setters write straight to the stored
// object with this ID, which is how a StoredVariants made with the same ID can watch them. The
// check is an EXPECT_ because ASSERT_ cannot be used in a function that returns a value.
std::shared_ptr<Settings> boundSettings()
{
    auto settings = Settings::create();
    settings->initIntoSettings();
    EXPECT_GE(settings->ID(), 0);
    return settings;
}

// Runs events until the ellipsoid has been signalled `count` times in all.
bool awaitEllipsoid(QSignalSpy& spy, int count)
{
    // Returns as soon as the total is reached, even if that happened before the call. A surplus
    // signal passes here too, so tests that care compare the exact count afterwards.
    return test_support::eventuallyRunningEvents([&] { return spy.count() >= count; });
}

// Lets queued fits come back, for checks that nothing more happens.
void settle()
{
    // The condition never holds, so the wait runs to its full limit, and the false it returns is
    // expected and ignored.
    test_support::eventuallyRunningEvents([] { return false; }, 200);
}

// Gives the blob's length, a space and its last 24 bytes in hex, for example "86 0000...". Reading
// the raw bytes checks the format itself, which a round trip through QVariant would not.
QString storedHex(int objectId, QString const& name)
{
    return test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral("SELECT length(data) || ' ' || hex(substr(data, -24)) FROM value WHERE object_id = %1 AND "
                       "name = '%2';")
            .arg(objectId)
            .arg(name));
}

// Text that is not a number becomes 0, so an empty answer cannot pass for the counts of 1 and 5
// that the save test expects.
int storedValueCount(int objectId)
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT count(*) FROM value WHERE object_id = %1;").arg(objectId))
        .toInt();
}

// Makes the store refuse every write of one value name until allowAllWrites().
void refuseWritesOf(char const* name)
{
    // Shared by both triggers. It closes with "END;", so the second CREATE TRIGGER can follow
    // directly in the same script. Both are needed because a value may be written as a new row or
    // as a change to an existing one.
    std::string const condition =
        std::string("WHEN NEW.name = '") + name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "CREATE TRIGGER refuse_insert BEFORE INSERT ON value " + condition +
                                 "CREATE TRIGGER refuse_update BEFORE UPDATE ON value " + condition);
}

// Triggers are part of the database file, not of the connection that created them, so they would
// go on refusing writes in later tests if left there. Call this only after refuseWritesOf(), since
// dropping a trigger that does not exist is an error in SQLite.
void allowAllWrites()
{
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
}

TEST(YuvEllipsoidSettings, ANewObjectHasNoKeyAndTheDefaults)
{
    auto const settings = Settings::create();
    EXPECT_EQ(settings->algorithmType(), AlgorithmType::yuv_ellipsoid);
    // A default EllipsoidDesc stands for "no key": isValid() is false for it, and later tests
    // compare with it to see that a key was taken away.
    EXPECT_EQ(settings->ellipsoidDesc(), EllipsoidDesc());
    EXPECT_FALSE(settings->isValid());
    EXPECT_DOUBLE_EQ(settings->softness(), 0.42);
    EXPECT_DOUBLE_EQ(settings->spillReduction(), 0.0);
    EXPECT_EQ(settings->pickerType(), ISettings::incremental);
    EXPECT_FALSE(settings->hasPickedColors());
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    // The cast brings the pointer to the base type before comparing, because the address of a base
    // part may differ from that of the whole object.
    EXPECT_EQ(settings->shared_from_this().get(),
              static_cast<core::video::chromakey::IAlgorithmSettings*>(settings.get()));
    EXPECT_EQ(settings->ID(), -1); // building stores nothing
}

// Each setter is called twice with the same value, and only the first call may signal. The stored
// value is read without any saveToSettings(), so the setters themselves must write it.
TEST(YuvEllipsoidSettings, SettersWriteAndSignalOnlyOnAChange)
{
    auto const settings = boundSettings();
    StoredVariants const stored(settings->ID());
    QSignalSpy softness(settings.get(), &ISettings::softnessChanged);
    QSignalSpy spill(settings.get(), &ISettings::spillReductionChanged);
    QSignalSpy picker(settings.get(), &ISettings::pickerTypeChanged);
    QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);

    settings->setSoftness(0.5);
    settings->setSoftness(0.5);
    EXPECT_EQ(softness.count(), 1);
    EXPECT_EQ(stored.stored(softnessKey), QVariant(0.5));
    // Not a number is no softness: ignored rather than signalled on every call.
    settings->setSoftness(std::nan(""));
    // NaN is unequal to every number, itself included, so comparing with the old value alone would
    // see a change on each call. The earlier 0.5 has to stay.
    EXPECT_EQ(softness.count(), 1);
    EXPECT_DOUBLE_EQ(settings->softness(), 0.5);

    settings->setSpillReduction(0.25);
    settings->setSpillReduction(0.25);
    EXPECT_EQ(spill.count(), 1);
    EXPECT_EQ(stored.stored(spillKey), QVariant(0.25));

    settings->setPickerType(ISettings::statistical);
    settings->setPickerType(ISettings::statistical);
    EXPECT_EQ(picker.count(), 1);
    EXPECT_EQ(stored.stored(pickerKey), QVariant(QStringLiteral("statistical_yuv_ellipsoid_picker")));
    settings->setPickerType(ISettings::PickerType(7));
    EXPECT_EQ(stored.stored(pickerKey), QVariant(QString()));

    settings->setEllipsoidDesc(aroundGreen);
    settings->setEllipsoidDesc(aroundGreen);
    EXPECT_EQ(ellipsoid.count(), 1);
    EXPECT_TRUE(settings->isValid());
    // value<EllipsoidDesc>() gives a default record when the variant holds another type, so this
    // fails on a wrongly typed value as well as on wrong numbers.
    EXPECT_EQ(stored.stored(descriptionKey).value<EllipsoidDesc>(), aroundGreen);
    // A change in one field only is a change.
    settings->setEllipsoidDesc(EllipsoidDesc{149, 44, 22, 1, 1, 2});
    EXPECT_EQ(ellipsoid.count(), 2);
}

// Relies on the picker type being incremental by default. The list of colours changes within the
// call, while the key follows later, once the fit of all the listed colours is back.
TEST(YuvEllipsoidSettings, IncrementalPickingFitsTheColoursAndSkipsThoseAlreadyKeyed)
{
    auto const settings = boundSettings();
    StoredVariants const stored(settings->ID());
    QSignalSpy picked(settings.get(), &ISettings::hasPickedColorsChanged);
    QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);

    settings->onColorPicked(QColor(0, 255, 0));
    EXPECT_EQ(picked.count(), 1);
    EXPECT_TRUE(settings->hasPickedColors());
    // The fit runs on the pool: the key changes when it comes back.
    EXPECT_FALSE(settings->isValid());
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 1));
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen);
    // Colours are stored as ARGB numbers with full alpha, so (0, 255, 0) becomes 0xff00ff00.
    EXPECT_EQ(stored.stored(colorsKey).value<QVector<unsigned int>>(), QVector<unsigned int>{0xff00ff00u});

    // Inside the key already: nothing is added and no fit starts.
    settings->onColorPicked(QColor(0, 255, 0));
    settle();
    EXPECT_EQ(ellipsoid.count(), 1);
    EXPECT_EQ(stored.stored(colorsKey).value<QVector<unsigned int>>().size(), 1);

    // A second colour grows the key round both; the signal of the list does not come again.
    settings->onColorPicked(QColor(20, 230, 30));
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 2));
    EXPECT_TRUE(settings->isValid());
    EXPECT_TRUE(core::video::chromakey::yuv_ellipsoid::isColorInside(settings->ellipsoidDesc(), 0xff00ff00));
    // 0xff14e61e is the second pick: 0x14 is 20, 0xe6 is 230 and 0x1e is 30.
    EXPECT_TRUE(core::video::chromakey::yuv_ellipsoid::isColorInside(settings->ellipsoidDesc(), 0xff14e61e));
    // The signal follows the answer of hasPickedColors(), not the length of the list: picking from
    // 0 to 1 colours and popping from 1 to 0 signal, going from 1 to 2 or from 2 to 1 does not.
    EXPECT_EQ(picked.count(), 1);

    // Popping the last colour takes the key away at once, without waiting for a fit.
    settings->popPickedColor();
    EXPECT_EQ(picked.count(), 1);
    // One colour is left after this pop, so a new fit runs and shrinks the key back to what green
    // alone gave.
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 3));
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen);
    settings->popPickedColor();
    EXPECT_EQ(picked.count(), 2);
    EXPECT_FALSE(settings->hasPickedColors());
    EXPECT_EQ(settings->ellipsoidDesc(), EllipsoidDesc());
    // No events have run since the third signal was awaited, so the fourth must come from inside
    // popPickedColor().
    EXPECT_EQ(ellipsoid.count(), 4);
    settings->popPickedColor(); // nothing left: nothing happens
    EXPECT_EQ(picked.count(), 2);
}

TEST(YuvEllipsoidSettings, AFitThatComesBackAfterItsColoursWereTakenAwayIsDropped)
{
    auto const settings = boundSettings();
    QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);
    // No events run between this call and the pop, so the fit cannot be applied first, however
    // quickly it finishes.
    settings->onColorPicked(QColor(0, 255, 0)); // a fit starts
    settings->popPickedColor();                 // the list is empty again before it comes back
    settle();
    EXPECT_EQ(settings->ellipsoidDesc(), EllipsoidDesc());
    // Emptying the list sets the key to "none", but it was still the default, so there was no
    // change to signal either.
    EXPECT_EQ(ellipsoid.count(), 0);
}

TEST(YuvEllipsoidSettings, OtherPickerTypesIgnorePickedColours)
{
    for (ISettings::PickerType type : {ISettings::statistical, ISettings::semistatistical}) {
        auto const settings = Settings::create();
        settings->setPickerType(type);
        QSignalSpy picked(settings.get(), &ISettings::hasPickedColorsChanged);
        settings->onColorPicked(QColor(0, 255, 0));
        // The key would be invalid right after the pick in any case, because fits come back later;
        // only after this wait do the checks show that no fit was started.
        settle();
        EXPECT_FALSE(settings->hasPickedColors()) << type;
        EXPECT_FALSE(settings->isValid()) << type;
        EXPECT_EQ(picked.count(), 0) << type;
    }
}

TEST(YuvEllipsoidSettings, AutosetupOnGreyDropsTheKeyButKeepsTheLastGoodOne)
{
    auto const settings = boundSettings();
    StoredVariants const stored(settings->ID());
    QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);

    settings->autosetup(settingsFrame(0xff00ff00));
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 1));
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen);
    EXPECT_EQ(stored.stored(autosetupKey).value<EllipsoidDesc>(), aroundGreen);

    // Grey has no colour to key by, so the current key becomes the default, which is a change and
    // gives the second signal. The stored autosetup result is left alone and is what
    // adjustByLastAutosetup() brings back below.
    settings->autosetup(settingsFrame(0xff808080));
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 2));
    EXPECT_FALSE(settings->isValid());
    EXPECT_EQ(stored.stored(autosetupKey).value<EllipsoidDesc>(), aroundGreen);

    EXPECT_TRUE(settings->adjustByLastAutosetup());
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen);

    settings->resetAutosetup();
    EXPECT_FALSE(stored.stored(autosetupKey).isValid());
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen); // the current key stays

    // Grey from the start: no key, and nothing to go back to.
    auto const fresh = Settings::create();
    QSignalSpy freshEllipsoid(fresh.get(), &ISettings::ellipsoidDescChanged);
    fresh->autosetup(settingsFrame(0xff808080));
    // The key is "none" before and after, so there is no change to await and the test can only let
    // time pass.
    settle();
    EXPECT_FALSE(fresh->isValid());
    EXPECT_FALSE(fresh->adjustByLastAutosetup());
}

TEST(YuvEllipsoidSettings, ResettingPickedColoursKeepsTheKeyAndDeletesTheList)
{
    auto const settings = boundSettings();
    StoredVariants const stored(settings->ID());
    QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);
    QSignalSpy picked(settings.get(), &ISettings::hasPickedColorsChanged);
    settings->onColorPicked(QColor(0, 255, 0));
    ASSERT_TRUE(awaitEllipsoid(ellipsoid, 1));
    settings->resetPickedColors();
    EXPECT_FALSE(settings->hasPickedColors());
    // The one signal is that of the pick: unlike popping the last colour, resetPickedColors()
    // empties the list without signalling.
    EXPECT_EQ(picked.count(), 1);
    EXPECT_FALSE(stored.stored(colorsKey).isValid());
    // Popping the last colour removes the key as well; the reset forgets only the colours it was
    // fitted from.
    EXPECT_EQ(settings->ellipsoidDesc(), aroundGreen);
}

TEST(YuvEllipsoidSettingsStore, TheEllipsoidIsStoredAsItsTwentyFourBytesAndEverythingSurvivesAReload)
{
    int id = -1;
    {
        auto const settings = boundSettings();
        id = settings->ID();
        QSignalSpy ellipsoid(settings.get(), &ISettings::ellipsoidDescChanged);
        settings->autosetup(settingsFrame(0xff00ff00));
        ASSERT_TRUE(awaitEllipsoid(ellipsoid, 1));
        // Differs from the autosetup result on purpose, so that the reload can tell the two stored
        // ellipsoids apart: the current key is checked first and the autosetup result at the very
        // end.
        settings->setEllipsoidDesc(EllipsoidDesc{105, 53, 61, 9, 6, 2});
        settings->setSoftness(0.1);
        settings->setSpillReduction(0.3);
        settings->onColorPicked(QColor(0, 255, 1)); // outside the key set above: kept
        // Has to come after the pick, because the semistatistical picker ignores picked colours
        // and the list would be saved empty.
        settings->setPickerType(ISettings::semistatistical);
        ASSERT_TRUE(settings->saveToSettings(true));
        // A fit of the picked colour may still come back; the check below reads what was saved.
    }
    settle();

    // A QVariant of a user type: its type id, null flag and type name, then the record itself.
    std::string const typeName = "core::video::chromakey::yuv_ellipsoid::EllipsoidDesc";
    // The second 4 is the length field of the type name and the last 1 its closing zero byte. With
    // a name of 52 characters the header takes 62 bytes, and with the record 86.
    int const header = 4 + 1 + 4 + int(typeName.size()) + 1;
    QString const stored = storedHex(id, autosetupKey);
    // The record is six 32-bit integers with the high byte first: 0x95 is 149, 0x2C is 44, 0x16 is
    // 22, then three radii of 1. SQLite's hex() writes capital letters, so the expected text does
    // too.
    EXPECT_EQ(stored, QStringLiteral("%1 %2")
                          .arg(header + 24)
                          .arg("000000950000002C000000160000000100000001"
                               "00000001"));

    auto const loaded = Settings::create();
    QSignalSpy ellipsoid(loaded.get(), &ISettings::ellipsoidDescChanged);
    QSignalSpy softness(loaded.get(), &ISettings::softnessChanged);
    QSignalSpy picked(loaded.get(), &ISettings::hasPickedColorsChanged);
    loaded->load(id);
    EXPECT_EQ(loaded->ellipsoidDesc(), (EllipsoidDesc{105, 53, 61, 9, 6, 2}));
    // Loading counts as a change from the defaults and is signalled, once for each value watched
    // here.
    EXPECT_EQ(ellipsoid.count(), 1);
    EXPECT_DOUBLE_EQ(loaded->softness(), 0.1);
    EXPECT_EQ(softness.count(), 1);
    EXPECT_DOUBLE_EQ(loaded->spillReduction(), 0.3);
    EXPECT_EQ(loaded->pickerType(), ISettings::semistatistical);
    EXPECT_TRUE(loaded->hasPickedColors());
    EXPECT_EQ(picked.count(), 1);
    // Loading starts no fit and writes nothing back.
    settle();
    // A picked colour was loaded too; had a fit been started for it, the key just loaded would
    // have been replaced.
    EXPECT_EQ(ellipsoid.count(), 1);
    EXPECT_TRUE(loaded->adjustByLastAutosetup());
    EXPECT_EQ(loaded->ellipsoidDesc(), aroundGreen);
}

TEST(YuvEllipsoidSettingsStore, StoredValuesOfTheWrongTypeLoadAsTheDefaults)
{
    StoredVariants seeded;
    seeded.initIntoSettings();
    // Looks like a centre written out as text, but only a stored EllipsoidDesc counts; the string
    // must not be parsed.
    ASSERT_TRUE(seeded.setValue(descriptionKey, QStringLiteral("149,44,22")));
    ASSERT_TRUE(seeded.setValue(autosetupKey, 12));
    ASSERT_TRUE(seeded.setValue(softnessKey, QStringLiteral("soft")));
    ASSERT_TRUE(seeded.setValue(spillKey, QVariant::fromValue(aroundGreen)));
    ASSERT_TRUE(seeded.setValue(pickerKey, 0)); // a number, not a name
    ASSERT_TRUE(seeded.setValue(colorsKey, QStringLiteral("green")));

    auto const settings = Settings::create();
    // Moves the softness off its default, so 0.42 afterwards shows that load() sets the default
    // instead of leaving the old value.
    settings->setSoftness(0.9);
    settings->load(seeded.ID());
    EXPECT_EQ(settings->ellipsoidDesc(), EllipsoidDesc());
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    EXPECT_DOUBLE_EQ(settings->softness(), 0.42);
    EXPECT_DOUBLE_EQ(settings->spillReduction(), 0.0);
    EXPECT_EQ(settings->pickerType(), ISettings::incremental);
    EXPECT_FALSE(settings->hasPickedColors());

    // Unknown picker names and missing values give the defaults too.
    settings->setPickerType(ISettings::statistical); // written to the same object: seeded over below
    // Differs from the real name only in its capital S: names are matched exactly, and the
    // statistical type set just before must not survive the load.
    ASSERT_TRUE(seeded.setValue(pickerKey, QStringLiteral("Statistical_yuv_ellipsoid_picker")));
    ASSERT_TRUE(seeded.deleteValue(softnessKey));
    settings->load(seeded.ID());
    EXPECT_EQ(settings->pickerType(), ISettings::incremental);
    EXPECT_DOUBLE_EQ(settings->softness(), 0.42);
}

TEST(YuvEllipsoidSettingsStore, SavingWritesEverythingOrNothing)
{
    auto const settings = boundSettings();
    int const id = settings->ID();
    StoredVariants stored(id);
    settings->setEllipsoidDesc(aroundGreen);
    settings->setSoftness(0.2);
    // Start from an empty object, with a stale autosetup result that the save must remove.
    for (QString const& key : {descriptionKey, softnessKey})
        ASSERT_TRUE(stored.deleteValue(key));
    // Written past the settings object, which has no autosetup result of its own; that is what
    // makes this row stale.
    ASSERT_TRUE(stored.setValue(autosetupKey, QVariant::fromValue(aroundGreen)));
    ASSERT_EQ(storedValueCount(id), 1);

    // With false the call succeeds but leaves the store as it is: still the one stale row.
    EXPECT_TRUE(settings->saveToSettings(false));
    EXPECT_EQ(storedValueCount(id), 1);

    // A refused write fails the save and takes the others of the same save with it.
    refuseWritesOf("softness_value");
    // Only EXPECT_ checks stand between refusing and allowing writes, so the triggers are dropped
    // even if one of them fails.
    EXPECT_FALSE(settings->saveToSettings(true));
    EXPECT_FALSE(stored.stored(descriptionKey).isValid());
    // The removal of the stale row belongs to the same save, so it has to be undone along with the
    // writes.
    EXPECT_TRUE(stored.stored(autosetupKey).isValid());
    allowAllWrites();

    ASSERT_TRUE(settings->saveToSettings(true));
    EXPECT_EQ(stored.stored(descriptionKey).value<EllipsoidDesc>(), aroundGreen);
    EXPECT_EQ(stored.stored(softnessKey), QVariant(0.2));
    EXPECT_EQ(stored.stored(spillKey), QVariant(0.0));
    EXPECT_EQ(stored.stored(pickerKey), QVariant(QStringLiteral("incremental_yuv_ellipsoid_picker")));
    EXPECT_EQ(stored.stored(colorsKey).value<QVector<unsigned int>>(), QVector<unsigned int>());
    EXPECT_FALSE(stored.stored(autosetupKey).isValid());
    // Five rows are the key, softness, spill reduction, picker type and picked colours. The list
    // is stored even when empty, while an autosetup result that does not exist has no row.
    EXPECT_EQ(storedValueCount(id), 5);
}

} // namespace settings_test
