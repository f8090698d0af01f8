#pragma once

// A private session bus with the recording notification server of tests/support on it, for the tests of the
// desktop notifications.

#include "tests/support/background_process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantList>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

namespace notification_bus {

// A private session bus with the recording notification server on it, pointed at by DBUS_SESSION_BUS_ADDRESS for
// as long as it lives.
class NotificationBus
{
public:
    NotificationBus()
    {
        std::string const folder = dir.path().toStdString();
        address = "unix:path=" + folder + "/bus";
        daemon.start({"dbus-daemon", "--session", "--address=" + address, "--nofork", "--nopidfile"},
                     folder + "/dbus-daemon.log");
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder + "/bus"); }, 10000)) << daemon.log();
        environment = std::make_unique<test_support::EnvironmentChange>("DBUS_SESSION_BUS_ADDRESS", address);
        std::string const script =
            qEnvironmentVariable("VZ_SOURCE_DIR").toStdString() + "/tests/support/notification_server.py";
        server.start({"python3", script, folder}, folder + "/server.log", SIGKILL,
                     {{"DBUS_SESSION_BUS_ADDRESS", address}});
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(folder + "/ready"); }, 10000)) << server.log();
        control = QDBusConnection::connectToBus(QString::fromStdString(address), QStringLiteral("control"));
    }

    ~NotificationBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("control"));
        server.stop();
        daemon.stop();
    }

    // Runs a command of the server's control interface and waits for it to have run.
    void command(QString const& method, QVariantList const& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/control"),
                                           QStringLiteral("org.vezmora.test.NotificationControl"), method);
        message.setArguments(arguments);
        QDBusMessage const answer = control.call(message, QDBus::Block, 5000);
        ASSERT_NE(answer.type(), QDBusMessage::ErrorMessage) << answer.errorMessage().toStdString();
    }
    void setMode(char const* mode) { command(QStringLiteral("SetMode"), {QString::fromLatin1(mode)}); }
    void click(quint32 id, QString const& action = QStringLiteral("default"))
    {
        command(QStringLiteral("EmitActionInvoked"), {id, action});
    }

    // What the server was called with, oldest first.
    QList<QJsonObject> calls() const
    {
        QList<QJsonObject> calls;
        QFile file(dir.filePath(QStringLiteral("calls.jsonl")));
        if (!file.open(QIODevice::ReadOnly))
            return calls;
        for (QByteArray const& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                calls.append(QJsonDocument::fromJson(line).object());
        return calls;
    }
    QList<QJsonObject> calls(char const* name) const
    {
        QList<QJsonObject> named;
        for (QJsonObject const& call : calls())
            if (call.value(QStringLiteral("call")).toString() == QLatin1String(name))
                named.append(call);
        return named;
    }
    // The server's id of the count-th notification, once it has arrived.
    quint32 waitForNotification(int count = 1) const
    {
        bool const arrived = QTest::qWaitFor([&] { return calls("Notify").size() >= count; }, 10000);
        EXPECT_TRUE(arrived) << "no Notify reached the server";
        return arrived ? quint32(calls("Notify")[count - 1].value(QStringLiteral("id")).toInt()) : 0;
    }

    QTemporaryDir dir;
    std::string address;

private:
    test_support::BackgroundProcess daemon;
    test_support::BackgroundProcess server;
    std::unique_ptr<test_support::EnvironmentChange> environment;
    QDBusConnection control{QString()};
};

} // namespace notification_bus
