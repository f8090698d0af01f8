#pragma once

// What the sources of the device layer share: the instance and the listing of physical devices, host-visible
// memory, the device's and the command buffer's private state. Not for the layer's users.

#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/device_list.h"

#include <vulkan/vulkan.h>

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform::metal::detail {

// Hands the reason for a refusal to a caller that asked for it.
inline void say(QString* why, QString const& text)
{
    if (why) {
        *why = text;
    }
}

struct Instance
{
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
    // The validation layer and the messenger are on.
    bool validation = false;
};

// A Vulkan 1.3 instance (enumerating portability drivers where the loader offers that), with the validation layer
// and a messenger to the message handler when asked for and installed. VK_SUCCESS or the loader's answer.
VkResult createInstance(bool validation, Instance* instance);
void destroyInstance(Instance& instance);

// The physical devices of the instance, in the loader's order.
std::vector<VkPhysicalDevice> physicalDevices(VkInstance instance, VkResult* result);
// The device's description; family gets the first queue family with graphics and compute, when there is one.
DeviceDescription describe(VkPhysicalDevice device, std::optional<std::uint32_t>* family = nullptr);

// A buffer in host-visible, coherent memory, mapped for its lifetime.
struct HostMemory
{
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* data = nullptr;
    VkDeviceSize size = 0;
};

// VK_SUCCESS, or the failing call's result with why saying which call it was.
VkResult createHostMemory(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, HostMemory* memory,
                          QString* why);
void destroyHostMemory(VkDevice device, HostMemory& memory);

// The Vulkan objects of one command buffer, handed back to the device once the buffer has completed and reused by
// a later one.
struct CommandResources
{
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer buffer = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    std::vector<VkDescriptorPool> descriptorPools;
    std::size_t currentPool = 0;
    // The bytes of the encoders, in chunks of host-visible memory.
    std::vector<HostMemory> arena;
    std::size_t currentChunk = 0;
    VkDeviceSize chunkOffset = 0;
};

// The committed buffers in commit order and the thread that completes them. Shared by the device and that thread,
// so that the thread may outlive a device that its last buffer's release destroyed.
struct Completion
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::shared_ptr<CommandBuffer>> queue;
    std::uint64_t committed = 0;
    std::uint64_t finished = 0;
    bool stop = false;
};

void runCompletion(std::shared_ptr<Completion> completion);
// Has the end of the program wait for the device's buffers in flight.
void waitAtExit(std::shared_ptr<Completion> const& completion);

} // namespace platform::metal::detail

namespace platform::metal {

class Device::Impl
{
public:
    detail::Instance instance;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    std::uint32_t family = 0;
    DeviceDescription description;
    VkPhysicalDeviceLimits limits{};
    VkPhysicalDeviceMemoryProperties memory{};

    VkSampler sampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout renderSetLayout = VK_NULL_HANDLE;
    VkDescriptorSetLayout computeSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout renderLayout = VK_NULL_HANDLE;
    VkPipelineLayout computeLayout = VK_NULL_HANDLE;
    // Where the bytes of the encoders start in their chunks.
    VkDeviceSize bytesAlignment = 16;
    // VK_EXT_external_memory_host: the alignment of imported memory (0 without it) and the query of its types.
    VkDeviceSize hostImportAlignment = 0;
    PFN_vkGetMemoryHostPointerPropertiesEXT getMemoryHostPointerProperties = nullptr;
    bool mapsImages = false;

    std::atomic<bool> healthy{true};
    mutable std::mutex failureMutex;
    // The result that made the device unhealthy.
    QString failure;

    // Held while a batch records and around every commit, so that the queue runs work in the order it was recorded;
    // taken before submitMutex.
    std::mutex orderMutex;
    // The batch with recorded work not yet committed, if any (under orderMutex).
    CommandBatch::Impl* openBatch = nullptr;
    // Commits the open batch, if any; orderMutex held.
    void commitOpenBatch();

    // Held around vkQueueSubmit and the queue of the completion thread, so that both have one order.
    std::mutex submitMutex;
    std::optional<VkResult> failNext;

    std::mutex resourcesMutex;
    std::vector<std::unique_ptr<detail::CommandResources>> spare;

    std::shared_ptr<detail::Completion> completion = std::make_shared<detail::Completion>();
    std::thread thread;

    QString failureText() const;
    // Spare resources, or new ones; null with why on failure.
    std::unique_ptr<detail::CommandResources> takeResources(QString* why);
    // Resets them for a later buffer, or destroys them when they cannot be reused.
    void recycle(std::unique_ptr<detail::CommandResources> resources, bool reusable);
    void destroyResources(detail::CommandResources& resources);
    // Submits the recorded buffer (or fails it) and queues it for the completion thread.
    void submit(Device& owner, std::shared_ptr<CommandBuffer> buffer);
};

class CommandBuffer::Impl
{
public:
    // Declared first, so that it goes last: the resources go back to it.
    std::shared_ptr<Device> device;
    std::unique_ptr<detail::CommandResources> resources;
    VkCommandBuffer handle = VK_NULL_HANDLE;

    std::atomic<CommandStatus> status{CommandStatus::NotCommitted};
    mutable std::mutex mutex;
    std::condition_variable finishedCondition;
    bool finished = false;
    QString error;

    // The recording thread's, then (from commit on) the completion thread's.
    std::vector<std::function<void(CommandBuffer&)>> handlers;
    std::vector<std::shared_ptr<void const>> kept;
    bool committed = false;
    bool submitted = false;
    // Made by a batch, which alone commits it.
    bool batched = false;
    // The first failure while recording: the buffer ends with it as its error.
    QString recordFailure;

    enum class Pass
    {
        None,
        Render,
        Compute,
    };
    Pass pass = Pass::None;
    // Counts the passes, so that an encoder whose pass commit closed takes no more commands.
    unsigned passNumber = 0;

    struct Bytes
    {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceSize offset = 0;
        VkDeviceSize range = 0;
    };

    // The images written and read since the last barrier, so that a render pass is ordered after earlier work by a
    // barrier only where it touches what that work wrote or read.
    std::vector<Image const*> written;
    std::vector<Image const*> read;

    bool recording() const { return resources && !committed && recordFailure.isEmpty(); }
    bool wasWritten(Image const* image) const;
    bool wasTouched(Image const* image) const;
    // Ends the recording and submits; orderMutex held.
    void commitOrdered(std::shared_ptr<CommandBuffer> self);
    void fail(QString const& why);
    // A full memory barrier between what was recorded before and what follows; forgets what was written and read.
    void barrier(VkPipelineStageFlags to, VkAccessFlags access);
    // Copies the bytes into the arena; false (the buffer failed) when no memory is left.
    bool copyBytes(void const* bytes, std::size_t length, Bytes* where);
    VkDescriptorSet allocateSet(VkDescriptorSetLayout layout);
    void setError(QString const& why);
};

class CommandBatch::Impl
{
public:
    std::shared_ptr<Device> device;
    std::function<void(CommandBuffer&)> prepare;
    // The open buffer and the render pass left open in it; orderMutex held for both.
    std::shared_ptr<CommandBuffer> buffer;
    std::optional<RenderEncoder> encoder;
    // Recordings into the open buffer.
    unsigned recordings = 0;

    // Ends the open pass and submits the open buffer; orderMutex held.
    std::shared_ptr<CommandBuffer> commitLocked();
};

} // namespace platform::metal
