#pragma once

#include "libcore/video/portrait_matting/effect.h"

#include <QObject>
#include <QRect>

#include <memory>

class QImage;

namespace core::media {
class IVideoSample;
}

namespace core::video {
class ICore;
}

namespace core::video::render {
class IContext;
}

namespace core::video::portrait_matting {

// Cuts the person out of a picture that is already in memory: the picture goes to the GPU, through a matting
// effect of its own (the Remove mode without a background source, so the background becomes transparent) and back
// into the caller's image. The desktop overlay window makes one while the user wants the live picture without its
// background. Until the shared matting engine has arrived (and for good when none could be made) apply leaves every
// image as it was.
//
// Threads: construction, apply and destruction on the caller's thread (the UI thread), with the caller's render
// context current there on the OpenGL back-end. On the Vulkan back-end the picture goes into a texture, through the
// effect and back on the caller's thread. On OpenGL the uploaded picture comes back on the render task thread,
// which runs the effect and starts the download; one mutex orders the two threads' use of the downloader (the
// OpenGL one has no synchronisation of its own). apply holds it while it waits for the download (at most 100 ms, a
// GPU fence); the render task thread holds it only to start a download and takes no other lock of this object.
// Destruction removes the render task queue first, which waits for a delivery in progress, so nothing reaches this
// object from that thread afterwards.
class RemoveBackgroundEffect : public QObject
{
    Q_OBJECT

public:
    // The core must not be null (std::invalid_argument otherwise); neither it nor the context is owned, and both
    // must outlive the object. The owned effect's filters are createFilter's unless makeFilter is given.
    RemoveBackgroundEffect(video::ICore* core, render::IContext* context, Effect::FilterMaker makeFilter = {});
    ~RemoveBackgroundEffect() override;

    // The frame is a CPU image sample whose pixels are those of image; the whole frame is worked on. The image is
    // replaced by the result or left as it was (no engine yet, no result, a download not ready in time). On a GPU
    // back-end the result copied out is the latest finished download, which may belong to an earlier call.
    void apply(std::shared_ptr<media::IVideoSample> const& frame, QRect rect, QImage& image);

    int alphaDilationPower() const;
    void setAlphaDilationPower(int power);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::video::portrait_matting
