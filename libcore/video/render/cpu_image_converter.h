#pragma once

#include "libcore/video/interfaces/render/i_converter.h"

#include <memory>

namespace core::media {
class IVideoSampleCallback;
}

namespace core::video::render {

class ICpuColorConverter;

// Converts frames in main memory into image samples of 32-bit premultiplied ARGB, synchronously on the caller's
// thread. With a callback each converted sample goes to it before run() returns; without one it waits for
// checkUploaded(). Used by one thread at a time.
class CpuImageConverter : public IConverter
{
public:
    CpuImageConverter(ConverterFormat const& format, std::shared_ptr<ICpuColorConverter> colorConverter,
                      media::IVideoSampleCallback* callback);
    ~CpuImageConverter() override;

    void init() override;
    // The target must be a core::media::ImageSample; its image is made the frame's size and the texture format
    // first. Throws std::invalid_argument for a frame this converter cannot read safely (no frame or target, a
    // format it does not convert, a size below 1 x 1, a stride below a row, missing pixels or planes) and leaves
    // the target as it was; std::runtime_error when the target's image cannot be allocated.
    void run(std::shared_ptr<IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample>& target) override;
    std::shared_ptr<media::IVideoSample> checkUploaded() override;
    bool canUploadMore() const override;
    bool hasPendingUploads() const override;

private:
    std::shared_ptr<ICpuColorConverter> m_colorConverter;
    media::IVideoSampleCallback* const m_callback;
    std::shared_ptr<media::IVideoSample> m_readySample;
};

// A converter of the software back-end for frames of that format, or null for a format it cannot convert.
CpuImageConverter* getCpuImageConverter(media::PixelFormat format, media::IVideoSampleCallback* callback);

} // namespace core::video::render
