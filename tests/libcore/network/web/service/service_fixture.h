#pragma once

// What the tests of the streaming services' ingest lookups share: the web API stand-in, which is the web site, with
// the push stand-in's address as its token record; an engine root whose push client connects only when asked to;
// a browser that records the pages it is asked to open and lets the push stand-in send its notification once a
// page is open; and the three services described as one table.

#include "libcore/misc/identity.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/network/web/service/base_rtmp_server_info.h"
#include "libcore/network/web/service/facebook/facebook_rtmp_server_info.h"
#include "libcore/network/web/service/i_service_host.h"
#include "libcore/network/web/service/twitch/twitch_rtmp_server_info.h"
#include "libcore/network/web/service/youtube/youtube_rtmp_server_info.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/streaming_facebook.h"
#include "libcore/settings/streaming_twitch.h"
#include "libcore/settings/streaming_youtube.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/engine_root.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/web_api_server.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace service_test {

namespace service = core::network::web::service;
using test_support::WebApiRequest;

enum class Kind
{
    Youtube,
    Facebook,
    Twitch,
};

// One streaming service as the tests see it from outside.
struct ServiceCase
{
    char const* name;
    Kind kind;
    QString id;          // the web API's name of the service
    QString page;        // the path of its sign-in page
    QString pushCommand; // the push stand-in's command that ends its sign-in
    QString guid;
    QString displayName;
    QString (core::settings::Rtmp::*token)() const;
    void (core::settings::Rtmp::*setToken)(QString const&);
};

inline std::vector<ServiceCase> const& services()
{
    using core::settings::Rtmp;
    static std::vector<ServiceCase> const table = {
        {"Youtube", Kind::Youtube, "youtube", "/site/youtubeconnection", "get_stream_info_youtube",
         "{F054BCD7-E5B7-4379-AD06-CACEB2EBB04E}", "Youtube Live Stream", &Rtmp::youtubeToken, &Rtmp::setYoutubeToken},
        {"Facebook", Kind::Facebook, "facebook", "/site/fbconnection", "get_stream_info",
         "{32A75B1B-B78F-483E-A1EB-C9BE841BCD29}", "Facebook Live Stream", &Rtmp::facebookToken,
         &Rtmp::setFacebookToken},
        {"Twitch", Kind::Twitch, "twitch", "/site/twitchconnection", "get_stream_info_twitch",
         "{AAC24F3D-218E-480C-B74C-465FCC20C6E8}", "Twitch live stream", &Rtmp::twitchToken, &Rtmp::setTwitchToken},
    };
    return table;
}

inline void PrintTo(ServiceCase const& c, std::ostream* out)
{
    *out << c.name;
}

inline ServiceCase const& serviceCase(Kind kind)
{
    return services()[size_t(kind)];
}

inline core::settings::Rtmp* rtmp()
{
    return core::settings::globalSettings()->rtmp();
}

// A host of a test's own in place of the engine root: the root's web API and push clients, or none without a
// root, and the frame size the test gives it.
class TestHost : public service::IServiceHost
{
public:
    TestHost(core::Core* root, QSize frameSize) : m_root(root), m_frameSize(frameSize) {}

    core::network::web::api::Client* webClient() override { return m_root ? m_root->webClient() : nullptr; }
    core::network::web::notification::Client* notificationClient() override
    {
        return m_root ? m_root->notificationClient() : nullptr;
    }
    QSize streamFrameSize() const override { return m_frameSize; }

private:
    core::Core* const m_root;
    QSize const m_frameSize;
};

// The level of the first record of a captured log whose text holds `text`; empty when there is none.
inline std::string levelOf(std::string const& log, std::string const& text)
{
    for (test_support::LogRecord const& record : test_support::parseRecords(log)) {
        if (record.text.find(text) != std::string::npos)
            return record.level;
    }
    return {};
}

// The browser: every page the program opens, in order. The n-th page it opens writes the file "opened-<n>" into
// the folder it is given, which the push stand-in's plans wait for.
class Browser : public QObject
{
    Q_OBJECT

public:
    explicit Browser(std::string folder) : folder_(std::move(folder))
    {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    }
    ~Browser() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    QList<QUrl> pages;

public slots:
    void open(QUrl const& url)
    {
        pages << url;
        std::ofstream(folder_ + "/opened-" + std::to_string(pages.size())) << "1";
    }

private:
    std::string folder_;
};

class ServiceTest : public ::testing::Test
{
protected:
    ServiceTest() : browser_(folder_.str())
    {
        // The push client connects only when a sign-in asks it to; its waits between steps are cut short, the
        // limit on each handshake is kept.
        core::network::web::setDelayFilter([](char const* what, int ms) {
            std::string const name(what);
            if (name == "push start")
                return 1 << 30;
            return name == "push handshake" ? ms : std::min(ms, 20);
        });
        // Without a script of the test's own, each sign-in ends with its notification on the first connection.
        setPushPlan(notifyAfterPages(1, Kind::Youtube));
        script({});
        root_ = std::make_unique<test_support::Root>();
        for (ServiceCase const& c : services())
            (rtmp()->*c.setToken)(QString());
        rtmp()->getTwitchSettings()->setServer(QString(), QString());
        rtmp()->getYoutubeSettings()->setThumbnailFilename(QString());
    }
    ~ServiceTest() override
    {
        root_.reset();
        core::network::web::setDelayFilter({});
    }

    core::Core* root() const { return root_->root.get(); }

    std::unique_ptr<service::BaseRtmpServerInfo> make(Kind kind) const
    {
        switch (kind) {
        case Kind::Youtube:
            return std::make_unique<service::YoutubeRtmpServerInfo>(root());
        case Kind::Facebook:
            return std::make_unique<service::FacebookRtmpServerInfo>();
        case Kind::Twitch:
            return std::make_unique<service::TwitchRtmpServerInfo>();
        }
        return nullptr;
    }

    // The test's rules, after the one that gives the push stand-in's address as the token record.
    void script(QJsonArray const& rules)
    {
        QJsonArray all{QJsonObject{{"command", "get_hmac_token"},
                                   {"result", QJsonObject{{"status", "success"},
                                                          {"data", QJsonObject{{"url", push_.url()},
                                                                               {"token", "PUSH-RECORD-5521"},
                                                                               {"exp_time", "2031-01-01T00:00:00Z"},
                                                                               {"uid", "u-1"}}}}}}};
        for (QJsonValue const& rule : rules)
            all.append(rule);
        api_.setScript(all);
    }

    static QJsonObject answer(QString const& command, QJsonValue const& data, int times = -1)
    {
        QJsonObject rule{{"command", command}, {"result", QJsonObject{{"status", "success"}, {"data", data}}}};
        if (times >= 0)
            rule.insert("times", times);
        return rule;
    }
    static QJsonObject failure(QString const& command, QString const& status, QJsonValue const& data = QJsonValue(),
                               int times = -1)
    {
        QJsonObject result{{"status", status}};
        if (!data.isUndefined() && !data.isNull())
            result.insert("data", data);
        QJsonObject rule{{"command", command}, {"result", result}};
        if (times >= 0)
            rule.insert("times", times);
        return rule;
    }
    static QJsonObject tokens(QString const& login, QString const& token, int times = -1)
    {
        return answer("get_streaming_tokens", QJsonObject{{"login_token", login}, {"token", token}}, times);
    }

    // The ingest answer of each service, in the web API's form.
    static QJsonObject ingest(Kind kind, int times = -1)
    {
        switch (kind) {
        case Kind::Youtube:
            return answer("get_stream_info",
                          QJsonObject{{"stream_url", kYoutubeUrl}, {"stream_key", kKey}, {"stream_video_id", "vid-77"}},
                          times);
        case Kind::Facebook:
            return answer("get_stream_info",
                          QJsonObject{{"id", "fb-1"},
                                      {"stream_url", "rtmp://live-api.facebook.test:80/rtmp/FB-PLAIN"},
                                      {"secure_stream_url", kFacebookUrl},
                                      {"stream_secondary_urls", QJsonArray()},
                                      {"secure_stream_secondary_urls", QJsonArray()}},
                          times);
        case Kind::Twitch:
            return answer("get_stream_info",
                          QJsonObject{{"id", "tw-1"},
                                      {"stream_url", kTwitchUrl},
                                      {"stream_key", kKey},
                                      {"list_stream_url",
                                       QJsonArray{QJsonObject{{"name", "Frankfurt"}, {"url", kFrankfurtUrl}},
                                                  QJsonObject{{"name", "Amsterdam"}, {"url", kAmsterdamUrl}}}}},
                          times);
        }
        return {};
    }
    // What the entry of a successful lookup holds as URL and key.
    static QString ingestUrl(Kind kind)
    {
        return kind == Kind::Youtube ? kYoutubeUrl : kind == Kind::Facebook ? kFacebookUrl : kTwitchUrl;
    }
    static QString ingestKey(Kind kind) { return kind == Kind::Facebook ? QString() : kKey; }

    // A push plan that sends the service's notification once the browser opened each of its first `pages`
    // pages.
    QJsonObject notifyAfterPages(int pages, Kind kind) const
    {
        QJsonArray steps{QJsonObject{{"wait_text", 1}}};
        for (int n = 1; n <= pages; ++n) {
            steps.append(QJsonObject{{"wait_file", QString::fromStdString(pagePath(n))}});
            steps.append(
                QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", serviceCase(kind).pushCommand}}}});
        }
        return QJsonObject{{"steps", steps}};
    }
    std::string pagePath(int n) const { return folder_.str() + "/opened-" + std::to_string(n); }
    void setPushPlan(QJsonObject const& plan) { push_.setScript(QJsonObject{{"default", plan}}); }

    std::vector<WebApiRequest> requests(QString const& command) const
    {
        std::vector<WebApiRequest> out;
        for (WebApiRequest const& request : api_.requests()) {
            if (request.command() == command)
                out.push_back(request);
        }
        return out;
    }
    static QJsonObject data(WebApiRequest const& request)
    {
        return request.json().value("command").toObject().value("data").toObject();
    }

    // Waits until the spy holds `count` signals; false after the time.
    static bool waitFor(QSignalSpy& spy, int count = 1, int timeoutMs = 15000)
    {
        return QTest::qWaitFor([&] { return spy.count() >= count; }, timeoutMs);
    }

    static inline QString const kToken = QStringLiteral("SVC-TOKEN-91c4");
    static inline QString const kLoginToken = QStringLiteral("LOGIN-ONCE-3b7e");
    static inline QString const kKey = QStringLiteral("live_key_5f2a9d");
    static inline QString const kYoutubeUrl = QStringLiteral("rtmp://a.rtmp.youtube.test/live2");
    static inline QString const kFacebookUrl =
        QStringLiteral("rtmps://live-api-s.facebook.test:443/rtmp/FB-KEY-88d1?s_bl=1&s_sw=0");
    static inline QString const kTwitchUrl = QStringLiteral("rtmp://live.twitch.test/app");
    static inline QString const kFrankfurtUrl = QStringLiteral("rtmp://fra.twitch.test/app");
    static inline QString const kAmsterdamUrl = QStringLiteral("rtmp://ams.twitch.test/app");

    test_support::TempFolder folder_;
    test_support::WebApiServer api_;
    test_support::PushServer push_;
    Browser browser_;
    std::unique_ptr<test_support::Root> root_;
};

} // namespace service_test
