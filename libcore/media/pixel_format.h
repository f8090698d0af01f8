#pragma once

#include <QString>
#include <QtCore/qcontainerfwd.h>

#include <cstdint>
#include <vector>

namespace core::media {

// The one enumeration by which every frame names its pixel layout. "ARGB32" is the standard 32-bit frame:
// bytes blue, green, red, alpha in memory (a little-endian 0xAARRGGBB word); "ARGB" is the reverse order.
enum class PixelFormat : std::int32_t
{
    Unknown = 0,
    RawData = 1,
    ARGB32_Premultiplied = 2,
    ARGB32 = 3,
    RGB24 = 4,
    RGB32 = 5,
    ARGB = 6,
    RGB555 = 7,
    RGB565 = 8,
    ABGR32 = 9,
    BGRX = 10,
    YUY2 = 11,
    VUY2 = 12,
    I420 = 13,
    YV12 = 14,
    YV16 = 15,
    YVU9 = 16,
    NV12 = 17,
    IYUV = 18,
    AYUV = 19,
    UYVY = 20,
    UYVA = 21,
    YVYU = 22,
    V410 = 23,
    V216 = 24,
    Y41P = 25,
    MJPG = 26,
};

// All functions here are pure and safe to call from any thread; the mapping to and from QImage's formats is in
// pixel_format_qimage.h, so that every frame type need not pull in QImage. The size calculations raise
// std::invalid_argument for negative sizes and for results that do not fit their 32-bit type.
QString formatToString(PixelFormat format);
PixelFormat formatFromString(QString const& name);
std::vector<PixelFormat> const& allFormats();
unsigned bitsPerPixel(PixelFormat format);
// Bytes per row, padded to whole 32-bit words; for the planar 12-bit formats the average over all planes.
unsigned calculateStride(PixelFormat format, unsigned width);
// At least the stride times the height, and never less than the planes of planeLayout take.
unsigned calculateByteCount(int width, int height, PixelFormat format);
bool isValidWidth(PixelFormat format, int width);
bool isPlanar(PixelFormat format);
bool isEqualPixelFormats(PixelFormat lhs, PixelFormat rhs);
std::uint32_t pixelFormatToMacPixelFormat(PixelFormat format);
PixelFormat macPixelFormatToPixelFormat(int code);

// One plane of a planar frame as this system's own pixel buffers lay it out.
struct BufferPlane
{
    unsigned offset = 0;   // from the start of the buffer
    unsigned stride = 0;   // from one row to the next
    unsigned rowBytes = 0; // what the samples of one row take
    unsigned rows = 0;
};

// The planes of a planar format, one after the other with no gap. The 4:2:0 formats (I420, IYUV, YV12, NV12) keep
// one chroma sample for every started pair of columns and rows, so an odd size keeps its last column and row:
// I420 and IYUV have the luma rows width bytes apart, then U, then V, each of (width + 1) / 2 bytes a row and
// (height + 1) / 2 rows; YV12 has V before U. NV12 spaces both its planes by the width rounded up to even, so that
// its interleaved chroma rows fit. YV16 is Y, V, U with the chroma halved across only; UYVA is its 4:2:2 plane at
// the format's stride, then the alpha plane of width bytes a row. Empty for a packed format. Same exceptions as
// calculateByteCount.
std::vector<BufferPlane> planeLayout(PixelFormat format, int width, int height);

namespace UYVA {
// Plane 1 is the alpha plane (one byte per pixel); every other plane has the stride of the format.
int stride(PixelFormat format, int width, int plane);
} // namespace UYVA

enum class Codec : std::int32_t
{
    Unknown = 0,
    H264 = 1,
    JPEG = 3,
    AAC = 4,
    PCMU = 6,
};

QVector<Codec> codecList();
QVector<Codec> videoCodecList();
QVector<Codec> audioCodecList();
bool isVideoCodec(Codec codec);
bool isAudioCodec(Codec codec);
QString codecName(Codec codec);
Codec codecByName(QString const& name);
// Positive when lhs is preferred over rhs.
int comparePriority(Codec lhs, Codec rhs);

// Media error values of capture, recording and the movie and audio readers. Most come from the platform media
// framework's error codes (AVErrorCodeToMediaError); InvalidOutputFilePath is set by the recorder itself and
// Timeout by a camera hub whose connection never answers. The recorder also gives DiskFull, MaximumFileSizeReached,
// NoWritePermission and OutputFolderMissing from the system's error where its file failed. The values 6 to 9 are not
// used.
enum class Error : std::int32_t
{
    NoError = 0,
    OutOfMemory = 1,
    DiskFull = 2,
    DeviceNotConnected = 3,
    DeviceWasDisconnected = 4,
    DeviceInUse = 5,
    InvalidOutputFilePath = 10,
    DecodeFailed = 11,
    InvalidSourceMedia = 12,
    FileFormatNotRecognized = 13,
    FileFailedToParse = 14,
    DecoderNotFound = 15,
    EncoderNotFound = 16,
    MaximumDurationReached = 17,
    MaximumFileSizeReached = 18,
    FileAlreadyExists = 19,
    EncoderTemporarilyUnavailable = 20,
    DecoderTemporarilyUnavailable = 21,
    InvalidOutputFileExtension = 22,
    Timeout = 23,
    NotAuthorizedToUseDevice = 24,
    Unknown = 25,
    // The folder may not be written to: no permission, or a read-only file system.
    NoWritePermission = 26,
    // The folder of the output file does not exist, or a part of its path is not a folder.
    OutputFolderMissing = 27,
};

Error AVErrorCodeToMediaError(int code);

} // namespace core::media
