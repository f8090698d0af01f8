#pragma once

#include "libcore/video/interfaces/render/back_end_objects.h"

#include <list>
#include <memory>

class QImage;

namespace core::media {
class IVideoSample;
}

namespace core::gl {

class PixelBufferObject;
class TextureDownloader;

// Reads composed frames back into images through a ring of pack pixel buffers: with N buffers the frame copied
// out is the one started N - 1 downloads earlier, so the GPU has had that long to deliver it.
class PBOImageDownloader : public video::render::IImageDownloader
{
public:
    PBOImageDownloader();
    ~PBOImageDownloader() override;

    PBOImageDownloader(PBOImageDownloader const&) = delete;
    PBOImageDownloader& operator=(PBOImageDownloader const&) = delete;

    // 0 counts as 1.
    void setBufferCount(unsigned int count) override;
    // The sample must be a texture sample over a core::gl::Texture; anything else is ignored.
    void startDownloading(std::shared_ptr<media::IVideoSample>& sample) override;
    // Waits for the oldest download, the one copyLatestReady() reads.
    bool waitLatestReady(unsigned long long timeoutNs) override;
    // The oldest download as a premultiplied ARGB32 image; false, with the image left as it was, when there is
    // none or its buffer cannot be read.
    bool copyLatestReady(QImage& image) override;

    void shiftPBO();
    unsigned int bufferCount() const;

private:
    using Buffers = std::list<std::unique_ptr<PixelBufferObject>>;

    Buffers m_buffers;
    Buffers::iterator m_current;
    std::unique_ptr<TextureDownloader> m_downloader;
};

} // namespace core::gl
