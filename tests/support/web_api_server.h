#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

namespace test_support {

class PythonServer;

// One request the web API stand-in received.
struct WebApiRequest
{
    QString path;
    QString method;
    QString contentType;
    QString userAgent;
    QByteArray body; // exactly the bytes sent
    int clientPort = 0; // the port of the connection it came over
    QString via;        // the Via header a proxy on the way added; empty for a request that came direct
    // The body as a JSON object (empty when it is none) and its "command"."type".
    QJsonObject json() const;
    QString command() const;
};

// The web API stand-in of tests/support/web_api_server.py on 127.0.0.1, made the program's web site (through
// the VZ_WEB_SITE override) for the object's life. The rules of setScript() say how it answers (see the script's
// description); each call replaces the whole script. Stopped with the object.
class WebApiServer
{
public:
    // useAsWebSite false leaves the program's web site as it is (for a server that is not the web API).
    explicit WebApiServer(bool useAsWebSite = true);
    ~WebApiServer();
    WebApiServer(WebApiServer const&) = delete;
    WebApiServer& operator=(WebApiServer const&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>".
    QString site() const;

    void setScript(QJsonArray const& rules);
    // Shortcuts for one rule: answer the command word with {"result": result} (every time, or `times` times).
    void answer(QString const& command, QJsonObject const& result, int times = -1);
    // {"status": "success", "data": data}.
    void answerSuccess(QString const& command, QJsonValue const& data, int times = -1);

    // Every request so far, in arrival order.
    std::vector<WebApiRequest> requests() const;
    void clearRequests();
    // Waits (running the Qt event loop) until at least `count` requests arrived; false after the time.
    bool waitForRequests(size_t count, int timeoutMs = 10000) const;

private:
    std::unique_ptr<PythonServer> server_;
    QJsonArray rules_;
    bool site_ = false;
    QByteArray previousSite_;
    bool hadPreviousSite_ = false;
};

} // namespace test_support
