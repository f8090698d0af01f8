/*
 * Renders the program's SVG icons off screen and checks the pixels: that they leave ink, that
 * different meanings look different, that states change shape or only colour, and that arrows
 * point the right way. The themes are loaded once and shared by the tests, with night first and
 * day second, an order several tests rely on. An icon goes from a factory's renderer through
 * drawn() to an image, and from there through shapeOf() to a row-by-row list of covered pixels,
 * which the comparisons work on. The last two tests lay icons out on pages and hand them to
 * keepPicture for a person to look at.
 */
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/svg/svg_factory.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_loader.h"
#include "ui/controls/slider_icons/slider_icons.h"

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <algorithm>
#include <memory>
#include <vector>

// The contact sheets draw text with QPainter, which Qt can do only while a QGuiApplication exists.
VZ_USE_TEST_MAIN(gui_application);

using ui::common::State;
using ui::common::VisualState;
using ui::common::theme::ColorMap;
using ui::common::theme::StandardTheme;
using ui::common::theme::SvgFactory;
using ui::common::theme::ThemeLoader;

namespace {

// The order here is also the order of the four columns in each theme's block on the contact
// sheets.
VisualState const visualStates[] = {VisualState::normal, VisualState::hover, VisualState::pressed,
                                    VisualState::disabled};

struct BuiltInTheme
{
    QString name;
    // The same map is given to the factory; the contact sheets read their background colours from
    // it.
    std::shared_ptr<ColorMap> colors;
    std::unique_ptr<SvgFactory> factory;
};

// Both shipped themes, read from their files as the program reads them.
std::vector<BuiltInTheme> const& builtInThemes()
{
    // The static is filled on the first call, so later tests get the same themes without reading
    // the files again. Night must stay first: front() and index 0 stand for it, and index 1 for
    // day.
    static std::vector<BuiltInTheme> const themes = [] {
        std::vector<BuiltInTheme> loaded;
        for (StandardTheme const standard : {StandardTheme::night, StandardTheme::day}) {
            ThemeLoader loader(ui::common::theme::standardThemePath(standard));
            // An ASSERT cannot be used here because it returns void from the enclosing function,
            // and this lambda returns a value. A failed load is therefore recorded against the
            // test that made the first call, and the loop goes on.
            EXPECT_TRUE(loader.load());
            auto colors = std::make_shared<ColorMap>(loader.colors());
            auto factory = std::make_unique<SvgFactory>(colors, QStringLiteral(":/themes/icons/"));
            loaded.push_back({loader.name(), colors, std::move(factory)});
        }
        return loaded;
    }();
    return themes;
}

// The keys of the built-in table, read straight from the resource.
QStringList builtInKeys()
{
    QFile file(":/themes/icons.json");
    // An empty list does not go unnoticed: the count check in the first test fails on it, and so
    // does the check for at least one sheet in the contact sheet test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("icons").toObject().keys();
}

QImage drawn(ui::common::SvgIconRenderer const& icon, State const& state, QSize size)
{
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    // Otherwise leftover memory would count as ink and shape.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.render(&painter, QRect(QPoint(), size), state);
    painter.end();
    // Stored without premultiplied alpha, so a half-covered edge pixel keeps the colour it was
    // painted in instead of a darkened one.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Counts a pixel with any opacity at all, unlike shapeOf(), which wants more than half, so faint
// disabled drawings still count as ink.
int inked(QImage const& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The drawing's shape, without its colour: the pixels more than half covered.
std::vector<bool> shapeOf(QImage const& image)
{
    std::vector<bool> shape;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shape.push_back(qAlpha(image.pixel(x, y)) > 127);
    return shape;
}

// Both shapes must have the same length, since the index runs over the first one only. The callers
// ensure this by drawing at the sample size.
int shapeDifference(std::vector<bool> const& a, std::vector<bool> const& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

// The common size for drawings whose shapes are compared. It gives 48 * 48 = 2304 pixels, so the
// limit below is 2304 / 40 = 57, and two shapes need at least 58 differing pixels to count as
// distinct.
QSize const sample(48, 48);
// Two drawings of a different meaning differ in more than a fortieth of their pixels (a minus and a plus differ
// in a twenty-fourth).
int const distinct = sample.width() * sample.height() / 40;

// Draws with the night theme only; the result carries no colour. The id picks the logical state,
// and the visual state is always normal.
std::vector<bool> shapeOfKey(QString const& key, int id = 0)
{
    auto const icon = builtInThemes().front().factory->iconRenderer(key);
    return shapeOf(drawn(*icon, State(id, VisualState::normal), sample));
}

// The colour of the most-covered pixel.
QRgb strongestColour(QImage const& image)
{
    // Starts fully transparent, so an image without ink yields 0. Partly covered edge pixels lose
    // to the solid inside of a stroke, and among equals the first in reading order wins.
    QRgb strongest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(strongest))
                strongest = image.pixel(x, y);
    return strongest;
}

enum class Side
{
    left,
    right,
    up,
    down
};

// Where a pointing drawing points: an arrow, a triangle or a chevron is wide at its back and narrow at its tip, so
// the tip is on the side whose outer quarter of the drawing spans less across.
Side pointing(std::vector<bool> const& shape)
{
    int const w = sample.width();
    int const h = sample.height();
    // Shapes are stored row by row, as shapeOf() pushes them, so the shape passed in must have
    // been drawn at the sample size.
    auto at = [&](int x, int y) { return shape[y * w + x]; };
    // The bounds start inside out, so the first covered pixel sets all four of them.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The largest span across rows (or columns) among those of one outer quarter.
    auto rowSpan = [&](int from, int to) {
        int span = 0;
        for (int y = from; y <= to; ++y) {
            // A row without covered pixels gives -1 - 48 = -49, which the maximum with 0 discards.
            // The span runs from the first to the last covered pixel, so the hollow middle of a
            // chevron counts as width.
            int first = w, last = -1;
            for (int x = 0; x < w; ++x)
                if (at(x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            span = std::max(span, last - first);
        }
        return span;
    };
    auto columnSpan = [&](int from, int to) {
        int span = 0;
        for (int x = from; x <= to; ++x) {
            int first = h, last = -1;
            for (int y = 0; y < h; ++y)
                if (at(x, y)) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
            span = std::max(span, last - first);
        }
        return span;
    };
    // Quarters are measured on the drawing's own bounds, so empty margins do not matter. For a
    // drawing on rows 12 to 35 the quarter is 23 / 4 = 5, which compares rows 12 to 17 with rows
    // 30 to 35.
    int const quarterHeight = (bottom - top) / 4;
    int const quarterWidth = (right - left) / 4;
    // For a chevron pointing down, the top quarter might span 24 and the bottom one 8, while left
    // and right match. The vertical difference of 16 beats 0, and since the top is wider the
    // answer is down.
    int const up = rowSpan(top, top + quarterHeight);
    int const down = rowSpan(bottom - quarterHeight, bottom);
    int const west = columnSpan(left, left + quarterWidth);
    int const east = columnSpan(right - quarterWidth, right);
    // The drawing points along the axis on which its two ends differ the most.
    if (std::abs(up - down) > std::abs(west - east))
        return up < down ? Side::up : Side::down;
    return west < east ? Side::left : Side::right;
}

// Lets a failed comparison print a word such as "left" instead of a bare enum number.
char const* sideName(Side side)
{
    switch (side) {
    case Side::left:
        return "left";
    case Side::right:
        return "right";
    case Side::up:
        return "up";
    case Side::down:
        return "down";
    }
    return "";
}

} // namespace

TEST(ThemeIconDrawings, EveryStateOfEveryKeyDrawsInBothThemes)
{
    QStringList const keys = builtInKeys();
    // Stops the test when the table is missing or has changed in size; with an empty list the
    // loops below would pass without checking anything. Adding or removing a key means updating
    // this number.
    ASSERT_EQ(keys.size(), 285);
    for (BuiltInTheme const& theme : builtInThemes()) {
        SCOPED_TRACE(theme.name.toStdString());
        for (QString const& key : keys) {
            auto const icon = theme.factory->iconRenderer(key);
            // Without a state the inner loops would run zero times and the key would pass undrawn.
            ASSERT_GT(icon->availableStateCount(), 0) << key.toStdString();
            QSize const size = icon->size();
            ASSERT_FALSE(size.isEmpty()) << key.toStdString();
            for (int id = 0; id < icon->availableStateCount(); ++id)
                for (VisualState const visualState : visualStates) {
                    // Drawn at the icon's own size, not the sample size, so the ink limit scales
                    // with it: a 24 by 24 icon has 576 pixels, and 576 / 50 = 11 means at least 12
                    // must be inked.
                    QImage const image = drawn(*icon, State(id, visualState), size);
                    EXPECT_GT(inked(image), size.width() * size.height() / 50)
                        << key.toStdString() << " " << id << "/" << int(visualState);
                }
        }
    }
}

// One drawing per meaning: keys that name different things must not share a picture, as the stand-ins did when
// a plus was an arrow and a search a plus.
TEST(ThemeIconDrawings, DifferentMeaningsDrawDifferentShapes)
{
    char const* const keys[] = {
        "common_search",
        "common_add_plus",
        "common_play",
        "common_pause",
        "common_close_accent",
        "common_check_mark",
        "common_dropdown",
        "common_settings",
        "common_delete",
        "common_edit",
        "common_help",
        "common_warning",
        "info",
        "common_lock",
        "common_link",
        "common_folder",
        "common_shuffle",
        "common_repeat_accent",
        "audio_mic",
        "record",
        "header_minimize",
        "header_maximize",
        "stream",
        "common_reset",
        "audio_volume_high",
        "star",
        "pin",
        "tools/presets/eye",
        "snapshot",
        "main_tools/text",
    };
    // Kept in the order of the keys, so one index serves both lists when a failure names its pair.
    std::vector<std::vector<bool>> shapes;
    for (char const* key : keys)
        shapes.push_back(shapeOfKey(key));
    // Comparing only with earlier entries visits each pair once and never an icon with itself. The
    // 30 keys make 435 pairs, so a new key must differ from every one already listed.
    for (std::size_t i = 0; i < shapes.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GT(shapeDifference(shapes[i], shapes[j]), distinct) << keys[i] << " and " << keys[j];
}

// Logical states come in two kinds: those that mean something else must change the outline, and
// those that only stress the same meaning must keep it and change the colour.
TEST(ThemeIconDrawings, StatesOfAnotherMeaningChangeTheDrawingAndStatesOfEmphasisItsColour)
{
    struct Pair
    {
        char const* key;
        int first;
        int second;
        bool newShape; // otherwise the same shape in another colour
    };
    Pair const pairs[] = {
        {"common_play_pause", 0, 1, true}, // play, pause
        {"audio_mic", 0, 1, true},         // off, on
        {"audio_mic", 1, 2, false},        // on, active
        {"audio_volume", 0, 1, true},      // off, on
        {"audio_volume_overall", 1, 2, true},
        {"microphone", 0, 1, true},        // a microphone, none
        {"common_expand", 0, 1, true},     // expand, collapse
        {"tools/presets/eye", 0, 1, true}, // shown, hidden
        {"tools/presets/lock_unlock", 0, 1, true},
        {"common_repeat_accent", 1, 2, true}, // repeat all, repeat one
        {"info", 0, 1, true},                 // information, warning
        {"dialogs/video_overlay/mic", 0, 2, true},
        {"dialogs/video_overlay/mic", 0, 1, false},
        {"dialogs/video_overlay/play", 0, 1, true}, // resume, pause
        {"common_settings", 0, 1, false},
        {"source_menu/webcam", 0, 1, false},
        {"menu_check", 0, 1, false},
    };
    // Runs in both themes because the colours come from the theme: two states could differ in one
    // and coincide in the other.
    for (BuiltInTheme const& theme : builtInThemes()) {
        SCOPED_TRACE(theme.name.toStdString());
        for (Pair const& pair : pairs) {
            SCOPED_TRACE(pair.key);
            auto const icon = theme.factory->iconRenderer(pair.key);
            // Both drawings use the normal visual state, so any difference comes from the logical
            // state alone.
            QImage const first = drawn(*icon, State(pair.first, VisualState::normal), sample);
            QImage const second = drawn(*icon, State(pair.second, VisualState::normal), sample);
            int const difference = shapeDifference(shapeOf(first), shapeOf(second));
            // The bar is lower than between separate keys, 2304 / 100 = 23 pixels, because two
            // states of one icon may share most of their picture, such as an eye and the same eye
            // crossed out.
            if (pair.newShape) {
                EXPECT_GT(difference, sample.width() * sample.height() / 100) << pair.first << " " << pair.second;
            } else {
                // Not one pixel may cross the half-covered limit. The colour comparison below
                // includes alpha, so a change of opacity also counts as a change of colour.
                EXPECT_EQ(difference, 0) << pair.first << " " << pair.second;
                EXPECT_NE(strongestColour(first), strongestColour(second)) << pair.first << " " << pair.second;
            }
        }
    }
}

TEST(ThemeIconDrawings, ArrowsPointWhereTheirNamesSay)
{
    struct Arrow
    {
        char const* key;
        int id;
        Side side;
    };
    Arrow const arrows[] = {
        {"toolbar_dropdown_arrow", 0, Side::down},
        {"toolbar_dropdown_arrow", 2, Side::up},
        {"common_dropdown", 0, Side::down},
        {"common_dropdown", 1, Side::up},
        {"common_expand", 0, Side::down},
        {"common_expand", 1, Side::up},
        // Shown while the content is rolled out: it offers to roll it in.
        {"tools/tool_expander/state", 0, Side::up},
        {"tools/tool_expander/state", 1, Side::down},
        {"tools/common/arrow_down_time", 0, Side::down},
        {"tools/common/arrow_up_time", 0, Side::up},
        {"common_play", 0, Side::right},
        {"menu_arrow", 0, Side::right},
        {"dialogs/introduction_to_use/prev_slide", 0, Side::left},
        {"dialogs/introduction_to_use/next_slide", 0, Side::right},
        {"settings/hotkeys/arrow_left", 0, Side::left},
        {"settings/hotkeys/arrow_right", 0, Side::right},
        {"playlist_selection/selection_left", 0, Side::left},
        {"playlist_selection/selection_right", 0, Side::right},
        {"tools/presets/back", 0, Side::left},
        {"tools/presets/forward", 0, Side::right},
    };
    // The expected side is what the drawing shows on screen; both sides are compared as words
    // through sideName().
    for (Arrow const& arrow : arrows)
        EXPECT_STREQ(sideName(pointing(shapeOfKey(arrow.key, arrow.id))), sideName(arrow.side))
            << arrow.key << " " << arrow.id;

    // An arrow with a shaft is heavy at its head, which the rule above would read backwards; the pairs that point
    // opposite ways are each other's mirror picture instead, and not their own.
    struct Opposite
    {
        char const* key;
        char const* other;
    };
    Opposite const opposites[] = {
        {"common_back", "common_front"},
        {"tools/virtual_background/backward", "tools/virtual_background/arrow"},
        {"draw_tools/prev_step", "draw_tools/next_step"},
        {"common_play_prev", "common_play_next"},
    };
    // Flips left and right within each row: column 0 takes column 47, column 1 takes column 46,
    // and so on.
    auto mirrored = [](std::vector<bool> const& shape) {
        std::vector<bool> turned(shape.size());
        for (int y = 0; y < sample.height(); ++y)
            for (int x = 0; x < sample.width(); ++x)
                turned[y * sample.width() + x] = shape[y * sample.width() + sample.width() - 1 - x];
        return turned;
    };
    for (Opposite const& pair : opposites) {
        std::vector<bool> const shape = shapeOfKey(pair.key);
        // A quarter of 57 is 14, so up to 13 pixels may differ, which leaves room for edges that
        // round differently once mirrored.
        EXPECT_LT(shapeDifference(mirrored(shape), shapeOfKey(pair.other)), distinct / 4) << pair.key;
        // Rules out symmetrical pictures. If both keys drew the same symmetrical shape, the mirror
        // check alone would pass although neither points anywhere.
        EXPECT_GT(shapeDifference(mirrored(shape), shape), distinct) << pair.key;
    }
}

// Sheets of every key in every logical and visual state, in both themes on their panel colour, for a look by eye:
// one row per logical state, the night theme's four visual states and then the day theme's.
TEST(ThemeIconPictures, ContactSheetsOfEveryKeyInBothThemes)
{
    QStringList const keys = builtInKeys();
    struct Row
    {
        QString key;
        int id;
    };
    std::vector<Row> rows;
    for (QString const& key : keys) {
        // The number of states is taken from the night theme and used for both, so each row shows
        // the same state in either theme.
        auto const icon = builtInThemes().front().factory->iconRenderer(key);
        for (int id = 0; id < icon->availableStateCount(); ++id)
            rows.push_back({key, id});
    }
    int const rowsPerSheet = 40;
    int const rowHeight = 40;
    int const labelWidth = 400;
    int const cellWidth = 44;
    int const wideCell = 170;
    int sheet = 0;
    // Each round fills one page, and the last one is only as tall as its rows: 90 rows give pages
    // of 40, 40 and 10.
    for (std::size_t first = 0; first < rows.size(); first += rowsPerSheet, ++sheet) {
        std::size_t const last = std::min(rows.size(), first + rowsPerSheet);
        QImage page(labelWidth + 8 * wideCell, int(last - first) * rowHeight, QImage::Format_ARGB32);
        page.fill(QColor(128, 128, 128));
        QPainter painter(&page);
        for (std::size_t r = first; r < last; ++r) {
            int const y = int(r - first) * rowHeight;
            painter.setPen(Qt::black);
            painter.drawText(QRect(4, y, labelWidth - 8, rowHeight), Qt::AlignVCenter,
                             QString("%1 [%2]").arg(rows[r].key).arg(rows[r].id));
            int x = labelWidth;
            for (BuiltInTheme const& theme : builtInThemes()) {
                auto const icon = theme.factory->iconRenderer(rows[r].key);
                // An icon over 36 pixels in either direction is fitted into 162 by 32 with its
                // proportions kept, so 100 by 50 becomes 64 by 32. Smaller ones are raised to at
                // least 24 in each direction, so 16 by 16 becomes 24 by 24.
                QSize const size = icon->size().width() > 36 || icon->size().height() > 36
                                       ? icon->size().scaled(wideCell - 8, rowHeight - 8, Qt::KeepAspectRatio)
                                       : QSize(24, 24).expandedTo(icon->size());
                // Decided by the size after scaling: a 40 by 40 icon shrinks to 32 by 32 and still
                // fits a narrow cell.
                int const cell = size.width() > 36 ? wideCell : cellWidth;
                // The accent icons are drawn for accent buttons, and a menu entry's second picture for the
                // highlighted row, which the accent fills.
                bool const onMenuHighlight =
                    rows[r].id == 1 && (rows[r].key.startsWith("menu_") || rows[r].key.startsWith("source_menu/"));
                // The menu highlight is tested first, so it wins over a key that also contains
                // "accent".
                QColor const ground = onMenuHighlight                  ? (*theme.colors)["accent::pressed"]
                                      : rows[r].key.contains("accent") ? (*theme.colors)["accent::normal"]
                                                                       : (*theme.colors)["backgrounds::middle"];
                for (VisualState const visualState : visualStates) {
                    painter.fillRect(QRect(x, y, cell - 2, rowHeight - 2), ground);
                    // Centres the icon in its coloured field, which is 2 pixels smaller than the
                    // cell so that a grey line separates neighbours. In a 44 pixel cell, a 24
                    // pixel icon starts (42 - 24) / 2 = 9 pixels in.
                    QPoint const at(x + (cell - 2 - size.width()) / 2, y + (rowHeight - 2 - size.height()) / 2);
                    painter.drawImage(at, drawn(*icon, State(rows[r].id, visualState), size));
                    x += cell;
                }
                x += 8;
            }
        }
        // The painter has to let go of the page before the image is passed on.
        painter.end();
        // The number is padded to two digits, as in theme_icons_03, so the pictures sort in page
        // order.
        test_support::keepPicture(page, QString("theme_icons_%1").arg(sheet, 2, 10, QChar('0')));
    }
    EXPECT_GT(sheet, 0);
}

// The built-in multi-state icons and the sliders' ones, which carry their colours with them: every logical state
// in its four visual states, on the night and the day panel colour.
TEST(ThemeIconPictures, ContactSheetOfTheBuiltInMultiStateIcons)
{
    // Must come before the walk below, which finds only the resources registered by then.
    ui::controls::registerSliderIcons();
    QStringList paths;
    for (QDirIterator it(":/images", QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QString const path = it.next();
        // Only files without an extension are taken: ":/images/im/close" stays, while a name with
        // a dot in its last part is skipped.
        if (!path.section('/', -1).contains('.'))
            paths.append(path);
    }
    // Directory iteration promises no order; sorting keeps the rows in the same place from run to
    // run.
    paths.sort();
    // These two known icons prove that the walk found something, since an empty list would
    // otherwise just make an empty page.
    ASSERT_TRUE(paths.contains(":/images/dialogs/trans/radio"));
    ASSERT_TRUE(paths.contains(":/images/im/close"));
    struct Row
    {
        QString path;
        int id;
    };
    std::vector<Row> rows;
    std::vector<std::unique_ptr<ui::common::SvgIconRenderer>> icons;
    for (QString const& path : paths) {
        icons.push_back(std::make_unique<ui::common::SvgIconRenderer>(path));
        for (int id = 0; id < icons.back()->availableStateCount(); ++id)
            rows.push_back({path, id});
    }
    int const rowHeight = 40;
    int const labelWidth = 400;
    int const cell = 44;
    // All rows go on one page. The width is the label, eight cells for two grounds of four visual
    // states, and the 8 pixel gap between the grounds: 400 + 352 + 8 = 760.
    QImage page(labelWidth + 8 * cell + 8, int(rows.size()) * rowHeight, QImage::Format_ARGB32);
    page.fill(QColor(128, 128, 128));
    QPainter painter(&page);
    QColor const grounds[] = {(*builtInThemes()[0].colors)["backgrounds::middle"],
                              (*builtInThemes()[1].colors)["backgrounds::middle"]};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int const y = int(r) * rowHeight;
        painter.setPen(Qt::black);
        painter.drawText(QRect(4, y, labelWidth - 8, rowHeight), Qt::AlignVCenter,
                         QString("%1 [%2]").arg(rows[r].path).arg(rows[r].id));
        // The result is used without a check for the end, which relies on path() returning the
        // path the renderer was built with; every row's path came from one of these icons.
        auto const icon =
            std::find_if(icons.begin(), icons.end(), [&](auto const& i) { return i->path() == rows[r].path; });
        // Small icons are tripled to make their details visible, so 10 by 10 is drawn at 30 by 30;
        // those at least 24 wide are drawn at 24 by 24.
        QSize const size = (*icon)->size().width() < 24 ? (*icon)->size() * 3 : QSize(24, 24);
        int x = labelWidth;
        for (QColor const& ground : grounds) {
            for (VisualState const visualState : visualStates) {
                painter.fillRect(QRect(x, y, cell - 2, rowHeight - 2), ground);
                QPoint const at(x + (cell - 2 - size.width()) / 2, y + (rowHeight - 2 - size.height()) / 2);
                painter.drawImage(at, drawn(**icon, State(rows[r].id, visualState), size));
                x += cell;
            }
            x += 8;
        }
    }
    painter.end();
    test_support::keepPicture(page, QStringLiteral("built_in_icons"));
}
