/*
 * Makes Vulkan images and buffers that own their memory, and releases them again. The create
 * functions check their arguments, then run a chain of Vulkan calls in which `result` gates the
 * next step and `call` names the one last tried, so a failed call ends in one exit that can report
 * it by name. Whatever was made before the failure is released by the same code that tears down a
 * finished object, which skips null handles. An image also has a layout change committed before it
 * is handed out, while a buffer is ready as soon as its memory is bound and its CPU address known.
 */
#include "platform/metal/resources.h"

#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/internal.h"

#include <cstdint>

namespace platform::metal {

namespace {

VkFormat vulkanFormat(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA8:
        return VK_FORMAT_B8G8R8A8_UNORM;
    case PixelFormat::RGBA8:
        return VK_FORMAT_R8G8B8A8_UNORM;
    case PixelFormat::R8:
        return VK_FORMAT_R8_UNORM;
    case PixelFormat::RG8:
        return VK_FORMAT_R8G8_UNORM;
    }
    // Reached only by a value outside the enumeration, since the switch has a case for each
    // enumerator and no default.
    return VK_FORMAT_UNDEFINED;
}

QString formatName(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA8:
        return QStringLiteral("BGRA8");
    case PixelFormat::RGBA8:
        return QStringLiteral("RGBA8");
    case PixelFormat::R8:
        return QStringLiteral("R8");
    case PixelFormat::RG8:
        return QStringLiteral("RG8");
    }
    return QStringLiteral("unknown");
}

} // namespace

// 0 stands for a value outside the enumeration, so a caller that divides by the result must rule
// that out first. A tightly packed row of 100 pixels takes 400 bytes in BGRA8, 200 in RG8 and 100
// in R8; a mapped image's rows may lie further apart, see Image::rowPitch().
int bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::BGRA8:
    case PixelFormat::RGBA8:
        return 4;
    case PixelFormat::R8:
        return 1;
    case PixelFormat::RG8:
        return 2;
    }
    return 0;
}

namespace detail {

// Makes a buffer, allocates memory for it, binds the two and maps the whole allocation, in that
// order because the memory's size and permitted types are known only once the buffer exists. On
// success the caller owns what is in `memory` and gives it back through destroyHostMemory(); on
// failure `memory` is empty again.
VkResult createHostMemory(Device& device, VkDeviceSize size, VkBufferUsageFlags usage, HostMemory* memory, QString* why)
{
    *memory = {};
    VkDevice const handle = device.handle();
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = size;
    info.usage = usage;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    char const* call = "vkCreateBuffer";
    VkResult result = vkCreateBuffer(handle, &info, nullptr, &memory->buffer);
    if (result == VK_SUCCESS) {
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(handle, memory->buffer, &requirements);
        // Coherent memory is demanded along with visible memory because nothing here flushes or
        // invalidates the mapping: without it, CPU writes could stay unseen by the GPU and the
        // other way round.
        int const type = device.memoryType(requirements.memoryTypeBits,
                                           VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.allocationSize = requirements.size;
        allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
        call = "vkAllocateMemory";
        // With no suitable memory type the allocation is not tried, so the -1 cast into
        // memoryTypeIndex above never reaches the driver. The case is reported as running out of
        // device memory, under the name vkAllocateMemory.
        result =
            type < 0 ? VK_ERROR_OUT_OF_DEVICE_MEMORY : vkAllocateMemory(handle, &allocate, nullptr, &memory->memory);
    }
    if (result == VK_SUCCESS) {
        call = "vkBindBufferMemory";
        result = vkBindBufferMemory(handle, memory->buffer, memory->memory, 0);
    }
    if (result == VK_SUCCESS) {
        call = "vkMapMemory";
        result = vkMapMemory(handle, memory->memory, 0, VK_WHOLE_SIZE, 0, &memory->data);
    }
    if (result != VK_SUCCESS) {
        device.noteFailure(result, call);
        // Copes with every stage of failure, because the handles not yet made are still null from
        // the reset at the top.
        destroyHostMemory(handle, *memory);
        detail::say(why, QStringLiteral("%1 answered %2").arg(call, resultText(result)));
        return result;
    }
    // The size asked for, not requirements.size, which the driver may have rounded up.
    memory->size = size;
    return VK_SUCCESS;
}

// Accepts a partly filled HostMemory: each member is released only if it is set. Unmapping comes
// first because it needs the memory object still alive. The reset at the end makes a second call
// on the same object do nothing.
void destroyHostMemory(VkDevice device, HostMemory& memory)
{
    if (memory.data) {
        vkUnmapMemory(device, memory.memory);
    }
    if (memory.buffer != VK_NULL_HANDLE) {
        vkDestroyBuffer(device, memory.buffer, nullptr);
    }
    if (memory.memory != VK_NULL_HANDLE) {
        vkFreeMemory(device, memory.memory, nullptr);
    }
    memory = {};
}

} // namespace detail

// Makes no Vulkan call. The handles stay null until create() fills them in, and the destructor
// relies on that.
Image::Image(std::shared_ptr<Device> device, QSize size, PixelFormat format, unsigned usage)
    : m_device(std::move(device)), m_size(size), m_format(format), m_usage(usage)
{}

// Refuses what the device cannot do before any Vulkan object exists, then builds image, memory,
// mapping and view in turn, and finally commits the change into the general layout.
std::shared_ptr<Image> Image::create(std::shared_ptr<Device> const& device, QSize size, PixelFormat format,
                                     unsigned usage, QString* why)
{
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to make the image on"));
        return nullptr;
    }
    // Has to come before the comparison with the limit: there the sides are cast to unsigned,
    // where a width of -1 would turn into 4294967295.
    if (size.width() <= 0 || size.height() <= 0) {
        detail::say(why, QStringLiteral("An image of %1x%2 pixels has no pixels").arg(size.width()).arg(size.height()));
        return nullptr;
    }
    std::uint32_t const limit = device->maxImageDimension();
    if (static_cast<std::uint32_t>(size.width()) > limit || static_cast<std::uint32_t>(size.height()) > limit) {
        detail::say(why, QStringLiteral("An image of %1x%2 pixels is larger than the device's %3 pixels a side")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(limit));
        return nullptr;
    }
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }

    VkFormat const vkFormat = vulkanFormat(format);
    // `usageFlags` is what the image is created for, `needed` what the format must support for it.
    // The two grow together below, so a new usage bit needs its counterpart in both. Transfers are
    // included whatever the caller asks for.
    VkImageUsageFlags usageFlags = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    VkFormatFeatureFlags needed = VK_FORMAT_FEATURE_TRANSFER_SRC_BIT | VK_FORMAT_FEATURE_TRANSFER_DST_BIT;
    if (usage & ImageSampled) {
        usageFlags |= VK_IMAGE_USAGE_SAMPLED_BIT;
        // Sampling goes through a linear filter, which a format may lack even where it can be
        // sampled.
        needed |= VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT | VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    }
    if (usage & ImageStorage) {
        usageFlags |= VK_IMAGE_USAGE_STORAGE_BIT;
        needed |= VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT;
    }
    if (usage & ImageRenderTarget) {
        usageFlags |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        // Blending is a separate format feature from being drawn into, so both are required.
        needed |= VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT | VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BLEND_BIT;
    }
    bool const mapped = (usage & ImageMapped) != 0;
    if (mapped && !device->mapsImages()) {
        detail::say(why, QStringLiteral("The device makes no images mapped into main memory"));
        return nullptr;
    }
    // Only linear tiling has a row layout that the CPU can address; optimal tiling leaves the
    // arrangement of the pixels to the driver.
    VkImageTiling const tiling = mapped ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(device->physicalDevice(), vkFormat, &properties);
    // A format's features are listed separately for each tiling, and linear tiling often offers
    // fewer, so a usage that works for an ordinary image can be refused for a mapped one.
    VkFormatFeatureFlags const features = mapped ? properties.linearTilingFeatures : properties.optimalTilingFeatures;
    VkImageFormatProperties limits{};
    VkResult result = vkGetPhysicalDeviceImageFormatProperties(device->physicalDevice(), vkFormat, VK_IMAGE_TYPE_2D,
                                                               tiling, usageFlags, 0, &limits);
    // Both answers count: the features cover each use of the format by itself, the second query
    // covers this exact combination of type, tiling and usage.
    if ((features & needed) != needed || result != VK_SUCCESS) {
        detail::say(why,
                    QStringLiteral("The device makes no %1 images of usage %2").arg(formatName(format)).arg(usage));
        return nullptr;
    }
    // The limit for this format, tiling and usage can be lower than the general one checked above.
    if (static_cast<std::uint32_t>(size.width()) > limits.maxExtent.width ||
        static_cast<std::uint32_t>(size.height()) > limits.maxExtent.height) {
        detail::say(why, QStringLiteral("An image of %1x%2 pixels is larger than the device makes %3 images")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(formatName(format)));
        return nullptr;
    }

    // The object exists before its handles do, so that each return of null from here on lets the
    // destructor release whatever has been made so far.
    std::shared_ptr<Image> image(new Image(device, size, format, usage));
    VkDevice const handle = device->handle();
    VkImageCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = vkFormat;
    info.extent = {static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height()), 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = tiling;
    info.usage = usageFlags;
    info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    // A mapped image keeps what the CPU writes into it before its move into the general layout has run.
    VkImageLayout const initialLayout = mapped ? VK_IMAGE_LAYOUT_PREINITIALIZED : VK_IMAGE_LAYOUT_UNDEFINED;
    info.initialLayout = initialLayout;
    char const* call = "vkCreateImage";
    result = vkCreateImage(handle, &info, nullptr, &image->m_image);
    if (result == VK_SUCCESS) {
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(handle, image->m_image, &requirements);
        int type = -1;
        if (mapped) {
            type = device->memoryType(requirements.memoryTypeBits,
                                      VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        } else {
            // Device-local memory is preferred for an image the CPU never touches, but not
            // required: if the image can use none, a type is looked up again with no property
            // demanded.
            type = device->memoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
            if (type < 0) {
                type = device->memoryType(requirements.memoryTypeBits, 0);
            }
        }
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.allocationSize = requirements.size;
        allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
        call = "vkAllocateMemory";
        result =
            type < 0 ? VK_ERROR_OUT_OF_DEVICE_MEMORY : vkAllocateMemory(handle, &allocate, nullptr, &image->m_memory);
    }
    if (result == VK_SUCCESS) {
        call = "vkBindImageMemory";
        result = vkBindImageMemory(handle, image->m_image, image->m_memory, 0);
    }
    if (result == VK_SUCCESS && mapped) {
        call = "vkMapMemory";
        result = vkMapMemory(handle, image->m_memory, 0, VK_WHOLE_SIZE, 0, &image->m_data);
        if (result == VK_SUCCESS) {
            VkImageSubresource const subresource{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
            VkSubresourceLayout layout{};
            vkGetImageSubresourceLayout(handle, image->m_image, &subresource, &layout);
            // The image's first pixel may lie some way into the allocation, so the offset is added
            // once here and data() points straight at it. Rows are rowPitch bytes apart, which can
            // be more than the pixels need: a BGRA8 image 100 pixels wide has 400 bytes of pixels
            // a row, but with a pitch of 512 its row 3 starts at byte 1536.
            image->m_data = static_cast<unsigned char*>(image->m_data) + layout.offset;
            image->m_rowPitch = static_cast<std::size_t>(layout.rowPitch);
        } else {
            // The destructor takes a non-null m_data to mean that the memory is mapped, so it must
            // be null after a failed mapping.
            image->m_data = nullptr;
        }
    }
    if (result == VK_SUCCESS) {
        // The view comes after the binding, because Vulkan wants an image to have its memory
        // before a view of it is made.
        VkImageViewCreateInfo view{};
        view.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        view.image = image->m_image;
        view.viewType = VK_IMAGE_VIEW_TYPE_2D;
        view.format = vkFormat;
        view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        call = "vkCreateImageView";
        result = vkCreateImageView(handle, &view, nullptr, &image->m_view);
    }
    if (result != VK_SUCCESS) {
        device->noteFailure(result, call);
        detail::say(why, QStringLiteral("%1 answered %2").arg(call, resultText(result)));
        return nullptr;
    }

    // Into the general layout for good. Later command buffers begin with a full barrier, which orders them after
    // this one.
    auto buffer = device->createCommandBuffer();
    // Without a recording there is nothing to put the barrier into; the commit still follows, and
    // the status check after it decides whether the image is handed out.
    if (buffer->impl().recording()) {
        VkImageMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        // No earlier GPU work has touched this new image, so there is nothing to wait for or make
        // visible.
        barrier.srcAccessMask = 0;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        // Must be the layout the image was created with. Naming the undefined layout for a mapped
        // image would let the driver throw away what the CPU has written.
        barrier.oldLayout = initialLayout;
        barrier.newLayout = VK_IMAGE_LAYOUT_GENERAL;
        barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = image->m_image;
        barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(buffer->handle(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0,
                             0, nullptr, 0, nullptr, 1, &barrier);
    }
    // The command buffer names the image by its bare handle, so it needs a reference of its own in
    // case the caller drops the image early.
    buffer->keepAlive(image);
    buffer->commit();
    if (buffer->status() == CommandStatus::Error) {
        detail::say(why, QStringLiteral("The image's layout cannot be set: %1").arg(buffer->errorDescription()));
        return nullptr;
    }
    return image;
}

// The view goes before the image it looks into, and the memory last. Unmapping takes the memory
// handle rather than the address, so the offset added to m_data does no harm. m_device is released
// only after this body, which keeps the device handle usable throughout.
Image::~Image()
{
    VkDevice const handle = m_device->handle();
    if (m_view != VK_NULL_HANDLE) {
        vkDestroyImageView(handle, m_view, nullptr);
    }
    if (m_image != VK_NULL_HANDLE) {
        vkDestroyImage(handle, m_image, nullptr);
    }
    if (m_data) {
        vkUnmapMemory(handle, m_memory);
    }
    if (m_memory != VK_NULL_HANDLE) {
        vkFreeMemory(handle, m_memory, nullptr);
    }
}

Buffer::Buffer(std::shared_ptr<Device> device, std::size_t size) : m_device(std::move(device)), m_size(size) {}

std::shared_ptr<Buffer> Buffer::create(std::shared_ptr<Device> const& device, std::size_t size, QString* why)
{
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to make the buffer on"));
        return nullptr;
    }
    if (size == 0) {
        detail::say(why, QStringLiteral("A buffer of 0 bytes holds nothing"));
        return nullptr;
    }
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }
    detail::HostMemory memory;
    if (detail::createHostMemory(*device, size,
                                 VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                     VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                                 &memory, why) != VK_SUCCESS) {
        return nullptr;
    }
    // The new object takes over the three handles from `memory`, which has no cleanup of its own;
    // from here the destructor releases them.
    std::shared_ptr<Buffer> buffer(new Buffer(device, size));
    buffer->m_buffer = memory.buffer;
    buffer->m_memory = memory.memory;
    buffer->m_data = memory.data;
    return buffer;
}

// Wraps the caller's memory without copying: the driver names the memory types the pointer can be
// imported as, a buffer is made that accepts such memory, and the two are bound.
std::shared_ptr<Buffer> Buffer::importHost(std::shared_ptr<Device> const& device, void* data, std::size_t size,
                                           QString* why)
{
    if (!device) {
        detail::say(why, QStringLiteral("There is no device to import the memory on"));
        return nullptr;
    }
    std::size_t const alignment = device->hostImportAlignment();
    if (alignment == 0) {
        detail::say(why, QStringLiteral("The device imports no main memory"));
        return nullptr;
    }
    // The alignment was found to be non-zero above, so the remainders are defined. With an
    // alignment of 4096, a size of 8192 passes and one of 6000 is refused, as is a start that is
    // not on a 4096-byte boundary.
    if (!data || size == 0 || reinterpret_cast<std::uintptr_t>(data) % alignment != 0 || size % alignment != 0) {
        detail::say(why, QStringLiteral("Main memory is imported in whole blocks of %1 bytes").arg(alignment));
        return nullptr;
    }
    if (!device->isHealthy()) {
        detail::say(why, device->impl().failureText());
        return nullptr;
    }
    Device::Impl& d = device->impl();
    VkDevice const handle = device->handle();
    VkMemoryHostPointerPropertiesEXT pointer{};
    pointer.sType = VK_STRUCTURE_TYPE_MEMORY_HOST_POINTER_PROPERTIES_EXT;
    char const* call = "vkGetMemoryHostPointerPropertiesEXT";
    VkResult result = d.getMemoryHostPointerProperties(handle, VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT,
                                                       data, &pointer);
    std::shared_ptr<Buffer> buffer(new Buffer(device, size));
    // Set before anything can fail, so that the destructor never tries to unmap memory that was
    // not mapped here.
    buffer->m_imported = true;
    if (result == VK_SUCCESS) {
        VkExternalMemoryBufferCreateInfo external{};
        external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_BUFFER_CREATE_INFO;
        external.handleTypes = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        // Vulkan requires a buffer to declare at creation the kind of external memory it will be
        // bound to.
        info.pNext = &external;
        info.size = size;
        // Copies only: unlike a buffer from create(), an imported one cannot be bound as a storage
        // buffer.
        info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
        call = "vkCreateBuffer";
        result = vkCreateBuffer(handle, &info, nullptr, &buffer->m_buffer);
    }
    if (result == VK_SUCCESS) {
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(handle, buffer->m_buffer, &requirements);
        // The type must suit both the buffer and the pointer: masks of 0110 and 0011 leave only
        // 0010, type 1.
        int const type = device->memoryType(requirements.memoryTypeBits & pointer.memoryTypeBits,
                                            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        // The import cannot reach beyond the caller's block, so a buffer that needs more than
        // `size` bytes is refused. No Vulkan call has failed at this point, and the device is not
        // told of a failure.
        if (type < 0 || requirements.size > size) {
            detail::say(why, QStringLiteral("The device imports no memory a buffer of %1 bytes may use").arg(size));
            return nullptr;
        }
        VkImportMemoryHostPointerInfoEXT import{};
        import.sType = VK_STRUCTURE_TYPE_IMPORT_MEMORY_HOST_POINTER_INFO_EXT;
        import.handleType = VK_EXTERNAL_MEMORY_HANDLE_TYPE_HOST_ALLOCATION_BIT_EXT;
        import.pHostPointer = data;
        VkMemoryAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocate.pNext = &import;
        // The caller's whole block and no more, where an ordinary allocation would take
        // requirements.size.
        allocate.allocationSize = size;
        allocate.memoryTypeIndex = static_cast<std::uint32_t>(type);
        call = "vkAllocateMemory";
        result = vkAllocateMemory(handle, &allocate, nullptr, &buffer->m_memory);
    }
    if (result == VK_SUCCESS) {
        call = "vkBindBufferMemory";
        result = vkBindBufferMemory(handle, buffer->m_buffer, buffer->m_memory, 0);
    }
    if (result != VK_SUCCESS) {
        // A refused pointer says nothing about the device's health.
        if (result != VK_ERROR_INVALID_EXTERNAL_HANDLE) {
            device->noteFailure(result, call);
        }
        detail::say(why, QStringLiteral("%1 answered %2").arg(call, resultText(result)));
        return nullptr;
    }
    buffer->m_data = data;
    return buffer;
}

// Hands the members to destroyHostMemory(), the same teardown that create() relies on. For
// imported memory, freeing the Vulkan object ends the import and leaves the caller's allocation to
// the caller.
Buffer::~Buffer()
{
    detail::HostMemory memory;
    memory.buffer = m_buffer;
    memory.memory = m_memory;
    // Imported memory is the caller's, never mapped.
    memory.data = m_imported ? nullptr : m_data;
    detail::destroyHostMemory(m_device->handle(), memory);
}

} // namespace platform::metal
