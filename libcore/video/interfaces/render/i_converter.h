#pragma once

#include "libcore/video/interfaces/render/converter_format.h"

#include <memory>

namespace core::media {
class IVideoSample;
}

namespace core::video::render {

class IUploadFrame;

// Converts frames of one pixel format into samples of its back-end. Made, initialised, run and destroyed on the
// thread of the context it was made for.
class IConverter
{
public:
    explicit IConverter(ConverterFormat const& format) : m_format(format) {}
    virtual ~IConverter() = default;

    IConverter(IConverter const&) = delete;
    IConverter& operator=(IConverter const&) = delete;

    bool supportsFormat(media::PixelFormat format) const { return m_format.supportsFormat(format); }
    ConverterFormat const& converterFormat() const { return m_format; }

    // Called once, on the thread that runs the converter, before the first run().
    virtual void init() = 0;
    // Starts converting the frame into the sample; the result comes at once through the converter's callback or
    // later through checkUploaded().
    virtual void run(std::shared_ptr<IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample>& target) = 0;
    // The next finished sample, once each; empty when none is ready.
    virtual std::shared_ptr<media::IVideoSample> checkUploaded() = 0;
    virtual bool canUploadMore() const = 0;
    virtual bool hasPendingUploads() const = 0;

protected:
    ConverterFormat m_format;
};

} // namespace core::video::render
