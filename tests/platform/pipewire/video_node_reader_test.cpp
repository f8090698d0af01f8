// Finding a video source node among the daemon's nodes, as the full-screen output finds the program's camera: by its
// node.name, else by its vendor, never by its description; and reading it back.

#include "platform/pipewire/video_node_reader.h"

#include "platform/pipewire/video_source_node.h"
#include "tests/support/pipewire_stack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using platform::pipewire::FrameSize;
using platform::pipewire::VideoNodeMatch;
using platform::pipewire::VideoSourceNode;

// The caller owns the node and has to hold the result for as long as a lookup should find it.
std::unique_ptr<VideoSourceNode> publishedNode(std::string const& name, std::string const& description,
                                               std::string const& vendor)
{
    platform::pipewire::NodeOptions options;
    options.nodeName = name;
    options.description = description;
    options.vendor = vendor;
    options.sizes = {{320, 240}};
    return std::make_unique<VideoSourceNode>(options, VideoSourceNode::Callbacks{});
}

TEST(VideoNodeLookup, ByNameThenByVendorNeverByDescription)
{
    // Declared before the nodes, so the daemon is there when they are made and is taken down after
    // them.
    test_support::PipeWireStack stack;
    auto const camera = publishedNode("vz-lookup-camera", "Vezmora Virtual Webcam", "Vezmora Software");
    auto const webcam = publishedNode("vz-lookup-webcam", "vz-lookup-renamed", "Other Vendor");

    struct Case
    {
        VideoNodeMatch match;
        std::optional<std::string> found;
    };
    // The match holds the name, then the vendor. The third case also shows that letter case is
    // ignored for the vendor. In the fourth, the vendor alone would lead to the other node, so the
    // name must decide. Empty strings match nothing; they do not stand for any node.
    Case const cases[] = {
        {{"vz-lookup-camera", ""}, "vz-lookup-camera"},
        {{"VZ-Lookup-Camera", ""}, "vz-lookup-camera"},                 // letter case aside
        {{"vz-lookup-gone", "vezmora software"}, "vz-lookup-camera"},   // renamed node, found by its vendor
        {{"vz-lookup-webcam", "Vezmora Software"}, "vz-lookup-webcam"}, // the name comes first
        {{"Vezmora Virtual Webcam", ""}, std::nullopt},                 // a description names nothing
        {{"vz-lookup-renamed", ""}, std::nullopt},
        {{"", ""}, std::nullopt},
    };
    for (Case const& c : cases) {
        std::string why;
        EXPECT_EQ(platform::pipewire::findVideoSourceNode(c.match, 5s, &why), c.found)
            << c.match.nodeName << " / " << c.match.vendor << ": " << why;
    }
}

TEST(VideoNodeLookup, WithoutADaemonNothingIsFoundAndTheReasonIsGiven)
{
    // No PipeWireStack is made in this test, which is what leaves the lookup without a daemon.
    std::string why;
    EXPECT_EQ(platform::pipewire::findVideoSourceNode({"anything", "anyone"}, 2s, &why), std::nullopt);
    EXPECT_NE(why.find("No PipeWire daemon"), std::string::npos) << why;
}

TEST(VideoNodeReaderFrames, TheReaderGetsTheNodesFramesAtThePreferredSize)
{
    test_support::PipeWireStack stack;
    platform::pipewire::NodeOptions options;
    options.nodeName = "vz-reader-source";
    options.description = "Source";
    // The size the reader prefers is second in this list, so a reader that simply took the first
    // one would report a width of 640.
    options.sizes = {{640, 480}, {320, 240}};
    VideoSourceNode node(options, VideoSourceNode::Callbacks{});
    // The callbacks write these while the loop below reads them, possibly from another thread,
    // hence the atomics.
    std::atomic<int> frames{0};
    std::atomic<int> width{0};
    std::atomic<bool> streaming{false};
    platform::pipewire::VideoNodeReader::Callbacks callbacks;
    callbacks.frame = [&](std::uint8_t const* pixels, std::size_t, FrameSize size) {
        // Bytes 0 and 2 hold different values in the pushed picture, so neither a blank frame nor
        // one with these two channels swapped is counted.
        if (pixels[0] == 0x11 && pixels[2] == 0x33)
            ++frames;
        width = size.width;
    };
    callbacks.streamingChanged = [&](bool now) { streaming = now; };
    // Declared after the node and the counters, so it is destroyed before them; its callbacks
    // refer to those counters.
    platform::pipewire::VideoNodeReader reader("vz-reader-source", "vz-reader-under-test", {320, 240},
                                               std::move(callbacks));
    // Four bytes a pixel make rows of 1280 bytes and 307200 bytes in all.
    std::vector<std::uint8_t> picture(320 * 240 * 4);
    for (std::size_t at = 0; at < picture.size(); at += 4) {
        picture[at] = 0x11;
        picture[at + 1] = 0x22;
        picture[at + 2] = 0x33;
        picture[at + 3] = 0xff;
    }
    auto const deadline = std::chrono::steady_clock::now() + 20s;
    // Pushing goes on until three frames have come back, as early ones may go out before the
    // reader is streaming. The deadline turns a stream that does not start into a failed check
    // after 20 seconds.
    while (frames < 3 && std::chrono::steady_clock::now() < deadline) {
        // The picture fits only this size, so nothing is pushed until the node has agreed on it.
        if (node.negotiatedSize() == FrameSize{320, 240})
            node.pushFrame(picture.data(), 320, 240, 320 * 4, 0);
        std::this_thread::sleep_for(33ms);
    }
    EXPECT_GE(frames.load(), 3);
    EXPECT_EQ(width.load(), 320) << "the preferred size, not the node's first";
    EXPECT_TRUE(streaming.load());
    EXPECT_EQ(reader.negotiatedSize(), (FrameSize{320, 240}));
}

} // namespace
