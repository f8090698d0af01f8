#include "libcore/media/ip_camera/http_stream.h"
#include "libcore/network/http.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/media/ip_camera/http/recording_callback.h"
#include "tests/support/background_process.h"
#include "tests/support/eventually.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using core::media::Codec;
using core::media::ip_camera::Error;
using core::media::ip_camera::HttpStream;

namespace http_stream_test {

class CurlEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_EQ(core::network::init(), 0);
        core::settings::globalSettings();
    }
    void TearDown() override { core::network::deinit(); }
};

::testing::Environment* const kCurlEnvironment = ::testing::AddGlobalTestEnvironment(new CurlEnvironment);

struct Request
{
    double time = 0;
    std::string path;
    std::string authorization;
};

std::vector<Request> requests(test_support::PythonServer const& server)
{
    std::vector<Request> list;
    std::ifstream in(server.folder() / "requests.log");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Request r;
        std::string time;
        std::getline(fields, time, '\t');
        std::getline(fields, r.path, '\t');
        std::getline(fields, r.authorization, '\t');
        r.time = std::stod(time);
        list.push_back(r);
    }
    return list;
}

std::string url(test_support::PythonServer const& server, std::string const& query)
{
    return "http://127.0.0.1:" + std::to_string(server.port()) + "/cam?" + query;
}

// Whether something listens on 127.0.0.1:port, read from the kernel's table rather than by connecting: ffmpeg's
// server takes one connection only.
bool listening(int port)
{
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && state == "0A")
            return true;
    }
    return false;
}

std::string fakeJpeg(int i)
{
    return std::string("\xFF\xD8", 2) + "picture-" + std::to_string(i) + std::string("\xFF\xD9", 2);
}

// The pictures of the server's scripted shapes come whole, in order, with their timestamps, and the stream says
// once that it carries JPEG without sound.
TEST(HttpStream, DeliversThePicturesOfEachResponseShape)
{
    struct Shape
    {
        char const* query;
        std::uint64_t firstTimestamp;
        std::uint64_t step;
    };
    std::vector<Shape> const shapes{
        {"ts=1000", 1000, 40},
        {"quoted=1&boundary=quoted-word&ts=5", 5, 40},
        {"split=1&ts=200&step=10", 200, 10},
        {"pair=1", 1000, 40},
        {"ts=none", 0, 0},
        {"huge=17825792", 1000, 40},
        {"junk=600000", 1000, 40},
    };
    test_support::PythonServer server("mjpeg_server.py");
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(shape.query);
        mjpeg_test::RecordingCallback callback;
        {
            HttpStream stream(url(server, shape.query), &callback);
            EXPECT_EQ(stream.type(), core::media::ip_camera::StreamType::Http);
            ASSERT_TRUE(test_support::eventually([&] { return callback.pictureCount() >= 4; }, 10000));
        }
        std::vector<mjpeg_test::Picture> const pictures = callback.pictures();
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(pictures[i].bytes, fakeJpeg(int(i))) << i;
            EXPECT_EQ(pictures[i].timestamp, shape.firstTimestamp + i * shape.step) << i;
        }
        auto const init = callback.initializations();
        ASSERT_EQ(init.size(), 1u);
        EXPECT_EQ(init[0].first, Codec::JPEG);
        EXPECT_EQ(init[0].second, Codec::Unknown);
        EXPECT_TRUE(callback.failures().empty());
    }
}

// Refusals and a response that could never give a picture end the stream with one failure and no picture.
TEST(HttpStream, FailsOnceOnRefusals)
{
    test_support::PythonServer server("mjpeg_server.py");
    int const closedPort = test_support::freeLoopbackPort();
    struct Refusal
    {
        std::string url;
        Error expected;
    };
    std::vector<Refusal> const refusals{
        {url(server, "status=401"), Error::Unauthorized},
        {url(server, "auth=cam:secret"), Error::Unauthorized},
        {url(server, "status=404"), Error::InvalidUrl},
        {url(server, "status=500"), Error::InvalidUrl},
        {url(server, "noboundary=1"), Error::InvalidUrl},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/cam", Error::InvalidUrl},
    };
    for (Refusal const& r : refusals) {
        SCOPED_TRACE(r.url);
        mjpeg_test::RecordingCallback callback;
        HttpStream stream(r.url, &callback);
        ASSERT_TRUE(test_support::eventually([&] { return !callback.failures().empty(); }, 10000));
        // Nothing more comes: the thread has ended.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(callback.failures(), std::vector<Error>{r.expected});
        EXPECT_EQ(stream.error(), r.expected);
        EXPECT_EQ(callback.pictureCount(), 0u);
    }
}

// Credentials go out only when both are given, and the right ones open a camera that asks for them.
TEST(HttpStream, SendsCredentialsOnlyWhenBothAreGiven)
{
    test_support::PythonServer server("mjpeg_server.py");
    {
        mjpeg_test::RecordingCallback callback;
        HttpStream stream(url(server, "auth=cam:s3cret"), &callback, "cam", "s3cret");
        ASSERT_TRUE(test_support::eventually([&] { return callback.pictureCount() >= 2; }, 10000));
        EXPECT_TRUE(callback.failures().empty());
    }
    {
        mjpeg_test::RecordingCallback callback;
        HttpStream stream(url(server, "count=1&open=1"), &callback, "cam", "");
        ASSERT_TRUE(test_support::eventually([&] { return callback.pictureCount() >= 1; }, 10000));
    }
    bool sawOpen = false;
    for (Request const& r : requests(server)) {
        if (r.path.find("open=1") != std::string::npos) {
            sawOpen = true;
            EXPECT_EQ(r.authorization, "-");
        }
    }
    EXPECT_TRUE(sawOpen);
}

// Neither the password given nor one written into the address reaches the log, also when the camera refuses it.
TEST(HttpStream, CredentialsStayOutOfTheLog)
{
    test_support::PythonServer server("mjpeg_server.py");
    std::string const address = "http://viewer:addr3ss-pw@127.0.0.1:" + std::to_string(server.port()) + "/cam?";
    std::string const token = QByteArray("cam:s3cret-pw").toBase64().toStdString();
    std::string const logged = test_support::textLoggedBy([&] {
        for (std::string const& query : {"basic=" + token + "&count=2", std::string("auth=cam:other")}) {
            mjpeg_test::RecordingCallback callback;
            HttpStream stream(address + query, &callback, "cam", "s3cret-pw");
            ASSERT_TRUE(test_support::eventually(
                [&] { return callback.pictureCount() >= 1 || !callback.failures().empty(); }, 10000));
        }
    });
    EXPECT_NE(logged.find("Opening: "), std::string::npos);
    EXPECT_NE(logged.find("***"), std::string::npos);
    EXPECT_EQ(logged.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(logged.find("addr3ss-pw"), std::string::npos);
    EXPECT_EQ(logged.find("Authorization"), std::string::npos);
    EXPECT_EQ(core::media::ip_camera::maskedUrlForLog("http://a:b@host/x"), "http://***@host/x");
    EXPECT_EQ(core::media::ip_camera::maskedUrlForLog("http://host/x"), "http://host/x");
}

// A camera that answers 200 and closes is asked again, but not in a tight loop, and its pictures keep coming
// without a second `initialized`.
TEST(HttpStream, ReconnectsAfterAGoodAnswerWithAPause)
{
    test_support::PythonServer server("mjpeg_server.py");
    mjpeg_test::RecordingCallback callback;
    {
        HttpStream stream(url(server, "count=2&fps=100"), &callback);
        ASSERT_TRUE(test_support::eventually([&] { return requests(server).size() >= 3; }, 10000));
        ASSERT_TRUE(test_support::eventually([&] { return callback.pictureCount() >= 6; }, 5000));
    }
    std::vector<Request> const list = requests(server);
    for (std::size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i].time - list[i - 1].time, 0.9) << i;
    EXPECT_EQ(callback.initializations().size(), 1u);
    EXPECT_TRUE(callback.failures().empty());
    std::vector<mjpeg_test::Picture> const pictures = callback.pictures();
    EXPECT_EQ(pictures[2].bytes, fakeJpeg(0));
    EXPECT_EQ(pictures[3].bytes, fakeJpeg(1));
}

// Destroying a stream whose server has gone silent, or that waits between transfers, does not wait for libcurl's
// next progress call or the pause.
TEST(HttpStream, DestructionReturnsAtOnce)
{
    test_support::PythonServer server("mjpeg_server.py");
    test_support::SilentServer silent;
    std::vector<std::string> const urls{url(server, "silent=1"), url(server, "count=1"),
                                        "http://127.0.0.1:" + std::to_string(silent.port()) + "/cam"};
    for (std::string const& address : urls) {
        SCOPED_TRACE(address);
        mjpeg_test::RecordingCallback callback;
        auto stream = std::make_unique<HttpStream>(address, &callback);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        auto const start = std::chrono::steady_clock::now();
        stream.reset();
        auto const took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(500));
        EXPECT_TRUE(callback.failures().empty());
    }
}

// A real peer: ffmpeg's own multipart JPEG server, whose pictures are whole JPEG files. Left to itself it calls the
// body application/octet-stream and names no boundary: that camera fails rather than staying silent.
TEST(HttpStream, ReadsFfmpegMultipartJpeg)
{
    for (bool const withBoundary : {true, false}) {
        SCOPED_TRACE(withBoundary ? "boundary in the content type" : "no boundary");
        test_support::TempFolder folder;
        int const port = test_support::freeLoopbackPort();
        std::vector<std::string> arguments{
            "ffmpeg", "-nostdin", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=15",
            "-t",     "30",       "-f",        "mpjpeg"};
        if (withBoundary)
            arguments.insert(arguments.end(), {"-content_type", "multipart/x-mixed-replace;boundary=ffmpeg"});
        arguments.insert(arguments.end(), {"-listen", "1", "http://127.0.0.1:" + std::to_string(port) + "/cam"});
        test_support::BackgroundProcess ffmpeg;
        ffmpeg.start(arguments, folder.str() + "/ffmpeg.log");
        ASSERT_TRUE(test_support::eventually([&] { return listening(port); }, 10000)) << ffmpeg.log();
        mjpeg_test::RecordingCallback callback;
        {
            HttpStream stream("http://127.0.0.1:" + std::to_string(port) + "/cam", &callback);
            if (withBoundary) {
                ASSERT_TRUE(test_support::eventually([&] { return callback.pictureCount() >= 3; }, 10000))
                    << ffmpeg.log();
            } else {
                ASSERT_TRUE(test_support::eventually([&] { return !callback.failures().empty(); }, 10000));
                EXPECT_EQ(callback.failures(), std::vector<Error>{Error::InvalidUrl});
            }
        }
        ffmpeg.stop();
        for (mjpeg_test::Picture const& picture : callback.pictures()) {
            QImage const image = QImage::fromData(reinterpret_cast<uchar const*>(picture.bytes.data()),
                                                  int(picture.bytes.size()), "JPEG");
            EXPECT_EQ(image.size(), QSize(160, 120));
        }
        if (!withBoundary)
            EXPECT_EQ(callback.pictureCount(), 0u);
    }
}

} // namespace http_stream_test
