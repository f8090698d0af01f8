#include "ui/application.h"
#include "ui/common/types/dpi.h"
#include "ui/fonts.h"

#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QString>

#include <functional>

VZ_USE_TEST_MAIN(gui_application);

namespace {

// The program's own application object registers the Roboto faces from its resources, as at start-up.
class Fonts : public ::testing::Test
{
protected:
    ui::Application application;
};

struct FontRole
{
    char const* name;
    std::function<QFont(int)> designSize; // empty for the roles that exist only at a pixel size
    std::function<QFont(int)> pixelSize;
    char const* styleName;
    int weight; // -1: left at the default
    bool italic;
};

std::vector<FontRole> const roles = {
    {"light", ui::fonts::light, ui::fonts::lightPx, "Thin", -1, false},
    {"regular", ui::fonts::regular, ui::fonts::regularPx, "Light", -1, false},
    {"bold", ui::fonts::bold, ui::fonts::boldPx, "Medium", 75, false},
    {"medium", ui::fonts::medium, ui::fonts::mediumPx, "Regular", -1, false},
    {"widgetTitle", ui::fonts::widgetTitle, ui::fonts::widgetTitlePx, "Regular", 65, false},
    {"italic", {}, ui::fonts::italicPx, "Italic", -1, true},
};

TEST_F(Fonts, EachRoleAsksForRobotoOneFaceLighterAtThePixelSizeGiven)
{
    int const defaultWeight = QFont().weight();
    for (FontRole const& role : roles) {
        SCOPED_TRACE(role.name);
        QFont const font = role.pixelSize(17);
        EXPECT_EQ(font.family(), QStringLiteral("Roboto"));
        EXPECT_EQ(font.styleName(), QString::fromLatin1(role.styleName));
        EXPECT_EQ(font.pixelSize(), 17);
        EXPECT_EQ(font.weight(), role.weight < 0 ? defaultWeight : role.weight);
        EXPECT_EQ(font.style(), role.italic ? QFont::StyleItalic : QFont::StyleNormal);

        // What the font machinery really gives: the face asked for, not a fallback family or a synthesised one.
        QFontInfo const info(font);
        EXPECT_EQ(info.family(), QStringLiteral("Roboto"));
        EXPECT_EQ(info.styleName(), QString::fromLatin1(role.styleName));
        EXPECT_EQ(info.pixelSize(), 17);
        EXPECT_EQ(info.italic(), role.italic);
    }
}

// The test runs at 96 DPI, where a design point is 4/3 of a pixel: a size taken as pixels, or scaled without the
// three points of leading, shows here.
TEST_F(Fonts, DesignSizesAreThePixelTwinAtTheScaledSizeThreePointsLarger)
{
    struct Case
    {
        int size;
        int pixels;
    };
    // DPIY(n + 3) at 96 DPI: (n + 3) * 96 / 72, truncated.
    Case const cases[] = {{12, 20}, {10, 17}, {9, 16}, {0, 4}};
    for (FontRole const& role : roles) {
        if (!role.designSize)
            continue;
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(role.name) + " " + std::to_string(c.size));
            ASSERT_EQ(static_cast<int>(ui::common::types::DPIY(c.size + 3)), c.pixels);
            QFont const font = role.designSize(c.size);
            EXPECT_EQ(font, role.pixelSize(c.pixels));
            EXPECT_EQ(font.pixelSize(), c.pixels);
        }
    }
}

TEST_F(Fonts, TheWidgetTitleIsTheMediumFaceAtAHeavierWeight)
{
    QFont const title = ui::fonts::widgetTitlePx(14);
    QFont medium = ui::fonts::mediumPx(14);
    EXPECT_NE(title, medium);
    medium.setWeight(65);
    EXPECT_EQ(title, medium);
}

} // namespace
