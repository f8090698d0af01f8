#include "fake_camera_extension.h"

#include "core/video/driver/system_extension_connection.h"
#include "libcore/media/image_sample.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <thread>

using core::video::driver::ClientInfo;
using core::video::driver::SystemExtensionConnection;
using namespace extension_test;

namespace {

constexpr char kDeviceName[] = "Vezmora Virtual Webcam Extension";

// A frame whose every visible byte tells its row and column (and the frame), so that sheared rows show.
std::shared_ptr<core::media::ImageSample> makeFrame(int width, int height, std::uint8_t seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* line = image.scanLine(row);
        for (int byte = 0; byte < width * 4; ++byte)
            line[byte] = std::uint8_t(seed + row * 3 + byte);
    }
    return std::make_shared<core::media::ImageSample>(image);
}

bool showsFrame(cmio::SinkSample const& sample, int width, int height, std::uint8_t seed)
{
    if (sample.width() != width || sample.height() != height)
        return false;
    for (int row = 0; row < height; ++row) {
        std::uint8_t const* line = sample.data() + sample.bytesPerRow() * std::size_t(row);
        for (int byte = 0; byte < width * 4; ++byte) {
            if (line[byte] != std::uint8_t(seed + row * 3 + byte))
                return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> forceRecord(std::uint32_t width, std::uint32_t height, std::uint32_t force)
{
    std::vector<std::uint8_t> bytes(12);
    std::memcpy(bytes.data(), &width, 4);
    std::memcpy(bytes.data() + 4, &height, 4);
    std::memcpy(bytes.data() + 8, &force, 4);
    return bytes;
}

bool logged(std::vector<test_support::LogRecord> const& records, std::string const& text)
{
    for (auto const& record : records) {
        if (record.module == "virtual-camera" && record.text == text)
            return true;
    }
    return false;
}

class SystemExtensionConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
        static int counter = 0;
        bundleId = "com.vezmora.test.connection." + std::to_string(::getpid()) + "." + std::to_string(++counter);
        ::setenv("VZ_CAMERA_EXTENSION_ID", bundleId.c_str(), 1);
        server.start(bundleId);
    }

    // Offers frames until one arrives: after the extension completed a frame, the sink takes the next one once
    // the extension's word has reached the connection, and frames offered before that are dropped.
    bool deliver(SystemExtensionConnection& connection, int width, int height, std::uint8_t seed)
    {
        std::size_t before = 0;
        {
            auto guard = extension.lock();
            before = extension.samples.size();
        }
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            connection.sendImage(makeFrame(width, height, seed));
            if (extension.waitFor([&] { return extension.samples.size() > before; }, std::chrono::milliseconds(5)))
                return true;
        }
        return false;
    }

    std::shared_ptr<cmio::SinkSample> sample(std::size_t index)
    {
        auto guard = extension.lock();
        return extension.samples.at(index);
    }

    test_support::TempFolder runtime;
    std::string bundleId;
    FakeCameraExtension extension;
    cmio::Server server{extension};
};

TEST_F(SystemExtensionConnectionTest, FindsTheDeviceByNameAndFeedsItsSink)
{
    SystemExtensionConnection connection(kDeviceName);
    std::vector<test_support::LogRecord> records = test_support::recordsLoggedBy([&] {
        ASSERT_TRUE(connection.start());
        EXPECT_EQ(connection.forceOutputResolution(1278, 4, true), cmio::status::ok);
        // Not a multiple of 16 wide: each row must land at the pixel buffer's own stride.
        connection.sendImage(makeFrame(1278, 4, 9));
        ASSERT_TRUE(extension.waitFor([&] { return extension.samples.size() == 1; }));
        EXPECT_EQ(connection.forceOutputResolution(640, 360, false), cmio::status::ok);
    });
    EXPECT_TRUE(logged(records, "Starting connection to extension"));
    EXPECT_TRUE(logged(records, "Sink stream has been started"));

    auto const first = sample(0);
    EXPECT_EQ(first->bytesPerRow(), 5120u);
    EXPECT_TRUE(showsFrame(*first, 1278, 4, 9));
    EXPECT_GT(first->presentationTimeNanoseconds(), 0) << "stamped with the host clock";
    auto guard = extension.lock();
    EXPECT_EQ(extension.sinkStarts, 1);
    EXPECT_EQ(extension.forceWrites,
              (std::vector<std::vector<std::uint8_t>>{forceRecord(1278, 4, 1), forceRecord(0, 0, 0)}));
}

TEST_F(SystemExtensionConnectionTest, StartFailsWithoutTheRightDevice)
{
    struct Case
    {
        char const* what;
        std::function<void()> arrange;
        char const* message;
    };
    Case const cases[] = {
        {"another name",
         [&] {
             auto guard = extension.lock();
             extension.name = "Some Other Camera";
         },
         "Error while connection to extension is starting: can't get device"},
        {"identifier not among the devices",
         [&] {
             auto guard = extension.lock();
             extension.name = kDeviceName;
             extension.changeIdentifierAfterDiscovery("00000000-dead");
         },
         "Error while connection to extension is starting: cmioDevice is not found"},
        {"no extension running", [&] { server.stop(); },
         "Error while connection to extension is starting: can't get device"},
    };
    for (auto const& c : cases) {
        c.arrange();
        SystemExtensionConnection connection(kDeviceName);
        bool started = true;
        auto const records = test_support::recordsLoggedBy([&] { started = connection.start(); });
        EXPECT_FALSE(started) << c.what;
        EXPECT_TRUE(logged(records, c.message)) << c.what;
        EXPECT_EQ(connection.forceOutputResolution(640, 480, true), cmio::status::peerGone)
            << c.what << ": no device, no write";
        EXPECT_FALSE(connection.isRunning()) << c.what;
        EXPECT_TRUE(connection.clientsInfo().empty()) << c.what;
    }
}

TEST_F(SystemExtensionConnectionTest, RefusedSinkStartFailsTheStartAndALaterStartWorks)
{
    {
        auto guard = extension.lock();
        extension.refuseSinkStart = true;
    }
    SystemExtensionConnection connection(kDeviceName);
    bool started = true;
    auto const records = test_support::recordsLoggedBy([&] { started = connection.start(); });
    EXPECT_FALSE(started) << "a sink found but not started must not count as a connection";
    EXPECT_TRUE(logged(records, "Error starting sink stream: " + std::to_string(cmio::status::illegalOperation)));
    connection.sendImage(makeFrame(32, 8, 1));

    {
        auto guard = extension.lock();
        extension.refuseSinkStart = false;
    }
    ASSERT_TRUE(connection.start());
    connection.sendImage(makeFrame(32, 8, 2));
    ASSERT_TRUE(extension.waitFor([&] { return extension.samples.size() == 1; }));
    EXPECT_TRUE(showsFrame(*sample(0), 32, 8, 2)) << "the frame sent while the sink was down never arrived";

    // Stop and start again: the sink is stopped, then fed anew.
    connection.stop();
    connection.sendImage(makeFrame(32, 8, 3));
    ASSERT_TRUE(connection.start());
    ASSERT_TRUE(deliver(connection, 32, 8, 4));
    EXPECT_TRUE(showsFrame(*sample(1), 32, 8, 4));
    auto guard = extension.lock();
    EXPECT_EQ(extension.sinkStarts, 2);
    EXPECT_EQ(extension.sinkStops, 1);
}

TEST_F(SystemExtensionConnectionTest, FullSinkDropsTheFrameAndTakesTheNextOne)
{
    SystemExtensionConnection connection(kDeviceName);
    ASSERT_TRUE(connection.start());
    connection.sendImage(makeFrame(64, 16, 1));
    ASSERT_TRUE(extension.waitFor([&] { return extension.samples.size() == 1; }));
    std::vector<test_support::LogRecord> records = test_support::recordsLoggedBy([&] {
        // The extension still holds the first frame: the sink's one place is taken.
        connection.sendImage(makeFrame(64, 16, 2));
    });
    EXPECT_TRUE(
        logged(records, "Error while enqueueing sample pixel buffer: " + std::to_string(cmio::status::queueFull)));

    sample(0)->complete();
    ASSERT_TRUE(deliver(connection, 64, 16, 3));
    EXPECT_TRUE(showsFrame(*sample(1), 64, 16, 3)) << "the refused frame must not come late";
}

TEST_F(SystemExtensionConnectionTest, SizeChangeBringsAFormatOfTheNewSize)
{
    SystemExtensionConnection connection(kDeviceName);
    ASSERT_TRUE(connection.start());
    struct Frame
    {
        int width;
        int height;
    };
    Frame const frames[] = {{320, 180}, {320, 180}, {1280, 720}, {17, 3}};
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        ASSERT_TRUE(deliver(connection, frames[i].width, frames[i].height, std::uint8_t(i))) << i;
        auto const arrived = sample(i);
        EXPECT_TRUE(showsFrame(*arrived, frames[i].width, frames[i].height, std::uint8_t(i))) << i;
        EXPECT_EQ(arrived->bytesPerRow() % 64, 0u) << i;
        arrived->complete();
    }
}

TEST_F(SystemExtensionConnectionTest, ClientListComesFromTheExtensionsTable)
{
    {
        auto guard = extension.lock();
        extension.clients = {{4101, 1280, 720, 60.0, 0}, {0, 0, 0, 0, 0}, {4102, 640, 480, 29.97, 7}};
    }
    SystemExtensionConnection connection(kDeviceName);
    ASSERT_TRUE(connection.start());
    auto const clients = connection.clientsInfo();
    ASSERT_EQ(clients.size(), 2u) << "the unused record is skipped";
    EXPECT_EQ(clients[0].index, 0);
    EXPECT_EQ(clients[0].pid, 4101);
    EXPECT_EQ(clients[0].width, 1280);
    EXPECT_EQ(clients[0].height, 720);
    EXPECT_FLOAT_EQ(clients[0].fps, 60.0f);
    EXPECT_EQ(clients[1].index, 2);
    EXPECT_EQ(clients[1].pid, 4102);
    EXPECT_EQ(clients[1].reserved, 7);
    EXPECT_FLOAT_EQ(clients[1].fps, 29.97f);
    {
        auto guard = extension.lock();
        ASSERT_EQ(extension.clientsWrites.size(), 1u);
        EXPECT_EQ(extension.clientsWrites[0], std::vector<std::uint8_t>(768, 0)) << "a zeroed value goes first";
        extension.clientsSize = 767;
    }
    // Asked again and again, as the driver does while the extension is slow or broken: the failure is logged once
    // until a read works again.
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        for (int round = 0; round < 3; ++round)
            EXPECT_TRUE(connection.clientsInfo().empty()) << "a short answer is no list";
        {
            auto guard = extension.lock();
            extension.clientsSize = 768;
        }
        EXPECT_EQ(connection.clientsInfo().size(), 2u);
        {
            auto guard = extension.lock();
            extension.clientsSize = 767;
        }
        EXPECT_TRUE(connection.clientsInfo().empty());
    });
    EXPECT_EQ(test_support::countText(records, "Unable to read property 1668049253 0"), 2u);
}

TEST_F(SystemExtensionConnectionTest, ForcedSizeNeedsASettableProperty)
{
    {
        auto guard = extension.lock();
        extension.forceSettable = false;
    }
    SystemExtensionConnection connection(kDeviceName);
    ASSERT_TRUE(connection.start());
    int written = cmio::status::ok;
    auto const records = test_support::recordsLoggedBy([&] { written = connection.forceOutputResolution(8, 8, true); });
    EXPECT_EQ(written, cmio::status::notSettable);
    EXPECT_TRUE(connection.isRunning()) << "a refused write leaves the link as it was";
    EXPECT_TRUE(logged(records, "Property not settable " + std::to_string(cmio::makeFourCC('f', 'o', 'r', 'e'))));
    // The frame still goes.
    connection.sendImage(makeFrame(8, 8, 1));
    EXPECT_TRUE(extension.waitFor([&] { return extension.samples.size() == 1; }));
}

TEST_F(SystemExtensionConnectionTest, ThirtyThirdConnectionIsRefused)
{
    std::vector<std::unique_ptr<SystemExtensionConnection>> connections;
    for (int i = 0; i < 32; ++i) {
        connections.push_back(std::make_unique<SystemExtensionConnection>(kDeviceName));
        ASSERT_TRUE(connections.back()->start()) << i;
    }
    SystemExtensionConnection extra(kDeviceName);
    EXPECT_FALSE(extra.start());
    {
        // Refused by the server or by the extension's handler: either way never one more than 32.
        auto guard = extension.lock();
        EXPECT_EQ(extension.connected, 32);
    }
    connections.pop_back();
    ASSERT_TRUE(extension.waitFor([&] { return extension.connected == 31; }));
    EXPECT_TRUE(extra.start()) << "a place came free";
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
