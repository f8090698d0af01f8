#pragma once

#include "platform/pipewire/video_source_node.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// A video source node read back as any camera client reads it: found in the daemon's registry, then linked to a
// consumer stream of this process that receives its frames.
namespace platform::pipewire {

// What identifies the node among the daemon's video sources ("Video/Source"): its node.name, or, where no node has
// that name, the vendor property (device.vendor.name) it publishes. Both are compared ignoring ASCII case; an empty
// field matches nothing. The description is never looked at: it follows a name the user chooses.
struct VideoNodeMatch
{
    std::string nodeName;
    std::string vendor;
};

// The node.name of the first video source that matches (node.name first, then the vendor), as the daemon lists its
// nodes now; nothing when none does or no daemon answers within the timeout. `why`, when given, receives the reason
// for a person to read. Blocking; any thread.
std::optional<std::string> findVideoSourceNode(VideoNodeMatch const& match, std::chrono::milliseconds timeout,
                                               std::string* why = nullptr);

class VideoNodeReader
{
public:
    // Run on the reader's own PipeWire thread with the loop's lock held: they must not wait for a thread that calls
    // into the reader.
    struct Callbacks
    {
        // One BGRx (or BGRA) frame: `height` rows of `stride` bytes, valid only during the call.
        std::function<void(std::uint8_t const* pixels, std::size_t stride, FrameSize size)> frame;
        // True once the link carries frames, false when it stops (the node went away, the daemon ended).
        std::function<void(bool streaming)> streamingChanged;
    };

    // Links a consumer stream named readerName to the node named nodeName, asking for `preferred` (any size is
    // accepted where the node runs at another one: a node has one format for all its readers). Throws
    // std::runtime_error with the reason when there is no daemon or the stream cannot be made.
    VideoNodeReader(std::string const& nodeName, std::string const& readerName, FrameSize preferred,
                    Callbacks callbacks);
    // Unlinks and disconnects; no callback runs after it returns.
    ~VideoNodeReader();
    VideoNodeReader(VideoNodeReader const&) = delete;
    VideoNodeReader& operator=(VideoNodeReader const&) = delete;

    // The size the link runs at; 0 x 0 before it is negotiated. Any thread.
    FrameSize negotiatedSize() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform::pipewire
