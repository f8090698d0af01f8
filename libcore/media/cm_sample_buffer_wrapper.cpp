#include "libcore/media/cm_sample_buffer_wrapper.h"

#include "platform/media/block_buffer.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sample_buffer.h"

#include <QImage>

#include <atomic>
#include <limits>
#include <new>
#include <stdexcept>

namespace core::media {

namespace {

constexpr std::int32_t kMillisecondTimescale = 1000;

bool toInt32(std::uint64_t value, std::int32_t* result)
{
    if (value > std::uint64_t(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    *result = std::int32_t(value);
    return true;
}

} // namespace

struct CMSampleBufferWrapper::Impl
{
    platform::media::Ref<platform::media::SampleBuffer> sampleBuffer;
    // Holders may call lockData and unlockData from several threads; the flag keeps this wrapper's one lock single.
    mutable std::atomic<bool> locked{false};
    // Written by the producer that stamps the frame while image samples built on the wrapper may read it.
    std::atomic<std::int64_t> endTime{0};
    DataDesc desc;

    platform::media::PixelBuffer* pixels() const { return sampleBuffer->pixelBuffer(); }

    bool lockPixels() const
    {
        platform::media::PixelBuffer* const buffer = pixels();
        if (!buffer || locked.load()) {
            return true;
        }
        if (!buffer->lockBaseAddress(platform::media::PixelBuffer::LockMode::ReadOnly)) {
            return false;
        }
        if (locked.exchange(true)) {
            // Another thread locked it meanwhile; one lock per wrapper is what the destructor gives back.
            buffer->unlockBaseAddress(platform::media::PixelBuffer::LockMode::ReadOnly);
        }
        return true;
    }

    bool unlockPixels() const
    {
        platform::media::PixelBuffer* const buffer = pixels();
        if (!buffer || !locked.exchange(false)) {
            return true;
        }
        return buffer->unlockBaseAddress(platform::media::PixelBuffer::LockMode::ReadOnly);
    }

    DataDesc describe() const
    {
        platform::media::SampleBuffer const& sample = *sampleBuffer.get();
        platform::media::VideoFormatDescription const& format = sample.formatDescription();
        PixelFormat const pixelFormat = macPixelFormatToPixelFormat(int(format.mediaSubtype));
        DataDesc result;
        if (platform::media::PixelBuffer* const buffer = pixels()) {
            if (!lockPixels()) {
                return {};
            }
            if (buffer->isPlanar()) {
                result.data = buffer->baseAddressOfPlane(0);
                for (std::size_t index = 0; index < buffer->planeCount(); ++index) {
                    Plane plane;
                    plane.data = buffer->baseAddressOfPlane(index);
                    plane.width = std::uint64_t(buffer->widthOfPlane(index));
                    plane.height = std::uint64_t(buffer->heightOfPlane(index));
                    plane.bytesPerRow = buffer->bytesPerRowOfPlane(index);
                    result.size += plane.bytesPerRow * plane.height;
                    result.planes.push_back(plane);
                }
            } else {
                result.data = buffer->baseAddress();
                result.size = buffer->dataSize();
            }
            std::uint64_t stride = buffer->bytesPerRow();
            if (pixelFormat == PixelFormat::UYVA) {
                // The alpha plane is described apart; the stride readers use is the colour rows' alone.
                try {
                    stride = calculateStride(PixelFormat::UYVA, unsigned(format.width));
                } catch (std::invalid_argument const&) {
                    return {};
                }
            }
            if (!result.data || !toInt32(stride, &result.stride)) {
                return {};
            }
            result.nativeObject = buffer;
            result.isPixelBuffer = true;
            return result;
        }
        if (platform::media::BlockBuffer* const bytes = sample.blockBuffer()) {
            std::uint8_t* const data = bytes->dataPointer(0, nullptr);
            std::size_t const length = bytes->dataLength();
            if (!data || !bytes->isRangeContiguous(0, length)) {
                return {};
            }
            unsigned stride = 0;
            try {
                stride = calculateStride(pixelFormat, unsigned(format.width));
            } catch (std::invalid_argument const&) {
                return {};
            }
            // Readers walk a packed frame by this stride, so the bytes must hold every row at it; a compressed
            // frame has stride 0 and is read as a whole.
            if (stride != 0 && !isPlanar(pixelFormat)) {
                std::uint64_t const lastRow =
                    (std::uint64_t(bitsPerPixel(pixelFormat)) * unsigned(format.width) + 7) / 8;
                if (std::uint64_t(stride) * unsigned(format.height - 1) + lastRow > length) {
                    return {};
                }
            }
            if (!toInt32(stride, &result.stride)) {
                return {};
            }
            result.data = data;
            result.size = length;
            result.nativeObject = bytes;
            result.isBlockBuffer = true;
            return result;
        }
        return {};
    }
};

CMSampleBufferWrapper::CMSampleBufferWrapper(platform::media::SampleBuffer* sampleBuffer) : d(std::make_unique<Impl>())
{
    if (!sampleBuffer) {
        throw std::bad_alloc();
    }
    d->sampleBuffer = platform::media::Ref<platform::media::SampleBuffer>::retain(sampleBuffer);
    // A failed lock here is tried once more by describe(), which then leaves the description empty.
    d->lockPixels();
    d->desc = d->describe();
}

CMSampleBufferWrapper::~CMSampleBufferWrapper()
{
    d->unlockPixels();
}

QSize CMSampleBufferWrapper::size() const
{
    platform::media::VideoFormatDescription const& format = d->sampleBuffer->formatDescription();
    return QSize(format.width, format.height);
}

bool CMSampleBufferWrapper::isValid() const
{
    return d->desc.data != nullptr && d->desc.size != 0;
}

PixelFormat CMSampleBufferWrapper::format() const
{
    return macPixelFormatToPixelFormat(int(nativePixelFormat()));
}

bool CMSampleBufferWrapper::mapToImage(QImage& image)
{
    DataDesc const& desc = d->desc;
    if (!desc.data || desc.size == 0) {
        return false;
    }
    QSize const frameSize = size();
    // A view of 32-bit pixels reads (height - 1) strides plus one full row; it must stay inside the memory the
    // data pointer starts, which for planar frames is the first plane only. Anything else (a JPEG frame has
    // stride 0, 16-bit rows are too short) would make the image read past the buffer.
    std::uint64_t const rowBytes = std::uint64_t(frameSize.width()) * 4;
    std::uint64_t const limit =
        desc.planes.empty() ? desc.size : desc.planes.front().bytesPerRow * desc.planes.front().height;
    if (desc.stride <= 0 || std::uint64_t(desc.stride) < rowBytes ||
        std::uint64_t(desc.stride) * std::uint64_t(frameSize.height() - 1) + rowBytes > limit) {
        return false;
    }
    // A frame its producer knows opaque (a movie picture from a layout without alpha) is one without an alpha
    // channel, the same bytes, so that drawing it is known to hide what lies under it; others are premultiplied.
    QImage::Format const form =
        d->sampleBuffer->formatDescription().opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    image = QImage(desc.data, frameSize.width(), frameSize.height(), desc.stride, form);
    return true;
}

std::uint8_t const* CMSampleBufferWrapper::buffer() const
{
    return d->desc.data;
}

std::uint32_t CMSampleBufferWrapper::byteCount() const
{
    return std::uint32_t(d->desc.size);
}

int CMSampleBufferWrapper::stride(int plane) const
{
    if (plane >= 0 && std::size_t(plane) < d->desc.planes.size()) {
        return int(d->desc.planes[std::size_t(plane)].bytesPerRow);
    }
    return d->desc.stride;
}

std::size_t CMSampleBufferWrapper::planeCount() const
{
    return d->desc.planes.size();
}

Plane CMSampleBufferWrapper::plane(int plane) const
{
    if (plane >= 0 && std::size_t(plane) < d->desc.planes.size()) {
        return d->desc.planes[std::size_t(plane)];
    }
    return {};
}

bool CMSampleBufferWrapper::lockData() const
{
    return d->lockPixels();
}

bool CMSampleBufferWrapper::unlockData() const
{
    return d->unlockPixels();
}

std::chrono::milliseconds CMSampleBufferWrapper::startTimestamp() const
{
    platform::media::MediaTime const time =
        platform::media::convertScale(d->sampleBuffer->presentationTimeStamp(), kMillisecondTimescale);
    return std::chrono::milliseconds(time.isValid() ? time.value : 0);
}

std::chrono::milliseconds CMSampleBufferWrapper::endTimestamp() const
{
    return std::chrono::milliseconds(d->endTime.load(std::memory_order_acquire));
}

void CMSampleBufferWrapper::setEndTime(std::chrono::milliseconds const& time)
{
    d->endTime.store(time.count(), std::memory_order_release);
}

std::uint32_t CMSampleBufferWrapper::nativePixelFormat() const
{
    return d->sampleBuffer->formatDescription().mediaSubtype;
}

platform::media::SampleBuffer* CMSampleBufferWrapper::nativePtr() const
{
    return d->sampleBuffer.get();
}

CMSampleBufferWrapper::DataDesc CMSampleBufferWrapper::constDataDesc() const
{
    return d->describe();
}

} // namespace core::media
