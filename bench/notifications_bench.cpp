// The round trip of a desktop notification: from the call that sends it until the server has recorded it, for the
// notification manager (asynchronous D-Bus call from a running program) and for notify-send (a process per
// notification, as a script would send it), both to the same recording server on a private session bus.
//
//     vz_notifications_bench [count]      (200 by default)

#include "bench/percentile.h"
#include "bench/temporary_home.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A private bus with the recording server on it, named in DBUS_SESSION_BUS_ADDRESS while it lives.
class PrivateNotificationServer
{
public:
    PrivateNotificationServer()
    {
        if (!folder.isValid())
            throw std::runtime_error("no temporary folder");
        QString const address = QStringLiteral("unix:path=") + folder.filePath(QStringLiteral("bus"));
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--address=") + address, QStringLiteral("--nofork"),
                      QStringLiteral("--nopidfile")});
        waitFor([&] { return QFileInfo::exists(folder.filePath(QStringLiteral("bus"))); }, "dbus-daemon");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
        // The system's interpreter, which has the D-Bus bindings; a version manager's shim first on PATH may not.
        QString const python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        server.start(python, {QStringLiteral(VZ_NOTIFICATION_SERVER), folder.path()});
        waitFor([&] { return QFileInfo::exists(folder.filePath(QStringLiteral("ready"))); }, "the notification server");
    }

    // The size of the record file: it grows by one line per call the server took.
    qint64 recorded() const { return QFileInfo(folder.filePath(QStringLiteral("calls.jsonl"))).size(); }

private:
    static void waitFor(std::function<bool()> const& ready, char const* what)
    {
        QElapsedTimer clock;
        clock.start();
        while (!ready()) {
            if (clock.elapsed() > 10000)
                throw std::runtime_error(std::string(what) + " did not start");
            QThread::msleep(20);
        }
    }

    // Ended also when the start fails halfway: a member's destructor runs where the owner's would not.
    struct Child : QProcess
    {
        ~Child() override
        {
            terminate();
            if (!waitForFinished(3000))
                kill();
            waitForFinished(1000);
        }
    };

    QTemporaryDir folder;
    Child daemon;
    Child server;
};

// Milliseconds per notification from `send` until the server's record has grown.
std::vector<double> roundTrips(PrivateNotificationServer const& server, int count, std::function<void(int)> const& send)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        qint64 const before = server.recorded();
        QElapsedTimer clock;
        clock.start();
        send(i);
        while (server.recorded() == before) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (clock.elapsed() > 5000)
                throw std::runtime_error("a notification did not arrive");
        }
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runWithTemporaryHome<QGuiApplication>(
        argc, argv, "vz_notifications_bench", [](int argc, char** argv) {
            int const count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
            PrivateNotificationServer server;

            ui::platform::NotificationManager manager;
            QImage picture(64, 64, QImage::Format_ARGB32);
            picture.fill(QColor(40, 120, 220));
            // The first call also waits for the connection to the bus; it is not counted.
            roundTrips(server, 1, [&](int) { manager.showNotification(QStringLiteral("warm"), {}, {}, {}); });
            std::vector<double> const plain = roundTrips(server, count, [&](int i) {
                manager.showNotification(QStringLiteral("Title %1").arg(i), QStringLiteral("Text"), QImage(), {0, i});
            });
            std::vector<double> const pictured = roundTrips(server, count, [&](int i) {
                manager.showNotification(QStringLiteral("Title %1").arg(i), QStringLiteral("Text"), picture, {0, i});
            });
            std::vector<double> const notifySend = roundTrips(server, count, [&](int i) {
                QProcess::execute(QStringLiteral("notify-send"),
                                  {QStringLiteral("Title %1").arg(i), QStringLiteral("Text")});
            });

            std::printf("%d notifications each, milliseconds from the send until the server recorded it\n", count);
            std::printf("%-44s %10s %10s\n", "sender", "p50", "p99");
            auto const row = [](char const* name, std::vector<double> const& times) {
                std::printf("%-44s %10.3f %10.3f\n", name, bench::percentile(times, 0.5),
                            bench::percentile(times, 0.99));
            };
            row("NotificationManager, no picture", plain);
            row("NotificationManager, 64x64 round picture", pictured);
            row("notify-send (a process each)", notifySend);
            return 0;
        });
}
