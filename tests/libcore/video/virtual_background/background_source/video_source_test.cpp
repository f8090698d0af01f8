// The picture behind a replaced background, from real files: still pictures made by ffmpeg, plain and blurred,
// a looping clip of ffmpeg's test pattern with a picture counter and a tone, and files that give no picture.

#include "libcore/video/virtual_background/video_source.h"

#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/virtual_background/background_source/video_source_fixtures.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/platform/av/movie_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

namespace video_source_test {

using core::video::virtual_background::VideoSource;
using namespace std::chrono_literals;

using namespace video_source_fixtures;

// Columns of the middle row that differ by more than 2 levels from the sharp edge: twice the blur radius.
int blurredColumns(QImage const& picture)
{
    QImage const image = picture.convertToFormat(QImage::Format_ARGB32);
    int const y = image.height() / 2;
    int changed = 0;
    for (int x = 0; x < image.width(); ++x) {
        int const sharp = x < image.width() / 2 ? 0 : 255;
        if (std::abs(qGreen(image.pixel(x, y)) - sharp) > 2)
            ++changed;
    }
    return changed;
}

// A still picture is decoded once and handed out as it is in the file, with premultiplied pixels; the source has
// no sound of its own and leaves a sound buffer alone.
TEST(BackgroundVideoSource, AStillPictureIsDecodedOnceAndShownAsItIs)
{
    test_support::TempFolder folder;
    QString const path = makePattern(folder, "pattern.png", 640, 360);
    SoftwareCore core;
    VideoSource source(&core, path);
    std::shared_ptr<core::media::IVideoSample> const first = source.currentSample();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(source.currentSample(), first) << "decoded again without a change";
    QImage const shown = pictureOf(first);
    EXPECT_EQ(shown.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    test_support::keepPicture(shown, QStringLiteral("background_source_plain"));

    std::vector<float> sound(2 * 441, 0.25f);
    source.readAudio(sound.data(), 441);
    EXPECT_EQ(sound, std::vector<float>(2 * 441, 0.25f));
}

// The blur radius is the power of half the width, truncated, at least 1, and held to what the picture can take;
// no power or a power that is not above 0 leaves the picture sharp. Each change rebuilds the picture once.
TEST(BackgroundVideoSource, ABlurOfHalfTheWidthTimesThePower)
{
    struct Case
    {
        int width;
        int height;
        double power;
        int radius; // 0: not blurred; -1: as far as the picture allows
    };
    Case const cases[] = {
        {1920, 1080, 0.028, 26},
        {40, 20, 0.001, 1},
        {640, 360, 0.1, 32},
        {640, 360, 1e12, -1},
        {640, 360, 0.0, 0},
        {640, 360, -0.5, 0},
        {640, 360, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    test_support::TempFolder folder;
    SoftwareCore core;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, power " << c.power);
        QString const path = makeEdge(folder, "edge.png", c.width, c.height);
        VideoSource source(&core, path);
        std::shared_ptr<core::media::IVideoSample> const sharp = source.currentSample();
        ASSERT_NE(sharp, nullptr);
        EXPECT_EQ(blurredColumns(pictureOf(sharp)), 0);

        source.setBlurPower(c.power);
        std::shared_ptr<core::media::IVideoSample> const blurred = source.currentSample();
        ASSERT_NE(blurred, nullptr);
        EXPECT_NE(blurred, sharp) << "not rebuilt after the change";
        EXPECT_EQ(source.currentSample(), blurred);
        EXPECT_EQ(pictureOf(blurred).size(), QSize(c.width, c.height));
        if (c.radius >= 0)
            EXPECT_EQ(blurredColumns(pictureOf(blurred)), 2 * c.radius);
        else
            EXPECT_GT(blurredColumns(pictureOf(blurred)), 600);
        if (c.width == 1920)
            test_support::keepPicture(pictureOf(blurred), QStringLiteral("background_source_blurred_1920"));

        source.setBlurPower(0.0);
        EXPECT_EQ(blurredColumns(pictureOf(source.currentSample())), 0);
    }

    // The test pattern as the virtual background blurs it.
    VideoSource pattern(&core, makePattern(folder, "pattern.png", 1920, 1080));
    pattern.setBlurPower(0.028);
    test_support::keepPicture(pictureOf(pattern.currentSample()), QStringLiteral("background_source_blurred_pattern"));
}

// A picture once among the program's resources is found by its name in the backgrounds folder.
TEST(BackgroundVideoSource, AGoneResourcePictureIsTakenFromTheBackgroundsFolder)
{
    test_support::TempFolder folder;
    QString const pattern = makePattern(folder, "pattern.png", 320, 180);
    ASSERT_TRUE(QDir().mkpath(core::misc::backgroundsFolder()));
    ASSERT_TRUE(QFile::copy(pattern, core::misc::backgroundsFolder() + QStringLiteral("Moved.png")));
    SoftwareCore core;
    VideoSource moved(&core, QStringLiteral(":/backgrounds/Moved.png"));
    EXPECT_EQ(pictureOf(moved.currentSample()), QImage(pattern).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    VideoSource gone(&core, QStringLiteral(":/backgrounds/Nowhere.png"));
    EXPECT_EQ(gone.currentSample(), nullptr);
}

// Files that are no picture or movie, cannot be read or do not decode: never a picture, never a crash, and a
// movie that cannot play gives silence.
TEST(BackgroundVideoSource, UnusableFilesGiveNoPicture)
{
    test_support::TempFolder folder;
    QString const pattern = makePattern(folder, "pattern.png", 160, 90);
    QFile patternFile(pattern);
    ASSERT_TRUE(patternFile.open(QIODevice::ReadOnly));
    QByteArray const png = patternFile.readAll();
    auto write = [&](char const* name, QByteArray const& bytes) {
        QFile file(pathIn(folder, name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) & 0xff);
    ASSERT_TRUE(QDir().mkpath(pathIn(folder, "folder.png")));

    struct Case
    {
        char const* name;
        QString path;
        bool movie;
    };
    Case const cases[] = {
        {"a picture under another suffix", write("notes.txt", png), false},
        {"noise as a picture", write("noise.png", noise), false},
        {"an empty picture", write("empty.jpg", QByteArray()), false},
        {"half a picture", write("half.png", png.left(png.size() / 2)), false},
        {"a missing picture", pathIn(folder, "missing.jpg"), false},
        {"a folder", pathIn(folder, "folder.png"), false},
        {"no path", QString(), false},
        {"noise as a movie", write("noise.mp4", noise), true},
        {"a missing movie", pathIn(folder, "missing.mp4"), true},
    };
    SoftwareCore core;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        VideoSource source(&core, c.path);
        source.setBlurPower(0.028);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(source.currentSample(), nullptr);
            std::vector<float> sound(2 * 882, 0.5f);
            source.readAudio(sound.data(), 882);
            EXPECT_EQ(sound, std::vector<float>(2 * 882, c.movie ? 0.0f : 0.5f));
            std::this_thread::sleep_for(10ms);
        }
    }
}

// The clip plays as its sound is read, which the source reads as silence; at the end its counter starts again.
// A clip without a sound track plays and loops alike.
TEST(BackgroundVideoSource, AClipLoopsSilently)
{
    test_support::TempFolder folder;
    SoftwareCore core;
    for (bool const tone : {true, false}) {
        SCOPED_TRACE(tone ? "with a tone" : "without sound");
        VideoSource source(&core, makeCountingClip(folder, tone));
        EXPECT_EQ(source.currentSample(), nullptr) << "a picture before any sound was read";

        std::vector<int> counters;
        QImage beforeLoop;
        QImage afterLoop;
        bool looped = false;
        auto const end = std::chrono::steady_clock::now() + 20s;
        while (!looped && std::chrono::steady_clock::now() < end) {
            // One picture's worth of sound (1/25 s at 44,100 Hz).
            std::vector<float> sound(2 * 1764, 1.0f);
            source.readAudio(sound.data(), 1764);
            ASSERT_EQ(sound, std::vector<float>(2 * 1764, 0.0f)) << "the clip's tone came through";
            QImage const picture = pictureOf(source.currentSample());
            int const counter = test_support::movie_files::frameNumber(picture);
            if (counter >= 0 && (counters.empty() || counters.back() != counter)) {
                if (!counters.empty() && counter < counters.back()) {
                    looped = true;
                    afterLoop = picture;
                } else {
                    beforeLoop = picture;
                }
                counters.push_back(counter);
            }
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(looped) << "counters seen: " << testing::PrintToString(counters);
        ASSERT_GE(counters.size(), 10u) << "raced through: " << testing::PrintToString(counters);
        EXPECT_GE(counters[counters.size() - 2], 45) << "started again before its end";
        EXPECT_LE(counters.back(), 5) << "did not start again from its beginning";
        if (tone) {
            test_support::keepPicture(beforeLoop, QStringLiteral("background_source_clip_before_loop"));
            test_support::keepPicture(afterLoop, QStringLiteral("background_source_clip_after_loop"));
        }

        // Without reads the clip stands still.
        int const standing = test_support::movie_files::frameNumber(pictureOf(source.currentSample()));
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(test_support::movie_files::frameNumber(pictureOf(source.currentSample())), standing);
    }
}

} // namespace video_source_test

VZ_USE_TEST_MAIN(core_application);
