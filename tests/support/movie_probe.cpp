#include "tests/support/movie_probe.h"

#include "tests/support/background_process.h"
#include "tests/support/temp_folder.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace test_support::movie {

namespace {

constexpr int commandTimeoutMs = 40000;
constexpr int thumbnailSide = 16;
constexpr int soundRate = 44100;

QByteArray readAll(std::string const& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double number(QJsonValue const& value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

} // namespace

MovieInfo probe(QString const& path)
{
    MovieInfo info;
    TempFolder folder;
    std::string const json = folder.str() + "/probe.json";
    std::string log;
    int const status = runCommand({"ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams",
                                   "-o", json, path.toStdString()},
                                  folder.str() + "/ffprobe.log", commandTimeoutMs, &log);
    QJsonObject const root = QJsonDocument::fromJson(readAll(json)).object();
    if (status != 0 || root.isEmpty()) {
        info.error = QString::fromStdString(log);
        return info;
    }
    info.readable = true;
    QJsonObject const format = root.value("format").toObject();
    info.formatName = format.value("format_name").toString();
    info.duration = number(format.value("duration"));
    for (QJsonValue const& value : root.value("streams").toArray()) {
        QJsonObject const stream = value.toObject();
        QString const type = stream.value("codec_type").toString();
        StreamInfo* target = type == "video" ? &info.video : type == "audio" ? &info.audio : nullptr;
        if (!target || target->present) {
            continue;
        }
        target->present = true;
        target->codec = stream.value("codec_name").toString();
        target->profile = stream.value("profile").toString();
        target->width = stream.value("width").toInt();
        target->height = stream.value("height").toInt();
        target->sampleRate = static_cast<int>(number(stream.value("sample_rate")));
        target->channels = stream.value("channels").toInt();
        target->startTime = number(stream.value("start_time"));
        target->duration = number(stream.value("duration"));
    }
    return info;
}

std::vector<FrameInfo> frames(QString const& path)
{
    std::vector<FrameInfo> result;
    TempFolder folder;
    std::string const json = folder.str() + "/frames.json";
    if (runCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                    "frame=key_frame,best_effort_timestamp_time", "-print_format", "json", "-o", json,
                    path.toStdString()},
                   folder.str() + "/ffprobe.log", commandTimeoutMs) != 0) {
        return result;
    }
    for (QJsonValue const& value : QJsonDocument::fromJson(readAll(json)).object().value("frames").toArray()) {
        QJsonObject const frame = value.toObject();
        FrameInfo info;
        info.time = number(frame.value("best_effort_timestamp_time"));
        info.key = frame.value("key_frame").toInt() == 1;
        result.push_back(info);
    }
    // The same pictures, shrunk and grey, in the same order: passthrough keeps ffmpeg from dropping or repeating.
    std::string const raw = folder.str() + "/frames.gray";
    runCommand({"ffmpeg", "-v", "error", "-i", path.toStdString(), "-map", "0:v:0", "-fps_mode", "passthrough", "-vf",
                "scale=16:16,format=gray", "-f", "rawvideo", "-y", raw},
               folder.str() + "/ffmpeg.log", commandTimeoutMs);
    QByteArray const pixels = readAll(raw);
    std::size_t const pictureBytes = thumbnailSide * thumbnailSide;
    std::size_t const count = std::min(result.size(), static_cast<std::size_t>(pixels.size()) / pictureBytes);
    result.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        double sum = 0.0;
        for (std::size_t p = 0; p < pictureBytes; ++p) {
            sum += static_cast<unsigned char>(pixels[static_cast<int>(i * pictureBytes + p)]);
        }
        result[i].brightness = sum / static_cast<double>(pictureBytes);
    }
    std::sort(result.begin(), result.end(), [](FrameInfo const& a, FrameInfo const& b) { return a.time < b.time; });
    return result;
}

Sound sound(QString const& path)
{
    Sound result;
    TempFolder folder;
    std::string const raw = folder.str() + "/sound.f32";
    if (runCommand({"ffmpeg", "-v", "error", "-i", path.toStdString(), "-map", "0:a:0", "-ac", "1", "-ar",
                    std::to_string(soundRate), "-f", "f32le", "-y", raw},
                   folder.str() + "/ffmpeg.log", commandTimeoutMs) != 0) {
        return result;
    }
    QByteArray const bytes = readAll(raw);
    result.samples.resize(static_cast<std::size_t>(bytes.size()) / sizeof(float));
    std::memcpy(result.samples.data(), bytes.constData(), result.samples.size() * sizeof(float));
    result.startTime = probe(path).audio.startTime;
    return result;
}

std::string decodeErrors(QString const& path)
{
    TempFolder folder;
    std::string output;
    int const status = runCommand({"ffmpeg", "-v", "error", "-i", path.toStdString(), "-f", "null", "-"},
                                  folder.str() + "/ffmpeg.log", commandTimeoutMs, &output);
    if (status != 0 && output.empty()) {
        output = "ffmpeg ended with " + std::to_string(status);
    }
    // Pictures are stamped when they come, so a loaded machine gives a variable rate. ffmpeg re-times the decoded
    // pictures onto the rate it guesses for its own output, and says so when two land on one tick: that is its
    // output, not the file, and every picture was decoded.
    std::string decodeOnly;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("non monotonically increasing dts to muxer") == std::string::npos)
            decodeOnly += line + "\n";
    }
    return decodeOnly;
}

bool savePicture(QString const& path, double seconds, QString const& pngPath)
{
    TempFolder folder;
    return runCommand({"ffmpeg", "-v", "error", "-ss", std::to_string(seconds), "-i", path.toStdString(), "-frames:v",
                       "1", "-y", pngPath.toStdString()},
                      folder.str() + "/ffmpeg.log", commandTimeoutMs) == 0 &&
           QFile::exists(pngPath);
}

std::vector<double> flashTimes(std::vector<FrameInfo> const& frames)
{
    std::vector<double> times;
    bool bright = false;
    for (FrameInfo const& frame : frames) {
        bool const now = frame.brightness > 128.0;
        if (now && !bright) {
            times.push_back(frame.time);
        }
        bright = now;
    }
    return times;
}

std::vector<double> flashTimesAfterWholeFrames(std::vector<FrameInfo> const& frames)
{
    if (frames.size() < 3) {
        return {};
    }
    std::vector<double> steps;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        steps.push_back(frames[i].time - frames[i - 1].time);
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    double const usualStep = steps[steps.size() / 2];
    std::vector<double> times;
    for (std::size_t i = 1; i < frames.size(); ++i) {
        bool const flash = frames[i].brightness > 128.0 && frames[i - 1].brightness <= 128.0;
        if (flash && frames[i].time - frames[i - 1].time <= 1.5 * usualStep) {
            times.push_back(frames[i].time);
        }
    }
    return times;
}

std::vector<double> beepTimes(Sound const& sound)
{
    std::vector<double> times;
    // Silence for 100 ms before a loud sample makes an onset; the beep's first half-period is loud enough.
    std::size_t const quietRun = soundRate / 10;
    std::size_t quiet = quietRun;
    for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        if (std::fabs(sound.samples[i]) > 0.1f) {
            if (quiet >= quietRun) {
                times.push_back(sound.startTime + static_cast<double>(i) / soundRate);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return times;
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

double largestTimeStep(std::vector<FrameInfo> const& frames)
{
    double largest = 0;
    for (std::size_t i = 1; i < frames.size(); ++i)
        largest = std::max(largest, frames[i].time - frames[i - 1].time);
    return largest;
}

int longestKeyFrameDistance(std::vector<FrameInfo> const& frames)
{
    int longest = 0;
    int sinceKey = 0;
    bool seenKey = false;
    for (FrameInfo const& frame : frames) {
        if (frame.key) {
            seenKey = true;
            sinceKey = 0;
        }
        ++sinceKey;
        longest = std::max(longest, sinceKey);
    }
    return seenKey ? longest : static_cast<int>(frames.size()) + 1;
}

} // namespace test_support::movie
