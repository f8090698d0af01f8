#include "libcore/media/youtube/format_table.h"

#include <array>

namespace core::media::youtube {

namespace {

constexpr YoutubeQuality L = YoutubeQuality::Low;
constexpr YoutubeQuality S = YoutubeQuality::Standard;
constexpr YoutubeQuality H = YoutubeQuality::High;

// The resolver's tags the player can open, each with its quality class; within a class, the order of preference.
constexpr std::array<FormatTableRow, 34> kFormatTable{{
    {160, L}, {133, L}, {139, L}, {171, L}, {5, L},   {18, S}, {82, S}, {83, S}, {134, S}, {135, S}, {140, S}, {44, S},
    {43, S},  {100, S}, {101, S}, {35, S},  {34, S},  {6, S},  {37, H}, {38, H}, {85, H},  {137, H}, {22, H},  {136, H},
    {141, H}, {46, H},  {45, H},  {172, H}, {120, H}, {91, L}, {93, S}, {95, H}, {300, H}, {96, H},
}};

void appendClass(std::vector<FormatTableRow>& rows, YoutubeQuality quality)
{
    for (FormatTableRow const& row : kFormatTable) {
        if (row.quality == quality)
            rows.push_back(row);
    }
}

} // namespace

std::vector<FormatTableRow> generateFormatTable(YoutubeQuality first, YoutubeQuality second, YoutubeQuality third)
{
    std::vector<FormatTableRow> rows;
    rows.reserve(kFormatTable.size());
    appendClass(rows, first);
    appendClass(rows, second);
    appendClass(rows, third);
    return rows;
}

std::vector<FormatTableRow> generateFormatTable(YoutubeQuality quality)
{
    switch (quality) {
    case YoutubeQuality::Low:
        return generateFormatTable(L, S, H);
    case YoutubeQuality::Standard:
        return generateFormatTable(S, H, L);
    case YoutubeQuality::High:
    default:
        return generateFormatTable(H, S, L);
    }
}

} // namespace core::media::youtube
