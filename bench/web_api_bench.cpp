// The web API client's queue against curl: 1,000 "get_device_list" commands through the client, one at a time as
// the queue runs them, and the same 1,000 bodies posted by one curl process over one kept-alive connection, both
// against the same local stand-in of the web API, in alternating rounds. The figure is the time per command; the
// goal is at most 1.5 times curl's.
//
//     vz_web_api_bench [rounds]     (VZ_SOURCE_DIR must name the source tree, for the stand-in's script)

#include "bench/curl_posts.h"
#include "bench/temporary_home.h"

#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/get_devices_command.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/settings/network.h"
#include "tests/support/web_api_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace api = core::network::web::api;

namespace {

int const kCommands = 1000;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds for kCommands commands through the client; negative when one failed.
double runClient(api::Client& client)
{
    int finished = 0;
    int failed = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCommands; ++i) {
        auto* command = new api::GetDevicesCommand(client.accessToken());
        QObject::connect(command, &api::BaseCommand::finished, [&finished, &failed, command] {
            ++finished;
            if (command->error() != api::Success)
                ++failed;
        });
        if (!client.pushCommand(command)) {
            delete command;
            return -1;
        }
    }
    if (!bench::spinUntil([&] { return finished == kCommands; }, 120000))
        return -1;
    double const elapsed = timer.nsecsElapsed() / 1e6;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return failed == 0 ? elapsed : -1;
}

// Milliseconds for kCommands posts of the same body straight through Qt's access manager, one after the other:
// the floor under the client, for reading its figure.
double runPlainQt(core::network::Manager& manager, QUrl const& url, QByteArray const& body)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kCommands; ++i) {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(manager.qtManager()->post(request, body));
        if (!bench::spinUntil([&] { return reply->isFinished(); }, 10000) || reply->error() != QNetworkReply::NoError)
            return -1;
        reply->readAll();
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QCoreApplication application(argc, argv);
    int const rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    test_support::WebApiServer server;
    QJsonObject const device{
        {"device_id", "D1"}, {"device_name", "bench"}, {"device_type", "mac"}, {"api_version", "15"}};
    QJsonObject const devices{{"my_device", device}, {"devices", QJsonArray{}}};
    QJsonObject const login{{"access_token", "BENCH-TOKEN"}};
    server.setScript(QJsonArray{
        QJsonObject{{"command", "authorize"}, {"result", QJsonObject{{"status", "success"}, {"data", login}}}},
        QJsonObject{{"command", "get_device_list"}, {"result", QJsonObject{{"status", "success"}, {"data", devices}}}},
    });

    core::settings::Network network;
    core::network::Manager manager(&network);
    api::Client client(&manager);
    if (!client.pushCommand(new api::LoginCommand(QStringLiteral("bench@example.com"), QStringLiteral("pw"))) ||
        !bench::spinUntil([&] { return client.status() == api::Client::Authorized; }, 10000)) {
        std::fprintf(stderr, "the client did not sign in\n");
        return 1;
    }

    // The very bytes the client posts, for curl.
    QString const bodyPath = home.filePath(QStringLiteral("body.json"));
    QFile body(bodyPath);
    if (!body.open(QIODevice::WriteOnly) || body.write(api::GetDevicesCommand(client.accessToken()).requestData()) < 0)
        return 1;
    body.close();
    QString const configPath = home.filePath(QStringLiteral("curl.conf"));
    if (!bench::writeCurlConfig(configPath, server.site() + QStringLiteral("/api"), bodyPath, kCommands))
        return 1;

    QByteArray const bodyBytes = api::GetDevicesCommand(client.accessToken()).requestData();
    QUrl const apiUrl(server.site() + QStringLiteral("/api"));
    std::vector<double> clientTimes;
    std::vector<double> curlTimes;
    std::vector<double> qtTimes;
    for (int round = 0; round < rounds; ++round) {
        server.clearRequests();
        double const ours = runClient(client);
        double const theirs = bench::runCurl(configPath);
        double const plain = runPlainQt(manager, apiUrl, bodyBytes);
        if (ours < 0 || theirs < 0 || plain < 0) {
            std::fprintf(stderr, "round %d failed (%s)\n", round + 1, ours < 0 ? "client" : "curl");
            return 1;
        }
        if (server.requests().size() != size_t(3 * kCommands)) {
            std::fprintf(stderr, "the server saw %zu requests, not %d\n", server.requests().size(), 3 * kCommands);
            return 1;
        }
        clientTimes.push_back(ours / kCommands);
        curlTimes.push_back(theirs / kCommands);
        qtTimes.push_back(plain / kCommands);
        std::printf("round %d: client %.3f ms, curl %.3f ms, plain Qt posts %.3f ms per command\n", round + 1,
                    clientTimes.back(), curlTimes.back(), qtTimes.back());
    }
    double const ours = median(clientTimes);
    double const theirs = median(curlTimes);
    std::printf("median over %d rounds of %d commands: client %.3f ms, curl %.3f ms per command, ratio %.2f "
                "(goal at most 1.50); plain Qt posts %.3f ms\n",
                rounds, kCommands, ours, theirs, ours / theirs, median(qtTimes));
    return 0;
}
