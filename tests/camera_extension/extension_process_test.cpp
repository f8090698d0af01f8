// The camera-extension program as the main program and the desktop's camera clients meet it: a process of its own,
// reached through the camera link's client and read back through PipeWire by GStreamer.

#include "camera_extension/device_client_info.h"

#include "platform/cmio/buffers.h"
#include "platform/cmio/client.h"
#include "platform/cmio/server.h"
#include "platform/cmio/types.h"
#include "tests/support/pipewire_stack.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace camera_extension;
using platform::cmio::ClientConnection;
using platform::cmio::makeFourCC;
using platform::cmio::PropertyAddress;
using platform::cmio::Server;
namespace status = platform::cmio::status;

namespace {

PropertyAddress const kClients{makeFourCC('c', 'l', 'i', 'e')};
PropertyAddress const kForce{makeFourCC('f', 'o', 'r', 'e')};

// One run of the program, on a bundle identifier and a node name of the test's own.
class ExtensionProcess
{
public:
    explicit ExtensionProcess(std::string bundleId, std::string nodeName = "vz-test-unused-node")
        : bundleId_(std::move(bundleId))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VZ_CAMERA_EXTENSION_ID", QString::fromStdString(bundleId_));
        environment.insert("VZ_CAMERA_NODE_NAME", QString::fromStdString(nodeName));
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

int writeForce(ClientConnection& connection, std::vector<std::uint8_t> const& value)
{
    return connection.setPropertyData(Server::deviceId, kForce, std::uint32_t(value.size()), value.data());
}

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

        auto clients = readClients(*connection);
        ASSERT_EQ(clients.size(), 1u);
        EXPECT_EQ(clients[0].pid, std::uint32_t(::getpid()));
        EXPECT_EQ(clients[0].width, 1280u);
        EXPECT_EQ(clients[0].height, 720u);
        EXPECT_EQ(clients[0].fps, 60.0);
        EXPECT_EQ(readForce(*connection), encodeForceResolution({}));

        EXPECT_EQ(writeForce(*connection, encodeForceResolution({1366, 768, 1})), status::ok);
        EXPECT_EQ(readForce(*connection), encodeForceResolution({1366, 768, 1}));
        EXPECT_EQ(readClients(*connection).at(0).width, 1366u) << "the output follows the forced size";

        // Values of another length are ignored.
        std::vector<std::uint8_t> eleven = encodeForceResolution({640, 480, 1});
        eleven.pop_back();
        std::vector<std::uint8_t> thirteen = encodeForceResolution({640, 480, 1});
        thirteen.push_back(0);
        writeForce(*connection, eleven);
        writeForce(*connection, thirteen);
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
    EXPECT_EQ(readClients(*connection).at(0).height, 768u);
    EXPECT_EQ(again.stop(), 0);
}

TEST(CameraExtensionProgram, RefusesTheThirtyThirdConnection)
{
    ExtensionProcess extension(testBundleId("limit"));
    std::vector<std::unique_ptr<ClientConnection>> connections;
    connections.push_back(extension.connect());
    ASSERT_TRUE(connections.back());
    for (int i = 1; i < 32; ++i) {
        connections.push_back(std::make_unique<ClientConnection>());
        ASSERT_EQ(connections.back()->connect(testBundleId("limit")), status::ok) << "connection " << i + 1;
    }
    ClientConnection refused;
    EXPECT_NE(refused.connect(testBundleId("limit")), status::ok);
    auto const clients = readClients(*connections.front());
    EXPECT_EQ(clients.size(), 32u) << "never more than 32 records";

    // One of them leaves: its process is one of the 32 entries, so all 32 of its entries go with it.
    connections.pop_back();
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!readClients(*connections.front()).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(readClients(*connections.front()).empty());
    ClientConnection accepted;
    EXPECT_EQ(accepted.connect(testBundleId("limit")), status::ok);
    EXPECT_EQ(readClients(accepted).size(), 1u);
    EXPECT_EQ(extension.stop(), 0);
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
        EXPECT_EQ(platform::cmio::PixelBufferPool::create(platform::cmio::pixelFormatBGRA, width, height, &pool_),
                  status::ok);
        EXPECT_EQ(
            platform::cmio::createVideoFormatDescription(platform::cmio::pixelFormatBGRA, width, height, &format_),
            status::ok);
        thread_ = std::thread([this, width, height, b, g, r] {
            while (!stop_) {
                std::shared_ptr<platform::cmio::PixelBuffer> pixels;
                if (pool_->createPixelBuffer(&pixels) == status::ok && pixels->lockBaseAddress() == status::ok) {
                    for (int y = 0; y < height; ++y) {
                        std::uint8_t* row = pixels->baseAddress() + std::size_t(y) * pixels->bytesPerRow();
                        for (int x = 0; x < width; ++x) {
                            row[x * 4] = b;
                            row[x * 4 + 1] = g;
                            row[x * 4 + 2] = r;
                            row[x * 4 + 3] = 0xFF;
                        }
                    }
                    pixels->unlockBaseAddress();
                    platform::cmio::SampleTiming timing;
                    timing.presentationTime =
                        platform::cmio::Time::fromNanoseconds(platform::cmio::hostTimeNanoseconds());
                    std::shared_ptr<platform::cmio::SampleBuffer> sample;
                    if (platform::cmio::createSampleBufferForImageBuffer(pixels, true, format_, timing, &sample) ==
                        status::ok) {
                        if (queue_->enqueue(sample) == status::ok)
                            ++sent_;
                    }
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
    std::shared_ptr<platform::cmio::PixelBufferPool> pool_;
    std::shared_ptr<platform::cmio::FormatDescription const> format_;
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
    test_support::GstReader watcher(node, 0, 640, 480);
    int const watcherPid = watcher.pid();
    ASSERT_GT(watcherPid, 0);
    EXPECT_TRUE(waitUntil([&] { return lists(watcherPid); }));
    EXPECT_TRUE(lists(int(::getpid()))) << "the main program's connection is listed as well";
    watcher.stop();
    EXPECT_TRUE(waitUntil([&] { return !lists(watcherPid); }));
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}

TEST(CameraExtensionDesktop, DesktopClientBeyondTheLimitIsUnlinked)
{
    test_support::PipeWireStack stack;
    std::string const node = "vz-test-camera-limit-" + std::to_string(::getpid());
    std::string const bundleId = testBundleId("desktop-limit");
    ExtensionProcess extension(bundleId, node);
    std::vector<std::unique_ptr<ClientConnection>> connections;
    connections.push_back(extension.connect());
    ASSERT_TRUE(connections.back());
    for (int i = 1; i < 32; ++i) {
        connections.push_back(std::make_unique<ClientConnection>());
        ASSERT_EQ(connections.back()->connect(bundleId), status::ok);
    }

    auto const waitUntil = [](auto const& condition) {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return condition();
    };
    auto const lists = [&](ClientConnection& connection, int pid) {
        for (DeviceClientInfo const& client : readClients(connection))
            if (client.pid == std::uint32_t(pid))
                return true;
        return false;
    };

    // The 33rd client: it may get what was on its way before the refusal, then nothing.
    test_support::GstReader refused(node, 0, 640, 480);
    int const refusedPid = refused.pid();
    ASSERT_GT(refusedPid, 0);
    std::string const asked = "Provider::connectClient " + std::to_string(refusedPid);
    // The refusal comes once the registry shows the link, which may take a while on a loaded machine; what was
    // on its way then still arrives for a moment.
    ASSERT_TRUE(waitUntil([&] { return extension.output().find(asked) != std::string::npos; })) << extension.output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int const received = refused.framesReceived();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(refused.framesReceived(), received) << "unlinked";
    EXPECT_FALSE(lists(*connections.front(), refusedPid));
    EXPECT_EQ(readClients(*connections.front()).size(), 32u);

    // Room again (this process's entries go with its first connection that closes): the next client reads. The
    // extension learns of the closed connections when it next reads them, which on a loaded machine may come after
    // the next greeting; until then it still counts them and refuses.
    connections.clear();
    ClientConnection observer;
    ASSERT_TRUE(waitUntil([&] { return observer.connect(bundleId) == status::ok; })) << extension.output();
    test_support::GstReader accepted(node, 0, 640, 480);
    int const acceptedPid = accepted.pid();
    ASSERT_GT(acceptedPid, 0);
    EXPECT_TRUE(waitUntil([&] { return accepted.framesReceived() > 10; }));
    EXPECT_TRUE(waitUntil([&] { return lists(observer, acceptedPid); }));
    EXPECT_FALSE(lists(observer, refusedPid)) << "a refused client is not taken in later while it stays";
    accepted.stop();
    refused.stop();
    EXPECT_EQ(extension.stop(), 0) << extension.output();
}
