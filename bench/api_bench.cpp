// The remote-control API's round trip against a plain WebSocket echo: "get_ui_state" requests from Python clients
// (python3-websockets, bench/api_bench_client.py), each sent when the answer to the last has come, to the API
// server of a real engine root and to a QWebSocketServer in the same process and on the same event loop that
// answers every text at once with a copy of a real get_ui_state answer (same size and shape, so the client parses
// the same JSON). One and four clients, each client a process of its own so that the client side is not what
// limits four; the targets alternate in every round so that both see the same machine load. Figures: requests
// answered per second (all clients together) and the round trip's p50 and p99 over every round.
//
// Goals: at least half the echo's throughput; p50 at most 1 ms and p99 at most 5 ms above the echo's.
//
//     vz_api_bench [seconds per run, default 3] [rounds, default 3]
//
// The program's debug chatter is dropped, as the application drops it unless run with --verbose.

#include "bench/percentile.h"
#include "bench/temporary_home.h"

#include "core/core/core.h"
#include "libcore/api/i_data_channel.h"
#include "libcore/api/manager.h"
#include "tests/support/engine_root.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

char const* const kPython = "/usr/bin/python3";
char const* const kClientScript = VZ_BENCH_SOURCE_DIR "/bench/api_bench_client.py";
QString const kPhrase = QStringLiteral("bench phrase");

void dropDebug(QtMsgType type, QMessageLogContext const& context, QString const& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

// Runs the event loop (never a busy wait, so the servers are served as in the program) until `done` or the time.
bool runEventsUntil(std::function<bool()> const& done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// Processor time of the calling thread (the UI thread, which serves both targets), in seconds.
double threadCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on loopback");
    return probe.serverPort();
}

// Takes what the manager answers a channel of its own: the bench's sample of a get_ui_state answer.
class SampleChannel : public core::api::IDataChannel
{
public:
    void sendData(QString const& json) override { received.push_back(json); }
    void say(QJsonObject const& request) { emit receivedData(QString::fromUtf8(QJsonDocument(request).toJson())); }

    QString find(QString const& command) const
    {
        for (auto const& text : received) {
            if (QJsonDocument::fromJson(text.toUtf8()).object().value("command").toString() == command)
                return text;
        }
        return {};
    }

    std::vector<QString> received;
};

QString sampleAnswer(core::api::Manager* manager)
{
    SampleChannel channel;
    manager->connectChannel(&channel);
    channel.say({{"command", "request_for_access"}});
    runEventsUntil([&] { return !channel.find("request_for_access").isEmpty(); }, 10000);
    QString const token =
        QJsonDocument::fromJson(channel.find("request_for_access").toUtf8()).object().value("session_token").toString();
    channel.say({{"command", "get_ui_state"}, {"session_token", token}});
    runEventsUntil([&] { return !channel.find("get_ui_state").isEmpty(); }, 10000);
    manager->disconnectChannel(&channel);
    QString const answer = channel.find("get_ui_state");
    if (QJsonDocument::fromJson(answer.toUtf8()).object().value("status").toString() != "success")
        throw std::runtime_error("the engine gave no get_ui_state answer: " + answer.toStdString());
    return answer;
}

// Answers every text message at once with the same text.
class EchoServer
{
public:
    explicit EchoServer(QString answer)
        : m_answer(std::move(answer)), m_server("vz_api_bench echo", QWebSocketServer::NonSecureMode)
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("the echo server cannot listen");
        QObject::connect(&m_server, &QWebSocketServer::newConnection, [this] {
            while (QWebSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(&m_server);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                 [this, socket](QString const&) { socket->sendTextMessage(m_answer); });
                QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QString m_answer;
    QWebSocketServer m_server;
};

struct RunFigures
{
    double perSecond = 0;
    // The UI thread's processor time per request answered, in microseconds.
    double cpuPerRequestUs = 0;
    int answerBytes = 0;
    std::vector<double> latenciesMs;
};

// N client processes against one port: all connect and warm up, then start together on one line each.
RunFigures runClients(quint16 port, int clients, double seconds, bool handshake)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    std::vector<QByteArray> output(clients);
    for (int i = 0; i < clients; ++i) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->setReadChannel(QProcess::StandardOutput);
        QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(),
                         [&output, i, p = process.get()] { output[i] += p->readAllStandardOutput(); });
        QStringList arguments{kClientScript, QString::number(port), QString::number(seconds)};
        if (handshake)
            arguments << kPhrase;
        process->start(kPython, arguments);
        processes.push_back(std::move(process));
    }
    auto const allReady = [&] {
        for (auto const& text : output) {
            if (!text.startsWith("ready\n"))
                return false;
        }
        return true;
    };
    auto const allEnded = [&] {
        for (auto const& process : processes) {
            if (process->state() != QProcess::NotRunning)
                return false;
        }
        return true;
    };
    auto const fail = [&](char const* what) {
        for (auto& process : processes) {
            std::fprintf(stderr, "%s", process->readAllStandardError().constData());
            process->kill();
            process->waitForFinished(2000);
        }
        throw std::runtime_error(what);
    };

    if (!runEventsUntil([&] { return allReady() || allEnded(); }, 20000) || !allReady())
        fail("a client did not get ready");
    double const cpuBefore = threadCpuSeconds();
    for (auto& process : processes)
        process->write("go\n");
    if (!runEventsUntil(allEnded, int(seconds * 1000) + 20000))
        fail("a client did not finish");
    double const cpu = threadCpuSeconds() - cpuBefore;

    RunFigures figures;
    for (int i = 0; i < clients; ++i) {
        output[i] += processes[i]->readAllStandardOutput();
        if (processes[i]->exitStatus() != QProcess::NormalExit || processes[i]->exitCode() != 0)
            fail("a client failed");
        QJsonObject const result = QJsonDocument::fromJson(output[i].mid(6)).object();
        double const took = result.value("seconds").toDouble();
        int const count = result.value("count").toInt();
        if (took <= 0 || count <= 0)
            fail("a client printed no figures");
        figures.perSecond += count / took;
        figures.answerBytes = result.value("answer_bytes").toInt();
        for (auto const& value : result.value("latencies_us").toArray())
            figures.latenciesMs.push_back(value.toDouble() / 1000.0);
    }
    figures.cpuPerRequestUs = cpu * 1e6 / double(figures.latenciesMs.size());
    return figures;
}

struct Totals
{
    double perSecondSum = 0;
    double cpuPerRequestSum = 0;
    int runs = 0;
    int answerBytes = 0;
    std::vector<double> latenciesMs;

    void add(RunFigures const& run)
    {
        perSecondSum += run.perSecond;
        cpuPerRequestSum += run.cpuPerRequestUs;
        ++runs;
        answerBytes = run.answerBytes;
        latenciesMs.insert(latenciesMs.end(), run.latenciesMs.begin(), run.latenciesMs.end());
    }
    double perSecond() const { return runs ? perSecondSum / runs : 0; }
    double cpuPerRequestUs() const { return runs ? cpuPerRequestSum / runs : 0; }
    double p50() const { return bench::percentile(latenciesMs, 0.5); }
    double p99() const { return bench::percentile(latenciesMs, 0.99); }
};

char const* verdict(bool met)
{
    return met ? "met" : "missed";
}

int run(int argc, char** argv)
{
    double const seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 3.0;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    test_support::Root engine;
    core::api::Manager* const manager = engine.root->apiManager();
    QString const key =
        QString::fromLatin1(QCryptographicHash::hash(kPhrase.toLatin1(), QCryptographicHash::Md5).toHex());
    quint16 const apiPort = freePort();
    if (!manager->startServer(QHostAddress::LocalHost, apiPort, key))
        throw std::runtime_error("the API server did not start");

    QString const sample = sampleAnswer(manager);
    EchoServer echo(sample);
    std::printf("vz_api_bench: %d rounds of %.1f s per run; get_ui_state answer of %d bytes\n", rounds, seconds,
                int(sample.toUtf8().size()));
    std::fflush(stdout);

    int const clientCounts[] = {1, 4};
    Totals api[2];
    Totals reference[2];
    for (int round = 0; round < rounds; ++round) {
        for (int c = 0; c < 2; ++c) {
            int const clients = clientCounts[c];
            // Alternate which goes first, so that neither always runs on a machine the other has just warmed.
            bool const apiFirst = (round + c) % 2 == 0;
            RunFigures first = runClients(apiFirst ? apiPort : echo.port(), clients, seconds, apiFirst);
            RunFigures second = runClients(apiFirst ? echo.port() : apiPort, clients, seconds, !apiFirst);
            RunFigures const& ours = apiFirst ? first : second;
            RunFigures const& theirs = apiFirst ? second : first;
            std::printf("round %d, %d client%s: API %.0f/s (%.1f us of UI thread a request), echo %.0f/s (%.1f us)\n",
                        round + 1, clients, clients == 1 ? "" : "s", ours.perSecond, ours.cpuPerRequestUs,
                        theirs.perSecond, theirs.cpuPerRequestUs);
            if (ours.answerBytes != theirs.answerBytes)
                std::printf("  the answers differ in size: %d and %d bytes\n", ours.answerBytes, theirs.answerBytes);
            std::fflush(stdout);
            api[c].add(ours);
            reference[c].add(theirs);
        }
    }
    manager->stopServer();

    std::printf("\n| clients | target | requests/s | p50 ms | p99 ms | UI thread CPU per request | round trips "
                "|\n|---|---|---|---|---|---|---|\n");
    for (int c = 0; c < 2; ++c) {
        for (auto const* totals : {&api[c], &reference[c]}) {
            std::printf("| %d | %s | %.0f | %.3f | %.3f | %.1f us | %zu |\n", clientCounts[c],
                        totals == &api[c] ? "API get_ui_state" : "echo", totals->perSecond(), totals->p50(),
                        totals->p99(), totals->cpuPerRequestUs(), totals->latenciesMs.size());
        }
    }
    std::printf("\n| goal | 1 client | 4 clients |\n|---|---|---|\n");
    auto const row = [&](char const* goal, auto figure, auto met, char const* format) {
        std::printf("| %s |", goal);
        for (int c = 0; c < 2; ++c) {
            std::printf(" **");
            std::printf(format, figure(c));
            std::printf(", %s** |", verdict(met(c)));
        }
        std::printf("\n");
    };
    row(
        "throughput at least 0.5x the echo's", [&](int c) { return api[c].perSecond() / reference[c].perSecond(); },
        [&](int c) { return api[c].perSecond() >= 0.5 * reference[c].perSecond(); }, "%.2fx");
    row(
        "p50 at most 1 ms above the echo's", [&](int c) { return api[c].p50() - reference[c].p50(); },
        [&](int c) { return api[c].p50() - reference[c].p50() <= 1.0; }, "%+.3f ms");
    row(
        "p99 at most 5 ms above the echo's", [&](int c) { return api[c].p99() - reference[c].p99(); },
        [&](int c) { return api[c].p99() - reference[c].p99() <= 5.0; }, "%+.3f ms");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program runs without --verbose: debug and info messages dropped, and not made either.
    qInstallMessageHandler(dropDebug);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    return bench::runWithTemporaryHome<QGuiApplication>(argc, argv, "vz_api_bench", [](int argc, char** argv) {
        int const code = run(argc, argv);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return code;
    });
}
