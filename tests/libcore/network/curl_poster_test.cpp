#include "libcore/network/curl_poster.h"

#include "libcore/misc/identity.h"
#include "libcore/network/timeouts.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

VZ_USE_TEST_MAIN(core_application);

using core::network::CurlPoster;
using core::network::CurlTransfer;
using test_support::WebApiServer;

namespace curl_poster_test {

using Headers = QList<QPair<QByteArray, QByteArray>>;

Headers const kJson{{"Content-Type", "application/json"}};

// The stand-in is not made the program's web site: these tests address it directly.
class CurlPosterTest : public ::testing::Test
{
protected:
    CurlPosterTest() : server(false) {}

    QUrl url(QString const& path = QStringLiteral("/api")) const { return QUrl(server.site() + path); }

    // Posts and waits for finished(); the transfer, which counts its finished() signalCounts in `signalCounts`.
    std::unique_ptr<CurlTransfer> run(QUrl const& address, QByteArray const& body, Headers const& headers = kJson,
                                      qint64 limit = -1, int timeoutMs = 15000)
    {
        std::unique_ptr<CurlTransfer> transfer(poster.post(address, body, headers));
        if (limit >= 0)
            transfer->setMaxBodySize(limit);
        // A freed transfer's address may come back for the next one.
        auto* counter = &signalCounts[transfer.get()];
        *counter = 0;
        // Connected after post() returned: a finished() sent from inside post() would never arrive here.
        QObject::connect(transfer.get(), &CurlTransfer::finished, [counter] { ++*counter; });
        EXPECT_TRUE(network_test::spinUntil([&] { return *counter > 0; }, timeoutMs));
        return transfer;
    }

    // After a moment more of the event loop: a second finished() would have come by now.
    void expectOneSignal(CurlTransfer* transfer)
    {
        network_test::spinUntil([] { return false; }, 50);
        EXPECT_EQ(signalCounts[transfer], 1);
    }

    WebApiServer server;
    CurlPoster poster;
    std::map<CurlTransfer*, int> signalCounts;
};

// Every byte value, in a body that is no text.
QByteArray binaryBody(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 256) & 0xff);
    return body;
}

TEST_F(CurlPosterTest, SendsBodyAndHeadersAsRecordedAndReadsTheAnswer)
{
    struct Case
    {
        char const* name;
        QByteArray body;
    };
    Case const cases[] = {
        {"json", R"({"command":{"type":"get_device_list"},"access_token":"T"})"},
        {"empty", QByteArray()},
        {"1,000 bytes", binaryBody(1000)},
        {"1 MiB", binaryBody(1 << 20)},
    };
    QByteArray const answer = R"({"result":{"status":"success","data":"é"}})";
    server.setScript(QJsonArray{QJsonObject{{"text", QString::fromUtf8(answer)}}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        auto transfer = run(url(QStringLiteral("/api/v2?x=1&y=%C3%A9")), c.body);
        EXPECT_TRUE(transfer->isFinished());
        EXPECT_FALSE(transfer->isFailed());
        EXPECT_EQ(transfer->error(), 0);
        EXPECT_EQ(transfer->httpCode(), 200);
        EXPECT_EQ(transfer->loadedData(), answer);
        expectOneSignal(transfer.get());

        auto const requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(requests[0].path, "/api/v2?x=1&y=%C3%A9");
        EXPECT_EQ(requests[0].contentType, "application/json");
        EXPECT_EQ(requests[0].userAgent, core::misc::commonUserAgent());
        EXPECT_EQ(requests[0].body.size(), c.body.size());
        EXPECT_TRUE(requests[0].body == c.body);
    }
}

TEST_F(CurlPosterTest, LargeAnswerArrivesWhole)
{
    server.setScript(QJsonArray{QJsonObject{{"size", 3 << 20}}});
    auto transfer = run(url(), "{}");
    EXPECT_EQ(transfer->error(), 0);
    EXPECT_EQ(transfer->loadedData(), QByteArray(3 << 20, 'x'));
}

// A raw peer that takes in one whole request, writes its bytes to the file of its second argument (whole, by a
// rename) and answers with the bytes of its first: it tells every header as sent, which the stand-in's records
// cannot, and sends answers the stand-in cannot.
char const kRawPeer[] = R"(
import os, socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
first = connection.recv(1 << 20)
received = first
while b"\r\n\r\n" not in received:
    received += connection.recv(1 << 20)
head, _, body = received.partition(b"\r\n\r\n")
length = 0
for line in head.split(b"\r\n"):
    if line.lower().startswith(b"content-length:"):
        length = int(line.split(b":")[1])
while len(body) < length:
    body += connection.recv(1 << 20)
with open(sys.argv[2] + ".tmp", "wb") as f:
    f.write(head + b"\r\n\r\n" + body)
os.replace(sys.argv[2] + ".tmp", sys.argv[2])
connection.sendall(sys.argv[1].encode())
connection.recv(1)
)";

// Runs the raw peer; ends it with the object.
class RawPeer
{
public:
    explicit RawPeer(QString const& answer = QStringLiteral("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"))
    {
        process_.start(QStringLiteral("python3"),
                       {QStringLiteral("-c"), QString::fromLatin1(kRawPeer), answer, folder_.filePath("request")});
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(10000))
            port_ = process_.readLine().trimmed().toInt();
    }
    ~RawPeer()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }
    int port() const { return port_; }
    // The whole request, once the peer wrote it.
    QByteArray request()
    {
        QFile file(folder_.filePath("request"));
        network_test::spinUntil([&] { return file.exists(); }, 10000);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
};

// Whether headers and body leave in one write is a matter of timing, which the bench shows (a body held back
// waiting for an acknowledgement costs tens of milliseconds a post); here, what is sent.
TEST_F(CurlPosterTest, HeadersAndBodyGoOutWithoutExpect)
{
    struct Case
    {
        char const* name;
        QByteArray body;
    };
    // libcurl asks for "100 Continue" above 1 MiB unless told not to.
    Case const cases[] = {{"40,003 bytes", QByteArray(40000, 'b') + "END"}, {"2 MiB", QByteArray(2 << 20, 'c')}};
    Headers const headers{{"Content-Type", "application/json"}, {"X-Request-Kind", "command"}, {"X-Empty", ""}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer;
        ASSERT_GT(peer.port(), 0);
        QElapsedTimer timer;
        timer.start();
        auto transfer = run(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(peer.port())), c.body, headers);
        EXPECT_EQ(transfer->error(), 0);
        EXPECT_EQ(transfer->loadedData(), "ok");
        // Waiting for a "100 Continue" that never comes costs libcurl a second.
        EXPECT_LT(timer.elapsed(), 900);

        QByteArray const request = peer.request();
        int const end = request.indexOf("\r\n\r\n");
        ASSERT_GT(end, 0) << request.left(400).constData();
        QByteArray const head = request.left(end).toLower();
        EXPECT_TRUE(head.startsWith("post /api http/1.1\r\n")) << head.constData();
        EXPECT_TRUE(head.contains("\r\ncontent-type: application/json")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nx-request-kind: command")) << head.constData();
        EXPECT_TRUE(head.contains("\r\nx-empty:")) << head.constData();
        EXPECT_TRUE(head.contains("\r\ncontent-length: " + QByteArray::number(c.body.size()))) << head.constData();
        EXPECT_FALSE(head.contains("expect")) << head.constData();
        EXPECT_TRUE(request.mid(end + 4) == c.body) << "the body arrived changed";
    }
}

// A redirect to the stand-in, whose address a hostile or broken server could name for a body meant for itself.
TEST_F(CurlPosterTest, RedirectsAreNotFollowed)
{
    for (int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        RawPeer peer(QStringLiteral("HTTP/1.1 %1 Moved\r\nLocation: %2\r\nContent-Length: 5\r\n\r\nmoved")
                         .arg(status)
                         .arg(url().toString()));
        ASSERT_GT(peer.port(), 0);
        auto transfer = run(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(peer.port())), "{\"secret\":1}");
        EXPECT_EQ(transfer->error(), CURLE_HTTP_RETURNED_ERROR);
        EXPECT_EQ(transfer->httpCode(), status);
        EXPECT_TRUE(transfer->loadedData().isEmpty());
    }
    network_test::spinUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requests().empty());
}

// A device on the local network is posted to directly, even with a proxy named in the environment; a poster
// not told so takes the proxy, as libcurl does by default. The "proxy" here is a raw peer that answers itself.
TEST_F(CurlPosterTest, BypassedProxyIsNotAsked)
{
    struct Row
    {
        char const* name;
        bool bypass;
        QByteArray answer;
    };
    server.setScript(QJsonArray{QJsonObject{{"text", "direct"}}});
    for (Row const& row : {Row{"environment's proxy", false, "proxied"}, Row{"bypassed", true, "direct"}}) {
        SCOPED_TRACE(row.name);
        RawPeer proxy(QStringLiteral("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied"));
        ASSERT_GT(proxy.port(), 0);
        QByteArray const proxyAddress = "http://127.0.0.1:" + QByteArray::number(proxy.port());
        qputenv("http_proxy", proxyAddress);
        CurlPoster direct;
        if (row.bypass)
            direct.bypassProxy();
        std::unique_ptr<CurlTransfer> transfer(direct.post(url(), "{}", kJson));
        EXPECT_TRUE(network_test::spinUntil([&] { return transfer->isFinished(); }, 15000));
        qunsetenv("http_proxy");
        EXPECT_EQ(transfer->error(), 0) << transfer->errorString().toStdString();
        EXPECT_EQ(transfer->loadedData(), row.answer);
        EXPECT_EQ(server.requests().size(), row.bypass ? 1u : 0u);
    }
}

TEST_F(CurlPosterTest, PostsToOneOriginShareOneKeptAliveConnection)
{
    server.setScript(QJsonArray{QJsonObject{{"path", "/missing"}, {"status", 404}}, QJsonObject{}});
    std::vector<QString> const paths{"/api", "/api", "/missing", "/api", "/api"};
    for (QString const& path : paths)
        run(url(path), "{}");
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), paths.size());
    std::set<int> ports;
    for (auto const& request : requests)
        ports.insert(request.clientPort);
    EXPECT_EQ(ports.size(), 1u) << "a post opened a connection of its own (an error answer included)";
    EXPECT_GT(*ports.begin(), 0);
}

TEST_F(CurlPosterTest, FailuresEndWithAnErrorAndNoBody)
{
    struct Case
    {
        char const* name;
        QJsonObject rule;
        int error;    // -1: any non-zero code
        int httpCode; // -1: none
    };
    Case const cases[] = {
        {"HTTP 500", {{"status", 500}, {"text", "server fault"}}, CURLE_HTTP_RETURNED_ERROR, 500},
        {"HTTP 404", {{"status", 404}, {"text", "no such page"}}, CURLE_HTTP_RETURNED_ERROR, 404},
        {"HTTP 302 is not followed", {{"status", 302}, {"text", "moved"}}, CURLE_HTTP_RETURNED_ERROR, 302},
        {"reset", {{"reset", true}}, -1, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{c.rule});
        auto transfer = run(url(), "{}");
        EXPECT_TRUE(transfer->isFailed());
        if (c.error >= 0)
            EXPECT_EQ(transfer->error(), c.error);
        else
            EXPECT_NE(transfer->error(), 0);
        EXPECT_EQ(transfer->httpCode(), c.httpCode);
        EXPECT_TRUE(transfer->loadedData().isEmpty());
        expectOneSignal(transfer.get());
    }

    // A port that nothing listens on.
    auto refused = run(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(test_support::freeLoopbackPort())), "{}");
    EXPECT_EQ(refused->error(), CURLE_COULDNT_CONNECT);
    EXPECT_EQ(refused->httpCode(), -1);

    // The poster goes on working after all of it.
    server.setScript(QJsonArray{});
    auto after = run(url(), "{}");
    EXPECT_EQ(after->error(), 0);
}

TEST_F(CurlPosterTest, RefusedPostsFailAtOnceWithoutAnythingSent)
{
    QString const port = QString::number(server.port());
    struct Case
    {
        char const* name;
        QUrl url;
        Headers headers;
        int error;
    };
    Case const cases[] = {
        {"file", QUrl(QStringLiteral("file:///etc/passwd")), kJson, CURLE_UNSUPPORTED_PROTOCOL},
        {"ftp", QUrl("ftp://127.0.0.1:" + port + "/api"), kJson, CURLE_UNSUPPORTED_PROTOCOL},
        {"no host", QUrl(QStringLiteral("http:///api")), kJson, CURLE_UNSUPPORTED_PROTOCOL},
        {"empty", QUrl(), kJson, CURLE_UNSUPPORTED_PROTOCOL},
        // A value that would add a header of its own, or end the head early and smuggle a second request in.
        {"line break in a value",
         url(),
         {{"Content-Type", "application/json\r\nX-Injected: 1"}},
         CURLE_BAD_FUNCTION_ARGUMENT},
        {"request smuggled in a value",
         url(),
         {{"X-A", "1\r\n\r\nPOST /api HTTP/1.1\r\nContent-Length: 0"}},
         CURLE_BAD_FUNCTION_ARGUMENT},
        {"colon in a name", url(), {{"X-A: 1", "2"}}, CURLE_BAD_FUNCTION_ARGUMENT},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto transfer = run(c.url, "{}", c.headers, -1, 1000);
        EXPECT_TRUE(transfer->isFailed());
        EXPECT_EQ(transfer->error(), c.error);
        EXPECT_EQ(transfer->httpCode(), -1);
        expectOneSignal(transfer.get());
    }
    network_test::spinUntil([] { return false; }, 200);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlPosterTest, BodyLimitHoldsAtTheByteAndKeepsMemoryFlat)
{
    int const limit = 1 << 20;
    struct Case
    {
        char const* name;
        int size;
        bool fails;
    };
    Case const cases[] = {{"at the limit", limit, false}, {"one byte above", limit + 1, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{QJsonObject{{"size", c.size}}});
        auto transfer = run(url(), "{}", kJson, limit);
        EXPECT_EQ(transfer->isFailed(), c.fails);
        EXPECT_EQ(transfer->error(), c.fails ? CURLE_FILESIZE_EXCEEDED : 0);
        EXPECT_EQ(transfer->loadedData().size(), c.fails ? 0 : c.size);
    }

    // An announcement above the limit ends the transfer on the header, without waiting for any body byte.
    server.setScript(QJsonArray{QJsonObject{{"stall", true}}});
    QElapsedTimer announced;
    announced.start();
    auto refused = run(url(), "{}", kJson, 1000);
    EXPECT_EQ(refused->error(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_LT(announced.elapsed(), 1000);

    // 512 MiB announced: refused on the header, before the body is taken in.
    server.setScript(QJsonArray{QJsonObject{{"size", 512 << 20}}});
    long long const before = test_support::anonymousResidentKiB();
    QElapsedTimer timer;
    timer.start();
    auto huge = run(url(), "{}", kJson, limit);
    EXPECT_EQ(huge->error(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_LT(test_support::anonymousResidentKiB() - before, 8 * 1024);
}

// A peer that answers every request with a chunked body of the given size, announced by no Content-Length.
char const kChunkedPeer[] = R"(
import socket, sys
size = int(sys.argv[1])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print(listener.getsockname()[1], flush=True)
connection, _ = listener.accept()
connection.recv(1 << 20)
try:
    connection.sendall(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
    piece = b"%x\r\n" % 65536 + b"y" * 65536 + b"\r\n"
    while size > 0:
        connection.sendall(piece)
        size -= 65536
    connection.sendall(b"0\r\n\r\n")
    connection.recv(1)
except OSError:
    pass
)";

TEST_F(CurlPosterTest, UnannouncedBodyAboveTheLimitFails)
{
    QProcess peer;
    peer.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kChunkedPeer), "268435456"});
    ASSERT_TRUE(peer.waitForStarted(10000) && peer.waitForReadyRead(10000));
    int const port = peer.readLine().trimmed().toInt();
    long long const before = test_support::anonymousResidentKiB();
    auto transfer = run(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port)), "{}", kJson, 1 << 20);
    EXPECT_EQ(transfer->error(), CURLE_FILESIZE_EXCEEDED);
    EXPECT_TRUE(transfer->loadedData().isEmpty());
    EXPECT_LT(test_support::anonymousResidentKiB() - before, 8 * 1024);
    peer.kill();
    peer.waitForFinished(5000);
}

// The program's time-outs for the test, and the earlier ones back afterwards.
class ShortStall
{
public:
    explicit ShortStall(std::chrono::milliseconds stall) : saved_(core::network::requestTimeouts())
    {
        core::network::setRequestTimeouts({std::chrono::milliseconds(2000), stall});
    }
    ~ShortStall() { core::network::setRequestTimeouts(saved_); }

private:
    core::network::RequestTimeouts saved_;
};

TEST_F(CurlPosterTest, StalledAnswerEndsAndASlowOneGoesOn)
{
    ShortStall const stall(std::chrono::milliseconds(1000));

    server.setScript(QJsonArray{QJsonObject{{"stall", true}}});
    QElapsedTimer timer;
    timer.start();
    auto stalled = run(url(), "{}", kJson, -1, 20000);
    qint64 const elapsed = timer.elapsed();
    EXPECT_EQ(stalled->error(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(stalled->httpCode(), 200); // the headers came, the body never did
    EXPECT_TRUE(stalled->loadedData().isEmpty());
    EXPECT_GE(elapsed, 900);
    // libcurl's low-speed check averages the speed over about five seconds, and the request's own bytes count in
    // it: the stall limit plus that window, with room for a loaded machine.
    EXPECT_LT(elapsed, 9000);

    // A byte every 0.3 s moves, however long the whole answer takes.
    server.setScript(QJsonArray{QJsonObject{{"trickle", QJsonArray{8, 0.3}}}});
    auto slow = run(url(), "{}", kJson, -1, 20000);
    EXPECT_EQ(slow->error(), 0);
    EXPECT_EQ(slow->loadedData(), QByteArray(8, 'x'));
}

TEST_F(CurlPosterTest, AbortAndDestructionEndATransferMidWay)
{
    server.setScript(QJsonArray{QJsonObject{{"delay", 1.0}}});

    // Abort: the failure comes queued, once.
    {
        std::unique_ptr<CurlTransfer> transfer(poster.post(url(), "{}", kJson));
        QSignalSpy spy(transfer.get(), &CurlTransfer::finished);
        ASSERT_TRUE(server.waitForRequests(1));
        transfer->abort();
        EXPECT_TRUE(transfer->isFailed());
        EXPECT_EQ(transfer->error(), CURLE_ABORTED_BY_CALLBACK);
        EXPECT_EQ(spy.count(), 0) << "finished() came from inside abort()";
        EXPECT_TRUE(network_test::spinUntil([&] { return spy.count() > 0; }));
        transfer->abort();
        network_test::spinUntil([] { return false; }, 1500);
        EXPECT_EQ(spy.count(), 1);
    }

    // Destroyed while the server still works on it: no signal, nothing left running.
    server.clearRequests();
    {
        QPointer<CurlTransfer> transfer(poster.post(url(), "{}", kJson));
        int signalled = 0;
        QObject::connect(transfer.data(), &CurlTransfer::finished, [&] { ++signalled; });
        ASSERT_TRUE(server.waitForRequests(1));
        delete transfer.data();
        network_test::spinUntil([] { return false; }, 1500);
        EXPECT_EQ(signalled, 0);
    }

    // Destroyed from its own slot, also while a large answer is still coming in for another one.
    server.setScript(QJsonArray{QJsonObject{{"path", "/big"}, {"size", 8 << 20}}, QJsonObject{}});
    {
        int deleted = 0;
        for (QString const& path : {QStringLiteral("/api"), QStringLiteral("/big")}) {
            CurlTransfer* transfer = poster.post(url(path), "{}", kJson);
            QObject::connect(transfer, &CurlTransfer::finished, [transfer, &deleted] {
                EXPECT_EQ(transfer->error(), 0);
                delete transfer;
                ++deleted;
            });
        }
        EXPECT_TRUE(network_test::spinUntil([&] { return deleted == 2; }, 15000));
    }

    // The poster itself goes first: its transfers fail, and say so.
    server.setScript(QJsonArray{QJsonObject{{"delay", 1.0}}});
    server.clearRequests();
    {
        auto owner = std::make_unique<CurlPoster>();
        std::unique_ptr<CurlTransfer> transfer(owner->post(url(), "{}", kJson));
        QSignalSpy spy(transfer.get(), &CurlTransfer::finished);
        ASSERT_TRUE(server.waitForRequests(1));
        owner.reset();
        EXPECT_TRUE(transfer->isFailed());
        EXPECT_TRUE(network_test::spinUntil([&] { return spy.count() > 0; }));
        transfer->abort();
    }

    // The poster destroyed from the slot of one of its transfers, with another still running.
    server.setScript(QJsonArray{QJsonObject{{"path", "/slow"}, {"delay", 1.0}}, QJsonObject{}});
    {
        auto owner = std::make_unique<CurlPoster>();
        std::unique_ptr<CurlTransfer> slow(owner->post(url(QStringLiteral("/slow")), "{}", kJson));
        std::unique_ptr<CurlTransfer> quick(owner->post(url(), "{}", kJson));
        QSignalSpy slowSpy(slow.get(), &CurlTransfer::finished);
        QObject::connect(quick.get(), &CurlTransfer::finished, [&owner] { owner.reset(); });
        EXPECT_TRUE(network_test::spinUntil([&] { return !owner; }));
        EXPECT_EQ(quick->error(), 0);
        EXPECT_TRUE(network_test::spinUntil([&] { return slowSpy.count() > 0; }));
        EXPECT_EQ(slow->error(), CURLE_ABORTED_BY_CALLBACK);
        network_test::spinUntil([] { return false; }, 100);
    }

    // And the poster of the fixture still posts.
    server.setScript(QJsonArray{});
    EXPECT_EQ(run(url(), "{}")->error(), 0);
}

TEST_F(CurlPosterTest, TwoPostersWithSeveralTransfersAtOnce)
{
    // Each path answers with its own text after a pause, so that the transfers overlap.
    int const perPoster = 4;
    QJsonArray rules;
    for (int i = 0; i < 2 * perPoster; ++i) {
        QString const path = QStringLiteral("/api/%1").arg(i);
        rules.append(QJsonObject{{"path", path}, {"delay", 0.8}, {"text", "answer " + QString::number(i)}});
    }
    server.setScript(rules);

    CurlPoster second;
    std::vector<std::unique_ptr<CurlTransfer>> transfers;
    int finished = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 2 * perPoster; ++i) {
        CurlPoster& owner = i % 2 ? second : poster;
        transfers.emplace_back(owner.post(url(QStringLiteral("/api/%1").arg(i)), QByteArray::number(i), kJson));
        QObject::connect(transfers.back().get(), &CurlTransfer::finished, [&finished] { ++finished; });
    }
    ASSERT_TRUE(network_test::spinUntil([&] { return finished == 2 * perPoster; }, 15000));
    // One after another on each poster they would take 3.2 s. Together they take 0.8 s, or a second more when the
    // stand-in's listen backlog (5) drops a connection's first SYN and the kernel sends it again.
    EXPECT_LT(timer.elapsed(), 2600);
    for (int i = 0; i < 2 * perPoster; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(transfers[i]->error(), 0);
        EXPECT_EQ(transfers[i]->loadedData(), "answer " + QByteArray::number(i));
    }
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), size_t(2 * perPoster));
    for (auto const& request : requests)
        EXPECT_EQ(request.body, request.path.mid(5).toUtf8());
}

// Posters on threads of their own, each on its thread's event loop, at the same time: libcurl's shared state and
// the program's settings that every handle reads are reached from all of them.
TEST_F(CurlPosterTest, PostersOnSeveralThreadsAtOnce)
{
    server.setScript(QJsonArray{QJsonObject{{"text", "ok"}}});
    int const threads = 4;
    int const posts = 25;
    QUrl const address = url();
    std::atomic<int> good{0};
    std::vector<std::unique_ptr<QThread>> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back(QThread::create([&good, address, i] {
            CurlPoster own;
            for (int n = 0; n < posts; ++n) {
                std::unique_ptr<CurlTransfer> transfer(own.post(address, QByteArray::number(i * 1000 + n), kJson));
                if (network_test::spinUntil([&] { return transfer->isFinished(); }, 10000) && transfer->error() == 0 &&
                    transfer->loadedData() == "ok")
                    ++good;
            }
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        EXPECT_TRUE(worker->wait(30000));
    EXPECT_EQ(good.load(), threads * posts);
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), size_t(threads * posts));
    std::set<QByteArray> bodies;
    std::set<int> ports;
    for (auto const& request : requests) {
        bodies.insert(request.body);
        ports.insert(request.clientPort);
    }
    EXPECT_EQ(bodies.size(), size_t(threads * posts));
    // Each poster keeps its own connection.
    EXPECT_EQ(ports.size(), size_t(threads));
}

TEST_F(CurlPosterTest, LogNamesTheHostButNeitherPathNorQuery)
{
    server.setScript(QJsonArray{QJsonObject{{"status", 500}}});
    std::string const text = test_support::textLoggedBy([&] {
        run(url(QStringLiteral("/api/SECRET-PATH-TOKEN?token=SECRET-QUERY-TOKEN")), "{}");
        run(QUrl(QStringLiteral("http://127.0.0.1:%1/SECRET-PATH-TOKEN?token=SECRET-QUERY-TOKEN")
                     .arg(test_support::freeLoopbackPort())),
            "{}");
    });
    EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
}

} // namespace curl_poster_test
