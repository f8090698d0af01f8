// A movie file's thumbnail and length, on files ffmpeg makes.

#include "libcore/media/movie/video_file_info.h"
#include "tests/libcore/media/movie/movie_test_support.h"
#include "tests/support/pictures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace video_file_info_tests {

using core::media::movie::videoFileInfo;
using core::media::movie::VideoFileInfo;
using namespace movie_test_support;

// The length in whole seconds, truncated, and the picture at half a second at the movie's full, upright size.
TEST(VideoFileInfo, LengthAndThumbnail)
{
    struct Case
    {
        char const* name;
        double seconds;
        int rotate;
        std::uint64_t duration;
        QSize size;
        int corner;
    } const cases[] = {
        {"info_2_9.mp4", 2.9, 0, 2, QSize(320, 240), 0},
        {"info_1_0.mov", 1.0, 0, 1, QSize(320, 240), 0},
        // Turned a quarter clockwise when shown: the thumbnail is upright, its marker top-right.
        {"info_rotated.mp4", 1.0, 90, 1, QSize(240, 320), 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        files::MovieSpec spec = spec25(c.seconds, files::Audio::Tone);
        spec.rotate = c.rotate;
        spec.cornerMarker = true;
        VideoFileInfo const info = videoFileInfo(movieFile(c.name, spec));
        EXPECT_EQ(info.duration, c.duration);
        ASSERT_FALSE(info.thumbnail.isNull());
        EXPECT_EQ(info.thumbnail.size(), c.size);
        EXPECT_EQ(files::markerCorner(info.thumbnail), c.corner);
        if (c.rotate == 0) {
            EXPECT_EQ(files::frameNumber(info.thumbnail), files::frameAt(spec, 500000));
        }
        test_support::keepPicture(info.thumbnail, QStringLiteral("thumbnail_%1").arg(QLatin1String(c.name)));
    }
}

// Each failure has its own text.
TEST(VideoFileInfo, Failures)
{
    QString const text = folderPath("info_text.mp4");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a movie at all\n");
    }
    QString const folder = folderPath("info_folder.mp4");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A stream that promises a picture and brings a few bytes of it.
    QString const empty = folderPath("info_empty.y4m");
    files::writeY4mHeader(empty, 320, 240, 64);

    struct Case
    {
        QString path;
        char const* message;
    } const cases[] = {
        {folderPath("info_missing.mp4"), "Invalid file path."},
        {QString(), "Invalid file path."},
        {folder, "Invalid movie url."},
        {text, "Invalid source media."},
        {empty, "Error while get thumbnail."},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            videoFileInfo(c.path);
            ADD_FAILURE() << "no exception";
        } catch (std::runtime_error const& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace video_file_info_tests
