#pragma once

#include "libcore/settings/remote_control.h"

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <string>

namespace Json {
class Value;
}

namespace core::api::json {

// Requests nest a few levels ("data"."config"); the reader goes no deeper than this.
inline constexpr int kMaxJsonDepth = 32;

// Strict JSON with an object at the root; false for anything else, also for nesting deeper than kMaxJsonDepth,
// which is refused when the reader reaches it.
bool parseStrictObject(QString const& text, Json::Value& value);
// A member of the envelope ("command", "session_token", "access_key") read as text: numbers and truth values as
// their JSON text, a missing member or null as the empty text. False for an object or an array: such a message
// cannot be read.
bool envelopeText(Json::Value const& object, char const* name, std::string& text);

// The refusal of a request that names no live session: "status" "failed" and "error_message" "expired session
// token", with the request's "command" and "session_token" when they are short texts. Nothing else of the request
// comes back: a stranger's message may be of any size and depth, and an answer that repeated it would cost the
// server many times its size.
Json::Value expiredSessionAnswer(std::string const& command, std::string const& token);

// Cuts a text that may hold several JSON objects one after another into pieces, by counting braces outside
// strings (a brace inside a name, a path or a password neither cuts nor swallows a root). Text before the first
// root and between roots forms pieces of its own; whitespace after a root stays in its piece; a root that never
// closes is dropped. False when a closing brace has no opening one (the pieces before it stay in `roots`).
bool splitMultipleJsonRoots(QString const& text, QStringList& roots);
bool splitMultipleJsonRoots(QString const& text, QVector<QString>& roots);

// A random text of `length` characters of 0-9, A-Z and a-z, from the system's cryptographic source, each
// character equally likely.
QString generateToken(unsigned long length);

// A copy of a JSON text for the log, with the values of "access_key", "session_token" and "password" masked at
// any depth.
QString maskSecrets(QString const& text);

// The session layer between a transport of sockets and the request parser: admits a socket that presents the
// access key under a session token, passes on the requests of live sessions through `command`, routes answers
// by their token and sends notifications to the admitted sockets. A token is honoured only from the socket it
// was given to. Tokens have no time limit; a socket may hold several. UI thread only.
class Server : public QObject
{
    Q_OBJECT

public:
    Server(QHostAddress const& address, unsigned long port, QString const& accessKey, QObject* parent = nullptr);
    ~Server() override;

    // One JSON root from `socket`: the access handshake, or the token check and then `command`.
    void dispatchRequest(QObject* socket, QString const& json);
    // A payload of bytes (UTF-8 up to the first zero byte) that may hold several roots.
    void processRequest(QObject* socket, QByteArray const& data);
    // Whether a socket holds a live token, and so receives the notifications.
    bool hasAdmittedSockets() const;

signals:
    void command(QString json);

public slots:
    void sendAnswer(QString const& json);
    void broadcastNotification(QString const& json);
    // The socket is the signal's sender.
    void onDisconnect();

protected slots:
    virtual void onNewConnection() = 0;

protected:
    virtual void sendDataToSocket(QObject* socket, QByteArray const& data) = 0;
    virtual void closeSocket(QObject* socket) = 0;

    // Whether the socket holds at least one live token.
    bool isAdmitted(QObject* socket) const;
    // Forgets the socket and its tokens; true when it was known.
    bool forgetSocket(QObject* socket);

    QHostAddress m_address;
    unsigned long m_port = 0;
    QString m_accessKey;
    QVector<QObject*> m_sockets;
    QMap<QString, QObject*> m_sessions;

private:
    void runHandshake(QObject* socket, std::string const& accessKey);
};

} // namespace core::api::json
