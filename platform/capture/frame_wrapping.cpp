/*
 * Puts sample buffers over memory that a capture device lends and sees to it that the memory goes
 * back to its owner. A compressed frame becomes a block buffer of one segment, a raw one a pixel
 * buffer whose plane offsets and strides planeLayout works out first. The hand-back callback stays
 * with this code until a buffer has taken it over; when no buffer comes about, it is called here.
 */
#include "platform/capture/frame_wrapping.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <chrono>
#include <stdexcept>

namespace platform::capture {

namespace pf = media::pixel_format;

std::vector<std::pair<std::size_t, std::size_t>> planeLayout(media::FourCC subtype, int width, int height,
                                                             std::size_t bytesPerRow)
{
    media::PlaneGeometry first;
    if (!media::planeGeometry(subtype, width, height, 0, &first)) {
        return {};
    }
    std::size_t stride = bytesPerRow ? bytesPerRow : first.minBytesPerRow;
    std::size_t const lumaBytes = stride * std::size_t(height);
    // Rounded up, so that an odd height keeps its last chroma row: 481 luma rows go with 241
    // chroma rows.
    std::size_t const chromaRows = std::size_t((height + 1) / 2);
    if (subtype == pf::NV12) {
        return {{0, stride}, {lumaBytes, stride}};
    }
    if (subtype == pf::I420) {
        // With 480 tightly packed luma rows of 640 bytes, U starts at 307200 and V at 307200 + 320
        // * 240 = 384000, both with stride 320.
        std::size_t const chromaStride = bytesPerRow ? bytesPerRow / 2 : std::size_t((width + 1) / 2);
        return {{0, stride}, {lumaBytes, chromaStride}, {lumaBytes + chromaStride * chromaRows, chromaStride}};
    }
    // The plane order of other planar layouts is not handled; the empty result makes wrapLentFrame
    // refuse the frame.
    if (media::isPlanarPixelFormat(subtype)) {
        return {};
    }
    return {{0, stride}};
}

media::Ref<media::SampleBuffer> wrapLentFrame(LentFrame frame)
{
    // Taken out of the frame so that fail, which holds it by reference, sees whether the memory
    // still has to be given back here.
    auto giveBack = std::move(frame.giveBack);
    auto fail = [&giveBack] {
        if (giveBack) {
            giveBack();
        }
        return media::Ref<media::SampleBuffer>();
    };
    if (!frame.data || frame.length == 0) {
        return fail();
    }
    try {
        if (media::isCompressedFormat(frame.subtype)) {
            media::BlockBuffer::Segment segment{frame.data, frame.length, giveBack};
            auto bytes = media::Ref<media::BlockBuffer>::adopt(media::BlockBuffer::createWithSegments({segment}));
            // From here the block buffer owns the hand-back.
            giveBack = nullptr;
            return media::Ref<media::SampleBuffer>::adopt(media::SampleBuffer::createForBlockBuffer(
                bytes.get(), {frame.subtype, frame.width, frame.height}, frame.time));
        }
        auto layout = planeLayout(frame.subtype, frame.width, frame.height, frame.bytesPerRow);
        if (layout.empty()) {
            return fail();
        }
        std::vector<media::PixelBuffer::PlaneLayout> planes;
        for (auto const& plane : layout) {
            planes.push_back({plane.first, plane.second});
        }
        media::PixelBuffer::Memory memory;
        memory.data = frame.data;
        memory.byteCount = frame.length;
        memory.release = giveBack;
        auto pixels = media::Ref<media::PixelBuffer>::adopt(
            media::PixelBuffer::createWithMemory(frame.subtype, frame.width, frame.height, planes, memory));
        giveBack = nullptr;
        return media::Ref<media::SampleBuffer>::adopt(
            media::SampleBuffer::createForPixelBuffer(pixels.get(), frame.time));
    } catch (std::exception const&) {
        // Either the memory was refused (giveBack still set) or a buffer over it exists and gives it back when
        // its reference goes.
        return fail();
    }
}

media::MediaTime steadyClockTime()
{
    auto now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return media::MediaTime::make(now.count(), 1000000);
}

} // namespace platform::capture
