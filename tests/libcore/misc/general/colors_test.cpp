/*
 * Pins the named colours to a table and checks the lookups in both directions, including what they
 * answer for a colour or name outside the list.
 */
#include "libcore/misc/colors.h"

#include <gtest/gtest.h>

namespace {

using namespace core::misc;

struct Named
{
    char const* name;
    int red;
    int green;
    int blue;
};

Named const table[] = {
    {"Black", 0, 0, 0},        {"Maroon", 109, 2, 19},    {"Green", 69, 110, 13},  {"Olive", 139, 146, 18},
    {"Navy", 30, 60, 120},     {"Purple", 96, 45, 118},   {"Teal", 65, 137, 132},  {"Grey", 128, 128, 128},
    {"Silver", 192, 192, 192}, {"Red", 159, 12, 24},      {"Lime", 85, 161, 26},   {"Yellow", 231, 199, 0},
    {"Blue", 43, 155, 216},    {"Fuchsia", 195, 80, 187}, {"Aqua", 129, 227, 241}, {"White", 255, 255, 255},
};

TEST(ColorsTest, TheListHoldsTheSixteenOpaqueColoursInOrder)
{
    QVector<NamedColor> const& colors = embedColors();
    // Asserted because the loop uses one index for both lists; a longer colour list would read
    // past the end of the table.
    ASSERT_EQ(colors.size(), int(std::size(table)));
    for (int i = 0; i < colors.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(colors[i].second, table[i].name);
        EXPECT_EQ(colors[i].first, QColor(table[i].red, table[i].green, table[i].blue));
        EXPECT_EQ(colors[i].first.spec(), QColor::Rgb);
        EXPECT_EQ(colors[i].first.alpha(), 255);
        // Names and values go both ways.
        EXPECT_EQ(colorName(colors[i].first), table[i].name);
        EXPECT_EQ(colorByName(table[i].name), colors[i].first);
    }
    // A second call returns the same object, not an equal copy.
    EXPECT_EQ(&embedColors(), &colors);
}

TEST(ColorsTest, ColorNameFallsBackToHexWithoutAlpha)
{
    QColor halfWhite(255, 255, 255);
    halfWhite.setAlpha(128);
    // QColor equality also compares the colour model, so the HSV form of Maroon is not found and
    // falls to hex: 109, 2, 19 are 6d, 02, 13. Half-transparent white misses the opaque entry, and
    // its hex form drops the alpha.
    struct Case
    {
        char const* label;
        QColor color;
        char const* name;
    } const cases[] = {
        {"own maroon", QColor(109, 2, 19), "Maroon"},
        {"parsed from hex", QColor("#2b9bd8"), "Blue"},
        {"standard maroon", QColor(128, 0, 0), "#800000"},
        {"standard red", QColor(Qt::red), "#ff0000"},
        {"half-alpha white", halfWhite, "#ffffff"},
        {"another colour model", QColor(109, 2, 19).toHsv(), "#6d0213"},
        {"one off", QColor(109, 2, 20), "#6d0214"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(colorName(c.color), c.name) << c.label;
}

TEST(ColorsTest, ColorByNameTakesExactNamesOnly)
{
    // Near misses: other case, hex forms, blanks around the name, and "Gray" where the list has
    // "Grey". Each gives an invalid colour.
    for (char const* name : {"maroon", "MAROON", "#6d0213", "6d0213", " Black", "Black ", "Gray", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(colorByName(name).isValid());
    }
}

} // namespace
