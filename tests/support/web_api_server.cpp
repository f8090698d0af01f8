/*
 * Drives a Python server process through two files in its folder: script.json, written here, holds
 * the answering rules, and requests.jsonl, read here, holds what arrived. Optionally the object
 * points the web site variable at the server for its lifetime and puts the earlier state back at
 * the end. Nothing is cached from the request log, so each query reads the file afresh.
 */
#include "tests/support/web_api_server.h"

#include "tests/support/http_servers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QThread>

namespace test_support {

namespace {

QByteArray const kSiteVariable = "VZ_WEB_SITE";

QString inFolder(PythonServer const& server, char const* name)
{
    return QString::fromStdString((server.folder() / name).string());
}

} // namespace

QJsonObject WebApiRequest::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString WebApiRequest::command() const
{
    return json().value(QStringLiteral("command")).toObject().value(QStringLiteral("type")).toString();
}

WebApiServer::WebApiServer(bool useAsWebSite) : server_(std::make_unique<PythonServer>("web_api_server.py"))
{
    if (useAsWebSite) {
        site_ = true;
        // Kept apart from the value, because qgetenv() returns an empty array both for an unset
        // variable and for one set to nothing; the destructor must unset the one and restore the
        // other.
        hadPreviousSite_ = qEnvironmentVariableIsSet(kSiteVariable.constData());
        previousSite_ = qgetenv(kSiteVariable.constData());
        qputenv(kSiteVariable.constData(), site().toUtf8());
    }
}

WebApiServer::~WebApiServer()
{
    if (site_) {
        if (hadPreviousSite_)
            qputenv(kSiteVariable.constData(), previousSite_);
        else
            qunsetenv(kSiteVariable.constData());
    }
}

int WebApiServer::port() const
{
    return server_->port();
}

QString WebApiServer::site() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(server_->port());
}

void WebApiServer::setScript(QJsonArray const& rules)
{
    rules_ = rules;
    // Replaced whole, so that the server never reads half a script.
    QSaveFile file(inFolder(*server_, "script.json"));
    // The new rules take effect only at commit(). A failure at any step ends the whole test
    // program, so no test goes on with the rules of an earlier script.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(rules).toJson()) < 0 || !file.commit())
        qFatal("cannot write the web API stand-in's script");
}

void WebApiServer::answer(QString const& command, QJsonObject const& result, int times)
{
    QJsonObject rule{{QStringLiteral("command"), command}, {QStringLiteral("result"), result}};
    // A negative count leaves the key out of the rule; 0 is written as it is.
    if (times >= 0)
        rule.insert(QStringLiteral("times"), times);
    // Two calls of answer() in a row leave just the second rule; to script several commands at
    // once, pass them together to setScript().
    setScript(QJsonArray{rule});
}

void WebApiServer::answerSuccess(QString const& command, QJsonValue const& data, int times)
{
    answer(command, QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}, {QStringLiteral("data"), data}},
           times);
}

std::vector<WebApiRequest> WebApiServer::requests() const
{
    std::vector<WebApiRequest> out;
    QFile file(inFolder(*server_, "requests.jsonl"));
    // No log file counts as no requests, which is also the state clearRequests() leaves.
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (QByteArray const& line : file.readAll().split('\n')) {
        QJsonObject const record = QJsonDocument::fromJson(line).object();
        // Skips the empty piece after the last newline, and a line that does not parse, such as
        // one still being written; a later call reads it again.
        if (record.isEmpty())
            continue;
        WebApiRequest request;
        request.path = record.value(QStringLiteral("path")).toString();
        request.method = record.value(QStringLiteral("method")).toString();
        request.contentType = record.value(QStringLiteral("content_type")).toString();
        request.userAgent = record.value(QStringLiteral("user_agent")).toString();
        request.body = QByteArray::fromBase64(record.value(QStringLiteral("body")).toString().toLatin1());
        request.clientPort = record.value(QStringLiteral("client_port")).toInt();
        request.via = record.value(QStringLiteral("via")).toString();
        out.push_back(request);
    }
    return out;
}

void WebApiServer::clearRequests()
{
    QFile::remove(inFolder(*server_, "requests.jsonl"));
}

bool WebApiServer::waitForRequests(size_t count, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    // The count covers everything in the log, not just what arrives during this call, so a test
    // that waits for new requests clears the log first or adds to the count.
    while (requests().size() < count) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Handling events lets network code on this thread send its requests while the test waits;
        // the short sleep keeps an idle loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

} // namespace test_support
