#include "tests/libcore/network/p2p/rendezvous_server.h"

#include "tests/support/http_servers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace test_support {

RendezvousServer::RendezvousServer(std::string const& certificate, std::string const& key)
    : server_(std::make_unique<PythonServer>("rendezvous_server.py", PythonServer::tlsArguments(certificate, key))),
      tls_(!certificate.empty())
{}

RendezvousServer::~RendezvousServer() = default;

int RendezvousServer::port() const
{
    return server_->port();
}

QString RendezvousServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2/rendezvous").arg(tls_ ? "wss" : "ws").arg(port());
}

void RendezvousServer::act(QString const& device, QJsonArray const& actions)
{
    // Written beside the outbox and renamed in, so the server never reads half an order.
    QString const folder = QString::fromStdString(server_->folder().string());
    QString const name = QStringLiteral("%1").arg(++orders_, 6, 10, QLatin1Char('0')) + QStringLiteral(".json");
    QString const temporary = folder + QStringLiteral("/.order-") + name;
    QJsonObject order{{QStringLiteral("actions"), actions}};
    if (!device.isEmpty())
        order.insert(QStringLiteral("device"), device);
    QFile file(temporary);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(order).toJson());
    file.close();
    QDir().mkpath(folder + QStringLiteral("/outbox"));
    QFile::rename(temporary, folder + QStringLiteral("/outbox/") + name);
}

void RendezvousServer::tellDepartures()
{
    QFile file(QString::fromStdString((server_->folder() / "tell_departures").string()));
    file.open(QIODevice::WriteOnly);
}

std::vector<RendezvousEvent> RendezvousServer::events() const
{
    std::vector<RendezvousEvent> result;
    QFile file(QString::fromStdString((server_->folder() / "events.jsonl").string()));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    for (QByteArray const& line : file.readAll().split('\n')) {
        QJsonObject const object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty())
            continue;
        result.push_back({object.value(QStringLiteral("conn")).toInt(),
                          object.value(QStringLiteral("device")).toString(),
                          object.value(QStringLiteral("kind")).toString(), object});
    }
    return result;
}

std::vector<RendezvousEvent> RendezvousServer::frames(int conn) const
{
    std::vector<RendezvousEvent> result;
    for (RendezvousEvent const& event : events()) {
        if ((event.kind == QLatin1String("binary") || event.kind == QLatin1String("text")) &&
            (conn == 0 || event.conn == conn))
            result.push_back(event);
    }
    return result;
}

bool RendezvousServer::waitFor(std::function<bool(std::vector<RendezvousEvent> const&)> const& condition,
                               int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    while (!condition(events())) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace test_support
