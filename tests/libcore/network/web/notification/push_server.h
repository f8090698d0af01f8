#pragma once

// The push-notification stand-in of tests/support/push_server.py (a Python websockets server on 127.0.0.1), as the
// tests of this folder script and read it. Stopped with the object.

#include "tests/support/http_servers.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>

#include <string>
#include <vector>

namespace test_support {

class PushServer
{
public:
    // With a certificate and key, the server speaks TLS (wss://).
    explicit PushServer(std::string const& certificate = {}, std::string const& key = {})
        : server_("push_server.py", certificate.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{"--tls", certificate, key})
    {}

    int port() const { return server_.port(); }
    QString url(QString const& scheme = QStringLiteral("ws"), QString const& host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("%1://%2:%3/push").arg(scheme, host).arg(server_.port());
    }

    // {"connections": [plan, ...], "default": plan}; see the script's description. Replaced whole.
    void setScript(QJsonObject const& script)
    {
        QSaveFile file(QString::fromStdString((server_.folder() / "script.json").string()));
        if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(script).toJson()) < 0 || !file.commit())
            qFatal("cannot write the push stand-in's script");
    }

    // Every event so far, in order; only those of one kind when `kind` is given.
    std::vector<QJsonObject> events(QString const& kind = QString()) const
    {
        std::vector<QJsonObject> result;
        QFile file(QString::fromStdString((server_.folder() / "events.jsonl").string()));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        for (QByteArray const& line : file.readAll().split('\n')) {
            QJsonObject const event = QJsonDocument::fromJson(line).object();
            if (!event.isEmpty() && (kind.isEmpty() || event.value(QStringLiteral("event")).toString() == kind))
                result.push_back(event);
        }
        return result;
    }
    size_t count(QString const& kind) const { return events(kind).size(); }

private:
    PythonServer server_;
};

} // namespace test_support
