#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <memory>
#include <vector>

class QImage;

namespace core::media {
class IVideoSample;
}

namespace core::video::metal {

class CommandQueue;
class RenderContext;

// Reads composed frames back into images: each download copies the sample's texture into staging memory after the
// work recorded into the context's batch, and commits the batch. With one slot the image copied is the frame just
// started; with two, the frame started one call earlier, which gives the GPU one frame of time. Per frame:
// startDownloading, waitLatestReady, copyLatestReady.
//
// Threads: one at a time; waitLatestReady blocks the caller at most for its time-out.
class ImageDownloader : public render::IImageDownloader
{
public:
    explicit ImageDownloader(RenderContext* context);
    ~ImageDownloader() override;

    ImageDownloader(ImageDownloader const&) = delete;
    ImageDownloader& operator=(ImageDownloader const&) = delete;

    // 2 is double buffering, any other count single; the slots follow at the next waitLatestReady.
    void setBufferCount(unsigned int count) override;
    // A texture sample over a BGRA8 texture of the back-end; anything else is ignored.
    void startDownloading(std::shared_ptr<media::IVideoSample>& sample) override;
    // Moves on to the next slot and waits at most timeoutNs for its download: true when it completed without an
    // error; false when the slot has none, or it ended with an error, or it is still running (it stays in the slot,
    // and copyLatestReady refuses it).
    bool waitLatestReady(unsigned long long timeoutNs) override;
    // The slot's finished download as a premultiplied ARGB32 image (made anew unless the image is one of that size
    // and format); false, leaving the image, while the slot's download has not been waited for or there is none.
    bool copyLatestReady(QImage& image) override;

private:
    struct Download;
    struct Slot;

    std::shared_ptr<CommandQueue> const m_queue;
    bool m_doubleBuffered = false;
    std::vector<Slot> m_slots;
    std::size_t m_current = 0;
};

} // namespace core::video::metal
