#pragma once

// What the messaging command tests share: a network manager, the web API stand-in, a run of one command, and the
// envelope a command is expected to post, written out as the bytes the server records.

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/base_command.h"
#include "libcore/settings/network.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace im_test {

class ImCommandTest : public ::testing::Test
{
protected:
    ImCommandTest() : manager_(&network_) {}

    // Starts the command and runs the event loop until it finished; false when it did not within the time.
    bool run(core::network::web::api::BaseCommand& command, int timeoutMs = 10000)
    {
        QSignalSpy finished(&command, &core::network::web::api::BaseCommand::finished);
        if (!command.start(&manager_))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (finished.count() == 0 && timer.elapsed() < timeoutMs)
            finished.wait(50);
        return finished.count() == 1 && !command.isRunning();
    }

    // Answers the command word with exactly this body.
    void answerText(QString const& word, QByteArray const& body)
    {
        server_.setScript(QJsonArray{
            QJsonObject{{QStringLiteral("command"), word}, {QStringLiteral("text"), QString::fromUtf8(body)}}});
    }

    core::settings::Network network_;
    core::network::Manager manager_;
    test_support::WebApiServer server_;
};

// The whole envelope with the given token and "command" member; `command` is that member's text as it stands in
// the indented envelope, from its opening brace to its closing one, written by hand.
inline QString imEnvelope(QString const& token, QString const& command)
{
    return QStringLiteral("{\n"
                          "    \"access_token\": \"%1\",\n"
                          "    \"client\": {\n"
                          "        \"api_version\": 15,\n"
                          "        \"app_name\": \"%2\",\n"
                          "        \"client_version\": \"%3\",\n"
                          "        \"device_id\": \"%4\",\n"
                          "        \"device_name\": \"%5\",\n"
                          "        \"device_type\": \"mac\",\n"
                          "        \"machine_id\": \"%6\"\n"
                          "    },\n"
                          "    \"command\": %7\n"
                          "}\n")
        .arg(token, QString::fromStdWString(core::feature::manager()->appNameSystem()),
             core::misc::applicationVersion(), core::misc::userId(), QHostInfo::localHostName(),
             core::misc::machineId(), command);
}

} // namespace im_test
