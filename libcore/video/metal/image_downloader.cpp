#include "libcore/video/metal/image_downloader.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/media/texture_sample.h"
#include "libcore/video/metal/command_queue.h"
#include "libcore/video/metal/render_engine.h"
#include "libcore/video/metal/texture.h"
#include "platform/metal/command_buffer.h"
#include "platform/metal/device.h"
#include "platform/metal/resources.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace core::video::metal {

namespace {

// Set by the command buffer's completion handler; shared with it, so that the downloader may go first.
struct Completion
{
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
    bool failed = false;
};

} // namespace

struct ImageDownloader::Download
{
    // Committed, until waitLatestReady has seen it complete.
    bool pending = false;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    std::shared_ptr<platform::metal::Buffer> staging;
    QSize size;
};

struct ImageDownloader::Slot
{
    // The slot's last download.
    std::shared_ptr<Download> download;
};

ImageDownloader::ImageDownloader(RenderContext* context)
    : m_queue(context ? context->commandQueue() : nullptr), m_slots(1)
{
    if (!context)
        throw std::invalid_argument("A Vulkan image downloader needs its context.");
}

ImageDownloader::~ImageDownloader() = default;

void ImageDownloader::setBufferCount(unsigned int count)
{
    m_doubleBuffered = count == 2;
}

void ImageDownloader::startDownloading(std::shared_ptr<media::IVideoSample>& sample)
{
    auto* const textureSample = dynamic_cast<media::TextureSample*>(sample.get());
    Texture* const texture = textureSample ? metalTexture(textureSample->texture()) : nullptr;
    std::shared_ptr<platform::metal::Image> const image = texture ? texture->nativeTexture() : nullptr;
    if (!image || image->format() != platform::metal::PixelFormat::BGRA8)
        return;

    Slot& slot = m_slots[m_current];
    QSize const size = image->size();
    std::size_t const length = std::size_t(size.width()) * 4u * std::size_t(size.height());
    auto download = std::make_shared<Download>();
    download->size = size;
    // The slot's staging memory again when its last download is done with it; a download still running keeps its
    // own until it completes.
    if (slot.download && !slot.download->pending && slot.download->size == size)
        download->staging = slot.download->staging;
    if (!download->staging) {
        QString why;
        download->staging = platform::metal::Buffer::create(m_queue->device().shared_from_this(), length, &why);
        if (!download->staging) {
            VZ_LOG(P7::Error, vz::log::Channel::Vulkan) << "core::video::metal::ImageDownloader: no staging memory for "
                                                        << size.width() << " x " << size.height() << ": " << why;
            return;
        }
    }

    // After the frame's draws in the context's batch, which the download commits.
    platform::metal::CommandBatch& batch = m_queue->batch();
    {
        platform::metal::CommandBatch::Recording recording = batch.record();
        platform::metal::CommandBuffer& buffer = recording.buffer();
        buffer.copyImageToBuffer(image, QRect(QPoint(0, 0), size), download->staging, 0);
        buffer.keepAlive(image);
        buffer.keepAlive(download->staging);
        buffer.addCompletedHandler([completion = download->completion](platform::metal::CommandBuffer& done) {
            std::lock_guard<std::mutex> lock(completion->mutex);
            completion->completed = true;
            completion->failed = done.status() != platform::metal::CommandStatus::Completed;
            completion->done.notify_all();
        });
    }
    // Another commit on the device may have committed the batch first; the download is done when its handler runs.
    batch.commit();
    download->pending = true;
    slot.download = std::move(download);
}

bool ImageDownloader::waitLatestReady(unsigned long long timeoutNs)
{
    if (m_doubleBuffered && m_slots.size() < 2) {
        m_slots.emplace_back();
    } else if (!m_doubleBuffered && m_slots.size() > 1) {
        m_slots.erase(m_current != 0 ? m_slots.begin() : m_slots.end() - 1);
    }
    m_current = (m_current + 1) % m_slots.size();

    Download* const download = m_slots[m_current].download.get();
    if (!download || !download->pending)
        return false;

    // A year stands for any longer time-out, which the clocks could not add to the present time.
    constexpr unsigned long long kLongestNs = 365ull * 24 * 3600 * 1000 * 1000 * 1000;
    auto const timeout = std::chrono::nanoseconds(static_cast<long long>(std::min(timeoutNs, kLongestNs)));
    Completion& completion = *download->completion;
    bool failed = false;
    {
        std::unique_lock<std::mutex> lock(completion.mutex);
        if (!completion.done.wait_for(lock, timeout, [&] { return completion.completed; }))
            return false;
        failed = completion.failed;
    }
    download->pending = false;
    return !failed;
}

bool ImageDownloader::copyLatestReady(QImage& image)
{
    Download const* const download = m_slots[m_current].download.get();
    if (!download || download->pending)
        return false;

    QSize const size = download->size;
    if (image.isNull() || image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    auto const* source = static_cast<unsigned char const*>(download->staging->data());
    std::size_t const rowLength = std::size_t(size.width()) * 4u;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), source + std::size_t(y) * rowLength, rowLength);
    return true;
}

} // namespace core::video::metal
