/*
 * Pins down the rows and row order of generateFormatTable. The expected tags are kept as one list
 * per quality class, and the tests join those lists in the order they expect, then compare them
 * with the tags of the generated rows. Both forms of the function are covered: one quality, and
 * three classes in a given order.
 */
#include "libcore/media/youtube/format_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace format_table_test {

using core::media::YoutubeQuality;
using core::media::youtube::FormatTableRow;
using core::media::youtube::generateFormatTable;

// The order inside these lists is part of the expectation, since whole vectors are compared.
std::vector<int> const kLow{160, 133, 139, 171, 5, 91};
std::vector<int> const kStandard{18, 82, 83, 134, 135, 140, 44, 43, 100, 101, 35, 34, 6, 93};
std::vector<int> const kHigh{37, 38, 85, 137, 22, 136, 141, 46, 45, 172, 120, 95, 300, 96};

std::vector<int> joined(std::vector<std::vector<int>> const& parts)
{
    std::vector<int> all;
    for (auto const& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<int> tagsOf(std::vector<FormatTableRow> const& rows)
{
    std::vector<int> tags;
    for (auto const& row : rows)
        tags.push_back(row.tag);
    return tags;
}

TEST(WebVideoFormatTable, QualityOrdersTheTagsFromItsOwnClassOutwards)
{
    struct Case
    {
        // An int, so that 3 and -1 can stand in the table beside the enumeration's own values.
        int quality;
        std::vector<int> tags;
    };
    Case const cases[] = {
        {0, joined({kLow, kStandard, kHigh})},
        {1, joined({kStandard, kHigh, kLow})},
        {2, joined({kHigh, kStandard, kLow})},
        // Values outside the enumeration are taken as high.
        {3, joined({kHigh, kStandard, kLow})},
        {-1, joined({kHigh, kStandard, kLow})},
    };
    for (auto const& c : cases) {
        std::vector<FormatTableRow> const rows = generateFormatTable(static_cast<YoutubeQuality>(c.quality));
        EXPECT_EQ(tagsOf(rows), c.tags) << "quality " << c.quality;
        // 6 low, 14 standard and 14 high tags.
        ASSERT_EQ(rows.size(), 34u);
        std::set<int> const distinct(c.tags.begin(), c.tags.end());
        EXPECT_EQ(distinct.size(), 34u) << "every tag appears once";
    }
}

TEST(WebVideoFormatTable, EveryRowCarriesItsClassAndTheThreeClassFormKeepsTheGivenOrder)
{
    std::vector<FormatTableRow> const rows =
        generateFormatTable(YoutubeQuality::Standard, YoutubeQuality::Low, YoutubeQuality::High);
    EXPECT_EQ(tagsOf(rows), joined({kStandard, kLow, kHigh}));
    // Expected classes by index: 0 to 13 standard, 14 to 19 low, 20 to 33 high.
    for (size_t i = 0; i < rows.size(); ++i) {
        YoutubeQuality const expected =
            i < kStandard.size() ? YoutubeQuality::Standard
                                 : (i < kStandard.size() + kLow.size() ? YoutubeQuality::Low : YoutubeQuality::High);
        EXPECT_EQ(rows[i].quality, expected) << "tag " << rows[i].tag;
    }
    // A class named twice is listed twice; a class never named is left out.
    std::vector<FormatTableRow> const highTwice =
        generateFormatTable(YoutubeQuality::High, YoutubeQuality::High, YoutubeQuality::Low);
    // Also 34 rows (14 + 14 + 6), so the row count alone would not reveal the missing class.
    EXPECT_EQ(tagsOf(highTwice), joined({kHigh, kHigh, kLow}));
}

} // namespace format_table_test
