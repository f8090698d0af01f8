#pragma once

#include <memory>

namespace platform::metal {
class CommandBatch;
class CommandBuffer;
class Device;
} // namespace platform::metal

namespace core::video::metal {

// A context's way to the device's queue, shared by everything made from the context. Every command buffer of the
// back-end is made here, so that one that ends with an error is logged once, under "metal_commands"; those made
// after the device became unusable (which the device logs once) are not. The context's draws and read-backs go into
// its batch, one command buffer for a frame's work: a read-back commits it, and so does any other commit on the
// device, so that the queue keeps the order in which the work was recorded.
//
// Threads: any.
class CommandQueue
{
public:
    explicit CommandQueue(std::shared_ptr<platform::metal::Device> device);
    ~CommandQueue();

    // A new buffer whose completion logs its error, if any.
    std::shared_ptr<platform::metal::CommandBuffer> createBuffer() const;
    // The same for a holder of the device that has no context's queue (a texture uploading its pixels).
    static std::shared_ptr<platform::metal::CommandBuffer> createBufferOn(platform::metal::Device& device);
    // The context's batch, whose buffers log their errors as createBuffer's do.
    platform::metal::CommandBatch& batch() const;
    platform::metal::Device& device() const;

private:
    std::shared_ptr<platform::metal::Device> const m_device;
    std::unique_ptr<platform::metal::CommandBatch> const m_batch;
};

} // namespace core::video::metal
