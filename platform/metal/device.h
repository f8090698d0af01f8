#pragma once

#include "platform/metal/device_list.h"

#include <vulkan/vulkan.h>

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

namespace platform::metal {

class CommandBuffer;

enum class MessageSeverity
{
    Verbose,
    Info,
    Warning,
    Error,
};

// Receives what the validation layer says about every device that has it. Until one is set, warnings and errors go
// to the log. The handler runs on the thread whose Vulkan call the layer reports on, so it must be thread-safe.
using MessageHandler = std::function<void(MessageSeverity severity, QString const& text)>;
void setMessageHandler(MessageHandler handler);

struct DeviceOptions
{
    // Loads VK_LAYER_KHRONOS_validation (when installed; a warning in the log when not) and hands its messages to
    // the message handler.
    bool validation = false;
    // Lets transfers read and write main memory in place (Buffer::importHost) where the driver offers
    // VK_EXT_external_memory_host.
    bool importHostMemory = true;
    // Makes images the CPU reads and writes in place (ImageMapped) on a CPU rasteriser, whose images lie in main
    // memory and draw no faster in the optimal tiling than in the linear one.
    bool mappedImages = true;
};

// One Vulkan device with its one queue, and the thread that completes its command buffers.
//
// Threads: any thread may make objects on the device and record and commit command buffers; commits and the
// recordings of batches take the device's order lock, then submits to the queue take one lock (a device has a
// single queue, and lavapipe offers no more). The completion thread waits for the
// committed buffers in commit order and runs their completion handlers there, one at a time.
// Lock order: a completion handler may take its owner's locks, so no lock of an owner may be held while it waits for
// a command buffer (CommandBuffer::waitUntilCompleted) or destroys the device.
class Device : public std::enable_shared_from_this<Device>
{
public:
    // The device at that index of listDevices(). Throws std::runtime_error saying why it cannot be made.
    static std::shared_ptr<Device> create(int index, DeviceOptions const& options);
    // Waits for every committed buffer and its handlers, then ends the completion thread.
    ~Device();

    Device(Device const&) = delete;
    Device& operator=(Device const&) = delete;

    DeviceDescription const& description() const;
    VkInstance instance() const;
    VkPhysicalDevice physicalDevice() const;
    VkDevice handle() const;
    std::uint32_t queueFamily() const;
    // The largest side of a 2D image the device makes.
    std::uint32_t maxImageDimension() const;
    // The index of a memory type allowed by typeBits that has the properties; -1 when none has.
    int memoryType(std::uint32_t typeBits, VkMemoryPropertyFlags properties) const;
    // The alignment of the start and the size of main memory that Buffer::importHost takes; 0 where the device
    // imports none.
    std::size_t hostImportAlignment() const;
    // Whether Image::create makes images of usage ImageMapped.
    bool mapsImages() const;

    // False from the first lost device or exhausted memory on (logged once). Objects are no longer made then, and
    // command buffers committed then complete at once with an error.
    bool isHealthy() const;
    // Records that a Vulkan call failed with result: a lost device or exhausted memory makes the device unhealthy.
    void noteFailure(VkResult result, char const* call);

    // A new command buffer, ready to record. On an unhealthy device it records nothing and completes with an error.
    std::shared_ptr<CommandBuffer> createCommandBuffer();
    // Commits the open batch, then blocks until every buffer committed so far has completed and its handlers have
    // run. Never from a completion handler.
    void waitIdle();

    // For tests of the failure paths: the next submit fails with result as though the driver had answered it.
    void failNextSubmit(VkResult result);

    class Impl;
    Impl& impl() const { return *d; }

private:
    Device();
    std::unique_ptr<Impl> d;
};

// The text of a Vulkan result ("VK_ERROR_DEVICE_LOST").
QString resultText(VkResult result);

} // namespace platform::metal
