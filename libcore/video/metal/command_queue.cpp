#include "libcore/video/metal/command_queue.h"

#include "libcore/log/log_wrapper.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"

#include <QString>

#include <stdexcept>
#include <utility>

namespace core::video::metal {

namespace {

void logFailure(platform::metal::CommandBuffer& buffer)
{
    // A buffer made once the device can no longer be used fails like every other after it: the device has logged
    // why, once, and logging each of them again would repeat it frame after frame.
    bool const madeHealthy = buffer.device().isHealthy();
    buffer.addCompletedHandler([madeHealthy](platform::metal::CommandBuffer& completed) {
        if (completed.status() != platform::metal::CommandStatus::Error || !madeHealthy)
            return;
        QString const why = completed.errorDescription();
        VZ_LOG(P7::Error, vz::log::Channel::MetalCommands)
            << (why.isEmpty() ? QStringLiteral("a command buffer ended with an error") : why);
    });
}

std::shared_ptr<platform::metal::Device> checked(std::shared_ptr<platform::metal::Device> device)
{
    if (!device)
        throw std::invalid_argument("A Vulkan command queue needs a device.");
    return device;
}

} // namespace

CommandQueue::CommandQueue(std::shared_ptr<platform::metal::Device> device)
    : m_device(checked(std::move(device))),
      m_batch(std::make_unique<platform::metal::CommandBatch>(m_device, &logFailure))
{}

CommandQueue::~CommandQueue() = default;

std::shared_ptr<platform::metal::CommandBuffer> CommandQueue::createBuffer() const
{
    return createBufferOn(*m_device);
}

std::shared_ptr<platform::metal::CommandBuffer> CommandQueue::createBufferOn(platform::metal::Device& device)
{
    auto buffer = device.createCommandBuffer();
    logFailure(*buffer);
    return buffer;
}

platform::metal::CommandBatch& CommandQueue::batch() const
{
    return *m_batch;
}

platform::metal::Device& CommandQueue::device() const
{
    return *m_device;
}

} // namespace core::video::metal
