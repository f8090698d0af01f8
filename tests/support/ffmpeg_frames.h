#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

namespace test_support {

// One frame converted by ffmpeg's own pixel-format conversion, used as the reference our converters are checked
// against. Frames go in and come out in ffmpeg's rawvideo layout: the planes of the pixel format one after
// another, rows without padding.
struct FfmpegConversion
{
    QSize size;
    QString inputPixelFormat; // ffmpeg's -pix_fmt names: "bgra", "argb", "uyvy422", "nv12", "yuv420p", ...
    QString outputPixelFormat;
    // Placed before the output file, e.g. {"-sws_flags", "accurate_rnd"} or a "-vf" scale filter that names the
    // colour matrix and range of a YUV input.
    QStringList outputOptions;
};

// The ffmpeg program the tests run: $VZ_FFMPEG when it is set, otherwise "ffmpeg" from PATH.
QString ffmpegProgram();

// Runs ffmpeg on one frame and returns the bytes it wrote. Throws std::runtime_error, with ffmpeg's own messages,
// when it cannot be started, fails or writes nothing.
QByteArray convertWithFfmpeg(QByteArray const& frame, FfmpegConversion const& conversion);

// One frame and what to make of it, for convertAllWithFfmpeg.
struct FfmpegJob
{
    QByteArray frame;
    FfmpegConversion conversion;
};

// The jobs in one ffmpeg run: each frame an input of its own, each conversion an output with its own options, so
// that every answer is the very bytes convertWithFfmpeg gives for it, at the cost of one ffmpeg start instead of
// one a job. The answers in the order of the jobs; throws as convertWithFfmpeg does.
std::vector<QByteArray> convertAllWithFfmpeg(std::vector<FfmpegJob> const& jobs);

} // namespace test_support
