/*
 * Copies one texel from the GPU into a four-byte host buffer, waits for the copy and turns the
 * bytes into a QColor. The queue is taken from the context once, in the constructor; the staging
 * buffer is kept between calls and made anew after a timeout. The failures getPixel checks for all
 * return opaque black, so a caller cannot tell them from a black pixel.
 */
#include "libcore/video/metal/pixel_downloader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include <QColor>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <stdexcept>

namespace core::video::metal {

namespace {

// A one-pixel copy takes microseconds; a GPU that has not done it by then is stuck.
constexpr std::chrono::seconds kPixelWait(5);

} // namespace

// Initialisers run before the body, so the null test here keeps a missing context from being
// dereferenced ahead of the throw.
PixelDownloader::PixelDownloader(RenderContext* context) : m_queue(context ? context->commandQueue() : nullptr)
{
    if (!context)
        throw std::invalid_argument("A Vulkan pixel downloader needs its context.");
}

PixelDownloader::~PixelDownloader() = default;

QColor PixelDownloader::getPixel(QPoint const& point, media::ITexture* texture)
{
    QColor const black(0, 0, 0, 255);
    Texture* const metal = metalTexture(texture);
    std::shared_ptr<platform::metal::Image> const image = metal ? metal->nativeTexture() : nullptr;
    // In a 1920 x 1080 image the point (1919, 1079) passes and x = 1920 does not.
    if (!image || image->format() != platform::metal::PixelFormat::BGRA8 ||
        !QRect(QPoint(0, 0), image->size()).contains(point))
        return black;

    if (!m_staging) {
        QString why;
        m_staging = platform::metal::Buffer::create(m_queue->device().shared_from_this(), 4, &why);
        if (!m_staging) {
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
                << "core::video::metal::PixelDownloader: no staging memory: " << why;
            return black;
        }
    }

    auto buffer = m_queue->createBuffer();
    buffer->copyImageToBuffer(image, QRect(point, QSize(1, 1)), m_staging, 0);
    // A copy that timed out may still be pending when this function returns, so the command buffer
    // itself has to hold both ends.
    buffer->keepAlive(image);
    buffer->keepAlive(m_staging);
    buffer->commit();
    if (!buffer->waitUntilCompleted(kPixelWait)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Vulkan)
            << "core::video::metal::PixelDownloader: the pixel's copy did not finish within "
            << qint64(kPixelWait.count()) << " s";
        // Later copies into the staging memory could race with this one.
        m_staging.reset();
        return black;
    }
    if (buffer->status() != platform::metal::CommandStatus::Completed)
        return black;
    auto const* const bgra = static_cast<unsigned char const*>(m_staging->data());
    // Memory holds blue first: the bytes 10, 20, 200, 255 become red 200, green 20, blue 10.
    return QColor(bgra[2], bgra[1], bgra[0], bgra[3]);
}

} // namespace core::video::metal
