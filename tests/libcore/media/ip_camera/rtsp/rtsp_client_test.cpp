#include "platform/av/rtsp_client.h"

#include "tests/support/rtsp_camera.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

namespace rtsp_client_test {

using platform::av::RtspClient;

struct MaskCase
{
    char const* line;
    char const* masked;
};

// Whatever FFmpeg writes, credentials do not reach the log: user info of any address, the whole value of an
// Authorization header (a digest response can be replayed), and the password itself wherever it turns up.
TEST(RtspClientMask, HidesCredentials)
{
    std::vector<std::string> const secrets{"hunter2", "hun%40ter"};
    MaskCase const cases[] = {
        {"[rtsp @ 0x1] opening rtsp://admin:hunter2@10.0.0.1:554/live",
         "[rtsp @ 0x1] opening rtsp://***@10.0.0.1:554/live"},
        {"rtsp://a:b@h/x and http://c:d@i/y", "rtsp://***@h/x and http://***@i/y"},
        {"rtsp://we%40ird:p@ss@h:1/", "rtsp://***@h:1/"},
        {"Authorization: Digest username=\"admin\", response=\"0123abcd\"", "Authorization: ***"},
        {"authorization: Basic YWRtaW46aHVudGVyMg==", "authorization: ***"},
        {"Proxy-Authorization: Basic eA==", "Proxy-Authorization: ***"},
        {"the password hunter2 and hun%40ter", "the password *** and ***"},
        {"rtsp://10.0.0.1:554/live no user info", "rtsp://10.0.0.1:554/live no user info"},
        {"WWW-Authenticate: Digest realm=\"cam\", nonce=\"abc\"",
         "WWW-Authenticate: Digest realm=\"cam\", nonce=\"abc\""},
        {"mail me at someone@example.org", "mail me at someone@example.org"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(RtspClient::mask(c.line, secrets), c.masked) << c.line;
    }
    // A secret of one or two characters is left to the rules above, or every line would be shredded.
    EXPECT_EQ(RtspClient::mask("a line with an a", {"a"}), "a line with an a");
}

TEST(RtspClientMask, EncodesUserInfo)
{
    EXPECT_EQ(RtspClient::encodeUserInfo("plain-Name_1.~"), "plain-Name_1.~");
    EXPECT_EQ(RtspClient::encodeUserInfo("p@ss:w/rd%"), "p%40ss%3Aw%2Frd%25");
    EXPECT_EQ(RtspClient::encodeUserInfo("a b\xc3\xa9"), "a%20b%C3%A9");
    EXPECT_EQ(RtspClient::encodeUserInfo(""), "");
}

std::mutex g_warningsMutex;
std::vector<std::string> g_warnings;

void recordWarning(QtMsgType, QMessageLogContext const&, QString const& message)
{
    std::lock_guard<std::mutex> lock(g_warningsMutex);
    g_warnings.push_back(message.toStdString());
}

// FFmpeg's message route is one for the process: a session's lines go to its own sink, on its thread, while
// FFmpeg's errors from other threads still reach the warning output as before and never a session's sink.
TEST(RtspClientLog, RoutesSessionLinesAndLeavesOthersAlone)
{
    test_support::RtspCamera camera;
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::atomic<bool> otherThreadInSink{false};
    std::thread::id sessionThread;
    // The route is taken over with the first client.
    {
        RtspClient first(RtspClient::Options{});
    }
    QtMessageHandler const previous = qInstallMessageHandler(recordWarning);

    std::thread session([&] {
        sessionThread = std::this_thread::get_id();
        RtspClient::Options options;
        options.url = camera.url();
        options.log = [&](RtspClient::LogLevel, std::string const& line) {
            if (std::this_thread::get_id() != sessionThread) {
                otherThreadInSink = true;
            }
            std::lock_guard<std::mutex> lock(linesMutex);
            lines.push_back(line);
        };
        options.logLevel = RtspClient::LogLevel::Trace;
        RtspClient client(options);
        ASSERT_EQ(client.open(), RtspClient::Outcome::Ok);
        EXPECT_EQ(client.lastStatus("DESCRIBE"), 200);
        EXPECT_EQ(client.lastStatus("SETUP"), 200);
        EXPECT_EQ(client.tracks().size(), 2u);
    });
    // Meanwhile another FFmpeg user on this thread.
    for (int i = 0; i < 20; ++i) {
        av_log(nullptr, AV_LOG_ERROR, "another user's error %d\n", i);
        av_log(nullptr, AV_LOG_INFO, "another user's chatter %d\n", i);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    session.join();
    qInstallMessageHandler(previous);

    EXPECT_FALSE(otherThreadInSink);
    bool sawRequest = false;
    for (auto const& line : lines) {
        EXPECT_EQ(line.find("another user"), std::string::npos) << line;
        sawRequest = sawRequest || line.find("DESCRIBE rtsp://127.0.0.1") != std::string::npos;
    }
    EXPECT_TRUE(sawRequest);
    std::lock_guard<std::mutex> lock(g_warningsMutex);
    int errors = 0;
    for (auto const& warning : g_warnings) {
        EXPECT_EQ(warning.find("DESCRIBE"), std::string::npos) << warning;
        EXPECT_EQ(warning.find("chatter"), std::string::npos) << warning;
        errors += warning.find("another user's error") != std::string::npos ? 1 : 0;
    }
    // Errors only, and a few a second.
    EXPECT_GE(errors, 1);
    EXPECT_LE(errors, 10);
}

} // namespace rtsp_client_test
