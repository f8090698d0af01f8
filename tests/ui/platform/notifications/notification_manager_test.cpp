#include "tests/support/background_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/platform/notifications/notification_bus.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace notification_manager_test {

using ui::platform::NotificationInfo;
using ui::platform::NotificationManager;

// Records whose text holds the part.
size_t recordsWith(std::vector<test_support::LogRecord> const& records, std::string const& part)
{
    return size_t(std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& r) {
        return r.text.find(part) != std::string::npos;
    }));
}

QImage filled(QSize const& size, QColor const& color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Pixels well inside the circle keep the picture, pixels well outside are clear; the antialiased rim in between
// may be either.
void expectDisc(QImage const& round, QColor const& color, QPointF const& centre, double radius)
{
    QImage const argb = round.convertToFormat(QImage::Format_ARGB32);
    int wrong = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            double const distance = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
            QColor const pixel = argb.pixelColor(x, y);
            if (distance < radius - 1.5 && pixel != color)
                ++wrong;
            if (distance > radius + 1.5 && pixel.alpha() != 0)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0) << "pixels off the disc of radius " << radius << " at " << centre.x() << "," << centre.y();
}

TEST(RoundPicture, KeepsTheSizeAndOnlyTheCentredCircle)
{
    struct Case
    {
        QSize size;
        QPointF centre;
        double radius;
    } const cases[] = {
        {{200, 100}, {100, 50}, 50},
        {{100, 200}, {50, 100}, 50},
        {{64, 64}, {32, 32}, 32},
        {{7, 3}, {3.5, 1.5}, 1.5}, // odd sizes: the circle starts at the integer half
    };
    QColor const red(220, 30, 40);
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
        QImage const round = ui::platform::roundPicture(filled(c.size, red));
        EXPECT_EQ(round.size(), c.size);
        EXPECT_TRUE(round.hasAlphaChannel());
        expectDisc(round, red, c.centre, c.radius);
    }
    EXPECT_TRUE(ui::platform::roundPicture(QImage()).isNull());
}

class NotificationManagerTest : public ::testing::Test
{
protected:
    notification_bus::NotificationBus bus;
};

// The picture travels as straight RGBA rows in "image-data": a 200×100 picture arrives round, its corners clear
// and an opaque disc at (100, 50); title, text and the click action come with it.
TEST_F(NotificationManagerTest, TheRoundPictureAndTextsReachTheServer)
{
    NotificationManager manager;
    manager.showNotification(QStringLiteral("Anna"), QStringLiteral("Hello ✓"), filled({200, 100}, QColor(0, 0, 255)),
                             NotificationInfo{0, 42});
    bus.waitForNotification();
    QList<QJsonObject> const calls = bus.calls("Notify");
    ASSERT_FALSE(calls.isEmpty());
    QJsonObject const call = calls.first();
    EXPECT_EQ(call.value(QStringLiteral("summary")).toString().toStdString(), "Anna");
    EXPECT_EQ(call.value(QStringLiteral("body")).toString(), QStringLiteral("Hello ✓"));
    EXPECT_TRUE(call.value(QStringLiteral("actions")).toArray().contains(QStringLiteral("default")));

    QJsonArray const image =
        call.value(QStringLiteral("hints")).toObject().value(QStringLiteral("image-data")).toArray();
    ASSERT_EQ(image.size(), 7) << "(iiibiiay)";
    int const width = image[0].toInt();
    int const height = image[1].toInt();
    int const stride = image[2].toInt();
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 100);
    EXPECT_TRUE(image[3].toBool()) << "has alpha";
    EXPECT_EQ(image[4].toInt(), 8);
    EXPECT_EQ(image[5].toInt(), 4);
    QByteArray const bytes =
        QByteArray::fromBase64(image[6].toObject().value(QStringLiteral("base64")).toString().toLatin1());
    ASSERT_EQ(bytes.size(), stride * height);
    QImage const arrived(reinterpret_cast<uchar const*>(bytes.constData()), width, height, stride,
                         QImage::Format_RGBA8888);
    expectDisc(arrived, QColor(0, 0, 255), {100, 50}, 50);
    EXPECT_EQ(arrived.pixelColor(100, 50), QColor(0, 0, 255));
    for (QPoint const corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 99), QPoint(199, 99), QPoint(49, 50)})
        EXPECT_EQ(arrived.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
}

// A click gives back the identification the notification was posted with and takes it off the screen; one posted
// without one reads as type 1, id -1. A second click on the same id finds nothing.
TEST_F(NotificationManagerTest, AClickGivesTheNotificationsInfoAndClosesIt)
{
    struct Case
    {
        char const* name;
        NotificationInfo posted;
        int type;
        int id;
    } const cases[] = {{"contact 42", {0, 42}, 0, 42}, {"no identification", {}, 1, -1}};
    NotificationManager manager;
    QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
    int count = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        clicked.clear();
        manager.showNotification(QStringLiteral("Title"), QStringLiteral("Text"), QImage(), c.posted);
        // The id is the server's answer, which may still be on its way; a click that overtakes it is kept until it
        // comes.
        quint32 const id = bus.waitForNotification(++count);
        bus.click(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }, 15000));
        auto const info = clicked[0][0].value<NotificationInfo>();
        EXPECT_EQ(info.type, c.type);
        EXPECT_EQ(info.id, c.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls("CloseNotification").size() == count; }, 15000));
        EXPECT_EQ(bus.calls("CloseNotification").last().value(QStringLiteral("id")).toInt(), int(id));

        bus.click(id);
        QTest::qWait(200);
        EXPECT_EQ(clicked.size(), 1) << "a closed notification clicks no more";
    }
}

// Nothing orders a server's signals and its answers: a server that sends the click and the close of a notification
// before its answer with the id still has the click taken, once, and the notification closed.
TEST_F(NotificationManagerTest, AClickThatComesBeforeTheAnswerIsTakenOnceTheIdIsKnown)
{
    NotificationManager manager;
    QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
    bus.setMode("click-first");
    manager.showNotification(QStringLiteral("Early"), QString(), QImage(), NotificationInfo{0, 9});
    quint32 const id = bus.waitForNotification();
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }, 15000));
    EXPECT_EQ(clicked[0][0].value<NotificationInfo>().id, 9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls("CloseNotification").size() == 1; }, 15000));
    EXPECT_EQ(bus.calls("CloseNotification").first().value(QStringLiteral("id")).toInt(), int(id));

    // Kept signals go with their answers: a later notification, clicked after its answer as usual, clicks once.
    bus.setMode("normal");
    manager.showNotification(QStringLiteral("Later"), QString(), QImage(), NotificationInfo{0, 10});
    quint32 const later = bus.waitForNotification(2);
    bus.click(later);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 2; }, 15000));
    EXPECT_EQ(clicked[1][0].value<NotificationInfo>().id, 10);
    QTest::qWait(200);
    EXPECT_EQ(clicked.size(), 2);
}

// One notification of a contact on the screen: a newer one replaces the one shown (replaces_id). While one waits
// for the server's answer, only the newest of those that come meanwhile follows it; other kinds keep each their own.
TEST_F(NotificationManagerTest, AContactHasOneNotificationOnTheScreen)
{
    NotificationManager manager;
    for (char const* text : {"one", "two", "three"})
        manager.showNotification(QStringLiteral("B"), QLatin1String(text), QImage(), NotificationInfo{0, 7});
    quint32 const second = bus.waitForNotification(1);
    EXPECT_EQ(bus.waitForNotification(2), second) << "the newest took its place";
    QList<QJsonObject> const sent = bus.calls("Notify");
    EXPECT_EQ(sent[0].value(QStringLiteral("body")).toString(), QStringLiteral("one"));
    EXPECT_EQ(sent[1].value(QStringLiteral("body")).toString(), QStringLiteral("three"));
    EXPECT_EQ(sent[1].value(QStringLiteral("replaces_id")).toInt(), int(second));

    manager.showNotification(QStringLiteral("B"), QStringLiteral("four"), QImage(), NotificationInfo{0, 7});
    EXPECT_EQ(bus.waitForNotification(3), second);
    EXPECT_EQ(bus.calls("Notify")[2].value(QStringLiteral("replaces_id")).toInt(), int(second));
    manager.showNotification(QStringLiteral("C"), QString(), QImage(), NotificationInfo{0, 8});
    manager.showNotification(QStringLiteral("Effect"), QString(), QImage(), NotificationInfo{});
    manager.showNotification(QStringLiteral("Effect"), QString(), QImage(), NotificationInfo{});
    bus.waitForNotification(6);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(bus.calls("Notify")[i].value(QStringLiteral("replaces_id")).toInt(), 0) << i;

    EXPECT_TRUE(bus.calls("CloseNotification").isEmpty());
    // The replaced one clicks as the contact's.
    QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
    bus.click(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }, 15000));
    EXPECT_EQ(clicked[0][0].value<NotificationInfo>().id, 7);
}

// Notifications the server never closes are not kept for ever: past the newest 256 the oldest is forgotten, and a
// click on it does nothing.
TEST_F(NotificationManagerTest, OnlyTheNewestNotificationsAreKept)
{
    NotificationManager manager;
    QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
    int const count = 257;
    for (int i = 0; i < count; ++i)
        manager.showNotification(QStringLiteral("Effect"), QString(), QImage(), NotificationInfo{1, i});
    quint32 const last = bus.waitForNotification(count);
    quint32 const oldest = quint32(bus.calls("Notify").first().value(QStringLiteral("id")).toInt());
    quint32 const kept = quint32(bus.calls("Notify")[1].value(QStringLiteral("id")).toInt());
    // The last answer is in once its click comes through.
    bus.click(last);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }, 15000));
    bus.click(oldest);
    bus.click(kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 2; }, 15000));
    QTest::qWait(100);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[1][0].value<NotificationInfo>().id, 1) << "the second oldest is still kept";
}

// The server tells every client of every notification: ids that are not ours, other actions and notifications
// already closed by the server are ignored.
TEST_F(NotificationManagerTest, ClicksOnUnknownIdsOtherActionsAndClosedNotificationsAreIgnored)
{
    NotificationManager manager;
    QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
    manager.showNotification(QStringLiteral("One"), QString(), QImage(), NotificationInfo{0, 7});
    // Clicks that overtake the answer with the id are kept and replayed with it: either way they are ignored for what
    // they are, not for an id not yet known.
    quint32 const id = bus.waitForNotification();
    bus.click(id + 1000);
    bus.click(0);
    bus.click(id, QStringLiteral("reply"));
    bus.command(QStringLiteral("EmitClosed"), {id, quint32(2)});
    bus.click(id);
    QTest::qWait(300);
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_TRUE(bus.calls("CloseNotification").isEmpty());
}

// A server that answers with errors or never answers costs the caller nothing: showNotification returns at once,
// the interface keeps running, the loss is logged, and notifications work again once the server does.
TEST_F(NotificationManagerTest, AFailingOrSilentServerNeitherBlocksNorBreaksLaterNotifications)
{
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        NotificationManager manager;
        QSignalSpy clicked(&manager, &NotificationManager::notificationClicked);
        int count = 0;
        for (char const* mode : {"fail", "silent"}) {
            SCOPED_TRACE(mode);
            bus.setMode(mode);
            manager.showNotification(QStringLiteral("Lost"), QString(), QImage(), NotificationInfo{0, 1});
            quint32 const id = bus.waitForNotification(++count);
            // An error answer comes before the click; a call never answered is given up after its two seconds.
            if (qstrcmp(mode, "silent") == 0)
                QTest::qWait(2300);
            bus.click(id);
            QTest::qWait(200);
            EXPECT_EQ(clicked.size(), 0) << "the server never gave us that id";
        }
        bus.setMode("normal");
        manager.showNotification(QStringLiteral("Back"), QString(), QImage(), NotificationInfo{0, 5});
        quint32 const id = bus.waitForNotification(++count);
        bus.click(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.size() == 1; }, 15000));
        EXPECT_EQ(clicked[0][0].value<NotificationInfo>().id, 5);
    });
    EXPECT_GE(recordsWith(records, "The notification server refused or did not answer"), 1u);
}

TEST(NotificationManagerWithoutBus, NothingIsShownAndTheMissingBusIsLoggedOnce)
{
    QTemporaryDir dir;
    test_support::EnvironmentChange const noBus("DBUS_SESSION_BUS_ADDRESS",
                                                "unix:path=" + dir.path().toStdString() + "/no-bus-here");
    std::vector<test_support::LogRecord> const records = test_support::recordsLoggedBy([&] {
        NotificationManager manager;
        for (int i = 0; i < 3; ++i)
            manager.showNotification(QStringLiteral("Nobody"), QString(), filled({8, 8}, Qt::red), NotificationInfo{});
        // The connection is tried on the global pool; its end is handled on this thread, and the next notification
        // finds the bus missing already.
        ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
        QCoreApplication::processEvents();
        manager.showNotification(QStringLiteral("Still nobody"), QString(), QImage(), NotificationInfo{});
        QTest::qWait(100);
    });
    EXPECT_EQ(recordsWith(records, "No session bus"), 1u);
}

} // namespace notification_manager_test
