// Reading title packages written by the packaging script: the values of the description, the fixes the reader
// makes, the frames it keeps and the placeholders it fills.

#include "libcore/video/titles/font_family_checker.h"
#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/saver.h"
#include "libcore/video/titles/thumbnail_creator.h"

#include "tests/libcore/video/titles/package/title_package_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

// Checks what a Loader gives back for title packages built on the spot. Most cases start from the
// valid description of the fixtures, change a little of it, write a package into a temporary
// folder and compare the returned values and the log records. The cases of loadCases() are run by
// one test; the later tests cover log levels, placeholder filling, reuse of one Loader, the
// designs in the source tree, an unusable background and the font check. The design test needs
// Python and the VZ_SOURCE_DIR variable.
VZ_USE_TEST_MAIN(gui_application);

namespace loader_test {

using namespace core::video::lower_third;
using namespace title_package_fixtures;

// QJsonObject has value semantics: toObject() gives a copy, so the edited block has to be stored
// back into meta, or the change would be lost. A block that is absent reads as an empty object and
// would be created by the store.
void editBlock(QJsonObject& meta, char const* block, std::function<void(QJsonObject&)> const& edit)
{
    QJsonObject object = meta.value(QLatin1String(block)).toObject();
    edit(object);
    meta[QLatin1String(block)] = object;
}

// The index sets the width of the green bar, so the bytes differ from frame to frame and a test
// can tell which entry a frame was read from: frameSvg(2) draws a bar 200 wide in a picture 800
// wide.
QByteArray frameSvg(int index)
{
    return svgOfSize(QStringLiteral("800"), QStringLiteral("100"),
                     QStringLiteral(R"(<rect width="%1" height="100" fill="#00ff00"/>)").arg(index * 100));
}

// One row of the table run by ReadsTheDescriptionWithItsFixes. The rows are filled by position, so
// a new field belongs at the end, and a changed order would shift the values of every row.
struct LoadCase
{
    // Names the row in the failure output through SCOPED_TRACE, so it should be unique and say
    // what is expected.
    char const* what;
    // Changes a fresh copy of the valid description just before it is written; rows therefore
    // cannot affect one another.
    std::function<void(QJsonObject&)> edit;
    bool rightToLeft = false;
    bool loads = true;
    // May stay empty, as in the rows that expect a failure. When it is set it runs whatever load()
    // returned, so a check on a failing row would see what the reader had got to.
    std::function<void(MetaInfo const&, AnimationFiles const&)> check = {};
    // Each is part of the text of one record at least.
    std::vector<std::string> logged = {};
    // Entries after the general SVG.
    Entries frames = {};
};

std::vector<LoadCase> loadCases()
{
    std::vector<LoadCase> cases;
    // The baseline: nothing is edited, so these are the values the other rows start from. If this
    // row fails after a change to the fixture, look here before reading failures further down.
    cases.push_back({"a complete description gives its values", [](QJsonObject&) {}, false, true,
                     [](MetaInfo const& m, AnimationFiles const& frames) {
                         EXPECT_EQ(m.rectPosition, (RectPosition{0.05, 0.9, 0.5, 0.15}));
                         EXPECT_EQ(m.animationType, AnimationType::FadeInLeft);
                         EXPECT_EQ(m.textScrolling, TextScrolling::None);
                         EXPECT_EQ(m.autoTurnOffAfterSec, 7);
                         EXPECT_EQ(m.name, "Blue");
                         EXPECT_TRUE(m.showSubtitle);
                         EXPECT_FALSE(m.hasCustomAnimation);
                         // The package carries no id of its own; a description fresh from the
                         // reader has -1.
                         EXPECT_EQ(m.id, -1);
                         EXPECT_EQ(m.generalSvgFile.name, "general.svg");
                         EXPECT_EQ(m.title.rectPosition, (RectPosition{0.05, 0.6, 0.4, 0.4}));
                         EXPECT_EQ(m.title.textColor, QColor(255, 255, 255, 255));
                         EXPECT_EQ(m.title.backgroundColor.name(), "#1e88e5");
                         // alpha() reports 8 bits: an opacity of 0.5 comes out as 128 of 255. The
                         // finer 16-bit value matters when placeholders are filled, see
                         // FillsPlaceholdersAndKeepsTheStoredPicture.
                         EXPECT_EQ(m.title.backgroundColor.alpha(), 128);
                         EXPECT_EQ(m.title.font.family(), "Roboto");
                         EXPECT_EQ(m.title.font.style(), QFont::StyleItalic);
                         EXPECT_EQ(m.title.font.weight(), 75);
                         EXPECT_EQ(m.title.align, TextAlign::Left);
                         EXPECT_EQ(m.title.text, "Breaking news");
                         EXPECT_EQ(m.subtitle.font.style(), QFont::StyleNormal);
                         EXPECT_EQ(m.subtitle.font.weight(), 25);
                         EXPECT_EQ(m.subtitle.align, TextAlign::Center);
                         EXPECT_EQ(m.subtitle.backgroundColor.name(), "#00ff00");
                         EXPECT_EQ(m.subtitle.text, "From the studio");
                         EXPECT_TRUE(frames.empty());
                     }});
    // Shared by this row and the right-to-left one, so both start from the same broken rectangle:
    // x = -0.1 and width = 0.1 become 0 and 0.2, while y and height are kept.
    auto const badRect = [](QJsonObject& m) { m["rect-position"] = QJsonArray{-0.1, 0.9, 0.1, 0.2}; };
    cases.push_back({"negative x and a narrow width are fixed",
                     badRect,
                     false,
                     true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.rectPosition, (RectPosition{0, 0.9, 0.2, 0.2}));
                     },
                     {"rect-position contains negative x for title rectangle = -0.1 fixed",
                      "rect-position contains incorrect width for title rectangle = 0.1 fixed"}});
    // Shows the order of the steps: the fixes come first, then the mirroring, 1 - 0 - 0.2 = 0.8.
    // Mirroring the raw numbers would give 1 + 0.1 - 0.1 = 1 and put the title outside the
    // picture.
    cases.push_back({"right-to-left mirrors the fixed rectangle", badRect, true, true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         // x is the result of a subtraction, so it is compared with a tolerance
                         // for rounding rather than bit by bit.
                         EXPECT_DOUBLE_EQ(m.rectPosition.x, 0.8);
                         EXPECT_DOUBLE_EQ(m.rectPosition.width, 0.2);
                     }});
    cases.push_back({"negative y is fixed",
                     [](QJsonObject& m) {
                         m["rect-position"] = QJsonArray{0.1, -0.5, 0.5, 0.1};
                     },
                     false,
                     true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.rectPosition, (RectPosition{0.1, 0, 0.5, 0.1}));
                     },
                     {"contains negative y for title rectangle = -0.5 fixed"}});
    // Unlike a negative x or y, which is moved to 0, a negative height has no repair and stops the
    // load. Two records are expected: one naming the value, one naming the field.
    cases.push_back({"a negative height fails",
                     [](QJsonObject& m) {
                         m["rect-position"] = QJsonArray{0.1, 0.5, 0.5, -1};
                     },
                     false,
                     false,
                     {},
                     {"rect-position contains negative height -1", "Can not parse rect-position"}});
    // All four numbers are required; a short array is not filled up with defaults.
    cases.push_back({"a rectangle of three numbers fails",
                     [](QJsonObject& m) {
                         m["rect-position"] = QJsonArray{0.1, 0.5, 0.5};
                     },
                     false,
                     false,
                     {},
                     {"Can not parse rect-position field in meta-info.json"}});
    // Asking for a custom animation is not enough: with no frame to play, the type is replaced and
    // hasCustomAnimation stays false, so callers never see Custom with an empty frame list.
    cases.push_back({"custom without frames plays as crossfade", [](QJsonObject& m) { m["animation-type"] = "custom"; },
                     false, true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.animationType, AnimationType::Crossfade);
                         EXPECT_FALSE(m.hasCustomAnimation);
                     }});
    cases.push_back(
        {"repeated, missing, odd and zero-time frames are left out, the others keep their order",
         [](QJsonObject& m) {
             m["animation-type"] = "custom";
             // Three of the twelve entries survive. f1.svg counts once, with its first time of
             // 100; 400.9 is cut to 400; 0.5 is cut to 0 and so refused. A time given as a string,
             // a time of 1e300, an empty, numeric or absent file name, a bare string instead of an
             // object, and a file not in the package are each skipped without failing the load.
             m["animation-files"] = QJsonArray{
                 QJsonObject{{"svg-file", "f1.svg"}, {"timestamp-ms", 100}},
                 QJsonObject{{"svg-file", "f1.svg"}, {"timestamp-ms", 200}},
                 QJsonObject{{"svg-file", "missing.svg"}, {"timestamp-ms", 300}},
                 QJsonObject{{"svg-file", "f2.svg"}, {"timestamp-ms", 400.9}},
                 QJsonObject{{"svg-file", "f3.svg"}, {"timestamp-ms", 0.5}},
                 QJsonObject{{"svg-file", "f4.svg"}, {"timestamp-ms", "500"}},
                 QJsonObject{{"svg-file", ""}, {"timestamp-ms", 600}},
                 QJsonObject{{"svg-file", 7}, {"timestamp-ms", 600}},
                 QJsonObject{{"timestamp-ms", 600}},
                 "f5.svg",
                 QJsonObject{{"svg-file", "f6.svg"}, {"timestamp-ms", 1e300}},
                 QJsonObject{{"svg-file", "f7.svg"}, {"timestamp-ms", 900}},
             };
         },
         false,
         true,
         [](MetaInfo const& m, AnimationFiles const& frames) {
             // Stops this check before the indexing below if the count is wrong. It leaves only
             // the lambda; the loop over the rows goes on.
             ASSERT_EQ(frames.size(), 3u);
             EXPECT_EQ(frames[0].name, "f1.svg");
             EXPECT_EQ(frames[0].timestampMs, 100);
             // Comparing the bytes proves that name, time and picture stay together after entries
             // in between were dropped.
             EXPECT_EQ(frames[0].data, frameSvg(1));
             EXPECT_EQ(frames[1].name, "f2.svg");
             EXPECT_EQ(frames[1].timestampMs, 400);
             EXPECT_EQ(frames[1].data, frameSvg(2));
             EXPECT_EQ(frames[2].name, "f7.svg");
             // The dropped entries do not cost the package its animation: as long as usable frames
             // remain, the type stays Custom.
             EXPECT_EQ(m.animationType, AnimationType::Custom);
             EXPECT_TRUE(m.hasCustomAnimation);
         },
         {"animation-files field has problem with svg-file field. Found already parsed file: f1.svg",
          "Can not unzip: missing.svg from: ",
          "animation-files field has problem with timestamp-ms field. Timestamp = 0",
          "animation-files field has problem with timestamp-ms field", "svg-file field. It is empty.",
          "animation-files field is not an JSON object", "animation-files field does not contain required: svg-file"},
         {{"f1.svg", frameSvg(1)},
          {"f2.svg", frameSvg(2)},
          {"f3.svg", frameSvg(3)},
          {"f4.svg", frameSvg(4)},
          {"f6.svg", frameSvg(6)},
          {"f7.svg", frameSvg(7)}}});
    // A missing text opacity is logged but harmless: the alpha becomes 255. Compare the row on
    // background opacity, where the same omission is fatal.
    cases.push_back({"a missing text opacity is opaque",
                     [](QJsonObject& m) { editBlock(m, "title", [](QJsonObject& t) { t.remove("text-opacity"); }); },
                     false,
                     true,
                     [](MetaInfo const& m, AnimationFiles const&) { EXPECT_EQ(m.title.textColor.alpha(), 255); },
                     {"title or subtitle field has problem with text-opacity field"}});
    // Out-of-range numbers are pulled to the nearer end: 3 becomes 1 and so alpha 255, -1 becomes
    // 0 and so alpha 0.
    cases.push_back({"opacities beyond 0..1 are clamped",
                     [](QJsonObject& m) {
                         editBlock(m, "title", [](QJsonObject& t) {
                             t["text-opacity"] = 3;
                             t["background-opacity"] = -1;
                         });
                     },
                     false, true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.title.textColor.alpha(), 255);
                         EXPECT_EQ(m.title.backgroundColor.alpha(), 0);
                     }});
    // Text and background opacity are deliberately separate rows: the background key is required,
    // so leaving it out of either block makes load() return false.
    cases.push_back(
        {"a missing background opacity fails the package",
         [](QJsonObject& m) { editBlock(m, "subtitle", [](QJsonObject& t) { t.remove("background-opacity"); }); },
         false,
         false,
         {},
         {"title or subtitle field does not contain required: background-opacity"}});
    // None of these values fails the load; each falls back on its own. The two blocks try
    // different mistakes: a weight that is no number in the title, and a number that is not an
    // accepted weight, 700, in the subtitle. Both end at 50.
    cases.push_back({"unknown fonts, styles and weights read as Roboto, normal and 50",
                     [](QJsonObject& m) {
                         editBlock(m, "title", [](QJsonObject& t) {
                             t["font-family"] = "No Such Family Anywhere";
                             t["font-style"] = "slanted";
                             t["font-weight"] = "heavy";
                         });
                         editBlock(m, "subtitle", [](QJsonObject& t) {
                             t["font-family"] = "roboto";
                             t["font-weight"] = 700;
                         });
                     },
                     false,
                     true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.title.font.family(), "Roboto");
                         EXPECT_EQ(m.title.font.style(), QFont::StyleNormal);
                         EXPECT_EQ(m.title.font.weight(), 50);
                         // The family check is exact: a name in other letter case is not installed.
                         EXPECT_EQ(m.subtitle.font.family(), "Roboto");
                         EXPECT_EQ(m.subtitle.font.weight(), 50);
                     },
                     {"field has problem with font-weight field"}});
    // An empty string and an absent key are treated alike, and the default depends on the block,
    // so the reader has to know which of the two it is reading.
    cases.push_back({"an empty or missing text gives the default text",
                     [](QJsonObject& m) {
                         editBlock(m, "title", [](QJsonObject& t) { t["text"] = ""; });
                         editBlock(m, "subtitle", [](QJsonObject& t) { t.remove("text"); });
                     },
                     false, true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.title.text, "Your title text here");
                         EXPECT_EQ(m.subtitle.text, "Your subtitle text here");
                     }});
    // Hex digits are accepted in either case. QColor's comparison includes the alpha, so this also
    // relies on the fixture's text opacity giving 255.
    cases.push_back(
        {"a colour in mixed case is read",
         [](QJsonObject& m) { editBlock(m, "title", [](QJsonObject& t) { t["text-color"] = "#aBcDeF"; }); }, false,
         true,
         [](MetaInfo const& m, AnimationFiles const&) { EXPECT_EQ(m.title.textColor, QColor(0xab, 0xcd, 0xef)); }});
    // QColor itself understands names such as "white", so handing the string straight to it would
    // let this through. The format only takes the # form.
    cases.push_back({"a colour word fails the block",
                     [](QJsonObject& m) { editBlock(m, "title", [](QJsonObject& t) { t["text-color"] = "white"; }); },
                     false,
                     false,
                     {},
                     {"title or subtitle field has problem with text-color field"}});
    // The whole string has to be a colour. A pattern that is merely searched for would find
    // #00FF00 inside "red#00FF00" and accept it.
    cases.push_back(
        {"a colour with text around it fails the block",
         [](QJsonObject& m) { editBlock(m, "subtitle", [](QJsonObject& t) { t["background-color"] = "red#00FF00"; }); },
         false,
         false,
         {},
         {"field has problem with background-color field"}});
    // Names are matched with their exact letter case; "fade-in-left" is the form that loads.
    cases.push_back({"an animation name in other letter case fails",
                     [](QJsonObject& m) { m["animation-type"] = "Fade-In-Left"; },
                     false,
                     false,
                     {},
                     {"Can not parse animation-type field in meta-info.json"}});
    // Only the failure is asserted here; with the logged list empty, the row makes no demand on
    // the text of the records. The block is required even though show-subtitle could hide it.
    cases.push_back({"a missing subtitle block fails", [](QJsonObject& m) { m.remove("subtitle"); }, false, false});
    // A key that is absent gives a different record from one that is present with a bad value, as
    // the next row shows.
    cases.push_back({"a missing required key is named",
                     [](QJsonObject& m) { m.remove("show-subtitle"); },
                     false,
                     false,
                     {},
                     {"Meta file does not contain required: show-subtitle"}});
    // The string is not converted to a boolean: "yes" is refused, not read as true.
    cases.push_back({"show-subtitle that is no boolean fails",
                     [](QJsonObject& m) { m["show-subtitle"] = "yes"; },
                     false,
                     false,
                     {},
                     {"Can not parse show-subtitle field in meta-info.json"}});
    cases.push_back({"an unknown scrolling fails",
                     [](QJsonObject& m) { m["text-scrolling"] = "up"; },
                     false,
                     false,
                     {},
                     {"Can not parse text-scrolling field in meta-info.json"}});
    cases.push_back({"optional keys absent take their defaults",
                     [](QJsonObject& m) {
                         m.remove("auto-turn-off-after-sec");
                         m.remove("animation-files");
                         // This key is present but holds a number. For the name a wrong type
                         // counts as no name, and the load still succeeds with an empty string.
                         m["name"] = 12;
                     },
                     false, true,
                     [](MetaInfo const& m, AnimationFiles const&) {
                         EXPECT_EQ(m.autoTurnOffAfterSec, 0);
                         EXPECT_TRUE(m.name.isEmpty());
                     }});
    // 1e12 seconds does not fit a 32-bit int, so the limit has to be applied before the number is
    // narrowed; the other way round the result could be anything.
    cases.push_back(
        {"a switch-off time past a day is held to a day", [](QJsonObject& m) { m["auto-turn-off-after-sec"] = 1e12; },
         false, true,
         [](MetaInfo const& m, AnimationFiles const&) { EXPECT_EQ(m.autoTurnOffAfterSec, maxAutoTurnOffAfterSec); }});
    return cases;
}

// Runs each row with its own description and its own Loader, so no state carries over. The failing
// rows go through the same steps, and SCOPED_TRACE tells which row a failure belongs to.
TEST(TitlePackageLoader, ReadsTheDescriptionWithItsFixes)
{
    test_support::TempFolder folder;
    for (LoadCase const& c : loadCases()) {
        SCOPED_TRACE(c.what);
        QJsonObject meta = validMeta();
        c.edit(meta);
        // The rows share one path, so each package replaces the one before it. The path is also
        // compared with vzlt2Path after a successful load.
        QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/case.vzlt2");
        Entries entries{{"general.svg", placeholderSvg()}};
        // general.svg is in every package, so a row that lists no frames still has the background
        // the reader needs.
        entries.insert(entries.end(), c.frames.begin(), c.frames.end());
        ASSERT_TRUE(writePackage(path, json(meta), entries));

        Loader loader(nullptr, c.rightToLeft);
        bool loaded = false;
        // The helper returns the log records, so the result of load() comes out through the
        // captured variable.
        auto const records = test_support::recordsLoggedBy([&] { loaded = loader.load(path); });
        EXPECT_EQ(loaded, c.loads) << allTexts(records);
        // Matched as substrings, and extra records are allowed: a row lists only the messages it
        // cares about.
        for (std::string const& part : c.logged)
            EXPECT_FALSE(recordsWith(records, part).empty()) << part << " not in\n" << allTexts(records);
        // Holds for every record made during the load, also in rows that list no messages, so a
        // message logged under another module name fails the test.
        for (auto const& record : records)
            EXPECT_EQ(record.module, "titles");
        if (c.loads) {
            EXPECT_EQ(loader.getMetaInfo().vzlt2Path, path);
            EXPECT_EQ(loader.getGeneralSvgFile().name, "general.svg");
        }
        // Calling an empty std::function throws std::bad_function_call, hence the test before the
        // call.
        if (c.check)
            c.check(loader.getMetaInfo(), loader.getAnimationSvgFiles());
    }
}

// The table above looks at texts only; this test pins the level and the number of records. Both
// faults are repaired and the load succeeds, yet the moved x is a WARNING while the widened
// rectangle is an ERROR.
TEST(TitlePackageLoader, RectangleFixesLogAWarningAndAnError)
{
    test_support::TempFolder folder;
    QJsonObject meta = validMeta();
    meta["rect-position"] = QJsonArray{-0.1, 0.9, 0.1, 0.2};
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/rect.vzlt2");
    ASSERT_TRUE(writePackage(path, json(meta), {{"general.svg", redBlueSvg()}}));
    Loader loader(nullptr, false);
    // EXPECT and not ASSERT inside the lambda: a failed ASSERT would leave just the lambda, and
    // the test would carry on regardless.
    auto const records = test_support::recordsLoggedBy([&] { EXPECT_TRUE(loader.load(path)); });
    auto const x = recordsWith(records, "negative x");
    auto const width = recordsWith(records, "incorrect width");
    // The sizes are asserted first because the levels are read from element 0 below.
    ASSERT_EQ(x.size(), 1u) << allTexts(records);
    ASSERT_EQ(width.size(), 1u);
    EXPECT_EQ(x[0].level, "WARNING");
    EXPECT_EQ(width[0].level, "ERROR");
}

// Follows one package with three kinds of picture: a background with title placeholders, a frame
// with subtitle placeholders and a frame with none. A picture with placeholders is held twice, as
// stored in sourceData and filled in data, which is what makes later recolouring possible.
TEST(TitlePackageLoader, FillsPlaceholdersAndKeepsTheStoredPicture)
{
    test_support::TempFolder folder;
    QJsonObject meta = validMeta();
    meta["animation-type"] = "custom";
    meta["animation-files"] = QJsonArray{QJsonObject{{"svg-file", "frame.svg"}, {"timestamp-ms", 40}},
                                         QJsonObject{{"svg-file", "plain.svg"}, {"timestamp-ms", 80}}};
    // Uses only the subtitle's placeholders, so the flags on this frame must be the reverse of
    // those on the general picture.
    QByteArray const subtitleFrame = svgOfSize(
        "10", "10",
        R"(<rect width="10" height="10" fill="{subtitle-background-color}" opacity="{subtitle-background-opacity}"/>)");
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/colours.vzlt2");
    ASSERT_TRUE(
        writePackage(path, json(meta),
                     {{"general.svg", placeholderSvg()}, {"frame.svg", subtitleFrame}, {"plain.svg", redBlueSvg()}}));
    Loader loader(nullptr, false);
    ASSERT_TRUE(loader.load(path));

    SvgFile const general = loader.getGeneralSvgFile();
    // The stored bytes must be untouched by the filling, since every later refill starts from
    // them.
    EXPECT_EQ(general.sourceData, placeholderSvg());
    EXPECT_TRUE(general.data.contains(R"(fill="#1e88e5")")) << general.data.toStdString();
    // The alpha is kept in 16 bits: 0.5 comes back as 0.500008.
    EXPECT_TRUE(general.data.contains(R"(fill-opacity="0.500008")")) << general.data.toStdString();
    EXPECT_FALSE(general.data.contains("{title-"));
    // The four flags record which placeholders the stored picture contains; the caller can use
    // them to decide what to ask for when refilling.
    EXPECT_TRUE(general.hasTitleBackgroundColor);
    EXPECT_TRUE(general.hasTitleBackgroundOpacity);
    EXPECT_FALSE(general.hasSubtitleBackgroundColor);
    EXPECT_FALSE(general.hasSubtitleBackgroundOpacity);

    AnimationFiles const frames = loader.getAnimationSvgFiles();
    ASSERT_EQ(frames.size(), 2u);
    // The same 16-bit rounding for the subtitle's opacity: 0.7 * 65535 rounds to 45875, and 45875
    // / 65535 prints as 0.700008.
    EXPECT_TRUE(frames[0].data.contains(R"(fill="#00ff00" opacity="0.700008")")) << frames[0].data.toStdString();
    EXPECT_TRUE(frames[0].hasSubtitleBackgroundColor && frames[0].hasSubtitleBackgroundOpacity);
    EXPECT_FALSE(frames[0].hasTitleBackgroundColor || frames[0].hasTitleBackgroundOpacity);
    // A picture without placeholders keeps no second copy.
    EXPECT_TRUE(frames[1].sourceData.isEmpty());
    EXPECT_EQ(frames[1].data, redBlueSvg());
    EXPECT_FALSE(frames[1].hasPlaceholders());

    // New colours are filled in from the stored picture again, for the placeholders the caller names only.
    MetaInfo recoloured = loader.getMetaInfo();
    recoloured.title.backgroundColor = QColor(0x12, 0x34, 0x56, 255);
    // A copy, so that general keeps its filled data and the refill can be judged alone.
    SvgFile refilled = general;
    // The first flag asks for the title's background colour only.
    Loader::processSvgPlaceholders(true, false, false, false, recoloured, refilled);
    EXPECT_TRUE(refilled.data.contains(R"(fill="#123456")"));
    // In general.data the opacity had already been replaced. Finding the raw placeholder here
    // proves that the refill began from sourceData; a caller that wants a complete picture must
    // ask for every placeholder it contains.
    EXPECT_TRUE(refilled.data.contains("{title-background-opacity}"));
    EXPECT_EQ(refilled.sourceData, placeholderSvg());
}

// One Loader is used for three loads in a row: a failure, a success and a missing file. Each load
// has to clear the description and the frames of the one before, or a broken package would leak
// into the next result.
TEST(TitlePackageLoader, AReaderReusedAfterAFailureForgetsIt)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    QJsonObject bad = validMeta();
    bad["animation-type"] = "custom";
    bad["animation-files"] = QJsonArray{QJsonObject{{"svg-file", "f.svg"}, {"timestamp-ms", 10}}};
    // "justify" is not an accepted alignment, so the load fails in the subtitle block. By then the
    // frame f.svg has already been read, which is what leaves one frame behind for the check
    // further down.
    editBlock(bad, "subtitle", [](QJsonObject& t) { t["align"] = "justify"; });
    ASSERT_TRUE(writePackage(base + "/bad.vzlt2", json(bad), {{"general.svg", redBlueSvg()}, {"f.svg", redBlueSvg()}}));
    QJsonObject good = validMeta();
    good["name"] = "Second";
    ASSERT_TRUE(writePackage(base + "/good.vzlt2", json(good), {{"general.svg", redBlueSvg()}}));

    Loader loader(nullptr, false);
    EXPECT_FALSE(loader.load(base + "/bad.vzlt2"));
    // What the failed attempt got to stays readable until the next load.
    EXPECT_EQ(loader.getAnimationSvgFiles().size(), 1u);
    ASSERT_TRUE(loader.load(base + "/good.vzlt2"));
    EXPECT_EQ(loader.getMetaInfo().name, "Second");
    // The good package has no frames, so one left here would be f.svg from the failed load.
    EXPECT_TRUE(loader.getAnimationSvgFiles().empty());
    EXPECT_EQ(loader.getMetaInfo().animationType, AnimationType::FadeInLeft);

    auto const records = test_support::recordsLoggedBy([&] { EXPECT_FALSE(loader.load(base + "/nothing.vzlt2")); });
    EXPECT_EQ(recordsWith(records, "File not found: " + base.toStdString() + "/nothing.vzlt2").size(), 1u);
    // A file that does not exist also resets the reader: "Second" from the successful load must be
    // gone, not returned as if it belonged to this path.
    EXPECT_FALSE(loader.getMetaInfo().isValid());
    EXPECT_TRUE(loader.getMetaInfo().name.isEmpty());
}

// Packs every design folder with the real packaging script, loads it in both directions and, for
// left to right, saves and reloads it. A new folder under resources/titles is covered without
// touching this test.
TEST(TitlePackageLoader, TheProgramsOwnDesignsLoadCleanlyAndSurviveASave)
{
    test_support::TempFolder folder;
    QString const base = QString::fromStdString(folder.str());
    // If VZ_SOURCE_DIR is unset the path becomes /resources/titles; the list is then normally
    // empty and the assertion below fails, so the test cannot pass without having looked at a
    // design.
    QDir const designs(qEnvironmentVariable("VZ_SOURCE_DIR") + QStringLiteral("/resources/titles"));
    QStringList const names = designs.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (QString const& design : names) {
        SCOPED_TRACE(design.toStdString());
        QString const path = base + '/' + design + QStringLiteral(".vzlt2");
        ProcessResult const made = runProgram(QStringLiteral("/usr/bin/python3"),
                                              {designs.filePath(QStringLiteral("make_title_package.py")), path,
                                               QStringLiteral("--from-dir"), designs.filePath(design)});
        ASSERT_EQ(made.exitCode, 0) << made.errors.toStdString();
        for (bool rightToLeft : {false, true}) {
            Loader loader(std::make_shared<ThumbnailCreator>(), rightToLeft);
            bool loaded = false;
            auto const records = test_support::recordsLoggedBy([&] { loaded = loader.load(path); });
            ASSERT_TRUE(loaded) << allTexts(records);
            // Warnings are tolerated, errors are not: a load that succeeds only after a repair
            // logged as an ERROR, such as a widened rectangle, still fails here.
            for (auto const& record : records)
                EXPECT_NE(record.level, "ERROR") << record.text;
            QImage const thumbnail = loader.getThumbnail();
            ASSERT_FALSE(thumbnail.isNull());
            EXPECT_EQ(thumbnail.width(), thumbnailWidth);
            // The direction is part of the name, so the two pictures of one design do not
            // overwrite each other.
            test_support::keepPicture(thumbnail,
                                      QStringLiteral("title_design_%1%2").arg(design, rightToLeft ? "_rtl" : ""));
            // The right-to-left reader has mirrored the rectangle, so its positions are not those
            // stored in the package. The save is checked only with the values as stored.
            if (rightToLeft)
                continue;

            QString const saved = base + '/' + design + QStringLiteral("-saved.vzlt2");
            ASSERT_TRUE(
                Saver().save(saved, loader.getMetaInfo(), loader.getAnimationSvgFiles(), loader.getGeneralSvgFile()));
            // No thumbnail creator is needed here, as only the description and the pictures are
            // compared.
            Loader again(nullptr, false);
            ASSERT_TRUE(again.load(saved));
            EXPECT_EQ(again.getMetaInfo().name, loader.getMetaInfo().name);
            EXPECT_EQ(again.getMetaInfo().rectPosition, loader.getMetaInfo().rectPosition);
            EXPECT_EQ(again.getGeneralSvgFile().data, loader.getGeneralSvgFile().data);
            // The counts must agree before the loop indexes both lists with the same i.
            ASSERT_EQ(again.getAnimationSvgFiles().size(), loader.getAnimationSvgFiles().size());
            for (size_t i = 0; i < again.getAnimationSvgFiles().size(); ++i)
                EXPECT_EQ(again.getAnimationSvgFiles()[i].data, loader.getAnimationSvgFiles()[i].data);
        }
    }
}

// The background is well-formed XML, so nothing is wrong with it until it is drawn. A thumbnail
// that cannot be made does not fail the load: the caller gets true and a null image, and has to
// test for that.
TEST(TitlePackageLoader, ABackgroundThatIsXmlButNoSvgLoadsWithoutAThumbnail)
{
    test_support::TempFolder folder;
    QString const path = QString::fromStdString(folder.str()) + QStringLiteral("/html.vzlt2");
    ASSERT_TRUE(
        writePackage(path, json(validMeta()), {{"general.svg", "<html><body><p>no picture</p></body></html>"}}));
    Loader loader(std::make_shared<ThumbnailCreator>(), false);
    bool loaded = false;
    auto const records = test_support::recordsLoggedBy([&] { loaded = loader.load(path); });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(loader.getThumbnail().isNull());
    // Exactly one record: the failed drawing is reported once and the rest of the description
    // loads without a message.
    ASSERT_EQ(records.size(), 1u) << allTexts(records);
    EXPECT_EQ(records[0].text, "Can not load SVG data when creating thumbnail");
}

// The check compares names exactly, letter case included, so "roboto" is unknown although "Roboto"
// is installed. That is why the reader replaces such a name by its default family. An empty name
// is never an installed family.
TEST(TitlePackageLoader, FontCheckKnowsInstalledFamiliesExactly)
{
    FontFamilyChecker const& checker = FontFamilyChecker::instance();
    // Both calls must give the same object, as the checker is shared across the process.
    EXPECT_EQ(&checker, &FontFamilyChecker::instance());
    EXPECT_TRUE(checker.exists("Roboto"));
    EXPECT_FALSE(checker.exists("roboto"));
    EXPECT_FALSE(checker.exists("No Such Family Anywhere"));
    EXPECT_FALSE(checker.exists(""));
}

} // namespace loader_test
