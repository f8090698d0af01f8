#pragma once

// What the command tests share: a network manager, a run of one command against the web API stand-in, and the
// envelope a command is expected to post, written as JSON with the installation's values as placeholders.

#include "libcore/feature/feature_manager.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/version.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/base_command.h"
#include "libcore/network/web/api/sign_in_device.h"
#include "libcore/settings/network.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace web_api_test {

namespace api = core::network::web::api;

class CommandRun : public ::testing::Test
{
protected:
    CommandRun() : manager_(&network_) {}

    // Starts the command and runs the event loop until it finished; false when it did not within the time.
    bool run(api::BaseCommand& command, int timeoutMs = 10000)
    {
        QSignalSpy finished(&command, &api::BaseCommand::finished);
        if (!command.start(&manager_))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (finished.count() == 0 && timer.elapsed() < timeoutMs)
            finished.wait(50);
        return finished.count() == 1 && !command.isRunning();
    }

    core::settings::Network network_;
    core::network::Manager manager_;
};

// The whole envelope with the given token and "command" member, written out by hand (keys in order at every
// level, four spaces a level, the client block of this installation). `command` is that member's text as it stands
// in the indented envelope, from its opening brace to its closing one.
inline QString handWrittenEnvelope(QString const& token, QString const& command)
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

// The envelope as posted: the given top level (JSON text, where %UID%, %MACHINE% and %SIGNIN_HOST% stand for the
// installation's id, the machine id and the host name the sign-in commands send) with the client block added.
inline QByteArray postedEnvelope(char const* topLevel)
{
    QString text = QString::fromUtf8(topLevel);
    text.replace(QLatin1String("%UID%"), core::misc::userId());
    text.replace(QLatin1String("%MACHINE%"), core::misc::machineId());
    text.replace(QLatin1String("%SIGNIN_HOST%"), api::signInDeviceName(QHostInfo::localHostName()));
    QJsonParseError error{};
    QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << topLevel;
    envelope.insert(QStringLiteral("client"), api::clientBlock());
    return QJsonDocument(envelope).toJson(QJsonDocument::Indented);
}

// One command's request: what it posts and where.
struct RequestCase
{
    char const* name;
    std::function<std::unique_ptr<api::BaseCommand>()> make;
    char const* path;
    char const* topLevel; // for postedEnvelope
};

// One answer to one command and what the command makes of it.
struct AnswerCase
{
    char const* name;
    std::function<std::unique_ptr<api::BaseCommand>()> make;
    char const* result; // the "result" object of the answer, as JSON text
    api::Error error;
    std::function<void(api::BaseCommand const&)> check;
};

template <typename Command> Command const& as(api::BaseCommand const& command)
{
    return static_cast<Command const&>(command);
}

} // namespace web_api_test
