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
// quarter of each picture its number is drawn in the cells that test_support::movie_files::frameNumber reads.
inline QString makeCountingClip(test_support::TempFolder const& folder, bool tone)
{
    QString const path = pathIn(folder, tone ? "counting.mp4" : "counting_silent.mp4");
    QString const cell = QStringLiteral("st(0,floor(X*20/W));if(eq(ld(0),0)+eq(ld(0),19),255,if(eq(ld(0),1)+eq(ld(0),"
                                        "18),0,255*mod(floor(N/pow(2,17-ld(0))),2)))");
    auto channel = [&](char const* name) {
        return QStringLiteral("%1='if(gte(Y,H*3/8)*lt(Y,H*5/8),%2,%1(X,Y))'").arg(QLatin1String(name), cell);
    };
    QString const band =
        QStringLiteral("format=rgb24,geq=%1:%2:%3,format=yuv420p").arg(channel("r"), channel("g"), channel("b"));
    QStringList arguments{"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2"};
    if (tone)
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << "sine=frequency=440:sample_rate=48000:duration=2";
    arguments << "-vf" << band << "-c:v"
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

inline QImage pictureOf(std::shared_ptr<core::media::IVideoSample> const& sample)
{
    auto const* image = dynamic_cast<core::media::ImageSample const*>(sample.get());
    return image ? image->image() : QImage();
}

} // namespace video_source_fixtures
