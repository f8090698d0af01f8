#pragma once

// Movies made by ffmpeg for the tests of the movie readers, players and sources, and the measurements taken of
// what they decode: every picture carries its number, so a test can tell which picture it got.
//
// A numbered picture is mid grey with a band across its middle (the rows from 3/8 to 5/8 of the height) cut into
// 20 equal cells: white, black, then the number's 16 bits from the highest (white for 1), then black, white. The
// cells stay readable after H.264 and after scaling the picture down to a quarter of its size.

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace test_support::movie_files {

enum class Audio
{
    None,
    // A 440 Hz sine, half of full scale, in every channel.
    Tone,
    // Silence with a 1 kHz beep of 40 ms, half of full scale, at the start of every whole second.
    Beeps,
};

enum class Codec
{
    H264,   // libx264, yuv420p
    Mpeg4,  // mpeg4 part 2, yuv420p
    Mjpeg,  // motion JPEG, yuvj422p
    ProRes, // prores_ks, yuv422p10le (a source layout that goes through swscale)
};

struct MovieSpec
{
    int width = 320;
    int height = 240;
    int fps = 25;
    double seconds = 2.0;
    // Frames from one key frame to the next; 0 for one a second (fps).
    int keyInterval = 0;
    Audio audio = Audio::None;
    int audioRate = 48000;
    int audioChannels = 2;
    Codec codec = Codec::H264;
    // A red square (a sixth of the shorter side) in the top-left corner of every picture, for rotation checks.
    bool cornerMarker = false;
    // The display matrix of the picture track (0, 90, 180 or 270: the turn a player applies clockwise), as
    // `-metadata:s:v rotate=` would give it; mp4 and mov only (written into the track header: Debian's ffmpeg 5.1
    // drops that metadata).
    int rotate = 0;
    // The pictures at each whole second (frame 0, fps, 2 fps, ...) are all white, with no number in them.
    bool flashes = false;
    // 10 pictures a second for the first second, then `fps` (30 by default for this) pictures a second.
    bool variableRate = false;
};

// Writes the movie to `path`; the container follows the name's extension (mp4, mov, mkv, avi, ...). Throws
// std::runtime_error with ffmpeg's messages when ffmpeg fails or takes longer than 60 s.
void makeNumberedMovie(QString const& path, MovieSpec const& spec = {});
// The same as an MP4 whose index comes first, as a web server streams it (ffmpeg's "+faststart").
void makeServedMovie(QString const& path, MovieSpec const& spec = {});

// How many pictures the movie has, and when picture `n` starts, in microseconds.
int frameCount(MovieSpec const& spec);
std::int64_t frameTimeUs(MovieSpec const& spec, int n);
// The picture showing at `timeUs` (the last one starting at or before it).
int frameAt(MovieSpec const& spec, std::int64_t timeUs);

// The number a picture carries (BGRA / ARGB32 / RGB32 image, any size from a quarter of the movie's up), or -1
// when the band does not read: a flash, a rotated or foreign picture.
int frameNumber(QImage const& image);

// Which corner holds the red marker: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; -1 when none does.
// A picture turned a quarter clockwise has it top-right.
int markerCorner(QImage const& image);

// Mean brightness of a picture, 0 to 255, and whether it is a flash picture (nearly all white).
double meanBrightness(QImage const& image);
bool isFlash(QImage const& image);

// HLS of a movie: `folder`/index.m3u8 (a finished playlist, `-hls_playlist_type vod`) and its segments of about
// `segmentSeconds`, copied from `source` without decoding (so its key frames should be at most that far apart).
// Returns the playlist's path.
QString makeHls(QString const& folder, QString const& source, double segmentSeconds = 1.0);

// A YUV4MPEG2 file that claims a picture of `width` x `height` ("YUV4MPEG2 W<w> H<h> F25:1 Ip A1:1 C420jpeg\n"),
// one "FRAME\n" and `payloadBytes` bytes: far fewer than the picture would take.
void writeY4mHeader(QString const& path, int width, int height, int payloadBytes = 64);

// Beeps in interleaved float samples (-1 to 1): the times in seconds at which the sound rises above `threshold`
// after at least `silenceSeconds` below it (any channel), measured from the first sample.
std::vector<double> beepOnsets(std::vector<float> const& samples, unsigned int channels, unsigned int rate,
                               float threshold = 0.1f, double silenceSeconds = 0.1);
// The first of them; -1 when there is none.
double firstBeepOnset(std::vector<float> const& samples, unsigned int channels, unsigned int rate,
                      float threshold = 0.1f);

} // namespace test_support::movie_files
