/*
 * Opens a Vulkan device with one queue and follows a command buffer from creation through
 * submission to completion. createCommandBuffer takes a set of pool, buffer and fence, reusing a
 * spare one if it can; submit hands the buffer to the queue and then to the device's Completion,
 * where one thread waits for fences in commit order, runs the handlers and recycles the set.
 * Failures while recording or submitting travel the same path, so a failed buffer still completes.
 * The Completion is shared with the thread and outlives the device, and its committed and finished
 * counts are what waitIdle and the wait at program exit compare.
 */
#include "platform/metal/device.h"

#include "platform/metal/command_buffer.h"
#include "platform/metal/internal.h"
#include "platform/metal/pipeline.h"

#include "libcore/log/log_wrapper.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform::metal {

namespace {

// How many sets of resources a device keeps for later command buffers; more are destroyed.
constexpr std::size_t kSpareResources = 16;

// Carries the text over as UTF-8, which is what toStdString produces.
std::runtime_error failure(QString const& text)
{
    return std::runtime_error(text.toStdString());
}

// Picks the results after which the device is given up for good: a lost device and exhausted
// memory. Other failures concern one call, and noteFailure only logs a warning for them.
bool makesUnhealthy(VkResult result)
{
    return result == VK_ERROR_DEVICE_LOST || result == VK_ERROR_OUT_OF_HOST_MEMORY ||
           result == VK_ERROR_OUT_OF_DEVICE_MEMORY;
}

} // namespace

namespace detail {

namespace {

// Brings one buffer to its end on the completion thread. runCompletion calls it with the
// completion mutex released, so a handler may itself commit new work, which takes that mutex in
// submit. A buffer that was never submitted skips the fence, since nothing would signal it, and
// keeps the error status submit gave it.
void complete(CommandBuffer& buffer)
{
    auto& b = buffer.impl();
    Device& device = *b.device;
    bool reusable = true;
    if (b.submitted) {
        VkResult result;
        // Each wait lasts at most one second, but a timeout only starts the next one: work that
        // takes 2.5 seconds goes round three times. The loop ends on success or on a real error.
        do {
            result = vkWaitForFences(device.handle(), 1, &b.resources->fence, VK_TRUE, 1'000'000'000ull);
        } while (result == VK_TIMEOUT);
        if (result == VK_SUCCESS) {
            b.status = CommandStatus::Completed;
        } else {
            device.noteFailure(result, "vkWaitForFences");
            b.setError(resultText(result));
            b.status = CommandStatus::Error;
            // The state of the fence and the command buffer is unknown after a failed wait, so the
            // set is destroyed instead of being offered to a later buffer.
            reusable = false;
        }
    }
    // Moved out first, so the loop walks a list that no call on the buffer can change. A handler
    // that throws is logged and the remaining ones still run; an exception leaving this thread
    // would end the process.
    auto handlers = std::move(b.handlers);
    for (auto& handler : handlers) {
        try {
            handler(buffer);
        } catch (std::exception const& e) {
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A completion handler threw: " << e.what();
        } catch (...) {
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A completion handler threw";
        }
    }
    // What the handlers captured and what the buffer kept alive is released here, after the fence
    // and before the buffer counts as finished. The GPU no longer needs the objects by then, and
    // whoever waits for finished finds them already let go.
    handlers.clear();
    b.kept.clear();
    // Null when createCommandBuffer could not obtain a set.
    if (b.resources) {
        device.impl().recycle(std::move(b.resources), reusable);
    }
    {
        // Set last and under the mutex, so that a waiter cannot check the flag, miss the
        // notification and then sleep on.
        std::lock_guard lock(b.mutex);
        b.finished = true;
    }
    b.finishedCondition.notify_all();
}

} // namespace

// The loop of the completion thread. It holds its own reference to the Completion and never
// touches the device directly, so it can go on after the device is destroyed. Buffers are
// completed one at a time from the front, which keeps the handlers in commit order.
void runCompletion(std::shared_ptr<Completion> completion)
{
    std::unique_lock lock(completion->mutex);
    for (;;) {
        completion->wake.wait(lock, [&] { return completion->stop || !completion->queue.empty(); });
        // The wait also ends on stop, but the thread leaves only once the queue is empty, so
        // buffers still queued at that moment are completed first.
        if (completion->queue.empty()) {
            break;
        }
        std::shared_ptr<CommandBuffer> buffer = completion->queue.front();
        lock.unlock();
        complete(*buffer);
        lock.lock();
        // The local reference is still held, so removing the entry cannot destroy the buffer while
        // the mutex is locked.
        completion->queue.pop_front();
        // Unlocked again before the reference is dropped: if this destroys the device, its
        // destructor locks the same mutex to set stop, and would block forever on a lock held by
        // its own thread.
        lock.unlock();
        // The last buffer may hold the last reference to its device, whose destructor then runs here. It counts as
        // finished only after that, so that nothing of it runs on once a wait for the device's work has returned.
        buffer.reset();
        lock.lock();
        ++completion->finished;
        completion->idle.notify_all();
    }
}

namespace {

// The completions of the devices made so far, for the end of the program.
struct ExitRegistry
{
    std::mutex mutex;
    // Weak, so that being listed here does not keep the Completion of a destroyed device alive.
    std::vector<std::weak_ptr<Completion>> completions;
};

// Allocated once and never freed, so the registry is still there for exit handlers however the
// destruction of statics is ordered.
ExitRegistry& exitRegistry()
{
    static auto* registry = new ExitRegistry;
    return *registry;
}

// A device still alive when the program ends (held by a static, or leaked) may have buffers in flight, which its
// completion thread would go on completing while the driver's own statics are destroyed. This waits for them (a
// few seconds at most, so that the end never hangs), leaving the thread asleep until the process is gone. Registered
// after each device's driver was loaded, it runs before that driver's destructors.
void waitForDevicesAtExit()
{
    // Strong references are collected under the registry lock and waited on after it is released.
    // They keep a Completion valid during the wait even if its device goes away meanwhile.
    std::vector<std::shared_ptr<Completion>> live;
    {
        auto& registry = exitRegistry();
        std::lock_guard lock(registry.mutex);
        for (auto const& weak : registry.completions) {
            if (auto completion = weak.lock()) {
                live.push_back(std::move(completion));
            }
        }
    }
    for (auto const& completion : live) {
        // The condition is tested before sleeping, so an idle device costs no time. With 8 buffers
        // committed and 6 finished, this waits for the other two or until the time is up.
        std::unique_lock lock(completion->mutex);
        completion->idle.wait_for(lock, std::chrono::seconds(5),
                                  [&] { return completion->finished >= completion->committed; });
    }
}

} // namespace

void waitAtExit(std::shared_ptr<Completion> const& completion)
{
    {
        auto& registry = exitRegistry();
        std::lock_guard lock(registry.mutex);
        auto& completions = registry.completions;
        // Entries of devices already destroyed are dropped on each registration, so a program that
        // opens and closes devices repeatedly does not grow the list.
        completions.erase(
            std::remove_if(completions.begin(), completions.end(), [](auto const& weak) { return weak.expired(); }),
            completions.end());
        completions.push_back(completion);
    }
    std::atexit(&waitForDevicesAtExit);
}

} // namespace detail

// Never returns an empty text, because the callers store it as the reason of a failure and submit
// takes an empty reason to mean that nothing went wrong.
QString Device::Impl::failureText() const
{
    std::lock_guard lock(failureMutex);
    return failure.isEmpty() ? QStringLiteral("the Vulkan device can no longer be used") : failure;
}

// Hands out a spare set, already reset by recycle, or makes a new one. Returns null on failure and
// only then writes to why; a half-made set is destroyed before returning.
std::unique_ptr<detail::CommandResources> Device::Impl::takeResources(QString* why)
{
    {
        std::lock_guard lock(resourcesMutex);
        if (!spare.empty()) {
            auto resources = std::move(spare.back());
            spare.pop_back();
            return resources;
        }
    }
    auto resources = std::make_unique<detail::CommandResources>();
    VkCommandPoolCreateInfo poolInfo{};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // The pool has no flag for resetting single buffers, so its command buffer becomes recordable
    // again only through the reset of the whole pool in recycle.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    poolInfo.queueFamilyIndex = family;
    VkResult result = vkCreateCommandPool(device, &poolInfo, nullptr, &resources->pool);
    // Follows the steps, so that the message names the one that failed; the later steps are
    // skipped once result is an error.
    char const* call = "vkCreateCommandPool";
    if (result == VK_SUCCESS) {
        VkCommandBufferAllocateInfo allocateInfo{};
        allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocateInfo.commandPool = resources->pool;
        allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocateInfo.commandBufferCount = 1;
        result = vkAllocateCommandBuffers(device, &allocateInfo, &resources->buffer);
        call = "vkAllocateCommandBuffers";
    }
    if (result == VK_SUCCESS) {
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        result = vkCreateFence(device, &fenceInfo, nullptr, &resources->fence);
        call = "vkCreateFence";
    }
    if (result != VK_SUCCESS) {
        resources->buffer = VK_NULL_HANDLE;
        destroyResources(*resources);
        *why = QStringLiteral("%1 answered %2").arg(call, resultText(result));
        return nullptr;
    }
    return resources;
}

// Takes back a set the GPU is done with. It is reset here rather than when taken, so each spare
// set is ready for recording. Descriptor pools and arena chunks are kept and only the positions in
// them return to zero, which lets the next buffer fill the same memory from the start.
void Device::Impl::recycle(std::unique_ptr<detail::CommandResources> resources, bool reusable)
{
    if (reusable && healthy) {
        reusable = vkResetCommandPool(device, resources->pool, 0) == VK_SUCCESS &&
                   vkResetFences(device, 1, &resources->fence) == VK_SUCCESS;
        for (VkDescriptorPool pool : resources->descriptorPools) {
            // After one failed reset the remaining pools are not reset, since the set will be
            // destroyed anyway.
            reusable = reusable && vkResetDescriptorPool(device, pool, 0) == VK_SUCCESS;
        }
        resources->currentPool = 0;
        resources->currentChunk = 0;
        resources->chunkOffset = 0;
    }
    // Tested again because the device may have become unhealthy, or a reset may have failed, since
    // the first test.
    if (reusable && healthy) {
        std::lock_guard lock(resourcesMutex);
        // With 16 sets already kept, a seventeenth falls through and is destroyed, after the lock
        // has been released.
        if (spare.size() < kSpareResources) {
            spare.push_back(std::move(resources));
            return;
        }
    }
    destroyResources(*resources);
}

// Accepts a partly built set, as takeResources passes one when a creation step fails, and leaves
// the handles null. The GPU must no longer be using the set.
void Device::Impl::destroyResources(detail::CommandResources& resources)
{
    for (VkDescriptorPool pool : resources.descriptorPools) {
        vkDestroyDescriptorPool(device, pool, nullptr);
    }
    resources.descriptorPools.clear();
    for (auto& chunk : resources.arena) {
        detail::destroyHostMemory(device, chunk);
    }
    resources.arena.clear();
    if (resources.fence != VK_NULL_HANDLE) {
        vkDestroyFence(device, resources.fence, nullptr);
    }
    if (resources.pool != VK_NULL_HANDLE) {
        // Frees the pool's command buffer too.
        vkDestroyCommandPool(device, resources.pool, nullptr);
    }
    resources.fence = VK_NULL_HANDLE;
    resources.pool = VK_NULL_HANDLE;
    resources.buffer = VK_NULL_HANDLE;
}

// Submits the buffer, or refuses it, and queues it for completion in either case. The reasons to
// refuse are tried in order: a failure while recording, an unhealthy device, then the result of
// the submit itself.
void Device::Impl::submit(Device& owner, std::shared_ptr<CommandBuffer> buffer)
{
    auto& b = buffer->impl();
    VkResult result = VK_SUCCESS;
    {
        // Held across both the queue submit and the entry into the completion queue. Otherwise two
        // threads could submit in one order and queue in the other, and handlers would no longer
        // run in commit order.
        std::lock_guard lock(submitMutex);
        QString why = b.recordFailure;
        if (why.isEmpty() && !healthy) {
            why = failureText();
        }
        // Also guards the use of b.resources below: a buffer without resources has a recordFailure
        // and does not get this far.
        if (why.isEmpty()) {
            if (failNext) {
                result = *failNext;
                failNext.reset();
            } else {
                VkSubmitInfo info{};
                info.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
                info.commandBufferCount = 1;
                info.pCommandBuffers = &b.resources->buffer;
                result = vkQueueSubmit(queue, 1, &info, b.resources->fence);
            }
            if (result == VK_SUCCESS) {
                b.submitted = true;
            } else {
                why = resultText(result);
            }
        }
        // Status and error are settled before the buffer is queued, since the completion thread
        // may start on it as soon as it is in the queue.
        if (why.isEmpty()) {
            b.status = CommandStatus::Committed;
        } else {
            b.setError(why);
            b.status = CommandStatus::Error;
        }
        {
            std::lock_guard queued(completion->mutex);
            // Gives up this function's reference. The buffer may complete and be destroyed from
            // here on, so b must not be used after this.
            completion->queue.push_back(std::move(buffer));
            ++completion->committed;
        }
        completion->wake.notify_one();
    }
    // Only a failed submit is reported here; result is still VK_SUCCESS when the buffer was
    // refused for an earlier reason. submitMutex is already released, so logging does not hold up
    // other commits.
    if (result != VK_SUCCESS) {
        owner.noteFailure(result, "vkQueueSubmit");
    }
}

Device::Device() : d(std::make_unique<Impl>()) {}

// Builds the device step by step and throws std::runtime_error at the first step that fails. The
// shared pointer then destroys the partly built device, so ~Device has to cope with any stage
// reached here.
std::shared_ptr<Device> Device::create(int index, DeviceOptions const& options)
{
    std::shared_ptr<Device> device(new Device());
    Impl& d = *device->d;
    VkResult result = detail::createInstance(options.validation, &d.instance);
    if (result == VK_ERROR_INCOMPATIBLE_DRIVER) {
        throw failure(QStringLiteral("There is no Vulkan driver"));
    }
    if (result != VK_SUCCESS) {
        throw failure(QStringLiteral("The Vulkan instance cannot be made: %1").arg(resultText(result)));
    }
    auto const physical = detail::physicalDevices(d.instance.instance, &result);
    // Valid indices run from 0 to the count less one: with two devices, 2 is refused, and with
    // none every index is.
    if (index < 0 || static_cast<std::size_t>(index) >= physical.size()) {
        throw failure(
            QStringLiteral("There is no Vulkan device of index %1 (%2 devices)").arg(index).arg(physical.size()));
    }
    d.physical = physical[static_cast<std::size_t>(index)];
    std::optional<std::uint32_t> family;
    d.description = detail::describe(d.physical, &family);
    if (!d.description.supported) {
        throw failure(QStringLiteral("The Vulkan device \"%1\" offers no Vulkan 1.3 with a graphics and compute queue")
                          .arg(d.description.name));
    }
    // Read only after the check of supported, so describe must set the family whenever it reports
    // a device as supported.
    d.family = *family;
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(d.physical, &properties);
    d.limits = properties.limits;
    vkGetPhysicalDeviceMemoryProperties(d.physical, &d.memory);
    // At least 16, and more where the device demands it: a minimum offset alignment of 64 gives
    // 64, one of 4 gives 16.
    d.bytesAlignment = std::max<VkDeviceSize>(16, d.limits.minUniformBufferOffsetAlignment);

    VkPhysicalDeviceVulkan12Features supported12{};
    supported12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    VkPhysicalDeviceVulkan13Features supported13{};
    supported13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    supported13.pNext = &supported12;
    VkPhysicalDeviceFeatures2 supported{};
    supported.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    supported.pNext = &supported13;
    // Fills the whole pNext chain, 1.3 and 1.2 features included. What is indispensable is checked
    // next and refused with an exception; the optional features are copied into the enabled chain
    // as they were reported, because requesting an unsupported one would make vkCreateDevice fail.
    vkGetPhysicalDeviceFeatures2(d.physical, &supported);
    if (!supported13.dynamicRendering) {
        throw failure(QStringLiteral("The Vulkan device \"%1\" offers no dynamic rendering").arg(d.description.name));
    }
    if (!supported12.uniformBufferStandardLayout) {
        throw failure(QStringLiteral("The Vulkan device \"%1\" offers no std430 layout for uniform buffers")
                          .arg(d.description.name));
    }
    // The bytes of the encoders are std430 blocks in uniform buffers.
    VkPhysicalDeviceVulkan12Features enabled12{};
    enabled12.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES;
    enabled12.uniformBufferStandardLayout = VK_TRUE;
    VkPhysicalDeviceVulkan13Features enabled13{};
    enabled13.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES;
    enabled13.pNext = &enabled12;
    enabled13.dynamicRendering = VK_TRUE;
    // glslangValidator's Vulkan 1.3 compute shaders declare their group size by LocalSizeId, which needs it.
    enabled13.maintenance4 = supported13.maintenance4;
    VkPhysicalDeviceFeatures2 enabled{};
    enabled.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2;
    enabled.pNext = &enabled13;
    // Compute shaders write BGRA images, for which GLSL has no format qualifier.
    enabled.features.shaderStorageImageWriteWithoutFormat = supported.features.shaderStorageImageWriteWithoutFormat;
    enabled.features.shaderStorageImageReadWithoutFormat = supported.features.shaderStorageImageReadWithoutFormat;

    // Main memory imported as buffers, where the driver offers it.
    std::vector<char const*> extensions;
    // Stays true only if the option asks for it, the extension is offered and the alignment is
    // usable.
    bool importsHostMemory = false;
    VkPhysicalDeviceExternalMemoryHostPropertiesEXT hostProperties{};
    hostProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_MEMORY_HOST_PROPERTIES_EXT;
    if (options.importHostMemory) {
        std::uint32_t count = 0;
        vkEnumerateDeviceExtensionProperties(d.physical, nullptr, &count, nullptr);
        std::vector<VkExtensionProperties> offered(count);
        vkEnumerateDeviceExtensionProperties(d.physical, nullptr, &count, offered.data());
        // The second call may return fewer entries than the first announced, so the list is cut to
        // what was written.
        offered.resize(count);
        for (auto const& extension : offered) {
            if (std::strcmp(extension.extensionName, VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME) == 0) {
                importsHostMemory = true;
            }
        }
        if (importsHostMemory) {
            VkPhysicalDeviceProperties2 properties2{};
            properties2.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2;
            properties2.pNext = &hostProperties;
            vkGetPhysicalDeviceProperties2(d.physical, &properties2);
            // A power of two, as the extension promises; anything else is not used.
            VkDeviceSize const alignment = hostProperties.minImportedHostPointerAlignment;
            // A power of two shares no bit with the number below it: 4096 & 4095 is 0 and passes,
            // while 6 & 5 is 4 and is refused. Zero is excluded separately, as it would pass the
            // bit test.
            importsHostMemory = alignment != 0 && (alignment & (alignment - 1)) == 0;
        }
        if (importsHostMemory) {
            extensions.push_back(VK_EXT_EXTERNAL_MEMORY_HOST_EXTENSION_NAME);
        }
    }
    // Linear images in main memory only where the optimal tiling gains nothing: on a CPU rasteriser.
    d.mapsImages =
        options.mappedImages && properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU &&
        device->memoryType(~0u, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) >= 0;

    float const priority = 1.0f;
    VkDeviceQueueCreateInfo queueInfo{};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = d.family;
    queueInfo.queueCount = 1;
    queueInfo.pQueuePriorities = &priority;
    VkDeviceCreateInfo deviceInfo{};
    deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    // The features are passed through the VkPhysicalDeviceFeatures2 chain, so pEnabledFeatures has
    // to remain null.
    deviceInfo.pNext = &enabled;
    deviceInfo.queueCreateInfoCount = 1;
    deviceInfo.pQueueCreateInfos = &queueInfo;
    deviceInfo.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
    deviceInfo.ppEnabledExtensionNames = extensions.data();
    result = vkCreateDevice(d.physical, &deviceInfo, nullptr, &d.device);
    if (result != VK_SUCCESS) {
        // ~Device takes a null handle to mean that there is nothing on the device to destroy.
        d.device = VK_NULL_HANDLE;
        throw failure(QStringLiteral("The Vulkan device \"%1\" cannot be opened: %2")
                          .arg(d.description.name, resultText(result)));
    }
    vkGetDeviceQueue(d.device, d.family, 0, &d.queue);
    if (importsHostMemory) {
        d.getMemoryHostPointerProperties = reinterpret_cast<PFN_vkGetMemoryHostPointerPropertiesEXT>(
            vkGetDeviceProcAddr(d.device, "vkGetMemoryHostPointerPropertiesEXT"));
        // The alignment is published only once the entry point has been found, since importing
        // needs both.
        if (d.getMemoryHostPointerProperties) {
            d.hostImportAlignment = hostProperties.minImportedHostPointerAlignment;
        }
    }

    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = VK_FILTER_LINEAR;
    samplerInfo.minFilter = VK_FILTER_LINEAR;
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    // Linear filtering at the border of a texture repeats the edge pixels instead of blending in
    // the opposite side.
    samplerInfo.addressModeU = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeV = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    samplerInfo.maxLod = 0.0f;
    result = vkCreateSampler(d.device, &samplerInfo, nullptr, &d.sampler);
    if (result != VK_SUCCESS) {
        throw failure(QStringLiteral("The Vulkan sampler cannot be made: %1").arg(resultText(result)));
    }

    // The binding convention of pipeline.h: render passes read bytes and sampled textures, compute work reads bytes
    // and reads or writes storage images.
    std::vector<VkDescriptorSetLayoutBinding> render;
    for (unsigned i = 0; i < kMaxVertexBytes; ++i) {
        render.push_back({kVertexBytesBinding + i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1,
                          VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    }
    for (unsigned i = 0; i < kMaxFragmentBytes; ++i) {
        render.push_back({kFragmentBytesBinding + i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1,
                          VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, nullptr});
    }
    for (unsigned i = 0; i < kMaxFragmentTextures; ++i) {
        // The sampler is built into the layout as an immutable one, so it must exist before the
        // layout is made and stay alive as long as the layout is used.
        render.push_back({kFragmentTextureBinding + i, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                          VK_SHADER_STAGE_FRAGMENT_BIT, &d.sampler});
    }
    std::vector<VkDescriptorSetLayoutBinding> compute;
    for (unsigned i = 0; i < kMaxComputeBytes; ++i) {
        compute.push_back(
            {kComputeBytesBinding + i, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    }
    for (unsigned i = 0; i < kMaxComputeTextures; ++i) {
        compute.push_back(
            {kComputeTextureBinding + i, VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, 1, VK_SHADER_STAGE_COMPUTE_BIT, nullptr});
    }
    // Writes the handles straight into the device's members, so a set layout already made is
    // released by ~Device if the pipeline layout then fails and this throws.
    auto makeLayouts = [&](std::vector<VkDescriptorSetLayoutBinding> const& bindings, VkDescriptorSetLayout* set,
                           VkPipelineLayout* pipeline) {
        VkDescriptorSetLayoutCreateInfo setInfo{};
        setInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
        setInfo.bindingCount = static_cast<std::uint32_t>(bindings.size());
        setInfo.pBindings = bindings.data();
        VkResult made = vkCreateDescriptorSetLayout(d.device, &setInfo, nullptr, set);
        if (made == VK_SUCCESS) {
            VkPipelineLayoutCreateInfo layoutInfo{};
            layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
            layoutInfo.setLayoutCount = 1;
            layoutInfo.pSetLayouts = set;
            made = vkCreatePipelineLayout(d.device, &layoutInfo, nullptr, pipeline);
        }
        if (made != VK_SUCCESS) {
            throw failure(QStringLiteral("The Vulkan pipeline layout cannot be made: %1").arg(resultText(made)));
        }
    };
    makeLayouts(render, &d.renderSetLayout, &d.renderLayout);
    makeLayouts(compute, &d.computeSetLayout, &d.computeLayout);

    // Started after the last step that throws on a Vulkan failure. The thread receives a copy of
    // the shared pointer, not the device, so it does not keep the device alive.
    d.thread = std::thread(&detail::runCompletion, d.completion);
    detail::waitAtExit(d.completion);
    return device;
}

Device::~Device()
{
    // Every command buffer holds its device, so none is in flight any more: the completion thread has nothing left
    // but to end. When the release of its last buffer destroys the device, the destructor runs on that thread, which
    // ends on its own once it is back in its loop.
    {
        // Set under the mutex, so the thread cannot test the old value and fall asleep after the
        // notification has passed.
        std::lock_guard lock(d->completion->mutex);
        d->completion->stop = true;
    }
    d->completion->wake.notify_all();
    // Not joinable when create threw before starting the thread. A thread cannot join itself,
    // hence the detach when the last buffer's release led here.
    if (d->thread.joinable()) {
        if (d->thread.get_id() == std::this_thread::get_id()) {
            d->thread.detach();
        } else {
            d->thread.join();
        }
    }
    // Children go before their parents: spare sets, layouts and sampler first, then the device,
    // and last the instance, which exists even when no device was opened.
    if (d->device != VK_NULL_HANDLE) {
        vkDeviceWaitIdle(d->device);
        for (auto& resources : d->spare) {
            d->destroyResources(*resources);
        }
        d->spare.clear();
        vkDestroyPipelineLayout(d->device, d->renderLayout, nullptr);
        vkDestroyPipelineLayout(d->device, d->computeLayout, nullptr);
        vkDestroyDescriptorSetLayout(d->device, d->renderSetLayout, nullptr);
        vkDestroyDescriptorSetLayout(d->device, d->computeSetLayout, nullptr);
        vkDestroySampler(d->device, d->sampler, nullptr);
        vkDestroyDevice(d->device, nullptr);
    }
    detail::destroyInstance(d->instance);
}

DeviceDescription const& Device::description() const
{
    return d->description;
}

VkInstance Device::instance() const
{
    return d->instance.instance;
}

VkPhysicalDevice Device::physicalDevice() const
{
    return d->physical;
}

VkDevice Device::handle() const
{
    return d->device;
}

std::uint32_t Device::queueFamily() const
{
    return d->family;
}

std::uint32_t Device::maxImageDimension() const
{
    return d->limits.maxImageDimension2D;
}

// Returns the lowest type allowed by typeBits that has at least the requested properties, or -1.
// With typeBits 6 only types 1 and 2 are considered; additional properties on a type do not rule
// it out.
int Device::memoryType(std::uint32_t typeBits, VkMemoryPropertyFlags properties) const
{
    for (std::uint32_t i = 0; i < d->memory.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) && (d->memory.memoryTypes[i].propertyFlags & properties) == properties) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::size_t Device::hostImportAlignment() const
{
    return static_cast<std::size_t>(d->hostImportAlignment);
}

bool Device::mapsImages() const
{
    return d->mapsImages;
}

bool Device::isHealthy() const
{
    return d->healthy;
}

void Device::noteFailure(VkResult result, char const* call)
{
    if (!makesUnhealthy(result)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Vulkan) << call << " answered " << resultText(result);
        return;
    }
    {
        std::lock_guard lock(d->failureMutex);
        // The first fatal failure is the one kept and logged; later ones are usually its
        // consequences and return silently.
        if (!d->healthy) {
            return;
        }
        d->failure = resultText(result);
        d->healthy = false;
    }
    VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
        << "The Vulkan device \"" << d->description.name << "\" can no longer be used: " << call << " answered "
        << resultText(result);
}

// Never returns null. If something fails, the buffer carries the reason in recordFailure, and
// submit turns that into an error status, so callers handle one kind of failure at commit.
std::shared_ptr<CommandBuffer> Device::createCommandBuffer()
{
    // The constructor is private and open to Device as a friend, which std::make_shared is not.
    std::shared_ptr<CommandBuffer> buffer(new CommandBuffer());
    auto& b = buffer->impl();
    // This reference keeps the device alive for as long as the buffer exists, which ~Device relies
    // on.
    b.device = shared_from_this();
    if (!isHealthy()) {
        b.recordFailure = d->failureText();
        return buffer;
    }
    QString why;
    b.resources = d->takeResources(&why);
    if (!b.resources) {
        b.recordFailure = why;
        return buffer;
    }
    b.handle = b.resources->buffer;
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    VkResult const result = vkBeginCommandBuffer(b.handle, &begin);
    if (result != VK_SUCCESS) {
        noteFailure(result, "vkBeginCommandBuffer");
        b.recordFailure = resultText(result);
        // The set stays with the buffer and is given back by complete.
        return buffer;
    }
    b.barrier(VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT);
    return buffer;
}

// Waits for what was committed up to this call, including the open batch, and not for work
// committed while it waits.
void Device::waitIdle()
{
    // The buffer whose handler is running counts as finished only after the handler returns, so
    // waiting on this thread would never end.
    if (d->thread.get_id() == std::this_thread::get_id()) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "A completion handler waits for its own device: not waiting";
        return;
    }
    {
        // What the open batch holds is work committed so far too.
        std::lock_guard order(d->orderMutex);
        d->commitOpenBatch();
    }
    auto& completion = *d->completion;
    std::unique_lock lock(completion.mutex);
    // A snapshot: if 7 buffers are committed now and 2 more follow during the wait, it returns
    // once 7 have finished, so steady work from other threads cannot hold it up forever.
    std::uint64_t const target = completion.committed;
    completion.idle.wait(lock, [&] { return completion.finished >= target; });
}

// Makes the next submit that would reach the queue fail with this result instead. A buffer refused
// earlier leaves it pending, and a second call replaces it. The result passes through noteFailure
// like a real one, so VK_ERROR_DEVICE_LOST makes the device unhealthy for good.
void Device::failNextSubmit(VkResult result)
{
    std::lock_guard lock(d->submitMutex);
    d->failNext = result;
}

} // namespace platform::metal
