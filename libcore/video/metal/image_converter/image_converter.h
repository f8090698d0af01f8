#pragma once

#include "libcore/video/interfaces/render/i_converter.h"

#include <QSize>

#include <memory>

namespace core::media {
class IVideoSampleCallback;
}

namespace core::video::metal {

class RenderContext;

// Converts frames of one pixel format into BGRA8 textures on the GPU. Every frame here lies in main memory: its
// bytes are copied once into staging memory that the converter keeps for later frames of the same size, and from
// there, in the same command buffer, into input images of four-byte texels (NV12's luma paired with its chroma on
// the way), which the format's fragment function reads while one triangle covers the output texture. RGB32 frames
// need no conversion: they are copied from the staging memory straight into the output, alpha made opaque. The
// finished samples go to the callback from the device's completion thread, in the order of the run() calls;
// checkUploaded() never has one.
//
// Frames: raw frame samples (over a native capture buffer or a pooled pixel buffer) and image samples (over a
// native capture buffer, else their picture, taken as premultiplied ARGB32). A raw frame sample that holds
// neither buffer, any other kind of frame, a frame of a side of 0 or over the device's limit, and a frame whose
// bytes do not hold its planes convert nothing and give no callback; each such refusal is logged once per
// converter.
//
// Threads: run(), canUploadMore(), hasPendingUploads() and completeQueue() on the render task thread; the callback
// runs on the completion thread with the converter's lock held, so it must not call back into the converter.
// Destruction waits for every conversion in flight and its completion handler; none is delivered then.
class ImageConverter : public render::IConverter
{
public:
    // At most this many conversions are in flight; a frame that comes while they are is dropped.
    static constexpr int kMaxPendingConversions = 12;

    ImageConverter(RenderContext* context, render::ConverterFormat const& format,
                   media::IVideoSampleCallback* callback);
    ~ImageConverter() override;

    // Takes the context's queue and builds the format's pipeline; a pipeline that cannot be built is logged, and the
    // converter then converts nothing.
    void init() override;
    // Starts converting the frame into the output, a texture sample over a texture of this back-end, which is
    // made the frame's size first; its times become the frame's. Nothing happens while kMaxPendingConversions are
    // in flight, and the output is left untouched then.
    void run(std::shared_ptr<render::IUploadFrame> const& frame, std::shared_ptr<media::IVideoSample>& output) override;
    // Always empty: the results go to the callback.
    std::shared_ptr<media::IVideoSample> checkUploaded() override;
    bool canUploadMore() const override;
    bool hasPendingUploads() const override;

    // The callback's onQueueCompleted() follows the delivery of the newest conversion in flight, or comes at once
    // when none is. Always true.
    bool completeQueue();
    void setCallback(media::IVideoSampleCallback* callback);

    // Whether init() made the converter ready: its pipeline built, or none needed (RGB32).
    bool isReady() const;

private:
    class Impl;
    std::shared_ptr<Impl> d;
};

} // namespace core::video::metal
