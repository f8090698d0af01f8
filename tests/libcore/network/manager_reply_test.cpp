#include "libcore/network/manager.h"
#include "libcore/network/reply.h"

#include "libcore/misc/identity.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/nginx_log.h"
#include "tests/support/http_servers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using core::network::Manager;
using core::network::Reply;
using test_support::AccessLogEntry;
using test_support::NginxServer;

namespace {

// The chain /c0 -> /c1 -> ... -> /c11, where /c11 answers: from /c1 it takes exactly the most redirects a reply
// follows, from /c0 one more.
std::string redirectChain()
{
    std::string text;
    for (int i = 0; i <= 10; ++i)
        text += "location = /c" + std::to_string(i) + " { return 302 /c" + std::to_string(i + 1) + "; }\n";
    text += "location = /c11 { return 200 \"end of chain\"; }\n";
    return text;
}

class ManagerReply : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        other_ = new NginxServer("location = /post { proxy_pass http://127.0.0.1:@PORT@/__sink; }");
        std::string const otherOrigin = "http://127.0.0.1:" + std::to_string(other_->port());
        server_ = new NginxServer("location = /post { proxy_pass http://127.0.0.1:@PORT@/__sink; }\n"
                                  "location = /form { return 302 /landing.txt; }\n"
                                  "location = /moved { return 307 /post; }\n"
                                  "location = /away { return 307 " +
                                  otherOrigin +
                                  "/post; }\n"
                                  "location = /same { return 302 /post; }\n"
                                  "location = /loop { return 302 /loop; }\n"
                                  "location = /tofile { return 302 file:///etc/hostname; }\n"
                                  "location = /rel/start { absolute_redirect off; return 302 next.txt; }\n" +
                                  redirectChain());
        std::ofstream(server_->root() / "hello.txt") << "hello";
        std::ofstream(server_->root() / "landing.txt") << "landed";
        std::filesystem::create_directories(server_->root() / "rel");
        std::ofstream(server_->root() / "rel" / "next.txt") << "relative ok";
        std::ofstream(server_->root() / "big.bin") << std::string(200000, 'b');
        network_ = new core::settings::Network();
        manager_ = new Manager(network_);
    }
    static void TearDownTestSuite()
    {
        delete manager_;
        delete network_;
        delete server_;
        delete other_;
    }

    // nginx may log a request of an earlier test after that test has ended, so every test marks its requests with
    // a user agent of its own and reads back only the lines that carry it.
    static std::string marker() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    static QNetworkRequest request(std::string const& url, std::string const& agent = marker())
    {
        QNetworkRequest r(QUrl(QString::fromStdString(url)));
        r.setRawHeader("User-Agent", QByteArray::fromStdString(agent));
        return r;
    }
    static std::vector<AccessLogEntry> logOf(NginxServer const& server, size_t atLeast,
                                             std::string const& agent = marker(), int timeoutMs = 3000)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::vector<AccessLogEntry> mine;
            for (auto const& entry : server.accessLog())
                if (entry.userAgent == agent)
                    mine.push_back(entry);
            if (mine.size() >= atLeast || std::chrono::steady_clock::now() > deadline)
                return mine;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Runs the event loop until the reply has finished; fails the test after a few seconds.
    static void waitFinished(Reply& reply, QSignalSpy& finished)
    {
        if (finished.count() == 0) {
            ASSERT_TRUE(finished.wait(5000)) << "the reply did not finish";
        }
        QCoreApplication::processEvents();
    }

    static NginxServer* server_;
    static NginxServer* other_;
    static core::settings::Network* network_;
    static Manager* manager_;
};

NginxServer* ManagerReply::server_ = nullptr;
NginxServer* ManagerReply::other_ = nullptr;
core::settings::Network* ManagerReply::network_ = nullptr;
Manager* ManagerReply::manager_ = nullptr;

TEST_F(ManagerReply, GetLoadsTheBodyWithTheCommonUserAgent)
{
    std::unique_ptr<Reply> reply(
        manager_->get(QNetworkRequest(QUrl(QString::fromStdString(server_->url("/hello.txt"))))));
    QSignalSpy finished(reply.get(), &Reply::finished);
    EXPECT_TRUE(reply->isRunning());
    EXPECT_TRUE(reply->loadedData().isEmpty());
    waitFinished(*reply, finished);

    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(reply->isFinished());
    EXPECT_FALSE(reply->isRunning());
    EXPECT_FALSE(reply->isFailed());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->httpCode(), 200);
    EXPECT_EQ(reply->loadedData(), QByteArray("hello"));
    auto const log = logOf(*server_, 1, core::misc::commonUserAgent().toStdString());
    ASSERT_EQ(log.size(), 1u) << "the request did not carry the common user agent";
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].uri, "/hello.txt");
}

TEST_F(ManagerReply, AUserAgentOfTheCallerIsKept)
{
    QNetworkRequest r = request(server_->url("/hello.txt"));
    r.setRawHeader("User-Agent", "caller-agent/1");
    std::unique_ptr<Reply> reply(manager_->get(r));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);
    EXPECT_EQ(logOf(*server_, 1, "caller-agent/1").size(), 1u);
}

TEST_F(ManagerReply, PostSendsTheBody)
{
    QNetworkRequest r = request(server_->url("/post"));
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<Reply> reply(manager_->post(r, "{\"a\":1}"));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_EQ(reply->httpCode(), 200);
    EXPECT_EQ(reply->loadedData(), QByteArray("sunk"));
    auto const log = logOf(*server_, 1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].body, "{\"a\":1}");
    EXPECT_EQ(log[0].contentType, "application/json");
}

TEST_F(ManagerReply, AnHttpErrorIsAFailureWithItsCodeAndPage)
{
    std::unique_ptr<Reply> reply(manager_->get(request(server_->url("/missing.txt"))));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_TRUE(reply->isFailed());
    EXPECT_EQ(reply->error(), QNetworkReply::ContentNotFoundError);
    EXPECT_EQ(reply->httpCode(), 404);
    EXPECT_TRUE(reply->loadedData().contains("404"));
}

TEST_F(ManagerReply, ARedirectedPostOfTheManagerIsSentAgainAsGet)
{
    std::unique_ptr<Reply> reply(manager_->post(request(server_->url("/form")), "name=value"));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(reply->httpCode(), 200);
    EXPECT_EQ(reply->loadedData(), QByteArray("landed"));
    auto const log = logOf(*server_, 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].uri, "/form");
    EXPECT_EQ(log[1].method, "GET");
    EXPECT_EQ(log[1].uri, "/landing.txt");
}

TEST_F(ManagerReply, AReplyBuiltWithABodySendsItAgainAsPost)
{
    QNetworkRequest r = request(server_->url("/moved"));
    r.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    QByteArray const body("kept body");
    Reply reply(manager_->qtManager()->post(r, body), body);
    QSignalSpy finished(&reply, &Reply::finished);
    waitFinished(reply, finished);

    EXPECT_EQ(reply.httpCode(), 200);
    EXPECT_EQ(reply.loadedData(), QByteArray("sunk"));
    auto const log = logOf(*server_, 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].uri, "/moved");
    EXPECT_EQ(log[0].status, 307);
    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].uri, "/post");
    EXPECT_EQ(log[1].body, "kept body");
}

TEST_F(ManagerReply, ARelativeTargetResolvesAgainstTheRedirectedAddress)
{
    std::unique_ptr<Reply> reply(manager_->get(request(server_->url("/rel/start"))));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_EQ(reply->loadedData(), QByteArray("relative ok"));
    auto const log = logOf(*server_, 2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].uri, "/rel/next.txt");
}

// Ten redirects are followed; the eleventh answer is the result, reported once.
TEST_F(ManagerReply, RedirectsStopAtTheLimit)
{
    struct Case
    {
        char const* path;
        int code;
        QByteArray body;
        size_t requests;
        char const* lastUri;
    } const cases[] = {
        {"/c1", 200, "end of chain", 11, "/c11"},
        {"/c0", 302, "", 11, "/c10"},
        {"/loop", 302, "", 11, "/loop"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        std::string const agent = marker() + c.path;
        std::unique_ptr<Reply> reply(manager_->get(request(server_->url(c.path), agent)));
        QSignalSpy finished(reply.get(), &Reply::finished);
        waitFinished(*reply, finished);
        QCoreApplication::processEvents();

        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(reply->httpCode(), c.code);
        EXPECT_FALSE(reply->isFailed());
        if (!c.body.isEmpty()) {
            EXPECT_EQ(reply->loadedData(), c.body);
        }
        auto const log = logOf(*server_, c.requests, agent);
        ASSERT_EQ(log.size(), c.requests);
        EXPECT_EQ(log.back().uri, c.lastUri);
    }
}

// A kept body goes back only to the origin it was meant for; without one the redirect is followed anywhere, but
// the caller's credentials stay with the origin they were meant for.
TEST_F(ManagerReply, ARedirectCarriesBodyAndCredentialsOnlyToTheSameOrigin)
{
    QNetworkRequest r = request(server_->url("/away"));
    r.setRawHeader("Authorization", "Bearer secret");
    QByteArray const body("must stay home");
    {
        Reply reply(manager_->qtManager()->post(r, body), body);
        QSignalSpy finished(&reply, &Reply::finished);
        waitFinished(reply, finished);
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(reply.httpCode(), 307);
        EXPECT_FALSE(reply.isFailed());
        EXPECT_TRUE(logOf(*other_, 1, marker(), 300).empty()) << "the body was carried to another origin";
    }
    {
        std::unique_ptr<Reply> reply(manager_->post(r, body));
        QSignalSpy finished(reply.get(), &Reply::finished);
        waitFinished(*reply, finished);
        EXPECT_EQ(reply->httpCode(), 200);
        auto const log = logOf(*other_, 1);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, "GET");
        EXPECT_TRUE(http_test::absentInLog(log[0].authorization)) << log[0].authorization;
    }
    {
        std::string const agent = marker() + "/same";
        QNetworkRequest same = request(server_->url("/same"), agent);
        same.setRawHeader("Authorization", "Bearer secret");
        Reply reply(manager_->qtManager()->post(same, body), body);
        QSignalSpy finished(&reply, &Reply::finished);
        waitFinished(reply, finished);
        auto const log = logOf(*server_, 2, agent);
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].method, "POST");
        EXPECT_EQ(log[1].uri, "/post");
        EXPECT_EQ(log[1].body, "must stay home");
        EXPECT_EQ(log[1].authorization, "Bearer secret");
    }
}

TEST_F(ManagerReply, ARedirectToAnotherSchemeThanHttpIsNotFollowed)
{
    std::unique_ptr<Reply> reply(manager_->get(request(server_->url("/tofile"))));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(reply->httpCode(), 302);
    EXPECT_TRUE(reply->loadedData().contains("302")) << reply->loadedData().toStdString();
}

// Qt itself would read a local file, a data: address or one of the resources, and speak ftp; none of them may
// be requested, and the refusal is the reply's failure, signalled like any other.
TEST_F(ManagerReply, AnAddressOtherThanHttpIsRefusedBeforeItIsSent)
{
    test_support::TempFolder folder;
    std::ofstream(folder.path() / "secret.txt") << "local secret";
    QUrl const file = QUrl::fromLocalFile(QString::fromStdString((folder.path() / "secret.txt").string()));
    std::string const ftpHost = "127.0.0.1:" + std::to_string(server_->port());
    struct Case
    {
        QUrl url;
        char const* scheme;
    } const cases[] = {
        {file, "file"},
        {QUrl(QStringLiteral("FILE://") + file.path()), "file"},
        {QUrl(QString::fromStdString("ftp://" + ftpHost + "/hello.txt")), "ftp"},
        {QUrl(QStringLiteral("data:text/plain,inline")), "data"},
        {QUrl(QStringLiteral("qrc:/anything")), "qrc"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        for (bool const post : {false, true}) {
            QNetworkRequest const r(c.url);
            std::unique_ptr<Reply> reply(post ? manager_->post(r, "a=1") : manager_->get(r));
            QSignalSpy finished(reply.get(), &Reply::finished);
            waitFinished(*reply, finished);
            EXPECT_EQ(finished.count(), 1) << post;
            EXPECT_TRUE(reply->isFailed()) << post;
            EXPECT_EQ(reply->error(), QNetworkReply::ProtocolUnknownError) << post;
            EXPECT_EQ(reply->httpCode(), -1) << post;
            EXPECT_TRUE(reply->loadedData().isEmpty()) << reply->loadedData().toStdString();
        }

        // The Qt manager refuses on its own, whoever asks it, and says why.
        std::unique_ptr<QNetworkReply> qt(manager_->qtManager()->get(QNetworkRequest(c.url)));
        QSignalSpy errors(qt.get(), &QNetworkReply::errorOccurred);
        QSignalSpy finished(qt.get(), &QNetworkReply::finished);
        EXPECT_EQ(finished.count(), 0) << "the signals wait for the event loop";
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(errors.count(), 1);
        EXPECT_EQ(qt->error(), QNetworkReply::ProtocolUnknownError);
        EXPECT_TRUE(qt->errorString().contains(QLatin1String("only http and https")))
            << qt->errorString().toStdString();
        EXPECT_TRUE(qt->errorString().contains(QLatin1String(c.scheme))) << qt->errorString().toStdString();
        EXPECT_TRUE(qt->readAll().isEmpty());
    }
}

TEST_F(ManagerReply, ProgressIsPassedOnUnchanged)
{
    std::unique_ptr<Reply> reply(manager_->get(request(server_->url("/big.bin"))));
    QSignalSpy progress(reply.get(), &Reply::progressChanged);
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    ASSERT_GE(progress.count(), 1);
    qint64 previous = -1;
    for (auto const& args : progress) {
        qint64 const loaded = args.at(0).toLongLong();
        EXPECT_GE(loaded, previous);
        EXPECT_EQ(args.at(1).toLongLong(), 200000);
        previous = loaded;
    }
    EXPECT_EQ(previous, 200000);
    EXPECT_EQ(reply->loadedData().size(), 200000);
}

TEST_F(ManagerReply, NoHttpAnswerMeansCodeMinusOne)
{
    int const port = test_support::freeLoopbackPort();
    std::unique_ptr<Reply> reply(manager_->get(request("http://127.0.0.1:" + std::to_string(port) + "/")));
    QSignalSpy finished(reply.get(), &Reply::finished);
    waitFinished(*reply, finished);

    EXPECT_TRUE(reply->isFailed());
    EXPECT_EQ(reply->error(), QNetworkReply::ConnectionRefusedError);
    EXPECT_EQ(reply->httpCode(), -1);
    EXPECT_TRUE(reply->loadedData().isEmpty());
}

TEST_F(ManagerReply, AbortEndsTheReplyOnceAsCanceled)
{
    test_support::SilentServer silent;
    std::unique_ptr<Reply> reply(manager_->get(request("http://127.0.0.1:" + std::to_string(silent.port()) + "/")));
    QSignalSpy finished(reply.get(), &Reply::finished);
    EXPECT_FALSE(finished.wait(200)) << "a silent peer cannot have answered";
    EXPECT_TRUE(reply->isRunning());

    reply->abort();
    waitFinished(*reply, finished);
    EXPECT_FALSE(finished.wait(100));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(reply->isFailed());
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(reply->httpCode(), -1);
}

// Qt would still send a POST that was aborted before its transfer began, and end the reply a second time.
TEST_F(ManagerReply, AnAbortRightAfterTheStartEndsTheReplyAtOnce)
{
    for (bool post : {false, true}) {
        SCOPED_TRACE(post ? "POST" : "GET");
        std::unique_ptr<Reply> reply(post ? manager_->post(request(server_->url("/post")), "never sent")
                                          : manager_->get(request(server_->url("/hello.txt"))));
        QSignalSpy finished(reply.get(), &Reply::finished);
        reply->abort();
        EXPECT_EQ(finished.count(), 1) << "an aborted reply ends at once";
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        EXPECT_FALSE(finished.wait(300));
        EXPECT_EQ(finished.count(), 1);
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    }
    for (auto const& entry : logOf(*server_, 0))
        EXPECT_NE(entry.method, "POST") << "the aborted POST reached the server";
}

// Destroying a reply stops its transfer; it may be destroyed from its own finished() or while it runs.
TEST_F(ManagerReply, DestroyingAReplyStopsAndReleasesItsQtReply)
{
    test_support::SilentServer silent;
    QNetworkReply* running =
        manager_->qtManager()->get(request("http://127.0.0.1:" + std::to_string(silent.port()) + "/"));
    QPointer<QNetworkReply> watchRunning(running);
    delete new Reply(running);
    EXPECT_FALSE(running->isRunning());

    QNetworkReply* done = manager_->qtManager()->get(request(server_->url("/hello.txt")));
    QPointer<QNetworkReply> watchDone(done);
    auto* reply = new Reply(done);
    bool deleted = false;
    QObject::connect(reply, &Reply::finished, [&] {
        delete reply;
        deleted = true;
    });
    QSignalSpy destroyed(done, &QObject::destroyed);
    ASSERT_TRUE(destroyed.wait(5000));
    EXPECT_TRUE(deleted);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watchRunning.isNull());
    EXPECT_TRUE(watchDone.isNull());
}

TEST(ReplyConstruction, NeedsAQtReply)
{
    EXPECT_THROW(Reply(nullptr), std::invalid_argument);
    EXPECT_THROW(Reply(nullptr, QByteArray("body")), std::invalid_argument);
    EXPECT_THROW(Manager(nullptr), std::invalid_argument);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
