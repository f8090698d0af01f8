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

// Reads composed frames back into images: each download copies the sample's texture after the work recorded into
// the context's batch, and commits the batch. Where the device imports main memory, the copy goes straight into the
// pixels of an image that copyLatestReady then hands out, and a few such frames are reused once nothing holds their
// images any more; otherwise (or while every one is held) it goes into staging memory, which copyLatestReady copies
// out of. With one slot the image copied is the frame just started; with two, the frame started one call earlier,
// which gives the GPU one frame of time. Per frame: startDownloading, waitLatestReady, copyLatestReady.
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
    // and copyLatestReady refuses it). A download still running when the slot's next one starts is kept beside
    // it: when the newer one is not done in time but that earlier one is, the earlier one is the slot's finished
    // download, so that a GPU slower than the time-out still delivers frames, late, instead of none at all.
    bool waitLatestReady(unsigned long long timeoutNs) override;
    // The slot's finished download as a premultiplied ARGB32 image: the frame's own image (replacing the one given)
    // when it was copied straight into one, else copied into the image given (made anew unless it is one of that
    // size and format). False, leaving the image, while the slot's download has not been waited for or there is
    // none, and for a download whose own image an earlier call handed out.
    bool copyLatestReady(QImage& image) override;

private:
    struct Download;
    struct Slot;
    struct HostFrame;
    struct Import;

    // A frame of that size of main memory the device imported, that nothing else holds; null when there is none to
    // reuse and no other may be made.
    std::shared_ptr<Import> takeImport(QSize size);
    // Makes the slot's earlier download, when it is done without an error, its finished one.
    bool takeEarlier(Slot& slot);

    std::shared_ptr<CommandQueue> const m_queue;
    bool m_doubleBuffered = false;
    std::vector<Slot> m_slots;
    std::size_t m_current = 0;
    std::vector<std::shared_ptr<Import>> m_imports;
    // The device refused to import a frame: every download goes through staging memory.
    bool m_importRefused = false;
};

} // namespace core::video::metal
