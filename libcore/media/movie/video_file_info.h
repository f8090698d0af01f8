#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace core::media::movie {

// A movie file's thumbnail and length, for gallery thumbnails and background previews.
struct VideoFileInfo
{
    // The picture at half a second, upright, at the movie's full size.
    QImage thumbnail;
    // Whole seconds, truncated.
    std::uint64_t duration = 0;
};

// Throws std::runtime_error "Invalid file path." (no such file), "Invalid movie url." (the path is not a usable
// file location), "Invalid source media." (not a movie with a video stream) or "Error while get thumbnail."
// (no picture could be decoded). Blocks while it decodes; any thread.
VideoFileInfo videoFileInfo(QString const& path);

} // namespace core::media::movie
