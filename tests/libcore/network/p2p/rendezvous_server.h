#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class PythonServer;

// One thing the rendezvous stand-in saw (see tests/support/rendezvous_server.py).
struct RendezvousEvent
{
    int conn = 0;
    QString device;
    QString kind; // "handshake", "binary", "text", "closed"
    QJsonObject fields;
    // The JSON object of a frame the client sent (empty when it was none).
    QJsonObject json() const { return fields.value(QStringLiteral("json")).toObject(); }
    QString raw() const { return fields.value(QStringLiteral("raw")).toString(); }
    QString commandType() const { return json().value(QStringLiteral("command_type")).toString(); }
    int code() const { return fields.value(QStringLiteral("code")).toInt(); }
};

// tests/support/rendezvous_server.py on 127.0.0.1 for the object's life: it joins two devices on a channel and
// relays their messages, records every frame it got, and acts on a device's connection when told to.
class RendezvousServer
{
public:
    // With a certificate and key (PEM files) it speaks wss://.
    RendezvousServer(std::string const& certificate = {}, std::string const& key = {});
    ~RendezvousServer();
    RendezvousServer(RendezvousServer const&) = delete;
    RendezvousServer& operator=(RendezvousServer const&) = delete;

    int port() const;
    // "ws://127.0.0.1:<port>/rendezvous" (wss:// with a certificate).
    QString url() const;

    // Runs the actions on the connection of the device (the newest connection for an empty id), now.
    void act(QString const& device, QJsonArray const& actions);
    // From now on a device whose socket ends without a word is reported to the other one as "network_problems", as
    // the real service reports a device that died.
    void tellDepartures();

    std::vector<RendezvousEvent> events() const;
    // The frames the client sent (binary and text), of one connection or all (0).
    std::vector<RendezvousEvent> frames(int conn = 0) const;
    // Runs the Qt event loop until the events satisfy the condition; false after the time.
    bool waitFor(std::function<bool(std::vector<RendezvousEvent> const&)> const& condition,
                 int timeoutMs = 10000) const;

private:
    std::unique_ptr<PythonServer> server_;
    bool tls_ = false;
    int orders_ = 0;
};

} // namespace test_support
