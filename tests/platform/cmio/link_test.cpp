/*
 * Runs both halves of the camera link against each other over a Unix socket in a temporary runtime
 * folder, with the pixels of each frame passed as a memfd descriptor. In most tests a server and a
 * client connection share this process: the client queues a frame, the server hands it to a
 * recording handler, and the queue's place comes back once the sample is completed. The handler's
 * records are shared with the server's side, so tests wait for a state with waitFor and read it
 * under the handler's lock. Further fixtures swap one half for a raw socket that breaks the
 * protocol, and the last two tests put the server into a child process. A sink has to have its
 * queue copied and its stream started before it takes a frame.
 */
#include "frame_pool.h"
#include "recording_handler.h"

#include "platform/cmio/client.h"
#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/cmio/server.h"
#include "tests/support/child_process.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QProcess>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace cmio_test;
namespace protocol = platform::cmio::protocol;

namespace {

// CmioLink gives the first selector a read-only value of five bytes and the second a writable one
// of four. The third is left without a value there, so it stands for an unknown property; only the
// child process at the end gives it one.
constexpr cmio::Selector kValueSelector = cmio::makeFourCC('v', 'a', 'l', 'u');
constexpr cmio::Selector kSettableSelector = cmio::makeFourCC('s', 'e', 't', 't');
constexpr cmio::Selector kHashSelector = cmio::makeFourCC('h', 'a', 's', 'h');

// Element 0 of the global scope, the address under which the fixture stores its values. The
// element is part of the key, so the same selector with element 1 is another property.
cmio::PropertyAddress global(cmio::Selector selector)
{
    return {selector, cmio::scopeGlobal, 0};
}

// Asks for the size first and then reads exactly that much, as a caller does who does not know the
// length. The value has to be a list of whole 32-bit ids: 8 bytes make two ids, and `used` must
// come back as 8.
std::vector<std::uint32_t> readIds(cmio::ClientConnection& client, cmio::ObjectId object, cmio::Selector selector)
{
    std::uint32_t size = 0;
    EXPECT_EQ(client.getPropertyDataSize(object, global(selector), &size), cmio::status::ok);
    std::vector<std::uint32_t> ids(size / 4);
    std::uint32_t used = 0;
    EXPECT_EQ(client.getPropertyData(object, global(selector), size, &used, ids.data()), cmio::status::ok);
    EXPECT_EQ(used, size);
    return ids;
}

// A frame whose every visible byte tells its row and column, so that a row landing at the wrong offset shows.
pm::Ref<pm::SampleBuffer> makeFrame(pm::PixelBufferPool& pool, std::uint8_t seed, std::int64_t pts = 1234)
{
    pm::Ref<pm::PixelBuffer> pixels;
    auto sample = makeSampleOf(pool, pts, &pixels);
    // Writing needs the base address locked, and the lock is given back before the sample leaves
    // this function, so the caller gets a frame that can be queued as it is.
    pixels->lockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);
    for (int row = 0; row < pixels->height(); ++row) {
        // Rows are a stride apart, not width * 4, and the padding after the visible bytes is left
        // unwritten. The pattern wraps at 256: with seed 11, the byte 3 of row 2 is 11 + 14 + 3 =
        // 28. A row read from a wrong offset therefore differs from what rowsMatch expects.
        std::uint8_t* line = pixels->baseAddress() + pixels->bytesPerRow() * std::size_t(row);
        for (int byte = 0; byte < pixels->width() * 4; ++byte)
            line[byte] = std::uint8_t(seed + row * 7 + byte);
    }
    pixels->unlockBaseAddress(pm::PixelBuffer::LockMode::ReadWrite);
    return sample;
}

// Checks the pattern makeFrame writes, so the two formulas have to change together. The caller
// gives the stride of the memory it looks at, and padding is not compared. The seed tells frames
// apart: a buffer that still holds the frame of seed 1 fails a check for seed 2 at its first byte.
bool rowsMatch(std::uint8_t const* data, std::size_t stride, int width, int height, std::uint8_t seed)
{
    for (int row = 0; row < height; ++row) {
        std::uint8_t const* line = data + stride * std::size_t(row);
        for (int byte = 0; byte < width * 4; ++byte) {
            if (line[byte] != std::uint8_t(seed + row * 7 + byte))
                return false;
        }
    }
    return true;
}

// Takes in the visible bytes row by row, each by xor and then multiplication, so their order
// counts while the stride and the padding do not. Parent and child both run this same function, so
// their results need only agree with each other.
std::uint64_t fnv(std::uint8_t const* data, std::size_t stride, int width, int height)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < height; ++row) {
        for (int byte = 0; byte < width * 4; ++byte)
            hash = (hash ^ data[stride * std::size_t(row) + std::size_t(byte)]) * 1099511628211ull;
    }
    return hash;
}

// Mappings of frame buffers in this process, of either half.
std::size_t frameMappings()
{
    // One line of the maps file stands for one mapping, and a memfd's name shows in it. Where both
    // halves live in this process, a buffer mapped by its pool and by the server counts twice.
    std::size_t count = 0;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    char line[512];
    while (std::fgets(line, sizeof line, maps))
        count += std::strstr(line, "vezmora-frame") != nullptr;
    std::fclose(maps);
    return count;
}

// Waits for the queue to give its slot back after the extension consumed the sample.
bool waitForEmptyQueue(cmio::SimpleQueue& queue)
{
    // The loop calls nothing but count(), so it relies on the count falling as the word of the
    // consumption comes in. The deadline turns a sample that is never completed into a false
    // result after ten seconds instead of a test that hangs.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.count() != 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The usual case: one server and one greeted client in this process. Tests that need a second
// connection, or one they can destroy midway, make their own beside it, so the handler's events
// begin with the "connect" of this fixture's client.
class CmioLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder comes first, because the socket's path follows from it for the server and for
        // the client. The properties are filled in before the server starts, while nothing else
        // can be reading them, and the client connects last, when there is a socket to reach.
        useTemporaryRuntimeFolder(runtime.str());
        handler.properties[cmio::propertyName(global(kValueSelector))] = {{1, 2, 3, 4, 5}, false};
        handler.properties[cmio::propertyName(global(kSettableSelector))] = {{0, 0, 0, 0}, true};
        server.start(bundleId);
        ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
    }

    // The sink started and its queue copied, as the main program has it before its first frame.
    std::shared_ptr<cmio::SimpleQueue> startSink()
    {
        std::shared_ptr<cmio::SimpleQueue> queue;
        // EXPECT and not ASSERT, since an ASSERT can only return from a function without a value.
        // The empty braces pass no callback for changes of the queue; these tests poll the queue
        // instead.
        EXPECT_EQ(client.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
        EXPECT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
        return queue;
    }

    // Members are destroyed from the last to the first: the client closes while the server still
    // runs, the server goes before the handler it refers to, and the folder with the socket goes
    // at the end. Reordering them would let the server outlive its handler.
    test_support::TempFolder runtime;
    std::string bundleId = uniqueBundleId("link");
    RecordingHandler handler;
    cmio::Server server{handler};
    cmio::ClientConnection client;
};

TEST_F(CmioLink, ListsTheDeviceWithItsIdentifierAndTwoStreams)
{
    std::vector<cmio::CaptureDevice> devices;
    ASSERT_EQ(client.externalVideoDevices(&devices), cmio::status::ok);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].localizedName, handler.name);
    EXPECT_EQ(devices[0].uniqueId, handler.uniqueId);

    EXPECT_EQ(readIds(client, cmio::systemObject, cmio::selector::devices),
              std::vector<std::uint32_t>{cmio::Server::deviceId});
    std::uint32_t size = 0;
    ASSERT_EQ(client.getPropertyDataSize(cmio::Server::deviceId, global(cmio::selector::deviceUID), &size),
              cmio::status::ok);
    // The string takes its length from the size answered, so the comparison below also proves that
    // the size counts the characters alone: a terminating zero counted in would make the string
    // one longer than the handler's identifier.
    std::string uid(size, '\0');
    std::uint32_t used = 0;
    ASSERT_EQ(
        client.getPropertyData(cmio::Server::deviceId, global(cmio::selector::deviceUID), size, &used, uid.data()),
        cmio::status::ok);
    EXPECT_EQ(uid, handler.uniqueId);
    // The order is part of what is checked: the source stream comes before the sink.
    EXPECT_EQ(readIds(client, cmio::Server::deviceId, cmio::selector::streams),
              (std::vector<std::uint32_t>{cmio::Server::sourceStreamId, cmio::Server::sinkStreamId}));
}

TEST_F(CmioLink, PropertyCallsAnswerWithTheirStatus)
{
    auto const device = cmio::Server::deviceId;
    std::uint8_t buffer[16] = {};
    std::uint32_t used = 0;
    std::uint32_t size = 0;
    bool settable = true;
    std::uint8_t const four[4] = {9, 8, 7, 6};
    // Each row holds its call as a function, so nothing is sent until the loop below reaches it.
    // The rows run in the order of the table over one connection, and a refused one has to leave
    // that connection working for the next.
    struct Case
    {
        char const* what;
        std::function<int()> call;
        int expected;
    };
    Case const cases[] = {
        {"custom value read", [&] { return client.getPropertyData(device, global(kValueSelector), 16, &used, buffer); },
         cmio::status::ok},
        {"buffer too small", [&] { return client.getPropertyData(device, global(kValueSelector), 4, &used, buffer); },
         cmio::status::badPropertySize},
        {"unknown property size", [&] { return client.getPropertyDataSize(device, global(kHashSelector), &size); },
         cmio::status::unknownProperty},
        {"another element is another property",
         [&] {
             // Same selector and scope as the stored value, but element 1 in place of 0.
             return client.getPropertyDataSize(device, {kValueSelector, cmio::scopeGlobal, 1}, &size);
         },
         cmio::status::unknownProperty},
        {"no such object", [&] { return client.getPropertyDataSize(0x99, global(kValueSelector), &size); },
         cmio::status::badObject},
        {"read-only custom write", [&] { return client.setPropertyData(device, global(kValueSelector), 4, four); },
         cmio::status::notSettable},
        {"identifier write", [&] { return client.setPropertyData(device, global(cmio::selector::deviceUID), 4, four); },
         cmio::status::notSettable},
        {"settable write", [&] { return client.setPropertyData(device, global(kSettableSelector), 4, four); },
         cmio::status::ok},
        {"settable asked of an unknown property",
         [&] { return client.isPropertySettable(device, global(kHashSelector), &settable); },
         cmio::status::unknownProperty},
    };
    for (auto const& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.what;

    // Read anew because the short read in the table was given the same buffer and the same `used`.
    // The room offered is 16 bytes and the value has 5, so `used` has to tell the length and not
    // the room.
    ASSERT_EQ(client.getPropertyData(device, global(kValueSelector), 16, &used, buffer), cmio::status::ok);
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + used), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(client.hasProperty(device, global(kValueSelector)));
    EXPECT_TRUE(client.hasProperty(device, global(cmio::selector::streams)));
    EXPECT_FALSE(client.hasProperty(device, global(kHashSelector)));
    // The two questions share one variable: the first must leave it true, so the second passes
    // only when its answer really writes false over it.
    ASSERT_EQ(client.isPropertySettable(device, global(kSettableSelector), &settable), cmio::status::ok);
    EXPECT_TRUE(settable);
    ASSERT_EQ(client.isPropertySettable(device, global(cmio::selector::deviceUID), &settable), cmio::status::ok);
    EXPECT_FALSE(settable);

    auto guard = handler.lock();
    // The table sent the same four bytes three times: to the read-only value, to the identifier
    // and to the settable value. One recorded write means that the first two were turned away
    // before they reached the handler.
    ASSERT_EQ(handler.writes.size(), 1u);
    // The key spells out the selector, the scope and the element, here 0 as four digits.
    EXPECT_EQ(handler.writes[0].first, "4cc_sett_glob_0000");
    EXPECT_EQ(handler.writes[0].second, (std::vector<std::uint8_t>{9, 8, 7, 6}));
}

TEST_F(CmioLink, FrameArrivesAtTheBuffersOwnStride)
{
    auto queue = startSink();
    // The width is chosen so that a row is no multiple of 64: 1278 * 4 = 5112 bytes, which the
    // pool rounds up to 80 * 64 = 5120. Each row thus ends in 8 bytes of padding, and a reader
    // that stepped by width * 4 would be 8 bytes off at row 1 and 16 at row 2.
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(1278, 3);
    auto frame = makeFrame(*pool, 11, 987654321);
    EXPECT_EQ(frame->pixelBuffer()->bytesPerRow(), 5120u) << "1278 * 4 rounded up to 64";

    ASSERT_EQ(queue->enqueue(frame), cmio::status::ok);
    EXPECT_FALSE(frame) << "the queue owns an enqueued sample";
    // enqueue returns without waiting for the extension, so the sample has to be waited for before
    // samples[0] is touched.
    ASSERT_TRUE(handler.waitFor([&] { return handler.samples.size() == 1; }));

    auto guard = handler.lock();
    auto const& sample = *handler.samples[0];
    EXPECT_EQ(sample.width(), 1278);
    EXPECT_EQ(sample.height(), 3);
    EXPECT_EQ(sample.bytesPerRow(), 5120u);
    EXPECT_EQ(sample.pixelFormat(), cmio::pixelFormatBGRA);
    EXPECT_EQ(sample.presentationTimeNanoseconds(), 987654321);
    // Sequence numbers start at 1 with the first frame of the queue.
    EXPECT_EQ(sample.sequenceNumber(), 1u);
    EXPECT_TRUE(rowsMatch(sample.data(), sample.bytesPerRow(), 1278, 3, 11));
}

TEST_F(CmioLink, FullQueueRefusesUntilTheExtensionConsumed)
{
    // completeAtOnce is left unset here, so the handler keeps the first sample uncompleted and the
    // queue's single place stays taken until the test completes it.
    auto queue = startSink();
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(64, 8);

    auto first = makeFrame(*pool, 1);
    ASSERT_EQ(queue->enqueue(first), cmio::status::ok);
    // The queue is full from the moment the first frame is enqueued; the wait is for the handler,
    // whose samples[0] is taken out further down.
    ASSERT_TRUE(handler.waitFor([&] { return handler.samples.size() == 1; }));
    auto second = makeFrame(*pool, 2);
    EXPECT_EQ(queue->enqueue(second), cmio::status::queueFull);
    ASSERT_TRUE(second) << "a refused sample stays the caller's";
    EXPECT_EQ(queue->count(), 1u);

    // Copied out under the lock and completed after letting it go. The copy also keeps the first
    // sample alive to the end of the test, where its pixels are compared once more although its
    // place has long been given back.
    std::shared_ptr<cmio::SinkSample> consumed;
    {
        auto guard = handler.lock();
        consumed = handler.samples[0];
    }
    consumed->complete();
    ASSERT_TRUE(waitForEmptyQueue(*queue));
    // The very sample refused above, sent again unchanged: a refusal must neither consume it nor
    // touch its pixels, which the check for seed 2 confirms.
    ASSERT_EQ(queue->enqueue(second), cmio::status::ok);
    ASSERT_TRUE(handler.waitFor([&] { return handler.samples.size() == 2; }));
    auto guard = handler.lock();
    EXPECT_TRUE(rowsMatch(handler.samples[1]->data(), handler.samples[1]->bytesPerRow(), 64, 8, 2));
    // The first frame's pixels stay readable for as long as the extension holds its sample.
    EXPECT_TRUE(rowsMatch(consumed->data(), consumed->bytesPerRow(), 64, 8, 1));
}

TEST_F(CmioLink, PooledBufferIsMappedOnceAndReused)
{
    handler.completeAtOnce = true;
    auto queue = startSink();
    // 32 * 4 = 128 bytes is already a multiple of 64, so the rows have no padding and the stride
    // is the plain 128 used in the last check.
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(32, 4);
    // Both waits are needed in each round. The handler must have the sample, and the place must be
    // free again before the next makeFrame; otherwise the buffer would still be out, the pool
    // would make a second one, and the count of one below would not hold.
    for (int i = 0; i < 6; ++i) {
        auto frame = makeFrame(*pool, std::uint8_t(i));
        ASSERT_EQ(queue->enqueue(frame), cmio::status::ok) << i;
        ASSERT_TRUE(handler.waitFor([&] { return handler.samples.size() == std::size_t(i + 1); }));
        ASSERT_TRUE(waitForEmptyQueue(*queue));
    }
    // One buffer served every frame: it came back to the pool each time, and the extension kept the mapping it
    // made of the descriptor the first time (the samples, all alive, share it).
    EXPECT_EQ(pool->bufferCount(), 1u);
    auto guard = handler.lock();
    for (auto const& sample : handler.samples)
        EXPECT_EQ(sample->data(), handler.samples[0]->data());
    // All six samples look at the same memory, which now holds the last frame written. Seed 5 is
    // therefore the one pattern that can still be checked, even for the earlier samples.
    EXPECT_TRUE(rowsMatch(handler.samples[5]->data(), 128, 32, 4, 5));
}

TEST_F(CmioLink, SinkTakesFramesOnlyWhileStarted)
{
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(client.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    // This one frame goes through the whole test: each refusal leaves it with the caller, and the
    // enqueue after the successful start finally takes it.
    auto frame = makeFrame(*pool, 0);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::notStarted);
    EXPECT_TRUE(frame);

    std::shared_ptr<cmio::SimpleQueue> sourceQueue;
    // The source stream belongs to the extension's output, so a client can neither get a queue for
    // it nor start it. The status differs from the one for stopping a sink that was never started,
    // which is only a matter of timing.
    EXPECT_EQ(client.copyBufferQueue(cmio::Server::sourceStreamId, {}, &sourceQueue), cmio::status::illegalOperation);
    EXPECT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sourceStreamId), cmio::status::illegalOperation);
    EXPECT_EQ(client.stopStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::notStarted);

    {
        // The server is already running and asks the handler when a start comes in, so the flag is
        // changed under the lock. The lock ends with the block, before the client call that makes
        // the handler read the flag.
        auto guard = handler.lock();
        handler.refuseSinkStart = true;
    }
    EXPECT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::illegalOperation);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::notStarted);

    {
        auto guard = handler.lock();
        handler.refuseSinkStart = false;
    }
    EXPECT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::ok);
    EXPECT_EQ(client.stopStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    auto guard = handler.lock();
    // The exact list shows what did not get as far as an event: the frames sent too early, the
    // calls on the source stream and the stop before the start. Only the refused start, the
    // accepted one and its stop appear after the connection.
    EXPECT_EQ(handler.events, (std::vector<std::string>{"connect", "sink refused", "start sink", "stop sink"}));
}

TEST_F(CmioLink, TheHandlerKnowsThePeerByTheKernelsWordAndMayEndItsSink)
{
    char self[4096];
    // readlink writes no terminating zero, so the string is built from the length returned. Client
    // and server share this process, which is why the peer's process id, user and executable are
    // the test's own.
    ssize_t const length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    cmio::Client peer;
    {
        auto guard = handler.lock();
        ASSERT_EQ(handler.clients.size(), 1u);
        peer = handler.clients[0];
    }
    EXPECT_EQ(peer.pid, ::getpid());
    EXPECT_EQ(peer.uid, ::getuid());
    EXPECT_EQ(peer.executable, std::string(self, std::size_t(length)));

    {
        auto guard = handler.lock();
        handler.completeAtOnce = true;
    }
    auto queue = startSink();
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    auto frame = makeFrame(*pool, 1);
    ASSERT_EQ(queue->enqueue(frame), cmio::status::ok);
    // The first frame has to be consumed before the sink is ended, so that the refusal seen below
    // can only come from the ending and not from a frame still on its way.
    ASSERT_TRUE(waitForEmptyQueue(*queue));

    // The extension ends the sink unasked: the connection hears of it without sending anything.
    server.stopSinkOf(peer.id);
    int refusal = cmio::status::ok;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each turn waits up to 100 ms for something to read, takes in what there is and asks for the
    // refusal, which stays ok until the message has come. When the ten seconds run out it is still
    // ok, and the check after the loop fails.
    while (refusal == cmio::status::ok && std::chrono::steady_clock::now() < deadline) {
        pollfd wait = {client.descriptor(), POLLIN, 0};
        ::poll(&wait, 1, 100);
        ASSERT_EQ(client.processIncoming(), cmio::status::ok);
        refusal = queue->takeRefusal();
    }
    EXPECT_EQ(refusal, cmio::status::notStarted);
    // The assignment lets go of the sample variable's old content, which the queue had already
    // taken, and fills it with a new frame. The two refusals leave this one with the test, so it
    // is the frame that goes out after the restart.
    frame = makeFrame(*pool, 2);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::notStarted);
    EXPECT_EQ(client.stopStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::notStarted)
        << "the server's side is stopped too";

    // Starting again is the handler's to decide, as ever.
    EXPECT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::ok);
    auto guard = handler.lock();
    EXPECT_EQ(handler.events, (std::vector<std::string>{"connect", "start sink", "start sink"}))
        << "the handler that ended the sink hears no stop of it";
}

TEST_F(CmioLink, ClosingTheConnectionStopsItsSink)
{
    // A connection of its own on the heap, so that it can be destroyed in the middle of the test
    // while the queue copied from it lives on. That order is the point: the queue must answer
    // peerGone by itself and not reach for the connection it came from.
    auto link = std::make_unique<cmio::ClientConnection>();
    ASSERT_EQ(link->connect(bundleId), cmio::status::ok);
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(link->copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    ASSERT_EQ(link->startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    link.reset();
    ASSERT_TRUE(handler.waitFor([&] { return handler.count("disconnect") == 1; }));
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    auto frame = makeFrame(*pool, 0);
    EXPECT_EQ(queue->enqueue(frame), cmio::status::peerGone) << "the queue of a closed connection is gone";

    auto guard = handler.lock();
    // The first "connect" is the fixture's client, the second this link. The client never asked
    // for the stop: the server stops the sink of a closed connection itself, and tells the handler
    // so before the disconnect.
    EXPECT_EQ(handler.events,
              (std::vector<std::string>{"connect", "connect", "start sink", "stop sink", "disconnect"}));
}

TEST_F(CmioLink, CallsFailOnceTheExtensionIsGone)
{
    auto queue = startSink();
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    auto frame = makeFrame(*pool, 5);
    ASSERT_EQ(queue->enqueue(frame), cmio::status::ok);
    ASSERT_TRUE(handler.waitFor([&] { return handler.samples.size() == 1; }));

    // The client is not told in advance; its next call that needs an answer finds the other end
    // closed. That call returns peerGone, and from then on isConnected is false and the queue
    // refuses frames with the same status.
    server.stop();
    std::uint32_t size = 0;
    EXPECT_EQ(client.getPropertyDataSize(cmio::systemObject, global(cmio::selector::devices), &size),
              cmio::status::peerGone);
    EXPECT_FALSE(client.isConnected());
    auto next = makeFrame(*pool, 6);
    EXPECT_EQ(queue->enqueue(next), cmio::status::peerGone);
    // A sample the extension still holds stays readable; completing it after the stop is harmless.
    auto guard = handler.lock();
    // The sample holds the mapping of the pixels, so neither the stopped server nor the closed
    // connection takes the memory away from it.
    EXPECT_TRUE(rowsMatch(handler.samples[0]->data(), handler.samples[0]->bytesPerRow(), 16, 16, 5));
    handler.samples[0]->complete();
    EXPECT_EQ(handler.events, (std::vector<std::string>{"connect", "start sink", "stop sink", "disconnect"}));
}

TEST_F(CmioLink, RefusedAndForeignPeersNeverGetIn)
{
    {
        auto guard = handler.lock();
        handler.refuseConnections = true;
    }
    cmio::ClientConnection refused;
    // The client is not told why: a refusal by the handler and a wrong user below both reach it as
    // peerGone.
    EXPECT_EQ(refused.connect(bundleId), cmio::status::peerGone);
    EXPECT_FALSE(refused.isConnected());

    // A peer of another user: the kernel's word on the peer is checked before the handler hears of it.
    test_support::TempFolder otherRuntime;
    // The runtime folder is a setting of the whole process, so it is changed only after the
    // connection to the fixture's server was tried. From here on a new connection looks in the
    // second folder, while the fixture's client keeps the socket it has.
    useTemporaryRuntimeFolder(otherRuntime.str());
    RecordingHandler otherHandler;
    cmio::Server strict(otherHandler);
    // No process of this user can have this id, so the server has to turn away the test's own
    // connection. An empty event list at the end shows that the handler was not even asked.
    strict.setRequiredPeerUid(::getuid() + 1);
    std::string const strictId = uniqueBundleId("strict");
    strict.start(strictId);
    cmio::ClientConnection foreign;
    EXPECT_EQ(foreign.connect(strictId), cmio::status::peerGone);
    strict.stop();

    auto guard = handler.lock();
    EXPECT_EQ(handler.events, (std::vector<std::string>{"connect", "refused"}));
    EXPECT_TRUE(otherHandler.events.empty());
}

// Raw messages from a peer that breaks the rules.
class CmioMalformed : public CmioLink
{
protected:
    // Connects without the greeting that ClientConnection sends, so a test decides the first bytes
    // itself. The fixture's ordinary client stays connected beside it and shows that the server
    // goes on serving others.
    int connectRaw()
    {
        int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, server.socketPath().c_str());
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }

    // True when the server closed the connection.
    static bool closedByPeer(int fd)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd wait = {fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0)
                continue;
            // What the server still sent is read and thrown away until the end of the stream
            // shows. Closing a Unix socket with unread bytes in it gives the other end ECONNRESET
            // instead of a plain end, so both count as closed.
            char byte[256];
            ssize_t const got = ::recv(fd, byte, sizeof byte, 0);
            if (got == 0 || (got < 0 && errno == ECONNRESET))
                return true;
        }
        return false;
    }

    // Sealing against shrinking guarantees that the file keeps its size: memory mapped beyond the
    // end of a file that was cut raises SIGBUS on access. MFD_ALLOW_SEALING has to be asked for
    // when the file is made, or the seal could not be added later. The name differs from the one
    // frameMappings looks for, so these files do not enter its count.
    static int memfd(std::size_t size, bool sealed)
    {
        int const fd = ::memfd_create("test-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
        if (sealed) {
            EXPECT_EQ(::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK), 0);
        }
        return fd;
    }
};

// Only the 16 bytes of a header: 4 for the magic, 2 and 2 for version and type, 4 for the request
// id and 4 for the payload's length. The length is a claim, as no payload follows, so values can
// be announced that encode would not produce.
std::vector<std::uint8_t> header(std::uint32_t magic, std::uint16_t version, std::uint16_t type, std::uint32_t length)
{
    protocol::Writer writer;
    writer.u32(magic).u16(version).u16(type).u32(1).u32(length);
    return writer.data();
}

// A frame of 16 by 16 pixels, whose rows need at least 16 * 4 = 64 bytes. With 64 bytes per row it
// takes 64 * 16 = 1024 bytes: a buffer of 4096 holds it, one of 512 does not, and 32 bytes per row
// is half of what a row needs. A flag of 1 says that the buffer's descriptor comes along; with 0
// the buffer has to be known already by its id.
std::vector<std::uint8_t> frameMessage(std::uint32_t flags, std::uint64_t bufferId, std::uint32_t bytesPerRow)
{
    protocol::FrameMessage frame;
    frame.stream = cmio::Server::sinkStreamId;
    frame.flags = flags;
    frame.bufferId = bufferId;
    frame.sequence = 1;
    frame.pixelFormat = cmio::pixelFormatBGRA;
    frame.width = 16;
    frame.height = 16;
    frame.bytesPerRow = bytesPerRow;
    protocol::Writer writer;
    protocol::writeFrame(writer, frame);
    return protocol::encode(protocol::enqueueFrame, 1, writer.data());
}

TEST_F(CmioMalformed, BrokenMessagesCloseOnlyThatConnection)
{
    std::vector<std::uint8_t> hello;
    {
        protocol::Writer writer;
        writer.u32(protocol::version);
        hello = protocol::encode(protocol::hello, 1, writer.data());
    }
    struct Case
    {
        char const* what;
        std::vector<std::uint8_t> bytes;
        // -1: none; else a memfd of this size, sealed or not.
        long descriptorSize;
        bool sealed;
    };
    Case const cases[] = {
        {"wrong magic", header(0x12345678, protocol::version, protocol::hello, 0), -1, false},
        {"other version", header(protocol::magic, 1, protocol::hello, 4), -1, false},
        {"payload over the limit", header(protocol::magic, protocol::version, protocol::hello, 1u << 30), -1, false},
        {"unknown type", protocol::encode(0x77, 1, {}), -1, false},
        {"short fixed payload", protocol::encode(protocol::startStream, 1, {1, 2, 3}), -1, false},
        {"frame flagged without its descriptor", frameMessage(1, 7, 64), -1, false},
        {"frame of a buffer never sent", frameMessage(0, 7, 64), -1, false},
        {"frame rows shorter than the width", frameMessage(1, 7, 32), 4096, true},
        {"buffer that can still shrink", frameMessage(1, 7, 64), 4096, false},
        {"buffer smaller than the frame", frameMessage(1, 7, 64), 512, true},
        {"descriptor no message asked for", hello, 4096, true},
    };
    // A new connection for every row, since each one is expected to end with its connection. The
    // number of disconnects can then be compared with the number of rows.
    for (auto const& c : cases) {
        int const fd = connectRaw();
        int const attached = c.descriptorSize >= 0 ? memfd(std::size_t(c.descriptorSize), c.sealed) : -1;
        ASSERT_TRUE(protocol::sendAll(fd, c.bytes, attached)) << c.what;
        // A descriptor in flight has its own reference to the file, so the test's copy can be
        // closed as soon as the send is done.
        if (attached >= 0)
            ::close(attached);
        EXPECT_TRUE(closedByPeer(fd)) << c.what;
        ::close(fd);
    }
    // Every broken peer was dropped; the well-behaved one still gets answers.
    ASSERT_TRUE(handler.waitFor([&] { return handler.count("disconnect") == std::size(cases); }));
    std::vector<cmio::CaptureDevice> devices;
    EXPECT_EQ(client.externalVideoDevices(&devices), cmio::status::ok);
    EXPECT_EQ(devices.size(), 1u);
}

// Reads one whole message from a raw connection within the time.
std::optional<protocol::Message> readMessage(int fd, protocol::Receiver& receiver, int timeoutMs)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        protocol::Message message;
        // Messages already received are handed out before waiting: one read may bring several, and
        // poll would not report bytes that have left the socket. The null function means that no
        // message is expected to carry a descriptor.
        if (receiver.next(message, nullptr))
            return message;
        // The time left is worked out anew on each turn, so a message that trickles in piece by
        // piece cannot stretch the limit.
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd wait = {fd, POLLIN, 0};
        if (::poll(&wait, 1, int(left.count())) > 0) {
            auto const result = receiver.receive(fd);
            if (result == protocol::Receiver::Result::closed || result == protocol::Receiver::Result::malformed)
                return std::nullopt;
        }
    }
}

std::vector<std::uint8_t> helloMessage()
{
    protocol::Writer writer;
    writer.u32(protocol::version);
    return protocol::encode(protocol::hello, 1, writer.data());
}

TEST_F(CmioMalformed, ChangedPropertiesReachTheGreetedConnectionsInMessagesOfAtMost64)
{
    int const greeted = connectRaw();
    protocol::Receiver greetedReceiver;
    ASSERT_TRUE(protocol::sendAll(greeted, helloMessage(), -1));
    auto const answer = readMessage(greeted, greetedReceiver, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, protocol::hello | protocol::replyFlag);
    // Connected but never greeted, to show that the connection alone does not make a listener.
    int const silent = connectRaw();
    protocol::Receiver silentReceiver;

    std::vector<cmio::Selector> selectors;
    // 70 distinct selectors do not fit into one message of 64, so they have to arrive as 64 and
    // then 6. As each differs from the others, a lost, doubled or reordered one shows in the
    // comparison with the original list.
    for (std::uint32_t i = 0; i < 70; ++i)
        selectors.push_back(kValueSelector + i);
    // From another thread, as the extension's own threads call it.
    std::thread([&] { server.notifyPropertiesChanged(cmio::Server::deviceId, selectors); }).join();
    server.notifyPropertiesChanged(cmio::Server::deviceId, {});

    std::vector<cmio::Selector> told;
    for (std::size_t expected : {64u, 6u}) {
        auto const message = readMessage(greeted, greetedReceiver, 5000);
        ASSERT_TRUE(message);
        EXPECT_EQ(message->type, protocol::propertiesChanged);
        // A request id of 0 marks a message that answers nothing; the greeting and its answer
        // above used 1.
        EXPECT_EQ(message->requestId, 0u);
        protocol::Reader reader(message->payload);
        EXPECT_EQ(reader.u32(), cmio::Server::deviceId);
        EXPECT_EQ(reader.u32(), expected);
        for (std::size_t i = 0; i < expected; ++i)
            told.push_back(reader.u32());
        EXPECT_TRUE(reader.complete());
    }
    EXPECT_EQ(told, selectors);
    // Nothing may arrive here, so the test has to sit out the whole 200 ms. Longer waits would
    // only slow it down, while a message wrongly sent for the empty list would be on the local
    // socket well within them.
    EXPECT_FALSE(readMessage(greeted, greetedReceiver, 200)) << "an empty list tells nothing";
    EXPECT_FALSE(readMessage(silent, silentReceiver, 200)) << "not greeted, not told";
    ::close(greeted);
    ::close(silent);
}

// Sends the bytes in one sendmsg with the descriptors attached in one control message.
bool sendWithDescriptors(int socket, std::vector<std::uint8_t> const& bytes, std::vector<int> const& fds)
{
    iovec io = {const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    // The buffer is sized with CMSG_SPACE, which includes the padding at the end, while cmsg_len
    // below takes CMSG_LEN, which does not. For one descriptor on 64-bit Linux that is 24 bytes of
    // room and a length of 20.
    std::vector<char> control(CMSG_SPACE(sizeof(int) * fds.size()));
    msghdr message = {};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    if (!fds.empty()) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
    }
    // MSG_NOSIGNAL turns a peer that is already gone into a plain error; SIGPIPE would end the
    // whole test program. A partial send counts as a failure too, because the descriptors are
    // meant to go with the whole message.
    return ::sendmsg(socket, &message, MSG_NOSIGNAL) == ssize_t(bytes.size());
}

// Spells out the address that global(kSettableSelector) stands for: selector, global scope,
// element 0, then the value with its length before it. The write would be accepted if nothing else
// were wrong with it, so a missing entry in handler.writes can only come from the descriptors.
std::vector<std::uint8_t> settableWrite(std::uint32_t requestId, std::vector<std::uint8_t> const& value)
{
    protocol::Writer writer;
    writer.u32(cmio::Server::deviceId).u32(kSettableSelector).u32(cmio::scopeGlobal).u32(0);
    writer.sizedBytes(value.data(), std::uint32_t(value.size()));
    return protocol::encode(protocol::setPropertyData, requestId, writer.data());
}

std::vector<std::uint8_t> joined(std::vector<std::uint8_t> first, std::vector<std::uint8_t> const& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Descriptors sent with a message that takes none, or more than it takes, are refused before the message does
// anything: no answer, no property written, no frame taken, the connection closed and every descriptor closed.
TEST_F(CmioMalformed, DescriptorsWhereNoneBelongRefuseTheMessageBeforeItActs)
{
    auto request = [](std::uint16_t type, std::vector<std::uint32_t> const& words) {
        protocol::Writer writer;
        for (std::uint32_t word : words)
            writer.u32(word);
        return protocol::encode(type, 1, writer.data());
    };
    std::vector<std::uint8_t> const copyQueue = request(protocol::copyBufferQueue, {cmio::Server::sinkStreamId});
    std::vector<std::uint8_t> const startSink =
        request(protocol::startStream, {cmio::Server::deviceId, cmio::Server::sinkStreamId});
    // The same kind of frame as in the test above, flagged as bringing its descriptor. One sealed
    // file of 4096 bytes would satisfy it, so what is wrong is the number of descriptors or the
    // bytes they came with.
    std::vector<std::uint8_t> const frame = frameMessage(protocol::frameFlagDescriptor, 7, 64);
    struct Case
    {
        char const* what;
        // Answered with status ok one by one before the attack.
        std::vector<std::vector<std::uint8_t>> prelude;
        std::vector<std::uint8_t> attack;
        int descriptors;
    };
    // The preludes bring a connection to the state in which its message would be accepted: greeted
    // for the property writes, and with a started sink for the frames. The last row leaves the
    // greeting out of its prelude because it is the first half of the message under test.
    Case const cases[] = {
        {"greeting with a descriptor", {}, helloMessage(), 1},
        {"greeting with four descriptors", {}, helloMessage(), 4},
        {"property write with a descriptor", {helloMessage()}, settableWrite(9, {7, 7, 7, 7}), 1},
        {"property write with more descriptors than fit", {helloMessage()}, settableWrite(9, {7, 7, 7, 7}), 6},
        {"frame with two descriptors", {helloMessage(), copyQueue, startSink}, frame, 2},
        // One write: the descriptor goes with the greeting's bytes, not with the frame's.
        {"frame's descriptor sent with the greeting before it",
         {copyQueue, startSink},
         joined(helloMessage(), frame),
         1},
    };
    // Counted with the server running and the fixture's client connected, so those descriptors are
    // in both counts. Whatever the rows open, on either side, has to be gone again by the second
    // count.
    std::size_t const descriptorsBefore = test_support::openDescriptors();
    for (auto const& c : cases) {
        int const fd = connectRaw();
        protocol::Receiver receiver;
        for (auto const& step : c.prelude) {
            ASSERT_TRUE(protocol::sendAll(fd, step, -1)) << c.what;
            auto const answer = readMessage(fd, receiver, 5000);
            ASSERT_TRUE(answer) << c.what;
            protocol::Reader reader(answer->payload);
            ASSERT_EQ(reader.i32(), cmio::status::ok) << c.what;
        }
        std::vector<int> attached;
        for (int i = 0; i < c.descriptors; ++i)
            attached.push_back(memfd(4096, true));
        ASSERT_TRUE(sendWithDescriptors(fd, c.attack, attached)) << c.what;
        for (int attachedFd : attached)
            ::close(attachedFd);
        // No message is the expected result, but a read that times out gives the same as a closed
        // connection. The next check tells the two apart; it still sees the end of the stream,
        // since reading at the end reports it again each time.
        EXPECT_FALSE(readMessage(fd, receiver, 2000)) << c.what << ": answered";
        EXPECT_TRUE(closedByPeer(fd)) << c.what;
        ::close(fd);
    }
    ASSERT_TRUE(handler.waitFor([&] { return handler.count("disconnect") == std::size(cases); }));
    {
        auto guard = handler.lock();
        EXPECT_TRUE(handler.writes.empty()) << "a refused write reached the handler";
        EXPECT_TRUE(handler.samples.empty()) << "a refused frame reached the handler";
    }
    EXPECT_EQ(test_support::openDescriptors(), descriptorsBefore) << "descriptors the server did not take stay open";
    // Asked through the fixture's own client: the property still has the four zeros from SetUp,
    // and not the sevens the refused writes carried.
    std::vector<std::uint8_t> value(4);
    std::uint32_t used = 0;
    EXPECT_EQ(client.getPropertyData(cmio::Server::deviceId, global(kSettableSelector), 4, &used, value.data()),
              cmio::status::ok);
    EXPECT_EQ(value, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

// Control data of another kind than descriptors (here the credentials a socket asks the kernel for) is refused
// with the message it came with.
TEST(CmioReceiver, RefusesControlDataOtherThanDescriptors)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int const on = 1;
    // From now on the kernel attaches the sender's credentials to what this end receives. The
    // greeting itself is well formed, so only this control data can make the receiver refuse it.
    ASSERT_EQ(::setsockopt(pair[0], SOL_SOCKET, SO_PASSCRED, &on, sizeof on), 0);
    ASSERT_TRUE(protocol::sendAll(pair[1], helloMessage(), -1));
    protocol::Receiver receiver;
    EXPECT_EQ(receiver.receive(pair[0]), protocol::Receiver::Result::malformed);
    protocol::Message message;
    EXPECT_FALSE(receiver.next(message, nullptr));
    EXPECT_TRUE(receiver.malformed());
    ::close(pair[0]);
    ::close(pair[1]);
}

// Processor time of all threads of the process together, so a server thread that spins shows up
// even while the test's thread sleeps.
double processorSeconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Lowers the soft limit of descriptors for a while.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t limit)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        // Only the soft limit moves. Raising it again up to the untouched hard limit needs no
        // privilege, so restore can undo this. Descriptors already open keep working even when
        // their numbers lie above the new limit; only new ones fail.
        lowered.rlim_cur = limit;
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { restore(); }
    // Called by the tests before their checks and again by the destructor, which covers a test
    // that an ASSERT ends early. The flag makes the second call do nothing.
    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        ::setrlimit(RLIMIT_NOFILE, &m_old);
    }

private:
    rlimit m_old = {};
    bool m_restored = false;
};

TEST_F(CmioMalformed, FailingPollAndAcceptAreRiddenOutWithoutSpinning)
{
    // Accept: every descriptor number from the lowest free one up is beyond the limit. The peer's socket is made
    // first; connecting needs no new one.
    int const waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // dup returns the lowest free number, and closing it frees it again. Numbers have to be below
    // the limit: with 0 to 11 in use it returns 12, and a limit of 12 leaves accept no number to
    // give out.
    int const lowestFree = ::dup(0);
    ::close(lowestFree);
    {
        DescriptorLimit limit{rlim_t(lowestFree)};
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, server.socketPath().c_str());
        // Connecting succeeds although nobody has accepted yet: the connection waits in the
        // listener's backlog, keeps the listener readable and so makes the server try again and
        // again.
        ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        double const before = processorSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double const spent = processorSeconds() - before;
        limit.restore();
        EXPECT_LT(spent, 0.2) << "no busy loop";
    }
    // The bounds are wide on purpose, for a slow machine. Fewer than 3 failures in the second
    // would mean that the server gave up trying, more than 15 that it hardly paused between tries.
    EXPECT_GE(server.acceptFailures(), 3u);
    EXPECT_LE(server.acceptFailures(), 15u) << "about one try per " << cmio::Server::retryMilliseconds << " ms";
    // Taken in at the next try, and served.
    protocol::Receiver receiver;
    ASSERT_TRUE(protocol::sendAll(waiting, helloMessage(), -1));
    auto const answer = readMessage(waiting, receiver, 5000);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->type, protocol::hello | protocol::replyFlag);
    ::close(waiting);

    // Poll: more descriptors to wait on than the limit allows (the listener, the wake-up and the connection). The
    // server finds out at its next poll, after something woke it.
    {
        // poll fails with EINVAL when it is given more entries than the soft limit, here three
        // against two. The server's sockets stay open and usable meanwhile, so it recovers once
        // the limit is back.
        DescriptorLimit limit(2);
        server.notifyPropertiesChanged(cmio::Server::deviceId, {kValueSelector});
        double const before = processorSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double const spent = processorSeconds() - before;
        limit.restore();
        EXPECT_LT(spent, 0.2) << "no busy loop";
    }
    // Read after the limit is restored, when no more failures are added, because the last message
    // of the handler has to name exactly this number.
    std::uint64_t const pollFailures = server.pollFailures();
    EXPECT_GE(pollFailures, 3u);
    EXPECT_LE(pollFailures, 15u);
    // Still serving, and each run of failures was told once when it began and once when it ended.
    std::vector<cmio::CaptureDevice> devices;
    EXPECT_EQ(client.externalVideoDevices(&devices), cmio::status::ok);
    // Two messages for accept and two for poll, however many tries failed in between. The closing
    // message for accept is checked by its wording alone, the one for poll with its count as well.
    ASSERT_TRUE(handler.waitFor([&] { return handler.troubles.size() == 4; }));
    auto guard = handler.lock();
    EXPECT_EQ(handler.troubles[0], std::string("accept failed: ") + std::strerror(EMFILE));
    EXPECT_EQ(handler.troubles[1].rfind("accept failed ", 0), 0u) << handler.troubles[1];
    EXPECT_NE(handler.troubles[1].find(" times in a row"), std::string::npos) << handler.troubles[1];
    EXPECT_EQ(handler.troubles[2], std::string("poll failed: ") + std::strerror(EINVAL));
    EXPECT_EQ(handler.troubles[3], "poll failed " + std::to_string(pollFailures) + " times in a row");
}

TEST(CmioServerLock, OnlyOneServerOfABundleRunsAndOnlyItReplacesAStaleSocket)
{
    test_support::TempFolder runtime;
    useTemporaryRuntimeFolder(runtime.str());
    std::string const bundleId = uniqueBundleId("lock");
    RecordingHandler firstHandler;
    RecordingHandler secondHandler;
    cmio::Server first(firstHandler);
    cmio::Server second(secondHandler);
    first.start(bundleId);
    EXPECT_THROW(second.start(bundleId), cmio::AnotherServerRuns);
    {
        cmio::ClientConnection client;
        EXPECT_EQ(client.connect(bundleId), cmio::status::ok) << "the first one's socket is left alone";
    }
    EXPECT_TRUE(firstHandler.waitFor([&] { return firstHandler.count("connect") == 1; }));
    // Kept while the first server runs, since the rest of the test puts its own socket file at the
    // same place.
    std::string const path = first.socketPath();
    first.stop();

    // A socket file left behind, as by a server that crashed.
    auto const leaveSocketFile = [&] {
        // Closing a bound Unix socket leaves its file in the folder, which is just the leftover
        // wanted here. bind fails where a file already exists, so its success also shows that the
        // first server removed its own file when it stopped.
        int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    };
    leaveSocketFile();
    // Someone else holds the lock (a server just starting): the file is not touched.
    int const lock = ::open((cmio::runtimeFolder(bundleId) + "/cmio.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // flock belongs to the opened file and not to the process, so a lock taken through this
    // separate open keeps out a server in the same process as well. LOCK_NB makes the test fail at
    // once if the stopped server had not let go of it.
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    struct stat before = {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    EXPECT_THROW(second.start(bundleId), cmio::AnotherServerRuns);
    struct stat after = {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode number means that the file was neither removed nor replaced by the refused
    // start.
    EXPECT_EQ(after.st_ino, before.st_ino);
    ::close(lock);

    // With the lock free, the stale file is replaced.
    second.start(bundleId);
    cmio::ClientConnection client;
    EXPECT_EQ(client.connect(bundleId), cmio::status::ok);
    EXPECT_TRUE(secondHandler.waitFor([&] { return secondHandler.count("connect") == 1; }));
}

// The main program's half against an extension that breaks the rules: one raw connection, answered by hand.
class CmioRogueExtension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryRuntimeFolder(runtime.str());
        listener = cmio_test::listenWhereTheExtensionWould(cmio::socketPath(bundleId));
        ASSERT_GE(listener, 0);
    }

    // The peer thread ends when its client closes, so a test has to let its ClientConnection go
    // out of scope before this join. The listener is closed after the join, because the thread may
    // still be using it.
    void TearDown() override
    {
        if (peer.joinable())
            peer.join();
        ::close(listener);
    }

    // Accepts one connection and answers each request with answer(type, id), until the client closes.
    void serve(std::function<std::vector<std::uint8_t>(std::uint16_t, std::uint32_t)> answer)
    {
        // The thread works with its own copy of the answer function, so a test may pass a
        // temporary lambda. It does use the fixture's members, which the join in TearDown keeps
        // alive long enough.
        peer = std::thread([this, answer] {
            int const fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            protocol::Receiver receiver;
            for (;;) {
                pollfd wait = {fd, POLLIN, 0};
                // A client that stays silent for ten seconds ends the loop, so a stuck test cannot
                // block the join for ever.
                if (::poll(&wait, 1, 10000) <= 0)
                    break;
                auto const result = receiver.receive(fd);
                protocol::Message message;
                while (receiver.next(message, nullptr)) {
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        received.push_back(message);
                    }
                    // An empty answer is no answer.
                    protocol::sendAll(fd, answer(message.type, message.requestId), -1);
                }
                // Looked at only after the messages are handled, so that requests which arrived
                // together with the closing are still recorded.
                if (result != protocol::Receiver::Result::ok && result != protocol::Receiver::Result::wouldBlock)
                    break;
            }
            ::close(fd);
        });
    }

    // An answer carries the type of its request with the reply flag set and the same request id,
    // by which the client finds the call it belongs to.
    static std::vector<std::uint8_t> reply(std::uint16_t type, std::uint32_t id, protocol::Writer& payload)
    {
        return protocol::encode(std::uint16_t(type | protocol::replyFlag), id, payload.data());
    }

    std::vector<protocol::Message> messages(std::uint16_t type)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<protocol::Message> found;
        for (auto const& message : received)
            if (message.type == type)
                found.push_back(message);
        return found;
    }

    test_support::TempFolder runtime;
    std::string bundleId = uniqueBundleId("rogue");
    int listener = -1;
    std::thread peer;
    std::mutex mutex;
    std::vector<protocol::Message> received;
};

TEST_F(CmioRogueExtension, AbsurdPropertySizeClosesTheConnection)
{
    // Callers allocate the size answered: four gigabytes from a broken extension must not be taken at its word.
    serve([](std::uint16_t type, std::uint32_t id) {
        // Every request, the greeting included, gets a plain ok, so the connection comes about
        // normally. Only the question for a size gets the absurd number after it.
        protocol::Writer payload;
        payload.i32(cmio::status::ok);
        if (type == protocol::getPropertyDataSize)
            payload.u32(0xFFFFFFFFu);
        return reply(type, id, payload);
    });
    cmio::ClientConnection client;
    ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
    // A starting value that no answer here contains: when it is still 7 afterwards, the refused
    // size was not passed on to the caller.
    std::uint32_t size = 7;
    EXPECT_EQ(client.getPropertyDataSize(cmio::Server::deviceId, global(kValueSelector), &size),
              cmio::status::protocolError);
    EXPECT_EQ(size, 7u);
    EXPECT_FALSE(client.isConnected());
}

TEST_F(CmioRogueExtension, AnUnansweredFrameKeepsItsPlaceAndItsBufferIsNeverPooledAgain)
{
    // The first frame is never answered nor consumed: the extension may still have mapped its buffer.
    auto frames = std::make_shared<int>(0);
    serve([frames](std::uint16_t type, std::uint32_t id) {
        protocol::Writer payload;
        payload.i32(cmio::status::ok);
        // The counter goes up only for frames, because the type is compared first. The first frame
        // gets no answer, nor does any request to forget buffers, so the client never learns that
        // the extension has let go of the first buffer.
        if (type == protocol::forgetBuffers || (type == protocol::enqueueFrame && ++*frames == 1))
            return std::vector<std::uint8_t>();
        return reply(type, id, payload);
    });
    // Made outside the inner block so that it outlives the connection, and its count can be
    // compared before and after the closing.
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    {
        cmio::ClientConnection client;
        ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
        std::shared_ptr<cmio::SimpleQueue> queue;
        ASSERT_EQ(client.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
        ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);

        // The answer is not waited for, so the enqueue succeeds; the place stays taken until the extension tells.
        auto first = makeFrame(*pool, 1);
        EXPECT_EQ(queue->enqueue(first), cmio::status::ok);
        auto second = makeFrame(*pool, 2);
        EXPECT_EQ(queue->enqueue(second), cmio::status::queueFull);
        // Letting go of the refused frame returns its buffer to the pool. The count takes in
        // buffers that are out as well as those lying ready: one with the queue and one returned
        // make two, and after the closing only the returned one is left.
        second = {};
        EXPECT_EQ(pool->bufferCount(), 2u) << "the first in the queue, the refused one pooled again";
    }
    // The connection closed with the first frame unanswered: its buffer is dropped, never handed out again.
    EXPECT_EQ(pool->bufferCount(), 1u) << "a buffer the extension may read is not pooled again";
}

TEST_F(CmioLink, NoDescriptorOrMappingIsLeft)
{
    handler.completeAtOnce = true;
    auto const before = test_support::openDescriptors();
    for (int round = 0; round < 3; ++round) {
        cmio::ClientConnection link;
        ASSERT_EQ(link.connect(bundleId), cmio::status::ok);
        std::shared_ptr<cmio::SimpleQueue> queue;
        ASSERT_EQ(link.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
        ASSERT_EQ(link.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
        // A size change between frames: a new pool, whose old buffers the extension is told to forget.
        for (int size : {16, 16, 40, 40}) {
            // A new pool on every turn, even when the size stays the same, so each frame comes
            // from a buffer the extension has not seen. The pool of the turn before is gone by
            // then.
            std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(size, size);
            auto frame = makeFrame(*pool, 3);
            ASSERT_EQ(queue->enqueue(frame), cmio::status::ok);
            ASSERT_TRUE(waitForEmptyQueue(*queue));
            {
                auto guard = handler.lock();
                // The handler's samples hold the extension's mappings. If they were kept, an older
                // buffer would stay mapped and the count below would rise above two.
                handler.samples.clear();
            }
            // The buffer in this side's pool and the extension's mapping of it; the previous pool's buffer was
            // forgotten by both before this frame went.
            EXPECT_EQ(frameMappings(), 2u) << "round " << round << ", size " << size;
        }
        EXPECT_EQ(link.stopStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    }
    ASSERT_TRUE(handler.waitFor([&] { return handler.count("disconnect") == 3; }));
    {
        auto guard = handler.lock();
        handler.samples.clear();
    }
    // The fixture's own client and server are in both counts; what has to be gone are the three
    // links of the loop with their queues and buffers.
    EXPECT_EQ(test_support::openDescriptors(), before);
    // The extension let go of the first pools' buffers when told, and of the rest with each connection.
    EXPECT_EQ(frameMappings(), 0u);
}

TEST(CmioProcesses, FrameCrossesIntoAnotherProcess)
{
    test_support::TempFolder runtime;
    useTemporaryRuntimeFolder(runtime.str());
    std::string const bundleId = uniqueBundleId("process");
    QProcess child;
    // The child is told the bundle and the runtime folder through its environment, so that both
    // processes arrive at the same socket path.
    test_support::startChild(child, "ServesOneConnection",
                             {{QStringLiteral("VZ_CAMERA_EXTENSION_ID"), QString::fromStdString(bundleId)},
                              {QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.str())}});

    auto link = std::make_unique<cmio::ClientConnection>();
    cmio::ClientConnection& client = *link;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The child needs time to start and to open its socket, so a failed attempt is expected at
    // first and is repeated every 20 ms, for 20 seconds at the most.
    while (client.connect(bundleId) != cmio::status::ok) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the child's server never answered";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(client.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(1278, 5);
    for (std::uint8_t seed : {40, 41}) {
        auto frame = makeFrame(*pool, seed, 5555);
        // Hashed before the frame is queued, because the queue takes the sample over. Only 1278 *
        // 4 = 5112 of the 5120 bytes of a row go in, on both sides.
        std::uint64_t const expected = fnv(frame->pixelBuffer()->lockBaseAddress(pm::PixelBuffer::LockMode::ReadOnly)
                                               ? frame->pixelBuffer()->baseAddress()
                                               : nullptr,
                                           5120, 1278, 5);
        frame->pixelBuffer()->unlockBaseAddress(pm::PixelBuffer::LockMode::ReadOnly);
        ASSERT_EQ(queue->enqueue(frame), cmio::status::ok);
        // The child writes its record while it handles the sample, so the place coming free is the
        // sign that the record can be asked for. Without the wait the second round could still
        // read the hash of the first frame.
        ASSERT_TRUE(waitForEmptyQueue(*queue));
        // The child's record of the last frame: width, height, bytes per row, pts, hash of the visible bytes.
        std::uint8_t record[32] = {};
        std::uint32_t used = 0;
        ASSERT_EQ(client.getPropertyData(cmio::Server::deviceId, global(kHashSelector), 32, &used, record),
                  cmio::status::ok);
        ASSERT_EQ(used, 32u);
        // The record is four 32-bit words at 0, of which the last is zero, then the time at 16 and
        // the hash at 24, together 32 bytes. Copying with memcpy avoids reading wider numbers
        // straight out of a byte array.
        std::uint32_t fields[4];
        std::memcpy(fields, record, 16);
        std::int64_t pts;
        std::uint64_t hash;
        std::memcpy(&pts, record + 16, 8);
        std::memcpy(&hash, record + 24, 8);
        EXPECT_EQ(fields[0], 1278u);
        EXPECT_EQ(fields[1], 5u);
        EXPECT_EQ(fields[2], 5120u);
        EXPECT_EQ(pts, 5555);
        EXPECT_EQ(hash, expected) << "frame " << int(seed);
    }
    // The child waits for its client to go before it ends, so the link has to be closed before the
    // child's result is waited for.
    link.reset();
    test_support::expectChildPassed(child, "ServesOneConnection");
}

// The extension side of the test above, in a process of its own: it records the last frame as a property and
// ends when its one client goes.
TEST(Child, DISABLED_ServesOneConnection)
{
    RecordingHandler handler;
    std::string const key = cmio::propertyName(global(kHashSelector));
    // The value has its full 32 bytes from the start, since the callback below copies into it
    // without resizing it. It is read-only to clients.
    handler.properties[key] = {std::vector<std::uint8_t>(32, 0), false};
    handler.onSample = [&](cmio::SinkSample const& sample) {
        std::uint32_t const fields[4] = {std::uint32_t(sample.width()), std::uint32_t(sample.height()),
                                         std::uint32_t(sample.bytesPerRow()), 0};
        std::int64_t const pts = sample.presentationTimeNanoseconds();
        std::uint64_t const hash = fnv(sample.data(), sample.bytesPerRow(), sample.width(), sample.height());
        auto& value = handler.properties[key].value;
        std::memcpy(value.data(), fields, 16);
        std::memcpy(value.data() + 16, &pts, 8);
        std::memcpy(value.data() + 24, &hash, 8);
    };
    handler.completeAtOnce = true;
    cmio::Server server(handler);
    server.start(std::getenv("VZ_CAMERA_EXTENSION_ID"));
    // Only one connection is ever counted, so this process serves a single run of the test above;
    // attempts the parent made before the socket existed leave no event.
    ASSERT_TRUE(handler.waitFor([&] { return handler.count("disconnect") == 1; }));
    auto guard = handler.lock();
    EXPECT_EQ(handler.samples.size(), 2u);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
