#pragma once

// The files and the engine the tests of the background video source share: still pictures and counting clips made
// by ffmpeg, and a software engine whose context makes the pictures' samples.

#include "libcore/media/image_sample.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/platform/av/audio_fixtures.h"
#include "tests/support/neutral_core.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

namespace video_source_fixtures {

// The engine as the source sees it: software rendering, with a context whose factory makes the picture's sample.
class SoftwareCore : public test_support::NeutralCore
{
public:
    core::video::render::IContext* uiContext() const override { return &m_context; }

private:
    mutable core::video::render::CpuContext m_context;
};

inline QString pathIn(test_support::TempFolder const& folder, char const* name)
{
    return QString::fromStdString((folder.path() / name).string());
}

// One frame of ffmpeg's test pattern.
inline QString makePattern(test_support::TempFolder const& folder, char const* name, int width, int height)
{
    QString const path = pathIn(folder, name);
    test_support::audio_files::make(
        path, {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1x%2").arg(width).arg(height), "-frames:v", "1"});
    return path;
}

// Black on the left half, white on the right.
inline QString makeEdge(test_support::TempFolder const& folder, char const* name, int width, int height)
{
    QString const path = pathIn(folder, name);
    test_support::audio_files::make(
        path,
        {"-f", "lavfi", "-i", QStringLiteral("color=c=black:size=%1x%2").arg(width).arg(height), "-vf",
         QStringLiteral("drawbox=x=%1:y=0:w=%1:h=%2:color=white:t=fill").arg(width / 2).arg(height), "-frames:v", "1"});
    return path;
}

// 2 s at 25 pictures a second of the test pattern, with a 440 Hz tone or without a sound track. Across the middle
// quarter of each picture its number is drawn in the cells that test_support::movie_files::frameNumber reads: 20
// black or white cells across, the outer two white, the next two black and the 16 between the number's bits, the
// highest first. The band is worked out on a picture one pixel per cell and stretched over the pattern, so that
// ffmpeg evaluates the cells' expression 20 times a picture rather than for each of the pattern's pixels (which took
// seconds of processor time a clip; the pictures come out the same).
inline QString makeCountingClip(test_support::TempFolder const& folder, bool tone)
{
    QString const path = pathIn(folder, tone ? "counting.mp4" : "counting_silent.mp4");
    QString const cell =
        QStringLiteral("if(eq(X,0)+eq(X,19),255,if(eq(X,1)+eq(X,18),0,255*mod(floor(N/pow(2,17-X)),2)))");
    QString const graph = QStringLiteral("[0:v]format=rgb24[pattern];"
                                         "color=c=black:size=20x1:rate=25:duration=2,format=gray,geq=lum='%1',"
                                         "scale=320:60:flags=neighbor,format=rgb24[band];"
                                         "[pattern][band]overlay=x=0:y=90:format=rgb,format=yuv420p")
                              .arg(cell);
    QStringList arguments{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
    if (tone)
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << "sine=frequency=440:sample_rate=48000:duration=2";
    arguments << "-filter_complex" << graph << "-c:v"
              << "libx264"
              << "-g"
              << "25";
    if (tone)
        arguments << "-c:a"
                  << "aac"
                  << "-ac"
                  << "2"
                  << "-shortest";
    test_support::audio_files::make(path, arguments);
    return path;
}

// The counting clip made once per program into a folder that lives as long as the program, for tests that only
// read it.
inline QString countingClip(bool tone)
{
    static test_support::TempFolder const folder;
    if (tone) {
        static QString const withTone = makeCountingClip(folder, true);
        return withTone;
    }
    static QString const silent = makeCountingClip(folder, false);
    return silent;
}

inline QImage pictureOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    return image ? image->image() : QImage();
}

} // namespace video_source_fixtures
