#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The virtual camera as the desktop sees it: a PipeWire video source node ("Video/Source", role "Camera") that
// every PipeWire-aware application, the camera portal and pw-v4l2 list and open.
namespace platform::pipewire {

struct FrameSize
{
    int width = 0;
    int height = 0;
};

inline bool operator==(FrameSize a, FrameSize b)
{
    return a.width == b.width && a.height == b.height;
}
inline bool operator!=(FrameSize a, FrameSize b)
{
    return !(a == b);
}

struct NodeOptions
{
    std::string nodeName;         // node.name
    std::string description;      // node.description
    std::string vendor;           // device.vendor.name; not published when empty
    std::vector<FrameSize> sizes; // offered sizes, in order; the first is the default
    int framesPerSecond = 30;     // the rate every size is offered at, 1 to 1000
};

class VideoSourceNode
{
public:
    // The callbacks run on the node's own PipeWire thread while it holds the loop's lock: they must not wait for
    // another thread that calls into the node (posting to another thread is fine; negotiatedSize() may be called).
    struct Callbacks
    {
        // A consumer negotiated this size (one of the offered sizes). Called on the node's own thread.
        std::function<void(FrameSize)> formatChosen;
        // True when the first consumer starts reading, false after the last one left.
        std::function<void(bool streaming)> streamingChanged;
        // The process identifiers of the consumer clients linked to the node, in the order they linked (read from
        // the registry: links from our node, the consumer node's client, application.process.id).
        std::function<void(std::vector<int> pids)> consumersChanged;
        // The connection to the daemon broke (it ended or restarted) after the node was published: the node is
        // gone from the desktop for good and nothing reads it; make a new one once the daemon is back. Called once;
        // streamingChanged(false) and consumersChanged({}) come first where they change.
        std::function<void()> daemonLost;
    };

    // Connects to the user's PipeWire daemon (PIPEWIRE_RUNTIME_DIR / XDG_RUNTIME_DIR) and publishes the node;
    // returns once the daemon has registered it. Throws std::runtime_error with the reason when there is no
    // daemon, or the stream cannot be made or is refused.
    VideoSourceNode(NodeOptions const& options, Callbacks callbacks);
    // Disconnects; no callback runs after it returns.
    ~VideoSourceNode();
    VideoSourceNode(VideoSourceNode const&) = delete;
    VideoSourceNode& operator=(VideoSourceNode const&) = delete;

    // Offers another list of sizes (the forced resolution) to the next consumers. While consumers read, the list
    // takes effect once the last of them has left: every consumer that joins meanwhile gets the running format
    // anyway (a port has one), and offering other formats under running consumers makes PipeWire renegotiate the
    // links of those that accept a range of sizes, which then get no more frames.
    void setSizes(std::vector<FrameSize> const& sizes);
    // Offers every size at another frame rate (1 to 1000, else std::invalid_argument), the rate the caller then
    // pushes frames at. Unlike a list of sizes, it reaches the running consumers at once: their links are
    // negotiated again at the new rate and the size they read, and they go on reading.
    void setFramesPerSecond(int framesPerSecond);
    int framesPerSecond() const;
    // Gives the node another node.description, the name camera applications list it by; node.name stays. The
    // daemon tells the change to every client that watches the node. Any thread.
    void setDescription(std::string const& description);
    // Copies one BGRA frame (its size must be the negotiated one; otherwise false) into the next PipeWire buffer
    // and sends it; false when no consumer reads or the consumers still hold the buffers (the frame is dropped;
    // a few buffers always stay out of their hands, so that one consumer dying with the buffers it holds leaves
    // the others reading). Any thread.
    bool pushFrame(std::uint8_t const* bgra, int width, int height, std::size_t bytesPerRow,
                   std::int64_t ptsNanoseconds);
    // Unlinks one consumer (used to refuse a client beyond the extension's limit). Any thread.
    void disconnectConsumer(int pid);
    FrameSize negotiatedSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::pipewire
