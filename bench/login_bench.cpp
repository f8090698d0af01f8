// "Log in" on the login form to signed in, against curl posting the same sign-in command, both against the same
// local stand-in of the web API, in alternating rounds. Each form sign-in is timed from the button's click until the
// form reports the account signed in (the request, the answer, the client's new status and the form's report); the
// sign-out between two sign-ins is not timed. curl posts the very bytes the client sends, once per sign-in, from one
// process over one kept-alive connection, as the client keeps its own. The figure is the time per sign-in; the goal
// is at most 1.5 times curl's.
//
//     vz_login_bench [rounds] [sign-ins per round]     (VZ_SOURCE_DIR must name the source tree, for the stand-in)

#include "bench/curl_posts.h"
#include "bench/elapsed.h"
#include "bench/temporary_home.h"

#include "core/facade/facades.h"
#include "core/facade/service.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/dialogs/login/login_widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace api = core::network::web::api;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Signs out through the client and waits for the sign-out's answer, so that the next sign-in finds an idle queue.
bool signOut(api::Client& client)
{
    bool finished = false;
    auto* const command = new api::LogoutCommand(client.accessToken());
    QObject::connect(command, &api::BaseCommand::finished, [&finished] { finished = true; });
    if (!client.pushCommand(command)) {
        delete command;
        return false;
    }
    return bench::spinUntil([&] { return finished; }, 10000) && client.status() == api::Client::Unauthorized;
}

// Milliseconds of each of `count` sign-ins through the form, or an empty list after a failure.
std::vector<double> runForm(ui::dialogs::login::LoginWidget& form, api::Client& client, int count)
{
    auto* const button = form.findChild<ui::controls::FlatButton*>(QStringLiteral("loginButton"));
    std::vector<double> times;
    int completed = 0;
    QMetaObject::Connection const done =
        QObject::connect(&form, &ui::dialogs::login::LoginWidget::loginComplete, [&completed] { ++completed; });
    for (int i = 0; i < count; ++i) {
        int const before = completed;
        QElapsedTimer clock;
        clock.start();
        emit button->clicked(Qt::NoModifier);
        if (!bench::spinUntil([&] { return completed > before; }, 10000))
            return {};
        times.push_back(bench::msSince(clock));
        if (!signOut(client))
            return {};
    }
    QObject::disconnect(done);
    return times;
}

// Milliseconds of each of `count` sign-ins handed straight to the web client, without the form: the floor under the
// form's figure, for reading it.
std::vector<double> runClient(api::Client& client, QString const& name, QString const& password, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        auto* const command = new api::LoginCommand(name, password);
        if (!client.pushCommand(command)) {
            delete command;
            return {};
        }
        if (!bench::spinUntil([&] { return client.status() == api::Client::Authorized; }, 10000))
            return {};
        times.push_back(bench::msSince(clock));
        if (!signOut(client))
            return {};
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!bench::useTemporaryHome(home))
        return 1;
    QApplication qtApplication(argc, argv);
    int const rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    int const count = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    test_support::WebApiServer server;
    server.setScript(QJsonArray{
        QJsonObject{
            {"command", "authorize"},
            {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "BENCH-TOKEN"}}}}}},
    });

    ui::common::initSvgIconRendererChacher();
    int status = 1;
    {
        ui::Application application;
        test_support::FacadedRoot root;
        api::Client* const client = root.root->webClient();
        ui::dialogs::login::LoginWidget form(&root.facades.service(), application.hiddenFeatures(), nullptr, false);
        form.show();
        QString const name = QStringLiteral("bench@example.com");
        QString const password = QStringLiteral("bench-password");
        form.findChild<ui::controls::LineEdit*>(QStringLiteral("userNameEdit"))->setText(name);
        form.findChild<ui::controls::LineEdit*>(QStringLiteral("passwordEdit"))->setText(password);

        // The very bytes the client posts, for curl.
        QString const bodyPath = home.filePath(QStringLiteral("body.json"));
        QFile body(bodyPath);
        if (!body.open(QIODevice::WriteOnly) || body.write(api::LoginCommand(name, password).requestData()) < 0)
            return 1;
        body.close();
        QString const configPath = home.filePath(QStringLiteral("curl.conf"));
        if (!bench::writeCurlConfig(configPath, server.site() + QStringLiteral("/api"), bodyPath, count))
            return 1;

        std::vector<double> formTimes;
        std::vector<double> curlTimes;
        std::vector<double> clientTimes;
        status = 0;
        for (int round = 0; round < rounds && status == 0; ++round) {
            std::vector<double> const ours = runForm(form, *client, count);
            double const theirs = bench::runCurl(configPath);
            std::vector<double> const plain = runClient(*client, name, password, count);
            if (ours.empty() || theirs < 0 || plain.empty()) {
                std::fprintf(stderr, "round %d failed (%s)\n", round + 1, ours.empty() ? "form" : "curl");
                status = 1;
                break;
            }
            double sum = 0;
            for (double const t : ours)
                sum += t;
            formTimes.push_back(sum / count);
            curlTimes.push_back(theirs / count);
            sum = 0;
            for (double const t : plain)
                sum += t;
            clientTimes.push_back(sum / count);
            std::printf("round %d: form %.3f ms (median %.3f), curl %.3f ms, client alone %.3f ms per sign-in\n",
                        round + 1, formTimes.back(), median(ours), curlTimes.back(), clientTimes.back());
        }
        if (status == 0) {
            std::set<int> ports;
            size_t requests = 0;
            for (auto const& request : server.requests()) {
                ports.insert(request.clientPort);
                ++requests;
            }
            std::printf("%zu requests over %zu connections\n", requests, ports.size());
            double const ours = median(formTimes);
            double const theirs = median(curlTimes);
            std::printf("median over %d rounds of %d sign-ins: form %.3f ms, curl %.3f ms per sign-in, ratio %.2f "
                        "(goal at most 1.50); the client alone %.3f ms\n",
                        rounds, count, ours, theirs, ours / theirs, median(clientTimes));
        }
    }
    ui::common::deinitSvgIconRendererChacher();
    return status;
}
