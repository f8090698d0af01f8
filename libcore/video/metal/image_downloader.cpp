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
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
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

// How many frames of main memory a downloader keeps for the device to copy into: enough for the two slots and the
// frames their callers still hold.
constexpr std::size_t kMaxHostFrames = 4;

} // namespace

// Main memory of one frame, handed out as the pixels of an image, which holds it until its last copy is gone.
struct ImageDownloader::HostFrame
{
    HostFrame() = default;
    HostFrame(HostFrame const&) = delete;
    HostFrame& operator=(HostFrame const&) = delete;
    ~HostFrame() { std::free(memory); }

    QSize size;
    void* memory = nullptr;
};

// A frame of main memory and the device's buffer over it, which the device copies the frame straight into. The
// buffer goes first: the memory outlives it.
struct ImageDownloader::Import
{
    std::shared_ptr<HostFrame> frame;
    std::shared_ptr<platform::metal::Buffer> buffer;

    // Neither a download nor an image handed out holds it: only the downloader's list.
    bool isFree(std::shared_ptr<Import> const& self) const { return self.use_count() == 1 && frame.use_count() == 1; }
};

struct ImageDownloader::Download
{
    // Committed, until waitLatestReady has seen it complete.
    bool pending = false;
    std::shared_ptr<Completion> completion = std::make_shared<Completion>();
    // Where the device copies the frame: a frame of main memory, or else staging memory.
    std::shared_ptr<Import> host;
    std::shared_ptr<platform::metal::Buffer> staging;
    QSize size;
};

struct ImageDownloader::Slot
{
    // The slot's last download.
    std::shared_ptr<Download> download;
    // The one before it, still running when the last one started: delivered in its place when it is done and the
    // last one is not.
    std::shared_ptr<Download> earlier;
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
    // A frame of main memory that nothing holds, else the slot's staging memory again when its last download is
    // done with it; a download still running keeps its own until it completes.
    download->host = takeImport(size);
    if (!download->host && slot.download && !slot.download->pending && slot.download->size == size)
        download->staging = slot.download->staging;
    if (!download->host && !download->staging) {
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
        if (download->host) {
            buffer.copyImageToBuffer(image, QRect(QPoint(0, 0), size), download->host->buffer, 0);
            buffer.keepAlive(download->host);
        } else {
            buffer.copyImageToBuffer(image, QRect(QPoint(0, 0), size), download->staging, 0);
            buffer.keepAlive(download->staging);
        }
        buffer.keepAlive(image);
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
    // A download nobody has waited for yet is kept (in place of an older one) until this one is done.
    if (slot.download && slot.download->pending)
        slot.earlier = std::move(slot.download);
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

    Slot& slot = m_slots[m_current];
    // The slot's last download went out already in place of the later one still running beside it: that one is
    // waited for now.
    if ((!slot.download || !slot.download->pending) && slot.earlier && slot.earlier->pending) {
        slot.download = std::move(slot.earlier);
        slot.earlier.reset();
    }
    Download* const download = slot.download.get();
    if (!download || !download->pending)
        return false;

    // A year stands for any longer time-out, which the clocks could not add to the present time.
    constexpr unsigned long long kLongestNs = 365ull * 24 * 3600 * 1000 * 1000 * 1000;
    auto const timeout = std::chrono::nanoseconds(static_cast<long long>(std::min(timeoutNs, kLongestNs)));
    Completion& completion = *download->completion;
    bool failed = false;
    {
        std::unique_lock<std::mutex> lock(completion.mutex);
        if (!completion.done.wait_for(lock, timeout, [&] { return completion.completed; })) {
            lock.unlock();
            return takeEarlier(slot);
        }
        failed = completion.failed;
    }
    download->pending = false;
    // Older than the frame now delivered.
    slot.earlier.reset();
    return !failed;
}

bool ImageDownloader::takeEarlier(Slot& slot)
{
    if (!slot.earlier || !slot.earlier->pending)
        return false;
    Completion& completion = *slot.earlier->completion;
    {
        std::lock_guard<std::mutex> lock(completion.mutex);
        if (!completion.completed)
            return false;
        if (completion.failed) {
            slot.earlier.reset();
            return false;
        }
    }
    // The earlier download becomes the slot's finished one; the later one, still running, waits beside it for the
    // next call.
    slot.earlier->pending = false;
    std::swap(slot.download, slot.earlier);
    return true;
}

bool ImageDownloader::copyLatestReady(QImage& image)
{
    Download* const download = m_slots[m_current].download.get();
    if (!download || download->pending)
        return false;

    QSize const size = download->size;
    if (download->host) {
        // The image holds the frame from now on; the downloader reuses it once the image's last copy is gone. The
        // frame is handed out once: its holder may draw into it.
        auto* const holder = new std::shared_ptr<HostFrame>(download->host->frame);
        download->host.reset();
        QImage own(
            static_cast<uchar*>((*holder)->memory), size.width(), size.height(), size.width() * 4,
            QImage::Format_ARGB32_Premultiplied,
            [](void* frame) { delete static_cast<std::shared_ptr<HostFrame>*>(frame); }, holder);
        if (own.isNull()) {
            delete holder;
            return false;
        }
        image = std::move(own);
        return true;
    }
    if (!download->staging)
        return false;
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

std::shared_ptr<ImageDownloader::Import> ImageDownloader::takeImport(QSize size)
{
    platform::metal::Device& device = m_queue->device();
    std::size_t const alignment = device.hostImportAlignment();
    if (alignment == 0 || m_importRefused)
        return nullptr;
    // Frames of another size are of no more use.
    m_imports.erase(std::remove_if(m_imports.begin(), m_imports.end(),
                                   [size](std::shared_ptr<Import> const& import) {
                                       return import->frame->size != size && import->isFree(import);
                                   }),
                    m_imports.end());
    for (auto const& import : m_imports) {
        if (import->frame->size == size && import->isFree(import)) {
            // What the last holder's thread did with the pixels comes before the device's copy into them.
            std::atomic_thread_fence(std::memory_order_acquire);
            return import;
        }
    }
    if (m_imports.size() >= kMaxHostFrames)
        return nullptr;

    std::size_t const length = std::size_t(size.width()) * 4u * std::size_t(size.height());
    std::size_t const rounded = (length + alignment - 1) / alignment * alignment;
    auto import = std::make_shared<Import>();
    import->frame = std::make_shared<HostFrame>();
    import->frame->size = size;
    import->frame->memory = std::aligned_alloc(alignment, rounded);
    if (!import->frame->memory)
        return nullptr;
    QString why;
    import->buffer =
        platform::metal::Buffer::importHost(device.shared_from_this(), import->frame->memory, rounded, &why);
    if (!import->buffer) {
        m_importRefused = true;
        VZ_LOG(P7::Debug, vz::log::Channel::Vulkan)
            << "core::video::metal::ImageDownloader: the device imports no frame of " << size.width() << " x "
            << size.height() << ", so that its frames go through staging memory: " << why;
        return nullptr;
    }
    m_imports.push_back(import);
    return import;
}

} // namespace core::video::metal
