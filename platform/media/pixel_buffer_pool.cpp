#include "platform/media/pixel_buffer_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::media {

struct PixelBufferPool::State
{
    FourCC format = 0;
    int width = 0;
    int height = 0;
    std::size_t maximalFree = 0;
    std::vector<PixelBuffer::PlaneLayout> layout;
    // What aligned_alloc is asked for, a whole number of alignments.
    std::size_t blockBytes = 0;
    // The end of the last plane: the memory a buffer reports.
    std::size_t usedBytes = 0;

    mutable std::mutex mutex;
    std::vector<std::uint8_t*> freeBlocks;
    std::size_t liveBlocks = 0;
    // Set when the pool goes: blocks coming back are freed.
    bool closed = false;

    void giveBack(std::uint8_t* block)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!closed && freeBlocks.size() < maximalFree) {
                // The vector's room is reserved up to maximalFree, so the push cannot throw.
                freeBlocks.push_back(block);
                return;
            }
            --liveBlocks;
        }
        std::free(block);
    }
};

PixelBufferPool::PixelBufferPool(std::shared_ptr<State> state) : d(std::move(state)) {}

PixelBufferPool::~PixelBufferPool()
{
    std::vector<std::uint8_t*> blocks;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->closed = true;
        blocks.swap(d->freeBlocks);
        d->liveBlocks -= blocks.size();
    }
    for (std::uint8_t* const block : blocks) {
        std::free(block);
    }
}

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(FourCC format, int width, int height,
                                                         std::size_t maximalFreeBuffers)
{
    auto state = std::make_shared<State>();
    state->format = format;
    state->width = width;
    state->height = height;
    state->maximalFree = maximalFreeBuffers;
    state->blockBytes = PixelBuffer::standardLayout(format, width, height, &state->layout, &state->usedBytes);
    state->freeBlocks.reserve(maximalFreeBuffers);
    return std::shared_ptr<PixelBufferPool>(new PixelBufferPool(std::move(state)));
}

FourCC PixelBufferPool::pixelFormat() const
{
    return d->format;
}

int PixelBufferPool::width() const
{
    return d->width;
}

int PixelBufferPool::height() const
{
    return d->height;
}

PixelBuffer* PixelBufferPool::createPixelBuffer()
{
    std::uint8_t* block = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (!d->freeBlocks.empty()) {
            block = d->freeBlocks.back();
            d->freeBlocks.pop_back();
        } else {
            ++d->liveBlocks;
        }
    }
    if (!block) {
        block = static_cast<std::uint8_t*>(std::aligned_alloc(PixelBuffer::kBlockAlignment, d->blockBytes));
        if (!block) {
            std::lock_guard<std::mutex> lock(d->mutex);
            --d->liveBlocks;
            throw std::runtime_error("Out of memory for a pixel buffer of " + std::to_string(d->width) + " x " +
                                     std::to_string(d->height) + " pixels.");
        }
        // Zeroed once, so that a frame never shows memory that held anything but this pool's frames.
        std::memset(block, 0, d->blockBytes);
    }
    PixelBuffer::Memory memory;
    memory.data = block;
    memory.byteCount = d->usedBytes;
    std::shared_ptr<State> const state = d;
    try {
        memory.release = [state, block] { state->giveBack(block); };
        return PixelBuffer::createWithMemory(d->format, d->width, d->height, d->layout, std::move(memory));
    } catch (...) {
        // createWithMemory leaves the memory to the caller when it throws.
        d->giveBack(block);
        throw;
    }
}

std::size_t PixelBufferPool::freeBufferCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->freeBlocks.size();
}

std::size_t PixelBufferPool::bufferCount() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->liveBlocks;
}

} // namespace platform::media
