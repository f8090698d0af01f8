#include "ui/common/theme/color_map.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <memory>

using ui::common::theme::ColorMap;

namespace {

QMap<QString, QColor> dayColors()
{
    return {{"accent::normal", QColor("#4094F7")},
            {"accent::hover", QColor("#0E73F6")},
            {"icons::disable", QColor("#84939A")},
            {"error", QColor("#FF2F2F")},
            // A theme file with an unparsable colour string leaves the key in place with an invalid colour.
            {"warning", QColor()}};
}

struct Lookup
{
    char const* key;
    bool contained;
    char const* color; // empty for an invalid colour
};

// Keys match exactly: no case folding, no group alone for its states, and the state word is "disable".
Lookup const lookups[] = {
    {"accent::normal", true, "#4094f7"},
    {"accent::hover", true, "#0e73f6"},
    {"icons::disable", true, "#84939a"},
    {"error", true, "#ff2f2f"},
    {"warning", true, ""},
    {"accent", false, ""},
    {"accent::pressed", false, ""},
    {"icons::disabled", false, ""},
    {"Accent::normal", false, ""},
    {"accent::normal ", false, ""},
    {"icons::active", false, ""},
    {"", false, ""},
};

} // namespace

TEST(ColorMap, LooksUpKeysExactlyAndAnswersAbsentOnesWithAnInvalidColour)
{
    ColorMap const map(dayColors());
    for (Lookup const& lookup : lookups) {
        SCOPED_TRACE(lookup.key);
        QColor const color = map[lookup.key];
        EXPECT_EQ(map.contains(lookup.key), lookup.contained);
        if (*lookup.color)
            EXPECT_EQ(color.name(), lookup.color);
        else
            EXPECT_FALSE(color.isValid());
        // Asking never adds the key.
        EXPECT_EQ(map.contains(lookup.key), lookup.contained);
    }
}

TEST(ColorMap, ChangeColorsReplacesTheWholeTableAndAnnouncesIt)
{
    auto const map = std::make_shared<ColorMap>(dayColors());
    QSignalSpy changed(map.get(), &ColorMap::changed);

    map->changeColors({{"accent::normal", QColor("#123456")}, {"success", QColor("#4CD964")}});

    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ((*map)["accent::normal"].name(), "#123456");
    EXPECT_EQ((*map)["success"].name(), "#4cd964");
    // Keys of the old table that the new one lacks are gone, not kept from before.
    EXPECT_FALSE(map->contains("accent::hover"));
    EXPECT_FALSE((*map)["error"].isValid());

    map->changeColors({});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(map->contains("accent::normal"));
}

TEST(ColorMap, ChangeColorsAnnouncesATableEqualToThePresentOne)
{
    ColorMap map(dayColors());
    QSignalSpy changed(&map, &ColorMap::changed);

    map.changeColors(dayColors());
    map.changeColors(dayColors());

    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(map["accent::hover"].name(), "#0e73f6");
}
