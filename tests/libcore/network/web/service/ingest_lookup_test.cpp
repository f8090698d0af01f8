#include "tests/libcore/network/web/service/service_fixture.h"

#include "core/core/core.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/support/thumbnail_files.h"

#include <QDir>
#include <QFile>
#include <QImage>

VZ_USE_TEST_MAIN(gui_application);

namespace service_test {
namespace {

using service::Error;

class SignIn : public ServiceTest, public ::testing::WithParamInterface<ServiceCase>
{
};

// The whole first sign-in of each service: the token request, the sign-in page with the one-time token, the token
// kept from the moment it arrives, the push notification, then (Facebook and Twitch at once, YouTube on request)
// the lookup that gives the service's server entry. Nothing secret reaches the log on the way.
TEST_P(SignIn, GoesThroughTheBrowserAndThePushNotificationToTheServerEntry)
{
    ServiceCase const& c = GetParam();
    script({tokens(kLoginToken, kToken), ingest(c.kind)});
    setPushPlan(notifyAfterPages(1, c.kind));
    auto const service = make(c.kind);
    QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);
    QSignalSpy tokenChanged(service.get(), &service::BaseRtmpServerInfo::tokenChanged);
    EXPECT_EQ(service->guid(), c.guid);
    EXPECT_FALSE(service->hasToken());

    std::string const log = test_support::textLoggedBy([&] {
        service->login(root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !browser_.pages.isEmpty(); }, 15000));
        // The token is kept as soon as it arrives, before the user is done in the browser.
        EXPECT_TRUE(service->hasToken());
        EXPECT_EQ((rtmp()->*c.token)(), kToken);
        EXPECT_GE(tokenChanged.count(), 1);
        EXPECT_TRUE(service->isNewConnection());
        EXPECT_EQ(finished.count(), 0);

        ASSERT_TRUE(waitFor(finished));
        EXPECT_EQ(service->error().type, Error::None);
        if (c.kind == Kind::Youtube) {
            // YouTube's sign-in ends with the notification; its broadcast is made by a lookup of its own.
            EXPECT_TRUE(requests("get_stream_info").empty());
            service->requestServerInfo(root());
            ASSERT_TRUE(waitFor(finished, 2));
            EXPECT_EQ(service->error().type, Error::None);
            EXPECT_FALSE(service->isNewConnection());
        } else {
            EXPECT_TRUE(service->isNewConnection());
        }
    });

    ASSERT_EQ(browser_.pages.size(), 1);
    QUrl const page = browser_.pages[0];
    EXPECT_EQ(page.host(), "127.0.0.1");
    EXPECT_EQ(page.port(), api_.port());
    EXPECT_EQ(page.path(), c.page);
    EXPECT_EQ(QUrlQuery(page).queryItemValue("token", QUrl::FullyDecoded), kLoginToken);

    auto const tokenRequests = requests("get_streaming_tokens");
    ASSERT_EQ(tokenRequests.size(), 1u);
    EXPECT_EQ(data(tokenRequests[0]).value("streaming_service").toString(), c.id);
    EXPECT_EQ(data(tokenRequests[0]).value("uid").toString(), core::misc::userId());
    auto const lookups = requests("get_stream_info");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(data(lookups[0]).value("token").toString(), kToken);

    auto const entry = service->serverInfo();
    EXPECT_EQ(entry.uid, c.guid);
    EXPECT_EQ(entry.name, c.displayName);
    EXPECT_EQ(entry.url, ingestUrl(c.kind));
    EXPECT_EQ(entry.streamKey, ingestKey(c.kind));
    EXPECT_FALSE(entry.isAccessRequired);
    EXPECT_TRUE(entry.login.isEmpty());
    EXPECT_TRUE(entry.password.isEmpty());
    EXPECT_EQ(service->specificData().isTwitch(), c.kind == Kind::Twitch);

    EXPECT_NE(log.find("Redirect to browser completed"), std::string::npos) << log;
    for (QString const& secret : {kToken, kLoginToken, kKey, ingestUrl(c.kind), QStringLiteral("FB-KEY-88d1")})
        EXPECT_EQ(log.find(secret.toStdString()), std::string::npos) << secret.toStdString() << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Services, SignIn, ::testing::ValuesIn(services()),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
} // namespace service_test

namespace service_test {
namespace {

using service::Error;

// With a token held there is no browser: Facebook and Twitch look the ingest up at once; YouTube has nothing to
// do and says so with finished() at once rather than leaving its caller waiting.
TEST_F(ServiceTest, ASignInWithATokenHeldSkipsTheBrowser)
{
    for (ServiceCase const& c : services()) {
        SCOPED_TRACE(c.name);
        api_.clearRequests();
        script({ingest(c.kind)});
        (rtmp()->*c.setToken)(kToken);
        auto const service = make(c.kind);
        EXPECT_TRUE(service->hasToken());
        service->setNewConnection(true);
        QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);
        service->login(root());
        // Never from inside the call: a caller that connects afterwards still sees the end.
        EXPECT_EQ(finished.count(), 0);
        ASSERT_TRUE(waitFor(finished));
        QTest::qWait(50);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(service->error().type, Error::None);
        EXPECT_TRUE(requests("get_streaming_tokens").empty());
        EXPECT_TRUE(browser_.pages.isEmpty());
        if (c.kind == Kind::Youtube) {
            EXPECT_TRUE(requests("get_stream_info").empty());
            EXPECT_FALSE(service->isNewConnection());
        } else {
            ASSERT_EQ(requests("get_stream_info").size(), 1u);
            EXPECT_EQ(service->serverInfo().url, ingestUrl(c.kind));
            // Twitch never clears the flag once set; Facebook's lookup with a token held is no new connection.
            EXPECT_EQ(service->isNewConnection(), c.kind == Kind::Twitch);
        }
        (rtmp()->*c.setToken)(QString());
    }
}

// A YouTube lookup needs the token; without one there is nothing to ask, and the caller hears so.
TEST_F(ServiceTest, AYoutubeLookupWithoutATokenFinishesWithAnErrorAndSendsNothing)
{
    service::YoutubeRtmpServerInfo service(root());
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
    service.requestServerInfo(root());
    ASSERT_TRUE(waitFor(finished));
    EXPECT_EQ(service.error().type, Error::OtherError);
    QTest::qWait(100);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(requests("get_stream_info").empty());
    EXPECT_TRUE(requests("get_streaming_tokens").empty());
}

class ExpiredToken : public ServiceTest, public ::testing::WithParamInterface<ServiceCase>
{
};

// "error_token" on a lookup: the service no longer takes the token, so the user signs in again; only the end of
// that sign-in (its lookup, or YouTube's notification) finishes, once.
TEST_P(ExpiredToken, SignsInAgainAndFinishesOnlyAfterThat)
{
    ServiceCase const& c = GetParam();
    QString const fresh = QStringLiteral("SVC-TOKEN-FRESH-2");
    script({failure("get_stream_info", "error_token", QJsonValue(), 1), tokens(kLoginToken, fresh), ingest(c.kind)});
    setPushPlan(notifyAfterPages(1, c.kind));
    (rtmp()->*c.setToken)(kToken);
    auto const service = make(c.kind);
    QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);

    std::string const log = test_support::textLoggedBy([&] {
        service->requestServerInfo(root());
        ASSERT_TRUE(waitFor(finished));
        QTest::qWait(100);
    });
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(service->error().type, Error::None);
    EXPECT_EQ(browser_.pages.size(), 1);
    EXPECT_EQ((rtmp()->*c.token)(), fresh);
    EXPECT_TRUE(service->isNewConnection());
    auto const lookups = requests("get_stream_info");
    ASSERT_EQ(lookups.size(), c.kind == Kind::Youtube ? 1u : 2u);
    EXPECT_EQ(data(lookups[0]).value("token").toString(), kToken);
    if (c.kind != Kind::Youtube) {
        EXPECT_EQ(data(lookups[1]).value("token").toString(), fresh);
        EXPECT_EQ(service->serverInfo().url, ingestUrl(c.kind));
    }
    char const* const line = c.kind == Kind::Youtube    ? "[ YOUTUBE ] Youtube can't take access token"
                             : c.kind == Kind::Facebook ? "[ FACEBOOK ] Facebook can't take access token"
                                                        : "\tCan't take access token";
    EXPECT_EQ(levelOf(log, line), c.kind == Kind::Twitch ? "TRACE" : "ERROR") << log;
    EXPECT_EQ(levelOf(log, "Redirect to browser completed"), c.kind == Kind::Twitch ? "TRACE" : "DEBUG") << log;
    EXPECT_EQ(log.find(fresh.toStdString()), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Services, ExpiredToken, ::testing::ValuesIn(services()),
                         [](auto const& info) { return std::string(info.param.name); });

// Pushes that name another service, or none the program knows, change nothing; every object waiting for its
// service's notification reacts to the one that comes, and a second one finds nobody waiting.
TEST_F(ServiceTest, OnlyTheNotificationOfItsOwnServiceEndsASignInAndItReachesEveryWaitingObject)
{
    std::string const go = folder_.str() + "/go";
    auto const notify = [](char const* command) {
        return QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", command}}}};
    };
    setPushPlan(QJsonObject{
        {"steps",
         QJsonArray{QJsonObject{{"wait_text", 1}}, QJsonObject{{"wait_file", QString::fromStdString(pagePath(2))}},
                    notify("get_stream_info_twitch"), notify("get_stream_info_youtube"),
                    notify("get_stream_info_vimeo"), QJsonObject{{"send", "{\"type\": \"service\"}"}},
                    QJsonObject{{"wait_file", QString::fromStdString(go)}}, notify("get_stream_info"),
                    notify("get_stream_info")}}});
    script({tokens(kLoginToken, kToken), ingest(Kind::Facebook)});
    service::FacebookRtmpServerInfo first;
    service::FacebookRtmpServerInfo second;
    QSignalSpy firstFinished(&first, &service::BaseRtmpServerInfo::finished);
    QSignalSpy secondFinished(&second, &service::BaseRtmpServerInfo::finished);
    first.login(root());
    second.login(root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser_.pages.size() == 2; }, 15000));
    // The other services' notifications have gone by: nobody looked anything up.
    QTest::qWait(700);
    EXPECT_TRUE(requests("get_stream_info").empty());
    EXPECT_EQ(firstFinished.count() + secondFinished.count(), 0);

    std::ofstream(go) << "1";
    ASSERT_TRUE(waitFor(firstFinished));
    ASSERT_TRUE(waitFor(secondFinished));
    QTest::qWait(300);
    EXPECT_EQ(firstFinished.count(), 1);
    EXPECT_EQ(secondFinished.count(), 1);
    EXPECT_EQ(requests("get_stream_info").size(), 2u);
    EXPECT_EQ(first.serverInfo().url, kFacebookUrl);
    EXPECT_EQ(second.serverInfo().url, kFacebookUrl);
}

// The push socket drops while the user is in the browser: the client connects again by itself and the
// notification that comes over the new connection still ends the sign-in.
TEST_F(ServiceTest, ASignInSurvivesADroppedPushSocket)
{
    push_.setScript(QJsonObject{
        {"connections",
         QJsonArray{QJsonObject{{"steps", QJsonArray{QJsonObject{{"wait_text", 1}},
                                                     QJsonObject{{"wait_file", QString::fromStdString(pagePath(1))}},
                                                     QJsonObject{{"sleep", 0.2}}, QJsonObject{{"drop", true}}}}}}},
        {"default",
         QJsonObject{
             {"steps", QJsonArray{QJsonObject{{"wait_text", 1}},
                                  QJsonObject{{"send", QJsonObject{{"type", "service"},
                                                                   {"command", "get_stream_info_twitch"}}}}}}}}});
    script({tokens(kLoginToken, kToken), ingest(Kind::Twitch)});
    service::TwitchRtmpServerInfo service;
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
    service.login(root());
    ASSERT_TRUE(waitFor(finished, 1, 20000));
    EXPECT_EQ(service.error().type, Error::None);
    EXPECT_EQ(service.serverInfo().url, kTwitchUrl);
    EXPECT_GE(push_.count(QStringLiteral("handshake")), 2u);
}

// A sign-in given up in the browser is replaced by the next one: the notification then ends only that one. An
// object deleted while it waits, or while its lookup is under way, hears nothing of what comes later.
TEST_F(ServiceTest, AnAbandonedSignInIsReplacedAndADeletedObjectHearsNothing)
{
    std::string const go = folder_.str() + "/go";
    QJsonObject const notify{{"send", QJsonObject{{"type", "service"}, {"command", "get_stream_info"}}}};
    setPushPlan(
        QJsonObject{{"steps", QJsonArray{QJsonObject{{"wait_text", 1}},
                                         QJsonObject{{"wait_file", QString::fromStdString(pagePath(2))}}, notify,
                                         QJsonObject{{"wait_file", QString::fromStdString(go)}}, notify}}});
    script({tokens(kLoginToken, kToken), ingest(Kind::Facebook)});
    service::FacebookRtmpServerInfo service;
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
    service.login(root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser_.pages.size() == 1; }, 15000));
    // The user starts over: without the token of the first answer, the second login is a sign-in again.
    rtmp()->setFacebookToken(QString());
    service.login(root());
    ASSERT_TRUE(waitFor(finished));
    QTest::qWait(500);
    EXPECT_EQ(browser_.pages.size(), 2);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(requests("get_stream_info").size(), 1u);

    {
        // Deleted while it waits for the next notification.
        rtmp()->setFacebookToken(QString());
        auto doomed = std::make_unique<service::FacebookRtmpServerInfo>();
        doomed->login(root());
        ASSERT_TRUE(QTest::qWaitFor([&] { return browser_.pages.size() == 3; }, 15000));
    }
    {
        // Deleted with its lookup on the way to the web API.
        rtmp()->setTwitchToken(kToken);
        QJsonObject slow = ingest(Kind::Twitch);
        slow.insert("delay", 0.3);
        script({slow});
        auto doomed = std::make_unique<service::TwitchRtmpServerInfo>();
        doomed->login(root());
    }
    std::ofstream(go) << "1";
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests("get_stream_info").size() == 2; }, 15000));
    QTest::qWait(800);
    EXPECT_EQ(requests("get_stream_info").size(), 2u);
    EXPECT_EQ(finished.count(), 1);
}

// The Facebook and Twitch lookups ask for what their stream settings describe.
TEST_F(ServiceTest, TheFacebookAndTwitchLookupsSendTheirStreamSettings)
{
    namespace facebook = core::network::web::api::facebook;
    auto* const fb = rtmp()->getFacebookSettings();
    fb->setStreamTitle("Launch");
    fb->setStreamDescription("The new release");
    fb->setPrivacy(facebook::Privacy::FriendsOfFriends);
    fb->setCurrentDestination(facebook::StreamDestination{"g-5", "Makers"});
    auto* const tw = rtmp()->getTwitchSettings();
    tw->setTitle("Speedrun");
    tw->setGame("Chess");
    rtmp()->setFacebookToken(kToken);
    rtmp()->setTwitchToken(kToken);

    auto const lookUp = [&](Kind kind) {
        api_.clearRequests();
        script({ingest(kind)});
        auto const service = make(kind);
        QSignalSpy finished(service.get(), &service::BaseRtmpServerInfo::finished);
        service->requestServerInfo(root());
        EXPECT_TRUE(waitFor(finished));
        EXPECT_EQ(service->error().type, Error::None);
        auto const sent = requests("get_stream_info");
        return sent.size() == 1 ? data(sent[0]) : QJsonObject();
    };

    fb->setCurrentDestinationType(facebook::StreamDestinationType::Groups);
    QJsonObject const group = lookUp(Kind::Facebook);
    EXPECT_EQ(group.value("token").toString(), kToken);
    EXPECT_EQ(group.value("streaming_service").toString(), "facebook");
    EXPECT_EQ(group.value("title").toString(), "Launch");
    EXPECT_EQ(group.value("description").toString(), "The new release");
    EXPECT_EQ(group.value("type").toString(), "groups");
    EXPECT_EQ(group.value("page_id").toString(), "g-5");
    EXPECT_FALSE(group.contains("privacy"));

    fb->setCurrentDestinationType(facebook::StreamDestinationType::Timeline);
    QJsonObject const timeline = lookUp(Kind::Facebook);
    EXPECT_EQ(timeline.value("privacy").toString(), "FRIENDS_OF_FRIENDS");
    EXPECT_FALSE(timeline.contains("page_id"));

    QJsonObject const twitch = lookUp(Kind::Twitch);
    EXPECT_EQ(twitch.value("token").toString(), kToken);
    EXPECT_EQ(twitch.value("title").toString(), "Speedrun");
    EXPECT_EQ(twitch.value("game").toString(), "Chess");
    fb->resetToDefault();
    tw->resetToDefault();
}

// The Twitch server chosen in the settings is used while Twitch still lists it; one that is gone is cleared from
// the settings, and the service's default ingest is used.
TEST_F(ServiceTest, TwitchUsesTheChosenServerOnlyWhileTheListHasIt)
{
    struct Case
    {
        char const* what;
        QString chosenName;
        QString chosenUrl;
        QString url;        // of the entry
        QString storedName; // in the settings afterwards
    };
    std::vector<Case> const cases = {
        {"listed", "Amsterdam", kAmsterdamUrl, kAmsterdamUrl, "Amsterdam"},
        // The list's name for the address is what counts, not the name stored with it.
        {"listed under another name", "Old name", kFrankfurtUrl, kFrankfurtUrl, "Old name"},
        {"gone from the list", "Oslo", "rtmp://osl.twitch.test/app", kTwitchUrl, ""},
        {"none chosen", "", "", kTwitchUrl, ""},
    };
    script({ingest(Kind::Twitch)});
    rtmp()->setTwitchToken(kToken);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        rtmp()->getTwitchSettings()->setServer(c.chosenName, c.chosenUrl);
        service::TwitchRtmpServerInfo service;
        QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
        service.requestServerInfo(root());
        ASSERT_TRUE(waitFor(finished));
        EXPECT_EQ(service.error().type, Error::None);
        EXPECT_EQ(service.serverInfo().url, c.url);
        EXPECT_EQ(service.serverInfo().streamKey, kKey);
        EXPECT_EQ(rtmp()->getTwitchSettings()->getServerName(), c.storedName);
        EXPECT_EQ(rtmp()->getTwitchSettings()->getServerUrl(), c.storedName.isEmpty() ? QString() : c.chosenUrl);
        QMap<QString, QString> const list{{"Frankfurt", kFrankfurtUrl}, {"Amsterdam", kAmsterdamUrl}};
        EXPECT_EQ(service.serverList(), list);
        ASSERT_TRUE(service.specificData().isTwitch());
        EXPECT_EQ(service.specificData().twitchServerList(), list);
    }
}

// The YouTube lookup asks for the broadcast the settings describe; low latency only below 4K.
TEST_F(ServiceTest, TheYoutubeLookupSendsTheStreamSettingsAndNoLowLatencyAt4K)
{
    for (auto const& [a, b, allowed] : std::vector<std::tuple<int, int, bool>>{
             {3839, 2159, true}, {3840, 2159, false}, {3839, 2160, false}, {1920, 1080, true}, {2160, 3840, false}})
        EXPECT_EQ(service::YoutubeRtmpServerInfo::allowsLowLatency(QSize(a, b)), allowed) << a << "x" << b;

    auto* const youtube = rtmp()->getYoutubeSettings();
    youtube->setTitle("Morning show");
    youtube->setDescription("Live from the studio");
    youtube->setPrivacy(core::network::web::api::YoutubePrivacy::Unlisted);
    youtube->setMadeForKids(core::network::web::api::YoutubeMadeForKids::NotMadeForKids);
    youtube->setVideoCategoryId("22");
    youtube->setLowLatency(true);
    youtube->setEnableDVR(true);
    youtube->setAllowEmbedding(false);
    script({ingest(Kind::Youtube)});
    rtmp()->setYoutubeToken(kToken);
    service::YoutubeRtmpServerInfo service(root());
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);

    auto* const video = root()->videoCore();
    for (auto const type : {core::video::resolution::Type::P1080, core::video::resolution::Type::P2160_4K}) {
        QSize const size = core::video::resolution::size(type);
        ASSERT_TRUE(video->setResolutionType(type));
        ASSERT_TRUE(QTest::qWaitFor([&] { return video->frameSize() == size; }, 10000));
        int const before = finished.count();
        service.requestServerInfo(root());
        ASSERT_TRUE(waitFor(finished, before + 1));
        EXPECT_EQ(service.error().type, Error::None);
    }
    auto const lookups = requests("get_stream_info");
    ASSERT_EQ(lookups.size(), 2u);
    QJsonObject const sent = data(lookups[0]);
    EXPECT_EQ(sent.value("token").toString(), kToken);
    EXPECT_EQ(sent.value("streaming_service").toString(), "youtube");
    EXPECT_EQ(sent.value("title").toString(), "Morning show");
    EXPECT_EQ(sent.value("description").toString(), "Live from the studio");
    EXPECT_EQ(sent.value("privacy").toString(), "unlisted");
    EXPECT_EQ(sent.value("made_for_kids"), QJsonValue(false));
    EXPECT_EQ(sent.value("category").toString(), "22");
    EXPECT_EQ(sent.value("low_latency"), QJsonValue(true));
    EXPECT_EQ(sent.value("enable_dvr"), QJsonValue(true));
    EXPECT_EQ(sent.value("allow_embedding"), QJsonValue(false));
    EXPECT_EQ(data(lookups[1]).value("low_latency"), QJsonValue(false));
    youtube->resetToDefault();
}

// The low-latency choice follows the frame size of the host that runs the lookup, whatever the engine renders.
TEST_F(ServiceTest, TheYoutubeLookupTakesTheFrameSizeFromItsHost)
{
    rtmp()->getYoutubeSettings()->setLowLatency(true);
    script({ingest(Kind::Youtube)});
    rtmp()->setYoutubeToken(kToken);
    service::YoutubeRtmpServerInfo service(root());
    QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);

    for (QSize const size : {QSize(1920, 1080), QSize(3840, 2160)}) {
        TestHost host(root(), size);
        int const before = finished.count();
        service.requestServerInfo(&host);
        ASSERT_TRUE(waitFor(finished, before + 1));
        EXPECT_EQ(service.error().type, Error::None);
    }
    auto const lookups = requests("get_stream_info");
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(data(lookups[0]).value("low_latency"), QJsonValue(true));
    EXPECT_EQ(data(lookups[1]).value("low_latency"), QJsonValue(false));
    rtmp()->getYoutubeSettings()->resetToDefault();
}

// After a successful lookup the thumbnail goes up, as its bytes, to the address the web API names, when the file
// holds a whole JPEG or PNG picture of at most 2 MiB at that moment; any other file (also one that changed after it
// was chosen) is logged, without the token, and nothing is uploaded.
TEST_F(ServiceTest, TheYoutubeThumbnailIsUploadedAfterTheLookupAndItsFailuresOnlyLog)
{
    test_support::TempFolder files;
    QString const folder = QString::fromStdString(files.str());
    auto readAll = [](QString const& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    auto writeBytes = [](QString const& path, QByteArray const& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    QString const png = folder + "/thumb.png";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png, "PNG"));
    QString const jpeg = folder + "/thumb.jpg";
    ASSERT_TRUE(image.save(jpeg, "JPEG"));
    QString const bmp = folder + "/thumb.bmp";
    ASSERT_TRUE(image.save(bmp, "BMP"));
    QString const limit = folder + "/limit.png";
    ASSERT_TRUE(test_support::writePaddedPng(limit, 2097152));
    QString const over = folder + "/over.png";
    ASSERT_TRUE(test_support::writePaddedPng(over, 2097153));
    QString const huge = folder + "/huge.png";
    ASSERT_TRUE(test_support::writeDeclaredPng(huge, 30000, 30000));
    QString const empty = folder + "/empty.png";
    ASSERT_TRUE(writeBytes(empty, QByteArray()));
    QString const cut = folder + "/cut.png";
    // The end of its pixel data and its end chunk cut off.
    ASSERT_TRUE(writeBytes(cut, readAll(png).chopped(16)));
    QString const changed = folder + "/changed.png";
    QString const directory = folder + "/folder.png";
    ASSERT_TRUE(QDir().mkdir(directory));

    struct Case
    {
        char const* what;
        QString thumbnail;
        QString videoId;
        // Written over the file after it was chosen, before the lookup.
        QByteArray replacement;
        bool uploaded;
        char const* contentType;
        char const* line;
    };
    std::vector<Case> const cases = {
        {"a PNG picture", png, "vid-77", {}, true, "image/png", "Video thumbnail uploaded"},
        {"a JPEG picture", jpeg, "vid-77", {}, true, "image/jpeg", "Video thumbnail uploaded"},
        {"a PNG of exactly 2 MiB", limit, "vid-77", {}, true, "image/png", "Video thumbnail uploaded"},
        {"a PNG one byte over 2 MiB", over, "vid-77", {}, false, nullptr, "it is larger than 2097152 bytes"},
        {"a missing file", png + ".gone", "vid-77", {}, false, nullptr, "it does not exist"},
        {"an empty file", empty, "vid-77", {}, false, nullptr, "it is empty"},
        {"a folder", directory, "vid-77", {}, false, nullptr, "it is not a plain file"},
        {"a BMP picture", bmp, "vid-77", {}, false, nullptr, "it is no JPEG or PNG picture"},
        {"a cut PNG", cut, "vid-77", {}, false, nullptr, "it can not be decoded"},
        {"a PNG declaring 30000x30000", huge, "vid-77", {}, false, nullptr, "30000x30000 is not one of a thumbnail"},
        {"a PNG changed into text after it was chosen", changed, "vid-77", "not a picture", false, nullptr,
         "it is no JPEG or PNG picture"},
        {"no video id", png, "", {}, false, nullptr, "Stream video id is empty"},
        {"no thumbnail", "", "vid-77", {}, false, nullptr, nullptr},
    };
    rtmp()->setYoutubeToken(kToken);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        api_.clearRequests();
        script(
            {answer("get_stream_info",
                    QJsonObject{{"stream_url", kYoutubeUrl}, {"stream_key", kKey}, {"stream_video_id", c.videoId}})});
        if (c.thumbnail == changed) {
            ASSERT_TRUE(writeBytes(changed, readAll(png)));
        }
        rtmp()->getYoutubeSettings()->setThumbnailFilename(c.thumbnail);
        if (!c.replacement.isEmpty()) {
            ASSERT_TRUE(writeBytes(c.thumbnail, c.replacement));
        }
        QByteArray const bytes = readAll(c.thumbnail);
        service::YoutubeRtmpServerInfo service(root());
        QSignalSpy finished(&service, &service::BaseRtmpServerInfo::finished);
        std::string const log = test_support::textLoggedBy([&] {
            service.requestServerInfo(root());
            ASSERT_TRUE(waitFor(finished));
            if (c.uploaded) {
                ASSERT_TRUE(api_.waitForRequests(2));
            }
            // The web client lets a command go only after its answer was handled: by then the upload's answer is
            // logged, and an upload that should not have been made has reached the stand-in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return root()->webClient()->queue()->isEmpty(); }, 15000));
            // Nothing more comes after that.
            QTest::qWait(300);
        });
        EXPECT_EQ(service.error().type, Error::None);
        EXPECT_EQ(finished.count(), 1);
        auto const all = api_.requests();
        std::vector<test_support::WebApiRequest> uploads;
        for (auto const& request : all) {
            if (request.path.startsWith("/upload/"))
                uploads.push_back(request);
        }
        ASSERT_EQ(uploads.size(), c.uploaded ? 1u : 0u);
        if (c.uploaded) {
            EXPECT_EQ(uploads[0].path, "/upload/youtube/thumbnail/token/" + kToken + "/video_id/vid-77");
            EXPECT_EQ(uploads[0].body, bytes);
            EXPECT_EQ(uploads[0].contentType, c.contentType);
        }
        if (c.line) {
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        }
        if (!c.uploaded && c.line && !c.videoId.isEmpty()) {
            EXPECT_NE(log.find("Unable to read youtube thumbnail image: "), std::string::npos) << log;
        }
        // The upload's address carries the token; the log never does.
        EXPECT_EQ(log.find(kToken.toStdString()), std::string::npos) << log;
    }
}

TEST_F(ServiceTest, YoutubeCategoriesAreKeptOnlyFromASuccessfulAnswer)
{
    rtmp()->setYoutubeToken(kToken);
    service::YoutubeRtmpServerInfo service(root());
    QSignalSpy complete(&service, &service::YoutubeRtmpServerInfo::videoCategoriesRequestComplete);
    script({answer("get_video_categories_from_youtube",
                   QJsonObject{{"video_categories", QJsonArray{QJsonObject{{"id", "10"}, {"name", "Music"}},
                                                               QJsonObject{{"id", "22"}, {"name", "People"}}}}})});
    service.requestVideoCategories();
    ASSERT_TRUE(waitFor(complete));
    EXPECT_TRUE(complete.at(0).at(0).toBool());
    QMap<QString, QString> const categories{{"10", "Music"}, {"22", "People"}};
    EXPECT_EQ(service.videoCategories(), categories);
    auto const asked = requests("get_video_categories_from_youtube");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(data(asked[0]).value("token").toString(), kToken);

    script({failure("get_video_categories_from_youtube", "access_denied")});
    std::string const log = test_support::textLoggedBy([&] {
        service.requestVideoCategories();
        ASSERT_TRUE(waitFor(complete, 2));
    });
    EXPECT_FALSE(complete.at(1).at(0).toBool());
    EXPECT_EQ(service.videoCategories(), categories);
    EXPECT_NE(log.find("Can't get video categories: 2"), std::string::npos) << log;

    // Answers that bring no category keep the list too, each with its log line.
    QString const command = "get_video_categories_from_youtube";
    auto success = [&](QJsonValue const& data) { return answer(command, data); };
    struct Case
    {
        char const* what;
        QJsonObject rule;
    };
    std::vector<Case> const cases = {
        {"status 500", QJsonObject{{"command", command}, {"status", 500}, {"text", "{}"}}},
        {"not JSON", QJsonObject{{"command", command}, {"text", "categories, please"}}},
        {"a reset connection", QJsonObject{{"command", command}, {"reset", true}}},
        {"64 MiB", QJsonObject{{"command", command}, {"size", 64 << 20}}},
        {"categories as an object", success(QJsonObject{{"video_categories", QJsonObject{{"10", "Music"}}}})},
        {"categories of other types",
         success(QJsonObject{{"video_categories", QJsonArray{1, QJsonValue(), QJsonObject{}, "x"}}})},
        {"categories without a name or an id, or the id of none",
         success(QJsonObject{{"video_categories", QJsonArray{QJsonObject{{"id", "7"}}, QJsonObject{{"name", "Pets"}},
                                                             QJsonObject{{"id", "-1"}, {"name", "None"}}}}})},
        {"the data as an array", success(QJsonArray{"video_categories"})},
    };
    int answers = 2;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        script({c.rule});
        std::string const hostile = test_support::textLoggedBy([&] {
            service.requestVideoCategories();
            ASSERT_TRUE(waitFor(complete, ++answers));
        });
        EXPECT_FALSE(complete.at(answers - 1).at(0).toBool());
        EXPECT_EQ(service.videoCategories(), categories);
        EXPECT_NE(hostile.find("Can't get video categories: "), std::string::npos) << hostile;
        EXPECT_EQ(hostile.find(kToken.toStdString()), std::string::npos) << hostile;
    }

    // Usable entries of a mixed answer replace the list; the others are left out.
    script({success(QJsonObject{
        {"video_categories", QJsonArray{QJsonObject{{"id", "20"}, {"name", "Gaming"}}, 5, QJsonObject{{"id", "8"}},
                                        QJsonObject{{"id", "-1"}, {"name", "None"}}}}})});
    service.requestVideoCategories();
    ASSERT_TRUE(waitFor(complete, ++answers));
    EXPECT_TRUE(complete.at(answers - 1).at(0).toBool());
    EXPECT_EQ(service.videoCategories(), (QMap<QString, QString>{{"20", "Gaming"}}));
}

// Forgetting the token: YouTube and Facebook always say so twice (the settings' change, then their own); Twitch
// with no token does nothing at all. Every object of a service follows a token another one stores.
TEST_F(ServiceTest, ClearingTheTokenSignalsAsEachServiceDoesAndObjectsStayInStep)
{
    struct Case
    {
        Kind kind;
        bool held;
        int signalCount;
    };
    for (Case const c : {Case{Kind::Youtube, false, 2}, Case{Kind::Youtube, true, 2}, Case{Kind::Facebook, false, 2},
                         Case{Kind::Facebook, true, 2}, Case{Kind::Twitch, false, 0}, Case{Kind::Twitch, true, 2}}) {
        ServiceCase const& s = serviceCase(c.kind);
        SCOPED_TRACE(std::string(s.name) + (c.held ? " with a token" : " without a token"));
        (rtmp()->*s.setToken)(c.held ? kToken : QString());
        auto const service = make(c.kind);
        auto const other = make(c.kind);
        QSignalSpy changed(service.get(), &service::BaseRtmpServerInfo::tokenChanged);
        QSignalSpy otherChanged(other.get(), &service::BaseRtmpServerInfo::tokenChanged);
        service->clearToken();
        EXPECT_EQ(changed.count(), c.signalCount);
        EXPECT_FALSE(service->hasToken());
        EXPECT_FALSE(other->hasToken());
        EXPECT_EQ((rtmp()->*s.token)(), QString());

        (rtmp()->*s.setToken)(kToken);
        EXPECT_TRUE(service->hasToken());
        EXPECT_TRUE(other->hasToken());
        EXPECT_GE(otherChanged.count(), 1);
        (rtmp()->*s.setToken)(QString());
    }
}

} // namespace
} // namespace service_test
