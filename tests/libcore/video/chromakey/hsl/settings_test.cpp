/*
 * Checks the keying settings object from its setters to a reload in another process. A typical
 * test creates the object, puts it into the store with initIntoSettings, changes it, then compares
 * its getters with what StoredVariants or StoredValues reads back under the same ID. An automatic
 * set-up is applied through the event loop, so those tests must run events before they look.
 * Failed saves are provoked by SQLite triggers or by a transaction held elsewhere, and what stays
 * in memory is checked apart from what was stored.
 */
#include "libcore/video/chromakey/hsl/settings.h"

#include "libcore/misc/storage_location.h"
#include "libcore/video/chromakey/hsl/autosetup.h"
#include "libcore/video/chromakey/hsl/cpu_engine.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

namespace settings_test {

namespace hsl = core::video::chromakey::hsl;
using hsl::Filter;
using hsl::Settings;
using test_support::StoredVariants;

// The keys that a full save writes and a failed one must leave absent. A value added to the full
// save belongs here too, or the all-or-nothing test will not look at it.
QStringList const fullSaveKeys = {"hue_filter",
                                  "sat_filter",
                                  "light_filter",
                                  "autosetup_hue_filter",
                                  "autosetup_sat_filter",
                                  "autosetup_lum_filter",
                                  "shrink_contours_radius",
                                  "key_color_spill_reduction_enabled",
                                  "hsl_chroma_picked_colors"};

// QVariant::value gives a default Filter when the key is absent or holds an unrelated type, so
// this proves a write only when compared with a filter that is not all zeros.
Filter storedFilter(int id, QString const& key)
{
    return StoredVariants(id).stored(key).value<Filter>();
}

// Makes SQLite abort an insert or update of a value row with this name, whichever object owns it.
// Both triggers are there because a write may reach the table either way. They live in the
// database until allowAllWrites drops them, and a second call before that fails because the
// trigger names are taken. The name is pasted into the SQL as it is, so pass a plain key.
void refuseWritesOf(char const* name)
{
    StoredVariants opened;
    opened.initIntoSettings();
    std::string const condition =
        std::string("WHEN NEW.name = '") + name + "' BEGIN SELECT RAISE(ABORT, 'refused'); END;";
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "CREATE TRIGGER refuse_insert BEFORE INSERT ON value " + condition +
                                 "CREATE TRIGGER refuse_update BEFORE UPDATE ON value " + condition);
}

// Must follow refuseWritesOf before the key is to be written again, since the triggers outlast the
// objects. DROP TRIGGER reports an error if they do not exist.
void allowAllWrites()
{
    test_support::sqlite3Cli(core::misc::settingsPath().toStdString(),
                             "DROP TRIGGER refuse_insert; DROP TRIGGER refuse_update;");
}

QImage greenScreen()
{
    QImage image(32, 18, QImage::Format_ARGB32);
    image.fill(QColor(0, 255, 0));
    return image;
}

TEST(HslSettingsState, ANewObjectKeysNothingAndSharesItself)
{
    std::shared_ptr<Settings> const settings = Settings::create();
    EXPECT_EQ(settings->shared_from_this(), settings);
    EXPECT_EQ(settings->algorithmType(), core::video::chromakey::AlgorithmType::hsl_keying);
    EXPECT_EQ(settings->hueFilter(), Filter{});
    EXPECT_EQ(settings->saturationFilter(), Filter{});
    EXPECT_EQ(settings->luminanceFilter(), Filter{});
    EXPECT_FALSE(settings->isValid());
    EXPECT_FALSE(settings->hasPickedColors());
    EXPECT_FALSE(settings->spillReductionEnabled());
    EXPECT_TRUE(settings->spillReductionUsesStandard());
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    // QMetaType::type returns 0 for a name that was not registered. QVariant streams a custom type
    // by its name, so reading such values back needs the name to be known.
    EXPECT_NE(QMetaType::type("core::video::chromakey::hsl::Filter"), 0);
    EXPECT_NE(QMetaType::type("QVector<QRgb>"), 0);
    // A filter is usable when its range and ramps add up to more than nothing, each of the three for validity.
    settings->setHueFilter({0.3, 0.0, 0.0, 0.01});
    settings->setSaturationFilter({0.5, 1.0, 0, 0});
    // Hue has just an upper ramp and saturation just a width, yet both count as usable. Luminance
    // is still all zeros, and one unusable filter is enough to make the whole invalid.
    EXPECT_FALSE(settings->isValid());
    settings->setLuminanceFilter({0.5, 0.0, 0.1, 0});
    EXPECT_TRUE(settings->isValid());
}

TEST(HslSettingsState, SettersWriteAndSignalOnlyChanges)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    int const id = settings->ID();
    QSignalSpy hue(settings.get(), &hsl::ISettings::hueFilterChanged);
    QSignalSpy saturation(settings.get(), &hsl::ISettings::saturationFilterChanged);
    QSignalSpy luminance(settings.get(), &hsl::ISettings::luminanceFilterChanged);
    QSignalSpy shrink(settings.get(), &hsl::ISettings::shrinkCountoursChanged);
    QSignalSpy spill(settings.get(), &hsl::ISettings::spillReductionEnabledChanged);

    Filter const a{0.33, 0.1, 0.05, 0.06};
    for (int round = 0; round < 2; ++round) {
        settings->setHueFilter(a);
        settings->setSaturationFilter({0.9, 0.2, 0.05, 0.05});
        settings->setLuminanceFilter({0.5, 0.4, 0.05, 0.05});
        settings->setShrinkCountours(3);
        settings->setSpillReductionEnabled(true);
    }
    for (QSignalSpy* spy : {&hue, &saturation, &luminance, &shrink, &spill})
        EXPECT_EQ(spy->count(), 1);
    EXPECT_EQ(storedFilter(id, "hue_filter"), a);
    EXPECT_EQ(storedFilter(id, "sat_filter"), (Filter{0.9, 0.2, 0.05, 0.05}));
    EXPECT_EQ(storedFilter(id, "light_filter"), (Filter{0.5, 0.4, 0.05, 0.05}));
    EXPECT_EQ(StoredVariants(id).stored("shrink_contours_radius"), QVariant(3));
    EXPECT_EQ(StoredVariants(id).stored("key_color_spill_reduction_enabled"), QVariant(true));
    // The user's own choice of spill reduction ends its following of the set-up mode, and is stored.
    EXPECT_FALSE(settings->spillReductionUsesStandard());
    EXPECT_EQ(StoredVariants(id).stored("key_color_spill_reduction_use_standard"), QVariant(false));
}

TEST(HslSettingsPicker, OnePureGreenGivesRangesRoundItWithAtLeastMinimalRamps)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    QSignalSpy picked(settings.get(), &core::video::chromakey::IAlgorithmSettings::hasPickedColorsChanged);
    // A wider ramp the user set is kept; narrower ones grow to 0.05.
    settings->setHueFilter({0.0, 0.0, 0.2, 0.01});
    settings->onColorPicked(QColor(0, 255, 0));
    Filter const hue = settings->hueFilter();
    // The first pick gives hue 120 / 360 with 0.05 to either side, which is 102 to 138 degrees.
    // Each ramp becomes the larger of its present value and 0.05: 0.2 stays, 0.01 grows.
    EXPECT_NEAR(hue.center, 1.0 / 3, 1e-4);
    EXPECT_NEAR(hue.width, 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(hue.lowerFalloff, 0.2);
    EXPECT_DOUBLE_EQ(hue.upperFalloff, 0.05);
    Filter const saturation = settings->saturationFilter();
    EXPECT_NEAR(saturation.center, 1.0, 1e-9);
    EXPECT_NEAR(saturation.width, 0.2, 1e-9);
    Filter const luminance = settings->luminanceFilter();
    EXPECT_NEAR(luminance.center, 0.5, 1e-4);
    EXPECT_NEAR(luminance.width, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(luminance.lowerFalloff, 0.05);
    EXPECT_EQ(picked.count(), 1);
    EXPECT_TRUE(settings->isValid());
    EXPECT_EQ(StoredVariants(settings->ID()).stored("hsl_chroma_picked_colors").value<QVector<QRgb>>(),
              (QVector<QRgb>{qRgb(0, 255, 0)}));

    // A colour inside the ranges changes nothing and is not kept.
    settings->onColorPicked(QColor(0, 250, 0));
    // This green has the same hue and saturation as the first, and its lightness of 125 / 255,
    // about 0.49, lies within 0.4 to 0.6.
    EXPECT_EQ(settings->pickedColors().size(), 1);
    EXPECT_EQ(settings->hueFilter(), hue);

    // The last colour popped zeroes the filters and says the list is empty.
    settings->popPickedColor();
    EXPECT_FALSE(settings->hasPickedColors());
    // The signal tells of the list turning empty or non-empty: one came with the first pick and
    // one with this pop. Popping the empty list below adds none.
    EXPECT_EQ(picked.count(), 2);
    EXPECT_EQ(settings->hueFilter(), Filter{});
    EXPECT_EQ(settings->saturationFilter(), Filter{});
    EXPECT_EQ(settings->luminanceFilter(), Filter{});
    settings->popPickedColor();
    EXPECT_EQ(picked.count(), 2);
}

TEST(HslSettingsPicker, HuesOnEitherSideOfRedMakeANarrowRangeRoundZero)
{
    auto const settings = Settings::create();
    settings->onColorPicked(QColor(255, 0, 0));
    settings->onColorPicked(QColor(255, 0, 128)); // hue 330
    ASSERT_EQ(settings->pickedColors().size(), 2);
    Filter const hue = settings->hueFilter();
    // From -30 to +18 degrees, not the 312 degrees between them the other way round.
    EXPECT_NEAR(hue.center, (-30.0 / 360 + 0.05) / 2, 0.002);
    // The second pick just moves the lower edge out to its own hue; the 18-degree margin comes
    // from the first. That makes 48 degrees, or 0.133, around -6 degrees, so a centre may be
    // negative. The tolerance of 0.002 covers the hue being 329.9 rather than 330 exactly.
    EXPECT_NEAR(hue.width, 30.0 / 360 + 0.05, 0.002);
    // Popping one recomputes from the rest.
    settings->popPickedColor();
    EXPECT_NEAR(settings->hueFilter().center, 0.0, 1e-9);
    EXPECT_NEAR(settings->hueFilter().width, 0.1, 1e-9);
}

TEST(HslSettingsPicker, AdjustingByPickedColoursSwitchesSpillOffOnlyWhileItFollowsTheMode)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    settings->onColorPicked(QColor(0, 255, 0));
    Filter const picked = settings->hueFilter();
    settings->setHueFilter({0.6, 0.1, 0.05, 0.05});
    // Set-up steps switch spill reduction without ending its following of the mode.
    settings->autosetup(greenScreen());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->spillReductionEnabled(); }));
    EXPECT_TRUE(settings->spillReductionUsesStandard());
    // Recomputes the filters from the picked list, which the set-up left alone, and puts spill
    // reduction to this mode's standard, which is off, as long as the user has not chosen.
    settings->adjustByPickedColors();
    EXPECT_EQ(settings->hueFilter(), picked);
    EXPECT_FALSE(settings->spillReductionEnabled());
    EXPECT_TRUE(settings->spillReductionUsesStandard());
    EXPECT_EQ(StoredVariants(settings->ID()).stored("key_color_spill_reduction_enabled"), QVariant(false));

    settings->setSpillReductionEnabled(true);
    settings->adjustByPickedColors();
    EXPECT_TRUE(settings->spillReductionEnabled()) << "the user's choice stays";

    // Resetting forgets the list and its stored key, without a signal.
    QSignalSpy changed(settings.get(), &core::video::chromakey::IAlgorithmSettings::hasPickedColorsChanged);
    settings->resetPickedColors();
    EXPECT_FALSE(settings->hasPickedColors());
    EXPECT_FALSE(test_support::StoredValues(settings->ID()).stored("hsl_chroma_picked_colors").has_value());
    EXPECT_EQ(changed.count(), 0);
}

TEST(HslSettingsAutosetup, TheResultIsAppliedOnTheUiThreadAndKeptForLater)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    // The direct call gives hue, saturation and luminance at indices 0, 1 and 2, the values the
    // set-up must arrive at for the same frame.
    auto const expected = hsl::getAutosetupFilter(greenScreen());
    settings->autosetup(greenScreen());
    // Nothing changes before the UI thread's events run.
    EXPECT_EQ(settings->hueFilter(), Filter{});
    // Waits on hue alone. The checks that follow do not wait again, so they need the other filters
    // and spill reduction to be in place within the same run of events as hue.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return settings->hueFilter() == expected[0]; }));
    EXPECT_EQ(settings->saturationFilter(), expected[1]);
    EXPECT_EQ(settings->luminanceFilter(), expected[2]);
    EXPECT_TRUE(settings->spillReductionEnabled());
    EXPECT_TRUE(settings->isValid());
    int const id = settings->ID();
    // The result has keys of its own beside hue_filter and the others, so later changes to the
    // live filters do not overwrite it.
    EXPECT_EQ(storedFilter(id, "autosetup_hue_filter"), expected[0]);
    EXPECT_EQ(storedFilter(id, "autosetup_sat_filter"), expected[1]);
    EXPECT_EQ(storedFilter(id, "autosetup_lum_filter"), expected[2]);

    // The last result comes back after other filters were set, until it is reset.
    settings->setHueFilter({0.1, 0.1, 0.05, 0.05});
    EXPECT_TRUE(settings->adjustByLastAutosetup());
    EXPECT_EQ(settings->hueFilter(), expected[0]);
    settings->resetAutosetup();
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    for (char const* key : {"autosetup_hue_filter", "autosetup_sat_filter", "autosetup_lum_filter"})
        EXPECT_FALSE(test_support::StoredValues(id).stored(key).has_value()) << key;
}

TEST(HslSettingsAutosetup, AFrameWithoutAScreenLeavesTheSettingsAsTheyAre)
{
    // What such a frame's filters would do: black, the first frame of many cameras, would go partly transparent.
    QImage black(16, 9, QImage::Format_ARGB32);
    black.fill(Qt::black);
    auto const applied = Settings::create();
    // getAutosetupFilter still returns three filters for a frame with no screen, so turning them
    // down is left to Settings::autosetup. They are set by hand here to show what would happen
    // otherwise.
    auto const empty = hsl::getAutosetupFilter(black);
    applied->setHueFilter(empty[0]);
    applied->setSaturationFilter(empty[1]);
    applied->setLuminanceFilter(empty[2]);
    hsl::CPUEngine engine(applied);
    QImage keyed = black.copy();
    engine.apply(nullptr, &keyed, black);
    EXPECT_LT(qAlpha(keyed.pixel(3, 3)), 255);

    auto const settings = Settings::create();
    settings->initIntoSettings();
    // A pick gives the filters values to lose; on a fresh object, unchanged and zeroed would look
    // the same.
    settings->onColorPicked(QColor(0, 255, 0));
    Filter const picked = settings->hueFilter();
    QImage transparent(8, 8, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    for (QImage const& frame : {black, transparent, QImage()}) {
        settings->autosetup(frame);
        QCoreApplication::processEvents();
    }
    // There is no change to wait for here, so events are run after each frame and once more for
    // work posted in the meantime.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->hueFilter(), picked);
    EXPECT_FALSE(settings->spillReductionEnabled());
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    EXPECT_FALSE(test_support::StoredValues(settings->ID()).stored("autosetup_hue_filter").has_value());
}

TEST(HslSettingsAutosetup, ASetupForAnObjectThatIsGoneDoesNothing)
{
    auto settings = Settings::create();
    std::weak_ptr<Settings> const weak = settings;
    settings->autosetup(greenScreen());
    settings.reset();
    // The pending set-up must hold no owning reference: if it did, the object would outlive the
    // reset and weak would not expire.
    EXPECT_TRUE(weak.expired());
    // The posted task runs, finds nothing and leaves.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(HslSettingsAutosetup, AFailedSaveOfTheResultIsLoggedAndTheFiltersStillApply)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    // Holds a transaction open outside this thread until the test ends, so setAutosetupFilters
    // cannot open its own.
    test_support::TransactionElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.isOpen());
    Filter const hue{0.3, 0.1, 0.05, 0.05};
    std::string const text = test_support::textLoggedBy([&] { settings->setAutosetupFilters(hue, hue, hue); });
    EXPECT_NE(text.find("Failure to save autosetup filters (A transaction has not open)"), std::string::npos) << text;
    EXPECT_NE(text.find("\teffects\t"), std::string::npos);
    EXPECT_TRUE(settings->adjustByLastAutosetup());
    EXPECT_EQ(settings->luminanceFilter(), hue);
}

// Inside a transaction of its own thread the set-up's transaction is a level in it: nothing is logged as failed,
// and the outer transaction decides whether the three filters are kept.
TEST(HslSettingsAutosetup, TheResultSavedInsideAnOuterTransactionIsKeptOrUndoneWithIt)
{
    Filter const filter{0.3, 0.1, 0.05, 0.05};
    for (bool const commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "rolled back");
        auto const settings = Settings::create();
        settings->initIntoSettings();
        std::string text;
        {
            // A guard that goes out of scope without commit rolls back, which is how the first
            // round undoes the three filters. The text is declared outside the block because the
            // checks run after the outer transaction has ended.
            core::AppSettingsObject::TransactionGuard outer;
            ASSERT_TRUE(outer.isOpen());
            text = test_support::textLoggedBy([&] { settings->setAutosetupFilters(filter, filter, filter); });
            if (commit)
                EXPECT_TRUE(outer.commit());
        }
        EXPECT_EQ(text.find("Failure to save autosetup filters"), std::string::npos) << text;
        for (char const* key : {"autosetup_hue_filter", "autosetup_sat_filter", "autosetup_lum_filter"})
            EXPECT_EQ(test_support::StoredValues(settings->ID()).stored(key).has_value(), commit) << key;
        if (commit)
            EXPECT_EQ(storedFilter(settings->ID(), QStringLiteral("autosetup_lum_filter")), filter);
    }
}

TEST(HslSettingsAutosetup, OneRefusedWriteOfTheResultStoresNoneOfTheThree)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    // Refuses one of the three keys. The other two are free to be written, so finding them absent
    // afterwards shows that they were undone or not attempted.
    refuseWritesOf("autosetup_sat_filter");
    Filter const filter{0.3, 0.1, 0.05, 0.05};
    std::string const text = test_support::textLoggedBy([&] { settings->setAutosetupFilters(filter, filter, filter); });
    allowAllWrites();
    EXPECT_NE(text.find("Failure to save autosetup filters"), std::string::npos) << text;
    EXPECT_EQ(text.find("A transaction has not open"), std::string::npos) << text;
    for (char const* key : {"autosetup_hue_filter", "autosetup_sat_filter", "autosetup_lum_filter"})
        EXPECT_FALSE(test_support::StoredValues(settings->ID()).stored(key).has_value()) << key;
    // Kept in memory all the same.
    EXPECT_TRUE(settings->adjustByLastAutosetup());
}

TEST(HslSettingsStore, SavingWithoutFullWritesNothingAndAFullSaveIsAllOrNothing)
{
    auto const settings = Settings::create();
    settings->initIntoSettings();
    int const id = settings->ID();
    EXPECT_TRUE(settings->saveToSettings(false));
    for (QString const& key : fullSaveKeys)
        EXPECT_FALSE(test_support::StoredValues(id).stored(key).has_value()) << key.toStdString();

    // Refusing one key of the nine must leave the other eight absent as well. The full save
    // further on then succeeds on the same object, so a failed one leaves it usable.
    refuseWritesOf("key_color_spill_reduction_enabled");
    EXPECT_FALSE(settings->saveToSettings(true));
    allowAllWrites();
    for (QString const& key : fullSaveKeys)
        EXPECT_FALSE(test_support::StoredValues(id).stored(key).has_value()) << key.toStdString();

    EXPECT_TRUE(settings->saveToSettings(true));
    for (QString const& key : fullSaveKeys)
        EXPECT_TRUE(test_support::StoredValues(id).stored(key).has_value()) << key.toStdString();
    // The following of the set-up mode is written by the spill setter alone.
    EXPECT_FALSE(test_support::StoredValues(id).stored("key_color_spill_reduction_use_standard").has_value());

    // Declared last because the open transaction lasts to the end of the test and would block the
    // full save above.
    test_support::TransactionElsewhere elsewhere;
    EXPECT_FALSE(settings->saveToSettings(true)) << "inside another thread's transaction";
}

TEST(HslSettingsStore, StoredValuesOfTheWrongTypeLoadAsDefaults)
{
    test_support::StoredValues seeded;
    seeded.initIntoSettings();
    seeded.setValue("hue_filter", QStringLiteral("garbage"));
    seeded.setValue("sat_filter", 17);
    seeded.setValue("light_filter", QVariant::fromValue(Filter{0.5, 0.2, 0.05, 0.05}));
    seeded.setValue("autosetup_hue_filter", QByteArray("\x01\x02"));
    seeded.setValue("shrink_contours_radius", QStringLiteral("abc"));
    // QVariant::toBool would read this text as true, since it is not empty, 0 or false. The
    // expected value of false shows that plain conversion is not what decides.
    seeded.setValue("key_color_spill_reduction_enabled", QStringLiteral("not a flag"));
    seeded.setValue("hsl_chroma_picked_colors", QStringLiteral("#00ff00"));

    auto const settings = Settings::create();
    // Gives hue a value to lose, so falling back to the default counts as a change and signals
    // once. The spy is set up after this call and does not see it.
    settings->setHueFilter({0.3, 0.1, 0, 0});
    QSignalSpy hue(settings.get(), &hsl::ISettings::hueFilterChanged);
    QSignalSpy luminance(settings.get(), &hsl::ISettings::luminanceFilterChanged);
    QSignalSpy picked(settings.get(), &core::video::chromakey::IAlgorithmSettings::hasPickedColorsChanged);
    settings->load(seeded.ID());
    EXPECT_EQ(settings->hueFilter(), Filter{});
    EXPECT_EQ(hue.count(), 1);
    EXPECT_EQ(settings->saturationFilter(), Filter{});
    EXPECT_EQ(settings->luminanceFilter(), (Filter{0.5, 0.2, 0.05, 0.05}));
    EXPECT_EQ(luminance.count(), 1);
    EXPECT_EQ(settings->shrinkCountours(), 0);
    EXPECT_FALSE(settings->spillReductionEnabled());
    EXPECT_TRUE(settings->spillReductionUsesStandard());
    EXPECT_FALSE(settings->hasPickedColors());
    EXPECT_EQ(picked.count(), 0);
    EXPECT_FALSE(settings->adjustByLastAutosetup());
    // Loading writes nothing back.
    EXPECT_EQ(StoredVariants(seeded.ID()).stored("hue_filter"), QVariant(QStringLiteral("garbage")));
}

TEST(HslSettingsStore, EveryValueSurvivesARestart)
{
    int id = -1;
    QString hue;
    {
        auto const settings = Settings::create();
        settings->initIntoSettings();
        settings->onColorPicked(QColor(0, 200, 0));
        // The second green is kept because of its lightness: 145 / 255 is 0.57, while the first,
        // at 100 / 255 or 0.39, covers 0.29 to 0.49.
        settings->onColorPicked(QColor(40, 250, 90));
        settings->setShrinkCountours(2);
        settings->setSpillReductionEnabled(true);
        // These become the last result without touching the live filters, so the child can tell
        // the two sets apart.
        settings->setAutosetupFilters({0.35, 0.03, 0.05, 0.05}, {0.9, 0.1, 0.05, 0.05}, {0.5, 0.3, 0.05, 0.05});
        ASSERT_TRUE(settings->saveToSettings(true));
        id = settings->ID();
        // The store drops objects that nothing links at its next start.
        test_support::StoredValues holder(QStringLiteral("hsl_settings_test"));
        ASSERT_TRUE(holder.setObjectID(QStringLiteral("settings"), id, false));
        // The hue range the two picks made, for the child to compare exactly.
        hue = QString::number(settings->hueFilter().center, 'g', 17) + ' ' +
              QString::number(settings->hueFilter().width, 'g', 17);
    }
    // Runs after the block, when the settings object of this process is gone. Seventeen
    // significant digits bring a double back exactly, which lets the child compare hue without a
    // tolerance.
    test_support::runChild("ReadsTheHslSettingsBack",
                           {{QStringLiteral("VZ_HSL_ID"), QString::number(id)}, {QStringLiteral("VZ_HSL_HUE"), hue}});
}

// The DISABLED_ prefix keeps GoogleTest from running this in an ordinary pass.
// EveryValueSurvivesARestart starts it in a child process and hands over the ID and hue range in
// the environment.
TEST(Child, DISABLED_ReadsTheHslSettingsBack)
{
    int const id = qEnvironmentVariableIntValue("VZ_HSL_ID");
    ASSERT_GT(id, 0);
    QStringList const hue = qEnvironmentVariable("VZ_HSL_HUE").split(' ');
    ASSERT_EQ(hue.size(), 2);
    auto const settings = Settings::create();
    QSignalSpy picked(settings.get(), &core::video::chromakey::IAlgorithmSettings::hasPickedColorsChanged);
    QSignalSpy shrink(settings.get(), &hsl::ISettings::shrinkCountoursChanged);
    settings->load(id);
    EXPECT_EQ(settings->hueFilter().center, hue[0].toDouble());
    EXPECT_EQ(settings->hueFilter().width, hue[1].toDouble());
    EXPECT_EQ(settings->pickedColors(), (QVector<QRgb>{qRgb(0, 200, 0), qRgb(40, 250, 90)}));
    // One signal for the list turning non-empty, not one for each colour; the spies were set up
    // before load to catch it.
    EXPECT_EQ(picked.count(), 1);
    EXPECT_EQ(settings->shrinkCountours(), 2);
    EXPECT_EQ(shrink.count(), 1);
    EXPECT_TRUE(settings->spillReductionEnabled());
    EXPECT_FALSE(settings->spillReductionUsesStandard());
    EXPECT_TRUE(settings->isValid());
    // Has to come after the checks of hue and validity above, since it replaces the live filters
    // with the stored set-up result.
    EXPECT_TRUE(settings->adjustByLastAutosetup());
    EXPECT_EQ(settings->hueFilter(), (Filter{0.35, 0.03, 0.05, 0.05}));
    EXPECT_EQ(settings->luminanceFilter(), (Filter{0.5, 0.3, 0.05, 0.05}));
}

} // namespace settings_test

VZ_USE_TEST_MAIN(core_application);
