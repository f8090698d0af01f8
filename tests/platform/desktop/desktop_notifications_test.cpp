#include "platform/desktop/desktop_notifications.h"
#include "tests/support/test_main.h"
#include "tests/ui/platform/notifications/notification_bus.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace desktop_notifications_test {

using platform::desktop::DesktopNotifications;

class DesktopNotificationsTest : public ::testing::Test
{
protected:
    notification_bus::NotificationBus bus;
};

// Each request comes back once: shown with the server's id when it answers, failed when it answers an error or
// nothing within the call's limit, which a silent server takes in full and no more.
TEST_F(DesktopNotificationsTest, EveryRequestEndsShownOrFailedWithinTheLimit)
{
    struct Case
    {
        char const* mode;
        bool shown;
        bool waitsForTheLimit;
    } const cases[] = {{"normal", true, false}, {"fail", false, false}, {"silent", false, true}};
    DesktopNotifications client;
    QSignalSpy shown(&client, &DesktopNotifications::shown);
    QSignalSpy failed(&client, &DesktopNotifications::failed);
    int count = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.mode);
        shown.clear();
        failed.clear();
        bus.setMode(c.mode);
        QElapsedTimer clock;
        clock.start();
        quint64 const request = client.notify(QStringLiteral("Title"), QStringLiteral("Body"), QImage());
        EXPECT_LT(clock.elapsed(), 1000) << "notify() does not wait for the server";
        quint32 const id = bus.waitForNotification(++count);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() + failed.size() == 1; }, 10000));
        qint64 const took = clock.elapsed();
        QTest::qWait(200);
        EXPECT_EQ(shown.size() + failed.size(), 1) << "one answer per request";
        if (c.shown) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown[0][0].value<quint64>(), request);
            EXPECT_EQ(shown[0][1].value<quint32>(), id);
        } else {
            ASSERT_EQ(failed.size(), 1);
            EXPECT_EQ(failed[0][0].value<quint64>(), request);
        }
        if (c.waitsForTheLimit)
            EXPECT_GE(took, DesktopNotifications::callTimeoutMs - 100);
    }
}

// The server's signals come through for any id; close() reaches the server, which then tells it closed.
TEST_F(DesktopNotificationsTest, ServerSignalsAndCloseGetThrough)
{
    DesktopNotifications client;
    QSignalSpy shown(&client, &DesktopNotifications::shown);
    QSignalSpy actions(&client, &DesktopNotifications::actionInvoked);
    QSignalSpy closed(&client, &DesktopNotifications::closed);
    client.notify(QStringLiteral("Title"), QString(), QImage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 10000));
    quint32 const id = shown[0][1].value<quint32>();

    bus.click(id);
    bus.click(4242, QStringLiteral("other"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return actions.size() == 2; }, 5000));
    EXPECT_EQ(actions[0][0].value<quint32>(), id);
    EXPECT_EQ(actions[0][1].toString().toStdString(), "default");
    EXPECT_EQ(actions[1][0].value<quint32>(), 4242u);

    client.close(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return closed.size() == 1; }, 5000));
    EXPECT_EQ(closed[0][0].value<quint32>(), id);
    ASSERT_EQ(bus.calls("CloseNotification").size(), 1);
    EXPECT_EQ(bus.calls("CloseNotification")[0].value(QStringLiteral("id")).toInt(), int(id));
}

} // namespace desktop_notifications_test

namespace desktop_notifications_test {

// A body is plain text: a server that reads markup gets its "&", "<" and ">" as entities, one that does not gets
// it as it is. The capabilities are asked once the client is connected, before its first notification goes.
TEST_F(DesktopNotificationsTest, BodiesAreEscapedForServersThatReadMarkup)
{
    struct Case
    {
        char const* what;
        QStringList capabilities;
        char const* arrives;
    } const cases[] = {
        {"markup", {"actions", "body", "body-markup"}, "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;"},
        {"plain", {"actions", "body"}, "<b>Tom & Jerry</b>"},
    };
    int count = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        bus.command(QStringLiteral("SetCapabilities"), {c.capabilities});
        DesktopNotifications client;
        client.notify(QStringLiteral("<i>Title</i>"), QStringLiteral("<b>Tom & Jerry</b>"), QImage());
        bus.waitForNotification(++count);
        QJsonObject const call = bus.calls("Notify").value(count - 1);
        EXPECT_EQ(call.value(QStringLiteral("body")).toString().toStdString(), c.arrives);
        EXPECT_EQ(call.value(QStringLiteral("summary")).toString().toStdString(), "<i>Title</i>")
            << "a title is never markup";
    }
}

// A client goes while its calls are unanswered and the server's signals are on their way: nothing of it is reached
// afterwards, and a new client works at once.
TEST_F(DesktopNotificationsTest, AClientGoesWhileItsCallsAndSignalsAreInFlight)
{
    bus.setMode("click-first");
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (int round = 0; round < 60; ++round) {
        auto client = std::make_unique<DesktopNotifications>();
        QSignalSpy shown(client.get(), &DesktopNotifications::shown);
        client->notify(QStringLiteral("First"), QString(), picture);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 10000));
        for (int i = 0; i < 8; ++i)
            client->notify(QStringLiteral("Burst"), QStringLiteral("<b>%1</b>").arg(i), picture);
        client->close(shown[0][1].value<quint32>());
        if (round % 2 == 1)
            QTest::qWait(1);
        client.reset();
    }
    bus.setMode("normal");
    DesktopNotifications client;
    QSignalSpy shown(&client, &DesktopNotifications::shown);
    client.notify(QStringLiteral("After"), QString(), QImage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == 1; }, 10000));
}

} // namespace desktop_notifications_test
