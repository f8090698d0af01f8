#pragma once

#include <memory>

namespace platform::metal {
class CommandBuffer;
class Device;
} // namespace platform::metal

namespace core::video::metal {

// A context's way to the device's queue, shared by everything made from the context. Every command buffer of the
// back-end is made here, so that one that ends with an error is logged once, under "metal_commands"; those made
// after the device became unusable (which the device logs once) are not.
//
// Threads: any.
class CommandQueue
{
public:
    explicit CommandQueue(std::shared_ptr<platform::metal::Device> device);
    ~CommandQueue();

    // A new buffer whose completion logs its error, if any.
    std::shared_ptr<platform::metal::CommandBuffer> createBuffer() const;
    platform::metal::Device& device() const;

private:
    std::shared_ptr<platform::metal::Device> const m_device;
};

} // namespace core::video::metal
