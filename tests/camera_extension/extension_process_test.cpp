// The camera-extension program as the main program and the desktop's camera clients meet it: a process of its own,
// reached through the camera link's client and read back through PipeWire by GStreamer.

#include "camera_extension/device_client_info.h"

#include "platform/cmio/client.h"
#include "platform/cmio/protocol.h"
#include "platform/cmio/runtime_folder.h"
#include "platform/cmio/server.h"
#include "platform/cmio/types.h"
#include "tests/platform/cmio/frame_pool.h"
#include "tests/support/open_descriptors.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/pw_dump.h"
#include "tests/support/raw_video_reader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace camera_extension;
using platform::cmio::ClientConnection;
using platform::cmio::makeFourCC;
using platform::cmio::PropertyAddress;
using platform::cmio::Server;
namespace protocol = platform::cmio::protocol;
namespace status = platform::cmio::status;
using Clock = std::chrono::steady_clock;

namespace {

PropertyAddress const kClients{makeFourCC('c', 'l', 'i', 'e')};
PropertyAddress const kForce{makeFourCC('f', 'o', 'r', 'e')};

// The folder the program keeps its settings in, one for the test program, in memory: the program writes them to the
// disk before it answers a change, and on a machine whose disk is busy that could hold the answer past the client's
// one-second limit. Empty (the private home's folder) where no memory folder can be made.
std::string const& memoryConfigFolder()
{
    struct Folder
    {
        Folder()
        {
            char name[] = "/dev/shm/vz-camera-extension-test-XXXXXX";
            if (char const* const made = ::mkdtemp(name))
                path = made;
        }
        ~Folder()
        {
            if (!path.empty()) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
        std::string path;
    };
    static Folder const folder;
    return folder.path;
}

// One run of the program, on a bundle identifier and a node name of the test's own.
class ExtensionProcess
{
public:
    explicit ExtensionProcess(std::string bundleId, std::string nodeName = "vz-test-unused-node",
                              std::map<QString, QString> const& extraEnvironment = {})
        : bundleId_(std::move(bundleId))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId_));
        environment.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
        if (!memoryConfigFolder().empty())
            environment.insert("XDG_CONFIG_HOME", QString::fromStdString(memoryConfigFolder()));
        for (auto const& [name, value] : extraEnvironment)
            environment.insert(name, value);
        process_.setProcessEnvironment(environment);
        // Into a file: a pipe nobody reads while the test waits elsewhere would stall the program once full.
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(QString::fromStdString(logFolder_.str() + "/extension.log"));
        process_.start(qEnvironmentVariable("VZ_CAMERA_EXTENSION_BINARY"), QStringList());
        EXPECT_TRUE(process_.waitForStarted(10000));
    }
    ~ExtensionProcess()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // A connection once the program listens.
    std::unique_ptr<ClientConnection> connect()
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            auto connection = std::make_unique<ClientConnection>();
            if (connection->connect(bundleId_) == status::ok)
                return connection;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the extension did not listen: " << output();
        return nullptr;
    }

    // Waits for the program to end by itself; its exit code, or -1 when it still runs or crashed.
    int waitForExit(int timeoutMs)
    {
        if (!process_.waitForFinished(timeoutMs))
            return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // As a crash would end it: the socket file stays behind.
    void kill()
    {
        process_.kill();
        process_.waitForFinished(10000);
    }

    std::string const& bundleId() const { return bundleId_; }
    qint64 pid() const { return process_.processId(); }

    // SIGTERM, and the exit code.
    int stop()
    {
        process_.terminate();
        EXPECT_TRUE(process_.waitForFinished(20000));
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

    // Everything the program wrote so far.
    std::string output()
    {
        QFile file(QString::fromStdString(logFolder_.str() + "/extension.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

private:
    test_support::TempFolder logFolder_;
    std::string bundleId_;
    QProcess process_;
};

std::string testBundleId(char const* name)
{
    return std::string("test.vezmora.") + name + "." + std::to_string(::getpid());
}

std::vector<DeviceClientInfo> readClients(ClientConnection& connection)
{
    std::uint32_t size = 0;
    EXPECT_EQ(connection.getPropertyDataSize(Server::deviceId, kClients, &size), status::ok);
    EXPECT_EQ(size, 768u);
    std::vector<std::uint8_t> bytes(768);
    std::uint32_t used = 0;
    EXPECT_EQ(connection.getPropertyData(Server::deviceId, kClients, 768, &used, bytes.data()), status::ok);
    EXPECT_EQ(used, 768u);
    std::vector<DeviceClientInfo> clients;
    for (DeviceClientInfo const& record : decodeClientsInfo(bytes))
        if (record.pid != 0)
            clients.push_back(record);
    return clients;
}

std::vector<std::uint8_t> readForce(ClientConnection& connection)
{
    std::vector<std::uint8_t> bytes(12);
    std::uint32_t used = 0;
    EXPECT_EQ(connection.getPropertyData(Server::deviceId, kForce, 12, &used, bytes.data()), status::ok);
    bytes.resize(used);
    return bytes;
}

// A write the extension has not answered within the link's second (a loaded machine) is asked again, as the main
// program's driver does with the next frame; a few seconds in all.
int writeForce(ClientConnection& connection, std::vector<std::uint8_t> const& value)
{
    int result = status::timedOut;
    for (int attempt = 0; attempt < 8 && result == status::timedOut; ++attempt)
        result = connection.setPropertyData(Server::deviceId, kForce, std::uint32_t(value.size()), value.data());
    return result;
}

// Generous: the machine may be loaded.
template <typename Condition> bool waitUntil(Condition const& condition, int timeoutMs = 20000)
{
    auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A peer that speaks the link's messages by hand, to see exactly what the extension sends unasked.
class RawPeer
{
public:
    explicit RawPeer(std::string const& bundleId)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::string const path = platform::cmio::socketPath(bundleId);
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { ::close(fd_); }
    RawPeer(RawPeer const&) = delete;
    RawPeer& operator=(RawPeer const&) = delete;

    bool connected() const { return connected_; }

    // Greets and waits for the answer; false when the extension closed the connection instead.
    bool hello()
    {
        protocol::Writer payload;
        payload.u32(protocol::version);
        if (!protocol::sendAll(fd_, protocol::encode(protocol::hello, 1, payload.data()), -1))
            return false;
        auto const answer = next(5000);
        return answer && answer->type == (protocol::hello | protocol::replyFlag);
    }

    // The next message within the time; nothing when none came or the connection closed (see closed()).
    std::optional<protocol::Message> next(int timeoutMs)
    {
        auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            protocol::Message message;
            if (receiver_.next(message, nullptr))
                return message;
            if (closed_)
                return std::nullopt;
            int const left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            // At least one look at the socket, also when the time is up.
            pollfd wait = {fd_, POLLIN, 0};
            if (::poll(&wait, 1, std::max(left, 0)) <= 0) {
                if (left <= 0)
                    return std::nullopt;
                continue;
            }
            auto const result = receiver_.receive(fd_);
            if (result == protocol::Receiver::Result::closed || result == protocol::Receiver::Result::malformed)
                closed_ = true;
        }
    }

    // The selectors of the next propertiesChanged of the device within the time (other messages are skipped).
    std::optional<std::vector<std::uint32_t>> nextChange(int timeoutMs)
    {
        auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int const left =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            auto const message = next(std::max(left, 0));
            if (!message)
                return std::nullopt;
            if (message->type != protocol::propertiesChanged)
                continue;
            EXPECT_EQ(message->requestId, 0u);
            protocol::Reader reader(message->payload);
            EXPECT_EQ(reader.u32(), Server::deviceId);
            std::uint32_t const count = reader.u32();
            std::vector<std::uint32_t> selectors;
            for (std::uint32_t i = 0; i < count; ++i)
                selectors.push_back(reader.u32());
            EXPECT_TRUE(reader.complete());
            return selectors;
        }
    }

    // True when the extension closes the connection within the time.
    bool closedWithin(int timeoutMs)
    {
        auto const deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!closed_ && Clock::now() < deadline)
            next(10);
        return closed_;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
    protocol::Receiver receiver_;
};

constexpr std::uint32_t kClientsSelector = makeFourCC('c', 'l', 'i', 'e');
constexpr std::uint32_t kForceSelector = makeFourCC('f', 'o', 'r', 'e');

} // namespace

TEST(CameraExtensionProgram, AnswersTheMainProgramAndKeepsTheForcedSizeAcrossRestarts)
{
    std::string const bundleId = testBundleId("program");
    {
        ExtensionProcess extension(bundleId);
        auto connection = extension.connect();
        ASSERT_TRUE(connection);

        std::vector<platform::cmio::CaptureDevice> devices;
        ASSERT_EQ(connection->externalVideoDevices(&devices), status::ok);
        ASSERT_EQ(devices.size(), 1u);
        EXPECT_EQ(devices[0].localizedName, "Vezmora Virtual Webcam Extension");

        // The list is of the desktop's readers; the main program's connection is none of them.
        EXPECT_TRUE(readClients(*connection).empty());
        EXPECT_EQ(readForce(*connection), encodeForceResolution({}));

        EXPECT_EQ(writeForce(*connection, encodeForceResolution({1366, 768, 1})), status::ok);
        EXPECT_EQ(readForce(*connection), encodeForceResolution({1366, 768, 1}));

        // Values the extension does not apply are answered as such, and change nothing.
        std::vector<std::uint8_t> eleven = encodeForceResolution({640, 480, 1});
        eleven.pop_back();
        std::vector<std::uint8_t> thirteen = encodeForceResolution({640, 480, 1});
        thirteen.push_back(0);
        EXPECT_EQ(writeForce(*connection, eleven), status::invalidArgument);
        EXPECT_EQ(writeForce(*connection, thirteen), status::invalidArgument);
        EXPECT_EQ(writeForce(*connection, encodeForceResolution({5000, 720, 1})), status::invalidArgument);
        EXPECT_EQ(writeForce(*connection, encodeForceResolution({1920, 100, 1})), status::invalidArgument);
        EXPECT_EQ(writeForce(*connection, encodeForceResolution({1366, 768, 1})), status::ok) << "the same again";
        EXPECT_EQ(readForce(*connection), encodeForceResolution({1366, 768, 1}));

        connection.reset();
        EXPECT_EQ(extension.stop(), 0) << extension.output();
    }
    EXPECT_FALSE(QFile::exists(
        QString::fromStdString(qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString() + "/" + bundleId + "/cmio.sock")))
        << "the socket goes with the program";

    ExtensionProcess again(bundleId);
    auto connection = again.connect();
    ASSERT_TRUE(connection);
    EXPECT_EQ(readForce(*connection), encodeForceResolution({1366, 768, 1}));
    EXPECT_EQ(again.stop(), 0);
}

TEST(CameraExtensionProgram, WritesTracesOnlyWhenAskedTo)
{
    for (char const* debug : {"", "0", "1"}) {
        ExtensionProcess extension(testBundleId("traces"), "vz-test-unused-node",
                                   {{QStringLiteral("VZ_CAMERA_EXTENSION_DEBUG"), QString::fromLatin1(debug)}});
        auto connection = extension.connect();
        ASSERT_TRUE(connection);
        EXPECT_EQ(writeForce(*connection, encodeForceResolution({1920, 1080, 1})), status::ok);
        EXPECT_EQ(writeForce(*connection, encodeForceResolution({0, 0, 0})), status::ok);
        connection.reset();
        EXPECT_EQ(extension.stop(), 0);
        std::string const written = extension.output();
        bool const traced = written.find("Source::forceAvailableFormats 1920x1080") != std::string::npos;
        EXPECT_EQ(traced, std::string(debug) == "1") << "VZ_CAMERA_EXTENSION_DEBUG=" << debug << ": " << written;
        EXPECT_NE(written.find("Stopping on signal"), std::string::npos) << written;
    }
}

// A session without PipeWire: the program says why it cannot publish the camera and asks again and again, but
// makes no PipeWire context for a daemon that is not there (stopping a context made just before could hang it), so
// that it still serves its link and ends at once on SIGTERM, every time.
TEST(CameraExtensionProgram, WithoutPipeWireItServesItsLinkAndEndsOnSigterm)
{
    test_support::TempFolder runtime;
    ASSERT_EQ(::chmod(runtime.str().c_str(), 0700), 0);
    std::string const socket = runtime.str() + "/pipewire-0";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ExtensionProcess extension(testBundleId("no-pipewire"), "vz-test-unused-node",
                                   {{QStringLiteral("PIPEWIRE_RUNTIME_DIR"), QString::fromStdString(runtime.str())},
                                    {QStringLiteral("PIPEWIRE_REMOTE"), QString()}});
        auto connection = extension.connect();
        ASSERT_TRUE(connection);
        // A few attempts, 500 ms apart.
        std::this_thread::sleep_for(std::chrono::milliseconds(1600));
        EXPECT_EQ(readForce(*connection).size(), 12u) << "the link is served meanwhile";
        connection.reset();
        auto const stopping = Clock::now();
        EXPECT_EQ(extension.stop(), 0);
        EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(5));
        std::string const written = extension.output();
        EXPECT_NE(written.find("No PipeWire daemon: nothing listens on " + socket), std::string::npos) << written;
        EXPECT_EQ(written.find("Cannot connect to the PipeWire daemon"), std::string::npos) << written;
    }
}

TEST(CameraExtensionProgram, LimitsItsConnectionsAndClosesThoseThatNeverGreet)
{
    std::string const bundleId = testBundleId("limit");
    ExtensionProcess extension(bundleId);

    // Connections that never greet fill the places only for a while. (First, while the extension has no other
    // connection: one closed by the peer leaves its place once the extension has read the close.)
    std::vector<std::unique_ptr<RawPeer>> silent;
    ASSERT_TRUE(waitUntil([&] {
        silent.push_back(std::make_unique<RawPeer>(bundleId));
        if (silent.back()->connected())
            return true;
        silent.pop_back();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return false;
    })) << extension.output();
    auto const filled = Clock::now();
    while (silent.size() < Server::maxConnections) {
        silent.push_back(std::make_unique<RawPeer>(bundleId));
        ASSERT_TRUE(silent.back()->connected());
    }
    ClientConnection blocked;
    EXPECT_NE(blocked.connect(bundleId), status::ok);
    EXPECT_TRUE(silent.front()->closedWithin(Server::helloTimeoutMilliseconds + 3000));
    EXPECT_GE(Clock::now() - filled, std::chrono::milliseconds(Server::helloTimeoutMilliseconds - 200));
    for (auto const& peer : silent)
        EXPECT_TRUE(peer->closedWithin(1000));

    // Greeted ones count as well.
    std::vector<std::unique_ptr<ClientConnection>> connections;
    for (std::size_t i = 0; i < Server::maxConnections; ++i) {
        connections.push_back(std::make_unique<ClientConnection>());
        ASSERT_EQ(connections.back()->connect(bundleId), status::ok) << "connection " << i + 1;
    }
    ClientConnection refused;
    EXPECT_NE(refused.connect(bundleId), status::ok);
    EXPECT_TRUE(readClients(*connections.front()).empty()) << "connections are not clients of the device";

    // Room again once one goes.
    connections.pop_back();
    ClientConnection accepted;
    EXPECT_TRUE(waitUntil([&] { return accepted.connect(bundleId) == status::ok; }));
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

TEST(CameraExtensionProgram, OnlyTheConnectionThatStartedTheSinkFeedsIt)
{
    std::string const bundleId = testBundleId("owner");
    ExtensionProcess extension(bundleId);
    auto owner = extension.connect();
    ASSERT_TRUE(owner);
    auto other = std::make_unique<ClientConnection>();
    ASSERT_EQ(other->connect(bundleId), status::ok);

    EXPECT_EQ(owner->startStream(Server::deviceId, Server::sinkStreamId), status::ok);
    EXPECT_EQ(other->startStream(Server::deviceId, Server::sinkStreamId), status::illegalOperation);
    // The owner's frames are still taken (each consumed, so that the next one is accepted).
    std::shared_ptr<platform::cmio::SimpleQueue> queue;
    ASSERT_EQ(owner->copyBufferQueue(Server::sinkStreamId, {}, &queue), status::ok);
    auto const pool = cmio_test::makeFramePool(64, 36);
    auto const sendFrame = [&] {
        auto sample = cmio_test::makeSampleOf(*pool, platform::cmio::hostTimeNanoseconds());
        if (queue->enqueue(sample) != status::ok)
            return false;
        return waitUntil([&] { return queue->count() == 0; });
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sendFrame()) << "frame " << i;

    // Once the owner stops, or goes, another may start it.
    EXPECT_EQ(owner->stopStream(Server::deviceId, Server::sinkStreamId), status::ok);
    EXPECT_EQ(other->startStream(Server::deviceId, Server::sinkStreamId), status::ok);
    EXPECT_EQ(owner->startStream(Server::deviceId, Server::sinkStreamId), status::illegalOperation);
    other.reset();
    EXPECT_TRUE(waitUntil([&] { return owner->startStream(Server::deviceId, Server::sinkStreamId) == status::ok; }));
    EXPECT_EQ(extension.output().find("Sink::sample refused"), std::string::npos) << extension.output();
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

TEST(CameraExtensionProgram, TellsGreetedConnectionsOfTheForcedSizeChanging)
{
    std::string const bundleId = testBundleId("changes");
    ExtensionProcess extension(bundleId);
    auto writer = extension.connect();
    ASSERT_TRUE(writer);
    RawPeer listener(bundleId);
    ASSERT_TRUE(listener.hello());
    RawPeer ungreeted(bundleId);
    ASSERT_TRUE(ungreeted.connected());

    ASSERT_EQ(writeForce(*writer, encodeForceResolution({1920, 1080, 1})), status::ok);
    EXPECT_EQ(listener.nextChange(2000), std::vector<std::uint32_t>{kForceSelector});
    // The same value again is no change; another one is.
    ASSERT_EQ(writeForce(*writer, encodeForceResolution({1920, 1080, 1})), status::ok);
    ASSERT_EQ(writeForce(*writer, encodeForceResolution({0, 0, 0})), status::ok);
    EXPECT_EQ(listener.nextChange(2000), std::vector<std::uint32_t>{kForceSelector});
    EXPECT_FALSE(listener.nextChange(300)) << "one notification per change";
    // A refused value changes nothing, and tells of nothing.
    ASSERT_EQ(writeForce(*writer, encodeForceResolution({9000, 1080, 1})), status::invalidArgument);
    EXPECT_FALSE(listener.nextChange(300));
    EXPECT_FALSE(ungreeted.next(300)) << "a connection that has not greeted hears of nothing";
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

TEST(CameraExtensionProgram, ASecondProgramFindsTheFirstAndLeavesItsSocketAlone)
{
    std::string const bundleId = testBundleId("twice");
    // Both at once: whichever gets the lock serves, the other ends.
    auto first = std::make_unique<ExtensionProcess>(bundleId);
    auto second = std::make_unique<ExtensionProcess>(bundleId);
    auto connection = first->connect();
    ASSERT_TRUE(connection);
    ExtensionProcess* serving = first.get();
    ExtensionProcess* leaving = second.get();
    int exitCode = -1;
    ASSERT_TRUE(waitUntil([&] {
        if ((exitCode = second->waitForExit(10)) >= 0)
            return true;
        if ((exitCode = first->waitForExit(10)) >= 0) {
            std::swap(serving, leaving);
            return true;
        }
        return false;
    }));
    EXPECT_EQ(exitCode, 0);
    std::string const said = leaving->output();
    EXPECT_NE(said.find("Another camera extension runs already"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    // A third one later finds the same; the one serving goes on answering on the same socket.
    ExtensionProcess third(bundleId);
    EXPECT_EQ(third.waitForExit(10000), 0) << third.output();
    connection = serving->connect();
    ASSERT_TRUE(connection);
    std::vector<platform::cmio::CaptureDevice> devices;
    EXPECT_EQ(connection->externalVideoDevices(&devices), status::ok);

    // One that crashed leaves its socket file behind: the next one replaces it.
    connection.reset();
    serving->kill();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(platform::cmio::socketPath(bundleId))));
    ExtensionProcess next(bundleId);
    connection = next.connect();
    ASSERT_TRUE(connection);
    EXPECT_EQ(connection->externalVideoDevices(&devices), status::ok);
    connection.reset();
    EXPECT_EQ(next.stop(), 0) << next.output();
}

namespace {

// Sends one message of the link with ancillary data the kind does not take, after an optional clean greeting,
// and prints each answer ("reply <type> <status>") until the extension closes the connection ("closed").
constexpr char kAncillaryPeer[] = R"(
import array, os, socket, struct, sys
path, greet, kind, descriptors = sys.argv[1], sys.argv[2] == "greet", sys.argv[3], int(sys.argv[4])
def message(kind, rid, payload):
    return struct.pack("<IHHII", 0x4D435A56, 2, kind, rid, len(payload)) + payload
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(path)
s.settimeout(10)
data = b""
def read_message():
    global data
    while len(data) < 16 or len(data) < 16 + struct.unpack_from("<I", data, 12)[0]:
        chunk = s.recv(4096)
        if not chunk:
            return None
        data += chunk
    kind, rid, length = struct.unpack_from("<HII", data, 6)
    status = struct.unpack_from("<i", data, 16)[0] if length >= 4 and kind & 0x8000 else None
    data = data[16 + length:]
    return kind, status
hello = message(1, 1, struct.pack("<I", 2))
if greet:
    s.sendall(hello)
    kind_, status = read_message()
    print("reply", kind_, status)
if kind == "hello":
    attack = hello
else:
    address = struct.pack("<IIII", 0x20, 0x666f7265, 0x676c6f62, 0)
    attack = message(5, 9, address + struct.pack("<I", 12) + struct.pack("<III", 640, 480, 1))
fds = [os.memfd_create("peer") for _ in range(descriptors)]
s.sendmsg([attack], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
for fd in fds:
    os.close(fd)
try:
    while True:
        answer = read_message()
        if answer is None:
            print("closed")
            break
        print("reply", answer[0], answer[1])
except ConnectionResetError:
    # Closed with the rest of the message still unread on its side.
    print("closed")
except OSError as e:
    print("error", e)
)";

} // namespace

// A greeting or a forced-size write that carries descriptors is refused before it is carried out: no answer, the
// connection closed, the forced size as it was, and the extension keeps none of the descriptors.
TEST(CameraExtensionProgram, RefusesMessagesThatCarryDescriptorsTheyDoNotTake)
{
    std::string const bundleId = testBundleId("ancillary");
    ExtensionProcess extension(bundleId);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);
    ASSERT_EQ(readForce(*connection), encodeForceResolution({}));
    std::size_t const descriptorsBefore = test_support::openDescriptors(extension.pid());

    struct Case
    {
        char const* what;
        bool greet;
        char const* kind;
        int descriptors;
        char const* expected;
    };
    // 0x8001: the greeting's reply, status 0: ok.
    Case const cases[] = {
        {"greeting with a descriptor", false, "hello", 1, "closed\n"},
        {"forced size with a descriptor", true, "fore", 1, "reply 32769 0\nclosed\n"},
        {"forced size with two descriptors", true, "fore", 2, "reply 32769 0\nclosed\n"},
        {"forced size with more descriptors than fit", true, "fore", 8, "reply 32769 0\nclosed\n"},
    };
    for (auto const& c : cases) {
        QProcess peer;
        peer.setProcessChannelMode(QProcess::MergedChannels);
        peer.start("python3", {"-c", kAncillaryPeer, QString::fromStdString(platform::cmio::socketPath(bundleId)),
                               c.greet ? "greet" : "-", c.kind, QString::number(c.descriptors)});
        ASSERT_TRUE(peer.waitForFinished(20000)) << c.what;
        EXPECT_EQ(peer.readAll().toStdString(), c.expected) << c.what;
        EXPECT_EQ(readForce(*connection), encodeForceResolution({})) << c.what << ": the write was carried out";
    }
    EXPECT_TRUE(waitUntil([&] { return test_support::openDescriptors(extension.pid()) <= descriptorsBefore; }, 5000))
        << "the extension holds " << test_support::openDescriptors(extension.pid()) << " descriptors, "
        << descriptorsBefore << " before";
    connection.reset();
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

namespace {

// Runs a small peer as the user nobody; its output.
std::string runAsNobody(std::string const& script, std::string const& socketPath, int* exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/python3", "-c",
                              QString::fromStdString(script), QString::fromStdString(socketPath)});
    EXPECT_TRUE(process.waitForFinished(20000));
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAll().toStdString();
}

// Connects, greets and tries to force a size; prints what happened.
constexpr char kForeignPeer[] = R"(
import socket, struct, sys
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
try:
    s.connect(sys.argv[1])
except OSError as e:
    print("connect:", e.errno)
    sys.exit(0)
def message(kind, payload):
    return struct.pack("<IHHII", 0x4D435A56, 2, kind, 1, len(payload)) + payload
fore = struct.pack("<III", 640, 480, 1)
address = struct.pack("<IIII", 0x20, 0x666f7265, 0x676c6f62, 0)
try:
    s.sendall(message(1, struct.pack("<I", 2)) + message(5, address + struct.pack("<I", 12) + fore))
except OSError as e:
    pass
s.settimeout(5)
try:
    data = s.recv(4096)
    print("answered" if data else "closed")
except OSError as e:
    print("closed", e.errno)
)";

} // namespace

TEST(CameraExtensionProgram, RefusesPeersOfAnotherUser)
{
    ASSERT_EQ(::getuid(), 0u) << "the test plays another user with setpriv, which needs root";
    // A runtime folder other users may pass through, so that only the extension's own folder keeps them out.
    test_support::TempFolder runtime;
    ASSERT_EQ(::chmod(runtime.str().c_str(), 0711), 0);
    std::string const oldRuntime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
    ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
    struct Restore
    {
        std::string value;
        ~Restore() { ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1); }
    } restore{oldRuntime};

    std::string const bundleId = testBundleId("foreign");
    ExtensionProcess extension(bundleId);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);
    std::string const socket = platform::cmio::socketPath(bundleId);
    std::string const folder = runtime.str() + "/" + bundleId;

    int exitCode = -1;
    std::string said = runAsNobody(kForeignPeer, socket, &exitCode);
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_EQ(said, "connect: " + std::to_string(EACCES) + "\n") << "the private folder keeps it out";

    // Past the folder, the kernel's word on the peer keeps it out.
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(socket.c_str(), 0777), 0);
    said = runAsNobody(kForeignPeer, socket, &exitCode);
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_EQ(said.rfind("closed", 0), 0u) << said;
    EXPECT_EQ(readForce(*connection), encodeForceResolution({})) << "its write was never read";
    EXPECT_TRUE(readClients(*connection).empty());
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(extension.output().find("connection from"), extension.output().rfind("connection from"))
        << "only the test's own connection was taken: " << extension.output();
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

namespace {

// Plays the main program: writes frames of one colour into the sink until stopped.
class MainProgramFeed
{
public:
    MainProgramFeed(ClientConnection& connection, int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
    {
        EXPECT_EQ(connection.copyBufferQueue(Server::sinkStreamId, {}, &queue_), status::ok);
        EXPECT_EQ(connection.startStream(Server::deviceId, Server::sinkStreamId), status::ok);
        pool_ = cmio_test::makeFramePool(width, height);
        thread_ = std::thread([this, width, height, b, g, r] {
            while (!stop_) {
                cmio_test::pm::Ref<cmio_test::pm::PixelBuffer> pixels;
                auto sample = cmio_test::makeSampleOf(*pool_, platform::cmio::hostTimeNanoseconds(), &pixels);
                if (pixels->lockBaseAddress(cmio_test::pm::PixelBuffer::LockMode::ReadWrite)) {
                    // The first row pixel by pixel, the others copies of it: a frame every 10 ms pixel by pixel
                    // took a processor's tenth of the test.
                    std::uint8_t* const first = pixels->baseAddress();
                    for (int x = 0; x < width; ++x) {
                        first[x * 4] = b;
                        first[x * 4 + 1] = g;
                        first[x * 4 + 2] = r;
                        first[x * 4 + 3] = 0xFF;
                    }
                    for (int y = 1; y < height; ++y)
                        std::memcpy(first + std::size_t(y) * pixels->bytesPerRow(), first, std::size_t(width) * 4);
                    pixels->unlockBaseAddress(cmio_test::pm::PixelBuffer::LockMode::ReadWrite);
                    pixels = {};
                    if (queue_->enqueue(sample) == status::ok)
                        ++sent_;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~MainProgramFeed()
    {
        stop_ = true;
        thread_.join();
    }
    int sent() const { return sent_; }

private:
    std::shared_ptr<platform::cmio::SimpleQueue> queue_;
    std::shared_ptr<cmio_test::pm::PixelBufferPool> pool_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

bool isStripe(QRgb pixel)
{
    return qRed(pixel) == 0xFF && qGreen(pixel) == 0xFF && qBlue(pixel) == 0x88;
}

int stripeStart(QImage const& frame)
{
    for (int y = 0; y < frame.height(); ++y)
        if (isStripe(frame.pixel(0, y)) && isStripe(frame.pixel(frame.width() - 1, y)))
            return y;
    return -1;
}

} // namespace

TEST(CameraExtensionDesktop, ClientsSeeTheWaitingPictureThenTheMainProgramsFramesLetterboxed)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-" + std::to_string(::getpid());
    ExtensionProcess extension(testBundleId("desktop"), node);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);

    // The waiting picture, at the size the client asks for, with the stripe moving down.
    test_support::GstFrames const waiting = test_support::readFrames(node, 4, 640, 480);
    ASSERT_EQ(waiting.exitStatus, 0) << waiting.log << extension.output();
    ASSERT_EQ(waiting.frames.size(), 4u);
    EXPECT_EQ(waiting.width, 640);
    EXPECT_EQ(waiting.height, 480);
    int previous = -1;
    for (QImage const& frame : waiting.frames) {
        int const stripe = stripeStart(frame);
        ASSERT_GE(stripe, 0) << "every frame carries the stripe";
        EXPECT_TRUE(isStripe(frame.pixel(320, stripe + 3)));
        EXPECT_FALSE(isStripe(frame.pixel(320, stripe + 4)));
        EXPECT_GT(stripe, previous) << "moving down";
        previous = stripe;
        // The picture's dark background between black bars (640 x 360 at y 60), away from the stripe.
        int const inside = stripe > 150 && stripe < 250 ? 300 : 200;
        EXPECT_EQ(frame.pixel(5, inside), qRgb(0x15, 0x17, 0x1c));
        int const bar = stripe > 440 ? 20 : 470;
        EXPECT_EQ(frame.pixel(5, bar), qRgb(0, 0, 0));
    }

    // The main program sends 1280 x 720 into a client that opened 640 x 480.
    MainProgramFeed feed(*connection, 1280, 720, 0x30, 0x60, 0x90);
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (feed.sent() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(feed.sent(), 3);

    test_support::GstReader reader(node, 4, 640, 480);
    int const readerPid = reader.pid();
    ASSERT_TRUE(reader.wait(30000));
    test_support::GstFrames const fed = reader.stop();
    ASSERT_EQ(fed.exitStatus, 0) << fed.log << extension.output();
    ASSERT_EQ(fed.frames.size(), 4u);
    QRgb const colour = qRgb(0x90, 0x60, 0x30);
    for (QImage const& frame : fed.frames) {
        for (int x : {0, 320, 639}) {
            EXPECT_EQ(frame.pixel(x, 0), qRgb(0, 0, 0));
            EXPECT_EQ(frame.pixel(x, 59), qRgb(0, 0, 0));
            EXPECT_EQ(frame.pixel(x, 60), colour);
            EXPECT_EQ(frame.pixel(x, 419), colour);
            EXPECT_EQ(frame.pixel(x, 420), qRgb(0, 0, 0));
            EXPECT_EQ(frame.pixel(x, 479), qRgb(0, 0, 0));
        }
        EXPECT_EQ(stripeStart(frame), -1) << "no waiting picture while the main program sends";
    }
    EXPECT_GT(readerPid, 0);

    // A client of the desktop is a client of the device while it reads, and leaves the list with its link.
    auto const lists = [&](int pid) {
        for (DeviceClientInfo const& client : readClients(*connection))
            if (client.pid == std::uint32_t(pid))
                return true;
        return false;
    };
    auto const waitUntil = [](auto const& condition) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return condition();
    };
    // The main program hears of it unasked, by the time the reader has its first frame.
    RawPeer listener(testBundleId("desktop"));
    ASSERT_TRUE(listener.hello());
    test_support::GstReader watcher(node, 0, 640, 480);
    std::optional<std::vector<std::uint32_t>> change;
    std::optional<Clock::time_point> told;
    std::optional<Clock::time_point> firstFrame;
    ASSERT_TRUE(waitUntil([&] {
        if (!told && (change = listener.nextChange(2)))
            told = Clock::now();
        if (!firstFrame && watcher.framesReceived() > 0)
            firstFrame = Clock::now();
        return told && firstFrame;
    })) << extension.output();
    EXPECT_EQ(*change, std::vector<std::uint32_t>{kClientsSelector});
    EXPECT_LT(*told, *firstFrame + std::chrono::milliseconds(100)) << "told by the reader's first frame, or nearly";
    int const watcherPid = watcher.pid();
    ASSERT_GT(watcherPid, 0);
    EXPECT_TRUE(lists(watcherPid)) << "listed when told";
    EXPECT_FALSE(lists(int(::getpid()))) << "the main program's connection is not a client of the device";
    watcher.stop();
    EXPECT_EQ(listener.nextChange(10000), std::vector<std::uint32_t>{kClientsSelector});
    EXPECT_FALSE(lists(watcherPid));

    // The waiting picture and the main program's frames went to readers for seconds: no line per frame, and no
    // line written twice in a row.
    EXPECT_EQ(extension.stop(), 0) << extension.output();
    std::string const written = extension.output();
    EXPECT_EQ(written.find("video time"), std::string::npos) << written;
    std::istringstream lines(written);
    std::string line;
    std::string before;
    while (std::getline(lines, line)) {
        EXPECT_NE(line, before) << written;
        before = line;
    }
    EXPECT_LT(std::count(written.begin(), written.end(), '\n'), 40) << written;
}

TEST(CameraExtensionDesktop, TheReaderBeyondTheLimitIsUnlinked)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-limit-" + std::to_string(::getpid());
    ExtensionProcess extension(testBundleId("desktop-limit"), node);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);
    auto const lists = [&](int pid) {
        for (DeviceClientInfo const& client : readClients(*connection))
            if (client.pid == std::uint32_t(pid))
                return true;
        return false;
    };

    // The smallest size, to spare the machine 32 readers' worth of frames.
    std::vector<std::unique_ptr<test_support::GstReader>> readers;
    for (std::size_t i = 0; i < kMaxClients; ++i)
        readers.push_back(std::make_unique<test_support::GstReader>(node, 0, 176, 144));
    ASSERT_TRUE(waitUntil([&] { return readClients(*connection).size() == kMaxClients; }, 30000))
        << readClients(*connection).size() << extension.output();

    // The next: it may get what was on its way before the refusal, then nothing.
    test_support::GstReader refused(node, 0, 176, 144);
    int const refusedPid = refused.pid();
    ASSERT_GT(refusedPid, 0);
    std::string const asked = "Provider::connectClient " + std::to_string(refusedPid);
    ASSERT_TRUE(waitUntil([&] { return extension.output().find(asked) != std::string::npos; })) << extension.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int const received = refused.framesReceived();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(refused.framesReceived(), received) << "unlinked";
    EXPECT_FALSE(lists(refusedPid));
    EXPECT_EQ(readClients(*connection).size(), kMaxClients);

    // Room again once one leaves: the next reads and is listed; the refused one is not taken in later.
    readers.pop_back();
    ASSERT_TRUE(waitUntil([&] { return readClients(*connection).size() == kMaxClients - 1; }));
    test_support::GstReader accepted(node, 0, 176, 144);
    int const acceptedPid = accepted.pid();
    ASSERT_GT(acceptedPid, 0);
    EXPECT_TRUE(waitUntil([&] { return accepted.framesReceived() > 10; }));
    EXPECT_TRUE(waitUntil([&] { return lists(acceptedPid); }));
    EXPECT_FALSE(lists(refusedPid));
    readers.clear();
    accepted.stop();
    refused.stop();
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

namespace {

// The reader's frames went on arriving for a while (it got at least `more` beyond what it had).
bool keepsReading(test_support::GstReader& reader, int more, int timeoutMs = 2000)
{
    int const had = reader.framesReceived();
    return waitUntil([&] { return reader.framesReceived() >= had + more; }, timeoutMs);
}

} // namespace

TEST(CameraExtensionDesktop, ReadersOfEverySizeGetFramesWhileTheMainProgramForcesItsOwn)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-sizes-" + std::to_string(::getpid());
    std::string const bundleId = testBundleId("sizes");
    ExtensionProcess extension(bundleId, node);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);
    // As the main program does by default.
    ASSERT_EQ(writeForce(*connection, encodeForceResolution({1280, 720, 1})), status::ok);
    MainProgramFeed feed(*connection, 1280, 720, 0x30, 0x60, 0x90);
    ASSERT_TRUE(waitUntil([&] { return feed.sent() >= 3; }));
    QRgb const colour = qRgb(0x90, 0x60, 0x30);
    auto const deviceSize = [&] {
        auto const clients = readClients(*connection);
        return clients.empty() ? QSize() : QSize(int(clients[0].width), int(clients[0].height));
    };

    // One after another, each within 2 s of its start; one that asks for no size gets the forced one, unscaled.
    struct Ask
    {
        QSize asked;
        QSize got;
    };
    for (Ask const ask : {Ask{{640, 480}, {640, 480}}, Ask{{1280, 720}, {1280, 720}}, Ask{{1920, 1080}, {1920, 1080}},
                          Ask{{0, 0}, {1280, 720}}, Ask{{640, 480}, {640, 480}}}) {
        test_support::GstReader reader(node, 3, ask.asked.width(), ask.asked.height());
        EXPECT_TRUE(waitUntil([&] { return reader.framesReceived() > 0; }, 2000)) << ask.asked.width();
        ASSERT_TRUE(reader.wait(20000));
        test_support::GstFrames const frames = reader.stop();
        ASSERT_EQ(frames.exitStatus, 0) << frames.log << extension.output();
        EXPECT_EQ(QSize(frames.width, frames.height), ask.got);
        ASSERT_FALSE(frames.frames.empty());
        QImage const& last = frames.frames.back();
        EXPECT_EQ(last.pixel(last.width() / 2, last.height() / 2), colour) << ask.got.width();
        // 1280 x 720 fitted into 4:3 leaves bars above and below.
        if (ask.got == QSize(640, 480)) {
            EXPECT_EQ(last.pixel(320, 30), qRgb(0, 0, 0));
        }
    }

    // Two at once share the node's one format: the same size, or one asking for none.
    {
        test_support::GstReader first(node, 0, 640, 480);
        test_support::GstReader second(node, 0, 640, 480);
        EXPECT_TRUE(waitUntil([&] { return first.framesReceived() > 0 && second.framesReceived() > 0; }, 2000));
        EXPECT_TRUE(keepsReading(first, 10));
        EXPECT_TRUE(keepsReading(second, 10));
    }
    {
        test_support::GstReader sized(node, 0, 640, 480);
        ASSERT_TRUE(waitUntil([&] { return sized.framesReceived() > 0; }, 2000));
        test_support::GstReader any(node, 3);
        EXPECT_TRUE(waitUntil([&] { return any.framesReceived() > 0; }, 2000));
        ASSERT_TRUE(any.wait(20000));
        test_support::GstFrames const frames = any.stop();
        EXPECT_EQ(frames.exitStatus, 0) << frames.log;
        EXPECT_EQ(QSize(frames.width, frames.height), QSize(640, 480)) << "the running one's size";
        EXPECT_TRUE(keepsReading(sized, 10));

        // A second one that insists on another size is linked at the running one (an output port has one
        // format), which its caps filter then refuses: it ends at once with an error, it does not wait for ever.
        auto const started = Clock::now();
        test_support::GstReader other(node, 3, 1920, 1080);
        ASSERT_TRUE(other.wait(10000));
        test_support::GstFrames const refused = other.stop();
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(refused.exitStatus, 1) << refused.log;
        EXPECT_NE(refused.log.find("not-negotiated"), std::string::npos) << refused.log;
        EXPECT_TRUE(refused.frames.empty());
        EXPECT_TRUE(keepsReading(sized, 10)) << "the first reads on";

        // A force that begins, changes or ends while it reads leaves its size alone, and that of a reader that
        // takes any size (a plain PipeWire client with a preferred size, as browsers are) and joined it.
        test_support::RawVideoReader ranged(node);
        ASSERT_TRUE(ranged.waitForFrames(5, 2000)) << ranged.error();
        EXPECT_EQ(ranged.negotiatedSize(), QSize(640, 480));
        for (ForceResolution const force :
             {ForceResolution{1920, 1080, 1}, ForceResolution{0, 0, 0}, ForceResolution{1280, 720, 1}}) {
            ASSERT_EQ(writeForce(*connection, encodeForceResolution(force)), status::ok);
            EXPECT_TRUE(keepsReading(sized, 20)) << force.width;
            EXPECT_TRUE(ranged.waitForFrames(ranged.framesReceived() + 20, 2000)) << force.width;
            EXPECT_EQ(ranged.negotiatedSize(), QSize(640, 480)) << force.width;
            EXPECT_EQ(deviceSize(), QSize(640, 480)) << force.width;
        }
    }
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

namespace {

// The rate at which the reader received frames, over `count` frames from the next one on (waited for).
double deliveredRate(test_support::RawVideoReader const& reader, int count)
{
    int const from = reader.framesReceived();
    if (!reader.waitForFrames(from + count + 1, 20000))
        return 0;
    return reader.rateOver(from, count);
}

std::vector<std::uint8_t> rateValue(std::uint32_t rate)
{
    return {std::uint8_t(rate), std::uint8_t(rate >> 8), std::uint8_t(rate >> 16), std::uint8_t(rate >> 24)};
}

} // namespace

TEST(CameraExtensionDesktop, TheWaitingPictureComesAtTheRateTheMainProgramTold)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-rate-" + std::to_string(::getpid());
    std::string const bundleId = testBundleId("rate");
    {
        ExtensionProcess extension(bundleId, node);
        auto connection = extension.connect();
        ASSERT_TRUE(connection);
        RawPeer listener(bundleId);
        ASSERT_TRUE(listener.hello());
        test_support::RawVideoReader reader(node);
        ASSERT_TRUE(reader.waitForFrames(5, 20000)) << reader.error() << extension.output();
        EXPECT_EQ(reader.negotiatedRate(), std::make_pair(30, 1)) << "the main program's default";
        EXPECT_NEAR(deliveredRate(reader, 60), 30, 1.0);

        PropertyAddress const rate{makeFourCC('r', 'a', 't', 'e')};
        std::vector<std::uint8_t> const value = rateValue(25);
        ASSERT_EQ(connection->setPropertyData(Server::deviceId, rate, 4, value.data()), status::ok);
        ASSERT_TRUE(reader.waitForRate(25, 1, 5000)) << reader.negotiatedRate().first << extension.output();
        EXPECT_NEAR(deliveredRate(reader, 50), 25, 1.0);
        // The main program's connections hear of it, and of the client list whose records carry the rate (the
        // reader's arrival may be told first).
        std::optional<std::vector<std::uint32_t>> change;
        do
            change = listener.nextChange(5000);
        while (change && *change == std::vector<std::uint32_t>{kClientsSelector});
        EXPECT_EQ(change, (std::vector<std::uint32_t>{kClientsSelector, makeFourCC('r', 'a', 't', 'e')}));
        std::vector<DeviceClientInfo> const clients = readClients(*connection);
        ASSERT_FALSE(clients.empty());
        EXPECT_NEAR(clients[0].fps, 25.0, 1.0) << "the rate the reader's frames come at";

        std::vector<std::uint8_t> const zero = rateValue(0);
        EXPECT_EQ(connection->setPropertyData(Server::deviceId, rate, 4, zero.data()), status::invalidArgument);
        EXPECT_EQ(extension.stop(), 0) << extension.output();
    }
    // The next start offers the last rate told, before the main program says anything.
    ExtensionProcess again(bundleId, node);
    ASSERT_TRUE(again.connect());
    test_support::GstFrames const read = test_support::readFrames(node, 2);
    EXPECT_EQ(read.exitStatus, 0) << read.log;
    EXPECT_EQ(std::make_pair(read.rateNumerator, read.rateDenominator), std::make_pair(25, 1)) << read.log;
}

TEST(CameraExtensionDesktop, TheNodeComesBackAfterThePipeWireDaemonRestarts)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-restart-" + std::to_string(::getpid());
    ExtensionProcess extension(testBundleId("restart"), node);
    auto connection = extension.connect();
    ASSERT_TRUE(connection);
    std::string const published = "Camera node " + node + " published";
    ASSERT_TRUE(waitUntil([&] { return extension.output().find(published) != std::string::npos; }));
    {
        test_support::GstReader reader(node, 0, 640, 480);
        ASSERT_TRUE(waitUntil([&] { return reader.framesReceived() > 0; })) << extension.output();
        stack.stopPipeWire();
        EXPECT_TRUE(waitUntil([&] { return extension.output().find("Lost the PipeWire daemon") != std::string::npos; }))
            << extension.output();
        EXPECT_TRUE(readClients(*connection).empty()) << "its reader went with the daemon";
    }

    stack.startPipeWire();
    auto const back = Clock::now();
    // A reader started while the node is still missing never links: start them again, as an application that
    // lost its camera tries again.
    bool read = false;
    while (!read && Clock::now() - back < std::chrono::seconds(3)) {
        test_support::GstReader reader(node, 0, 640, 480);
        read = waitUntil([&] { return reader.framesReceived() > 0; }, 700);
    }
    EXPECT_TRUE(read) << "frames within 3 s of the daemon's return: " << extension.output();
    std::string const written = extension.output();
    EXPECT_NE(written.find(published, written.find("Lost the PipeWire daemon")), std::string::npos) << written;
    EXPECT_EQ(extension.stop(), 0) << written;
}

namespace {

PropertyAddress const kCameraName{makeFourCC('n', 'a', 'm', 'e')};

// The description of the node of that node.name as pw-dump lists it to any client; empty while it is not listed.
std::string listedDescription(std::string const& nodeName)
{
    return test_support::listedNodeProperties(nodeName).value("node.description").toString().toStdString();
}

int writeCameraName(ClientConnection& connection, std::string const& name)
{
    int result = status::timedOut;
    for (int attempt = 0; attempt < 8 && result == status::timedOut; ++attempt)
        result = connection.setPropertyData(Server::deviceId, kCameraName, std::uint32_t(name.size()), name.data());
    return result;
}

// The extension's own preferences file, as the program finds it from the test's environment.
std::string extensionSettingsPath(std::string const& bundleId)
{
    std::string const folder =
        memoryConfigFolder().empty() ? qEnvironmentVariable("HOME").toStdString() + "/.config" : memoryConfigFolder();
    return folder + "/" + bundleId + "/" + bundleId + ".ini";
}

} // namespace

TEST(CameraExtensionDesktop, TheNodeIsDescribedByTheNameTheMainProgramTold)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-name-" + std::to_string(::getpid());
    std::string const bundleId = testBundleId("name");
    {
        ExtensionProcess extension(bundleId, node);
        auto connection = extension.connect();
        ASSERT_TRUE(connection);
        ASSERT_TRUE(waitUntil([&] { return listedDescription(node) == "Vezmora Virtual Webcam"; }))
            << listedDescription(node) << extension.output();

        ASSERT_EQ(writeCameraName(*connection, "Studio 2"), status::ok);
        EXPECT_TRUE(waitUntil([&] { return listedDescription(node) == "Studio 2"; }, 2000))
            << listedDescription(node) << extension.output();

        // Each refused whole: the node keeps the name it has.
        struct Case
        {
            char const* what;
            std::string name;
        } const refused[] = {
            {"empty", ""},
            {"a leading blank", " Studio"},
            {"a trailing blank", "Studio "},
            {"non-ASCII", "Caf\xc3\xa9"},
            {"a CJK character", "\xe6\x9d\xb1"},
            {"a control code", "Studio\n3"},
            {"31 characters", std::string(31, 'a')},
            {"1 MB", std::string(1 << 20, 'a')},
        };
        for (Case const& c : refused) {
            SCOPED_TRACE(c.what);
            EXPECT_NE(writeCameraName(*connection, c.name), status::ok);
        }
        auto again = extension.connect();
        ASSERT_TRUE(again) << "the link still serves";
        std::vector<std::uint8_t> told(64);
        std::uint32_t used = 0;
        ASSERT_EQ(again->getPropertyData(Server::deviceId, kCameraName, 64, &used, told.data()), status::ok);
        EXPECT_EQ(std::string(told.begin(), told.begin() + used), "Studio 2");
        EXPECT_EQ(listedDescription(node), "Studio 2");
        EXPECT_EQ(extension.stop(), 0) << extension.output();
    }
    // The next start describes the node by the last name told, before the main program says anything.
    ExtensionProcess restarted(bundleId, node);
    ASSERT_TRUE(restarted.connect());
    EXPECT_TRUE(waitUntil([&] { return listedDescription(node) == "Studio 2"; })) << restarted.output();
}

TEST(CameraExtensionDesktop, AKeptNameThatIsNoValidNameGivesTheDefault)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-kept-name-" + std::to_string(::getpid());
    struct Case
    {
        char const* what;
        QByteArray line;
    } const cases[] = {
        {"non-ASCII", "CameraName=Caf\xc3\xa9\n"},
        {"a leading blank", "CameraName=\" Studio\"\n"},
        {"1 MB", "CameraName=" + QByteArray(1 << 20, 'a') + "\n"},
        {"a list", "CameraName=Studio, Two\n"},
    };
    int index = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::string const bundleId = testBundleId(("kept-name-" + std::to_string(index++)).c_str());
        std::string const path = extensionSettingsPath(bundleId);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + c.line);
        file.close();
        ExtensionProcess extension(bundleId, node);
        ASSERT_TRUE(extension.connect());
        EXPECT_TRUE(waitUntil([&] { return listedDescription(node) == "Vezmora Virtual Webcam"; }))
            << listedDescription(node) << extension.output();
        EXPECT_EQ(extension.stop(), 0) << extension.output();
    }
}
