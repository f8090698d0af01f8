// The message notifications on a real engine signed in against the stand-ins, through the desktop notification
// manager to the recording notification server on a private session bus: which messages and contact requests give
// a notification, what it carries, what a click on it asks for, and the announced requests kept in the settings
// store across presenters.

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/eventually.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messaging_fixture.h"
#include "tests/ui/platform/notifications/notification_bus.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/im/notifications/im_popup_notification_presenter.h"
#include "ui/im/notifications/im_taskbar_notification_presenter.h"
#include "ui/platform/notifications/notification_manager.h"

#include <QApplication>
#include <QDataStream>
#include <QJsonArray>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

VZ_USE_TEST_MAIN(interface_application);

namespace im_notify_test {
namespace {

using im_test::kB;
using im_test::kBChannel;
using im_test::kBName;
using im_test::kBUserId;
using im_test::kOffline;
using im_test::kPendingIn;
using ui::im::ImPopupNotificationPresenter;

QString isolated(QString const& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

class NotificationsOnEngine : public ::testing::Test, protected im_test::MessagingFixture
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ui::Application>();
        ui::common::initSvgIconRendererChacher();
        manager = std::make_unique<ui::platform::NotificationManager>();
    }

    void TearDown() override
    {
        presenter.reset();
        manager.reset();
        ui::common::deinitSvgIconRendererChacher();
        application.reset();
    }

    void makePresenter()
    {
        presenter = std::make_unique<ImPopupNotificationPresenter>(&messaging(), manager.get(),
                                                                   [this] { return messagingWindow; });
    }

    // The notifications that reached the server so far.
    QList<QJsonObject> notifies() const { return bus.calls("Notify"); }
    bool waitForNotifies(int count)
    {
        return test_support::eventuallyRunningEvents([&] { return notifies().size() >= count; }, 15000);
    }

    // A message of the offline contact, which always notifies: once it arrived, whatever came before it has.
    void markAndWait(int expected, unsigned long long id)
    {
        ASSERT_TRUE(pushMessage(QStringLiteral("chat-12"), QStringLiteral("u12"), QStringLiteral("marker"), id));
        ASSERT_TRUE(waitForNotifies(expected));
        QTest::qWait(50);
        ASSERT_EQ(notifies().size(), expected);
        EXPECT_EQ(notifies().last().value("body").toString(), QStringLiteral("marker"));
    }

    void showActive(QWidget& window)
    {
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The stored list of announced requests as sqlite3 reads it from the settings file: none when there is no
    // value. The value is a stored QVariant whose data ends in a 32-bit count and the 32-bit ids.
    std::optional<QVector<int>> storedRequests() const
    {
        QString const hex = storedRequestsHex();
        if (hex.isEmpty())
            return std::nullopt;
        QByteArray const bytes = QByteArray::fromHex(hex.toLatin1());
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_5_15);
        QVariant value;
        stream >> value;
        QVector<int> const ids = value.value<QVector<int>>();
        QByteArray tail;
        QDataStream raw(&tail, QIODevice::WriteOnly);
        raw << quint32(ids.size());
        for (int id : ids)
            raw << qint32(id);
        EXPECT_TRUE(bytes.endsWith(tail)) << hex.toStdString();
        return ids;
    }

    QString storedRequestsHex() const
    {
        return test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(v.data) FROM value v JOIN object o ON v.object_id = o.id WHERE "
                           "o.field_name = 'notification_contacts_id_field' AND v.name = 'contacts_id'"));
    }

    notification_bus::NotificationBus bus;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ui::platform::NotificationManager> manager;
    std::unique_ptr<ImPopupNotificationPresenter> presenter;
    QWidget* messagingWindow = nullptr;
};

// B's message notifies unless B's chat is in front of the user: the messaging window shown, not minimised, active
// and on B. Each notification carries B's name, the text and B's avatar, round, 42 points square.
TEST_F(NotificationsOnEngine, AMessageNotifiesUnlessItsChatIsInFront)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    QWidget window;
    window.resize(300, 200);
    QWidget other;
    other.resize(100, 100);

    struct Case
    {
        char const* what;
        std::function<void()> arrange;
        bool notifies;
    };
    Case const cases[] = {
        {"no messaging window", [&] { presenter->setContact(contactB()); }, true},
        {"the window hidden",
         [&] {
             messagingWindow = &window;
             window.hide();
         },
         true},
        {"the window in front on B", [&] { showActive(window); }, false},
        {"the window in front on another chat",
         [&] { presenter->setContact(messaging().contact(im_test::kPendingOut)); }, true},
        {"the window in front on no chat", [&] { presenter->setContact(nullptr); }, true},
        {"another window active",
         [&] {
             presenter->setContact(contactB());
             showActive(other);
         },
         true},
        {"the window minimised",
         [&] {
             showActive(window);
             window.showMinimized();
         },
         true},
    };
    int expected = 0;
    unsigned long long id = 500;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        QString const text = QStringLiteral("hi %1").arg(id);
        ASSERT_TRUE(pushFromB(text, ++id));
        if (c.notifies) {
            ASSERT_TRUE(waitForNotifies(++expected));
            QJsonObject const call = notifies().at(expected - 1);
            EXPECT_EQ(call.value("summary").toString(), isolated(kBName));
            EXPECT_EQ(call.value("body").toString(), QStringLiteral("hi %1").arg(id - 1));
        }
        markAndWait(++expected, 900 + id);
    }

    QJsonArray const image = notifies().first().value("hints").toObject().value("image-data").toArray();
    ASSERT_EQ(image.size(), 7);
    EXPECT_EQ(image[0].toInt(), 42);
    EXPECT_EQ(image[1].toInt(), 42);
    QByteArray const bytes = QByteArray::fromBase64(image[6].toObject().value("base64").toString().toLatin1());
    QImage const avatar(reinterpret_cast<uchar const*>(bytes.constData()), 42, 42, image[2].toInt(),
                        QImage::Format_RGBA8888);
    EXPECT_EQ(avatar.pixelColor(0, 0).alpha(), 0) << "round: the corners are clear";
    EXPECT_EQ(avatar.pixelColor(21, 8).alpha(), 255) << "the avatar fills the circle";
}

// The user's own messages (from another device of the account) never notify.
TEST_F(NotificationsOnEngine, OwnMessagesDoNotNotify)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    std::shared_ptr<core::im::Message> const own =
        pushMessage(kBChannel, QString::fromLatin1(im_test::kMeUserId), QStringLiteral("mine"), 601);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isOutgoing());
    markAndWait(1, 602);
}

// The server reads bodies as markup: the text's own "<", ">" and "&" arrive as entities, so that B's "<b>" or an
// image tag stays text. A name's direction controls stay inside their isolate.
TEST_F(NotificationsOnEngine, TextsArriveAsPlainTextWhateverTheyHold)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    QString const hostile = QStringLiteral("<b>bold</b> & <img src=\"/etc/passwd\"> \u202Eevil");
    ASSERT_TRUE(pushFromB(hostile, 701));
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(notifies().first().value("body").toString(), hostile.toHtmlEscaped());
    EXPECT_EQ(notifies().first().value("body").toString(),
              QStringLiteral("&lt;b&gt;bold&lt;/b&gt; &amp; &lt;img src=&quot;/etc/passwd&quot;&gt; \u202Eevil"));
}

// A name of 10,000 characters is cut short in the title, its isolate kept whole, and a long message in the body.
TEST_F(NotificationsOnEngine, ALongNameIsCutShortInTheTitle)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    QString const longName = QString(10000, QLatin1Char('N'));
    QJsonArray contacts;
    for (QJsonValue const& entry : this->contacts()) {
        QJsonObject object = entry.toObject();
        if (object.value("contact_id").toInt() == kB)
            object.insert("name", longName);
        contacts.append(object);
    }
    ASSERT_TRUE(changeContacts(contacts));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return contactB()->name().size() >= 10000; }));
    ASSERT_TRUE(pushFromB(QStringLiteral("hello"), 751));
    ASSERT_TRUE(waitForNotifies(1));
    QString const title = notifies().first().value("summary").toString();
    EXPECT_EQ(title, isolated(QString(99, QLatin1Char('N')) + QChar(0x2026)));

    ASSERT_TRUE(pushFromB(QString(20000, QLatin1Char('m')), 752));
    ASSERT_TRUE(waitForNotifies(2));
    EXPECT_EQ(notifies().at(1).value("body").toString(), QString(999, QLatin1Char('m')) + QChar(0x2026));
}

// At most one notification of a contact is on the screen: each newer message of B replaces B's last one.
TEST_F(NotificationsOnEngine, ANewerMessageReplacesTheContactsNotification)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    ASSERT_TRUE(pushFromB(QStringLiteral("one"), 801));
    ASSERT_TRUE(waitForNotifies(1));
    int const first = notifies().at(0).value("id").toInt();
    EXPECT_EQ(notifies().at(0).value("replaces_id").toInt(), 0);
    for (int i = 2; i <= 4; ++i) {
        ASSERT_TRUE(pushFromB(QStringLiteral("again %1").arg(i), 800 + i));
        ASSERT_TRUE(waitForNotifies(i));
        EXPECT_EQ(notifies().at(i - 1).value("replaces_id").toInt(), first);
        EXPECT_EQ(notifies().at(i - 1).value("id").toInt(), first);
    }
    // Another contact has its own.
    markAndWait(5, 899);
    EXPECT_EQ(notifies().at(4).value("replaces_id").toInt(), 0);
    EXPECT_NE(notifies().at(4).value("id").toInt(), first);
    EXPECT_TRUE(bus.calls("CloseNotification").isEmpty());
}

// A click on a notification asks for the contact's chat; the clicked contact gone meanwhile asks for nothing.
TEST_F(NotificationsOnEngine, AClickAsksForTheContact)
{
    ASSERT_TRUE(signIn());
    makePresenter();
    QSignalSpy required(presenter.get(), &ImPopupNotificationPresenter::requiredContact);
    ASSERT_TRUE(pushFromB(QStringLiteral("click me"), 901));
    bus.click(bus.waitForNotification(1));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return required.size() == 1; }, 15000));
    auto const contact = required[0][0].value<std::shared_ptr<core::im::Contact>>();
    ASSERT_TRUE(contact);
    EXPECT_EQ(contact->id(), kB);

    ASSERT_TRUE(pushMessage(QStringLiteral("chat-12"), QStringLiteral("u12"), QStringLiteral("bye"), 902));
    quint32 const gone = bus.waitForNotification(2);
    QJsonArray contacts;
    for (QJsonValue const& entry : this->contacts())
        if (entry.toObject().value("contact_id").toInt() != kOffline)
            contacts.append(entry);
    ASSERT_TRUE(changeContacts(contacts));
    ASSERT_FALSE(messaging().contact(kOffline));
    bus.click(gone);
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return bus.calls("CloseNotification").size() == 2; }, 15000));
    QTest::qWait(50);
    EXPECT_EQ(required.size(), 1);
}

// A contact request is announced once, "Add New Contact", also by a presenter made later over the same store,
// until it stops being pending; the list of announced requests is stored, and deleted when it empties.
TEST_F(NotificationsOnEngine, ARequestIsAnnouncedOnceUntilItStopsBeingPending)
{
    QString const addNew = QStringLiteral("Add New Contact");
    // Made before the list arrives: the request that signing in finds is announced.
    makePresenter();
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(waitForNotifies(1));
    EXPECT_EQ(notifies().at(0).value("body").toString(), addNew);
    EXPECT_EQ(notifies().at(0).value("summary").toString(), isolated(messaging().contact(kPendingIn)->name()));
    EXPECT_EQ(storedRequests(), QVector<int>{kPendingIn});

    auto rename = [&](QString const& name) {
        QJsonArray contacts;
        for (QJsonValue const& entry : this->contacts()) {
            QJsonObject object = entry.toObject();
            if (object.value("contact_id").toInt() == kPendingIn)
                object.insert("name", name);
            contacts.append(object);
        }
        return changeContacts(contacts) && test_support::eventuallyRunningEvents([&] {
                   return messaging().contact(kPendingIn)->name().startsWith(name);
               });
    };
    ASSERT_TRUE(rename(QStringLiteral("Pat")));
    markAndWait(2, 1001);

    // As after a restart: a new presenter reads the list from the store.
    presenter.reset();
    makePresenter();
    ASSERT_TRUE(rename(QStringLiteral("Patricia")));
    markAndWait(3, 1002);

    // A new request joins: announced.
    ASSERT_TRUE(addPendingRequest(20, QStringLiteral("Nova Quinn")));
    ASSERT_TRUE(waitForNotifies(4));
    EXPECT_EQ(notifies().at(3).value("body").toString(), addNew);
    EXPECT_EQ(storedRequests(), (QVector<int>{kPendingIn, 20}));

    // Both accepted: they leave the list, which is deleted from the store once empty.
    ASSERT_TRUE(changeStatus(kPendingIn, QStringLiteral("linked")));
    EXPECT_EQ(storedRequests(), QVector<int>{20});
    ASSERT_TRUE(changeStatus(20, QStringLiteral("linked")));
    EXPECT_EQ(storedRequests(), std::nullopt) << "deleted, not stored empty";
    markAndWait(5, 1003);

    // A new request of the same contact is announced again.
    ASSERT_TRUE(changeStatus(kPendingIn, QStringLiteral("pending_in")));
    ASSERT_TRUE(waitForNotifies(6));
    EXPECT_EQ(notifies().at(5).value("body").toString(), addNew);
}

// The unread counts of all conversations add up to the badge; none, no badge.
TEST_F(NotificationsOnEngine, TheBadgeCountsTheUnreadMessagesOfAllChats)
{
    ASSERT_TRUE(signIn());
    ui::im::ImTaskbarNotificationPresenter badge(&messaging());
    EXPECT_EQ(badge.badgeText(), QString());
    for (unsigned long long id : {1101, 1102, 1103})
        ASSERT_TRUE(pushFromB(QStringLiteral("unread"), id));
    for (unsigned long long id : {1104, 1105})
        ASSERT_TRUE(pushMessage(QStringLiteral("chat-12"), QStringLiteral("u12"), QStringLiteral("unread"), id));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return badge.badgeText() == QLatin1String("5"); }));
    messaging().markMessageRead(kBChannel, 1103);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return badge.badgeText() == QLatin1String("2"); }));
    messaging().markMessageRead(QStringLiteral("chat-12"), 1105);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return badge.badgeText().isEmpty(); }));
}

} // namespace
} // namespace im_notify_test
