/*
 * Turns H.264 parameter sets and length-prefixed samples into BGRA pixel buffers through FFmpeg. A
 * format description is made first: its factory parses both parameter sets, checks that they
 * belong together and keeps their raw bytes, from which the session builds the configuration
 * record that opens the decoder. Each sample is then copied into one packet and sent, and the
 * pictures ready by then are converted and passed to the output callback before the call returns.
 * Times cross the decoder in milliseconds. Draining or invalidating a session ends it, and later
 * samples are refused.
 */
#include "platform/codec/h264_decoder.h"

#include "platform/av/ffmpeg_support.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace platform::codec {

namespace {

constexpr int kSequenceParameterSet = 7;
constexpr int kPictureParameterSet = 8;
// A 16384 x 16384 picture is more than any camera sends and keeps every size computation well inside 32 bits.
constexpr int kLargestDimension = 16384;

// The payload of a NAL unit without its emulation prevention bytes (00 00 03 becomes 00 00).
std::vector<std::uint8_t> unescape(std::uint8_t const* data, std::size_t size)
{
    // The output is never longer than the input, so one reservation covers it.
    std::vector<std::uint8_t> result;
    result.reserve(size);
    int zeros = 0;
    for (std::size_t i = 0; i < size; ++i) {
        std::uint8_t const byte = data[i];
        // Dropping the 3 also restarts the zero count, so the bytes after it are judged afresh: 00
        // 00 03 00 00 03 becomes 00 00 00 00, with both 3s removed.
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        result.push_back(byte);
    }
    return result;
}

// Reads the bit fields of a parameter set; reading past the end marks it failed rather than reading on.
class BitReader
{
public:
    // Keeps a reference, not a copy, so the byte vector must outlive the reader. The parsers hold
    // it in a local declared just before the reader.
    explicit BitReader(std::vector<std::uint8_t> const& bytes) : m_bytes(bytes) {}

    // Failure is sticky: once set it is never cleared. Parsers can therefore read many fields in a
    // row and ask once at the end, before they use the values.
    bool failed() const { return m_failed; }

    // Reads the most significant bit first and gives at most 32 useful bits. A count of 0 reads
    // nothing and yields 0, which ue() relies on for the code of a single 1 bit.
    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_position >= m_bytes.size() * 8) {
                m_failed = true;
                return 0;
            }
            // Position 10, for example, is byte 1 shifted right by 5, the third bit from the top
            // of that byte.
            int const bit = (m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1;
            value = (value << 1) | std::uint32_t(bit);
            ++m_position;
        }
        return value;
    }
    bool flag() { return bits(1) != 0; }

    // Exp-Golomb code, unsigned: at most 31 leading zeros, so the value fits 32 bits.
    std::uint32_t ue()
    {
        int zeros = 0;
        // Counts zeros up to the first 1 bit, which the loop consumes. A failed read also returns
        // 0, so the failure flag has to be part of the condition to end the loop at the end of the
        // data.
        while (!m_failed && bits(1) == 0) {
            if (++zeros > 31) {
                m_failed = true;
                return 0;
            }
        }
        if (m_failed) {
            return 0;
        }
        // The bits 00101 give two zeros, then the 1, then 01: 4 - 1 + 1 = 4. The largest result is
        // 2^32 - 2, so a caller may add 1 without wrapping.
        return std::uint32_t((std::uint64_t(1) << zeros) - 1 + bits(zeros));
    }
    // Signed Exp-Golomb code: odd codes are positive and even ones negative or zero, so 0, 1, 2,
    // 3, 4 become 0, 1, -1, 2, -2. The result is 64 bits wide because half of the largest code
    // plus one does not fit a signed 32-bit value.
    std::int64_t se()
    {
        std::uint32_t const code = ue();
        return code & 1 ? std::int64_t(code / 2) + 1 : -std::int64_t(code / 2);
    }

private:
    std::vector<std::uint8_t> const& m_bytes;
    std::size_t m_position = 0;
    bool m_failed = false;
};

// What the decoder needs to know of a sequence parameter set. Width and height are those of the
// visible picture, after cropping, in pixels.
struct SequenceInfo
{
    int id = 0;
    int profile = 0;
    int level = 0;
    int width = 0;
    int height = 0;
};

// Steps over one scaling list without keeping its values. The list has to be followed entry by
// entry, because how many codes it holds depends on the values themselves. Returns false on a
// delta out of range or when the data ran out.
bool skipScalingList(BitReader& reader, int size)
{
    std::int64_t last = 8;
    std::int64_t next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0) {
            std::int64_t const delta = reader.se();
            if (delta < -128 || delta > 127) {
                return false;
            }
            // Once next becomes 0 no further codes are present and the remaining entries repeat
            // last. A first delta of -8 does this at once: (8 - 8 + 256) % 256 = 0, so a single
            // code is read for the whole list.
            next = (last + delta + 256) % 256;
        }
        last = next == 0 ? last : next;
    }
    return !reader.failed();
}

// Walks the fields in stream order up to the cropping rectangle, since every field has a variable
// length and none can be skipped without being read. On false, info may be partly filled and must
// not be used.
bool parseSequenceParameterSet(std::uint8_t const* data, std::size_t size, SequenceInfo* info)
{
    // The top bit of the header byte must be 0 and the low five bits hold the unit type: 0x67 &
    // 0x1f is 7. The minimum of four bytes also guarantees the three bytes after the header that
    // configurationRecord() copies.
    if (size < 4 || (data[0] & 0x80) != 0 || (data[0] & 0x1f) != kSequenceParameterSet) {
        return false;
    }
    std::vector<std::uint8_t> const payload = unescape(data + 1, size - 1);
    BitReader reader(payload);
    info->profile = int(reader.bits(8));
    reader.bits(8); // constraint flags
    info->level = int(reader.bits(8));
    std::uint32_t const id = reader.ue();
    if (id > 31) {
        return false;
    }
    info->id = int(id);
    // Profiles outside the list below do not carry the chroma fields, and 4:2:0, format 1, applies
    // to them.
    std::uint32_t chromaFormat = 1;
    bool separateColourPlanes = false;
    // These profiles carry extra fields here. Leaving one out of the list would make every later
    // field, the size included, be read from the wrong bit.
    switch (info->profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135: {
        chromaFormat = reader.ue();
        if (chromaFormat > 3) {
            return false;
        }
        if (chromaFormat == 3) {
            separateColourPlanes = reader.flag();
        }
        if (reader.ue() > 6 || reader.ue() > 6) { // bit depths of luma and chroma, minus 8
            return false;
        }
        reader.flag(); // transform bypass
        if (reader.flag()) {
            // The first six lists are 4x4 with 16 entries, the others 8x8 with 64. 4:4:4 has six
            // of the larger kind instead of two, because its chroma planes use them as well.
            int const lists = chromaFormat == 3 ? 12 : 8;
            for (int i = 0; i < lists; ++i) {
                if (reader.flag() && !skipScalingList(reader, i < 6 ? 16 : 64)) {
                    return false;
                }
            }
        }
        break;
    }
    default:
        break;
    }
    if (reader.ue() > 12) { // log2 of the largest frame number, minus 4
        return false;
    }
    // The picture order type decides which fields follow: one code for type 0, a list of offsets
    // for type 1, nothing for type 2.
    std::uint32_t const orderType = reader.ue();
    if (orderType == 0) {
        if (reader.ue() > 12) {
            return false;
        }
    } else if (orderType == 1) {
        reader.flag();
        reader.se();
        reader.se();
        std::uint32_t const cycle = reader.ue();
        if (cycle > 255) {
            return false;
        }
        // The cycle is at most 255 long, and the loop also stops as soon as the data has run out.
        for (std::uint32_t i = 0; i < cycle && !reader.failed(); ++i) {
            reader.se();
        }
    } else if (orderType != 2) {
        return false;
    }
    if (reader.ue() > 32) { // reference frames
        return false;
    }
    reader.flag(); // gaps in frame numbers
    // Both sizes are stored minus one. They are range-checked only further down, together with the
    // reader's failure flag, and no arithmetic is done on them before that.
    std::uint32_t const widthInMacroblocks = reader.ue() + 1;
    std::uint32_t const heightInMapUnits = reader.ue() + 1;
    bool const framesOnly = reader.flag();
    if (!framesOnly) {
        reader.flag(); // adaptive frame and field coding
    }
    reader.flag(); // direct 8x8 inference
    std::uint32_t cropLeft = 0;
    std::uint32_t cropRight = 0;
    std::uint32_t cropTop = 0;
    std::uint32_t cropBottom = 0;
    if (reader.flag()) {
        cropLeft = reader.ue();
        cropRight = reader.ue();
        cropTop = reader.ue();
        cropBottom = reader.ue();
    }
    // Reads past the end return 0 and so slip through the range checks above; this is where they
    // are caught. 1024 macroblocks of 16 pixels make the 16384 limit.
    if (reader.failed() || widthInMacroblocks > std::uint32_t(kLargestDimension / 16) ||
        heightInMapUnits > std::uint32_t(kLargestDimension / 16)) {
        return false;
    }
    // Separately coded colour planes are cropped like monochrome, in single luma samples.
    std::uint32_t const chromaArray = separateColourPlanes ? 0 : chromaFormat;
    std::uint32_t const cropUnitX = chromaArray == 0 ? 1 : (chromaArray == 3 ? 1 : 2);
    std::uint32_t const cropUnitY = (chromaArray == 0 ? 1 : (chromaArray == 1 ? 2 : 1)) * (framesOnly ? 1 : 2);
    // Computed in signed 64 bits, since the crop values may be any 32-bit code: an oversized crop
    // gives a negative size, which is refused below, rather than wrapping to a large one.
    std::int64_t const width =
        std::int64_t(widthInMacroblocks) * 16 - std::int64_t(cropUnitX) * (std::int64_t(cropLeft) + cropRight);
    std::int64_t const height = std::int64_t(heightInMapUnits) * 16 * (framesOnly ? 1 : 2) -
                                std::int64_t(cropUnitY) * (std::int64_t(cropTop) + cropBottom);
    if (width < 1 || height < 1) {
        return false;
    }
    info->width = int(width);
    info->height = int(height);
    return true;
}

// The ids of a picture parameter set: its own and that of the sequence parameter set it builds on.
bool parsePictureParameterSet(std::uint8_t const* data, std::size_t size, int* sequenceId)
{
    if (size < 2 || (data[0] & 0x80) != 0 || (data[0] & 0x1f) != kPictureParameterSet) {
        return false;
    }
    std::vector<std::uint8_t> const payload = unescape(data + 1, size - 1);
    BitReader reader(payload);
    // The two ids are the first fields of the set, so nothing after them is parsed. The decoder
    // reads the rest itself.
    std::uint32_t const ownId = reader.ue();
    std::uint32_t const id = reader.ue();
    if (reader.failed() || ownId > 255 || id > 31) {
        return false;
    }
    *sequenceId = int(id);
    return true;
}

// Folds FFmpeg's error codes into the few that callers tell apart. Codes not listed,
// AVERROR(EAGAIN) among them, count as a malfunction.
DecoderStatus statusOf(int error)
{
    if (error == AVERROR(ENOMEM)) {
        return DecoderStatus::OutOfMemory;
    }
    if (error == AVERROR_INVALIDDATA || error == AVERROR(EINVAL)) {
        return DecoderStatus::BadData;
    }
    if (error == AVERROR_PATCHWELCOME) {
        return DecoderStatus::Unsupported;
    }
    return DecoderStatus::Malfunction;
}

// The status pointers of the factories are optional, and a null one is skipped here.
void setStatus(DecoderStatus* target, DecoderStatus value)
{
    if (target) {
        *target = value;
    }
}

} // namespace

std::string decoderStatusText(DecoderStatus status)
{
    switch (status) {
    case DecoderStatus::Ok:
        return "no error";
    case DecoderStatus::InvalidParameterSets:
        return "invalid parameter sets";
    case DecoderStatus::Unsupported:
        return "unsupported stream";
    case DecoderStatus::InvalidArgument:
        return "invalid argument";
    case DecoderStatus::BadData:
        return "bad data";
    case DecoderStatus::Malfunction:
        return "decoder malfunction";
    case DecoderStatus::OutOfMemory:
        return "out of memory";
    }
    // Reached by a value that none of the cases names; its number is shown instead.
    return "unknown status " + std::to_string(int(status));
}

// The parameter sets are kept as they came, with header byte and emulation prevention bytes,
// because the configuration record has to carry them in that form. The parsed info is only for
// queries.
struct H264FormatDescription::Impl
{
    std::vector<std::uint8_t> sps;
    std::vector<std::uint8_t> pps;
    SequenceInfo info;
    int nalLengthSize = 4;
};

H264FormatDescription::H264FormatDescription(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

H264FormatDescription::~H264FormatDescription() = default;

std::shared_ptr<H264FormatDescription const> H264FormatDescription::create(std::uint8_t const* sps, std::size_t spsSize,
                                                                           std::uint8_t const* pps, std::size_t ppsSize,
                                                                           int nalLengthSize, DecoderStatus* status)
{
    // Length prefixes of 1, 2 or 4 bytes are accepted. The limit of 65535 bytes per set comes from
    // the 16-bit size fields in the configuration record.
    if (!sps || !pps || spsSize == 0 || ppsSize == 0 ||
        (nalLengthSize != 1 && nalLengthSize != 2 && nalLengthSize != 4) ||
        spsSize > std::numeric_limits<std::uint16_t>::max() || ppsSize > std::numeric_limits<std::uint16_t>::max()) {
        setStatus(status, DecoderStatus::InvalidArgument);
        return {};
    }
    auto impl = std::make_unique<Impl>();
    // -1 can match no parsed id. The sets are accepted only when the picture set names the very
    // sequence set it came with, since no other one is kept.
    int sequenceId = -1;
    if (!parseSequenceParameterSet(sps, spsSize, &impl->info) || !parsePictureParameterSet(pps, ppsSize, &sequenceId) ||
        sequenceId != impl->info.id) {
        setStatus(status, DecoderStatus::InvalidParameterSets);
        return {};
    }
    impl->sps.assign(sps, sps + spsSize);
    impl->pps.assign(pps, pps + ppsSize);
    impl->nalLengthSize = nalLengthSize;
    setStatus(status, DecoderStatus::Ok);
    return std::shared_ptr<H264FormatDescription const>(new H264FormatDescription(std::move(impl)));
}

int H264FormatDescription::width() const
{
    return d->info.width;
}

int H264FormatDescription::height() const
{
    return d->info.height;
}

int H264FormatDescription::profile() const
{
    return d->info.profile;
}

int H264FormatDescription::level() const
{
    return d->info.level;
}

int H264FormatDescription::nalLengthSize() const
{
    return d->nalLengthSize;
}

std::vector<std::uint8_t> const& H264FormatDescription::sequenceParameterSet() const
{
    return d->sps;
}

std::vector<std::uint8_t> const& H264FormatDescription::pictureParameterSet() const
{
    return d->pps;
}

// Builds the avcC record that the decoder takes as extradata and that MP4 files store. Its fixed
// fields take 11 bytes: six up to the count of sequence sets, two for a size, one for the next
// count and two for the other size.
std::vector<std::uint8_t> H264FormatDescription::configurationRecord() const
{
    std::vector<std::uint8_t> record;
    record.reserve(11 + d->sps.size() + d->pps.size());
    record.push_back(1);         // version
    record.push_back(d->sps[1]); // profile
    record.push_back(d->sps[2]); // constraint flags
    record.push_back(d->sps[3]); // level
    // The upper six bits are reserved and set, the lower two hold the prefix length minus one: 4
    // bytes give 0xfc | 3 = 0xff.
    record.push_back(std::uint8_t(0xfc | (d->nalLengthSize - 1)));
    // The upper three bits are reserved and set; the low five hold the count, 1.
    record.push_back(0xe1); // one sequence parameter set
    record.push_back(std::uint8_t(d->sps.size() >> 8));
    record.push_back(std::uint8_t(d->sps.size() & 0xff));
    record.insert(record.end(), d->sps.begin(), d->sps.end());
    record.push_back(1); // one picture parameter set
    record.push_back(std::uint8_t(d->pps.size() >> 8));
    record.push_back(std::uint8_t(d->pps.size() & 0xff));
    record.insert(record.end(), d->pps.begin(), d->pps.end());
    return record;
}

media::VideoFormatDescription H264FormatDescription::videoFormat() const
{
    return {media::codec_format::H264, d->info.width, d->info.height};
}

// Compares the raw bytes, so two sets that describe the same picture size but differ in any other
// field count as different. The prefix length belongs to the comparison because it decides how
// samples are split into units.
bool H264FormatDescription::equals(H264FormatDescription const& other) const
{
    return d->nalLengthSize == other.d->nalLengthSize && d->sps == other.d->sps && d->pps == other.d->pps;
}

// Owns the FFmpeg objects. A null context marks a session that has been released, and finished
// marks one that takes no more samples.
struct H264DecompressionSession::Impl
{
    std::shared_ptr<H264FormatDescription const> format;
    Output output;
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    bool finished = false;

    ~Impl() { release(); }

    // Each pointer is null afterwards, and the FFmpeg calls accept null, so this may run again.
    // The destructor relies on that after invalidate(), as well as after an open() that stopped
    // halfway.
    void release()
    {
        sws_freeContext(scaler);
        scaler = nullptr;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }

    // Returns at the first failure without cleaning up; what was allocated by then is freed when
    // the Impl is destroyed.
    DecoderStatus open()
    {
        AVCodec const* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        if (!codec) {
            return DecoderStatus::Unsupported;
        }
        platform::av::ffmpeg::routeLog();
        context = avcodec_alloc_context3(codec);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!context || !packet || !frame) {
            return DecoderStatus::OutOfMemory;
        }
        std::vector<std::uint8_t> const record = format->configurationRecord();
        // The context takes ownership and frees the block with av_free, so it has to come from
        // FFmpeg's allocator. FFmpeg also requires the zeroed padding behind the data, because its
        // bit readers may read beyond the end.
        context->extradata = static_cast<std::uint8_t*>(av_mallocz(record.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context->extradata) {
            return DecoderStatus::OutOfMemory;
        }
        // Must be in place before avcodec_open2, which parses it. A first byte of 1 tells the
        // decoder that samples carry length prefixes rather than start codes, and how long these
        // are.
        std::memcpy(context->extradata, record.data(), record.size());
        context->extradata_size = int(record.size());
        // Slices are fed one at a time as they arrive; a picture is out as soon as its last slice is decoded.
        context->flags2 |= AV_CODEC_FLAG2_CHUNKS;
        // Frame threads would hold pictures back by one frame per thread: latency a live camera cannot have.
        context->thread_count = 1;
        // Packet times are in milliseconds, matching the scale used by decodeFrame() and timeOf().
        context->pkt_timebase = AVRational{1, 1000};
        int const result = avcodec_open2(context, codec, nullptr);
        if (result < 0) {
            // The record is the only stream data seen so far, so invalid data at this point means
            // the parameter sets.
            return result == AVERROR_INVALIDDATA ? DecoderStatus::InvalidParameterSets : statusOf(result);
        }
        return DecoderStatus::Ok;
    }

    static media::MediaTime timeOf(std::int64_t value)
    {
        return value == AV_NOPTS_VALUE ? media::MediaTime::invalid() : media::MediaTime::make(value, 1000);
    }

    // The picture in frame as a BGRA pixel buffer, handed to the output.
    void deliver()
    {
        // The decoder's best estimate comes first, as it also covers pictures whose own time is
        // missing or out of order. With neither, the time handed on is invalid.
        media::MediaTime const time =
            timeOf(frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts);
        media::MediaTime const duration =
            frame->pkt_duration > 0 ? timeOf(frame->pkt_duration) : media::MediaTime::invalid();
        int const width = frame->width;
        int const height = frame->height;
        // The size comes from the decoded picture, which need not match the format description, so
        // it is checked again before memory is sized from it.
        if (width < 1 || height < 1 || width > kLargestDimension || height > kLargestDimension) {
            output(DecoderStatus::BadData, {}, nullptr, time, duration);
            return;
        }
        AVPixelFormat source = AVPixelFormat(frame->format);
        bool fullRange = frame->color_range == AVCOL_RANGE_JPEG;
        // The full-range names are deprecated for the scaler: it wants the plain layout and the range apart.
        switch (source) {
        case AV_PIX_FMT_YUVJ420P:
            source = AV_PIX_FMT_YUV420P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ422P:
            source = AV_PIX_FMT_YUV422P;
            fullRange = true;
            break;
        case AV_PIX_FMT_YUVJ444P:
            source = AV_PIX_FMT_YUV444P;
            fullRange = true;
            break;
        default:
            break;
        }
        // The scaler's fast paths convert whole groups of 16 pixels and leave a remainder untouched, so it runs
        // over the width rounded up: the decoder's pictures are whole macroblocks wide, and the frame's rows are
        // made wide enough for it.
        int const convertedWidth = std::min((width + 15) / 16 * 16, frame->linesize[0]);
        // Reuses the scaler while size and layout stay the same and replaces it otherwise, so a
        // change of picture size in mid-stream needs no other handling.
        scaler = sws_getCachedContext(scaler, convertedWidth, height, source, convertedWidth, height, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) {
            output(DecoderStatus::Unsupported, {}, nullptr, time, duration);
            return;
        }
        // The stream's matrix matters for the colours: decoding BT.709 with the default BT.601
        // coefficients would shift them. Unlisted or unspecified values use the default.
        int colourSpace = SWS_CS_DEFAULT;
        switch (frame->colorspace) {
        case AVCOL_SPC_BT709:
            colourSpace = SWS_CS_ITU709;
            break;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            colourSpace = SWS_CS_BT2020;
            break;
        case AVCOL_SPC_SMPTE240M:
            colourSpace = SWS_CS_SMPTE240M;
            break;
        case AVCOL_SPC_FCC:
            colourSpace = SWS_CS_FCC;
            break;
        default:
            break;
        }
        // Set for every picture, since a replaced scaler starts with defaults and the range may
        // change between pictures. The output is full range; brightness 0 and contrast and
        // saturation of 1 << 16, which is 1.0 in fixed point, leave the picture unadjusted.
        sws_setColorspaceDetails(scaler, sws_getCoefficients(colourSpace), fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        media::Ref<media::PixelBuffer> pixels;
        // Rows hold the rounded-up width at four bytes per pixel, so the scaler's extra columns
        // stay inside their row: a width of 1918 gives 1920 * 4 = 7680 bytes, while the buffer
        // still reports 1918.
        std::size_t const stride = std::size_t((width + 15) / 16 * 16) * 4;
        auto* const memory = static_cast<std::uint8_t*>(av_malloc(stride * std::size_t(height)));
        if (!memory) {
            output(DecoderStatus::OutOfMemory, {}, nullptr, time, duration);
            return;
        }
        try {
            media::PixelBuffer::Memory lent;
            lent.data = memory;
            lent.byteCount = stride * std::size_t(height);
            // The block came from av_malloc, so it has to go back through av_free, not delete or
            // free.
            lent.release = [memory] { av_free(memory); };
            pixels = media::Ref<media::PixelBuffer>::adopt(media::PixelBuffer::createWithMemory(
                media::pixel_format::BGRA, width, height, {{0, stride}}, std::move(lent)));
        } catch (std::exception const&) {
            av_free(memory);
            output(DecoderStatus::OutOfMemory, {}, nullptr, time, duration);
            return;
        }
        pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadWrite);
        std::uint8_t* const planes[4] = {pixels->baseAddress(), nullptr, nullptr, nullptr};
        int const strides[4] = {int(pixels->bytesPerRow()), 0, 0, 0};
        int const rows = sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
        pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadWrite);
        // The scaler returns the number of rows it wrote; fewer than the full height means an
        // incomplete picture, which is not handed out.
        if (rows != height) {
            output(DecoderStatus::Malfunction, {}, nullptr, time, duration);
            return;
        }
        DecodeInfo info;
        info.frameDropped = (frame->flags & AV_FRAME_FLAG_DISCARD) != 0;
        // A picture flagged for discarding is still reported, with status Ok and no pixels, so the
        // receiver can account for its time. The pixel pointer is borrowed: the reference held
        // here ends with this call, and a receiver that keeps the picture needs its own.
        output(DecoderStatus::Ok, info, info.frameDropped ? nullptr : pixels.get(), time, duration);
    }

    // Hands every picture the decoder has ready to the output.
    DecoderStatus receive()
    {
        // One packet may complete no picture or several. EAGAIN means that the decoder wants more
        // input, EOF that it is drained; both are the normal end. Trouble in converting a picture
        // is reported to the output alone and does not stop the loop.
        for (;;) {
            int const result = avcodec_receive_frame(context, frame);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
                return DecoderStatus::Ok;
            }
            if (result < 0) {
                return statusOf(result);
            }
            deliver();
            av_frame_unref(frame);
        }
    }
};

H264DecompressionSession::H264DecompressionSession(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

H264DecompressionSession::~H264DecompressionSession() = default;

std::unique_ptr<H264DecompressionSession>
H264DecompressionSession::create(std::shared_ptr<H264FormatDescription const> format, media::FourCC outputPixelFormat,
                                 bool preferHardware, Output output, DecoderStatus* status)
{
    (void)preferHardware;
    // The output is called without further checks later on, so an empty one is refused here. BGRA
    // is the only format deliver() produces.
    if (!format || !output || outputPixelFormat != media::pixel_format::BGRA) {
        setStatus(status, DecoderStatus::InvalidArgument);
        return {};
    }
    auto impl = std::make_unique<Impl>();
    impl->format = std::move(format);
    impl->output = std::move(output);
    DecoderStatus const opened = impl->open();
    setStatus(status, opened);
    if (opened != DecoderStatus::Ok) {
        return {};
    }
    return std::unique_ptr<H264DecompressionSession>(new H264DecompressionSession(std::move(impl)));
}

std::shared_ptr<H264FormatDescription const> const& H264DecompressionSession::format() const
{
    return d->format;
}

DecoderStatus H264DecompressionSession::decodeFrame(media::SampleBuffer const& sample)
{
    if (!d->context || d->finished) {
        return DecoderStatus::InvalidArgument;
    }
    media::BlockBuffer* const bytes = sample.blockBuffer();
    // FFmpeg takes the size as an int and adds its padding to it, so the upper limit leaves room
    // for both.
    if (!bytes || sample.formatDescription().mediaSubtype != media::codec_format::H264 || bytes->dataLength() == 0 ||
        bytes->dataLength() > std::size_t(std::numeric_limits<int>::max() - AV_INPUT_BUFFER_PADDING_SIZE)) {
        return DecoderStatus::InvalidArgument;
    }
    std::size_t const length = bytes->dataLength();
    // FFmpeg wants padded memory of its own; the bytes may also lie in several blocks.
    if (av_new_packet(d->packet, int(length)) < 0) {
        return DecoderStatus::OutOfMemory;
    }
    std::size_t copied = 0;
    while (copied < length) {
        std::size_t run = 0;
        std::uint8_t const* const from = bytes->dataPointer(copied, &run);
        // Each call yields the contiguous run at that offset. An empty run has to end the loop,
        // which would otherwise never advance.
        if (!from || run == 0) {
            av_packet_unref(d->packet);
            return DecoderStatus::InvalidArgument;
        }
        // The last run may reach beyond the sample's length, and the packet has room for length
        // bytes only.
        run = std::min(run, length - copied);
        std::memcpy(d->packet->data + copied, from, run);
        copied += run;
    }
    // A time of 180000 at 90000 per second, for instance, becomes 2000. A sample without a valid
    // time is still decoded.
    media::MediaTime const time = media::convertScale(sample.presentationTimeStamp(), 1000);
    d->packet->pts = time.isValid() ? time.value : AV_NOPTS_VALUE;
    d->packet->dts = AV_NOPTS_VALUE;
    int const sent = avcodec_send_packet(d->context, d->packet);
    // The decoder holds its own reference to what it accepted, so the packet can be emptied at
    // once and used for the next sample.
    av_packet_unref(d->packet);
    // Whatever was sent or not, pictures the decoder finished are handed out.
    DecoderStatus const received = d->receive();
    // A failure to send takes precedence over the result of receiving, but only after the finished
    // pictures have gone out.
    if (sent < 0) {
        return statusOf(sent);
    }
    return received;
}

// Hands out the pictures the decoder still holds back for reordering. This can be done once: a
// drained decoder accepts no further packets, so the flag is set first and decodeFrame() refuses
// from then on.
void H264DecompressionSession::finishDelayedFrames()
{
    if (!d->context || d->finished) {
        return;
    }
    d->finished = true;
    // A null packet is FFmpeg's signal for the end of the stream. The status of this last round is
    // dropped, as the method returns nothing.
    if (avcodec_send_packet(d->context, nullptr) >= 0) {
        d->receive();
    }
}

// Frees the decoder at once, and pictures it still holds are lost; call finishDelayedFrames()
// before this to get them. The format stays available, and repeated calls do no harm.
void H264DecompressionSession::invalidate()
{
    d->finished = true;
    d->release();
}

} // namespace platform::codec
