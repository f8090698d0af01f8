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

// One thing the messaging stand-in saw (see tests/support/messaging_server.py).
struct SocketEvent
{
    int conn = 0;
    QString kind; // "handshake", "open", "text", "binary", "ping", "closed"
    QJsonObject fields;
    QString text() const { return fields.value(QStringLiteral("text")).toString(); }
    int code() const { return fields.value(QStringLiteral("code")).toInt(); }
};

// tests/support/messaging_server.py on 127.0.0.1 for the object's life: a WebSocket peer scripted through its
// folder that records every frame it got.
class MessagingServer
{
public:
    // With a certificate and key (PEM files) it speaks wss://.
    MessagingServer(std::string const& certificate = {}, std::string const& key = {});
    ~MessagingServer();
    MessagingServer(MessagingServer const&) = delete;
    MessagingServer& operator=(MessagingServer const&) = delete;

    int port() const;
    // "ws://127.0.0.1:<port>/socket" (wss:// with a certificate).
    QString url() const;

    // Replaces the whole script.
    void setScript(QJsonArray const& rules);
    // Runs the actions on the newest open connection, now.
    void act(QJsonArray const& actions);
    // The folder whose order files the server runs (what act() writes into), for another stand-in to push through.
    QString outbox() const;

    std::vector<SocketEvent> events() const;
    std::vector<SocketEvent> events(QString const& kind) const;
    // Runs the Qt event loop until the events satisfy the condition; false after the time.
    bool waitFor(std::function<bool(std::vector<SocketEvent> const&)> const& condition, int timeoutMs = 10000) const;
    // Until at least count events of the kind arrived.
    bool waitForKind(QString const& kind, size_t count, int timeoutMs = 10000) const;

private:
    std::unique_ptr<PythonServer> server_;
    bool tls_ = false;
    int orders_ = 0;
};

} // namespace test_support
