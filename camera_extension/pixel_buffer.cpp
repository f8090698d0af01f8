#include "camera_extension/pixel_buffer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

namespace camera_extension {

namespace {

std::size_t paddedRow(int width)
{
    return (static_cast<std::size_t>(width) * 4 + 63) / 64 * 64;
}

} // namespace

PixelBuffer::PixelBuffer(std::uint32_t pixelFormat, int width, int height)
    : format_(pixelFormat), width_(width), height_(height), bytesPerRow_(paddedRow(width)), memory_(nullptr),
      owned_(true)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("pixel buffer below 1 x 1");
    memory_ = static_cast<std::uint8_t*>(std::calloc(bytesPerRow_ * height, 1));
    if (!memory_)
        throw std::bad_alloc();
}

PixelBuffer::PixelBuffer(std::uint32_t pixelFormat, int width, int height, std::size_t bytesPerRow,
                         std::uint8_t* memory)
    : format_(pixelFormat), width_(width), height_(height), bytesPerRow_(bytesPerRow), memory_(memory), owned_(false)
{}

PixelBuffer::~PixelBuffer()
{
    if (owned_)
        std::free(memory_);
}

// Lives as long as the pool or any buffer it handed out, so a buffer may outlive its pool.
struct PixelBufferPool::Shared
{
    std::uint32_t format = 0;
    int width = 0;
    int height = 0;
    std::mutex mutex;
    std::vector<std::unique_ptr<PixelBuffer>> free;
    std::size_t outstanding = 0;
    bool poolAlive = true;
};

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(std::uint32_t pixelFormat, int width, int height)
{
    if (width < 1 || height < 1)
        return nullptr;
    auto shared = std::make_shared<Shared>();
    shared->format = pixelFormat;
    shared->width = width;
    shared->height = height;
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::move(shared)));
}

PixelBufferPool::PixelBufferPool(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

PixelBufferPool::~PixelBufferPool()
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->poolAlive = false;
    shared_->free.clear();
}

int PixelBufferPool::createPixelBuffer(std::size_t allocationThreshold, std::shared_ptr<PixelBuffer>& buffer)
{
    buffer.reset();
    std::unique_ptr<PixelBuffer> taken;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (allocationThreshold != 0 && shared_->outstanding >= allocationThreshold)
            return kWouldExceedAllocationThreshold;
        if (!shared_->free.empty()) {
            taken = std::move(shared_->free.back());
            shared_->free.pop_back();
        }
        ++shared_->outstanding;
    }
    if (!taken) {
        try {
            taken = std::make_unique<PixelBuffer>(shared_->format, shared_->width, shared_->height);
        } catch (std::exception const&) {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            --shared_->outstanding;
            return kInvalidPool;
        }
    }
    std::shared_ptr<Shared> shared = shared_;
    buffer = std::shared_ptr<PixelBuffer>(taken.release(), [shared](PixelBuffer* returned) {
        std::unique_ptr<PixelBuffer> owned(returned);
        std::lock_guard<std::mutex> lock(shared->mutex);
        --shared->outstanding;
        if (shared->poolAlive)
            shared->free.push_back(std::move(owned));
    });
    return 0;
}

int PixelBufferPool::width() const
{
    return shared_->width;
}

int PixelBufferPool::height() const
{
    return shared_->height;
}

} // namespace camera_extension
