/*
 * Tests the built-in theme files, the loader that parses them, the Theme objects made from them
 * and the manager that switches between them. Data runs from a JSON file through ThemeLoader into
 * maps of colours and fonts, and the colours go on into a ColorMap whose values the icons are
 * drawn with. The manager saves the chosen path in the settings, so the tests on the
 * ThemeManagerTest fixture begin by deleting it. The Child tests run as separate processes, to
 * show that a choice outlasts the program.
 */
#include "libcore/misc/cursor.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/fonts.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_loader.h"
#include "ui/common/theme/theme_manager.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using ui::common::ColorTable;
using ui::common::theme::ColorMap;
using ui::common::theme::FontDefinition;
using ui::common::theme::StandardTheme;
using ui::common::theme::standardThemeName;
using ui::common::theme::standardThemePath;
using ui::common::theme::Theme;
using ui::common::theme::ThemeLoader;
using ui::common::theme::ThemeManager;

namespace {

QString const dayPath = QStringLiteral(":/themes/standard-day.json");
QString const nightPath = QStringLiteral(":/themes/standard-night.json");
// The setting that holds the chosen theme. Its value is the path of the theme file, not the
// theme's name.
QString const pathValue = QStringLiteral("theme_path_v3");

// The node the theme settings keep their value in, read and written the way any other interface object would.
class SavedTheme : public ui::common::AppSettingsObject
{
public:
    SavedTheme() { initFromUIRoot(QStringLiteral("theme_settings")); }
    // Both overrides have nothing to do, because this class keeps no copy of the value: the tests
    // go straight to the stored node through getValue, setValue and deleteValue.
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }

    // Null when nothing is stored.
    QString path() const
    {
        // The flag decides, not the value, so that a missing setting gives a null string. The
        // tests rely on this to show that the manager wrote nothing.
        bool found = false;
        QVariant const value = getValue(pathValue, QVariant(), &found);
        return found ? value.toString() : QString();
    }
};

// ---- The theme files -------------------------------------------------------------------------------------------

struct ColorRow
{
    // The key as the loader joins it from nested members: normal inside accent becomes
    // accent::normal, while error stands alone.
    char const* key;
    char const* day;
    char const* night;
};

// Eight groups of four states, three backgrounds and five single colours make 40 rows. Some night
// values differ by one step only, such as #D5D5D5 for icons::normal and #D5D5D6 for text::normal,
// so a mix-up of the two groups is still noticed.
ColorRow const builtInColors[] = {
    {"accent::normal", "#4094F7", "#4094F7"},
    {"accent::hover", "#0E73F6", "#0E73F6"},
    {"accent::pressed", "#0452C8", "#0452C8"},
    {"accent::disable", "#E3EFF5", "#3A3E41"},
    {"second::normal", "#DFEEF5", "#313538"},
    {"second::hover", "#EDF6FA", "#3A3E41"},
    {"second::pressed", "#EDF6FA", "#3A3E41"},
    {"second::disable", "#E3EFF5", "#4F5458"},
    {"controls::normal", "#EDF6FA", "#313538"},
    {"controls::hover", "#E3EFF5", "#3A3E41"},
    {"controls::pressed", "#E3EFF5", "#3A3E41"},
    {"controls::disable", "#F3F7F9", "#313538"},
    {"icons::normal", "#485254", "#D5D5D5"},
    {"icons::hover", "#1F2425", "#FFFFFF"},
    {"icons::pressed", "#1F2425", "#FFFFFF"},
    {"icons::disable", "#84939A", "#999999"},
    {"icons-accent::normal", "#FFFFFF", "#FFFFFF"},
    {"icons-accent::hover", "#FFFFFF", "#FFFFFF"},
    {"icons-accent::pressed", "#FFFFFF", "#FFFFFF"},
    {"icons-accent::disable", "#A8C2CC", "#999999"},
    {"text::normal", "#485254", "#D5D5D6"},
    {"text::hover", "#1F2425", "#FFFFFF"},
    {"text::pressed", "#1F2425", "#FFFFFF"},
    {"text::disable", "#84939A", "#989898"},
    {"text-accent::normal", "#FFFFFF", "#FFFFFF"},
    {"text-accent::hover", "#FFFFFF", "#FFFFFF"},
    {"text-accent::pressed", "#FFFFFF", "#FFFFFF"},
    {"text-accent::disable", "#93AAB4", "#989898"},
    {"header::normal", "#000000", "#000000"},
    {"header::hover", "#181A1B", "#181A1B"},
    {"header::pressed", "#252829", "#252829"},
    {"header::disable", "#000000", "#000000"},
    {"backgrounds::dark", "#D0DFE7", "#000000"},
    {"backgrounds::middle", "#FFFFFF", "#181A1B"},
    {"backgrounds::light", "#FFFFFF", "#252829"},
    {"error", "#FF2F2F", "#FF2F2F"},
    {"notification", "#FF4D00", "#FF4D00"},
    {"warning", "#FFB800", "#FFB800"},
    {"success", "#4CD964", "#4CD964"},
    {"window-stroke", "#898989", "#898989"},
};

TEST(ThemeFiles, BuiltInThemesHaveEveryColourKeyAndTheSameFonts)
{
    for (StandardTheme const standard : {StandardTheme::day, StandardTheme::night}) {
        ThemeLoader loader(standardThemePath(standard));
        ASSERT_TRUE(loader.load());
        bool const day = standard == StandardTheme::day;
        // The name is read from inside the file and has to agree with the name the program uses
        // for that theme. The manager tests recognise the current theme by it.
        EXPECT_EQ(loader.name(), standardThemeName(standard));
        EXPECT_EQ(loader.friendlyName(), day ? QStringLiteral("Vezmora Day") : QStringLiteral("Vezmora Night"));

        QMap<QString, QColor> const colors = loader.colors();
        // Together with the loop below this fixes the exact set: 40 different keys are looked up,
        // and a size of 40 leaves no room for another one.
        EXPECT_EQ(colors.size(), 40);
        for (ColorRow const& row : builtInColors) {
            SCOPED_TRACE(row.key);
            ASSERT_TRUE(colors.contains(row.key));
            EXPECT_EQ(colors.value(row.key), QColor(day ? row.day : row.night));
        }

        // The header and title fonts come out as Roboto "Regular", the text font as Roboto "Light" (one face lighter
        // than the weights say), at the design size: the test runs at 72 DPI, where a point is a pixel.
        auto const fonts = loader.fonts();
        // One font for each role, header, title and text.
        ASSERT_EQ(fonts.size(), 3);
        struct
        {
            FontDefinition role;
            char const* style;
            int pixels;
        } const expected[] = {{FontDefinition::header, "Regular", 14},
                              {FontDefinition::title, "Regular", 12},
                              {FontDefinition::text, "Light", 12}};
        // A QFont holds what is asked for, not what the system found, so these checks pass even if
        // a face is missing. The faces themselves are tested in
        // ThemeFontsAreRobotoFacesOfTheResources.
        for (auto const& font : expected) {
            EXPECT_EQ(fonts.value(font.role).family(), QStringLiteral("Roboto"));
            EXPECT_EQ(fonts.value(font.role).styleName(), QString(font.style));
            EXPECT_EQ(fonts.value(font.role).pixelSize(), font.pixels);
        }
    }
}

TEST(ThemeFiles, StandardNamesAndPaths)
{
    EXPECT_EQ(standardThemeName(StandardTheme::day), QStringLiteral("standard-day"));
    EXPECT_EQ(standardThemePath(StandardTheme::day), dayPath);
    EXPECT_EQ(standardThemePath(StandardTheme::night), nightPath);
    // A value that is neither day nor night gives a null string for both the name and the path,
    // not one of the two themes.
    EXPECT_TRUE(standardThemeName(StandardTheme(2)).isNull());
    EXPECT_TRUE(standardThemePath(StandardTheme(2)).isNull());
}

// A theme file of the test's own with one font role.
QString themeWithTextFont(test_support::TempFolder const& folder, QString const& role)
{
    // The file name is fixed, so each call overwrites the file of the one before. A loader has to
    // load its file before the next call with the same folder.
    QString const path = QDir(QString::fromStdString(folder.str())).filePath(QStringLiteral("fonts.json"));
    EXPECT_TRUE(test_support::writeFile(
        path, QStringLiteral("{\"name\": \"fonts\", \"fonts\": {\"text\": %1}}").arg(role).toUtf8()));
    return path;
}

// For the style normal the weight picks the face by exact match: 300 Thin, 400 Light, 500 Regular,
// 700 Medium. There is no rounding to the nearest, so 600 and 400.5 give a default font. For
// italic the weight plays no part and may be absent. The style is compared with its case, so
// "Normal" is unknown, and a role without a style is not taken as normal.
TEST(ThemeFiles, FontRolesByStyleAndWeight)
{
    struct Case
    {
        char const* role;
        char const* style; // null: a default font
        bool italic;
        bool bold;
    } const cases[] = {
        {R"({"style": "normal", "size": 12, "weight": 300})", "Thin", false, false},
        {R"({"style": "normal", "size": 12, "weight": 400})", "Light", false, false},
        {R"({"style": "normal", "size": 12, "weight": 500})", "Regular", false, false},
        {R"({"style": "normal", "size": 12, "weight": 700})", "Medium", false, true},
        {R"({"style": "italic", "size": 12, "weight": 123})", "Italic", true, false},
        {R"({"style": "italic", "size": 12})", "Italic", true, false},
        {R"({"style": "normal", "size": 12, "weight": 600})", nullptr, false, false},
        {R"({"style": "Normal", "size": 12, "weight": 400})", nullptr, false, false},
        {R"({"style": "normal", "size": 12, "weight": 400.5})", nullptr, false, false},
        {R"({"size": 12, "weight": 400})", nullptr, false, false},
    };
    test_support::TempFolder folder;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.role);
        ThemeLoader loader(themeWithTextFont(folder, c.role));
        ASSERT_TRUE(loader.load());
        QFont const font = loader.fonts().value(FontDefinition::text);
        // A role that cannot be resolved does not make load fail. It yields a plain QFont, to
        // which the Roboto checks below do not apply.
        if (!c.style) {
            EXPECT_EQ(font, QFont());
            continue;
        }
        EXPECT_EQ(font.family(), QStringLiteral("Roboto"));
        EXPECT_EQ(font.styleName(), QString(c.style));
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_EQ(font.italic(), c.italic);
        // Bold follows the weight in the file, not the face: 700 selects the face named Medium and
        // still reports bold.
        EXPECT_EQ(font.bold(), c.bold);
    }
    // The roles the file lacks are default fonts.
    ThemeLoader loader(themeWithTextFont(folder, R"({"style": "normal", "size": 12, "weight": 400})"));
    // Only the text role is in this file, yet the map has 3 entries, so a caller can look up each
    // role without testing for it.
    ASSERT_TRUE(loader.load());
    EXPECT_EQ(loader.fonts().value(FontDefinition::header), QFont());
    EXPECT_EQ(loader.fonts().size(), 3);
}

TEST(ThemeFiles, ThemeFontsAreRobotoFacesOfTheResources)
{
    // The faces the application registers from its own resources: each is there and is a Roboto face.
    for (char const* face : {"Thin", "Light", "Regular", "Medium", "Italic"}) {
        SCOPED_TRACE(face);
        // The id is -1 when the file is missing or is not a usable font, which is why 0 is the
        // lowest accepted value.
        int const id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Roboto/Roboto-%1.ttf").arg(face));
        ASSERT_GE(id, 0);
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Roboto")));
    }
    // QFontInfo describes the face the font system really matched. If Light were not available,
    // the QFont would still name it, but this object would report the substitute. Despite its
    // name, regularPx leads to the Light face.
    QFontInfo const info(ui::common::theme::fonts::regularPx(12));
    EXPECT_EQ(info.family(), QStringLiteral("Roboto"));
    EXPECT_EQ(info.styleName(), QStringLiteral("Light"));
}

// Being valid JSON is not enough: array.json parses, but its top level is an array and not an
// object. In all the cases load returns false and the loader stays empty.
TEST(ThemeFiles, AFileThatIsNoJsonObjectIsRefused)
{
    test_support::TempFolder folder;
    QDir const dir(QString::fromStdString(folder.str()));
    struct
    {
        char const* name;
        QByteArray contents;
    } const files[] = {
        {"empty.json", ""},
        {"cut.json", R"({"name": "cut", "colors": {"accent": {"normal": "#4094F7")"},
        {"array.json", R"([{"name": "array"}])"},
        {"text.json", "this is no theme"},
    };
    for (auto const& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_TRUE(test_support::writeFile(dir.filePath(file.name), file.contents));
        ThemeLoader loader(dir.filePath(file.name));
        EXPECT_FALSE(loader.load());
        // Nothing is filled in after a refusal. The font map is empty here, whereas a file that
        // loads without any fonts still gets its 3 entries.
        EXPECT_TRUE(loader.name().isEmpty());
        EXPECT_TRUE(loader.colors().isEmpty());
        EXPECT_TRUE(loader.fonts().isEmpty());
    }
    // A path that cannot be read as a file.
    ThemeLoader folderLoader(dir.path());
    EXPECT_FALSE(folderLoader.load());
    ThemeLoader missing(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_FALSE(missing.load());
    EXPECT_TRUE(missing.colors().isEmpty());
}

// A loaded file always yields the full set of 40 keys, whatever it leaves out. Missing or
// unreadable values become invalid colours, so a gap is recognised by isValid and not by a missing
// key.
TEST(ThemeFiles, MissingMembersGiveInvalidColoursUnderEveryKey)
{
    test_support::TempFolder folder;
    QString const path = QDir(QString::fromStdString(folder.str())).filePath(QStringLiteral("partial.json"));
    ASSERT_TRUE(test_support::writeFile(
        path, R"({"colors": {"accent": {"normal": "#123", "hover": "#80FF0000", "pressed": "red", "disable": 5},
                             "error": "no colour"}})"));
    ThemeLoader loader(path);
    ASSERT_TRUE(loader.load());
    EXPECT_TRUE(loader.name().isEmpty());
    ColorMap const map(loader.colors());
    EXPECT_EQ(loader.colors().size(), 40);
    // The short form doubles each digit, so #123 is 11, 22, 33 in hexadecimal.
    EXPECT_EQ(map[QStringLiteral("accent::normal")], QColor(0x11, 0x22, 0x33));
    // With eight digits the first pair is the alpha value: #80FF0000 is red at alpha 0x80.
    EXPECT_EQ(map[QStringLiteral("accent::hover")], QColor(255, 0, 0, 0x80));
    EXPECT_EQ(map[QStringLiteral("accent::pressed")], QColor(Qt::red));
    // The number 5 is no string, and the text of "error" names no colour. Both end up invalid,
    // just like a member that is absent.
    EXPECT_FALSE(map[QStringLiteral("accent::disable")].isValid());
    EXPECT_FALSE(map[QStringLiteral("error")].isValid());
    // The file has no header group at all, but the key is present with an invalid colour.
    EXPECT_TRUE(map.contains(QStringLiteral("header::normal")));
    EXPECT_FALSE(map[QStringLiteral("header::normal")].isValid());
    // A group name by itself is not a key. Looking it up gives an invalid colour and does not
    // fail, which is what lets a caller try a key first and add a state word afterwards.
    EXPECT_FALSE(map.contains(QStringLiteral("accent")));
    EXPECT_FALSE(map[QStringLiteral("accent")].isValid());
}

// ---- Themes ----------------------------------------------------------------------------------------------------

std::shared_ptr<Theme> builtInTheme(StandardTheme standard)
{
    // Each call loads the file again and builds a ColorMap of its own, so a theme made here shares
    // no colours with another. The check cannot be an ASSERT, since that needs a function
    // returning void.
    ThemeLoader loader(standardThemePath(standard));
    EXPECT_TRUE(loader.load());
    return std::make_shared<Theme>(loader.name(), loader.friendlyName(), std::make_shared<ColorMap>(loader.colors()),
                                   loader.fonts());
}

TEST(Themes, TablesAndColoursOfTheGroups)
{
    using ui::common::State;
    using ui::common::VisualState;
    for (StandardTheme const standard : {StandardTheme::day, StandardTheme::night}) {
        auto const theme = builtInTheme(standard);
        bool const day = standard == StandardTheme::day;
        // A table is asked for a logical state, 0 here, and has one method for each visual state.
        // A State object carries both at once, as in the icon check below.
        ColorTable const header = theme->header();
        // Normal and disabled are the same black in both themes, so the hover value is what shows
        // that the table tells its states apart.
        EXPECT_EQ(header.normal(0), QColor("#000000"));
        EXPECT_EQ(header.disabled(0), QColor("#000000"));
        EXPECT_EQ(header.hover(0), QColor("#181A1B"));
        ColorTable const textAccent = theme->textAccent();
        // The three states are all #FFFFFF in both files; only disabled differs between day and
        // night.
        EXPECT_EQ(textAccent.hover(0), textAccent.normal(0));
        EXPECT_EQ(textAccent.pressed(0), textAccent.normal(0));
        EXPECT_EQ(textAccent.disabled(0), QColor(day ? "#93AAB4" : "#989898"));
        EXPECT_EQ(theme->icon().color(State(0, VisualState::pressed)), QColor(day ? "#1F2425" : "#FFFFFF"));
        EXPECT_EQ(theme->accent().disabled(0), QColor(day ? "#E3EFF5" : "#3A3E41"));
        EXPECT_EQ(theme->second().normal(0), QColor(day ? "#DFEEF5" : "#313538"));
        EXPECT_EQ(theme->controls().disabled(0), QColor(day ? "#F3F7F9" : "#313538"));
        EXPECT_EQ(theme->iconAccent().disabled(0), QColor(day ? "#A8C2CC" : "#999999"));
        EXPECT_EQ(theme->text().normal(0), QColor(day ? "#485254" : "#D5D5D6"));
        EXPECT_EQ(theme->backgroundDark(), QColor(day ? "#D0DFE7" : "#000000"));
        EXPECT_EQ(theme->backgroundMiddle(), QColor(day ? "#FFFFFF" : "#181A1B"));
        EXPECT_EQ(theme->backgroundLight(), QColor(day ? "#FFFFFF" : "#252829"));
        EXPECT_EQ(theme->notificationColor(), QColor("#FF4D00"));
        EXPECT_EQ(theme->warningColor(), QColor("#FFB800"));
        EXPECT_EQ(theme->errorColor(), QColor("#FF2F2F"));
        EXPECT_EQ(theme->successColor(), QColor("#4CD964"));
        EXPECT_EQ(theme->windowStrokeColor(), QColor("#898989"));
        EXPECT_EQ(theme->titleFont().pixelSize(), 12);
        EXPECT_EQ(theme->headerFont().pixelSize(), 14);
        EXPECT_EQ(theme->textFont().styleName(), QStringLiteral("Light"));
    }
}

// The background colours are copied when the theme is built, while the ColorMap stays shared and
// can change later. An old theme object thus keeps its own values after a switch.
TEST(Themes, CopiesTakenAtConstructionDoNotFollowTheMap)
{
    ThemeLoader loader(nightPath);
    ASSERT_TRUE(loader.load());
    auto const map = std::make_shared<ColorMap>(loader.colors());
    Theme const theme(loader.name(), loader.friendlyName(), map, {});
    ThemeLoader day(dayPath);
    ASSERT_TRUE(day.load());
    // The map now holds the day colours, where backgrounds::dark is #D0DFE7. The theme must still
    // answer with the night value #000000.
    map->changeColors(day.colors());
    EXPECT_EQ(theme.backgroundDark(), QColor("#000000"));
    // The theme was built with an empty font map, so the lookup of a role has to cope with a
    // missing entry and give a default font.
    EXPECT_EQ(theme.headerFont(), QFont());
}

TEST(Themes, OlderIconsAreSharedAndThemeIconsOwned)
{
    // The shared renderers of the older icons are used only between this call and the matching
    // deinit at the end of the test.
    ui::common::initSvgIconRendererChacher();
    auto const theme = builtInTheme(StandardTheme::night);
    // A name that is a resource path selects an older icon. The second call returns the same
    // object, so a caller must not delete it.
    ui::common::SvgIconRenderer* const first = theme->createIconRenderer(QStringLiteral(":/images/im/close"));
    EXPECT_EQ(theme->createIconRenderer(QStringLiteral(":/images/im/close")), first);
    EXPECT_NE(first, nullptr);

    // A name from the icon table gives a new renderer on each call, which belongs to the caller;
    // hence the unique_ptr here and the plain pointer above.
    std::unique_ptr<ui::common::SvgIconRenderer> const a(theme->createIconRenderer(QStringLiteral("common_play")));
    std::unique_ptr<ui::common::SvgIconRenderer> const b(theme->createIconRenderer(QStringLiteral("common_play")));
    EXPECT_NE(a.get(), b.get());
    EXPECT_GT(a->availableStateCount(), 0);

    // A missing older icon is reported to the caller (the icon object is the one that absorbs it).
    EXPECT_THROW(theme->createIconRenderer(QStringLiteral(":/images/missing")), ui::common::SvgIconLoadError);
    // From here on the pointer in first must not be used any more.
    ui::common::deinitSvgIconRendererChacher();
}

// ---- The manager -----------------------------------------------------------------------------------------------

// Each test begins from settings that hold no theme, as on a first start.
class ThemeManagerTest : public ::testing::Test
{
protected:
    // Settings outlive a single test: a load that switches the theme stores its path, and the next
    // manager would start from it. Deleting the value, rather than storing an empty one, matters
    // because an empty stored path counts as an unusable choice and makes the manager write.
    void SetUp() override { saved.deleteValue(pathValue); }

    // Reads the same stored value as the manager, so path() shows what the manager wrote without
    // asking the manager itself.
    SavedTheme saved;
};

// The colour at the centre of an icon drawn now: the crossing of the cross the test icon "common_play" draws.
QColor centreOf(ui::common::SvgIconRenderer const& icon)
{
    // Starts out transparent, so an icon that draws nothing gives a transparent pixel and not a
    // theme colour. The pixel at 12, 12 is the middle of the 24 x 24 area the icon is drawn into.
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.render(&painter, QRect(0, 0, 24, 24), ui::common::State());
    painter.end();
    return image.pixelColor(12, 12);
}

TEST_F(ThemeManagerTest, EmptySettingsGiveTheNightThemeAndWriteNothing)
{
    ThemeManager manager;
    ASSERT_TRUE(manager.currentTheme());
    EXPECT_EQ(manager.currentTheme()->name(), standardThemeName(StandardTheme::night));
    EXPECT_EQ(manager.currentTheme()->friendlyName(), QStringLiteral("Vezmora Night"));
    // The night theme is only a default here. It must not turn into a stored choice, in contrast
    // to the fallback from an unusable path, which is written.
    EXPECT_TRUE(saved.path().isNull());
    ASSERT_TRUE(manager.vezmoraDarkTheme());
    // Both are night themes at this point, but they must be different objects: the current one
    // gives way on a switch, the fixed one does not.
    EXPECT_NE(manager.vezmoraDarkTheme(), manager.currentTheme());
    EXPECT_EQ(manager.cursor(core::misc::CursorShape(3)).shape(), QCursor().shape());
}

TEST_F(ThemeManagerTest, SwitchingRecoloursTheSharedMapFirstThenAnnouncesAndSaves)
{
    ThemeManager manager;
    auto const night = manager.currentTheme();
    auto const fixed = manager.vezmoraDarkTheme();
    // Both icons are made before the switch and drawn again after it, without being created anew.
    // They start out alike and differ only in the theme, and so the colours, they came from.
    std::unique_ptr<ui::common::SvgIconRenderer> const nightIcon(
        night->createIconRenderer(QStringLiteral("common_play")));
    std::unique_ptr<ui::common::SvgIconRenderer> const fixedIcon(
        fixed->createIconRenderer(QStringLiteral("common_play")));
    // This is icons::normal of the night theme, the starting point for the comparison after the
    // switch.
    ASSERT_EQ(centreOf(*nightIcon), QColor("#D5D5D5"));

    // When themeChanged arrives the new theme is current and the shared map already holds its colours: an icon
    // made by the previous theme draws them at once.
    QStringList seen;
    // A lambda connected without a context object is called directly by the signal, so it runs
    // inside load. It sees the state at the very moment of the announcement, and seen is filled
    // when load returns.
    QObject::connect(&manager, &ThemeManager::themeChanged, [&] {
        // Two entries for each signal, the theme's name and the icon's colour. The colour is put
        // in upper case because QColor writes its hexadecimal digits in lower case.
        seen << manager.currentTheme()->name() << centreOf(*nightIcon).name(QColor::HexRgb).toUpper();
    });
    manager.load(dayPath);
    // If the signal came before the map was recoloured, the second entry would be #D5D5D5 and
    // widgets that repaint on the signal would show the old colour. Exactly two entries also mean
    // exactly one signal.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("standard-day"), QStringLiteral("#485254")}));
    EXPECT_EQ(manager.currentTheme()->name(), QStringLiteral("standard-day"));
    EXPECT_EQ(saved.path(), dayPath);

    // The fixed dark theme and its icons stay dark; the previous theme object keeps its copies.
    EXPECT_EQ(manager.vezmoraDarkTheme(), fixed);
    // The fixed theme needs a ColorMap of its own. With the shared one its icon would have turned
    // to #485254 along with the other.
    EXPECT_EQ(fixed->backgroundDark(), QColor("#000000"));
    EXPECT_EQ(centreOf(*fixedIcon), QColor("#D5D5D5"));
    EXPECT_EQ(night->backgroundDark(), QColor("#000000"));
    EXPECT_EQ(manager.currentTheme()->backgroundDark(), QColor("#D0DFE7"));

    // And back: the night path is now written too.
    manager.load(nightPath);
    // Two signals with two entries each. The icon made before the first switch follows the way
    // back too, so index 3 holds the night colour again.
    EXPECT_EQ(seen.size(), 4);
    // value() gives an empty string if the list is shorter, so a missing signal fails the test and
    // does not end the program.
    EXPECT_EQ(seen.value(3), QStringLiteral("#D5D5D5"));
    EXPECT_EQ(saved.path(), nightPath);
}

// Loading is all or nothing. A path equal to the current one, a missing file, broken JSON and an
// empty path leave the theme, the signal count and the saved value as they were.
TEST_F(ThemeManagerTest, TheCurrentPathOrAFileThatCannotBeUsedChangesNothing)
{
    test_support::TempFolder folder;
    QDir const dir(QString::fromStdString(folder.str()));
    QString const corrupt = dir.filePath(QStringLiteral("corrupt.json"));
    ASSERT_TRUE(test_support::writeFile(corrupt, R"({"name": "corrupt", "colors": )"));

    ThemeManager manager;
    auto const night = manager.currentTheme();
    int announced = 0;
    QObject::connect(&manager, &ThemeManager::themeChanged, [&] { ++announced; });
    for (QString const& path : {nightPath, dir.filePath(QStringLiteral("missing.json")), corrupt, QString()}) {
        SCOPED_TRACE(path.toStdString());
        manager.load(path);
        EXPECT_EQ(announced, 0);
        // Compares the pointers: the theme is the very same object and not one loaded again with
        // equal contents.
        EXPECT_EQ(manager.currentTheme(), night);
        // The first path is a good one, but it is already current, so it is not written either.
        // The night path is saved only when it is reached by a real switch, as in the test before.
        EXPECT_TRUE(saved.path().isNull());
    }

    // The same after a switch: a refused file is never saved as the choice.
    manager.load(dayPath);
    manager.load(corrupt);
    // Still 1, from the day theme; the refused file added no signal.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(manager.currentTheme()->name(), QStringLiteral("standard-day"));
    EXPECT_EQ(saved.path(), dayPath);
}

// A JSON object is all that a file needs to be accepted. What it lacks becomes an empty name,
// invalid colours and default fonts; nothing is carried over from the theme before it.
TEST_F(ThemeManagerTest, AFileLackingMembersIsAppliedLikeAnyOther)
{
    test_support::TempFolder folder;
    QString const path = QDir(QString::fromStdString(folder.str())).filePath(QStringLiteral("bare.json"));
    ASSERT_TRUE(test_support::writeFile(path, R"({"colors": {"backgrounds": {"dark": "#102030"}}})"));
    ThemeManager manager;
    int announced = 0;
    QObject::connect(&manager, &ThemeManager::themeChanged, [&] { ++announced; });
    manager.load(path);
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(manager.currentTheme()->name().isEmpty());
    EXPECT_EQ(manager.currentTheme()->backgroundDark(), QColor("#102030"));
    EXPECT_FALSE(manager.currentTheme()->errorColor().isValid());
    EXPECT_EQ(manager.currentTheme()->textFont(), QFont());
    // The path is saved like that of a complete theme, even though the theme has no name to be
    // known by.
    EXPECT_EQ(saved.path(), path);
}

// A saved choice that cannot be used falls back to the night theme, which becomes the saved choice.
TEST_F(ThemeManagerTest, ASavedPathThatCannotBeUsedFallsBackToTheNightTheme)
{
    test_support::TempFolder folder;
    QDir const dir(QString::fromStdString(folder.str()));
    QString const corrupt = dir.filePath(QStringLiteral("corrupt.json"));
    // Valid JSON, but an array at the top level, so the loader refuses it just as it does a broken
    // file.
    ASSERT_TRUE(test_support::writeFile(corrupt, "[]"));
    for (QString const& path :
         {dir.filePath(QStringLiteral("gone.json")), QStringLiteral(":/themes/gone.json"), corrupt, QString()}) {
        SCOPED_TRACE(path.toStdString());
        // Stored before the manager is made, as a new manager takes its theme from this value. It
        // has to be set again for each case, because the manager of the previous one replaced it
        // with the night path. The last case stores an empty path, which is not the same as
        // storing nothing.
        ASSERT_TRUE(saved.setValue(pathValue, path));
        ThemeManager manager;
        ASSERT_TRUE(manager.currentTheme());
        EXPECT_EQ(manager.currentTheme()->name(), QStringLiteral("standard-night"));
        EXPECT_EQ(manager.currentTheme()->backgroundLight(), QColor("#252829"));
        // The unusable path is overwritten, so the next start finds a good one.
        EXPECT_EQ(saved.path(), nightPath);
    }
}

// One process makes the choice and a second one, started afterwards on the same data folder, has
// to find it. Nothing held in memory can pass between them, so the theme must have reached the
// disk. The order of the two calls is part of the test.
TEST(ThemeManagerStarts, TheNextStartLoadsTheThemeChosenBefore)
{
    // Fresh for this test, so the first child starts without a saved theme. The folder has to
    // exist until the second child is done.
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("ChooseDay", dataHome);
    test_support::runChild("StartsWithDay", dataHome);
}

// ---- The starts of the program, each a process of its own on the data folder the test gives -------------------

TEST(Child, DISABLED_ChooseDay)
{
    // The DISABLED_ prefix makes an ordinary run skip this test, since it is meant for a data
    // folder prepared by its parent.
    ThemeManager manager;
    // Confirms that the folder really held no choice. With the day theme already saved, the load
    // below would change nothing and the second start would prove little.
    ASSERT_EQ(manager.currentTheme()->name(), QStringLiteral("standard-night"));
    // The switch itself stores the path; no separate call to save is needed before the process
    // ends.
    manager.load(dayPath);
}

TEST(Child, DISABLED_StartsWithDay)
{
    // Only reads: the manager has to come up with the day theme without a call to load.
    ThemeManager manager;
    EXPECT_EQ(manager.currentTheme()->name(), QStringLiteral("standard-day"));
    // The fixed dark theme does not depend on the saved choice.
    EXPECT_EQ(manager.vezmoraDarkTheme()->name(), QStringLiteral("standard-night"));
    // Starting from a usable saved path leaves that value as it is, unlike the fallback, which
    // replaces it.
    EXPECT_EQ(SavedTheme().path(), dayPath);
}

} // namespace
