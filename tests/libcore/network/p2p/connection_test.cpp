#include "libcore/network/p2p/connection.h"

#include "libcore/misc/identity.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/network/p2p/rendezvous_server.h"
#include "tests/support/http_servers.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace p2p = core::network::p2p;

using network_test::spinUntil;
using test_support::RendezvousEvent;
using test_support::RendezvousServer;

namespace {

// One device on the rendezvous service: its connection and everything the connection reported.
struct Device
{
    Device(QString const& host, QString const& id, QString const& channel = QStringLiteral("channel-1"))
        : connection(std::make_unique<p2p::Connection>(p2p::ConnectionInfo{host, channel, id}))
    {
        p2p::Connection* c = connection.get();
        QObject::connect(c, &p2p::Connection::statusChanged, [this, c] { statuses.push_back(c->status()); });
        QObject::connect(c, &p2p::Connection::failed, [this](p2p::CommandError error) { failures.push_back(error); });
        QObject::connect(c, &p2p::Connection::messageRecevied,
                         [this](QString const& text) { messages.push_back(text); });
    }

    // The connection goes first: closing, it still reports to the lists below.
    ~Device() { connection.reset(); }

    p2p::Connection::Status status() const { return connection->status(); }

    std::unique_ptr<p2p::Connection> connection;
    std::vector<int> statuses;
    std::vector<p2p::CommandError> failures;
    std::vector<QString> messages;
};

bool joined(Device const& device)
{
    return spinUntil([&] { return device.status() == p2p::Connection::Connected; });
}

// The frames the device's connection sent, by their command type.
std::vector<QString> commandsOf(RendezvousServer const& server, QString const& device)
{
    std::vector<QString> result;
    int conn = 0;
    for (RendezvousEvent const& event : server.events()) {
        if (event.device == device || (event.kind == "binary" && event.json().value("device_id").toString() == device))
            conn = event.conn;
    }
    for (RendezvousEvent const& event : server.frames(conn))
        result.push_back(event.commandType());
    return result;
}

int handshakes(RendezvousServer const& server)
{
    int count = 0;
    for (RendezvousEvent const& event : server.events())
        count += event.kind == "handshake";
    return count;
}

bool closedWith(RendezvousServer const& server, QString const& device, int code)
{
    return server.waitFor([&](std::vector<RendezvousEvent> const& events) {
        for (RendezvousEvent const& event : events) {
            if (event.kind == "closed" && event.device == device)
                return event.code() == code;
        }
        return false;
    });
}

} // namespace

TEST(RendezvousWords, CommandTypesAndErrorsBothWays)
{
    std::vector<char const*> const types = {"unknown", "connection", "disconnect", "close_connection", "message"};
    for (size_t i = 0; i < types.size(); ++i) {
        EXPECT_EQ(p2p::commandTypeToString(p2p::CommandType(i)), types[i]);
        EXPECT_EQ(p2p::commandTypeFromString(QString(types[i]).toUpper()), p2p::CommandType(i)) << types[i];
    }
    std::vector<char const*> const errors = {"success",
                                             "unknown",
                                             "network_problems",
                                             "user_closed",
                                             "inactivity_client",
                                             "invalid_command",
                                             "limit_exceeded_connections",
                                             "no_second_device",
                                             "authorization_failed",
                                             "socket_failed"};
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(p2p::commandErrorToString(p2p::CommandError(i)), errors[i]);
        EXPECT_EQ(p2p::commandErrorFromString(QString(errors[i]).toUpper()), p2p::CommandError(i)) << errors[i];
    }
    EXPECT_EQ(p2p::commandTypeToString(p2p::CommandType(5)), "unknown");
    EXPECT_EQ(p2p::commandTypeToString(p2p::CommandType(-1)), "unknown");
    EXPECT_EQ(p2p::commandErrorToString(p2p::CommandError(10)), "unknown");
    EXPECT_EQ(p2p::commandTypeFromString("bye"), p2p::UnknownCommand);
    EXPECT_EQ(p2p::commandTypeFromString(""), p2p::UnknownCommand);
    EXPECT_EQ(p2p::commandErrorFromString("bye"), p2p::Unknown);
    EXPECT_EQ(p2p::commandErrorFromString(""), p2p::Unknown);
}

TEST(RendezvousWords, ErrorsStreamAsTheirWords)
{
    p2p::Connection registers(p2p::ConnectionInfo{});
    EXPECT_EQ(QMetaType::type("core::network::p2p::CommandError"), qMetaTypeId<p2p::CommandError>());

    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << p2p::NoSecondDevice << QVariant::fromValue(p2p::AuthorizationFailed);
    }
    QDataStream in(bytes);
    QString word;
    in >> word;
    EXPECT_EQ(word, "no_second_device");
    QVariant variant;
    in >> variant;
    EXPECT_EQ(variant.value<p2p::CommandError>(), p2p::AuthorizationFailed);

    QByteArray other;
    {
        QDataStream out(&other, QIODevice::WriteOnly);
        out << QStringLiteral("LIMIT_EXCEEDED_CONNECTIONS") << QStringLiteral("whatever");
    }
    QDataStream back(other);
    p2p::CommandError error = p2p::Success;
    back >> error;
    EXPECT_EQ(error, p2p::LimitExceededConnections);
    back >> error;
    EXPECT_EQ(error, p2p::Unknown);
}

TEST(RendezvousAddress, PlainTextOnlyToThisMachine)
{
    struct Case
    {
        char const* host;
        char const* address; // empty: refused
    };
    std::vector<Case> const cases = {
        {"wss://rv.example.com/socket", "wss://rv.example.com/socket"},
        {"WSS://rv.example.com/socket", "wss://rv.example.com/socket"},
        {"ws://rv.example.com/socket?c=1", "wss://rv.example.com/socket?c=1"},
        {"ws://rv.example.com:8080/socket", "wss://rv.example.com:8080/socket"},
        {" ws://rv.example.com/ ", "wss://rv.example.com/"},
        {"ws://127.0.0.1:5000/socket", "ws://127.0.0.1:5000/socket"},
        {"ws://127.20.30.40/socket", "ws://127.20.30.40/socket"},
        {"ws://[::1]:5000/socket", "ws://[::1]:5000/socket"},
        {"ws://localhost:5000/", "ws://localhost:5000/"},
        {"ws://LocalHost/", "ws://localhost/"},
        {"ws://128.0.0.1/", "wss://128.0.0.1/"},
        {"ws://10.0.0.5/", "wss://10.0.0.5/"},
        {"ws://localhost.example.com/", "wss://localhost.example.com/"},
        {"ws://[::2]/", "wss://[::2]/"},
        {"http://rv.example.com/", ""},
        {"https://rv.example.com/", ""},
        {"file:///tmp/socket", ""},
        {"rv.example.com", ""},
        {"wss://", ""},
        {"", ""},
        {"wss://user:secret@rv.example.com/", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(p2p::rendezvousAddress(c.host).toString().toStdString(), std::string(c.address)) << c.host;

    // A refused address opens nothing.
    Device device(QStringLiteral("http://rv.example.com/"), QStringLiteral("desk"));
    EXPECT_FALSE(device.connection->open());
    EXPECT_EQ(device.status(), p2p::Connection::Disconnected);
    EXPECT_TRUE(device.statuses.empty());
}

class RendezvousConnection : public ::testing::Test
{
protected:
    RendezvousServer server_;
};

TEST_F(RendezvousConnection, TwoDevicesJoinRelayAndPart)
{
    QString const secret = QStringLiteral("a=ice-pwd:Pw9secretXYZ");
    Device desk(server_.url(), QStringLiteral("desk"));
    Device phone(server_.url(), QStringLiteral("phone"));
    std::vector<QString> relayed = {
        QStringLiteral("{\"type\":\"Ready\",\"data\":{\"device_id\":\"desk\",\"version\":15}}"),
        QStringLiteral("v=0\r\n") + secret + QStringLiteral("\r\n"),
        QStringLiteral("Grüße, 日本"),
        QString(),
    };
    std::string const log = test_support::textLoggedBy([&] {
        ASSERT_TRUE(desk.connection->open());
        EXPECT_EQ(desk.status(), p2p::Connection::Connecting);
        // Alone on the channel: the socket is open, the join not yet confirmed.
        ASSERT_TRUE(server_.waitFor([](auto const& events) {
            for (auto const& e : events) {
                if (e.kind == "binary")
                    return true;
            }
            return false;
        }));
        EXPECT_EQ(desk.status(), p2p::Connection::Connecting);

        ASSERT_TRUE(phone.connection->open());
        ASSERT_TRUE(joined(desk));
        ASSERT_TRUE(joined(phone));
        EXPECT_EQ(desk.statuses, (std::vector<int>{p2p::Connection::Connecting, p2p::Connection::Connected}));

        for (QString const& text : relayed)
            EXPECT_TRUE(desk.connection->sendMessage(text));
        EXPECT_TRUE(phone.connection->sendMessage(QStringLiteral("back")));
        ASSERT_TRUE(spinUntil([&] { return phone.messages.size() == relayed.size() && desk.messages.size() == 1; }));
        EXPECT_EQ(phone.messages, relayed);
        EXPECT_EQ(desk.messages, std::vector<QString>{QStringLiteral("back")});

        desk.connection->close();
        EXPECT_EQ(desk.status(), p2p::Connection::Disconnected);
        // The service tells the other device, which ends its socket.
        ASSERT_TRUE(spinUntil([&] { return phone.status() == p2p::Connection::Disconnected; }));
        EXPECT_EQ(phone.failures, std::vector<p2p::CommandError>{p2p::UserClosed});
        EXPECT_TRUE(desk.failures.empty());
    });
    EXPECT_TRUE(closedWith(server_, "phone", 1000));
    EXPECT_TRUE(closedWith(server_, "desk", 1000));

    // What went up: binary frames of indented JSON, the join first, the close last.
    std::vector<RendezvousEvent> const frames = server_.frames(1);
    ASSERT_EQ(frames.size(), relayed.size() + 2);
    for (RendezvousEvent const& frame : frames)
        EXPECT_EQ(frame.kind, "binary");
    EXPECT_EQ(frames.front().json(),
              (QJsonObject{{"command_type", "connection"}, {"device_id", "desk"}, {"channel", "channel-1"}}));
    EXPECT_EQ(frames.front().raw(), QString::fromUtf8(QJsonDocument(frames.front().json()).toJson()));
    EXPECT_EQ(frames[1].json(), (QJsonObject{{"command_type", "message"}, {"message", relayed[0]}}));
    EXPECT_EQ(frames.back().json(), (QJsonObject{{"command_type", "close_connection"}}));
    for (RendezvousEvent const& event : server_.events()) {
        if (event.kind == "handshake") {
            EXPECT_EQ(event.fields.value("user_agent").toString(), core::misc::commonUserAgent());
            EXPECT_EQ(event.fields.value("path").toString(), "/rendezvous");
            EXPECT_EQ(event.fields.value("origin").toString(), "");
        }
    }
    // The relayed texts never reach the log.
    EXPECT_EQ(log.find("Pw9secretXYZ"), std::string::npos) << log;
    EXPECT_EQ(log.find("Grüße"), std::string::npos) << log;
}

TEST_F(RendezvousConnection, NothingGoesOutBeforeTheJoinIsConfirmed)
{
    Device desk(server_.url(), QStringLiteral("desk"));

    // Never opened: closing sends nothing and changes nothing.
    desk.connection->close();
    EXPECT_TRUE(desk.statuses.empty());
    EXPECT_EQ(handshakes(server_), 0);

    ASSERT_TRUE(desk.connection->open());
    ASSERT_TRUE(spinUntil([&] { return commandsOf(server_, "desk").size() == 1; })) << [&] {
        std::string all;
        for (auto const& e : server_.events())
            all += QJsonDocument(e.fields).toJson(QJsonDocument::Compact).toStdString() + "\n";
        return all;
    }();
    std::string const log = test_support::textLoggedBy([&] {
        EXPECT_FALSE(desk.connection->sendMessage(QStringLiteral("too early")));
        // Opening again while connecting makes no second socket.
        EXPECT_FALSE(desk.connection->open());
    });
    EXPECT_NE(log.find("websocket is closed. abort"), std::string::npos);
    EXPECT_EQ(handshakes(server_), 1);

    // A message before the service's "connection" is dropped; the "connection" right after it is taken.
    server_.act("desk", {QJsonObject{{"send", QJsonObject{{"command_type", "message"}, {"message", "early"}}}},
                         QJsonObject{{"send", QJsonObject{{"command_type", "connection"}}}}});
    ASSERT_TRUE(joined(desk));
    EXPECT_TRUE(desk.messages.empty());
    EXPECT_FALSE(desk.connection->open());
    EXPECT_EQ(handshakes(server_), 1);

    // The words of the service are read without regard to case.
    server_.act("desk", {QJsonObject{{"send", QJsonObject{{"command_type", "MESSAGE"}, {"message", "loud"}}}}});
    ASSERT_TRUE(spinUntil([&] { return desk.messages.size() == 1; }));
    EXPECT_EQ(desk.messages[0], "loud");
    EXPECT_EQ(commandsOf(server_, "desk"), std::vector<QString>{"connection"});
}

// The service's reasons for ending arrive as failures; the socket is then closed normally.
TEST_F(RendezvousConnection, TheServicesReasonsAreFailures)
{
    struct Case
    {
        char const* what;
        QJsonObject frame;
        p2p::CommandError error;
    };
    auto disconnect = [](QJsonValue status) {
        return QJsonObject{{"command_type", "disconnect"}, {"result", QJsonObject{{"status", status}}}};
    };
    std::vector<Case> const cases = {
        {"success", disconnect("success"), p2p::Success},
        {"no second device", disconnect("no_second_device"), p2p::NoSecondDevice},
        {"in capitals", disconnect("AUTHORIZATION_FAILED"), p2p::AuthorizationFailed},
        {"inactivity", disconnect("inactivity_client"), p2p::InactivityClient},
        {"unknown word", disconnect("tired"), p2p::Unknown},
        {"status a number", disconnect(3), p2p::Unknown},
        {"no result", QJsonObject{{"command_type", "disconnect"}}, p2p::Unknown},
        {"close_connection",
         QJsonObject{{"command_type", "close_connection"}, {"result", QJsonObject{{"status", "network_problems"}}}},
         p2p::NetworkProblems},
    };
    int n = 0;
    for (Case const& c : cases) {
        QString const id = QStringLiteral("desk-%1").arg(++n);
        Device desk(server_.url(), id, id);
        Device phone(server_.url(), id + "-phone", id);
        ASSERT_TRUE(desk.connection->open());
        ASSERT_TRUE(phone.connection->open());
        ASSERT_TRUE(joined(desk)) << c.what;
        server_.act(id, {QJsonObject{{"send", c.frame}}});
        ASSERT_TRUE(spinUntil([&] { return desk.status() == p2p::Connection::Disconnected; })) << c.what;
        EXPECT_EQ(desk.failures, std::vector<p2p::CommandError>{c.error}) << c.what;
        EXPECT_TRUE(closedWith(server_, id, 1000)) << c.what;
    }

    // A third device on a channel is turned away by the service.
    Device third(server_.url(), QStringLiteral("third"), QStringLiteral("desk-1-full"));
    Device first(server_.url(), QStringLiteral("first"), QStringLiteral("desk-1-full"));
    Device second(server_.url(), QStringLiteral("second"), QStringLiteral("desk-1-full"));
    ASSERT_TRUE(first.connection->open());
    ASSERT_TRUE(second.connection->open());
    ASSERT_TRUE(joined(first));
    ASSERT_TRUE(third.connection->open());
    ASSERT_TRUE(spinUntil([&] { return !third.failures.empty(); }));
    EXPECT_EQ(third.failures, std::vector<p2p::CommandError>{p2p::LimitExceededConnections});
}

// What a broken or hostile service sends: dropped, and the connection goes on; a message over the limit ends it.
TEST_F(RendezvousConnection, HostileFramesAreDroppedWithoutHarm)
{
    Device desk(server_.url(), QStringLiteral("desk"));
    Device phone(server_.url(), QStringLiteral("phone"));
    ASSERT_TRUE(desk.connection->open());
    ASSERT_TRUE(phone.connection->open());
    ASSERT_TRUE(joined(desk));

    struct Case
    {
        char const* what;
        QJsonObject action;
        char const* logged;
    };
    std::vector<Case> const cases = {
        {"not JSON", {{"send", "{\"command_type\": \"message\", \"message\": \"cut"}}, "Invalid message from server"},
        {"a JSON array", {{"send", "[\"message\"]"}}, "Invalid message from server"},
        {"unknown command", {{"send", QJsonObject{{"command_type", "hello"}}}}, "Unsupported command."},
        {"no command type", {{"send", QJsonObject{{"message", "x"}}}}, "Unsupported command."},
        {"message of no text", {{"send", QJsonObject{{"command_type", "message"}, {"message", 5}}}}, "Message dropped"},
        {"binary frame", {{"send_binary", 100}}, "Binary frame from the service ignored"},
        {"just under the limit, not JSON", {{"send_size", 1000 * 1000}}, "Invalid message from server"},
    };
    for (Case const& c : cases) {
        std::string const log = test_support::textLoggedBy([&] {
            server_.act(
                "desk",
                {c.action, QJsonObject{{"send", QJsonObject{{"command_type", "message"}, {"message", "marker"}}}}});
            ASSERT_TRUE(spinUntil([&] { return !desk.messages.empty(); })) << c.what;
        });
        EXPECT_EQ(desk.messages, std::vector<QString>{"marker"}) << c.what;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        // Only the size of what could not be read, never the text.
        EXPECT_EQ(log.find("\"cut"), std::string::npos) << c.what;
        EXPECT_EQ(desk.status(), p2p::Connection::Connected) << c.what;
        desk.messages.clear();
    }
    EXPECT_TRUE(desk.failures.empty());

    // Memory stays flat: forty more frames of a megabyte that are no JSON leave the heap about where it was.
    long long const before = test_support::anonymousResidentKiB();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 40; ++i) {
        server_.act("desk", {QJsonObject{{"send_size", 1000 * 1000}},
                             QJsonObject{{"send", QJsonObject{{"command_type", "message"}, {"message", "marker"}}}}});
        ASSERT_TRUE(spinUntil([&] { return !desk.messages.empty(); })) << i;
        desk.messages.clear();
    }
    EXPECT_LT(test_support::anonymousResidentKiB() - before, 12 * 1024) << "memory grew with the refused frames";
    EXPECT_EQ(desk.status(), p2p::Connection::Connected);

    // Over 1 MiB: the socket ends the connection before taking it in, and the owner hears of it.
    std::string const log = test_support::textLoggedBy([&] {
        server_.act("desk", {QJsonObject{{"send_size", 3 * 1024 * 1024}}});
        ASSERT_TRUE(spinUntil([&] { return desk.status() == p2p::Connection::Disconnected; }));
    });
    EXPECT_EQ(desk.failures, std::vector<p2p::CommandError>{p2p::SocketFailed});
    EXPECT_NE(log.find("more than 1048576 bytes"), std::string::npos) << log;
    EXPECT_TRUE(desk.messages.empty());
}

TEST_F(RendezvousConnection, SocketFailuresAndOpeningAgain)
{
    // Nothing listens there.
    int const port = test_support::freeLoopbackPort();
    Device lost(QStringLiteral("ws://127.0.0.1:%1/rendezvous").arg(port), QStringLiteral("lost"));
    std::string const log = test_support::textLoggedBy([&] {
        ASSERT_TRUE(lost.connection->open());
        ASSERT_TRUE(spinUntil([&] { return !lost.failures.empty(); }));
    });
    EXPECT_EQ(lost.failures, std::vector<p2p::CommandError>{p2p::SocketFailed});
    EXPECT_EQ(lost.statuses, (std::vector<int>{p2p::Connection::Connecting, p2p::Connection::Disconnected}));
    EXPECT_NE(log.find("Web-socket failed: "), std::string::npos) << log;

    // The service cuts the connection without a word.
    Device desk(server_.url(), QStringLiteral("desk"));
    Device phone(server_.url(), QStringLiteral("phone"));
    ASSERT_TRUE(desk.connection->open());
    ASSERT_TRUE(phone.connection->open());
    ASSERT_TRUE(joined(desk));
    // Opened again from the failure's own signal, with a new socket.
    bool reopened = false;
    QObject::connect(desk.connection.get(), &p2p::Connection::failed, desk.connection.get(),
                     [&] { reopened = desk.connection->open(); });
    server_.act("desk", {QJsonObject{{"drop", true}}});
    ASSERT_TRUE(spinUntil([&] { return !desk.failures.empty(); }));
    EXPECT_EQ(desk.failures, std::vector<p2p::CommandError>{p2p::SocketFailed});
    EXPECT_TRUE(reopened);
    ASSERT_TRUE(spinUntil([&] { return handshakes(server_) == 3; }));
    EXPECT_EQ(desk.statuses, (std::vector<int>{p2p::Connection::Connecting, p2p::Connection::Connected,
                                               p2p::Connection::Disconnected, p2p::Connection::Connecting}));
    // The phone is still on the channel: the new socket joins it.
    ASSERT_TRUE(joined(desk));
    EXPECT_TRUE(desk.connection->sendMessage(QStringLiteral("again")));
    ASSERT_TRUE(spinUntil([&] { return !phone.messages.empty(); }));

    // Or delete the connection there.
    Device doomed(server_.url(), QStringLiteral("doomed"), QStringLiteral("channel-2"));
    bool deleted = false;
    QObject::connect(doomed.connection.get(), &p2p::Connection::failed, [&] {
        doomed.connection.reset();
        deleted = true;
    });
    ASSERT_TRUE(doomed.connection->open());
    ASSERT_TRUE(spinUntil([&] { return commandsOf(server_, "doomed").size() == 1; }));
    server_.act("doomed", {QJsonObject{{"disconnect", "user_closed"}}});
    ASSERT_TRUE(spinUntil([&] { return deleted; }));
    // Deleting a connection closes it: the service hears of it.
    EXPECT_TRUE(closedWith(server_, "doomed", 1000));
}

TEST_F(RendezvousConnection, DestroyingAConnectionLeavesTheChannel)
{
    Device phone(server_.url(), QStringLiteral("phone"));
    {
        Device desk(server_.url(), QStringLiteral("desk"));
        ASSERT_TRUE(desk.connection->open());
        ASSERT_TRUE(phone.connection->open());
        ASSERT_TRUE(joined(desk));
    }
    ASSERT_TRUE(spinUntil([&] { return !phone.failures.empty(); }));
    EXPECT_EQ(phone.failures, std::vector<p2p::CommandError>{p2p::UserClosed});
    EXPECT_EQ(commandsOf(server_, "desk"), (std::vector<QString>{"connection", "close_connection"}));
}

TEST(RendezvousTls, OnlyATrustedCertificateIsJoined)
{
    test_support::TempFolder folder;
    test_support::TestCertificateAuthority authority(folder.path());
    RendezvousServer server(authority.serverCertificate(), authority.serverKey());
    ASSERT_TRUE(server.url().startsWith("wss://"));

    // Nobody vouches for the certificate: the handshake fails, and nothing reaches the service.
    {
        Device desk(server.url(), QStringLiteral("desk"));
        std::string const log = test_support::textLoggedBy([&] {
            ASSERT_TRUE(desk.connection->open());
            ASSERT_TRUE(spinUntil([&] { return !desk.failures.empty(); }));
        });
        EXPECT_EQ(desk.failures, std::vector<p2p::CommandError>{p2p::SocketFailed});
        EXPECT_EQ(desk.status(), p2p::Connection::Disconnected);
        EXPECT_NE(log.find("SSL error"), std::string::npos) << log;
        EXPECT_TRUE(server.frames().empty());
    }

    QSslConfiguration const saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.setCaCertificates(saved.caCertificates() +
                               QSslCertificate::fromPath(QString::fromStdString(authority.caFile())));
    QSslConfiguration::setDefaultConfiguration(trusting);
    Device desk(server.url(), QStringLiteral("desk"));
    Device phone(server.url(), QStringLiteral("phone"));
    ASSERT_TRUE(desk.connection->open());
    ASSERT_TRUE(phone.connection->open());
    bool const both = joined(desk) && joined(phone);
    QSslConfiguration::setDefaultConfiguration(saved);
    ASSERT_TRUE(both);
    EXPECT_TRUE(desk.connection->sendMessage(QStringLiteral("over TLS")));
    ASSERT_TRUE(spinUntil([&] { return !phone.messages.empty(); }));
    EXPECT_EQ(phone.messages[0], "over TLS");
}
