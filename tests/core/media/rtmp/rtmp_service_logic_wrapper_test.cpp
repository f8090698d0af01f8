// The streaming services' wrappers of the engine root's broadcast manager, against the web API and push
// stand-ins and nginx: a start of streaming looks the ingest up, lists it and goes live on the server the answer
// names; a stop takes it down again; failed lookups reach the interface; the calls that must do nothing do nothing.

#include "core/core/sample_sender.h"
#include "core/media/rtmp/broadcast_manager.h"
#include "core/media/rtmp/broadcast_stream.h"
#include "core/media/rtmp/rtmp_service_logic_wrapper.h"
#include "core/media/rtmp/sample_stealer.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/settings/video.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/core/media/rtmp/pattern_feed.h"
#include "tests/libcore/network/web/service/service_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/movie_probe.h"
#include "tests/support/nginx_rtmp.h"
#include "tests/support/test_main.h"

VZ_USE_TEST_MAIN(gui_application);

namespace service_wrapper_tests {

using core::media::rtmp::IBroadcastStreamState;
using core::media::rtmp::RTMPServiceLogicWrapper;
using service_test::Kind;
using service_test::rtmp;
using namespace std::chrono_literals;

using Status = RTMPServiceLogicWrapper::Status;

class ServiceWrapperTest : public service_test::ServiceTest
{
protected:
    ServiceWrapperTest()
    {
        root()->enableStreaming(false);
        root()->settings()->video()->setResolutionEnabled(core::video::resolution::Type::P240, true);
        root()->videoCore()->setResolutionType(core::video::resolution::Type::P240);
        sender.registerStealer(manager()->getSampleStealer());
        // The wrappers follow the stream list from the first turn of the event loop on.
        QCoreApplication::processEvents();
    }
    ~ServiceWrapperTest() override { sender.unregisterStealer(manager()->getSampleStealer()); }

    core::media::rtmp::BroadcastManager* manager() const { return root()->broadcaster(); }
    RTMPServiceLogicWrapper* wrapper(RTMPServiceLogicWrapper::ServiceType type) const
    {
        return manager()->rtmpService(type);
    }
    void watch(RTMPServiceLogicWrapper* service)
    {
        QObject::connect(service, &RTMPServiceLogicWrapper::statusChanged,
                         [this](Status status) { statuses.push_back(status); });
        QObject::connect(service, &RTMPServiceLogicWrapper::streamingStateChanged,
                         [this](bool open) { streaming.push_back(open); });
    }
    // Twitch's answer, naming the test's nginx as the ingest.
    static QJsonObject twitchIngest(std::string const& url, QString const& key)
    {
        return answer("get_stream_info", QJsonObject{{"id", "tw-1"},
                                                     {"stream_url", QString::fromStdString(url)},
                                                     {"stream_key", key},
                                                     {"list_stream_url", QJsonArray()}});
    }

    core::SampleSender sender;
    std::vector<Status> statuses;
    std::vector<bool> streaming;
};

TEST_F(ServiceWrapperTest, AStartLooksTheIngestUpAndGoesLiveThereAndAStopTakesItDown)
{
    test_support::NginxRtmpServer nginx;
    QString const key = QStringLiteral("twitch_live_7d3e");
    script({twitchIngest(nginx.url("live"), key)});
    rtmp()->setTwitchToken(kToken);
    RTMPServiceLogicWrapper* const twitch = wrapper(RTMPServiceLogicWrapper::Twitch);
    ASSERT_NE(twitch, nullptr);
    watch(twitch);
    QSignalSpy opened(twitch, &RTMPServiceLogicWrapper::streamOpened);
    QSignalSpy failures(twitch, &RTMPServiceLogicWrapper::requestError);

    std::string const log = test_support::textLoggedBy([&] {
        twitch->activateStream();
        EXPECT_TRUE(twitch->isStreamActive());
        ASSERT_TRUE(QTest::qWaitFor([&] { return twitch->status() == RTMPServiceLogicWrapper::Streaming; }, 15000))
            << failures.count();
        EXPECT_EQ(opened.count(), 1);
        EXPECT_TRUE(twitch->streamActualActive());
        EXPECT_FALSE(twitch->inTransitionState());
        ASSERT_EQ(manager()->streams().size(), 1);
        EXPECT_EQ(manager()->streams().front()->info().url, QString::fromStdString(nginx.url("live")));
        broadcast_tests::PatternFeed feed(sender, false, root()->videoCore()->frameSize());
        feed.run(1500ms);
        EXPECT_GT(twitch->duration(), 1000);

        twitch->deactivateStream();
        ASSERT_TRUE(QTest::qWaitFor([&] { return twitch->status() == RTMPServiceLogicWrapper::Idle; }, 10000));
        EXPECT_TRUE(manager()->streams().isEmpty()) << "the service's entry stays listed";
    });
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(statuses, (std::vector<Status>{RTMPServiceLogicWrapper::Requesting, RTMPServiceLogicWrapper::Idle,
                                             RTMPServiceLogicWrapper::Connecting, RTMPServiceLogicWrapper::Streaming,
                                             RTMPServiceLogicWrapper::Disconnecting, RTMPServiceLogicWrapper::Idle}));
    EXPECT_EQ(streaming, (std::vector<bool>{true, false}));
    ASSERT_TRUE(nginx.waitForPublisherGone(key.toStdString()));
    EXPECT_FALSE(
        test_support::movie::frames(QString::fromStdString(nginx.recording(key.toStdString()).string())).empty());
    for (QString const& secret : {kToken, key, QString::fromStdString(nginx.url("live"))})
        EXPECT_EQ(log.find(secret.toStdString()), std::string::npos) << secret.toStdString() << "\n" << log;
}

// The whole way of a first broadcast to YouTube: the token request, the sign-in page in the browser, the push
// notification at its end, then the start of streaming with its lookup, and nginx recording under the answer's
// key.
TEST_F(ServiceWrapperTest, AFirstSignInThroughTheBrowserThenAStartGoesLiveUnderTheAnswersKey)
{
    test_support::NginxRtmpServer nginx;
    QString const key = QStringLiteral("yt_live_c41f");
    script({tokens(kLoginToken, kToken),
            answer("get_stream_info", QJsonObject{{"stream_url", QString::fromStdString(nginx.url("live"))},
                                                  {"stream_key", key},
                                                  {"stream_video_id", "vid-1"}})});
    setPushPlan(notifyAfterPages(1, Kind::Youtube));
    RTMPServiceLogicWrapper* const youtube = wrapper(RTMPServiceLogicWrapper::YouTube);
    ASSERT_FALSE(youtube->hasToken());
    watch(youtube);
    QSignalSpy dialog(youtube, &RTMPServiceLogicWrapper::needShowRTMPConnectDialogAfterLogin);

    youtube->login();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser_.pages.isEmpty(); }, 15000));
    EXPECT_EQ(browser_.pages.front().path(), "/site/youtubeconnection");
    ASSERT_TRUE(waitFor(dialog)) << "the sign-in did not end with the push notification";
    EXPECT_TRUE(youtube->hasToken());
    EXPECT_EQ(youtube->status(), RTMPServiceLogicWrapper::Idle);

    youtube->activateStream();
    ASSERT_TRUE(QTest::qWaitFor([&] { return youtube->status() == RTMPServiceLogicWrapper::Streaming; }, 15000));
    broadcast_tests::PatternFeed feed(sender, false, root()->videoCore()->frameSize());
    feed.run(1000ms);
    youtube->deactivateStream();
    ASSERT_TRUE(QTest::qWaitFor([&] { return youtube->status() == RTMPServiceLogicWrapper::Idle; }, 10000));
    ASSERT_TRUE(nginx.waitForPublisherGone(key.toStdString()));
    EXPECT_FALSE(
        test_support::movie::frames(QString::fromStdString(nginx.recording(key.toStdString()).string())).empty());
}

TEST_F(ServiceWrapperTest, AFailedLookupEndsTheStartAndReachesTheInterface)
{
    script({failure("get_stream_info", "twitch_error", QJsonObject{{"message", "Channel is banned"}, {"url", ""}})});
    rtmp()->setTwitchToken(kToken);
    RTMPServiceLogicWrapper* const twitch = wrapper(RTMPServiceLogicWrapper::Twitch);
    watch(twitch);
    QSignalSpy failures(twitch, &RTMPServiceLogicWrapper::requestError);
    twitch->activateStream();
    ASSERT_TRUE(waitFor(failures));
    auto const error = failures.front().front().value<core::network::web::service::Error>();
    EXPECT_EQ(error.type, core::network::web::service::Error::ServiceError);
    EXPECT_EQ(error.message, "Channel is banned");
    EXPECT_EQ(twitch->status(), RTMPServiceLogicWrapper::Idle);
    EXPECT_FALSE(twitch->isStreamActive());
    EXPECT_EQ(streaming, (std::vector<bool>{true, false}));
    EXPECT_TRUE(manager()->streams().isEmpty());
}

TEST_F(ServiceWrapperTest, ASignInWithATokenHeldEndsIdleAndCallsThatMustDoNothingDoNothing)
{
    rtmp()->setYoutubeToken(kToken);
    RTMPServiceLogicWrapper* const youtube = wrapper(RTMPServiceLogicWrapper::YouTube);
    watch(youtube);
    QSignalSpy dialog(youtube, &RTMPServiceLogicWrapper::needShowRTMPConnectDialogAfterLogin);
    youtube->login();
    EXPECT_EQ(youtube->status(), RTMPServiceLogicWrapper::Requesting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return youtube->status() == RTMPServiceLogicWrapper::Idle; }, 5000))
        << "a sign-in with a token held never ends";
    EXPECT_EQ(dialog.count(), 0);

    // Nothing to stop; the token can go, and with it the service object.
    youtube->deactivateStream();
    EXPECT_TRUE(streaming.empty());
    QSignalSpy tokenState(youtube, &RTMPServiceLogicWrapper::tokenStateChanged);
    auto* const before = youtube->service();
    youtube->clearToken();
    EXPECT_FALSE(youtube->hasToken());
    ASSERT_GE(tokenState.count(), 1);
    EXPECT_FALSE(tokenState.back().front().toBool());
    EXPECT_NE(youtube->service(), before);

    EXPECT_THROW(RTMPServiceLogicWrapper(static_cast<RTMPServiceLogicWrapper::ServiceType>(3), root(), manager()),
                 std::logic_error);
    EXPECT_EQ(manager()->rtmpService(static_cast<RTMPServiceLogicWrapper::ServiceType>(3)), nullptr);
}

} // namespace service_wrapper_tests
