#include "platform/cmio/buffers.h"

#include "platform/cmio/protocol.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace platform::cmio {

namespace {

std::atomic<std::uint64_t> nextBufferId{1};

constexpr std::size_t rowAlignment = 64;

} // namespace

struct PixelBuffer::Impl
{
    FourCC format = 0;
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    std::size_t size = 0;
    int fd = -1;
    std::uint8_t* memory = nullptr;
    int locks = 0;
    std::uint64_t id = 0;
    std::shared_ptr<void> lifeToken = std::make_shared<char>(0);
    bool discard = false;
};

PixelBuffer::PixelBuffer(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PixelBuffer::~PixelBuffer()
{
    if (d->memory)
        ::munmap(d->memory, d->size);
    if (d->fd >= 0)
        ::close(d->fd);
}

FourCC PixelBuffer::pixelFormat() const
{
    return d->format;
}

int PixelBuffer::width() const
{
    return d->width;
}

int PixelBuffer::height() const
{
    return d->height;
}

std::size_t PixelBuffer::bytesPerRow() const
{
    return d->bytesPerRow;
}

std::size_t PixelBuffer::dataSize() const
{
    return d->size;
}

int PixelBuffer::lockBaseAddress()
{
    ++d->locks;
    return status::ok;
}

int PixelBuffer::unlockBaseAddress()
{
    if (d->locks == 0)
        return status::illegalOperation;
    --d->locks;
    return status::ok;
}

std::uint8_t* PixelBuffer::baseAddress() const
{
    return d->locks > 0 ? d->memory : nullptr;
}

std::uint64_t PixelBuffer::id() const
{
    return d->id;
}

int PixelBuffer::descriptor() const
{
    return d->fd;
}

std::weak_ptr<void> PixelBuffer::lifeToken() const
{
    return d->lifeToken;
}

void PixelBuffer::discardOnRelease()
{
    d->discard = true;
}

struct PixelBufferPool::State
{
    FourCC format = 0;
    int width = 0;
    int height = 0;
    std::mutex mutex;
    // Let-go buffers waiting for the next frame.
    std::vector<PixelBuffer*> free;
    std::size_t alive = 0;

    ~State()
    {
        for (PixelBuffer* buffer : free)
            delete buffer;
    }
};

PixelBufferPool::PixelBufferPool(std::shared_ptr<State> state) : d(std::move(state)) {}

PixelBufferPool::~PixelBufferPool() = default;

int PixelBufferPool::create(FourCC pixelFormat, int width, int height, std::shared_ptr<PixelBufferPool>* pool)
{
    if (!pool)
        return status::invalidArgument;
    if (pixelFormat != pixelFormatBGRA || width < 1 || height < 1 || unsigned(width) > protocol::maxFrameDimension ||
        unsigned(height) > protocol::maxFrameDimension)
        return status::invalidArgument;
    auto state = std::make_shared<State>();
    state->format = pixelFormat;
    state->width = width;
    state->height = height;
    pool->reset(new PixelBufferPool(std::move(state)));
    return status::ok;
}

int PixelBufferPool::width() const
{
    return d->width;
}

int PixelBufferPool::height() const
{
    return d->height;
}

FourCC PixelBufferPool::pixelFormat() const
{
    return d->format;
}

std::size_t PixelBufferPool::bufferCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->alive;
}

int PixelBufferPool::createPixelBuffer(std::shared_ptr<PixelBuffer>* buffer)
{
    if (!buffer)
        return status::invalidArgument;
    PixelBuffer* raw = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->free.empty()) {
            raw = d->free.back();
            d->free.pop_back();
        }
    }
    if (!raw) {
        auto impl = std::make_unique<PixelBuffer::Impl>();
        impl->format = d->format;
        impl->width = d->width;
        impl->height = d->height;
        impl->bytesPerRow = (std::size_t(d->width) * 4 + rowAlignment - 1) / rowAlignment * rowAlignment;
        impl->size = impl->bytesPerRow * std::size_t(d->height);
        impl->id = nextBufferId.fetch_add(1);
        impl->fd = ::memfd_create("vezmora-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        if (impl->fd < 0)
            return status::allocationFailed;
        // Sealed against shrinking, so that the extension's mapping can never run past the end of the file.
        if (::ftruncate(impl->fd, off_t(impl->size)) != 0 ||
            ::fcntl(impl->fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
            ::close(impl->fd);
            return status::allocationFailed;
        }
        void* memory = ::mmap(nullptr, impl->size, PROT_READ | PROT_WRITE, MAP_SHARED, impl->fd, 0);
        if (memory == MAP_FAILED) {
            ::close(impl->fd);
            return status::allocationFailed;
        }
        impl->memory = static_cast<std::uint8_t*>(memory);
        raw = new PixelBuffer(std::move(impl));
        std::lock_guard<std::mutex> lock(d->mutex);
        ++d->alive;
    }
    raw->d->locks = 0;
    std::weak_ptr<State> pool = d;
    *buffer = std::shared_ptr<PixelBuffer>(raw, [pool](PixelBuffer* released) {
        auto state = pool.lock();
        if (state && !released->d->discard) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->free.push_back(released);
            return;
        }
        if (state) {
            std::lock_guard<std::mutex> lock(state->mutex);
            --state->alive;
        }
        delete released;
    });
    return status::ok;
}

int createVideoFormatDescription(FourCC codecType, int width, int height,
                                 std::shared_ptr<FormatDescription const>* description)
{
    if (!description || width < 1 || height < 1)
        return status::invalidArgument;
    *description = std::make_shared<FormatDescription const>(FormatDescription{codecType, width, height});
    return status::ok;
}

int createSampleBufferForImageBuffer(std::shared_ptr<PixelBuffer> const& image, bool dataReady,
                                     std::shared_ptr<FormatDescription const> const& format, SampleTiming const& timing,
                                     std::shared_ptr<SampleBuffer>* sample)
{
    if (!sample || !image || !format)
        return status::invalidArgument;
    if (format->mediaSubtype != image->pixelFormat() || format->width != image->width() ||
        format->height != image->height())
        return status::invalidArgument;
    auto result = std::make_shared<SampleBuffer>();
    result->m_image = image;
    result->m_format = format;
    result->m_timing = timing;
    result->m_dataReady = dataReady;
    *sample = std::move(result);
    return status::ok;
}

} // namespace platform::cmio
