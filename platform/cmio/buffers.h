#pragma once

#include "platform/cmio/types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The main program's frames on their way into the sink: pooled pixel buffers in shared memory, the format
// description of their size and the sample buffer that carries one of them with its time.
namespace platform::cmio {

// One frame's pixels in a sealed memfd of its own, so that the extension maps the very memory the main program
// wrote: a packed layout, rows of bytesPerRow() bytes (width * 4 rounded up to 64). Made only by a pool.
class PixelBuffer
{
public:
    ~PixelBuffer();

    PixelBuffer(PixelBuffer const&) = delete;
    PixelBuffer& operator=(PixelBuffer const&) = delete;

    FourCC pixelFormat() const;
    int width() const;
    int height() const;
    std::size_t bytesPerRow() const;
    std::size_t dataSize() const;

    // The pixels are reached between these two; baseAddress() is null otherwise. Locks are counted.
    int lockBaseAddress();
    int unlockBaseAddress();
    std::uint8_t* baseAddress() const;

    // For the link: an identifier unique in this process, kept for the buffer's whole life (the extension knows
    // the buffer by it after its first use), and the memfd.
    std::uint64_t id() const;
    int descriptor() const;
    // Alive as long as the memory is, pooled or in use; the link watches it to tell the extension to let go.
    std::weak_ptr<void> lifeToken() const;
    // The buffer may still be read by the extension: it is destroyed when let go rather than pooled again.
    void discardOnRelease();

private:
    friend class PixelBufferPool;
    struct Impl;
    explicit PixelBuffer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Buffers of one format and size. A buffer let go returns to the pool for the next frame, so that in steady state
// no memory is made per frame; a buffer outliving its pool is simply freed.
class PixelBufferPool
{
public:
    // status::invalidArgument for a size outside 1 .. 16384 or a format other than BGRA.
    static int create(FourCC pixelFormat, int width, int height, std::shared_ptr<PixelBufferPool>* pool);
    ~PixelBufferPool();

    int width() const;
    int height() const;
    FourCC pixelFormat() const;
    // A pooled buffer, or a new one; status::allocationFailed when no shared memory can be had.
    int createPixelBuffer(std::shared_ptr<PixelBuffer>* buffer);
    // Buffers made so far that are alive (in use or pooled).
    std::size_t bufferCount() const;

private:
    struct State;
    explicit PixelBufferPool(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};

struct FormatDescription
{
    FourCC mediaSubtype = 0;
    int width = 0;
    int height = 0;
};

// status::invalidArgument for a size below 1 x 1.
int createVideoFormatDescription(FourCC codecType, int width, int height,
                                 std::shared_ptr<FormatDescription const>* description);

struct Time
{
    std::int64_t nanoseconds = 0;
    bool valid = false;

    static Time invalid() { return {}; }
    static Time fromNanoseconds(std::int64_t value) { return {value, true}; }
};

struct SampleTiming
{
    Time duration;
    Time presentationTime;
    Time decodeTime;
};

class SampleBuffer
{
public:
    std::shared_ptr<PixelBuffer> const& imageBuffer() const { return m_image; }
    std::shared_ptr<FormatDescription const> const& formatDescription() const { return m_format; }
    SampleTiming const& timing() const { return m_timing; }
    bool dataReady() const { return m_dataReady; }

private:
    friend int createSampleBufferForImageBuffer(std::shared_ptr<PixelBuffer> const&, bool,
                                                std::shared_ptr<FormatDescription const> const&, SampleTiming const&,
                                                std::shared_ptr<SampleBuffer>*);
    std::shared_ptr<PixelBuffer> m_image;
    std::shared_ptr<FormatDescription const> m_format;
    SampleTiming m_timing;
    bool m_dataReady = false;
};

// A sample over the pixel buffer, which it keeps. status::invalidArgument when either is missing or the description
// does not describe the buffer (another size or format).
int createSampleBufferForImageBuffer(std::shared_ptr<PixelBuffer> const& image, bool dataReady,
                                     std::shared_ptr<FormatDescription const> const& format, SampleTiming const& timing,
                                     std::shared_ptr<SampleBuffer>* sample);

} // namespace platform::cmio
