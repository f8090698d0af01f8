#pragma once

// What ffprobe and ffmpeg read in a media file the program wrote (a recording, what an RTMP server recorded):
// its streams and format, and the times of the flashes and beeps of a test pattern, to check that picture and
// sound agree. Every call runs the tools to the end and throws std::runtime_error with their messages when they
// fail.

#include <QJsonObject>
#include <QString>

#include <vector>

namespace test_support {

// `ffprobe -show_format -show_streams` as JSON: "format" and "streams".
QJsonObject probeMedia(QString const& path);
// The first stream of that type ("video", "audio"); empty when there is none.
QJsonObject probeStream(QJsonObject const& probe, QString const& type);

struct VideoFrameInfo
{
    double time = 0;  // presentation time, seconds
    bool key = false; // a key frame
    double luma = 0;  // mean brightness, 0 to 255
};
// Every decoded picture of the first video stream, in presentation order.
std::vector<VideoFrameInfo> videoFrames(QString const& path);
// The times, in seconds, of the pictures where the brightness rises above the middle after a dark one.
std::vector<double> flashTimes(std::vector<VideoFrameInfo> const& frames);

// The times, in seconds of the file's timeline, where the sound of the first audio stream starts after at least
// 200 ms of quiet (peaks above 0.1 of full scale).
std::vector<double> beepOnsets(QString const& path);

// The largest distance between each flash and the beep nearest to it; a large number when either list is empty.
double largestFlashBeepDistance(std::vector<double> const& flashes, std::vector<double> const& beeps);

} // namespace test_support
