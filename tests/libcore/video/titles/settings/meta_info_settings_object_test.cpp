// The per-title settings object: what it writes, what it reads back, and how it copes with values that another
// version, a hand edit or a damaged store left behind.

#include "libcore/video/titles/meta_info_settings_object.h"

#include "tests/support/log_capture.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

#include <functional>

// Fonts are looked up through QFont and QFontDatabase below, and Qt supports those only once a
// QGuiApplication exists, so a core application would not be enough.
VZ_USE_TEST_MAIN(gui_application);

namespace meta_info_settings_object_test {

using namespace core::video::lower_third;

// Italic, bold and right-aligned are fixed here because they differ from what a load falls back to
// (StyleNormal, 50, Left). A style that was not stored or not read would otherwise pass unnoticed.
Title block(QString const& text, QColor textColor, QColor backgroundColor, RectPosition rect)
{
    Title title;
    title.rectPosition = rect;
    title.textColor = textColor;
    title.backgroundColor = backgroundColor;
    title.font = QFont(QStringLiteral("Roboto"));
    title.font.setStyle(QFont::StyleItalic);
    title.font.setWeight(QFont::Bold);
    title.text = text;
    title.align = TextAlign::Right;
    return title;
}

// The values are picked to differ from the load defaults checked further down: BounceUp against
// Crossfade, None against RightToLeft, a hidden subtitle against a shown one, id 3 against -1.
// Changing one to its default would make the round trip blind to that field.
MetaInfo sampleTitle()
{
    MetaInfo metaInfo;
    QColor halfBlue(0x11, 0x22, 0xee);
    // The only colour in the sample that is not opaque. It shows that an opacity is stored at all,
    // and that the title's one is not applied to the subtitle.
    halfBlue.setAlphaF(0.5);
    metaInfo.title =
        block(QStringLiteral("Morning news"), halfBlue, QColor(QStringLiteral("#203040")), {0.05, 0.6, 0.9, 0.3});
    metaInfo.subtitle = block(QStringLiteral("with Ann"), QColor(QStringLiteral("#ffffff")),
                              QColor(QStringLiteral("#a0b0c0")), {0.1, 0.95, 0.8, 0.2});
    // Overrides the Right set by block(), so that the two blocks differ in alignment too and a
    // mix-up of their values would show.
    metaInfo.subtitle.align = TextAlign::Center;
    metaInfo.generalSvgFile.name = QStringLiteral("general.svg");
    metaInfo.generalSvgFile.data = "<svg/>";
    metaInfo.rectPosition = {0.1, 0.9, 0.5, 0.125};
    metaInfo.vzlt2Path = QStringLiteral("/titles/classic.vzlt2");
    metaInfo.name = QStringLiteral("Title 3");
    metaInfo.animationType = AnimationType::BounceUp;
    metaInfo.textScrolling = TextScrolling::None;
    metaInfo.id = 3;
    metaInfo.autoTurnOffAfterSec = 12;
    metaInfo.showSubtitle = false;
    metaInfo.enabled = true;
    // Set to true although it is not stored: the round trip expects false back, which would prove
    // nothing if the sample were already false.
    metaInfo.visible = true;
    metaInfo.hasCustomAnimation = true;
    return metaInfo;
}

// The stored object of a saved title, with `edit` applied to its values behind the object's back, read by a new
// object that starts from `start`.
MetaInfo reloaded(MetaInfo const& saved, std::function<void(test_support::StoredValues&)> const& edit = {},
                  MetaInfo const& start = MetaInfo())
{
    MetaInfoSettingsObject writer(saved);
    // An ASSERT_ macro returns from the function without a value, which does not compile in one
    // that returns a MetaInfo. A failed save is therefore recorded and the reload goes on. The
    // save comes before the uses of ID(), since no other step here gives the writer a place in the
    // store.
    EXPECT_TRUE(writer.save(true));
    test_support::StoredValues stored(writer.ID());
    // The default argument is an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (edit)
        edit(stored);
    // A second object, so that what comes back can only be from the store or from `start`, not
    // from the writer's memory. Fields that a load leaves alone keep the value from `start`.
    MetaInfoSettingsObject reader(start);
    reader.load(writer.ID());
    return reader.getMetaInfo();
}

void expectSameBlock(Title const& actual, Title const& expected, char const* which)
{
    // Both blocks are checked by the same lines, so a failure would not tell title from subtitle
    // without this name in its message.
    SCOPED_TRACE(which);
    EXPECT_EQ(actual.rectPosition, expected.rectPosition);
    // rgba() packs each channel into 8 bits, so the small rounding of an opacity that went through
    // the store does not matter here. Comparing the QColor objects would also compare their finer
    // 16-bit channels.
    EXPECT_EQ(actual.textColor.rgba(), expected.textColor.rgba());
    EXPECT_EQ(actual.backgroundColor.rgba(), expected.backgroundColor.rgba());
    EXPECT_EQ(actual.font.family(), expected.font.family());
    EXPECT_EQ(actual.font.style(), expected.font.style());
    EXPECT_EQ(actual.font.weight(), expected.font.weight());
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.align, expected.align);
}

// An installed family other than the fallback, to tell "kept" from "fell back".
QString installedFamilyOtherThanRoboto()
{
    for (QString const& family : QFontDatabase().families()) {
        if (family != QLatin1String("Roboto"))
            return family;
    }
    // Reached when Roboto is the only family or there is none. The font case below asserts that
    // the result is not empty, so on such a machine it fails rather than passing without having
    // tested anything.
    return {};
}

// Saves the sample and reads it back with no edit in between; the fields are then compared with
// the sample itself or with its literal values.
TEST(TitleSettingsRoundTrip, everyStoredFieldComesBackAndTheOpacitiesWithTheirColours)
{
    MetaInfo const saved = sampleTitle();
    MetaInfo const loaded = reloaded(saved);

    expectSameBlock(loaded.title, saved.title, "title");
    expectSameBlock(loaded.subtitle, saved.subtitle, "subtitle");
    // The tolerance is finer than one step of an 8-bit alpha (1/255, about 0.0039): 128/255 =
    // 0.50196 would miss 0.5 by almost 0.002 and fail.
    EXPECT_NEAR(loaded.title.textColor.alphaF(), 0.5, 1e-3) << "the title's text stays half transparent";
    EXPECT_EQ(loaded.subtitle.textColor.alpha(), 255) << "the subtitle's text is opaque again";
    EXPECT_EQ(loaded.rectPosition, saved.rectPosition);
    EXPECT_EQ(loaded.vzlt2Path, saved.vzlt2Path);
    EXPECT_EQ(loaded.name, saved.name);
    EXPECT_EQ(loaded.animationType, AnimationType::BounceUp);
    EXPECT_EQ(loaded.textScrolling, TextScrolling::None);
    EXPECT_EQ(loaded.id, 3);
    EXPECT_EQ(loaded.autoTurnOffAfterSec, 12);
    EXPECT_FALSE(loaded.showSubtitle);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_TRUE(loaded.hasCustomAnimation);
    // Neither the picture nor the visible flag is stored: the picture comes back from the package.
    EXPECT_TRUE(loaded.generalSvgFile.data.isEmpty());
    EXPECT_FALSE(loaded.visible);
}

// Looks at the raw stored values instead of loading them, because a round trip alone would also
// pass if writer and reader agreed on some other format. The keys and forms checked here are what
// existing stores hold.
TEST(TitleSettingsRoundTrip, colourNamesAreWrittenWithoutAlphaAndTheAlphaApart)
{
    MetaInfoSettingsObject writer(sampleTitle());
    ASSERT_TRUE(writer.save(true));
    test_support::StoredValues const stored(writer.ID());
    EXPECT_EQ(stored.stored(QStringLiteral("title-text-color"))->toString(), QStringLiteral("#1122ee"));
    EXPECT_NEAR(stored.stored(QStringLiteral("title-text-opacity"))->toDouble(), 0.5, 1e-3);
    EXPECT_EQ(stored.stored(QStringLiteral("subtitle-background-color"))->toString(), QStringLiteral("#a0b0c0"));
    EXPECT_EQ(stored.stored(QStringLiteral("animation-type"))->toInt(), int(AnimationType::BounceUp));
}

// Values a load meets in a store it did not write; every load must succeed and take the defaults.
struct StoredCase
{
    char const* what;
    // Runs after the sample was saved and before the new object loads it, so a case only has to
    // state how its store differs from a good one.
    std::function<void(test_support::StoredValues&)> edit;
    std::function<void(MetaInfo const&)> check;
};

// Has no state of its own; it only carries the StoredCase parameter to the test body.
class TitleSettingsStoredValues : public testing::TestWithParam<StoredCase>
{
};

TEST_P(TitleSettingsStoredValues, loadWithTheirFallbacks)
{
    MetaInfo start;
    // A colour the store cannot name must leave this one in place.
    start.title.textColor = QColor(QStringLiteral("#123456"));
    // The result can come from three places that the checks tell apart: the saved sample (#1122ee
    // for the title's text), the edit, or `start` (#123456).
    GetParam().check(reloaded(sampleTitle(), GetParam().edit, start));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleSettingsStoredValues,
    testing::Values(
        StoredCase{"a colour word leaves the colour unchanged but its opacity still applies",
                   [](test_support::StoredValues& s) {
                       s.setValue(QStringLiteral("title-text-color"), QStringLiteral("red"));
                       s.setValue(QStringLiteral("title-text-opacity"), 0.25);
                   },
                   [](MetaInfo const& m) {
                       // QColor itself would accept the word and give #ff0000, and the saved
                       // colour was #1122ee. Getting #123456 shows that the word was rejected and
                       // the object's earlier colour kept, with the stored 0.25 then applied to
                       // that colour.
                       EXPECT_EQ(m.title.textColor.name(), QStringLiteral("#123456"));
                       EXPECT_NEAR(m.title.textColor.alphaF(), 0.25, 1e-3);
                   }},
        StoredCase{"text before a colour name does not spoil the name",
                   [](test_support::StoredValues& s) {
                       s.setValue(QStringLiteral("title-text-color"), QStringLiteral("colour #00ff80"));
                   },
                   [](MetaInfo const& m) { EXPECT_EQ(m.title.textColor.name(), QStringLiteral("#00ff80")); }},
        StoredCase{"missing opacities load opaque, not invisible",
                   [](test_support::StoredValues& s) {
                       for (char const* key : {"title-text-opacity", "title-background-opacity",
                                               "subtitle-text-opacity", "subtitle-background-opacity"})
                           s.deleteValue(QLatin1String(key));
                   },
                   [](MetaInfo const& m) {
                       EXPECT_EQ(m.title.textColor.alpha(), 255);
                       EXPECT_EQ(m.title.backgroundColor.alpha(), 255);
                       EXPECT_EQ(m.subtitle.textColor.alpha(), 255);
                       EXPECT_EQ(m.subtitle.backgroundColor.alpha(), 255);
                       // The colour itself must still be read when its opacity is missing: the two
                       // are separate values, and losing one must not discard the other.
                       EXPECT_EQ(m.title.textColor.name(), QStringLiteral("#1122ee"));
                   }},
        StoredCase{"opacities that are no number or out of range",
                   [](test_support::StoredValues& s) {
                       s.setValue(QStringLiteral("title-text-opacity"), QStringLiteral("half"));
                       s.setValue(QStringLiteral("subtitle-text-opacity"), 7.5);
                       s.setValue(QStringLiteral("subtitle-background-opacity"), -1.0);
                   },
                   [](MetaInfo const& m) {
                       // Text that is no number counts as missing and gives opaque, where a plain
                       // conversion to double would give 0 and hide the text. Numbers are held to
                       // the range 0 to 1 instead: 7.5 becomes 1 (alpha 255) and -1.0 becomes 0
                       // (alpha 0).
                       EXPECT_EQ(m.title.textColor.alpha(), 255);
                       EXPECT_EQ(m.subtitle.textColor.alpha(), 255);
                       EXPECT_EQ(m.subtitle.backgroundColor.alpha(), 0);
                   }},
        StoredCase{"a font no longer installed loads as Roboto, an installed one stays",
                   [](test_support::StoredValues& s) {
                       s.setValue(QStringLiteral("title-font-family"), QStringLiteral("No Such Font Family 9"));
                       // The edit and the check each ask for the family anew, so they rely on the
                       // list of installed fonts having the same first match both times.
                       s.setValue(QStringLiteral("subtitle-font-family"), installedFamilyOtherThanRoboto());
                   },
                   [](MetaInfo const& m) {
                       EXPECT_EQ(m.title.font.family(), QStringLiteral("Roboto"));
                       ASSERT_FALSE(installedFamilyOtherThanRoboto().isEmpty());
                       EXPECT_EQ(m.subtitle.font.family(), installedFamilyOtherThanRoboto());
                   }},
        StoredCase{"an animation type that is a word loads as 0",
                   [](test_support::StoredValues& s) {
                       // The key is present but holds no number, which is a different path from a
                       // missing key: this one gives 0, while the next case expects Crossfade by
                       // name.
                       s.setValue(QStringLiteral("animation-type"), QStringLiteral("bounce-up"));
                   },
                   [](MetaInfo const& m) { EXPECT_EQ(int(m.animationType), 0); }},
        StoredCase{"a missing animation type loads as crossfade, missing styles and scrolling as their defaults",
                   [](test_support::StoredValues& s) {
                       for (char const* key : {"animation-type", "text-scrolling", "title-font-style",
                                               "title-font-weight", "title-text-align", "show-subtitle", "id"})
                           s.deleteValue(QLatin1String(key));
                   },
                   [](MetaInfo const& m) {
                       EXPECT_EQ(m.animationType, AnimationType::Crossfade);
                       EXPECT_EQ(m.textScrolling, TextScrolling::RightToLeft);
                       EXPECT_EQ(m.title.font.style(), QFont::StyleNormal);
                       // 50 is QFont::Normal on Qt 5's weight scale, which ends at 99; the case
                       // with 5000 below is held to that upper end.
                       EXPECT_EQ(m.title.font.weight(), 50);
                       EXPECT_EQ(m.title.align, TextAlign::Left);
                       EXPECT_TRUE(m.showSubtitle);
                       // The sample was saved with id 3, so -1 shows that the missing id was
                       // replaced, not carried over.
                       EXPECT_EQ(m.id, -1);
                   }},
        StoredCase{"an animation type outside the known ones is kept as stored, for the painters to handle",
                   [](test_support::StoredValues& s) { s.setValue(QStringLiteral("animation-type"), 99); },
                   [](MetaInfo const& m) { EXPECT_EQ(int(m.animationType), 99); }},
        StoredCase{"a font weight past Qt's range is held to it",
                   [](test_support::StoredValues& s) { s.setValue(QStringLiteral("title-font-weight"), 5000); },
                   [](MetaInfo const& m) { EXPECT_EQ(m.title.font.weight(), 99); }},
        StoredCase{"a stored text of a megabyte is cut to the longest a title keeps",
                   [](test_support::StoredValues& s) {
                       // 1 << 20 is 1,048,576 characters.
                       s.setValue(QStringLiteral("title-text"), QString(1 << 20, QLatin1Char('x')));
                   },
                   [](MetaInfo const& m) { EXPECT_EQ(m.title.text.size(), maxTitleTextLength); }}),
    [](testing::TestParamInfo<StoredCase> const& info) { return "case" + std::to_string(info.index); });

TEST(TitleSettingsStoredText, aCutTextIsLogged)
{
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([] {
        MetaInfo const loaded = reloaded(sampleTitle(), [](test_support::StoredValues& s) {
            s.setValue(QStringLiteral("subtitle-text"), QString(1 << 20, QLatin1Char('y')));
        });
        // All characters are alike, so the comparison checks the length that is left and that
        // nothing, such as an ellipsis, was added.
        EXPECT_EQ(loaded.subtitle.text, QString(maxTitleTextLength, QLatin1Char('y')));
    });
    bool logged = false;
    // Searches for the key, not the wording: the message may change, but it must name the value
    // that was cut.
    for (test_support::LogRecord const& record : records)
        logged = logged || QString::fromStdString(record.text).contains(QStringLiteral("subtitle-text"));
    EXPECT_TRUE(logged);
}

// The design differs from the user's title in the fields asserted as kept, so each of those checks
// can tell which side a value came from. A field added to MetaInfo needs a decision on which group
// it belongs to, and a line in that group.
TEST(TitleSettingsDesign, anotherPackagesDesignKeepsWhatTheUserMade)
{
    MetaInfo const own = sampleTitle();
    MetaInfo design;
    design.title = block(QStringLiteral("Package text"), Qt::green, Qt::black, {0.0, 0.5, 1.0, 0.5});
    design.title.font = QFont(QStringLiteral("DejaVu Sans"));
    design.title.align = TextAlign::Left;
    design.subtitle = block(QStringLiteral("Package subtitle"), Qt::yellow, Qt::gray, {0.0, 1.0, 1.0, 0.5});
    design.generalSvgFile.name = QStringLiteral("other.svg");
    design.generalSvgFile.data = "<svg id='other'/>";
    design.generalSvgFile.sourceData = "<svg id='{title-background-color}'/>";
    design.generalSvgFile.hasTitleBackgroundColor = true;
    design.rectPosition = {0.0, 0.0, 0.99, 0.99};
    design.vzlt2Path = QStringLiteral("/titles/ribbon.vzlt2");
    design.name = QStringLiteral("Ribbon");
    design.animationType = AnimationType::FlipInX;
    design.textScrolling = TextScrolling::LeftToRight;
    design.id = 42;
    design.autoTurnOffAfterSec = 99;
    design.showSubtitle = true;
    design.enabled = false;
    design.visible = false;
    design.hasCustomAnimation = false;

    MetaInfoSettingsObject object(own);
    object.changeMetaInfoWithoutSpecifiedFields(design);
    MetaInfo const m = object.getMetaInfo();

    // From the design.
    EXPECT_EQ(m.generalSvgFile.data, design.generalSvgFile.data);
    EXPECT_EQ(m.generalSvgFile.sourceData, design.generalSvgFile.sourceData);
    EXPECT_TRUE(m.generalSvgFile.hasTitleBackgroundColor);
    EXPECT_EQ(m.vzlt2Path, design.vzlt2Path);
    EXPECT_EQ(m.textScrolling, design.textScrolling);
    EXPECT_TRUE(m.showSubtitle);
    // The pair type is spelled out because nested braces alone give the loop no type to deduce.
    // Its members are references, so the blocks are not copied; `m` and `design` outlive the loop.
    for (auto const& [actual, expected] :
         {std::pair<Title const&, Title const&>{m.title, design.title}, {m.subtitle, design.subtitle}}) {
        EXPECT_EQ(actual.rectPosition, expected.rectPosition);
        // Compared exactly, unlike in expectSameBlock(): these colours are handed over in memory
        // and never pass through stored text and numbers.
        EXPECT_EQ(actual.textColor, expected.textColor);
        EXPECT_EQ(actual.backgroundColor, expected.backgroundColor);
        EXPECT_EQ(actual.font, expected.font);
        EXPECT_EQ(actual.align, expected.align);
    }
    // The user's own.
    EXPECT_EQ(m.title.text, own.title.text);
    EXPECT_EQ(m.subtitle.text, own.subtitle.text);
    EXPECT_EQ(m.rectPosition, own.rectPosition);
    EXPECT_EQ(m.name, own.name);
    EXPECT_EQ(m.animationType, own.animationType);
    EXPECT_EQ(m.id, own.id);
    EXPECT_EQ(m.autoTurnOffAfterSec, own.autoTurnOffAfterSec);
    EXPECT_EQ(m.enabled, own.enabled);
    EXPECT_EQ(m.visible, own.visible);
    EXPECT_EQ(m.hasCustomAnimation, own.hasCustomAnimation);
}

TEST(TitleSettingsDesign, resetTakesTheWholeRecordButTheId)
{
    MetaInfoSettingsObject object(sampleTitle());
    MetaInfo other;
    other.id = 7;
    other.name = QStringLiteral("Other");
    other.title.text = QStringLiteral("other text");
    other.vzlt2Path = QStringLiteral("/titles/slide.vzlt2");
    object.resetMetaInfo(other);
    // The id stays 3 and does not become 7: the object remains the same title whatever record it
    // is given.
    EXPECT_EQ(object.getMetaInfo().id, 3);
    EXPECT_EQ(object.getMetaInfo().name, QStringLiteral("Other"));
    EXPECT_EQ(object.getMetaInfo().title.text, QStringLiteral("other text"));
    EXPECT_EQ(object.getMetaInfo().vzlt2Path, QStringLiteral("/titles/slide.vzlt2"));
    EXPECT_TRUE(object.isValid());
    // A default record takes the place of a filled one, and the object turns invalid: validity
    // follows the current contents, not what the object once held.
    object.resetMetaInfo(MetaInfo());
    EXPECT_FALSE(object.isValid());
}

TEST(TitleSettingsSaving, aSaveWithoutFullWritesNothingAndSucceeds)
{
    MetaInfoSettingsObject object(sampleTitle());
    // Gives the object an ID without saving its values. The test needs one to look into the store,
    // and the save below is expected to write nothing.
    object.initIntoSettings();
    ASSERT_GE(object.ID(), 0);
    EXPECT_TRUE(object.saveToSettings(false));
    test_support::StoredValues const stored(object.ID());
    EXPECT_FALSE(stored.stored(QStringLiteral("title-text")).has_value());
    EXPECT_FALSE(stored.stored(QStringLiteral("name")).has_value());
}

TEST(TitleSettingsSaving, eachGroupWritesOnlyItsOwnValues)
{
    MetaInfoSettingsObject object(sampleTitle());
    object.initIntoSettings();
    // Made once, before the saves, and asked again after each of them: it has to show the store as
    // it is at the time of the call.
    test_support::StoredValues const stored(object.ID());
    ASSERT_TRUE(object.saveSubtitle());
    EXPECT_TRUE(stored.stored(QStringLiteral("subtitle-text")).has_value());
    EXPECT_FALSE(stored.stored(QStringLiteral("title-text")).has_value());
    EXPECT_FALSE(stored.stored(QStringLiteral("name")).has_value());
    ASSERT_TRUE(object.saveCommonMetaInfo());
    EXPECT_EQ(stored.stored(QStringLiteral("name"))->toString(), QStringLiteral("Title 3"));
    // Checked again after the second save, as writing the common values must not bring the title's
    // along. The title is never saved in this test, so its text has to stay absent to the end.
    EXPECT_FALSE(stored.stored(QStringLiteral("title-text")).has_value());
}

TEST(TitleSettingsUnopenableStore, everySaveReportsFailureAndLoadingGivesDefaults)
{
    // An assertion that fails inside the helper only leaves the helper. This wrapper ends the test
    // as well, so that it does not go on with a store that still opens.
    ASSERT_NO_FATAL_FAILURE(test_support::makeSettingsStoreUnopenable());
    MetaInfoSettingsObject object(sampleTitle());
    // Set by hand, not obtained through initIntoSettings() as in the tests above, since the store
    // cannot be opened here.
    object.setID(1);
    EXPECT_FALSE(object.saveTitle());
    EXPECT_FALSE(object.saveSubtitle());
    EXPECT_FALSE(object.saveCommonMetaInfo());
    EXPECT_FALSE(object.saveToSettings(true));
    // Still succeeds, because without `full` there is nothing to write and so nothing that can
    // fail.
    EXPECT_TRUE(object.saveToSettings(false));

    // The object still holds the sample, so the load has to replace its values, not leave them:
    // BounceUp becomes Crossfade, and the half transparent text becomes opaque.
    object.loadFromSettings();
    EXPECT_EQ(object.getMetaInfo().animationType, AnimationType::Crossfade);
    EXPECT_EQ(object.getMetaInfo().title.textColor.alpha(), 255);
    EXPECT_FALSE(object.isValid());
}

} // namespace meta_info_settings_object_test
