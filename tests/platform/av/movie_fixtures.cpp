/*
 * Draws numbered pictures in memory, pipes them raw into an ffmpeg process to make a test movie,
 * and reads decoded pictures and sound back into numbers, corners, brightness and beep times.
 * Frame count, frame times, flashes and the setpts expression follow one timing rule taken from
 * MovieSpec, so they must change together. drawPicture and frameNumber share the band's geometry,
 * drawPicture and markerCorner the marker's size. Making a movie throws std::runtime_error on
 * failure; the measuring functions answer with -1, 0 or an empty list instead.
 */
#include "tests/platform/av/movie_fixtures.h"

#include "tests/platform/av/audio_fixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace test_support::movie_files {

namespace {

// Limits one wait on the process at a time, for written bytes or for its exit; the waits do not
// share a budget.
constexpr int movieTimeoutMs = 60000;
// Must stay bitCount + 4, for two fixed cells on each side of the bits; the indices 18 and 19
// further down are written out and depend on it.
constexpr int cellCount = 20;
constexpr int bitCount = 16;

// A variable that is set but empty counts as unset, and the bare name is then looked up on the
// PATH.
QString ffmpegProgram()
{
    QString const configured = qEnvironmentVariable("VZ_FFMPEG");
    return configured.isEmpty() ? QStringLiteral("ffmpeg") : configured;
}

// Zero and negative rates become 25, so the divisions by this value cannot divide by zero.
int effectiveFps(MovieSpec const& spec)
{
    return spec.fps > 0 ? spec.fps : 25;
}

// Which cells of the band are white for number n.
std::vector<bool> cellsOf(int n)
{
    std::vector<bool> cells(cellCount, false);
    cells[0] = true;
    cells[1] = false;
    for (int bit = 0; bit < bitCount; ++bit) {
        // The highest bit comes first: n = 5 turns cells 15 and 17 white. Only 16 bits fit, so
        // 65536 would read back as 0.
        cells[2 + bit] = ((n >> (bitCount - 1 - bit)) & 1) != 0;
    }
    cells[18] = false;
    cells[19] = true;
    return cells;
}

void drawPicture(QImage& image, MovieSpec const& spec, int n)
{
    int const w = image.width();
    int const h = image.height();
    // At a fixed rate a whole second falls on each multiple of fps. At a variable rate the start
    // time decides: with fps 30 the flashes are pictures 0, 10 and 40.
    bool const flash = spec.flashes && n % effectiveFps(spec) == 0 && !spec.variableRate;
    bool const vfrFlash = spec.flashes && spec.variableRate && frameTimeUs(spec, n) % 1000000 == 0;
    if (flash || vfrFlash) {
        image.fill(qRgb(255, 255, 255));
    } else {
        image.fill(qRgb(128, 128, 128));
        std::vector<bool> const cells = cellsOf(n);
        // Integer division, repeated the same way in frameNumber: a height of 240 gives rows 90 to
        // 149.
        int const top = h * 3 / 8;
        int const bottom = h * 5 / 8;
        // Every row of the band is the same: made once and copied, which for a 4K movie took most of the time of
        // its making.
        std::vector<QRgb> band(std::size_t(std::max(0, w)));
        for (int x = 0; x < w; ++x) {
            // With w = 320 a cell is 16 pixels wide, so x = 15 is in cell 0 and x = 16 in cell 1.
            int const cell = std::min(cellCount - 1, x * cellCount / w);
            band[std::size_t(x)] = cells[cell] ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        }
        for (int y = top; y < bottom; ++y)
            std::memcpy(image.scanLine(y), band.data(), band.size() * sizeof(QRgb));
    }
    // Drawn last, so flash pictures carry the marker too. At 320x240 it is 40 pixels a side and
    // ends well above the band, which starts at row 90.
    if (spec.cornerMarker) {
        int const side = std::max(2, std::min(w, h) / 6);
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < side; ++x) {
                row[x] = qRgb(255, 0, 0);
            }
        }
    }
}

// The mean of one channel-free brightness over a rectangle, from its middle half both ways (edges blur).
double regionBrightness(QImage const& image, int x0, int y0, int x1, int y1)
{
    // A cell from 0 to 16 is measured from 4 to 12. Below 4 pixels the margin rounds to 0 and the
    // whole side is used.
    int const mx = (x1 - x0) / 4;
    int const my = (y1 - y0) / 4;
    x0 += mx;
    x1 -= mx;
    y0 += my;
    y1 -= my;
    // No real brightness is negative, so -1 marks an empty rectangle, and frameNumber takes it as
    // unreadable.
    if (x1 <= x0 || y1 <= y0) {
        return -1;
    }
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = x0; x < x1; ++x) {
            sum += qGray(row[x]);
        }
    }
    return sum / (double(x1 - x0) * double(y1 - y0));
}

// Callers reinterpret scan lines as QRgb, which holds only for 32-bit pixels. The formats named
// here pass through without a copy of the pixels.
QImage asRgb32(QImage const& image)
{
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32 ||
        image.format() == QImage::Format_ARGB32_Premultiplied) {
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

QString audioCodecFor(QString const& path)
{
    return path.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive) ? QStringLiteral("pcm_s16le")
                                                                     : QStringLiteral("aac");
}

// Only H264 and Mpeg4 use keyInterval; the other two code each picture by itself, so every picture
// is a key frame.
QStringList videoCodecArguments(MovieSpec const& spec, int keyInterval)
{
    switch (spec.codec) {
    case Codec::H264:
        // An equal minimum and maximum distance with scene cut detection off puts key frames at
        // exact multiples of keyInterval, even where a flash changes the whole picture. Without
        // B-frames the pictures are stored in the order they are shown.
        return {"-c:v",
                "libx264",
                "-preset",
                "ultrafast",
                "-crf",
                "18",
                "-pix_fmt",
                "yuv420p",
                "-g",
                QString::number(keyInterval),
                "-keyint_min",
                QString::number(keyInterval),
                "-sc_threshold",
                "0",
                "-bf",
                "0"};
    case Codec::Mpeg4:
        return {"-c:v", "mpeg4", "-q:v", "3", "-pix_fmt", "yuv420p", "-g", QString::number(keyInterval)};
    case Codec::Mjpeg:
        return {"-c:v", "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj422p"};
    case Codec::ProRes:
        return {"-c:v", "prores_ks", "-profile:v", "0", "-pix_fmt", "yuv422p10le"};
    }
    return {};
}

void putBigEndian(char* at, std::uint32_t value)
{
    at[0] = char(value >> 24);
    at[1] = char(value >> 16);
    at[2] = char(value >> 8);
    at[3] = char(value);
}

// Reads through unsigned char because plain char may be signed: a byte of 0x80 would otherwise
// widen with all its upper bits set.
std::uint32_t bigEndian(char const* at)
{
    auto const* u = reinterpret_cast<unsigned char const*>(at);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | u[3];
}

// Debian's ffmpeg 5.1 drops the "rotate" metadata when it writes a QuickTime file, so the display matrix of the
// picture track (the track header with a width) is written into the file here, as a camera would write it.
void writeDisplayMatrix(QString const& path, int degrees)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw std::runtime_error("Cannot open " + path.toStdString());
    }
    QByteArray bytes = file.readAll();
    double const radians = degrees * M_PI / 180.0;
    // 16.16 fixed point: 1.0 becomes 65536. The step through int32 keeps negative values in two's
    // complement, so -1.0 is stored as 0xFFFF0000.
    auto const fixed = [](double value) { return std::uint32_t(std::int32_t(std::lround(value * 65536.0))); };
    std::int32_t const cosine = std::int32_t(fixed(std::cos(radians)));
    std::int32_t const sine = std::int32_t(fixed(std::sin(radians)));
    bool written = false;
    // Four size bytes stand before the type, hence at >= 4, which also ends the loop when indexOf
    // returns -1. All matches are visited, so each picture track gets the matrix.
    for (int at = bytes.indexOf("tkhd"); at >= 4; at = bytes.indexOf("tkhd", at + 4)) {
        int const version = std::uint8_t(bytes[at + 4]);
        // Counted from the first letter of the type. Version 1 stores two times and the duration
        // in 64 bits instead of 32, which moves the matrix on by 12 bytes.
        int const matrix = at + (version == 1 ? 56 : 44);
        // The matrix takes 36 bytes, and the width and height after it 4 each; a match without
        // that much room behind it is passed over.
        if (matrix + 44 > bytes.size()) {
            continue;
        }
        if (bigEndian(bytes.constData() + matrix + 36) == 0) {
            continue; // a sound track
        }
        char* m = bytes.data() + matrix;
        // Only the four turning entries change; the other five keep what the file had. For 90
        // degrees they become 0, 1, -1, 0.
        putBigEndian(m + 0, std::uint32_t(cosine));
        putBigEndian(m + 4, std::uint32_t(sine));
        putBigEndian(m + 12, std::uint32_t(-sine));
        putBigEndian(m + 16, std::uint32_t(cosine));
        written = true;
    }
    // Reached for a container without track headers of this kind, such as mkv; the movie itself is
    // already on disk by then.
    if (!written) {
        throw std::runtime_error("No picture track header in " + path.toStdString());
    }
    // Bytes were replaced in place and the length is unchanged, so the rewrite leaves no old tail
    // and offsets stored in the file still hold.
    file.seek(0);
    file.write(bytes);
}

} // namespace

// At a variable rate the first second counts 10 pictures and only the rest uses fps: 2 s at 30
// gives 10 + 30 = 40, and 0.5 s gives 5.
int frameCount(MovieSpec const& spec)
{
    if (spec.variableRate) {
        double const rest = std::max(0.0, spec.seconds - 1.0);
        int const first = int(std::lround(std::min(1.0, spec.seconds) * 10));
        return first + int(std::lround(rest * effectiveFps(spec)));
    }
    return int(std::lround(spec.seconds * effectiveFps(spec)));
}

// Multiplies in 64 bits before dividing, so rounding does not add up over the movie: at 30 a
// second picture 1 starts at 33333 and picture 30 at exactly 1000000.
std::int64_t frameTimeUs(MovieSpec const& spec, int n)
{
    if (spec.variableRate) {
        if (n < 10) {
            return std::int64_t(n) * 100000;
        }
        return 1000000 + (std::int64_t(n - 10) * 1000000) / effectiveFps(spec);
    }
    return (std::int64_t(n) * 1000000) / effectiveFps(spec);
}

// Stops at the first later picture, which relies on start times rising with n. At 25 a second,
// 79999 gives picture 1 and 80000 picture 2. Times before the start give 0, times past the end the
// last picture.
int frameAt(MovieSpec const& spec, std::int64_t timeUs)
{
    int const count = frameCount(spec);
    int found = 0;
    for (int n = 0; n < count; ++n) {
        if (frameTimeUs(spec, n) <= timeUs) {
            found = n;
        } else {
            break;
        }
    }
    return found;
}

// Builds the whole command line first, then feeds the pictures one by one, closes the pipe and
// waits for the exit. The turn is written last, since it edits the finished file.
void makeNumberedMovie(QString const& path, MovieSpec const& spec)
{
    int const fps = effectiveFps(spec);
    // Counted in pictures, not in time: at a variable rate with fps 30 the second key frame is
    // picture 30, at about 1.67 s.
    int const keyInterval = spec.keyInterval > 0 ? spec.keyInterval : fps;
    int const frames = frameCount(spec);
    // For a variable rate the pictures go in at 30 a second and their times are rewritten.
    int const inputRate = spec.variableRate ? std::max(30, fps) : fps;

    // The bgra layout matches the bytes of a Format_ARGB32 image on a little-endian machine. The
    // size and rate have to be given because raw video has no header.
    QStringList arguments{"-hide_banner", "-loglevel",
                          "error",        "-y",
                          "-f",           "rawvideo",
                          "-pix_fmt",     "bgra",
                          "-s",           QStringLiteral("%1x%2").arg(spec.width).arg(spec.height),
                          "-r",           QString::number(inputRate),
                          "-i",           "-"};
    if (spec.audio != Audio::None) {
        // Commas inside the expression are escaped, since a bare comma separates filters. The
        // single expression is repeated for all channels of the layout.
        QString const expression = spec.audio == Audio::Tone
                                       ? QStringLiteral("0.5*sin(2*PI*440*t)")
                                       : QStringLiteral("if(lt(mod(t\\,1)\\,0.04)\\,0.5*sin(2*PI*1000*t)\\,0)");
        // Channel counts other than 1 and 6 become stereo.
        QString const layout = spec.audioChannels == 1   ? QStringLiteral("mono")
                               : spec.audioChannels == 6 ? QStringLiteral("5.1")
                                                         : QStringLiteral("stereo");
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << QStringLiteral("aevalsrc=exprs=%1:c=%2:s=%3:d=%4")
                         .arg(expression, layout)
                         .arg(spec.audioRate)
                         .arg(spec.seconds);
    }
    // The same rule as frameTimeUs, in seconds: with fps 30, N = 10 gives 1 and N = 13 gives 1.1.
    // The vfr mode keeps ffmpeg from repeating or dropping pictures to even out the rate.
    if (spec.variableRate) {
        arguments << "-vf" << QStringLiteral("setpts='if(lt(N\\,10)\\,N*0.1\\,1+(N-10)/%1)/TB'").arg(fps) << "-fps_mode"
                  << "vfr";
    }
    arguments << "-map"
              << "0:v";
    if (spec.audio != Audio::None) {
        arguments << "-map"
                  << "1:a"
                  << "-c:a" << audioCodecFor(path);
    }
    arguments << videoCodecArguments(spec, keyInterval);
    arguments << path;

    QProcess process;
    // Keeps ffmpeg's messages apart, so that the exception below can quote them.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(ffmpegProgram(), arguments);
    if (!process.waitForStarted()) {
        throw std::runtime_error("Cannot start ffmpeg");
    }
    QImage image(spec.width, spec.height, QImage::Format_ARGB32);
    for (int n = 0; n < frames; ++n) {
        drawPicture(image, spec, n);
        auto const* bits = reinterpret_cast<char const*>(image.constBits());
        // Rows of a 32-bit QImage are never padded, so the picture goes in one piece.
        process.write(bits, image.sizeInBytes());
        // Empties the buffer before the next picture is drawn; otherwise QProcess would hold the
        // unsent movie in memory, at 307200 bytes a picture for 320x240.
        while (process.bytesToWrite() > 0) {
            if (!process.waitForBytesWritten(movieTimeoutMs)) {
                break;
            }
        }
        // An early exit only ends the feeding; the exit code check below reports it together with
        // ffmpeg's own message.
        if (process.state() != QProcess::Running) {
            break;
        }
    }
    // The end of its input tells ffmpeg to write out the rest and exit; with the pipe open it
    // would wait for more pictures.
    process.closeWriteChannel();
    if (!process.waitForFinished(movieTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("ffmpeg did not finish making " + path.toStdString());
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw std::runtime_error("ffmpeg failed making " + path.toStdString() + ": " +
                                 arguments.join(' ').toStdString() + "\n" +
                                 process.readAllStandardError().toStdString());
    }
    if (spec.rotate % 360 != 0) {
        writeDisplayMatrix(path, spec.rotate);
    }
}

// Reverses cellsOf: measures each cell, checks the four fixed ones and shifts the other 16 into
// the number.
int frameNumber(QImage const& source)
{
    // Needs at least 2 pixels a cell, and a height of 8 leaves the band two rows (3 and 4).
    if (source.isNull() || source.width() < cellCount * 2 || source.height() < 8) {
        return -1;
    }
    QImage const image = asRgb32(source);
    int const w = image.width();
    int const h = image.height();
    int const top = h * 3 / 8;
    int const bottom = h * 5 / 8;
    int number = 0;
    for (int cell = 0; cell < cellCount; ++cell) {
        int const x0 = cell * w / cellCount;
        int const x1 = (cell + 1) * w / cellCount;
        double const value = regionBrightness(image, x0, top, x1, bottom);
        bool white = false;
        // Values from 80 to 176 count as neither colour, so plain mid grey at 128, or a cell
        // blurred into its neighbour, rejects the picture instead of giving a wrong number.
        if (value > 176) {
            white = true;
        } else if (value < 80 && value >= 0) {
            white = false;
        } else {
            return -1;
        }
        bool const expected = cell == 0 || cell == 19;
        // A white picture fails at cell 1 and a black one at cell 0.
        if ((cell < 2 || cell >= 18) && white != expected) {
            return -1;
        }
        if (cell >= 2 && cell < 18) {
            number = (number << 1) | (white ? 1 : 0);
        }
    }
    return number;
}

// Corners are numbered clockwise, so each quarter turn clockwise adds one to a marker that began
// top-left.
int markerCorner(QImage const& source)
{
    if (source.isNull()) {
        return -1;
    }
    QImage const image = asRgb32(source);
    int const w = image.width();
    int const h = image.height();
    // The same formula as in drawPicture, so the points fall in the middle of the square: at
    // 320x240 the first is (20, 20).
    int const side = std::max(2, std::min(w, h) / 6);
    // Points well inside each corner's square.
    int const in = side / 2;
    QPoint const points[] = {{in, in}, {w - 1 - in, in}, {w - 1 - in, h - 1 - in}, {in, h - 1 - in}};
    int found = -1;
    for (int corner = 0; corner < 4; ++corner) {
        QRgb const pixel = image.pixel(points[corner]);
        bool const red = qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
        if (red) {
            // A second red corner means the red is not the marker; a picture red all over gives
            // -1.
            if (found >= 0) {
                return -1;
            }
            found = corner;
        }
    }
    return found;
}

double meanBrightness(QImage const& source)
{
    if (source.isNull()) {
        return 0;
    }
    QImage const image = asRgb32(source);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        auto const* row = reinterpret_cast<QRgb const*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            sum += qGray(row[x]);
        }
    }
    return sum / (double(image.width()) * image.height());
}

// A numbered picture stays below the limit: three quarters at 128 and a band of pure white would
// average about 160. A null picture measures 0 and is no flash.
bool isFlash(QImage const& image)
{
    return meanBrightness(image) > 220;
}

void makeServedMovie(QString const& path, MovieSpec const& spec)
{
    // The side file ends in .mp4 whatever `path` is called, so the first pass gives an MP4 with
    // AAC sound. The second pass copies the streams without encoding again, which keeps the
    // pictures as they were.
    QString const made = path + QStringLiteral(".unmoved.mp4");
    makeNumberedMovie(made, spec);
    test_support::audio_files::make(path, {"-i", made, "-c", "copy", "-movflags", "+faststart"});
    QFile::remove(made);
}

QString makeHls(QString const& folder, QString const& source, double segmentSeconds)
{
    // Creates missing parents too, and succeeds when the folder is already there.
    QDir().mkpath(folder);
    QString const playlist = QDir(folder).filePath(QStringLiteral("index.m3u8"));
    test_support::audio_files::make(playlist,
                                    {"-i", source, "-c", "copy", "-f", "hls", "-hls_time",
                                     QString::number(segmentSeconds), "-hls_playlist_type", "vod",
                                     "-hls_segment_filename", QDir(folder).filePath(QStringLiteral("segment%03d.ts"))});
    return playlist;
}

void writeY4mHeader(QString const& path, int width, int height, int payloadBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw std::runtime_error("Cannot write " + path.toStdString());
    }
    QByteArray bytes =
        QStringLiteral("YUV4MPEG2 W%1 H%2 F25:1 Ip A1:1 C420jpeg\nFRAME\n").arg(width).arg(height).toLatin1();
    // A negative count writes no payload. For scale, a full 4:2:0 picture of 320x240 takes 115200
    // bytes.
    bytes.append(QByteArray(std::max(0, payloadBytes), char(0x80)));
    file.write(bytes);
}

std::vector<double> beepOnsets(std::vector<float> const& samples, unsigned int channels, unsigned int rate,
                               float threshold, double silenceSeconds)
{
    std::vector<double> onsets;
    if (channels == 0 || rate == 0) {
        return onsets;
    }
    // Samples left over from an incomplete last frame are ignored.
    std::size_t const frames = samples.size() / channels;
    std::size_t const silenceFrames = std::size_t(silenceSeconds * rate);
    // The start counts as silence: a beep in the very first sample is an onset.
    std::size_t quiet = silenceFrames;
    for (std::size_t f = 0; f < frames; ++f) {
        bool loud = false;
        for (unsigned int c = 0; c < channels; ++c) {
            if (std::fabs(samples[f * channels + c]) > threshold) {
                loud = true;
            }
        }
        if (loud) {
            // A sine dips below the threshold at each zero crossing, but those gaps are far
            // shorter than silenceFrames (4800 at 48 kHz and 0.1 s), so one beep gives one onset.
            if (quiet >= silenceFrames) {
                onsets.push_back(double(f) / rate);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

// Onsets start at 0, so -1 cannot be mistaken for one.
double firstBeepOnset(std::vector<float> const& samples, unsigned int channels, unsigned int rate, float threshold)
{
    std::vector<double> const onsets = beepOnsets(samples, channels, rate, threshold);
    return onsets.empty() ? -1.0 : onsets.front();
}

} // namespace test_support::movie_files
