// The WebSocket server on 127.0.0.1 with real clients: Qt's WebSocket client in the test, raw TCP for a client
// that stops reading, and a Python program for a local program's view.

#include "libcore/api/json/websocket_server.h"
#include "libcore/settings/remote_control.h"

#include "tests/support/eventually.h"
#include "tests/support/qt_messages.h"
#include "tests/support/test_main.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>

// Runs a WebSocket API server and its clients in one thread, so each wait has to run the event
// loop or neither side makes progress. The fixture starts a fresh server for a test; a client
// opens a connection, presents the hashed phrase and gets a token that its later requests carry.
// Requests the server accepts come out as its command signal, which the tests spy on, and since no
// parser is attached the tests hand answers back through sendAnswer(). Incoming texts queue up in
// the client and are taken oldest first, so a check for silence holds only once the expected
// messages have been taken.
VZ_USE_TEST_MAIN(core_application);

namespace websocket_server_test {

using core::api::json::WebsocketServer;
using test_support::eventuallyRunningEvents;

// The server is constructed with the MD5 hash of this phrase, and clients present the same hash as
// their access key. The phrase itself sent as a key is refused.
QString const kPhrase = QStringLiteral("open sesame");

QJsonObject parsed(QString const& text)
{
    // Text that is not JSON, or whose root is an array, gives an empty object. Looking up a field
    // in it then yields an empty string, so such input shows up as a failed comparison and not as
    // a crash.
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString compact(QJsonObject const& object)
{
    // The compact form has no line breaks or padding. The hand-built frame and the message filled
    // up to the size bound both count on the length this gives.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// One client of the server in this process: what it received and how it was closed.
class Client
{
public:
    // Qt sends a non-empty origin in the Origin header of the upgrade request, which is how a test
    // poses as a browser page. The default leaves the header out, as a local program would.
    explicit Client(QString const& origin = QString()) : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](QString const& text) { texts << text; });
        // The close code is copied as the connection ends, so that a test can check it at any
        // later point. The handler runs from the event loop, so nothing changes here until a wait
        // runs events.
        QObject::connect(&socket, &QWebSocket::disconnected, [this] {
            closed = true;
            closeCode = socket.closeCode();
        });
    }

    // Being closed ends the wait as well, so a refusal need not use up the whole timeout; the
    // state is then read again because the wait alone does not tell which of the two happened.
    // Since closed is never reset, a Client is good for one connection.
    bool open(quint16 port)
    {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        return eventuallyRunningEvents(
                   [this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }) &&
               socket.state() == QAbstractSocket::ConnectedState;
    }

    void send(QJsonObject const& message) { socket.sendTextMessage(compact(message)); }

    // The next message; an empty object when none came.
    QJsonObject next(int timeoutMs = 6000)
    {
        // Messages that are already queued are returned without waiting, in the order they
        // arrived. One that a test leaves untaken will be handed to the next caller, handshake()
        // included.
        if (!eventuallyRunningEvents([this] { return !texts.isEmpty(); }, timeoutMs))
            return {};
        return parsed(texts.takeFirst());
    }

    // Nothing further arrives while the server has time to answer.
    bool staysQuiet(int ms = 300)
    {
        // The condition never holds, so the wait runs events for its full time. A message that
        // came earlier and was not taken also counts as noise, not just one that arrives during
        // the wait.
        eventuallyRunningEvents([] { return false; }, ms);
        return texts.isEmpty();
    }

    // Returns the token, or an empty string when the key is refused or no answer comes, which is
    // why callers check for a size of 16. The queue must be empty beforehand, or an older message
    // is taken for the answer.
    QString handshake(QString const& phrase = kPhrase)
    {
        send({{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash(phrase)}});
        return next().value("session_token").toString();
    }

    bool waitClosed(int timeoutMs = 6000)
    {
        return eventuallyRunningEvents([this] { return closed; }, timeoutMs);
    }

    QWebSocket socket;
    // Text messages not yet taken, oldest first. Binary messages are not collected.
    QStringList texts;
    bool closed = false;
    // Starts out equal to the code of an ordinary close, so it says something only after
    // waitClosed() has returned true.
    QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;
};

// GoogleTest builds a new fixture for each test, so limits, timeouts and origins set on the server
// in one test do not carry over to another. Clients are locals of the test body and are gone
// before the server is destroyed, unless the test resets the server itself.
class Server : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the tests do not depend on a fixed one. The
        // real number can be read only once the server listens, hence the assertion before
        // serverPort(); if it fails, the test body is not run.
        server = std::make_unique<WebsocketServer>(QHostAddress(QHostAddress::LocalHost), 0,
                                                   core::api::json::calculateMd5Hash(kPhrase));
        ASSERT_TRUE(server->isListening());
        port = server->serverPort();
    }

    // The token of this handshake is checked for its size and dropped. A test that needs one calls
    // handshake() again, after which the socket holds two live tokens. EXPECT is used because
    // ASSERT cannot return from a function that has a result.
    std::unique_ptr<Client> admitted()
    {
        auto client = std::make_unique<Client>();
        EXPECT_TRUE(client->open(port));
        EXPECT_EQ(client->handshake().size(), 16);
        return client;
    }

    // The answer the parser would write for a request: its command and token with a status.
    static QString answerFor(QString const& token, QString const& command = QStringLiteral("get_ui_state"))
    {
        // The token in the answer decides which socket sendAnswer() delivers it to, so it has to
        // be a live token of the client that is waiting.
        return compact(
            {{"command", command}, {"session_token", token}, {"status", "success"}, {"data", QJsonObject()}});
    }

    // Held by pointer so that a test can destroy the server early and watch what its clients see.
    std::unique_ptr<WebsocketServer> server;
    quint16 port = 0;
};

} // namespace websocket_server_test

using core::api::json::WebsocketServer;
using test_support::eventuallyRunningEvents;
using websocket_server_test::Client;
using websocket_server_test::compact;
using websocket_server_test::kPhrase;

using ApiServer = websocket_server_test::Server;

TEST_F(ApiServer, HandshakeGrantsATokenOnlyForTheExactKey)
{
    struct
    {
        char const* name;
        QJsonObject request;
        bool granted;
    } const cases[] = {
        {"right key",
         {{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash(kPhrase)}},
         true},
        {"wrong key",
         {{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash("other")}},
         false},
        {"key in capitals",
         {{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash(kPhrase).toUpper()}},
         false},
        {"the phrase itself", {{"command", "request_for_access"}, {"access_key", kPhrase}}, false},
        {"missing key", {{"command", "request_for_access"}}, false},
        {"empty key", {{"command", "request_for_access"}, {"access_key", ""}}, false},
        {"key one character short",
         {{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash(kPhrase).chopped(1)}},
         false},
    };
    for (auto const& c : cases) {
        // A new client for each case, because a refused key closes the connection and the next
        // case could not be sent over it.
        Client client;
        ASSERT_TRUE(client.open(port)) << c.name;
        client.send(c.request);
        QJsonObject const answer = client.next();
        EXPECT_EQ(answer.value("command").toString(), "request_for_access") << c.name;
        if (c.granted) {
            EXPECT_EQ(answer.value("status").toString(), "success") << c.name;
            EXPECT_TRUE(
                QRegularExpression("^[0-9A-Za-z]{16}$").match(answer.value("session_token").toString()).hasMatch())
                << c.name;
            // A granted handshake is exactly one message without an error text, after which the
            // connection stays open.
            EXPECT_FALSE(answer.contains("error_message")) << c.name;
            EXPECT_TRUE(client.staysQuiet(100)) << c.name;
            EXPECT_FALSE(client.closed) << c.name;
        } else {
            EXPECT_EQ(answer.value("status").toString(), "failed") << c.name;
            EXPECT_EQ(answer.value("error_message").toString(), "wrong key") << c.name;
            EXPECT_FALSE(answer.contains("session_token")) << c.name;
            // The refusal is read before the wait for the close: the answer has to reach the
            // client ahead of the close frame, or the client would never learn the reason.
            ASSERT_TRUE(client.waitClosed()) << c.name;
            // A wrong key ends in an ordinary close, code 1000. The policy code is what clients
            // get that come too late or find no place.
            EXPECT_EQ(client.closeCode, QWebSocketProtocol::CloseCodeNormal) << c.name;
        }
    }
}

TEST_F(ApiServer, ASecondHandshakeGivesAFurtherTokenAndBothWork)
{
    // A spy records only what is emitted after it was made, so it has to exist before the first
    // request is sent.
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    Client client;
    ASSERT_TRUE(client.open(port));
    QString const first = client.handshake();
    QString const second = client.handshake();
    ASSERT_EQ(first.size(), 16);
    ASSERT_EQ(second.size(), 16);
    EXPECT_NE(first, second);

    // The first token is tried after the second has been handed out, which shows that a further
    // handshake adds a token and does not replace the earlier one.
    for (QString const& token : {first, second}) {
        QString const request = compact({{"command", "get_ui_state"}, {"session_token", token}});
        client.socket.sendTextMessage(request);
        ASSERT_TRUE(eventuallyRunningEvents([&] { return !commands.isEmpty(); }));
        // Taking the entry out empties the spy again; otherwise the wait in the second round would
        // be satisfied by the request of the first.
        EXPECT_EQ(commands.takeFirst().at(0).toString(), request) << "the request goes on unchanged";
        server->sendAnswer(answerFor(token));
        QJsonObject const answer = client.next();
        EXPECT_EQ(answer.value("session_token").toString(), token);
        EXPECT_EQ(answer.value("status").toString(), "success");
    }
}

TEST_F(ApiServer, RequestsWithoutALiveTokenOfTheirOwnSocketComeBackExpired)
{
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    auto owner = admitted();
    QString const ownerToken = [&] {
        // A second token of the owner to lend out.
        return owner->handshake();
    }();
    Client stranger;
    ASSERT_TRUE(stranger.open(port));

    // The refusal repeats the command and the token, when they are short texts, and nothing else.
    QJsonObject const refusal{{"status", "failed"}, {"error_message", "expired session token"}};
    // Builds the full expected answer from the fixed refusal and the fields that may be repeated.
    // Whole objects are compared later, so a surplus field fails the case just as a missing one
    // does.
    auto refused = [&](QJsonObject const& repeated) {
        QJsonObject answer = refusal;
        for (auto it = repeated.begin(); it != repeated.end(); ++it)
            answer.insert(it.key(), it.value());
        return answer;
    };
    // One text used for both fields. At 65 characters neither is repeated and the bare refusal
    // remains, whereas the 16-character token of the cases above comes back.
    QString const longName = QString(65, 'c');
    struct
    {
        char const* name;
        QJsonObject request;
        QJsonObject answer;
    } const cases[] = {
        {"no token", {{"command", "get_ui_state"}}, refused({{"command", "get_ui_state"}})},
        {"empty token", {{"command", "get_ui_state"}, {"session_token", ""}}, refused({{"command", "get_ui_state"}})},
        {"unknown token",
         {{"command", "get_ui_state"}, {"session_token", "AAAAAAAAAAAAAAAA"}},
         refused({{"command", "get_ui_state"}, {"session_token", "AAAAAAAAAAAAAAAA"}})},
        {"a token of another socket",
         {{"command", "get_ui_state"}, {"session_token", ownerToken}},
         refused({{"command", "get_ui_state"}, {"session_token", ownerToken}})},
        {"status, error and data of the request not repeated",
         {{"command", "get_ui_state"},
          {"session_token", "nope"},
          {"status", "success"},
          {"error_message", "x"},
          {"data", QJsonObject{{"pip_number", 2}}}},
         refused({{"command", "get_ui_state"}, {"session_token", "nope"}})},
        {"a command and a token of 65 characters", {{"command", longName}, {"session_token", longName}}, refusal},
    };
    // The cases share one socket on purpose: each refusal has to leave it usable for the next
    // request.
    for (auto const& c : cases) {
        stranger.send(c.request);
        EXPECT_EQ(stranger.next(), c.answer) << c.name;
    }
    // This has to be checked before the owner sends, since the owner's request is meant to reach
    // the same spy.
    EXPECT_TRUE(commands.isEmpty()) << "nothing reaches the parser";
    EXPECT_FALSE(stranger.closed) << "the socket stays open";
    // The owner's own requests still pass.
    owner->send({{"command", "get_ui_state"}, {"session_token", ownerToken}});
    EXPECT_TRUE(eventuallyRunningEvents([&] { return commands.size() == 1; }));
}

TEST_F(ApiServer, UnreadableRequestsGetNoAnswer)
{
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    auto client = admitted();
    QString const token = client->handshake();
    // The tokens in these texts are live, so it is the shape that stops them: a root that is no
    // object, or a command, token or key that is not text. The sixth would on its own be refused
    // as a missing key and close the socket, but its leading brace voids the whole message. The
    // last has balanced braces and so is cut as one root, yet an object cannot start with another
    // brace.
    QStringList const texts = {
        "not json",
        "[1, 2]",
        R"({"command": {"nested": 1}, "session_token": ")" + token + "\"}",
        R"({"command": "get_ui_state", "session_token": [")" + token + "\"]}",
        R"({"command": "request_for_access", "access_key": {"k": 1}})",
        "}{\"command\": \"request_for_access\"}",
        QString(2000, '{') + QString(2000, '}'),
    };
    for (QString const& text : texts)
        client->socket.sendTextMessage(text);
    EXPECT_TRUE(client->staysQuiet(500));
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(client->closed);
}

// A message of 402 KB: 990 nested arrays around 200,000 zeros. Repeated re-indented in a refusal, it cost over a
// gigabyte; read whole, it reaches a depth no request has.
TEST_F(ApiServer, ADeepMessageIsRefusedWithoutBeingReadOrRepeated)
{
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    QString zeros = QStringLiteral("0");
    // One zero and 199,999 times a comma with a zero make 399,999 characters; the 990 opening and
    // 990 closing brackets bring the nested text to 401,979.
    zeros += QStringLiteral(",0").repeated(199999);
    QString const nested = QString(990, '[') + zeros + QString(990, ']');
    auto deep = [&](QString const& token) {
        return QStringLiteral(R"({"command": "get_ui_state", "session_token": "%1", "data": %2})").arg(token, nested);
    };
    ASSERT_GT(deep("AAAAAAAAAAAAAAAA").size(), 400000);

    // A socket without a session: refused unread, with the refusal alone.
    Client stranger;
    ASSERT_TRUE(stranger.open(port));
    stranger.socket.sendTextMessage(deep("AAAAAAAAAAAAAAAA"));
    // Waits without taking the message, so that its raw length can be measured before next()
    // parses it away.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return !stranger.texts.isEmpty(); }));
    // Written compactly the refusal has 59 characters. With the command and the token repeated it
    // would have 119, so the bound leaves no room for both, let alone for the nested data.
    EXPECT_LT(stranger.texts.first().size(), 100) << stranger.texts.first().left(200).toStdString();
    EXPECT_EQ(stranger.next(), (QJsonObject{{"status", "failed"}, {"error_message", "expired session token"}}));

    // An admitted socket, under its own token and under one it does not hold: too deep to read, so it is
    // neither run nor answered.
    auto client = admitted();
    QString const token = client->handshake();
    client->socket.sendTextMessage(deep(token));
    client->socket.sendTextMessage(deep("AAAAAAAAAAAAAAAA"));
    // Nesting just within the reader's bound still reads.
    QString const deepest =
        QString(core::api::json::kMaxJsonDepth - 2, '[') + QString(core::api::json::kMaxJsonDepth - 2, ']');
    // The message's own object is one level and the arrays add kMaxJsonDepth - 2, which puts the
    // innermost array one level below the bound.
    client->socket.sendTextMessage(
        QStringLiteral(R"({"command": "get_ui_state", "session_token": "%1", "data": %2})").arg(token, deepest));
    // Sent last on the same socket, this request is handled after the two deep ones. A single
    // recorded command therefore also shows that those two were passed over.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return commands.size() == 1; }));
    // The empty innermost pair of brackets tells this request from the deep ones, whose innermost
    // array is full of zeros.
    EXPECT_TRUE(commands.first().at(0).toString().contains(deepest));
    EXPECT_TRUE(client->staysQuiet());
    EXPECT_FALSE(client->closed);
    EXPECT_FALSE(stranger.closed);
}

TEST_F(ApiServer, OneMessageWithSeveralRootsIsDispatchedInOrder)
{
    Client client;
    ASSERT_TRUE(client.open(port));
    QString const key = core::api::json::calculateMd5Hash(kPhrase);
    // The second root carries no token. The handshake in the first admits the socket, but a
    // request still has to name a token, so it comes back expired even though a session was
    // granted just before it.
    client.socket.sendTextMessage(R"({"command":"request_for_access","access_key":")" + key +
                                  R"("} {"command":"get_ui_state","name":"{ not a root }"})");
    QJsonObject const first = client.next();
    EXPECT_EQ(first.value("command").toString(), "request_for_access");
    EXPECT_EQ(first.value("status").toString(), "success");
    // Read whole, the second root is refused under its command: the braces in its string neither cut nor drop it.
    QJsonObject const second = client.next();
    EXPECT_EQ(second.value("command").toString(), "get_ui_state");
    EXPECT_EQ(second.value("error_message").toString(), "expired session token");
    EXPECT_TRUE(client.staysQuiet());
}

TEST_F(ApiServer, ABinaryFrameIsIgnored)
{
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    auto client = admitted();
    QString const token = client->handshake();
    // Sent as text, this very request would reach the parser, so the kind of frame is the only
    // thing that can keep it out.
    client->socket.sendBinaryMessage(compact({{"command", "get_ui_state"}, {"session_token", token}}).toUtf8());
    EXPECT_TRUE(client->staysQuiet());
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(client->closed);
    EXPECT_EQ(client->handshake().size(), 16) << "the client is still served";
}

TEST_F(ApiServer, NotificationsReachEachAdmittedSocketOnce)
{
    auto twoTokens = admitted();
    twoTokens->handshake();
    auto one = admitted();
    Client waiting;
    ASSERT_TRUE(waiting.open(port));
    auto gone = admitted();
    gone->socket.close();
    ASSERT_TRUE(gone->waitClosed());
    // The client notices its close first; this gives the server time to notice it too, so that the
    // broadcast below meets a list of clients without the one that left.
    eventuallyRunningEvents([] { return false; }, 100);

    // The command given here is not what clients see: it arrives as "notification", while the type
    // passes through. The text that is no JSON after it has to vanish, which the silence after the
    // first note shows.
    server->broadcastNotification(compact({{"command", "whatever"}, {"type", "presets"}, {"data", QJsonArray{1}}}));
    server->broadcastNotification("not json");
    for (Client* client : {twoTokens.get(), one.get()}) {
        QJsonObject const note = client->next();
        EXPECT_EQ(note.value("command").toString(), "notification");
        EXPECT_EQ(note.value("type").toString(), "presets");
        EXPECT_TRUE(client->staysQuiet(200)) << "once, also for a socket with two tokens";
    }
    // No further waiting is needed: the two quiet checks in the loop have already run events for
    // 400 ms, in which a stray message would have arrived.
    EXPECT_TRUE(waiting.staysQuiet(0)) << "not before the handshake";
}

TEST_F(ApiServer, AnswersGoToTheSocketThatOwnsTheirToken)
{
    auto a = admitted();
    auto b = admitted();
    QString const tokenA = a->handshake();
    QString const tokenB = b->handshake();

    server->sendAnswer(answerFor(tokenB, "get_presets"));
    QJsonObject const answer = b->next();
    EXPECT_EQ(answer.value("command").toString(), "get_presets");
    EXPECT_EQ(answer.value("session_token").toString(), tokenB);
    EXPECT_TRUE(a->staysQuiet(100));

    // Captures from here on, so that the lines counted below come from the four undeliverable
    // answers and not from the handshakes.
    test_support::QtMessages messages(QtDebugMsg);
    server->sendAnswer("not json");
    server->sendAnswer(compact({{"command", "get_presets"}, {"status", "success"}}));
    server->sendAnswer(answerFor("ZZZZZZZZZZZZZZZZ"));
    a->socket.close();
    ASSERT_TRUE(a->waitClosed());
    eventuallyRunningEvents([] { return false; }, 200);
    // Once its socket is gone, a token is treated like one that never existed. Together with the
    // made-up token above, this gives the two "No such client" lines.
    server->sendAnswer(answerFor(tokenA));
    QStringList const lines = messages.lines();
    EXPECT_TRUE(lines.contains("Can't parse json"));
    EXPECT_TRUE(lines.contains("Session token is empty"));
    EXPECT_EQ(lines.count("No such client"), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(b->staysQuiet(100));

    // The gone socket's token is dead for everyone.
    b->send({{"command", "get_ui_state"}, {"session_token", tokenA}});
    EXPECT_EQ(b->next().value("error_message").toString(), "expired session token");
}

TEST_F(ApiServer, SecretsAreMaskedInTheLog)
{
    // Has to be in place before the client is admitted, because the access key passes through the
    // log during the handshake.
    test_support::QtMessages messages(QtDebugMsg);
    auto client = admitted();
    QString const token = client->handshake();
    client->send({{"command", "login"},
                  {"session_token", token},
                  {"data", QJsonObject{{"login", "me"}, {"password", "hunter2-secret"}}}});
    eventuallyRunningEvents([] { return false; }, 200);
    server->sendAnswer(answerFor(token));
    client->next();
    QString const log = messages.lines().join('\n');
    // These three lines must be present for the checks after them to mean anything: an empty log
    // would contain no secrets either.
    EXPECT_TRUE(log.contains("Processing: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Answer for an access request: "));
    EXPECT_TRUE(log.contains("Sending: "));
    EXPECT_FALSE(log.contains("hunter2-secret"));
    EXPECT_FALSE(log.contains(token));
    EXPECT_FALSE(log.contains(core::api::json::calculateMd5Hash(kPhrase)));
}

TEST_F(ApiServer, WhenAllPlacesHoldAdmittedClientsANewcomerIsClosedAtOnce)
{
    server->setMaxConnections(2);
    auto first = admitted();
    auto second = admitted();
    Client third;
    // The result is left unread, since the server may close the connection before or after the
    // client has seen itself connected. What counts is the close and its code.
    third.open(port);
    ASSERT_TRUE(third.waitClosed());
    EXPECT_EQ(third.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(second->handshake().size(), 16) << "those held are served";
    EXPECT_FALSE(first->closed);

    // A place that frees up can be taken again.
    first->socket.close();
    ASSERT_TRUE(first->waitClosed());
    // The place is free once the server has seen the disconnect, which can be later than the
    // client's own signal.
    eventuallyRunningEvents([] { return false; }, 200);
    Client fourth;
    ASSERT_TRUE(fourth.open(port));
    EXPECT_EQ(fourth.handshake().size(), 16);
}

// Connections held open without the key took every place, and the controller was refused again and again. Those
// without the key now have places of their own, and a newcomer beyond them takes the place of the one that has
// waited longest.
TEST_F(ApiServer, ANewcomerTakesThePlaceOfTheClientThatHasWaitedLongest)
{
    // Four places in total, of which two may be held by clients without a key. With one client
    // admitted, a and b fill the waiting places, and c is the one too many although a fourth place
    // is still free.
    server->setMaxConnections(4);
    server->setMaxWaitingConnections(2);
    auto admittedClient = admitted();
    Client a, b, c;
    ASSERT_TRUE(a.open(port));
    ASSERT_TRUE(b.open(port));
    ASSERT_TRUE(c.open(port));
    ASSERT_TRUE(a.waitClosed()) << "the longest waiting gives way to the third";
    EXPECT_EQ(a.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(a.socket.closeReason(), "too many waiting clients");
    EXPECT_FALSE(b.closed);
    // The handshake moves c from the waiting clients to the admitted ones, leaving b alone among
    // those that wait.
    EXPECT_EQ(c.handshake().size(), 16) << "the newcomer is served";

    // Two clients are admitted and one waits: the second place for waiting is free.
    Client d;
    ASSERT_TRUE(d.open(port));
    EXPECT_TRUE(d.staysQuiet(200));
    EXPECT_FALSE(b.closed) << "a free place is taken before a waiting client gives way";
    // Both places for waiting held: the next newcomer takes b's.
    Client e;
    // At this point two admitted and two waiting clients hold all four places. As b has waited
    // longer than d, it makes room, and e can then be admitted.
    ASSERT_TRUE(e.open(port));
    ASSERT_TRUE(b.waitClosed());
    EXPECT_FALSE(d.closed);
    EXPECT_EQ(e.handshake().size(), 16);
    EXPECT_FALSE(admittedClient->closed);
    EXPECT_FALSE(c.closed);
}

TEST_F(ApiServer, AClientThatDoesNotPresentTheKeyInTimeIsClosed)
{
    server->setHandshakeTimeout(300);
    auto admittedClient = admitted();
    Client idle;
    ASSERT_TRUE(idle.open(port));
    // A request without a token is answered but does not count as presenting the key, so the time
    // limit keeps running.
    idle.send({{"command", "get_ui_state"}});
    EXPECT_EQ(idle.next().value("error_message").toString(), "expired session token");
    ASSERT_TRUE(idle.waitClosed(3000));
    EXPECT_EQ(idle.closeCode, QWebSocketProtocol::CloseCodePolicyViolated);

    // No WebSocket handshake at all: the TCP connection is dropped too.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, port);
    // A new socket starts out unconnected, so without this wait the next one would be satisfied
    // before the connection had ever been made.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(eventuallyRunningEvents([&] { return raw.state() == QAbstractSocket::UnconnectedState; }, 3000));

    // This client connected before the idle one and has by now outlived the 300 ms several times
    // over or at least once, without being closed.
    EXPECT_FALSE(admittedClient->closed) << "tokens have no time limit";
    EXPECT_EQ(admittedClient->handshake().size(), 16);
}

TEST_F(ApiServer, AnOversizedMessageClosesTheSocketWithTooMuchData)
{
    QSignalSpy commands(server.get(), &core::api::json::Server::command);
    auto client = admitted();
    auto neighbour = admitted();
    QString const token = client->handshake();
    // The filler alone is 16 characters over the bound, before the names and quotes around it are
    // counted.
    QString const big = compact({{"command", "get_ui_state"},
                                 {"session_token", token},
                                 {"data", QString(int(WebsocketServer::kMaxMessageSize) + 16, 'x')}});
    {
        // The log would repeat the mebibyte.
        test_support::QtMessages quiet(QtDebugMsg);
        client->socket.sendTextMessage(big);
        ASSERT_TRUE(client->waitClosed());
    }
    EXPECT_EQ(client->closeCode, QWebSocketProtocol::CloseCodeTooMuchData);
    EXPECT_TRUE(commands.isEmpty());
    EXPECT_FALSE(neighbour->closed);

    // Just under the bound still passes.
    QString const token2 = neighbour->handshake();
    QJsonObject request{{"command", "get_ui_state"}, {"session_token", token2}, {"data", ""}};
    // The bound less the size of the same request with empty data. Each added x is one byte in
    // UTF-8, so the filled message comes to exactly kMaxMessageSize bytes and shows that the bound
    // itself is allowed.
    int const room = int(WebsocketServer::kMaxMessageSize) - compact(request).toUtf8().size();
    request["data"] = QString(room, 'x');
    test_support::QtMessages quiet(QtDebugMsg);
    neighbour->send(request);
    EXPECT_TRUE(eventuallyRunningEvents([&] { return commands.size() == 1; }));
    EXPECT_FALSE(neighbour->closed);
}

TEST_F(ApiServer, AClientThatStopsReadingIsDropped)
{
    // At 64 KiB a note, about 64 unread notes make up these 4 MiB. The system's own socket buffers
    // fill first, so more than that are sent before the limit is met.
    server->setMaxUnsentBytes(4 * 1024 * 1024);
    auto reader = admitted();

    // A client that upgrades and asks for access by hand, then never reads again.
    QTcpSocket stalled;
    // With room for one byte, Qt stops fetching from the system once that byte is held. What the
    // server sends then backs up through the connection into its own queue.
    stalled.setReadBufferSize(1);
    stalled.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(eventuallyRunningEvents([&] { return stalled.state() == QAbstractSocket::ConnectedState; }));
    stalled.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                      .arg(port)
                      .toLatin1());
    // The first byte of the reply shows that the server has taken up the upgrade request, so the
    // frame is not written before that.
    ASSERT_TRUE(eventuallyRunningEvents([&] { return stalled.bytesAvailable() > 0; }));
    QByteArray const payload =
        compact({{"command", "request_for_access"}, {"access_key", core::api::json::calculateMd5Hash(kPhrase)}})
            .toUtf8();
    // A payload below 126 bytes has its length in the second header byte itself; a longer one
    // would need extra length bytes, which the frame below does not write. With a key of 32 hex
    // digits the payload is 80 bytes, so that header byte becomes 0x80 | 80 = 0xD0.
    ASSERT_LT(payload.size(), 126);
    QByteArray frame;
    // 0x81 marks a final text frame, and the high bit of the next byte says that a mask follows.
    // The protocol requires masking from clients; any four bytes serve as the key, as long as the
    // payload is combined with the same ones in turn.
    frame.append(char(0x81)).append(char(0x80 | payload.size()));
    char const mask[4] = {0x11, 0x22, 0x33, 0x44};
    frame.append(mask, 4);
    for (int i = 0; i < payload.size(); ++i)
        frame.append(char(payload.at(i) ^ mask[i % 4]));
    stalled.write(frame);

    test_support::QtMessages messages(QtDebugMsg);
    QString const note = compact({{"type", "presets"}, {"data", QString(64 * 1024, 'n')}});
    bool dropped = false;
    int received = 0;
    // The upper limit lets about 125 MiB go out, so that large system buffers do not end the loop
    // before the server's queue has filled.
    for (int i = 0; i < 2000 && !dropped; ++i) {
        server->broadcastNotification(note);
        // Waiting for the reading client paces the loop and runs the server's events, so that this
        // client keeps up while the stalled one's queue grows.
        eventuallyRunningEvents([&] { return reader->texts.size() > 0; }, 1000);
        received += reader->texts.size();
        reader->texts.clear();
        // The drop is read from the server's log, as the stalled socket is not reading and cannot
        // be relied on to notice. The line is compared whole, so the text has to match the
        // server's message exactly.
        dropped = messages.lines().contains("API client does not read what it is sent; dropping it");
    }
    EXPECT_TRUE(dropped) << "after " << received << " notifications";
    EXPECT_FALSE(reader->closed) << "a client that reads is kept";
    EXPECT_GT(received, 0);
}

TEST_F(ApiServer, AHandshakeFromABrowserPageIsRefusedUnlessItsOriginIsAllowed)
{
    Client page(QStringLiteral("http://evil.example"));
    // With no origins allowed, a client that names one is turned away during the upgrade, while
    // the clients of the other tests, which name none, get in.
    EXPECT_FALSE(page.open(port));

    server->setAllowedOrigins({QStringLiteral("http://localhost:8080")});
    Client stillRefused(QStringLiteral("http://evil.example"));
    EXPECT_FALSE(stillRefused.open(port));
    Client allowed(QStringLiteral("http://localhost:8080"));
    ASSERT_TRUE(allowed.open(port));
    EXPECT_EQ(allowed.handshake().size(), 16);
}

TEST(ApiServerStart, RefusesATakenPortAndANonLoopbackAddress)
{
    // Keeps listening until the test ends, so the first case finds its port in use.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    struct
    {
        char const* name;
        QHostAddress address;
        // Wider than a port, so that the last case can be expressed: 65536 + 80 cut to 16 bits
        // would be 80, and the server has to refuse the number instead of listening there.
        unsigned long port;
    } const cases[] = {
        {"port taken", QHostAddress(QHostAddress::LocalHost), holder.serverPort()},
        {"any address", QHostAddress(QHostAddress::AnyIPv4), 0},
        {"a network address", QHostAddress("192.0.2.1"), 0},
        {"no address", QHostAddress(), 0},
        {"port beyond 16 bits", QHostAddress(QHostAddress::LocalHost), 65536 + 80},
    };
    for (auto const& c : cases) {
        // Made before the server, because starting to listen and the messages about a failure both
        // happen in the constructor.
        test_support::QtMessages messages(QtDebugMsg);
        WebsocketServer server(c.address, c.port, "key");
        EXPECT_FALSE(server.isListening()) << c.name;
        EXPECT_EQ(server.serverPort(), 0) << c.name;
        EXPECT_TRUE(messages.lines().contains("API server could not start")) << c.name;
        EXPECT_GE(messages.lines().size(), 2) << c.name << ": and why";
    }
    WebsocketServer v6(QHostAddress(QHostAddress::LocalHostIPv6), 0, "key");
    EXPECT_TRUE(v6.isListening()) << "loopback over IPv6 is loopback too";
}

TEST_F(ApiServer, DestructionClosesEveryClientNormally)
{
    auto a = admitted();
    Client b;
    ASSERT_TRUE(b.open(port));
    // One client is admitted and the other has not presented a key; both have to get an ordinary
    // close. The waits after this run events for the clients alone, with the server already gone.
    server.reset();
    ASSERT_TRUE(a->waitClosed());
    ASSERT_TRUE(b.waitClosed());
    EXPECT_EQ(a->closeCode, QWebSocketProtocol::CloseCodeNormal);
    EXPECT_EQ(b.closeCode, QWebSocketProtocol::CloseCodeNormal);
}

TEST_F(ApiServer, ALocalProgramOnPythonWebsocketsIsServed)
{
    // Each request is answered as the parser would, so that the program sees its answer.
    QObject::connect(server.get(), &core::api::json::Server::command, server.get(), [this](QString const& request) {
        server->sendAnswer(websocket_server_test::Server::answerFor(
            websocket_server_test::parsed(request).value("session_token").toString()));
    });
    QProcess program;
    // What the program writes to its error channel appears in the test's own output, while its
    // standard output is kept for the checks below.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The path of the script comes from the environment, so the variable has to be set by whatever
    // runs the test. The program gets the port and the plain phrase, not the hash.
    program.start("/usr/bin/python3",
                  {qEnvironmentVariable("VZ_API_SERVER_PYTHON_CLIENT"), QString::number(port), kPhrase});
    // Waits by running events and not with waitForFinished(), which would block this thread: the
    // server lives in it and could not answer the program.
    bool const ended = eventuallyRunningEvents([&] { return program.state() == QProcess::NotRunning; }, 30000);
    if (!ended) {
        // Ends the process before the assertion leaves the test, so that it is not still running
        // when the QProcess is destroyed.
        program.kill();
        program.waitForFinished(3000);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(program.exitCode(), 0);
    QStringList const lines = QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Stops the test unless there are exactly four lines, since they are read by index below.
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_TRUE(QRegularExpression("^granted [0-9A-Za-z]{16}$").match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "answered success");
    EXPECT_EQ(lines[2], "refused wrong key 1000");
    EXPECT_EQ(lines[3], "foreign expired_session_token True");
}
