#pragma once

#include "libcore/media/youtube/youtube_quality.h"

#include <cstdint>
#include <vector>

namespace core::media::youtube {

// One stream format of the resolver's numbering ("itag") and the quality under which it is acceptable.
struct FormatTableRow
{
    std::int32_t tag = 0;
    YoutubeQuality quality = YoutubeQuality::Low;
};

// Every row of the first quality in table order, then those of the second, then those of the third.
std::vector<FormatTableRow> generateFormatTable(YoutubeQuality first, YoutubeQuality second, YoutubeQuality third);
// The order in which the streams of a page are tried for the quality: the asked quality first, then the nearer
// others. A value outside the enumeration is taken as high.
std::vector<FormatTableRow> generateFormatTable(YoutubeQuality quality);

} // namespace core::media::youtube
