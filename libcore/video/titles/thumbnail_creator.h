#pragma once

#include "libcore/video/titles/i_package.h"

namespace core::video::lower_third {

// The width of every title thumbnail of the titles panel.
constexpr int thumbnailWidth = 464;
// The tallest thumbnail made: the panel shows titles, which are wide; an SVG a thousand times taller than wide
// would otherwise ask for an image of gigabytes.
constexpr int maxThumbnailHeight = 4 * thumbnailWidth;

// The preview of a title: its general SVG, thumbnailWidth pixels wide, with the title's texts drawn over it as the
// title shows them before any animation. Right-to-left titles are drawn mirrored.
//
// Threads: no state; any thread (the text drawing shares the process-wide font cache, which has its own lock).
class ThumbnailCreator : public IThumbnailCreator
{
public:
    ThumbnailCreator();

    // Null, and logged, when the bytes are no SVG the renderer reads or the SVG's size gives no sane thumbnail.
    QImage create(QByteArray const& svg, MetaInfo const& metaInfo, bool rightToLeft) const override;
};

} // namespace core::video::lower_third
