// The main program's half of the camera link on its own: frames sent without waiting for their answer, late
// answers and refusals taken in with the next messages, and the extension's notifications of changed properties.

#include "frame_pool.h"
#include "recording_handler.h"

#include "platform/cmio/client.h"
#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/cmio/server.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

using namespace cmio_test;
namespace protocol = platform::cmio::protocol;

namespace client_link_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

pm::Ref<pm::SampleBuffer> makeSample(pm::PixelBufferPool& pool)
{
    return makeSampleOf(pool, 1000);
}

std::vector<std::uint8_t> replyWith(std::uint16_t type, std::uint32_t id, int result)
{
    protocol::Writer payload;
    payload.i32(result);
    return protocol::encode(std::uint16_t(type | protocol::replyFlag), id, payload.data());
}

bool readable(int fd, int timeoutMs = 5000)
{
    pollfd wait = {fd, POLLIN, 0};
    return ::poll(&wait, 1, timeoutMs) > 0;
}

// An extension of the test's own on the raw socket: it answers every request ok, except frames, which it only
// writes down; the test sends the frames' answers and anything else itself.
class ScriptedExtension : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryRuntimeFolder(runtime.str());
        listener = cmio_test::listenWhereTheExtensionWould(cmio::socketPath(bundleId));
        ASSERT_GE(listener, 0);
        peer = std::thread([this] { serve(); });
        ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
    }

    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (peer.joinable())
            peer.join();
        ::close(listener);
    }

    // One connection after another, until the test ends.
    void serve()
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping)
                    return;
            }
            if (!readable(listener, 50))
                continue;
            int const fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(mutex);
                connection = fd;
            }
            serveConnection(fd);
            std::lock_guard<std::mutex> lock(mutex);
            connection = -1;
            ::close(fd);
        }
    }

    void serveConnection(int fd)
    {
        protocol::Receiver receiver;
        for (;;) {
            {
                // A stalled extension reads nothing more, as one that hangs.
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return stopping || !stalled; });
                if (stopping)
                    return;
            }
            if (!readable(fd, 50))
                continue;
            auto const result = receiver.receive(fd);
            protocol::Message message;
            // Frames may carry their buffer's descriptor: taken and closed here.
            while (receiver.next(message, [](protocol::Message const& m) {
                return m.type == protocol::enqueueFrame && m.payload.size() >= 8 && (m.payload[4] & 1);
            })) {
                if (message.fd >= 0)
                    ::close(message.fd);
                std::lock_guard<std::mutex> lock(mutex);
                received.push_back(message);
                if (message.type != protocol::enqueueFrame && message.requestId != 0)
                    protocol::sendAll(fd, replyWith(message.type, message.requestId, cmio::status::ok), -1);
            }
            if (result != protocol::Receiver::Result::ok && result != protocol::Receiver::Result::wouldBlock)
                return;
        }
    }

    void send(std::vector<std::uint8_t> const& bytes, int fd = -1)
    {
        std::lock_guard<std::mutex> lock(mutex);
        protocol::sendAll(connection, bytes, fd);
    }

    std::vector<protocol::Message> frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<protocol::Message> found;
        for (auto const& message : received)
            if (message.type == protocol::enqueueFrame)
                found.push_back(message);
        return found;
    }

    bool waitFrames(std::size_t count)
    {
        auto const deadline = Clock::now() + 5s;
        while (frames().size() < count) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // Takes in what arrived until the condition holds.
    bool takeInUntil(std::function<bool()> const& condition)
    {
        auto const deadline = Clock::now() + 5s;
        while (!condition()) {
            if (Clock::now() > deadline)
                return false;
            readable(client.descriptor(), 20);
            if (client.processIncoming() != cmio::status::ok)
                return condition();
        }
        return true;
    }

    test_support::TempFolder runtime;
    std::string bundleId = uniqueBundleId("client");
    int listener = -1;
    std::thread peer;
    std::mutex mutex;
    std::condition_variable wake;
    int connection = -1;
    bool stopping = false;
    bool stalled = false;
    std::vector<protocol::Message> received;
    cmio::ClientConnection client;
};

struct UnsendableCase
{
    char const* name;
    pm::FourCC format;
    int width;
    int height;
    bool sharedMemory;
};

// The sink carries only what the extension can map and show: 'BGRA' in shared memory of a size the frame header
// allows. Anything else is refused here, nothing put on the socket, and stays the caller's; memory of the process
// alone would go out without a descriptor for the extension to map.
TEST_F(ScriptedExtension, FramesTheSinkCannotCarryAreRefusedBeforeTheSocket)
{
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(client.copyBufferQueue(cmio::Server::sinkStreamId, {}, &queue), cmio::status::ok);
    ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    int const tooLarge = int(protocol::maxFrameDimension) + 1;
    for (UnsendableCase const& c : {UnsendableCase{"heap memory", cmio::pixelFormatBGRA, 16, 16, false},
                                    UnsendableCase{"another layout", pm::pixel_format::UYVY, 16, 16, true},
                                    UnsendableCase{"too wide", cmio::pixelFormatBGRA, tooLarge, 1, true},
                                    UnsendableCase{"too high", cmio::pixelFormatBGRA, 1, tooLarge, true}}) {
        SCOPED_TRACE(c.name);
        pm::PixelBufferPool::Options options;
        options.storage =
            c.sharedMemory ? pm::PixelBufferPool::Storage::SharedMemory : pm::PixelBufferPool::Storage::Heap;
        options.rowAlignment = 64;
        auto const pool = pm::PixelBufferPool::create(c.format, c.width, c.height, options);
        auto sample = makeSampleOf(*pool, 1000);
        EXPECT_EQ(queue->enqueue(sample), cmio::status::invalidArgument);
        EXPECT_TRUE(sample) << "still the caller's";
        EXPECT_EQ(queue->count(), 0u);
    }
    pm::Ref<pm::SampleBuffer> none;
    EXPECT_EQ(queue->enqueue(none), cmio::status::invalidArgument);

    // A frame it can carry still goes, and is the first the extension sees.
    auto const pool = makeFramePool(16, 16);
    auto sample = makeSample(*pool);
    ASSERT_EQ(queue->enqueue(sample), cmio::status::ok);
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(frames().size(), 1u);
}

TEST_F(ScriptedExtension, AFrameIsNotWaitedForAndItsLateRefusalGivesThePlaceBack)
{
    std::shared_ptr<cmio::SimpleQueue> queue;
    int altered = 0;
    ASSERT_EQ(client.copyBufferQueue(
                  cmio::Server::sinkStreamId, [&] { ++altered; }, &queue),
              cmio::status::ok);
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);

    auto early = makeSample(*pool);
    EXPECT_EQ(queue->enqueue(early), cmio::status::notStarted) << "refused here before the sink is started";
    ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);

    // The extension never answers the frame: the call returns at once all the same.
    auto first = makeSample(*pool);
    std::uint64_t const buffer = first->pixelBuffer()->memoryId();
    auto const start = Clock::now();
    ASSERT_EQ(queue->enqueue(first), cmio::status::ok);
    EXPECT_LT(Clock::now() - start, 50ms);
    ASSERT_TRUE(waitFrames(1));
    EXPECT_EQ(queue->count(), 1u);
    auto second = makeSample(*pool);
    EXPECT_EQ(queue->enqueue(second), cmio::status::queueFull);
    second = {};

    // The answer comes late: the sink was not started after all.
    send(replyWith(protocol::enqueueFrame, frames()[0].requestId, cmio::status::notStarted));
    ASSERT_TRUE(takeInUntil([&] { return queue->count() == 0; }));
    EXPECT_EQ(altered, 2) << "once as it entered, once as it was refused";
    EXPECT_EQ(queue->takeRefusal(), cmio::status::notStarted);
    EXPECT_EQ(queue->takeRefusal(), cmio::status::ok) << "told once";
    auto third = makeSample(*pool);
    EXPECT_EQ(queue->enqueue(third), cmio::status::notStarted) << "the refusal stopped the sink here too";

    // Started again, the same buffer goes with its descriptor once more: the extension never kept it.
    ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    ASSERT_EQ(third->pixelBuffer()->memoryId(), buffer);
    ASSERT_EQ(queue->enqueue(third), cmio::status::ok);
    ASSERT_TRUE(waitFrames(2));
    auto const sent = frames();
    protocol::Reader reader(sent[1].payload);
    protocol::FrameMessage frame;
    ASSERT_TRUE(protocol::readFrame(reader, frame));
    EXPECT_EQ(frame.bufferId, buffer);
    EXPECT_EQ(frame.flags & protocol::frameFlagDescriptor, protocol::frameFlagDescriptor);

    // An answer of ok changes nothing; the word that it was consumed frees the place.
    send(replyWith(protocol::enqueueFrame, frames()[1].requestId, cmio::status::ok));
    ASSERT_EQ(client.processIncoming(), cmio::status::ok);
    EXPECT_EQ(queue->count(), 1u);
    protocol::Writer consumed;
    consumed.u64(frame.sequence).u64(frame.bufferId);
    send(protocol::encode(protocol::bufferConsumed, 0, consumed.data()));
    ASSERT_TRUE(takeInUntil([&] { return queue->count() == 0; }));
    EXPECT_EQ(queue->takeRefusal(), cmio::status::ok);
    EXPECT_TRUE(client.isConnected());
}

TEST_F(ScriptedExtension, MalformedNotificationsCloseTheConnection)
{
    struct Case
    {
        char const* what;
        std::uint32_t count;
        std::size_t selectors;
        std::uint32_t requestId;
    };
    Case const cases[] = {
        {"more selectors than one notification may carry", protocol::maxChangedSelectors + 1,
         protocol::maxChangedSelectors + 1, 0},
        {"fewer selectors than it says", 3, 2, 0},
        {"more selectors than it says", 1, 2, 0},
        {"a request id", 1, 1, 7},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        if (!client.isConnected()) {
            ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
        }
        client.setPropertiesChangedHandler([&](cmio::ObjectId, std::vector<cmio::Selector> const&) { ++calls; });
        protocol::Writer payload;
        payload.u32(cmio::Server::deviceId).u32(c.count);
        for (std::size_t i = 0; i < c.selectors; ++i)
            payload.u32(cmio::makeFourCC('c', 'l', 'i', 'e'));
        send(protocol::encode(protocol::propertiesChanged, c.requestId, payload.data()));
        ASSERT_TRUE(readable(client.descriptor()));
        EXPECT_EQ(client.processIncoming(), cmio::status::protocolError);
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(client.descriptor(), -1);
    }
}

// Joins a thread however the test ends.
struct Joined
{
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

// The extension stops reading while a large value is on its way to it: the send that cannot finish holds up only
// its own call, which ends with the link's time-out once the send time-out runs out; the other threads' calls
// meanwhile (the state, the queue, a frame from the video thread) return at once.
TEST_F(ScriptedExtension, ASendStuckOnAStalledExtensionHoldsUpNoOtherCall)
{
    std::shared_ptr<cmio::SimpleQueue> queue;
    ASSERT_EQ(client.copyBufferQueue(
                  cmio::Server::sinkStreamId, [] {}, &queue),
              cmio::status::ok);
    ASSERT_EQ(client.startStream(cmio::Server::deviceId, cmio::Server::sinkStreamId), cmio::status::ok);
    std::shared_ptr<pm::PixelBufferPool> const pool = makeFramePool(16, 16);
    {
        std::lock_guard<std::mutex> lock(mutex);
        stalled = true;
    }
    // A small send buffer, so that one value the size of the largest fills it.
    int const socket = client.descriptor();
    int const small = 4096;
    ASSERT_EQ(::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);

    std::vector<std::uint8_t> const value(protocol::maxPropertySize, 0x5a);
    cmio::PropertyAddress const address{cmio::makeFourCC('l', 'a', 'r', 'g')};
    int stuckResult = -1;
    Clock::duration stuckFor{};
    Joined stuck;
    stuck.thread = std::thread([&] {
        auto const start = Clock::now();
        stuckResult =
            client.setPropertyData(cmio::Server::deviceId, address, std::uint32_t(value.size()), value.data());
        stuckFor = Clock::now() - start;
    });
    // The send is stuck once the socket takes no more bytes.
    auto const deadline = Clock::now() + 5s;
    for (;;) {
        pollfd wait = {socket, POLLOUT, 0};
        int queued = 0;
        if (::poll(&wait, 1, 0) == 0 && ::ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0)
            break;
        ASSERT_LT(Clock::now(), deadline) << "the send never filled the socket";
        std::this_thread::sleep_for(1ms);
    }

    struct Case
    {
        char const* what;
        std::function<void()> call;
    };
    auto frame = makeSample(*pool);
    int frameResult = -1;
    Case const cases[] = {
        {"whether it is connected", [&] { EXPECT_TRUE(client.isConnected()); }},
        {"its descriptor", [&] { EXPECT_EQ(client.descriptor(), socket); }},
        {"taking in what arrived", [&] { EXPECT_EQ(client.processIncoming(), cmio::status::ok); }},
        {"the queue's count", [&] { EXPECT_EQ(queue->count(), 0u); }},
        {"the queue's refusal", [&] { EXPECT_EQ(queue->takeRefusal(), cmio::status::ok); }},
        {"a frame from the video thread",
         [&] {
             Joined video;
             video.thread = std::thread([&] { frameResult = queue->enqueue(frame); });
         }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        auto const start = Clock::now();
        c.call();
        auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_LT(took.count(), 100) << "held up by the stuck send";
    }
    EXPECT_EQ(frameResult, cmio::status::ok) << "the frame waits behind the stuck send";
    EXPECT_FALSE(frame) << "the queue took the frame";

    stuck.thread.join();
    EXPECT_EQ(stuckResult, cmio::status::timedOut);
    auto const stuckMs = std::chrono::duration_cast<std::chrono::milliseconds>(stuckFor).count();
    EXPECT_GE(stuckMs, 900) << "the send time-out ends it, not anything sooner";
    EXPECT_LT(stuckMs, 3000);
    EXPECT_FALSE(client.isConnected()) << "a message cut short leaves the stream unusable";
    EXPECT_EQ(queue->count(), 0u) << "the frame behind it went with the connection";
    auto next = makeSample(*pool);
    EXPECT_EQ(queue->enqueue(next), cmio::status::peerGone);
}

// Descriptors of this process that are memfds of the name.
int openMemfds(char const* name)
{
    int count = 0;
    std::string const target = std::string("/memfd:") + name;
    for (QFileInfo const& entry : QDir("/proc/self/fd").entryInfoList(QDir::NoDotAndDotDot | QDir::System))
        count += QFile::symLinkTarget(entry.filePath()).toStdString().rfind(target, 0) == 0;
    return count;
}

// The extension never sends descriptors: a message that comes with one is refused before it is heard, and the
// descriptor does not stay open in the main program.
TEST_F(ScriptedExtension, AMessageWithADescriptorIsRefusedUnheard)
{
    int calls = 0;
    client.setPropertiesChangedHandler([&](cmio::ObjectId, std::vector<cmio::Selector> const&) { ++calls; });
    protocol::Writer payload;
    payload.u32(cmio::Server::deviceId).u32(1).u32(cmio::makeFourCC('c', 'l', 'i', 'e'));
    int const attached = ::memfd_create("from-the-extension", MFD_CLOEXEC);
    ASSERT_GE(attached, 0);
    send(protocol::encode(protocol::propertiesChanged, 0, payload.data()), attached);
    ::close(attached);
    ASSERT_TRUE(readable(client.descriptor()));
    EXPECT_EQ(client.processIncoming(), cmio::status::protocolError);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(calls, 0) << "the notification was heard";
    EXPECT_EQ(openMemfds("from-the-extension"), 0) << "the refused descriptor stays open";
}

class ServedClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        useTemporaryRuntimeFolder(runtime.str());
        server.start(bundleId);
        ASSERT_EQ(client.connect(bundleId), cmio::status::ok);
        client.setPropertiesChangedHandler([this](cmio::ObjectId object, std::vector<cmio::Selector> const& changed) {
            heard.emplace_back(object, changed);
        });
    }

    test_support::TempFolder runtime;
    std::string bundleId = uniqueBundleId("notify");
    RecordingHandler handler;
    cmio::Server server{handler};
    cmio::ClientConnection client;
    std::vector<std::pair<cmio::ObjectId, std::vector<cmio::Selector>>> heard;
};

TEST_F(ServedClient, ChangedPropertiesReachTheHandlerWhicheverCallTakesThemIn)
{
    cmio::Selector const clients = cmio::makeFourCC('c', 'l', 'i', 'e');
    cmio::Selector const force = cmio::makeFourCC('f', 'o', 'r', 'e');
    server.notifyPropertiesChanged(cmio::Server::deviceId, {clients, force});
    ASSERT_TRUE(readable(client.descriptor()));
    ASSERT_EQ(client.processIncoming(), cmio::status::ok);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, cmio::Server::deviceId);
    EXPECT_EQ(heard[0].second, (std::vector<cmio::Selector>{clients, force}));
    EXPECT_EQ(client.processIncoming(), cmio::status::ok) << "nothing waiting is no failure";
    EXPECT_EQ(heard.size(), 1u);

    // One that arrives before the answer of another call is taken in by that call.
    server.notifyPropertiesChanged(cmio::Server::sinkStreamId, {force});
    ASSERT_TRUE(readable(client.descriptor()));
    std::vector<cmio::CaptureDevice> devices;
    ASSERT_EQ(client.externalVideoDevices(&devices), cmio::status::ok);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].first, cmio::Server::sinkStreamId);
    EXPECT_EQ(heard[1].second, std::vector<cmio::Selector>{force});
}

// Calls on two threads at once: each gets the answer to its own request, whichever thread read it off the socket.
TEST_F(ServedClient, CallsOnTwoThreadsEachGetTheirOwnAnswer)
{
    struct Asker
    {
        char const* what;
        cmio::PropertyAddress address;
        std::vector<std::uint8_t> value;
    };
    Asker const askers[] = {
        {"one value", {cmio::makeFourCC('o', 'n', 'e', ' ')}, {1, 2, 3}},
        {"another value", {cmio::makeFourCC('t', 'w', 'o', ' ')}, {9, 8, 7, 6, 5}},
    };
    {
        auto const lock = handler.lock();
        for (auto const& asker : askers)
            handler.properties[cmio::propertyName(asker.address)] = {asker.value, false};
    }
    int wrong[2] = {0, 0};
    {
        Joined threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i].thread = std::thread([&, i] {
                for (int round = 0; round < 200; ++round) {
                    std::uint8_t data[16] = {};
                    std::uint32_t used = 0;
                    int const result =
                        client.getPropertyData(cmio::Server::deviceId, askers[i].address, sizeof data, &used, data);
                    if (result != cmio::status::ok || std::vector<std::uint8_t>(data, data + used) != askers[i].value)
                        ++wrong[i];
                }
            });
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(wrong[i], 0) << askers[i].what;
    EXPECT_TRUE(client.isConnected());
}

} // namespace client_link_test

VZ_USE_TEST_MAIN(core_application);
