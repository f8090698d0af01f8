#pragma once

// Reading back the movies the recorder writes (and what an RTMP server recorded of a broadcast), with ffprobe and
// ffmpeg as the outside peers: what the container and its streams say, the frames' times and brightness, the sound, and
// where flashes and beeps are.

#include <QString>

#include <string>
#include <vector>

namespace test_support::movie {

struct StreamInfo
{
    bool present = false;
    QString codec;
    QString profile;
    int width = 0;
    int height = 0;
    int sampleRate = 0;
    int channels = 0;
    double startTime = 0.0;
    double duration = 0.0;
};

struct MovieInfo
{
    // False, with ffprobe's words in `error`, when ffprobe could not read the file at all.
    bool readable = false;
    QString error;
    QString formatName;
    double duration = 0.0;
    StreamInfo video;
    StreamInfo audio;
};

MovieInfo probe(QString const& path);

struct FrameInfo
{
    double time = 0.0;
    bool key = false;
    // Mean luma, 0 to 255.
    double brightness = 0.0;
};

// Every decoded picture, in presentation order.
std::vector<FrameInfo> frames(QString const& path);

// The sound mixed to one channel at 44100 Hz, the first sample at `startTime` seconds.
struct Sound
{
    std::vector<float> samples;
    double startTime = 0.0;
};
Sound sound(QString const& path);

// What `ffmpeg -v error -i <path> -f null -` prints about the file: empty for a file that decodes clean. Its
// complaints about re-timing a variable frame rate into its own output are left out.
std::string decodeErrors(QString const& path);

// Saves the picture shown at `seconds` as a PNG file.
bool savePicture(QString const& path, double seconds, QString const& pngPath);

// The times where the picture turns bright after being dark, and where the sound starts after silence.
std::vector<double> flashTimes(std::vector<FrameInfo> const& frames);
std::vector<double> beepTimes(Sound const& sound);
// The flashes whose picture before came one usual frame step earlier. Where a picture is missing just before a
// flash (a frame dropped on a loaded machine), the flash may have begun in the missing one, so its time says
// nothing of how picture and sound agree.
std::vector<double> flashTimesAfterWholeFrames(std::vector<FrameInfo> const& frames);

// The largest distance between a flash and the beep nearest to it, in seconds; a large number when either list is
// empty.
double largestFlashBeepDistance(std::vector<double> const& flashes, std::vector<double> const& beeps);

// The longest time between two pictures in a row, in seconds: a gap in the timeline shows here.
double largestTimeStep(std::vector<FrameInfo> const& frames);

// The largest gap in frames between two key frames, and between the last one and the end.
int longestKeyFrameDistance(std::vector<FrameInfo> const& frames);

} // namespace test_support::movie
