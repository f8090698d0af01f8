/*
 * Converts camera frames to BGRA of one fixed size, and copies or letterboxes pictures in memory
 * the caller owns. convert takes a block from a bounded pool, has toBgra fill it directly or by
 * way of a scratch buffer and a scaling step, and wraps it in a sample buffer whose release gives
 * the block back. The pool is shared with the frames made from it and has its own lock, while the
 * scratch buffer and JPEG decompressor have none, so calls of convert on one converter must not
 * overlap. convertPicture uses no pool and gets its placement from fitSourceSize.
 */
#include "platform/capture/frame_converter.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <libyuv.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace platform::capture {

namespace pf = media::pixel_format;

namespace {

// Blocks of one size, handed out and taken back on any thread; the pool outlives the converter while frames
// made from it are alive.
struct BlockPool
{
    // Needed because frames are let go on whichever thread drops the last reference, possibly
    // while convert is taking a block.
    std::mutex mutex;
    std::vector<std::unique_ptr<std::uint8_t[]>> free;
    std::size_t blockSize = 0;
    // Counts blocks handed out and not yet given back; those lying in free are not included.
    int outstanding = 0;
    int limit = 0;

    std::unique_ptr<std::uint8_t[]> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Refuses instead of waiting, so a receiver that hoards frames cannot stall the capture
        // thread. With a limit of 16 and 16 frames held, the next conversion yields no frame until
        // one is released.
        if (outstanding >= limit) {
            return nullptr;
        }
        ++outstanding;
        if (!free.empty()) {
            auto block = std::move(free.back());
            free.pop_back();
            return block;
        }
        return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[blockSize]);
    }

    void giveBack(std::uint8_t* block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        --outstanding;
        // Kept for the next take instead of being freed. New memory is only asked for when this
        // list is empty, so the pool never owns more than limit blocks.
        free.emplace_back(block);
    }
};

// Reads a pixel buffer's planes for the duration of a conversion.
class PlaneReader
{
public:
    explicit PlaneReader(media::PixelBuffer* pixels) : m_pixels(pixels)
    {
        m_locked = m_pixels->lockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
    }
    // Unlocks only what was locked, and in the same mode. Since toBgra returns from within the
    // reader's scope, the planes stay locked until the conversion call has finished.
    ~PlaneReader()
    {
        if (m_locked) {
            m_pixels->unlockBaseAddress(media::PixelBuffer::LockMode::ReadOnly);
        }
    }
    bool locked() const { return m_locked; }
    std::uint8_t const* plane(std::size_t index) const
    {
        // Packed layouts have a single plane, for which the index is ignored.
        return m_pixels->isPlanar() ? m_pixels->baseAddressOfPlane(index) : m_pixels->baseAddress();
    }
    int stride(std::size_t index) const
    {
        return int(m_pixels->isPlanar() ? m_pixels->bytesPerRowOfPlane(index) : m_pixels->bytesPerRow());
    }

private:
    media::PixelBuffer* m_pixels;
    bool m_locked = false;
};

} // namespace

struct FrameConverter::Impl
{
    int width = 0;
    int height = 0;
    int stride = 0;
    std::shared_ptr<BlockPool> pool = std::make_shared<BlockPool>();
    // The source at its own size, when it has to be scaled.
    std::vector<std::uint8_t> scratch;
    // Made on the first JPEG frame and reused from then on; a converter that sees only raw frames
    // never creates one.
    tjhandle decompressor = nullptr;

    ~Impl()
    {
        if (decompressor) {
            tjDestroy(decompressor);
        }
    }

    // Source into BGRA of its own size; false when the layout is not one cameras deliver.
    bool toBgra(media::SampleBuffer* source, int w, int h, std::uint8_t* out, int outStride)
    {
        // A block buffer means compressed JPEG bytes, a pixel buffer raw planes.
        if (auto* bytes = source->blockBuffer()) {
            std::size_t contiguous = 0;
            std::uint8_t* data = bytes->dataPointer(0, &contiguous);
            // The decoder needs the whole picture in one run of memory, so data split over several
            // pieces is refused.
            if (!data || contiguous < bytes->dataLength()) {
                return false;
            }
            if (!decompressor && !(decompressor = tjInitDecompress())) {
                return false;
            }
            int jw = 0;
            int jh = 0;
            int subsampling = 0;
            int colourspace = 0;
            // The header is read before decoding, because out was sized from the format
            // description: a JPEG of any other size is refused and not written into it.
            if (tjDecompressHeader3(decompressor, data, (unsigned long)bytes->dataLength(), &jw, &jh, &subsampling,
                                    &colourspace) != 0 ||
                jw != w || jh != h) {
                return false;
            }
            return tjDecompress2(decompressor, data, (unsigned long)bytes->dataLength(), out, w, outStride, h,
                                 TJPF_BGRA, 0) == 0;
        }
        auto* pixels = source->pixelBuffer();
        if (!pixels) {
            return false;
        }
        PlaneReader reader(pixels);
        if (!reader.locked()) {
            return false;
        }
        switch (pixels->pixelFormat()) {
        case pf::YUYV:
            return libyuv::YUY2ToARGB(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        case pf::UYVY:
            return libyuv::UYVYToARGB(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        case pf::NV12:
            return libyuv::NV12ToARGB(reader.plane(0), reader.stride(0), reader.plane(1), reader.stride(1), out,
                                      outStride, w, h) == 0;
        case pf::I420:
            return libyuv::I420ToARGB(reader.plane(0), reader.stride(0), reader.plane(1), reader.stride(1),
                                      reader.plane(2), reader.stride(2), out, outStride, w, h) == 0;
        // libyuv's "RGB24" lies in memory as B G R, which is why it serves this format.
        case pf::BGR24:
            return libyuv::RGB24ToARGB(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        case pf::BGRA:
            return libyuv::ARGBCopy(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        case pf::ARGB:
            // libyuv names by the 32-bit word: its "BGRA" lies in memory as A R G B.
            return libyuv::BGRAToARGB(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        // By the same naming, libyuv's "RGBA" lies in memory as A B G R.
        case pf::ABGR:
            return libyuv::RGBAToARGB(reader.plane(0), reader.stride(0), out, outStride, w, h) == 0;
        default:
            return false;
        }
    }
};

FrameConverter::FrameConverter(int width, int height, int poolSize) : d(std::make_unique<Impl>())
{
    // Sizes below one are refused here, so the stride and block size worked out below are never
    // zero.
    if (width < 1 || height < 1 || poolSize < 1) {
        throw std::invalid_argument("A conversion needs a frame size and a pool");
    }
    d->width = width;
    d->height = height;
    // Rounds a row up to a multiple of 64 bytes: width 642 needs 2568 bytes and gets 2624, while
    // width 1920 needs 7680 and stays at that.
    d->stride = (width * 4 + 63) / 64 * 64;
    d->pool->blockSize = std::size_t(d->stride) * std::size_t(height);
    d->pool->limit = poolSize;
}

FrameConverter::~FrameConverter() = default;

// Returns an empty reference for whatever goes wrong, leaving the caller to skip the frame. From
// take onwards, each way out either gives the block back or leaves that to the frame's release.
media::Ref<media::SampleBuffer> FrameConverter::convert(media::SampleBuffer* source)
{
    if (!source) {
        return {};
    }
    auto const& format = source->formatDescription();
    int const w = format.width;
    int const h = format.height;
    if (w < 1 || h < 1) {
        return {};
    }
    auto block = d->pool->take();
    if (!block) {
        return {};
    }
    bool converted;
    // At matching sizes the source is unpacked straight into the block, which saves a pass over
    // the pixels.
    if (w == d->width && h == d->height) {
        converted = d->toBgra(source, w, h, block.get(), d->stride);
    } else {
        // Holds the source at its own size with unpadded rows of w * 4 bytes. The vector keeps its
        // capacity, so frames of a steady size do not allocate again.
        d->scratch.resize(std::size_t(w) * std::size_t(h) * 4);
        converted = d->toBgra(source, w, h, d->scratch.data(), w * 4) &&
                    libyuv::ARGBScale(d->scratch.data(), w * 4, w, h, block.get(), d->stride, d->width, d->height,
                                      libyuv::kFilterBilinear) == 0;
    }
    if (!converted) {
        d->pool->giveBack(block.release());
        return {};
    }
    auto pool = d->pool;
    std::uint8_t* data = block.release();
    media::PixelBuffer::Memory memory;
    memory.data = data;
    memory.byteCount = pool->blockSize;
    // Capturing the shared pointer keeps the pool alive until the last frame is gone, even when
    // the converter was destroyed earlier.
    memory.release = [pool, data] { pool->giveBack(data); };
    media::Ref<media::PixelBuffer> pixels;
    try {
        pixels = media::Ref<media::PixelBuffer>::adopt(
            media::PixelBuffer::createWithMemory(pf::BGRA, d->width, d->height, {{0, std::size_t(d->stride)}}, memory));
    } catch (std::exception const&) {
        // Refused memory stays the caller's.
        pool->giveBack(data);
        return {};
    }
    // No giveBack in this handler: the block now belongs to the pixel buffer, whose release
    // function returns it, and a second return would put the same block in the list twice.
    try {
        return media::Ref<media::SampleBuffer>::adopt(
            media::SampleBuffer::createForPixelBuffer(pixels.get(), source->presentationTimeStamp()));
    } catch (std::exception const&) {
        return {};
    }
}

// False without touching the destination when the arguments are unusable; false with a zeroed
// destination when the source cannot be read or the formats do not fit. True means that the
// destination holds the picture, or is blank because nothing of it was left to draw.
bool FrameConverter::convertPicture(Picture const& source, Picture const& destination)
{
    if (!destination.data || destination.width < 1 || destination.height < 1 ||
        destination.bytesPerRow < std::size_t(destination.width) * 4 || source.data == destination.data) {
        return false;
    }
    std::size_t const destinationBytes = destination.bytesPerRow * std::size_t(destination.height);
    bool const readable =
        source.data && source.width > 0 && source.height > 0 && source.bytesPerRow >= std::size_t(source.width) * 4;
    // Equal size and row length allow the whole picture to be handled in one go. Equal sizes with
    // different row lengths go on to the scaling path, which handles each side's row length
    // separately.
    if (readable && source.width == destination.width && source.height == destination.height &&
        source.bytesPerRow == destination.bytesPerRow) {
        if (source.format == destination.format) {
            // Copies the padding at the row ends too, which is why the row lengths had to match.
            std::memcpy(destination.data, source.data, destinationBytes);
            return true;
        }
        if (source.format == rgbaFormat && destination.format == pf::BGRA) {
            // libyuv names by the 32-bit word: its "ABGR" lies in memory as R G B A, its "ARGB" as B G R A.
            return libyuv::ABGRToARGB(source.data, int(source.bytesPerRow), destination.data,
                                      int(destination.bytesPerRow), source.width, source.height) == 0;
        }
    }
    // Clears everything first, so the bars beside or above a fitted picture are zero and no
    // earlier picture shows through.
    std::memset(destination.data, 0, destinationBytes);
    if (!readable || source.format != pf::BGRA || destination.format != pf::BGRA) {
        return false;
    }
    Rect const fitted = fitSourceSize(source.width, source.height, destination.width, destination.height);
    // A very flat or narrow source can shrink to nothing: 1000 x 3 fitted into 100 x 100 is 0.3
    // rows high, cut to 0. The cleared destination is then the result.
    if (fitted.width < 1 || fitted.height < 1) {
        return true;
    }
    // The top left pixel of the fitted area: y whole rows down and x pixels of four bytes in, so x
    // = 240 adds 960 bytes.
    std::uint8_t* const corner =
        destination.data + std::size_t(fitted.y) * destination.bytesPerRow + std::size_t(fitted.x) * 4;
    // Each pixel is one of the source's, not a blend: the cheapest scaling for every frame of a mismatched size,
    // and a picture's own colours (a test card, a key colour) stay exact.
    libyuv::ARGBScale(source.data, int(source.bytesPerRow), source.width, source.height, corner,
                      int(destination.bytesPerRow), fitted.width, fitted.height, libyuv::kFilterNone);
    return true;
}

// Finds the largest centred area with the source's aspect ratio. It tries the full target height
// first and falls back to the full width if that is too wide. 640 x 480 in 1920 x 1080 gives 1440
// x 1080 at x 240; 1920 x 1080 in 640 x 640 would be about 1138 wide, so it becomes 640 x 360 at y
// 140.
FrameConverter::Rect FrameConverter::fitSourceSize(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    double const sw = sourceWidth;
    double const sh = sourceHeight;
    double const tw = targetWidth;
    double const th = targetHeight;
    double w = sw * th / sh;
    // A source of 0 x 0 makes w not a number, which no comparison would catch. Taking the target
    // width lets h carry the problem on to the check below.
    if (std::isnan(w) || w > tw) {
        w = tw;
    }
    double const h = w * sh / sw;
    double const x = (tw - w) / 2;
    double const y = (th - h) / 2;
    // An empty source has no aspect ratio to keep: nothing is drawn.
    if (!std::isfinite(h) || !std::isfinite(x) || !std::isfinite(y)) {
        return {};
    }
    // Cutting off fractions, not rounding, keeps offset plus size within the target, so the scaler
    // cannot write past its edge.
    return {int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(w)), int(std::trunc(h))};
}

} // namespace platform::capture
