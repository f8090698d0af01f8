#include "libcore/video/metal/texture.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/command_queue.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include <QRect>

#include <cstring>
#include <limits>
#include <utility>

namespace core::video::metal {

namespace {

std::shared_ptr<platform::metal::Device> deviceOf(std::shared_ptr<platform::metal::Image> const& image)
{
    return image ? image->device().shared_from_this() : nullptr;
}

// The storage of a texture of the back-end's own: none for a side of 0 or less, none (logged) when the device refuses;
// a device that can no longer be used refuses every one, which it has logged itself.
std::shared_ptr<platform::metal::Image> makeImage(std::shared_ptr<platform::metal::Device> const& device,
                                                  QSize const& size, bool renderTarget)
{
    if (size.width() <= 0 || size.height() <= 0 || !device)
        return nullptr;
    unsigned usage = platform::metal::ImageSampled | platform::metal::ImageStorage;
    if (renderTarget)
        usage |= platform::metal::ImageRenderTarget;
    QString why;
    auto image = platform::metal::Image::create(device, size, platform::metal::PixelFormat::BGRA8, usage, &why);
    if (!image) {
        // A device that can no longer be used has logged that once, and refuses every texture from then on.
        if (device->isHealthy())
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "Failure to allocate a texture";
        VZ_LOG(P7::Debug, vz::log::Channel::Vulkan)
            << "core::video::metal::Texture: " << size.width() << " x " << size.height() << ": " << why;
    }
    return image;
}

// Whether every pixel of blue, green, red, alpha bytes has alpha 255.
bool opaquePixels(void const* bytes, std::size_t pixels)
{
    auto const* const words = static_cast<unsigned char const*>(bytes);
    std::uint32_t all = 0xff000000u;
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint32_t pixel;
        std::memcpy(&pixel, words + 4 * i, 4);
        all &= pixel;
        // Checked a row's worth at a time, so that a translucent picture is known as such early.
        if ((i & 1023) == 1023 && (all & 0xff000000u) != 0xff000000u)
            return false;
    }
    return (all & 0xff000000u) == 0xff000000u;
}

} // namespace

Texture::Texture(std::shared_ptr<platform::metal::Device> device, QSize const& size, bool renderTarget)
    : m_device(std::move(device)), m_image(makeImage(m_device, size, renderTarget)), m_renderTarget(renderTarget)
{}

Texture::Texture(std::shared_ptr<platform::metal::Image> image)
    : m_device(deviceOf(image)), m_image(std::move(image)),
      m_renderTarget(m_image && (m_image->usage() & platform::metal::ImageRenderTarget) != 0)
{}

Texture::~Texture() = default;

std::uint32_t Texture::width() const
{
    return m_image ? std::uint32_t(m_image->size().width()) : 0;
}

std::uint32_t Texture::height() const
{
    return m_image ? std::uint32_t(m_image->size().height()) : 0;
}

QSize Texture::size() const
{
    if (!m_image || m_image->size().isEmpty())
        return QSize(-1, -1);
    return m_image->size();
}

void Texture::setSize(QSize const& size)
{
    if (size == this->size())
        return;
    // A command buffer still drawing with the old image keeps it until it completes.
    m_opaqueAt = 0;
    m_image.reset();
    m_image = makeImage(m_device, size, m_renderTarget);
}

void Texture::setSize(unsigned int width, unsigned int height)
{
    // A side past what a QSize holds is oversized for every device, and refused as such.
    constexpr unsigned int kLargest = std::numeric_limits<int>::max();
    setSize(QSize(int(qMin(width, kLargest)), int(qMin(height, kLargest))));
}

void Texture::setClearColor(QColor const& color)
{
    m_clearColor = color;
}

QColor Texture::clearColor() const
{
    return m_clearColor;
}

void Texture::setNeedClearing(bool need)
{
    m_needClearing = need;
}

bool Texture::isNeedClearing() const
{
    return m_needClearing;
}

bool Texture::setData(void const* bytes, unsigned long length)
{
    if (!bytes || !m_image || m_image->format() != platform::metal::PixelFormat::BGRA8)
        return false;
    QSize const size = m_image->size();
    std::size_t const needed = std::size_t(size.width()) * 4u * std::size_t(size.height());
    if (length < needed)
        return false;

    QString why;
    auto staging = platform::metal::Buffer::create(m_device, needed, &why);
    if (!staging) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "core::video::metal::Texture::setData: no staging memory for "
                                                    << size.width() << " x " << size.height() << ": " << why;
        return false;
    }
    std::memcpy(staging->data(), bytes, needed);
    // Queued, not waited for: every later command buffer of the device sees the pixels.
    auto buffer = CommandQueue::createBufferOn(*m_device);
    buffer->copyBufferToImage(staging, 0, std::uint32_t(size.width()), m_image, QRect(QPoint(0, 0), size));
    buffer->keepAlive(staging);
    buffer->keepAlive(m_image);
    buffer->commit();
    if (buffer->status() != platform::metal::CommandStatus::Error && opaquePixels(bytes, needed / 4))
        markOpaque();
    return true;
}

void Texture::markOpaque()
{
    m_opaqueAt = m_image ? m_image->writes() + 1 : 0;
}

bool Texture::isOpaque() const
{
    std::uint64_t const at = m_opaqueAt;
    return at != 0 && m_image && m_image->writes() + 1 == at;
}

std::shared_ptr<platform::metal::Image> const& Texture::nativeTexture() const
{
    return m_image;
}

bool Texture::isRenderTarget() const
{
    return m_renderTarget;
}

Texture* metalTexture(media::ITexture* texture)
{
    return dynamic_cast<Texture*>(texture);
}

} // namespace core::video::metal
