#pragma once

#include <vulkan/vulkan.h>

#include <QSize>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::metal {

class Device;

enum class PixelFormat
{
    // Blue, green, red, alpha in memory: the layout of QImage's 32-bit formats on little-endian machines.
    BGRA8,
    RGBA8,
    R8,
    RG8,
};

int bytesPerPixel(PixelFormat format);

enum ImageUsage : unsigned
{
    // Read by fragment shaders through the linear sampler.
    ImageSampled = 1,
    // Read or written by compute shaders.
    ImageStorage = 2,
    // Drawn into by render passes.
    ImageRenderTarget = 4,
    // Linear, in main memory mapped for the image's life, so that the CPU reads and writes its pixels in place
    // (data(), rowPitch()): only where the device maps images (Device::mapsImages). The CPU may touch the pixels
    // only while no command buffer that uses the image is in flight; a command buffer committed later sees what
    // the CPU wrote, and the CPU sees what a command buffer wrote once it has completed.
    ImageMapped = 8,
};

// A 2D image of one level. Every image is kept in the general layout, so that any pass may use it; transfers to
// and from it always work.
//
// Threads: not locked. The handles may be used on any thread; what the GPU writes into an image is ordered by the
// command buffers, each of which begins with a full memory barrier.
class Image
{
public:
    // Null, with the reason, for a side of 0 or less, a side over the device's limit, an unhealthy device or a
    // failed allocation. The contents are undefined until written.
    static std::shared_ptr<Image> create(std::shared_ptr<Device> const& device, QSize size, PixelFormat format,
                                         unsigned usage, QString* why);
    ~Image();

    Image(Image const&) = delete;
    Image& operator=(Image const&) = delete;

    QSize size() const { return m_size; }
    PixelFormat format() const { return m_format; }
    unsigned usage() const { return m_usage; }
    VkImage handle() const { return m_image; }
    VkImageView view() const { return m_view; }
    Device& device() const { return *m_device; }
    // The first pixel and the distance between rows in bytes of an ImageMapped image; null and 0 otherwise.
    void* data() const { return m_data; }
    std::size_t rowPitch() const { return m_rowPitch; }
    // How many commands that may write the image have been recorded (render passes into it and their draws,
    // copies into it, compute work that binds it): unchanged since a moment, the image holds what it held then.
    std::uint64_t writes() const { return m_writes.load(std::memory_order_acquire); }
    // Counts a recorded write; the command buffers call it.
    void noteWrite() const { m_writes.fetch_add(1, std::memory_order_acq_rel); }

private:
    Image(std::shared_ptr<Device> device, QSize size, PixelFormat format, unsigned usage);

    std::shared_ptr<Device> const m_device;
    QSize const m_size;
    PixelFormat const m_format;
    unsigned const m_usage;
    VkImage m_image = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    VkImageView m_view = VK_NULL_HANDLE;
    void* m_data = nullptr;
    std::size_t m_rowPitch = 0;
    mutable std::atomic<std::uint64_t> m_writes{0};
};

// Memory that the CPU and the GPU both see, mapped for as long as the buffer lives: the staging memory of every
// transfer, or main memory of the caller's that the device imported.
class Buffer
{
public:
    // Null, with the reason, for a size of 0, an unhealthy device or a failed allocation.
    static std::shared_ptr<Buffer> create(std::shared_ptr<Device> const& device, std::size_t size, QString* why);
    // Over the caller's memory, which must stay allocated until the buffer is gone (command buffers keep the
    // buffers they copy with alive until they complete). Null, with the reason, where the device imports no main
    // memory, for a start or a size that is no multiple of Device::hostImportAlignment(), or when the driver
    // refuses it.
    static std::shared_ptr<Buffer> importHost(std::shared_ptr<Device> const& device, void* data, std::size_t size,
                                              QString* why);
    ~Buffer();

    Buffer(Buffer const&) = delete;
    Buffer& operator=(Buffer const&) = delete;

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    VkBuffer handle() const { return m_buffer; }

private:
    Buffer(std::shared_ptr<Device> device, std::size_t size);

    std::shared_ptr<Device> const m_device;
    std::size_t const m_size;
    VkBuffer m_buffer = VK_NULL_HANDLE;
    VkDeviceMemory m_memory = VK_NULL_HANDLE;
    void* m_data = nullptr;
    bool m_imported = false;
};

} // namespace platform::metal
