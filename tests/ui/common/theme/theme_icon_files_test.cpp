/*
 * Checks the icon table and the SVG files compiled into the program's resources against what
 * ThemeIcons returns for them. The key list is parsed here straight from the JSON and each key is
 * then passed to iconPaths, so a key the reader drops still shows up. Two tests go over the whole
 * table: one looks for the files, the other fills in their colour placeholders and renders them.
 * The remaining tests pin chosen keys to a state count or to exact file names.
 */
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/theme_icons.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

#include <vector>

VZ_USE_TEST_MAIN(gui_application);

using ui::common::theme::ColorMap;
using ui::common::theme::IconStatePaths;
using ui::common::theme::ThemeIcons;

namespace {

QString const iconFolder = QStringLiteral(":/themes/icons/");

// The keys of the built-in table, read straight from the resource rather than through the reader under test.
QStringList builtInKeys()
{
    // A table that cannot be opened or parsed gives an empty list, and loops over the keys would
    // then pass without checking anything. The tests that use this list therefore check a size
    // before they loop.
    QFile file(":/themes/icons.json");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("icons").toObject().keys();
}

// Every colour key a theme file yields, each with a colour of its own.
std::shared_ptr<ColorMap> themeColors()
{
    QMap<QString, QColor> colors;
    // The red part grows by 5 with each key, from 5 for accent::normal to 200 for window-stroke.
    // The 8 x 4 state keys and the 8 single keys thus get 40 distinct colours, and no part exceeds
    // 255.
    int shade = 1;
    for (char const* group : {"accent", "second", "controls", "icons", "icons-accent", "text", "text-accent", "header"})
        for (char const* state : {"normal", "hover", "pressed", "disable"})
            colors.insert(QString("%1::%2").arg(group, state), QColor::fromRgb(shade++ * 5, 40, 200));
    for (char const* key : {"backgrounds::dark", "backgrounds::middle", "backgrounds::light", "error", "notification",
                            "warning", "success", "window-stroke"})
        colors.insert(key, QColor::fromRgb(shade++ * 5, 200, 40));
    return std::make_shared<ColorMap>(colors);
}

// Replaces the placeholders the way the icons are drawn: a key the map lacks is tried with the state word appended.
// Collects the placeholders that name no colour either way.
QByteArray recolour(QByteArray const& svg, ColorMap const& colors, QString const& stateWord, QStringList* unknown)
{
    static QRegularExpression const placeholder("&[a-z:-]+&");
    QString text = QString::fromUtf8(svg);
    // The matches are gathered before the text changes, since their offsets refer to the original
    // string.
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        matches.push_back(it.next());
    // Going from the last match to the first keeps the remaining offsets valid: replacing the 16
    // characters of &accent::normal& by a 7-character #rrggbb shifts only the text after it.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        // Drops the two ampersands. With the state word hover, &error& is found in the map as it
        // stands, while &icons& is not and becomes icons::hover.
        QString key = match->captured().mid(1, match->capturedLength() - 2);
        if (!colors.contains(key))
            key += "::" + stateWord;
        // An unknown key yields an invalid colour, whose name is #000000. The SVG stays well
        // formed, so the caller learns of the problem from this list alone.
        if (!colors[key].isValid())
            unknown->append(match->captured());
        text.replace(match->capturedStart(), match->capturedLength(), colors[key].name());
    }
    return text.toUtf8();
}

// Keys and states may share a file, so a set keeps each path once. A set has no fixed order;
// sorting makes the caller's loop run the same way every time.
QStringList filesOf(ThemeIcons const& icons, QStringList const& keys)
{
    QSet<QString> files;
    for (QString const& key : keys)
        for (IconStatePaths const& state : icons.iconPaths(key))
            files += {state.normal, state.hover, state.pressed, state.disabled};
    QStringList sorted = files.values();
    sorted.sort();
    return sorted;
}

} // namespace

TEST(ThemeIconFiles, EveryKeyOfTheTableHasItsStatesAndFilesInTheResources)
{
    QStringList const keys = builtInKeys();
    // Adding or removing a key in the table requires a change of this number. The check also ends
    // the test when the table could not be read.
    ASSERT_EQ(keys.size(), 285);
    ThemeIcons const icons;
    for (QString const& key : keys) {
        SCOPED_TRACE(key.toStdString());
        QList<IconStatePaths> const states = icons.iconPaths(key);
        ASSERT_FALSE(states.isEmpty());
        for (IconStatePaths const& state : states)
            for (QString const& path : {state.normal, state.hover, state.pressed, state.disabled}) {
                // A path is relative to iconFolder. A visual state that was left empty fails on
                // the suffix.
                EXPECT_TRUE(path.endsWith(".svg")) << path.toStdString();
                EXPECT_TRUE(QFile::exists(iconFolder + path)) << path.toStdString();
            }
    }
    // The interface picks one of each pair by the build's suffix, so neither half may be missing.
    for (QString const& key : keys) {
        // The suffix _regular has 8 characters and _lite has 5: header_logo_regular is cut to
        // header_logo and needs header_logo_lite beside it. Checking both directions finds a lone
        // half whichever it is.
        if (key.endsWith("_regular")) {
            EXPECT_TRUE(keys.contains(key.chopped(8) + "_lite")) << key.toStdString();
        }
        if (key.endsWith("_lite")) {
            EXPECT_TRUE(keys.contains(key.chopped(5) + "_regular")) << key.toStdString();
        }
    }
}

TEST(ThemeIconFiles, EveryFileRendersInEveryVisualStateWithThemeColoursOnly)
{
    ThemeIcons const icons;
    QStringList const files = filesOf(icons, builtInKeys());
    // Asks for at least 283 distinct files, so a reader that returns too few paths cannot pass on
    // a short list.
    ASSERT_GT(files.size(), 282);
    auto const colors = themeColors();
    for (QString const& path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(iconFolder + path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray const svg = file.readAll();
        // Each icon follows the theme: its colours are placeholders, not values.
        EXPECT_TRUE(svg.contains('&'));
        // These are the words of the colour keys, hence disable and not disabled as in
        // IconStatePaths.
        for (QString const stateWord : {"normal", "hover", "pressed", "disable"}) {
            QStringList unknown;
            // A fresh renderer for each state word, since the colours are put into the SVG text
            // before it is parsed.
            QSvgRenderer renderer(recolour(svg, *colors, stateWord, &unknown));
            EXPECT_TRUE(unknown.isEmpty()) << stateWord.toStdString() << ": " << unknown.join(' ').toStdString();
            ASSERT_TRUE(renderer.isValid()) << stateWord.toStdString();
            QSize const size = renderer.defaultSize();
            // An empty size would give a null image, which a painter cannot draw on.
            ASSERT_FALSE(size.isEmpty());

            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            renderer.render(&painter);
            // The painter has to finish with the image before its pixels are read.
            painter.end();
            // A valid SVG can still draw nothing, so the pixels that are not fully transparent are
            // counted. They must exceed one percent of the area: for 24 x 24 pixels, 576 / 100 is
            // 5 in whole numbers, so at least 6 are needed.
            int drawn = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    drawn += qAlpha(image.pixel(x, y)) > 0;
            EXPECT_GT(drawn, image.width() * image.height() / 100) << stateWord.toStdString();
        }
    }
}

// A count is the length of the list iconPaths returns. common_settings has 2 entries, and a key
// that is not in the table has none rather than a default one.
TEST(ThemeIconFiles, KeysHaveTheirNumberOfLogicalStates)
{
    struct Count
    {
        char const* key;
        int states;
    };
    Count const counts[] = {
        {"audio_mic", 3},
        {"audio_muted", 1},
        {"info", 3},
        {"common_settings", 2},
        {"common_repeat_accent", 3},
        {"dialogs/video_overlay/mic", 4},
        {"dialogs/video_overlay/stream", 3},
        {"header_logo_regular", 2},
        {"vezmora_logo_large_lite", 1},
        {"tools/effects/favourite_selected_effect", 3},
        {"tools/presets/sources", 22},
        {"video/layer/controls/repeat", 3},
        {"toolbar_dropdown_arrow", 3},
        {"delay_dialog/plus", 3},
        {"RTMP/small/YouTube", 1},
        {"text_tools/underline", 2},
        {"star", 1},
        {"no/such/key", 0},
    };
    ThemeIcons const icons;
    for (Count const& count : counts)
        EXPECT_EQ(icons.iconPaths(count.key).size(), count.states) << count.key;
}

TEST(ThemeIconFiles, TellingRowsListTheirFilesInOrder)
{
    struct Row
    {
        char const* key;
        // normal, hover, pressed, disabled of each logical state
        std::vector<std::vector<char const*>> states;
    };
    char const* const fav = "tools/effects/favourite-";
    // The rows keep only character pointers, so these strings must stay alive and unchanged until
    // the last comparison. Being declared before the rows, they outlive them.
    std::string const favAccent = std::string(fav) + "accent.svg";
    std::string const favAccentPressed = std::string(fav) + "accent-pressed.svg";
    std::string const favActive = std::string(fav) + "active.svg";
    std::string const favDisable = std::string(fav) + "disable.svg";
    std::string const favNormal = std::string(fav) + "normal.svg";
    std::string const favPressed = std::string(fav) + "pressed.svg";
    char const* const header = "tools/effects/header_favourite-active.svg";
    char const* const headerNormal = "tools/effects/header_favourite-normal.svg";
    char const* const del = "tools/virtual_background/delete/normal.svg";
    char const* const delHover = "tools/virtual_background/delete/hover.svg";
    char const* const like = "tools/virtual_background/like/normal.svg";
    char const* const likeHover = "tools/virtual_background/like/hover.svg";
    char const* const likeActive = "tools/virtual_background/like/active.svg";
    char const* const filter = "tools/virtual_background/like_filter/normal.svg";
    char const* const filterActive = "tools/virtual_background/like_filter/active.svg";
    // For a logical state with a single file: the same path in all four visual states.
    auto all = [](char const* path) { return std::vector<char const*>(4, path); };
    // Order matters on both levels. delay_dialog/plus lists its logical states as normal, pressed,
    // hover, and common_shuffle keeps two states although both use one file. Where the inner list
    // mixes files, the disabled path equals the normal one.
    Row const rows[] = {
        {"common_settings", {all("common_settings.svg"), all("common_settings_active.svg")}},
        {"audio_volume_overall",
         {all("audio_volume_off.svg"), all("audio_volume_inactive.svg"), all("audio_volume_on.svg")}},
        {"common_repeat_accent",
         {all("common_repeat.svg"), all("common_repeat-icon-accent.svg"), all("common_repeat_once-icon-accent.svg")}},
        {"dialogs/video_overlay/mic",
         {all("dialogs/video_overlay/mic.svg"), all("dialogs/video_overlay/mic_active.svg"),
          all("dialogs/video_overlay/mic_crossed.svg"), all("dialogs/video_overlay/mic_crossed_active.svg")}},
        {"common_shuffle", {all("common_shuffle.svg"), all("common_shuffle.svg")}},
        {"delay_dialog/plus",
         {all("delay_dialog/plus_normal.svg"), all("delay_dialog/plus_pressed.svg"),
          all("delay_dialog/plus_hover.svg")}},
        {"tools/effects/favourite_effect",
         {{favAccent.c_str(), favAccent.c_str(), favAccentPressed.c_str(), favAccent.c_str()}, all(favActive.c_str())}},
        {"tools/effects/header_favourite", {{headerNormal, header, header, headerNormal}, all(header)}},
        {"tools/effects/favourite_selected_effect",
         {{favDisable.c_str(), favDisable.c_str(), favPressed.c_str(), favDisable.c_str()},
          {favNormal.c_str(), favNormal.c_str(), favPressed.c_str(), favNormal.c_str()},
          all(favActive.c_str())}},
        {"tools/virtual_background/delete", {{del, delHover, delHover, del}}},
        {"tools/virtual_background/like", {{like, likeHover, likeHover, like}, all(likeActive)}},
        {"tools/virtual_background/like_filter", {{filter, filterActive, filterActive, filter}, all(filterActive)}},
    };
    ThemeIcons const icons;
    for (Row const& row : rows) {
        SCOPED_TRACE(row.key);
        QList<IconStatePaths> const states = icons.iconPaths(row.key);
        // Has to end the test on a difference, because the loop below indexes row.states by the
        // position in states.
        ASSERT_EQ(states.size(), int(row.states.size()));
        for (int i = 0; i < states.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(states[i].normal, row.states[i][0]);
            EXPECT_EQ(states[i].hover, row.states[i][1]);
            EXPECT_EQ(states[i].pressed, row.states[i][2]);
            EXPECT_EQ(states[i].disabled, row.states[i][3]);
        }
    }
}

TEST(ThemeIconFiles, SourceKindsMapToTheirPresetIcons)
{
    QList<IconStatePaths> const sources = ThemeIcons().iconPaths("tools/presets/sources");
    // Guards the indexing below, which goes up to 21.
    ASSERT_EQ(sources.size(), 22);
    struct Entry
    {
        int index;
        char const* file;
    };
    // Places may share an icon: 4 and 5 use media_file, 6 and 10 desktop, and 1, 13 and 18 empty.
    // Only the position ties an icon to its place, so an entry inserted in the middle of the table
    // would shift all later ones.
    Entry const entries[] = {{0, "playlist.svg"},  {1, "empty"},        {2, "color"},   {3, "webcam"},
                             {4, "media_file"},    {5, "media_file"},   {6, "desktop"}, {10, "desktop"},
                             {11, "game"},         {12, "ip_camera"},   {13, "empty"},  {14, "youtube"},
                             {15, "pocket_stage"}, {16, "web_source"},  {17, "rtmp"},   {18, "empty"},
                             {19, "ndi"},          {20, "power_point"}, {21, "pdf"}};
    for (Entry const& entry : entries) {
        // Entry 0 is a complete path at the top of the icon folder. The others are bare names in
        // the sources folder, so 3 becomes tools/presets/sources/webcam.svg.
        QString const expected =
            entry.index == 0 ? QString(entry.file) : QString("tools/presets/sources/%1.svg").arg(entry.file);
        EXPECT_EQ(sources[entry.index].normal, expected) << entry.index;
        EXPECT_EQ(sources[entry.index].disabled, expected) << entry.index;
    }
}
