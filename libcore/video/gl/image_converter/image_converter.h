#pragma once

#include "libcore/media/pixel_format.h"
#include "libcore/media/plane.h"
#include "libcore/video/interfaces/render/i_converter.h"

#include <memory>

namespace core::gl {

// Turns CPU frames of one pixel format into RGBA textures: the frame's bytes go into one to three input textures
// through pixel buffers, and the format's fragment program draws the output sample's texture from them. Two
// frames are kept in flight, so the upload of one overlaps the drawing of the other; outputs come back in the
// order of the run() calls once the GPU has signalled them. Every call, destruction included, happens on the
// thread whose context was current at init(); there is no lock.
class ImageConverter : public video::render::IConverter
{
public:
    // Copies the description; no OpenGL call.
    explicit ImageConverter(video::render::ConverterFormat const& format);
    ~ImageConverter() override;

    // Builds the program, the quad, the uploaders, the two slots and the framebuffer. Without OpenGL 3 the
    // converter stays unprepared and refuses every frame; a broken or missing program is logged, and the frames
    // are still uploaded and come back cleared to opaque black.
    void init() override;
    // Starts converting the frame into the output, which must be a texture sample holding a core::gl::Texture.
    // Nothing happens when no slot is free, the output is of another kind, or the frame's buffer is smaller than
    // what its inputs would read.
    void run(std::shared_ptr<video::render::IUploadFrame> const& frame,
             std::shared_ptr<media::IVideoSample>& output) override;
    // The oldest output whose drawing the GPU has finished, which frees its slot; empty when none.
    std::shared_ptr<media::IVideoSample> checkUploaded() override;
    bool canUploadMore() const override;
    bool hasPendingUploads() const override;

    // Whether init() found OpenGL 3 and made the slots.
    bool isPrepared() const;
    // Whether init() built and linked the format's program.
    bool hasProgram() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The description of the conversion of a pixel format, from the table of the formats the OpenGL back-end
// converts; a format without an entry gets one RGBA input of the frame size and no program files.
video::render::ConverterFormat getImageConverterFormat(media::PixelFormat format, media::YUVColorSpace colorSpace);
// A new converter, owned by the caller, for that description.
ImageConverter* getImageConverter(media::PixelFormat format, media::YUVColorSpace colorSpace);

} // namespace core::gl
