#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// A stream of pictures of one rectangle of the desktop, grabbed on a thread of its own at a steady rate into a
// small ring of buffers that the server writes straight into (MIT-SHM) and that consumers read without a copy.
namespace platform::screen {

// One grabbed picture: 32-bit words 0xAARRGGBB in the machine's byte order, opaque, rows bytesPerRow apart. It
// lives in a buffer of its stream's ring, which is not grabbed into again while any holder keeps the surface.
class Surface
{
public:
    virtual ~Surface() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual int bytesPerRow() const = 0;
    virtual std::uint8_t const* data() const = 0;
};

class DisplayStream
{
public:
    enum class Status
    {
        FrameComplete = 0,
        // The next two are never sent here; they keep the numbering of the other statuses.
        Idle = 1,
        Blank = 2,
        // The last call of every started stream: nothing follows it.
        Stopped = 3,
    };

    // Called on the stream's thread, one call at a time; the surface is null except with FrameComplete.
    using Handler = std::function<void(Status, std::shared_ptr<Surface> const&)>;

    struct Options
    {
        // The rectangle grabbed, in root-window pixels; it must lie on the root window.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // The size of the pictures handed out; the grab is scaled to it when it differs.
        int outputWidth = 0;
        int outputHeight = 0;
        // Draw the mouse cursor into the pictures (needs XFixes; without it there is no cursor).
        bool showCursor = true;
        // At least this long between two pictures; 0 or less grabs at 60 a second.
        std::int64_t minFrameTimeMs = 0;
        // The buffers of the ring. When every one is still held, the picture due is dropped.
        int queueDepth = 5;
        // False grabs through the socket even where shared memory would work.
        bool allowSharedMemory = true;
    };

    // Null when no display server can be reached or the options are unusable (empty or off the root window).
    static std::unique_ptr<DisplayStream> create(Options const& options, Handler handler);

    // Stops, and waits for the thread unless called on it (from the handler, say); the ring's buffers stay
    // until the last surface goes.
    ~DisplayStream();
    DisplayStream(DisplayStream const&) = delete;
    DisplayStream& operator=(DisplayStream const&) = delete;

    // Starts grabbing; false when the stream was started before or its thread cannot start.
    bool start();
    // Asks the thread to end and returns at once; the handler gets Stopped as its last call. A stream that never
    // started drops its handler.
    void stop();

    // Whether the pictures come through shared memory (else through the socket, one copy more).
    bool usesSharedMemory() const;

private:
    struct State;
    explicit DisplayStream(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};

} // namespace platform::screen
