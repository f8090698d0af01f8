#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

namespace core::media {
class ITexture;
}

namespace core::video::render {
class IContext;
}

namespace core::media::desktop::x11 {

// One picture of a display stream. It keeps its buffer of the stream's ring for as long as it, or an image made
// from it, lives; the stream skips a buffer that is still held, so holding frames makes later frames drop.
class IDisplayFrame
{
public:
    virtual ~IDisplayFrame() = default;
    // The part of the display the stream captured, in display-local points; the null rectangle when it captured
    // the whole display.
    virtual QRect sourceRect() const = 0;
    // In pixels.
    virtual QSize size() const = 0;
    // A texture over the frame's own pixels, owned by the caller; null where the render context cannot make one
    // without a copy (every context of this platform).
    virtual media::ITexture* texture() const = 0;
    // The pixels, without a copy: opaque premultiplied ARGB32. A null image when the frame has none.
    virtual QImage image() const = 0;
};

// Runs a stream of pictures of one display and hands every picture to its owner's callback, on a delivery thread
// of its own, one picture at a time. At most one stream is current; starting another stops the current one first.
// Streams told to stop stay counted until their thread reports them stopped, so that waitFinished() can wait for
// every one of them. Any thread, the callback's included.
class DisplayCapturer
{
public:
    struct StreamDesc
    {
        unsigned int displayId = 0;
        // Display-local; an invalid rectangle (the null one included) captures the whole display.
        QRect sourceRect;
        // An upper bound of the output size, used when both components are 0 or more.
        QSize maxSize{-1, -1};
        bool showCursor = true;
        // 0 or less: no minimum.
        std::int64_t minFrameTimeMs = 0;
    };

    using FrameCallback = std::function<void(std::shared_ptr<IDisplayFrame> const&)>;

    // The context is not owned.
    explicit DisplayCapturer(video::render::IContext* context);
    // Stops the current stream without waiting; deliveries already queued are dropped.
    ~DisplayCapturer();
    DisplayCapturer(DisplayCapturer const&) = delete;
    DisplayCapturer& operator=(DisplayCapturer const&) = delete;

    // True when the new stream runs. False, with the current stream left running, for an empty callback, a
    // display that is not there, a source rectangle that leaves the display, or a stream that cannot be made;
    // false with no stream current when the new one could not start.
    bool start(StreamDesc const& desc, FrameCallback const& callback);
    // Tells the current stream to stop and returns at once; none of its pictures is delivered from then on.
    void stopAsync();
    // stopAsync(), then blocks until every stream started has stopped and every queued delivery has run. From the
    // callback it returns once the streams have stopped: the frames queued behind the one being delivered are
    // dropped, as those of a stopped stream are.
    void waitFinished();
    // The buffers each stream keeps in flight; owners size their sample pools by it.
    static int maxFrames();

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace core::media::desktop::x11
