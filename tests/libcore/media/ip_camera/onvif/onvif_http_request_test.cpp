#include "libcore/media/ip_camera/onvif_http_request.h"

#include "tests/libcore/media/ip_camera/onvif/onvif_camera_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(core_application);

using core::media::ip_camera::DeviceDescription;
using core::media::ip_camera::ONVIFHTTPRequest;
using onvif_camera_peer::OnvifCameraPeer;

namespace onvif_http_request_test {

QStringList soapServerOnly(QStringList options)
{
    return options << "--no-discovery";
}

// A conversation with the fake camera's SOAP server alone, watched through the request's signals.
struct Conversation
{
    explicit Conversation(QStringList const& options)
        : camera(soapServerOnly(options)), request(QUrl(camera.deviceServiceUrl()), nullptr),
          completed(&request, &ONVIFHTTPRequest::completed), failed(&request, &ONVIFHTTPRequest::errorOccured)
    {}

    bool waitForEnd(int timeoutMs)
    {
        return test_support::eventuallyRunningEvents([&] { return completed.count() + failed.count() > 0; }, timeoutMs);
    }

    DeviceDescription description() const { return completed.at(0).at(1).value<DeviceDescription>(); }

    OnvifCameraPeer camera;
    ONVIFHTTPRequest request;
    QSignalSpy completed;
    QSignalSpy failed;
};

// Lets the event loop run for a while, for what must not happen.
void runEventsFor(int ms)
{
    test_support::eventuallyRunningEvents([] { return false; }, ms);
}

TEST(ONVIFConversation, ProfilesAreAskedInOrderAndReportedWithTheirAddresses)
{
    Conversation c({});
    ASSERT_TRUE(c.waitForEnd(10000)) << c.camera.log();
    ASSERT_EQ(c.completed.count(), 1);
    EXPECT_EQ(c.completed.at(0).at(0).toUrl(), QUrl(c.camera.deviceServiceUrl()));
    EXPECT_EQ(c.camera.operations(),
              QStringList({"GetCapabilities", "GetProfiles", "GetStreamUri", "GetStreamUri", "GetStreamUri"}));

    auto const soap = c.camera.events("soap");
    QStringList tokens;
    for (auto const& event : soap) {
        EXPECT_EQ(event.value("contentType").toString(), "application/soap+xml; charset=utf-8");
        EXPECT_EQ(event.value("userAgent").toString(), "gSOAP/2.8");
        EXPECT_TRUE(event.value("authorization").isNull()) << "no credentials are sent";
        if (event.value("op") == "GetStreamUri")
            tokens.append(event.value("token").toString());
        EXPECT_EQ(event.value("path").toString(),
                  event.value("op") == "GetCapabilities" ? "/onvif/device_service" : "/onvif/media_service");
    }
    EXPECT_EQ(tokens, QStringList({"profile_1", "profile_2", "profile_3"}));

    QMap<QString, QStringList> const expected{{"profile_1", {"rtsp://127.0.0.1:554/stream/profile_1?ask=1"}},
                                              {"profile_2", {"rtsp://127.0.0.1:554/stream/profile_2?ask=2"}},
                                              {"profile_3", {"rtsp://127.0.0.1:554/stream/profile_3?ask=3"}}};
    EXPECT_EQ(c.description().profiles, expected);

    runEventsFor(300);
    EXPECT_EQ(c.camera.operations().size(), 5) << "a finished conversation asks nothing more";
}

TEST(ONVIFConversation, RepeatedTokenIsAskedTwiceAndKeepsItsFirstAddress)
{
    Conversation c({"--tokens", "main,main,-"});
    ASSERT_TRUE(c.waitForEnd(10000)) << c.camera.log();
    ASSERT_EQ(c.completed.count(), 1);
    QStringList tokens;
    for (auto const& event : c.camera.events("soap"))
        if (event.value("op") == "GetStreamUri")
            tokens.append(event.value("token").toString());
    // A profile without a token is asked for with an empty one.
    EXPECT_EQ(tokens, QStringList({"main", "main", ""}));
    QMap<QString, QStringList> const expected{{"main", {"rtsp://127.0.0.1:554/stream/main?ask=1"}},
                                              {"", {"rtsp://127.0.0.1:554/stream/untokened?ask=3"}}};
    EXPECT_EQ(c.description().profiles, expected);
}

// The devices are on the local network: a proxy the environment names (here one that refuses every connection)
// is not asked.
TEST(ONVIFConversation, EnvironmentProxyIsNotUsed)
{
    qputenv("http_proxy", "http://127.0.0.1:1");
    Conversation c({});
    bool const ended = c.waitForEnd(10000);
    qunsetenv("http_proxy");
    ASSERT_TRUE(ended) << c.camera.log();
    EXPECT_EQ(c.completed.count(), 1);
    EXPECT_EQ(c.camera.operations().size(), 5);
}

TEST(ONVIFConversation, DeviceWithoutProfilesEndsIdle)
{
    Conversation c({"--tokens", ""});
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return c.camera.operations().size() == 2; }, 10000));
    runEventsFor(500);
    EXPECT_EQ(c.camera.operations(), QStringList({"GetCapabilities", "GetProfiles"}));
    EXPECT_EQ(c.completed.count() + c.failed.count(), 0);
}

TEST(ONVIFConversation, FailingServerIsAskedSixTimesASecondApartThenGivenUp)
{
    Conversation c({"--soap-mode", "fail"});
    ASSERT_TRUE(c.waitForEnd(15000)) << c.camera.log();
    EXPECT_EQ(c.failed.count(), 1);
    EXPECT_EQ(c.completed.count(), 0);
    auto const soap = c.camera.events("soap");
    ASSERT_EQ(soap.size(), 6);
    for (int i = 1; i < soap.size(); ++i) {
        EXPECT_EQ(soap.at(i).value("op").toString(), "GetCapabilities");
        double const gap = soap.at(i).value("time").toDouble() - soap.at(i - 1).value("time").toDouble();
        EXPECT_GE(gap, 0.95) << "retry " << i;
    }
    runEventsFor(1500);
    EXPECT_EQ(c.camera.events("soap").size(), 6) << "nothing is asked after giving up";
}

struct HostileCase
{
    char const* name;
    QStringList options;
    // What the server logs of the first, hostile answer ("stream-cut"), if anything.
    char const* serverEvent;
};

class ONVIFHostileAnswers : public ::testing::TestWithParam<HostileCase>
{
protected:
    // The first conversation of a process makes what every later one reuses (the network stack and its threads):
    // one ordinary conversation first keeps that out of the memory a hostile answer is measured by, whichever case
    // runs first.
    static void SetUpTestSuite()
    {
        Conversation warmUp({});
        warmUp.waitForEnd(10000);
    }
};

// Each hostile answer comes first, then the device answers normally: the hostile one must count as a failed try
// and the conversation go on from the retry.
TEST_P(ONVIFHostileAnswers, AreAFailedTryAndTheRetryCarriesOn)
{
    HostileCase const& hostile = GetParam();
    test_support::resetPeakResident();
    long long const startKiB = test_support::peakResidentKiB();
    Conversation c(QStringList(hostile.options) << "--hostile-count"
                                                << "1");
    ASSERT_TRUE(c.waitForEnd(20000)) << c.camera.log();
    // Nothing of a hostile answer is held much past the 1 MiB limit, however fast it comes. (Qt's network thread,
    // which read a body without a length into a buffer of its own as fast as it came, held 11-18 MiB of it.)
    EXPECT_LT(test_support::peakResidentKiB() - startKiB, 4 * 1024);
    ASSERT_EQ(c.completed.count(), 1) << c.camera.log();
    EXPECT_EQ(c.description().profiles.size(), 3);
    EXPECT_EQ(c.camera.operations(), QStringList({"GetCapabilities", "GetCapabilities", "GetProfiles", "GetStreamUri",
                                                  "GetStreamUri", "GetStreamUri"}));
    auto const soap = c.camera.events("soap");
    double const retryGap = soap.at(1).value("time").toDouble() - soap.at(0).value("time").toDouble();
    EXPECT_GE(retryGap, 0.95);

    if (QByteArray(hostile.serverEvent) == "stream-cut") {
        // The conversation is over: the camera only has to notice the closed connection, which a loaded machine
        // can keep it from doing for a while. The event loop turns meanwhile, as the program's does.
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return !c.camera.events("stream-cut").isEmpty(); }, 30000))
            << "the client never closed the hostile answer; the camera's events:\n"
            << c.camera.eventsText() << "its connections:\n"
            << c.camera.connections() << c.camera.log();
        QJsonObject const cut = c.camera.events("stream-cut").front();
        if (hostile.options.contains("endless")) {
            // Closed at the answer's deadline, not at the first pause.
            EXPECT_GE(cut.value("seconds").toDouble(), 4.5);
            EXPECT_LT(cut.value("seconds").toDouble(), 9.0);
            // 5 s and 1 s on timers of 5 % accuracy.
            EXPECT_GE(retryGap, 5.6);
        } else {
            // Cut before the end. What the server got rid of by then includes the kernel's socket buffers on
            // loopback, tens of megabytes.
            EXPECT_LT(cut.value("sent").toDouble(), 90.0 * 1000 * 1000);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ONVIFHostileAnswers,
    ::testing::Values(HostileCase{"billion_laughs", {"--soap-mode", "doctype"}, ""},
                      HostileCase{"hundred_megabytes_without_length", {"--soap-mode", "huge"}, "stream-cut"},
                      HostileCase{"hundred_megabytes_announced", {"--soap-mode", "huge-length"}, "stream-cut"},
                      HostileCase{"endless_trickle", {"--soap-mode", "endless"}, "stream-cut"},
                      HostileCase{"server_error", {"--soap-mode", "fail"}, ""}),
    [](auto const& info) { return std::string(info.param.name); });

struct MediaServiceCase
{
    char const* name;
    char const* mediaXAddr;
};

class ONVIFMediaServiceElsewhere : public ::testing::TestWithParam<MediaServiceCase>
{
};

TEST_P(ONVIFMediaServiceElsewhere, IsNotFollowed)
{
    Conversation c({"--soap-bind", "0.0.0.0", "--media-xaddr", GetParam().mediaXAddr});
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return c.camera.operations().size() == 1; }, 10000));
    runEventsFor(1500);
    EXPECT_EQ(c.camera.operations(), QStringList({"GetCapabilities"})) << c.camera.log();
    EXPECT_EQ(c.completed.count() + c.failed.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ONVIFMediaServiceElsewhere,
                         ::testing::Values(MediaServiceCase{"another_address",
                                                            "http://127.0.0.2:{port}/onvif/media_service"},
                                           MediaServiceCase{"host_name", "http://localhost:{port}/onvif/media_service"},
                                           MediaServiceCase{"https", "https://{host}:{port}/onvif/media_service"},
                                           MediaServiceCase{"ftp", "ftp://{host}:{port}/onvif/media_service"}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(ONVIFConversation, CancelClosesTheAnswerInFlightAtOnce)
{
    Conversation c({"--soap-mode", "endless"});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return c.camera.operations().size() == 1; }, 10000));
    runEventsFor(300);
    QElapsedTimer clock;
    clock.start();
    c.request.cancel();
    ASSERT_TRUE(test_support::eventually([&] { return !c.camera.events("stream-cut").isEmpty(); }, 4000))
        << c.camera.log();
    EXPECT_LT(c.camera.events("stream-cut").front().value("seconds").toDouble(), 3.0);
    runEventsFor(1500);
    EXPECT_EQ(c.camera.operations().size(), 1) << "no retry after a cancel";
    EXPECT_EQ(c.completed.count() + c.failed.count(), 0);
}

} // namespace onvif_http_request_test
