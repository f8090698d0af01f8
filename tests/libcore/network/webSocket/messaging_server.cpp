#include "tests/libcore/network/webSocket/messaging_server.h"

#include "tests/support/http_servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>

namespace test_support {

MessagingServer::MessagingServer(std::string const& certificate, std::string const& key)
    : server_(std::make_unique<PythonServer>("messaging_server.py", PythonServer::tlsArguments(certificate, key))),
      tls_(!certificate.empty())
{}

MessagingServer::~MessagingServer() = default;

int MessagingServer::port() const
{
    return server_->port();
}

QString MessagingServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/socket").arg(tls_ ? "wss" : "ws").arg(port());
}

void MessagingServer::setScript(QJsonArray const& rules)
{
    QSaveFile file(QString::fromStdString((server_->folder() / "script.json").string()));
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(rules).toJson());
    file.commit();
}

QString MessagingServer::outbox() const
{
    return QString::fromStdString(server_->folder().string()) + QStringLiteral("/outbox");
}

void MessagingServer::act(QJsonArray const& actions)
{
    // Written beside the outbox and renamed in, so the server never reads half an order.
    QString const folder = QString::fromStdString(server_->folder().string());
    QString const name = QStringLiteral("%1").arg(++orders_, 6, 10, QLatin1Char('0')) + QStringLiteral(".json");
    QString const temporary = folder + QStringLiteral("/.order-") + name;
    QFile file(temporary);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("actions"), actions}}).toJson());
    file.close();
    QDir().mkpath(folder + QStringLiteral("/outbox"));
    QFile::rename(temporary, folder + QStringLiteral("/outbox/") + name);
}

std::vector<SocketEvent> MessagingServer::events() const
{
    std::vector<SocketEvent> result;
    QFile file(QString::fromStdString((server_->folder() / "events.jsonl").string()));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (QByteArray const& line : file.readAll().split('\n')) {
        QJsonObject const object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        result.push_back(
            {object.value(QStringLiteral("conn")).toInt(), object.value(QStringLiteral("kind")).toString(), object});
    }
    return result;
}

std::vector<SocketEvent> MessagingServer::events(QString const& kind) const
{
    std::vector<SocketEvent> result;
    for (SocketEvent const& event : events()) {
        if (event.kind == kind)
            result.push_back(event);
    }
    return result;
}

bool MessagingServer::waitFor(std::function<bool(std::vector<SocketEvent> const&)> const& condition,
                              int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (condition(events()))
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

bool MessagingServer::waitForKind(QString const& kind, size_t count, int timeoutMs) const
{
    return waitFor(
        [&](std::vector<SocketEvent> const& all) {
            return size_t(std::count_if(all.begin(), all.end(),
                                        [&](SocketEvent const& e) { return e.kind == kind; })) >= count;
        },
        timeoutMs);
}

} // namespace test_support
