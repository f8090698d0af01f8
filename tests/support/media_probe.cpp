#include "tests/support/media_probe.h"

#include "tests/support/ffmpeg_frames.h"
#include "tests/support/test_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace test_support {

namespace {

QJsonObject parseJson(QByteArray const& text)
{
    QJsonParseError error{};
    QJsonDocument const document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("ffprobe printed no JSON: " + text.left(500).toStdString());
    return document.object();
}

// 8x8 grey pictures are enough for a brightness.
constexpr int kSide = 8;

} // namespace

QJsonObject probeMedia(QString const& path)
{
    return parseJson(
        runProgram(QStringLiteral("ffprobe"), {"-v", "error", "-show_format", "-show_streams", "-of", "json", path}));
}

QJsonObject probeStream(QJsonObject const& probe, QString const& type)
{
    for (QJsonValue const& stream : probe.value("streams").toArray())
        if (stream.toObject().value("codec_type").toString() == type)
            return stream.toObject();
    return {};
}

std::vector<VideoFrameInfo> videoFrames(QString const& path)
{
    QJsonObject const frames = parseJson(runProgram(
        QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "frame=pts_time,best_effort_timestamp_time,key_frame", "-of", "json", path}));
    std::vector<VideoFrameInfo> result;
    for (QJsonValue const& value : frames.value("frames").toArray()) {
        QJsonObject const frame = value.toObject();
        VideoFrameInfo info;
        QString time = frame.value("pts_time").toString();
        if (time.isEmpty())
            time = frame.value("best_effort_timestamp_time").toString();
        info.time = time.toDouble();
        info.key = frame.value("key_frame").toInt() == 1;
        result.push_back(info);
    }
    QByteArray const pixels =
        runProgram(ffmpegProgram(), {"-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                                     QStringLiteral("scale=%1:%1,format=gray").arg(kSide), "-f", "rawvideo", "-"});
    std::size_t const count = std::min(result.size(), static_cast<std::size_t>(pixels.size() / (kSide * kSide)));
    result.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0;
        for (int p = 0; p < kSide * kSide; ++p)
            sum += static_cast<unsigned char>(pixels[static_cast<int>(i) * kSide * kSide + p]);
        result[i].luma = sum / (kSide * kSide);
    }
    return result;
}

std::vector<double> flashTimes(std::vector<VideoFrameInfo> const& frames)
{
    std::vector<double> times;
    for (std::size_t i = 1; i < frames.size(); ++i)
        if (frames[i].luma > 128 && frames[i - 1].luma <= 128)
            times.push_back(frames[i].time);
    return times;
}

std::vector<double> beepOnsets(QString const& path)
{
    QJsonObject const audio = probeStream(probeMedia(path), "audio");
    if (audio.isEmpty())
        return {};
    double const start = audio.value("start_time").toString().toDouble();
    constexpr int kRate = 44100;
    QByteArray const raw = runProgram(ffmpegProgram(), {"-v", "error", "-i", path, "-map", "0:a:0", "-ac", "1", "-ar",
                                                        QString::number(kRate), "-f", "f32le", "-"});
    std::size_t const count = static_cast<std::size_t>(raw.size()) / sizeof(float);
    std::vector<float> samples(count);
    std::memcpy(samples.data(), raw.constData(), count * sizeof(float));
    std::vector<double> onsets;
    // A beep at the very start counts as well.
    std::size_t quiet = kRate / 5;
    for (std::size_t i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) > 0.1f) {
            if (quiet >= kRate / 5)
                onsets.push_back(start + static_cast<double>(i) / kRate);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

double largestFlashBeepDistance(std::vector<double> const& flashes, std::vector<double> const& beeps)
{
    if (flashes.empty() || beeps.empty())
        return std::numeric_limits<double>::max();
    double largest = 0;
    for (double const flash : flashes) {
        double nearest = std::numeric_limits<double>::max();
        for (double const beep : beeps)
            nearest = std::min(nearest, std::fabs(beep - flash));
        largest = std::max(largest, nearest);
    }
    return largest;
}

} // namespace test_support
