// Hostile clients of the remote-control API on a real engine root, its server started through the manager: a
// seeded flood of malformed messages on admitted and unadmitted sockets, a thousand connections held, connections
// held without the key against the controller, a message of 100 MB, a deep one without a session, frames sent
// without a mask, a client that never reads, a page in a browser and a binding address off the machine. The clients
// are Python programs on python3-websockets (hostile_client.py), each run as a child process that checks what it
// received and prints what it counted; the test checks the engine's side: what ran, what changed, what it held.

#include "core/core/core.h"
#include "libcore/api/json/websocket_server.h"
#include "libcore/api/manager.h"
#include "libcore/settings/general.h"
#include "libcore/settings/remote_control.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/transition/transition.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/resource.h>

#include <iostream>
#include <mutex>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace hostile_clients_test {

QString const kPhrase = QStringLiteral("hostile clients phrase");

QString hashedKey()
{
    return QString::fromLatin1(QCryptographicHash::hash(kPhrase.toLatin1(), QCryptographicHash::Md5).toHex());
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Counts the API's debug lines by how they begin, without keeping them: the flood logs every message it sends,
// megabytes of them.
class DebugLines
{
public:
    DebugLines()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&DebugLines::collect);
    }
    ~DebugLines()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    DebugLines(DebugLines const&) = delete;
    DebugLines& operator=(DebugLines const&) = delete;

    int count(QString const& beginning) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int found = 0;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it) {
            if (it.key().startsWith(beginning))
                found += it.value();
        }
        return found;
    }

private:
    static DebugLines*& current()
    {
        static DebugLines* instance = nullptr;
        return instance;
    }
    static void collect(QtMsgType, QMessageLogContext const&, QString const& text)
    {
        DebugLines* const self = current();
        if (!self)
            return;
        // Lines are told apart by their first words; what follows them is the message, of any size.
        // The flood logs a line per message, so a line is counted by a look-up in a table of its heads, at most
        // 2,000 of them.
        QString const head = text.left(60);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        auto const known = self->m_counts.find(head);
        if (known != self->m_counts.end())
            ++known.value();
        else if (self->m_counts.size() < 2000)
            self->m_counts.insert(head, 1);
    }

    mutable std::mutex m_mutex;
    QHash<QString, int> m_counts;
    QtMessageHandler m_previous = nullptr;
};

// What a command could change: the presets with their names and layers, the one on air, and the stored output
// resolution and transition.
struct EngineState
{
    std::vector<std::pair<QString, int>> presets;
    int liveBox = 0;
    int resolution = 0;
    int transition = 0;
    long long transitionMs = 0;

    bool operator==(EngineState const& other) const
    {
        return presets == other.presets && liveBox == other.liveBox && resolution == other.resolution &&
               transition == other.transition && transitionMs == other.transitionMs;
    }
};

EngineState engineState(test_support::Root const& root)
{
    EngineState state;
    core::video::box::ICollection* const boxes = root.video()->boxCollection();
    for (int const id : boxes->allBoxIDs()) {
        core::video::box::IBox* const box = boxes->boxByID(id);
        state.presets.emplace_back(box ? box->name().left(40) + QString::number(box->name().size()) : QString(),
                                   box ? box->layers().size() : -1);
    }
    state.liveBox = boxes->liveBoxID();
    state.resolution = static_cast<int>(root.video()->resolutionType());
    state.transition = static_cast<int>(boxes->transition()->type());
    state.transitionMs = boxes->transition()->duration().count();
    return state;
}

std::ostream& operator<<(std::ostream& out, EngineState const& state)
{
    out << state.presets.size() << " presets:";
    for (auto const& [name, layers] : state.presets)
        out << " \"" << name.toStdString() << "\"/" << layers;
    return out << "; live " << state.liveBox << ", resolution " << state.resolution << ", transition "
               << state.transition << " of " << state.transitionMs << " ms";
}

// One run of the hostile client, ended (killed if need be) before this returns.
struct ClientRun
{
    bool ended = false;
    int exitCode = -1;
    QJsonObject summary;
    QString errors;
};

ClientRun runClient(QStringList const& arguments, int timeoutMs)
{
    ClientRun run;
    QProcess program;
    program.start("/usr/bin/python3", QStringList{qEnvironmentVariable("VZ_API_HOSTILE_CLIENT")} + arguments);
    run.ended =
        test_support::eventuallyRunningEvents([&] { return program.state() == QProcess::NotRunning; }, timeoutMs);
    if (!run.ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.errors = QString::fromUtf8(program.readAllStandardError()).right(4000);
    QList<QByteArray> const lines = program.readAllStandardOutput().trimmed().split('\n');
    run.summary = QJsonDocument::fromJson(lines.last()).object();
    // What the client counted, for the reader of the test's output.
    std::cout << "client " << arguments.first().toStdString() << ": " << lines.last().toStdString() << std::endl;
    return run;
}

// The engine and its server, listening on loopback under the key of kPhrase.
class HostileClients : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A thousand sockets at once: the server's and the client's, above the usual 1,024 descriptors.
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);

        port = freePort();
        ASSERT_TRUE(manager()->startServer(QHostAddress::LocalHost, port, hashedKey()));
    }
    void TearDown() override { manager()->stopServer(); }

    core::api::Manager* manager() { return root.root->apiManager(); }
    QString portText() const { return QString::number(port); }

    test_support::Root root;
    quint16 port = 0;
};

// Each attack is a suite of its own, so that each runs in a process of its own, under its own time limit.
class HostileFlood : public HostileClients
{
};
class HostileCrowd : public HostileClients
{
};
class HostileLockout : public HostileClients
{
};
class HostileMessages : public HostileClients
{
};

#define EXPECT_CLIENT_PASSED(run)                                                                                      \
    do {                                                                                                               \
        ASSERT_TRUE((run).ended) << "the client did not end: " << (run).errors.toStdString();                          \
        ASSERT_EQ((run).exitCode, 0) << (run).errors.toStdString();                                                    \
    } while (false)

// 100,000 messages of a seeded generator: random JSON, members of the wrong type, megabyte strings, nesting
// 100,000 deep, text that is not UTF-8, binary frames, many and unbalanced roots in one message. Half go to an
// admitted socket, half to one that never presented the key (and that names mutating commands, with no token,
// guessed ones and the admitted socket's). The client checks that only the generator's valid requests are
// answered, each once, and that the stranger hears only refusals; here, that as many commands ran as there were
// valid requests, that nothing of the engine changed, and that memory stayed bounded.
TEST_F(HostileFlood, AFloodOfMalformedMessagesRunsOnlyTheValidRequests)
{
    EngineState const before = engineState(root);
    DebugLines lines;
    test_support::resetPeakResident();
    long long const startKiB = test_support::peakResidentKiB();

    ClientRun const run = runClient({"fuzz", portText(), kPhrase, "5417", "100000"}, 150000);
    EXPECT_CLIENT_PASSED(run);
    long long const peakKiB = test_support::peakResidentKiB();

    int const valid = run.summary.value("valid").toInt(-1);
    EXPECT_GT(valid, 1000) << "the generator sends valid requests among the rest";
    // Every command's result passes the server's answer path once.
    EXPECT_EQ(lines.count("Sending: "), valid) << "commands that ran for requests that were not valid";
    EXPECT_EQ(engineState(root), before);
    EXPECT_GE(lines.count("Expired session token"), run.summary.value("stranger_answers").toInt());
    // Text that is not UTF-8 ends its socket with the protocol's code for it, and nothing else.
    EXPECT_EQ(run.summary.value("not_utf8_closes").toArray(), QJsonArray{1007});
    QJsonObject const kinds = run.summary.value("kinds").toObject();
    for (char const* kind : {"big", "deep", "not_utf8", "binary", "roots", "root"})
        EXPECT_GT(kinds.value(kind).toInt(), 0) << kind << " never came up";
    std::cout << "peak resident " << startKiB << " KiB before, " << peakKiB << " KiB after" << std::endl;
    if (startKiB > 0 && peakKiB > 0) {
        EXPECT_LT(peakKiB - startKiB, 128 * 1024) << "peak grew from " << startKiB << " KiB to " << peakKiB;
    }
}

// 1,000 connections at once, none of which presents the key: each newcomer takes the place of the one that has
// waited longest, the last ones are closed at the deadline, as is a TCP connection that never asks for the upgrade,
// and an admitted client is served throughout.
TEST_F(HostileCrowd, ConnectionsWithoutTheKeyGiveWayAndIdleOnesCloseAtTheDeadline)
{
    DebugLines lines;
    ClientRun const run = runClient({"crowd", portText(), kPhrase, "1000"}, 55000);
    EXPECT_CLIENT_PASSED(run);
    QJsonObject const& s = run.summary;
    std::string const all = QJsonDocument(s).toJson().toStdString();
    EXPECT_TRUE(s.value("other").toArray().isEmpty()) << all;
    // The waiting clients' share of the places is held to the end; a stall of the server past the deadline
    // while the crowd comes closes a few more there.
    int const idle = s.value("idle").toInt();
    EXPECT_GE(idle, core::api::json::WebsocketServer::kMaxWaitingConnections) << all;
    EXPECT_EQ(lines.count("API client did not present the access key in time"), idle);
    // The others gave way to newcomers, or were turned away in the upgrade when more waited to be accepted than
    // the WebSocket server queues. None was refused for want of places: one admitted client holds one.
    EXPECT_EQ(s.value("gave_way").toInt() + s.value("turned_away").toInt() + idle, 999) << all;
    EXPECT_EQ(s.value("too_many").toInt(), s.value("turned_away").toInt()) << all;
    EXPECT_EQ(s.value("gave_way_codes").toArray(), QJsonArray{1008});
    EXPECT_EQ(s.value("idle_codes").toArray(), QJsonArray{1008});
    // Those that gave way did not wait for the deadline that closed the idle ones.
    EXPECT_LT(s.value("gave_way_latest").toDouble(), s.value("idle_earliest").toDouble());
    EXPECT_FALSE(s.value("silent_closed").isNull()) << "a connection without an upgrade was never closed";
    EXPECT_GT(s.value("served").toInt(), 10);
}

// A local program holds connections without the key and opens a new one whenever one is closed; 62 of them took
// every place, and the controller was refused again and again. Here 400 do, more than the server keeps waiting,
// so that each of their new connections closes an older one: over a thousand a second. The controller,
// connecting afresh every 0.2 s for 8 s, is admitted every time, at once.
TEST_F(HostileLockout, ConnectionsHeldWithoutTheKeyDoNotKeepTheControllerOut)
{
    ClientRun const run = runClient({"lockout", portText(), kPhrase, "400", "8"}, 50000);
    EXPECT_CLIENT_PASSED(run);
    QJsonObject const& s = run.summary;
    std::string const all = QJsonDocument(s).toJson().toStdString();
    EXPECT_GE(s.value("held_at_start").toInt(), 400) << all;
    EXPECT_GT(s.value("opened").toInt(), 2 * 400) << "the holders' connections gave way to each other: " << all;
    EXPECT_GE(s.value("tries").toInt(), 5) << all;
    EXPECT_EQ(s.value("admitted").toInt(), s.value("tries").toInt()) << all;
    EXPECT_LT(s.value("worst").toDouble(), 3.0) << all;
}

// A stranger's message of 402 KB, 990 nested arrays around 200,000 zeros under an unknown token, was answered by
// repeating it re-indented: over a gigabyte for each. It is now refused in a few dozen bytes, unread.
TEST_F(HostileMessages, ADeepMessageWithoutASessionGetsAShortRefusal)
{
    DebugLines lines;
    test_support::resetPeakResident();
    long long const startKiB = test_support::peakResidentKiB();
    ClientRun const run = runClient({"costly", portText(), kPhrase, "5"}, 55000);
    EXPECT_CLIENT_PASSED(run);
    long long const peakKiB = test_support::peakResidentKiB();
    std::string const all = QJsonDocument(run.summary).toJson().toStdString();
    EXPECT_EQ(run.summary.value("answers").toInt(), 5) << all;
    for (QJsonValue const size : run.summary.value("answer_sizes").toArray())
        EXPECT_LT(size.toInt(), 100) << all;
    EXPECT_EQ(lines.count("Expired session token"), 5);
    std::cout << "peak resident " << startKiB << " KiB before, " << peakKiB << " KiB after" << std::endl;
    if (startKiB > 0 && peakKiB > 0) {
        EXPECT_LT(peakKiB - startKiB, 64 * 1024) << "peak grew from " << startKiB << " KiB to " << peakKiB;
    }
}

// A message of 100 MB, in one frame and in fragments of a megabyte, is refused with 1009 at the server's bound
// instead of being gathered; the preset it would have renamed keeps its name and memory stays bounded.
TEST_F(HostileMessages, AHundredMegabyteMessageIsClosedAtTheBound)
{
    EngineState const before = engineState(root);
    test_support::resetPeakResident();
    long long const startKiB = test_support::peakResidentKiB();

    ClientRun const run = runClient({"huge", portText(), kPhrase}, 55000);
    EXPECT_CLIENT_PASSED(run);
    long long const peakKiB = test_support::peakResidentKiB();
    EXPECT_EQ(run.summary.value("codes").toArray(), (QJsonArray{1009, 1009}))
        << QJsonDocument(run.summary).toJson().toStdString();
    EXPECT_EQ(engineState(root), before);
    std::cout << "peak resident " << startKiB << " KiB before, " << peakKiB << " KiB after" << std::endl;
    if (startKiB > 0 && peakKiB > 0) {
        EXPECT_LT(peakKiB - startKiB, 48 * 1024) << "peak grew from " << startKiB << " KiB to " << peakKiB;
    }
}

// Frames sent without a mask were read and answered as if masked; a server must fail such a connection. Text,
// binary, ping and close frames, with each length form, after a masked frame in the same write, as the
// continuation of a masked fragment and cut across several writes, each after an answered request: each is met
// with a close frame of code 1002 and the end of the connection, and the renames they carry never run. One sent
// with the upgrade request gets no answer either. Masked frames of every length form are served as before.
TEST_F(HostileMessages, AnUnmaskedFrameClosesTheConnectionWithAProtocolError)
{
    EngineState const before = engineState(root);
    DebugLines lines;
    ClientRun const run = runClient({"unmasked", portText(), kPhrase}, 55000);
    EXPECT_CLIENT_PASSED(run);
    std::string const all = QJsonDocument(run.summary).toJson().toStdString();
    QJsonObject const closes = run.summary.value("closes").toObject();
    EXPECT_EQ(closes.size(), 9) << all;
    for (auto it = closes.begin(); it != closes.end(); ++it)
        EXPECT_EQ(it.value().toInt(), 1002) << it.key().toStdString();
    EXPECT_EQ(engineState(root), before) << "a request sent unmasked ran";
    // Each row and the one sent with the upgrade.
    EXPECT_EQ(lines.count("API client sent an unmasked frame"), closes.size() + 1);
    EXPECT_EQ(run.summary.value("sizes").toArray().size(), 5) << all;
}

// A client that stops reading while every rename by another client sends it a presets snapshot is dropped once
// what it has not taken passes the server's bound; the other client is served on.
TEST_F(HostileMessages, AClientThatNeverReadsIsDroppedAtTheUnsentBound)
{
    DebugLines lines;
    test_support::resetPeakResident();
    long long const startKiB = test_support::peakResidentKiB();

    ClientRun const run = runClient({"deaf", portText(), kPhrase}, 55000);
    EXPECT_CLIENT_PASSED(run);
    long long const peakKiB = test_support::peakResidentKiB();
    EXPECT_EQ(lines.count("API client does not read what it is sent; dropping it"), 1);
    EXPECT_LT(run.summary.value("received").toDouble(), run.summary.value("sent_to_deaf").toDouble());
    std::cout << "peak resident " << startKiB << " KiB before, " << peakKiB << " KiB after" << std::endl;
    if (startKiB > 0 && peakKiB > 0) {
        EXPECT_LT(peakKiB - startKiB, 128 * 1024) << "peak grew from " << startKiB << " KiB to " << peakKiB;
    }
}

// A page in a browser sends its Origin with the upgrade; none is allowed, whatever it names, while a local
// program (no Origin) is served.
TEST_F(HostileMessages, AHandshakeFromABrowserPageIsRefused)
{
    DebugLines lines;
    ClientRun const run = runClient({"origin", portText(), kPhrase}, 55000);
    EXPECT_CLIENT_PASSED(run);
    EXPECT_EQ(run.summary.value("refused").toArray().size(), 3) << QJsonDocument(run.summary).toJson().toStdString();
    EXPECT_EQ(lines.count("API server refuses a client from the origin"), 3);
}

// The key travels in clear: an address other than loopback gets no server at all, and says so.
TEST_F(HostileMessages, ABindingAddressOffTheMachineStartsNoServer)
{
    std::vector<QHostAddress> addresses{QHostAddress(QHostAddress::Any), QHostAddress(QHostAddress::AnyIPv6),
                                        QHostAddress(QHostAddress::AnyIPv4), QHostAddress("192.0.2.1")};
    for (QHostAddress const& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
            addresses.push_back(address);
            break;
        }
    }
    for (QHostAddress const& address : addresses) {
        SCOPED_TRACE(address.toString().toStdString());
        DebugLines lines;
        quint16 const free = freePort();
        EXPECT_FALSE(manager()->startServer(address, free, hashedKey()));
        EXPECT_FALSE(manager()->isServerStarted());
        EXPECT_EQ(lines.count("API server listens only on a loopback address"), 1);
        EXPECT_EQ(lines.count("API server could not start"), 1);
        // Nothing listens on the port, on loopback either.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, free);
        EXPECT_FALSE(probe.waitForConnected(1000));
    }
}

// The same through a profile: a stored binding address off the machine, with the server turned on, starts no
// server when the engine comes up; the stored loopback address does.
TEST(HostileProfile, AStoredBindingAddressOffTheMachineStartsNoServer)
{
    struct Case
    {
        char const* address;
        bool listens;
    };
    for (Case const& c :
         {Case{"0.0.0.0", false}, Case{"::", false}, Case{"192.0.2.1", false}, Case{"127.0.0.1", true}}) {
        SCOPED_TRACE(c.address);
        quint16 const free = freePort();
        core::settings::Api* const api = core::settings::globalSettings()->general()->api();
        api->initFromStore();
        api->setBindingAddress(QString::fromLatin1(c.address));
        api->setPort(free);
        api->setHashedAccessKey(hashedKey());
        api->setServerStarted(true, true);
        api->saveToSettings(true);

        DebugLines lines;
        test_support::Root root;
        ASSERT_NE(root.root->apiManager(), nullptr);
        EXPECT_EQ(root.root->apiManager()->isServerStarted(), c.listens);
        EXPECT_EQ(lines.count("API server listens only on a loopback address"), c.listens ? 0 : 1);
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, free);
        EXPECT_EQ(probe.waitForConnected(2000), c.listens);
    }
}

} // namespace hostile_clients_test
