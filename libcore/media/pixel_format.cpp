/*
 * Answers questions about engine pixel formats, codecs and media error codes without keeping any
 * state that changes. Most format queries read one row of a constant table through a range-checked
 * lookup, so a value outside the table gets a neutral answer rather than a bad read. Sizes build
 * on each other: the bit depth gives the stride, and the stride together with the plane layout
 * gives the byte count. That arithmetic runs in 64 bits and is narrowed through a check, so
 * oversized frames throw std::invalid_argument instead of wrapping. Codec ranking follows from the
 * order of the codec lists.
 */
#include "libcore/media/pixel_format.h"
#include "libcore/media/pixel_format_qimage.h"

#include <QImage>
#include <QVector>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace core::media {

namespace {

// The platform names its pixel layouts by four characters packed big-endian into one 32-bit word.
constexpr std::uint32_t fourCharCode(char const (&code)[5])
{
    // Each character passes through uint8_t first, because a negative char would sign-extend and
    // overwrite the higher bytes. "BGRA" gives 0x42475241.
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
           (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

constexpr std::uint32_t kCode32BGRA = fourCharCode("BGRA");
constexpr std::uint32_t kCode32ARGB = 32; // the one layout the platform numbers instead of naming
constexpr std::uint32_t kCode24BGR = fourCharCode("24BG");
constexpr std::uint32_t kCode16LE555 = fourCharCode("L555");
constexpr std::uint32_t kCode16LE565 = fourCharCode("L565");
constexpr std::uint32_t kCode32ABGR = fourCharCode("ABGR");
constexpr std::uint32_t kCodeYuvs = fourCharCode("yuvs");
constexpr std::uint32_t kCode2vuy = fourCharCode("2vuy");
constexpr std::uint32_t kCodeY420 = fourCharCode("y420");
constexpr std::uint32_t kCode420v = fourCharCode("420v");
constexpr std::uint32_t kCodeA2vy = fourCharCode("a2vy");
constexpr std::uint32_t kCodeJpegOpenDML = fourCharCode("dmb1");
constexpr std::uint32_t kCodeJpeg = fourCharCode("jpeg");

// One row of facts about a format. Zero bits, Format_Invalid and a zero platform code each mean
// that the format has no such value.
struct FormatInfo
{
    char const* name;
    // For planar formats this is the average over the planes: I420 has 8 bits of luma and 2 + 2 of
    // chroma, hence 12. UYVA's 16 leaves out its alpha plane, which calculateByteCount adds
    // separately.
    unsigned bitsPerPixel;
    bool planar;
    QImage::Format imageFormat;
    std::uint32_t platformCode;
};

// Must match both the number of rows and the enum's range. A count larger than the rows would
// leave zeroed entries with null names, and allFormats would hand them out.
constexpr int kFormatCount = 27;

// Indexed by the numeric value of PixelFormat.
constexpr std::array<FormatInfo, kFormatCount> kFormats{{
    {"Unknown", 0, false, QImage::Format_Invalid, 0},
    {"Raw data", 8, false, QImage::Format_Invalid, 0},
    {"ARGB32 Premultiplied", 32, false, QImage::Format_ARGB32_Premultiplied, kCode32BGRA},
    {"ARGB32", 32, false, QImage::Format_ARGB32, kCode32BGRA},
    {"RGB24", 24, false, QImage::Format_RGB888, kCode24BGR},
    {"RGB32", 32, false, QImage::Format_RGB32, kCode32BGRA},
    {"ARGB", 32, false, QImage::Format_Invalid, kCode32ARGB},
    {"RGB555", 16, false, QImage::Format_Invalid, kCode16LE555},
    {"RGB565", 16, false, QImage::Format_Invalid, kCode16LE565},
    {"ABGR32", 32, false, QImage::Format_Invalid, kCode32ABGR},
    {"BGRX", 32, false, QImage::Format_Invalid, 0},
    {"YUY2", 16, false, QImage::Format_Invalid, kCodeYuvs},
    {"VUY2", 16, false, QImage::Format_Invalid, kCode2vuy},
    {"I420", 12, true, QImage::Format_Invalid, kCodeY420},
    {"YV12", 12, true, QImage::Format_Invalid, 0},
    {"YV16", 16, true, QImage::Format_Invalid, kCode2vuy},
    {"YVU9", 0, false, QImage::Format_Invalid, 0},
    {"NV12", 12, true, QImage::Format_Invalid, kCode420v},
    {"IYUV", 12, true, QImage::Format_Invalid, kCodeY420},
    {"AYUV", 0, false, QImage::Format_Invalid, 0},
    {"UYVY", 16, false, QImage::Format_Invalid, kCode2vuy},
    {"UYVA", 16, true, QImage::Format_Invalid, kCodeA2vy},
    {"YVYU", 16, false, QImage::Format_Invalid, 0},
    {"V410", 0, false, QImage::Format_Invalid, 0},
    {"V216", 0, false, QImage::Format_Invalid, 0},
    {"Y41P", 0, false, QImage::Format_Invalid, 0},
    {"MJPG", 0, false, QImage::Format_Invalid, kCodeJpegOpenDML},
}};

// Null for a value outside the table, such as a number cast to the enum; callers check for it
// unless the format came from allFormats.
FormatInfo const* infoOf(PixelFormat format)
{
    auto const index = static_cast<std::int32_t>(format);
    if (index < 0 || index >= kFormatCount) {
        return nullptr;
    }
    return &kFormats[static_cast<std::size_t>(index)];
}

// Formats that share one memory layout: consumers and converters treat them alike.
int equivalenceClass(PixelFormat format)
{
    // Class 0 means the format is in no group, not that such formats are alike;
    // isEqualPixelFormats relies on that distinction.
    switch (format) {
    case PixelFormat::ARGB32_Premultiplied:
    case PixelFormat::ARGB32:
    case PixelFormat::RGB32:
        return 1;
    case PixelFormat::VUY2:
    case PixelFormat::YV16:
    case PixelFormat::UYVY:
        return 2;
    case PixelFormat::I420:
    case PixelFormat::IYUV:
        return 3;
    default:
        return 0;
    }
}

void requireNonNegative(int value, char const* what)
{
    if (value < 0) {
        throw std::invalid_argument(std::string(what) + " must not be negative.");
    }
}

unsigned checkedUnsigned(std::uint64_t value, char const* what)
{
    // The test comes before the cast, which would otherwise silently drop the high bits:
    // 4294967296 would become 0.
    if (value > std::numeric_limits<unsigned>::max()) {
        throw std::invalid_argument(std::string(what) + " is too large.");
    }
    return static_cast<unsigned>(value);
}

} // namespace

QString formatToString(PixelFormat format)
{
    FormatInfo const* info = infoOf(format);
    return QString::fromLatin1(info ? info->name : kFormats[0].name);
}

// Ignores case, so "nv12" finds NV12. The search covers allFormats, which leaves out the first two
// rows of the table, so "Raw data" gives Unknown just as an unmatched name does.
PixelFormat formatFromString(QString const& name)
{
    for (PixelFormat format : allFormats()) {
        if (name.compare(QLatin1String(infoOf(format)->name), Qt::CaseInsensitive) == 0) {
            return format;
        }
    }
    return PixelFormat::Unknown;
}

std::vector<PixelFormat> const& allFormats()
{
    // Built once on first use, and the initialisation is thread-safe; the returned reference stays
    // valid until static objects are destroyed. The loop takes every value from
    // ARGB32_Premultiplied up to the table's end, so a format appended to the enum and the table
    // is picked up here.
    static std::vector<PixelFormat> const formats = [] {
        std::vector<PixelFormat> result;
        for (int value = static_cast<int>(PixelFormat::ARGB32_Premultiplied); value < kFormatCount; ++value) {
            result.push_back(static_cast<PixelFormat>(value));
        }
        return result;
    }();
    return formats;
}

unsigned bitsPerPixel(PixelFormat format)
{
    FormatInfo const* info = infoOf(format);
    return info ? info->bitsPerPixel : 0;
}

unsigned calculateStride(PixelFormat format, unsigned width)
{
    // 64-bit arithmetic so that an absurd width is refused instead of wrapping to a short row.
    std::uint64_t const bits = std::uint64_t(bitsPerPixel(format)) * width;
    // Rounds the bits up to whole 32-bit words, in bytes. RGB24 at width 5 has 120 bits: (120 +
    // 31) / 8 is 18, and clearing the low two bits gives 16. For a planar format the result is an
    // average row, not the stride of any one plane; planeLayout gives those.
    return checkedUnsigned(((bits + 31) / 8) & ~std::uint64_t(3), "Frame stride");
}

unsigned calculateByteCount(int width, int height, PixelFormat format)
{
    requireNonNegative(width, "Frame width");
    requireNonNegative(height, "Frame height");
    // A format outside the table has no size and gives 0, but negative dimensions have already
    // thrown by then.
    if (!infoOf(format)) {
        return 0;
    }
    std::uint64_t bytes = std::uint64_t(calculateStride(format, unsigned(width))) * unsigned(height);
    // The 16 bits a pixel cover the packed plane alone, so the alpha plane's one byte a pixel is
    // added here.
    if (format == PixelFormat::UYVA) {
        bytes += std::uint64_t(unsigned(width)) * unsigned(height);
    }
    // The average row of the 4:2:0 formats falls short of their rounded-up chroma at odd sizes; where it is
    // longer (widths that are no multiple of 8) it stays, so that readers walking the buffer by that stride
    // keep inside it.
    for (BufferPlane const& plane : planeLayout(format, width, height)) {
        // The larger size wins. I420 at 5x5 has an average stride of 8, so 40 bytes, but its
        // planes end at 25 + 9 + 9 = 43. At 10x10 the stride of 16 gives 160, which exceeds the
        // planes' 150 and is kept. Packed formats have no planes listed, so the loop leaves them
        // alone.
        bytes = std::max(bytes, std::uint64_t(plane.offset) + std::uint64_t(plane.stride) * plane.rows);
    }
    return checkedUnsigned(bytes, "Frame byte count");
}

// Lists the planes in memory order, each starting where the one before it ends. I420 at 5x3 gives
// offsets 0, 15 and 21 with strides 5, 3 and 3. Formats not handled in the switch, packed ones
// included, return an empty list, so callers must not assume a first plane.
std::vector<BufferPlane> planeLayout(PixelFormat format, int width, int height)
{
    requireNonNegative(width, "Frame width");
    requireNonNegative(height, "Frame height");
    std::uint64_t const w = unsigned(width);
    std::uint64_t const h = unsigned(height);
    // Odd sizes round up so that the last column and row still have chroma. In 64 bits the + 1
    // cannot wrap.
    std::uint64_t const halfWidth = (w + 1) / 2;
    std::uint64_t const halfHeight = (h + 1) / 2;

    std::vector<BufferPlane> planes;
    std::uint64_t end = 0;
    // Places a plane at the running end and moves the end past it, so the order of calls decides
    // the offsets. The stride is the distance between rows, while rowBytes counts the bytes of a
    // row that carry pixels.
    auto add = [&](std::uint64_t stride, std::uint64_t rowBytes, std::uint64_t rows) {
        BufferPlane plane;
        plane.offset = checkedUnsigned(end, "Frame byte count");
        plane.stride = checkedUnsigned(stride, "Frame stride");
        plane.rowBytes = checkedUnsigned(rowBytes, "Frame stride");
        plane.rows = unsigned(rows);
        end += stride * rows;
        // Called for its throw alone: the end of the last plane never becomes an offset, so
        // nothing else here would check it.
        checkedUnsigned(end, "Frame byte count");
        planes.push_back(plane);
    };
    switch (format) {
    case PixelFormat::I420:
    case PixelFormat::IYUV:
    case PixelFormat::YV12:
        add(w, w, h);
        add(halfWidth, halfWidth, halfHeight);
        add(halfWidth, halfWidth, halfHeight);
        break;
    case PixelFormat::NV12: {
        std::uint64_t const evenWidth = halfWidth * 2;
        // At width 5 the luma rows carry 5 bytes but lie 6 apart, matching the chroma rows of
        // three two-byte pairs.
        add(evenWidth, w, h);
        add(evenWidth, evenWidth, halfHeight);
        break;
    }
    case PixelFormat::YV16:
        add(w, w, h);
        add(halfWidth, halfWidth, h);
        add(halfWidth, halfWidth, h);
        break;
    case PixelFormat::UYVA:
        // Four bytes hold two pixels, so an odd width still takes a whole group: width 5 needs 12
        // bytes.
        add(calculateStride(format, unsigned(width)), halfWidth * 4, h);
        add(w, w, h);
        break;
    default:
        break;
    }
    return planes;
}

bool isValidWidth(PixelFormat format, int width)
{
    if (width <= 0) {
        return false;
    }
    // Evenness is demanded of VUY2 alone; other formats pass with any positive width, even ones
    // that have no bit depth.
    return format != PixelFormat::VUY2 || width % 2 == 0;
}

bool isPlanar(PixelFormat format)
{
    FormatInfo const* info = infoOf(format);
    return info && info->planar;
}

bool isEqualPixelFormats(PixelFormat lhs, PixelFormat rhs)
{
    if (lhs == rhs) {
        return true;
    }
    int const lhsClass = equivalenceClass(lhs);
    // Without the test for 0, two unrelated ungrouped formats such as RGB24 and NV12 would compare
    // equal.
    return lhsClass != 0 && lhsClass == equivalenceClass(rhs);
}

PixelFormat QImageFormatToPixelFormat(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB32:
        return PixelFormat::RGB32;
    case QImage::Format_ARGB32:
        return PixelFormat::ARGB32;
    case QImage::Format_ARGB32_Premultiplied:
        return PixelFormat::ARGB32_Premultiplied;
    case QImage::Format_RGB888:
        return PixelFormat::RGB24;
    default:
        return PixelFormat::Unknown;
    }
}

QImage::Format pixelFormatToQImageFormat(PixelFormat format)
{
    FormatInfo const* info = infoOf(format);
    return info ? info->imageFormat : QImage::Format_Invalid;
}

std::uint32_t pixelFormatToMacPixelFormat(PixelFormat format)
{
    FormatInfo const* info = infoOf(format);
    // Zero stands for no code, both for formats such as YV12 and for values outside the table.
    return info ? info->platformCode : 0;
}

// Not an exact inverse of pixelFormatToMacPixelFormat, since several formats share a code: RGB32
// goes out as BGRA and returns as ARGB32, and UYVY returns as VUY2. Compare round-tripped formats
// with isEqualPixelFormats rather than ==.
PixelFormat macPixelFormatToPixelFormat(int code)
{
    // The code arrives signed while the constants are unsigned; the cast keeps the same 32 bits so
    // that the two can be matched.
    switch (static_cast<std::uint32_t>(code)) {
    case kCode32BGRA:
        return PixelFormat::ARGB32;
    case kCode32ARGB:
        return PixelFormat::ARGB;
    case kCode24BGR:
        return PixelFormat::RGB24;
    case kCode16LE555:
        return PixelFormat::RGB555;
    case kCode16LE565:
        return PixelFormat::RGB565;
    case kCode32ABGR:
        return PixelFormat::ABGR32;
    case kCodeYuvs:
        return PixelFormat::YUY2;
    case kCode2vuy:
        return PixelFormat::VUY2;
    case kCodeY420:
        return PixelFormat::I420;
    case kCode420v:
        return PixelFormat::NV12;
    case kCodeA2vy:
        return PixelFormat::UYVA;
    case kCodeJpegOpenDML:
    case kCodeJpeg:
        return PixelFormat::MJPG;
    default:
        return PixelFormat::Unknown;
    }
}

namespace UYVA {

int stride(PixelFormat format, int width, int plane)
{
    requireNonNegative(width, "Frame width");
    // Plane 1 is the alpha plane, one byte a pixel and unpadded, as planeLayout lays it out. Every
    // other plane number gets the packed stride.
    if (plane == 1) {
        return width;
    }
    unsigned const rowBytes = calculateStride(format, unsigned(width));
    // A stride may fit unsigned and still not int: at 16 bits a pixel, a width of 1500000000 gives
    // 3000000000 bytes, which is refused here.
    if (rowBytes > unsigned(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("Frame stride is too large.");
    }
    return int(rowBytes);
}

} // namespace UYVA

QVector<Codec> codecList()
{
    // The order is the ranking that comparePriority uses: H264, JPEG, PCMU, AAC. Reordering either
    // list, or joining them the other way round, changes which codec is preferred.
    return videoCodecList() + audioCodecList();
}

QVector<Codec> videoCodecList()
{
    return {Codec::H264, Codec::JPEG};
}

QVector<Codec> audioCodecList()
{
    return {Codec::PCMU, Codec::AAC};
}

bool isVideoCodec(Codec codec)
{
    return videoCodecList().contains(codec);
}

bool isAudioCodec(Codec codec)
{
    return audioCodecList().contains(codec);
}

namespace {

QString const& unknownCodecName()
{
    static QString const name = QStringLiteral("Unknown");
    return name;
}

// In ascending value order, which is also the order in which names are looked up.
constexpr std::array<std::pair<Codec, char const*>, 5> kCodecNames{{
    {Codec::Unknown, "Unknown"},
    {Codec::H264, "H264"},
    {Codec::JPEG, "JPEG"},
    {Codec::AAC, "AAC"},
    {Codec::PCMU, "PCMU"},
}};

} // namespace

QString codecName(Codec codec)
{
    for (auto const& [value, name] : kCodecNames) {
        if (value == codec) {
            return value == Codec::Unknown ? unknownCodecName() : QString::fromLatin1(name);
        }
    }
    return unknownCodecName();
}

// Matches case exactly, unlike formatFromString: "H264" is found, "h264" gives Unknown.
Codec codecByName(QString const& name)
{
    for (auto const& [value, text] : kCodecNames) {
        if (name == QLatin1String(text)) {
            return value;
        }
    }
    return Codec::Unknown;
}

// Positive when lhs is preferred, negative when rhs is. H264 against AAC compares positions 0 and
// 3 and gives 1.
int comparePriority(Codec lhs, Codec rhs)
{
    QVector<Codec> const list = codecList();
    int const i = list.indexOf(lhs);
    int const k = list.indexOf(rhs);
    // Also covers two codecs that are both absent from the list: each has index -1, so they rank
    // as equal.
    if (i == k) {
        return 0;
    }
    // An absent codec ranks below every listed one. This must be settled before the final
    // comparison, where -1 would count as the earliest position and win.
    if (i == -1) {
        return -1;
    }
    if (k == -1) {
        return 1;
    }
    return i < k ? 1 : -1;
}

// Maps AVFoundation error codes to the engine's errors. Some codes fold into one error, so the
// original cannot be recovered from the result. Anything unlisted, 0 included, becomes
// Error::Unknown; there is no value for success, so callers must establish that something failed
// first.
Error AVErrorCodeToMediaError(int code)
{
    switch (code) {
    case -11801:
        return Error::OutOfMemory;
    case -11807:
        return Error::DiskFull;
    case -11814:
        return Error::DeviceNotConnected;
    case -11808:
        return Error::DeviceWasDisconnected;
    case -11804:
    case -11815:
    case -11817:
        return Error::DeviceInUse;
    case -11821:
        return Error::DecodeFailed;
    case -11822:
        return Error::InvalidSourceMedia;
    case -11828:
        return Error::FileFormatNotRecognized;
    case -11829:
        return Error::FileFailedToParse;
    case -11833:
        return Error::DecoderNotFound;
    case -11834:
        return Error::EncoderNotFound;
    case -11810:
        return Error::MaximumDurationReached;
    case -11811:
        return Error::MaximumFileSizeReached;
    case -11823:
        return Error::FileAlreadyExists;
    case -11840:
        return Error::EncoderTemporarilyUnavailable;
    case -11839:
        return Error::DecoderTemporarilyUnavailable;
    case -11843:
        return Error::InvalidOutputFileExtension;
    case -11852:
        return Error::NotAuthorizedToUseDevice;
    default:
        return Error::Unknown;
    }
}

} // namespace core::media
