#pragma once

#include "libcore/media/i_native_sample.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {
class MediaObject;
class SampleBuffer;
} // namespace platform::media

namespace core::media {

// A frame from a capture device or a decoder (a platform sample buffer) seen in the engine's terms. Nothing is
// copied: the description points into the platform's buffer, and its pixels stay locked for reading as long as the
// wrapper lives, so any holder of the shared pointer may read them. Made on the producing thread and immutable
// once shared, except for the end time.
class CMSampleBufferWrapper : public INativeSample
{
public:
    // Where the frame's bytes are. A description whose data pointer is null or whose size is 0 describes nothing.
    struct DataDesc
    {
        std::uint8_t const* data = nullptr;
        std::uint64_t size = 0;
        std::int32_t stride = 0;
        // The pixel buffer or the block buffer that holds the bytes.
        platform::media::MediaObject* nativeObject = nullptr;
        bool isBlockBuffer = false;
        bool isPixelBuffer = false;
        // Empty for a packed (non-planar) buffer.
        std::vector<Plane> planes;
    };

    // Retains the sample buffer. A null sample buffer throws std::bad_alloc: it is what a failed allocation of the
    // producer hands over.
    explicit CMSampleBufferWrapper(platform::media::SampleBuffer* sampleBuffer);
    ~CMSampleBufferWrapper() override;

    CMSampleBufferWrapper(CMSampleBufferWrapper const&) = delete;
    CMSampleBufferWrapper& operator=(CMSampleBufferWrapper const&) = delete;

    // INativeSample
    QSize size() const override;
    bool isValid() const override;
    PixelFormat format() const override;
    // Only when the whole 32-bit view lies inside the frame's memory; the view is read-only, so painting into the
    // image detaches it instead of writing into the capture buffer.
    bool mapToImage(QImage& image) override;
    std::uint8_t const* buffer() const override;
    std::uint32_t byteCount() const override;
    int stride(int plane) const override;
    std::size_t planeCount() const override;
    Plane plane(int plane) const override;
    bool lockData() const override;
    bool unlockData() const override;
    // The presentation time in whole milliseconds, rounded half away from zero; 0 when the frame has none. The
    // full 64-bit count, so it never wraps while the presentation clock runs.
    std::chrono::milliseconds startTimestamp() const override;
    std::chrono::milliseconds endTimestamp() const override;
    void setEndTime(std::chrono::milliseconds const& time) override;

    // The subtype code of the frame's format description.
    std::uint32_t nativePixelFormat() const;
    platform::media::SampleBuffer* nativePtr() const;
    // Computed anew, locking the pixels first when they are not locked.
    DataDesc constDataDesc() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media
