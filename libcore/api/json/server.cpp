#include "libcore/api/json/server.h"

#include "libcore/api/results/general_result.h"

#include <QDebug>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>
#include <sstream>

namespace core::api::json {

namespace {

constexpr char const kTokenAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr quint32 kTokenAlphabetSize = sizeof(kTokenAlphabet) - 1;
constexpr unsigned long kSessionTokenLength = 16;
constexpr char const kMask[] = "***";
// The longest command name or token a refusal repeats; real ones have 16 to 30 characters.
constexpr std::size_t kMaxRepeatedText = 64;
// A socket without a session can only present the key, a message of some 80 bytes: a longer one is refused unread.
constexpr int kMaxRequestBeforeAccess = 4096;

QByteArray styled(Json::Value const& value)
{
    return QByteArray::fromStdString(value.toStyledString());
}

// Compares all of the presented key whatever its content, so the time taken tells nothing of how much of it
// matched.
bool equalInConstantTime(QByteArray const& presented, QByteArray const& expected)
{
    unsigned difference = presented.size() == expected.size() ? 0u : 1u;
    int const length = presented.size();
    for (int i = 0; i < length; ++i) {
        char const other = expected.isEmpty() ? '\0' : expected.at(i % expected.size());
        difference |= static_cast<unsigned char>(presented.at(i) ^ other);
    }
    return difference == 0 && !expected.isEmpty();
}

bool isSecretName(std::string const& name)
{
    return name == "access_key" || name == "session_token" || name == "password";
}

void maskTree(Json::Value& value)
{
    if (value.isObject()) {
        for (std::string const& name : value.getMemberNames()) {
            if (isSecretName(name))
                value[name] = kMask;
            else
                maskTree(value[name]);
        }
    } else if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i)
            maskTree(value[i]);
    }
}

// Masking parses and writes the whole message again, so it is done only when debug messages go anywhere.
void logDebug(char const* prefix, QString const& text)
{
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled())
        return;
    qDebug().noquote().nospace() << prefix << maskSecrets(text);
}

} // namespace

bool parseStrictObject(QString const& text, Json::Value& value)
{
    static Json::CharReaderBuilder const builder = [] {
        Json::CharReaderBuilder made;
        Json::CharReaderBuilder::strictMode(&made.settings_);
        made["stackLimit"] = kMaxJsonDepth;
        // As the strict reader of old: what follows the root is not looked at, and of repeated members the last
        // one holds.
        made["failIfExtra"] = false;
        made["rejectDupKeys"] = false;
        return made;
    }();
    try {
        std::unique_ptr<Json::CharReader> const reader(builder.newCharReader());
        QByteArray const bytes = text.toUtf8();
        return reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &value, nullptr) && value.isObject();
    } catch (std::exception const&) {
        return false;
    }
}

Json::Value expiredSessionAnswer(std::string const& command, std::string const& token)
{
    Json::Value answer(Json::objectValue);
    if (!command.empty() && command.size() <= kMaxRepeatedText)
        answer["command"] = command;
    if (!token.empty() && token.size() <= kMaxRepeatedText)
        answer["session_token"] = token;
    answer["status"] = "failed";
    answer["error_message"] = errors::kExpiredSessionToken;
    return answer;
}

bool envelopeText(Json::Value const& object, char const* name, std::string& text)
{
    try {
        Json::Value const* member = object.find(name, name + std::strlen(name));
        text.clear();
        if (!member || member->isNull())
            return true;
        if (member->isString() || member->isNumeric() || member->isBool()) {
            text = member->asString();
            return true;
        }
        return false;
    } catch (std::exception const&) {
        return false;
    }
}

template <typename List> static bool splitRoots(QString const& text, List& roots)
{
    int const length = text.size();
    int depth = 0;
    int start = 0;
    bool inString = false;
    bool escaped = false;
    int position = 0;
    while (position < length) {
        QChar const c = text.at(position);
        // Inside a root a brace in a string is text, not structure.
        if (depth > 0 && inString) {
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            ++position;
            continue;
        }
        if (depth > 0 && c == QLatin1Char('"')) {
            inString = true;
            ++position;
            continue;
        }
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth < 0)
                return false;
        }
        if (depth != 0) {
            ++position;
            continue;
        }
        int const next = text.indexOf(QLatin1Char('{'), position);
        roots.append(text.mid(start, next < 0 ? -1 : next - start));
        if (next < 0)
            return true;
        start = position = next;
    }
    // A root that never closes is dropped.
    return true;
}

bool splitMultipleJsonRoots(QString const& text, QStringList& roots)
{
    return splitRoots(text, roots);
}

bool splitMultipleJsonRoots(QString const& text, QVector<QString>& roots)
{
    return splitRoots(text, roots);
}

QString generateToken(unsigned long length)
{
    // Values from the top, incomplete run of 62 are drawn again, so that no character is more likely than another.
    constexpr quint32 kLimit = (0xFFFFFFFFu / kTokenAlphabetSize) * kTokenAlphabetSize;
    QRandomGenerator* const random = QRandomGenerator::system();
    QString token;
    token.reserve(static_cast<int>(length));
    for (unsigned long i = 0; i < length; ++i) {
        quint32 value = 0;
        do {
            value = random->generate();
        } while (value >= kLimit);
        token.append(QLatin1Char(kTokenAlphabet[value % kTokenAlphabetSize]));
    }
    return token;
}

// One request, or text that is none.
static QString maskRoot(QString const& text)
{
    try {
        Json::Value value;
        Json::Reader reader;
        QByteArray const bytes = text.toUtf8();
        if (reader.parse(bytes.constData(), bytes.constData() + bytes.size(), value, false) &&
            (value.isObject() || value.isArray())) {
            maskTree(value);
            // Building the writer's settings costs more than writing a short message; they are made once.
            static Json::StreamWriterBuilder const builder = [] {
                Json::StreamWriterBuilder made;
                made["indentation"] = "";
                return made;
            }();
            return QString::fromStdString(Json::writeString(builder, value));
        }
    } catch (std::exception const&) {
    }
    // Not readable as JSON: mask what looks like a secret member all the same.
    static QRegularExpression const secret(
        QStringLiteral(R"re("(access_key|session_token|password)"(\s*:\s*)("(?:[^"\\]|\\.)*"?|[^,}\]\s]*))re"));
    QString masked = text;
    masked.replace(secret, QStringLiteral("\"\\1\"\\2\"%1\"").arg(QLatin1String(kMask)));
    return masked;
}

QString maskSecrets(QString const& text)
{
    // A message may hold several requests, as the server takes them; read as one document it would be only its
    // first, and the log would lose the others. Each is masked on its own.
    QStringList roots;
    if (!splitMultipleJsonRoots(text, roots) || roots.size() < 2)
        return maskRoot(text);
    QString masked;
    int covered = 0;
    for (QString const& root : roots) {
        masked += maskRoot(root);
        covered += root.size();
    }
    // A last request that never closes is none of the roots: it is masked as text that is no JSON.
    if (covered < text.size())
        masked += maskRoot(text.mid(covered));
    return masked;
}

Server::Server(QHostAddress const& address, unsigned long port, QString const& accessKey, QObject* parent)
    : QObject(parent), m_address(address), m_port(port), m_accessKey(accessKey)
{}

Server::~Server() = default;

void Server::processRequest(QObject* socket, QByteArray const& data)
{
    QString const text = QString::fromUtf8(data.constData(), static_cast<int>(qstrnlen(data.constData(), data.size())));
    logDebug("data: ", text);
    QStringList roots;
    if (!splitMultipleJsonRoots(text, roots)) {
        qDebug() << "Can't split json roots!";
        return;
    }
    for (QString const& root : roots)
        dispatchRequest(socket, root);
}

void Server::dispatchRequest(QObject* socket, QString const& json)
{
    // Neither read nor logged: it would cost what the sender chose.
    if (json.size() > kMaxRequestBeforeAccess && !isAdmitted(socket)) {
        qDebug() << "Expired session token";
        sendDataToSocket(socket, styled(expiredSessionAnswer({}, {})));
        return;
    }
    logDebug("Processing: ", json);
    Json::Value request;
    if (!parseStrictObject(json, request))
        return;
    std::string commandName;
    if (!envelopeText(request, "command", commandName))
        return;
    if (commandName == "request_for_access") {
        std::string key;
        if (!envelopeText(request, "access_key", key))
            return;
        runHandshake(socket, key);
        return;
    }
    std::string token;
    if (!envelopeText(request, "session_token", token))
        return;
    // A token is honoured only from the socket it was given to: a token seen by another client does not let
    // that client act in its name.
    auto const session = m_sessions.constFind(QString::fromStdString(token));
    if (session != m_sessions.constEnd() && session.value() == socket) {
        emit command(json);
        return;
    }
    qDebug() << "Expired session token";
    sendDataToSocket(socket, styled(expiredSessionAnswer(commandName, token)));
}

void Server::runHandshake(QObject* socket, std::string const& accessKey)
{
    Json::Value answer(Json::objectValue);
    answer["command"] = "request_for_access";
    bool const granted = equalInConstantTime(QByteArray::fromStdString(accessKey), m_accessKey.toUtf8());
    if (granted) {
        QString const token = generateToken(kSessionTokenLength);
        m_sessions.insert(token, socket);
        answer["status"] = "success";
        answer["session_token"] = token.toStdString();
    } else {
        answer["status"] = "failed";
        answer["error_message"] = errors::kWrongKey;
    }
    QByteArray const text = styled(answer);
    logDebug("Answer for an access request: ", QString::fromUtf8(text));
    sendDataToSocket(socket, text);
    if (!granted)
        closeSocket(socket);
}

void Server::sendAnswer(QString const& json)
{
    logDebug("Sending: ", json);
    Json::Value answer;
    if (!parseStrictObject(json, answer)) {
        qDebug() << "Can't parse json";
        return;
    }
    std::string token;
    if (!envelopeText(answer, "session_token", token) || token.empty()) {
        qDebug() << "Session token is empty";
        return;
    }
    QObject* const socket = m_sessions.value(QString::fromStdString(token));
    if (!socket) {
        qDebug() << "No such client";
        return;
    }
    sendDataToSocket(socket, styled(answer));
}

void Server::broadcastNotification(QString const& json)
{
    Json::Value notification;
    if (!parseStrictObject(json, notification)) {
        qDebug() << "Can't parse json";
        return;
    }
    notification["command"] = "notification";
    QByteArray const text = styled(notification);
    // Sending may close a socket that does not read; go over a copy of the list.
    QVector<QObject*> const sockets = m_sockets;
    for (QObject* socket : sockets) {
        if (isAdmitted(socket))
            sendDataToSocket(socket, text);
    }
}

void Server::onDisconnect()
{
    QObject* const socket = sender();
    if (!forgetSocket(socket)) {
        qDebug() << "Can't delete socket!";
        return;
    }
    socket->deleteLater();
}

bool Server::hasAdmittedSockets() const
{
    return !m_sessions.isEmpty();
}

bool Server::isAdmitted(QObject* socket) const
{
    for (auto it = m_sessions.cbegin(); it != m_sessions.cend(); ++it) {
        if (it.value() == socket)
            return true;
    }
    return false;
}

bool Server::forgetSocket(QObject* socket)
{
    if (!socket || !m_sockets.contains(socket))
        return false;
    m_sockets.removeAll(socket);
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it.value() == socket)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    return true;
}

} // namespace core::api::json

#include "moc_server.cpp"
