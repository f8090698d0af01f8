#include "tests/support/test_main.h"
#include "tests/ui/dialogs/mobile_connect/pairing_fixture.h"

#include "ui/common/dialog_buttons.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/mobile_connect/pages.h"

#include <QCursor>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

VZ_USE_TEST_MAIN(interface_application);

namespace mobile_connect_test {

using namespace ui::dialogs::mobile_connect;

namespace {

QJsonObject failedRule(QString const& command, int times = 1)
{
    return {{"command", command}, {"status", 500}, {"text", "down"}, {"times", times}};
}

void clickOk(QWidget* page, char const* name)
{
    auto* const buttons = page->findChild<ui::common::DialogButtons*>(QString::fromLatin1(name));
    ASSERT_TRUE(buttons) << name;
    auto* const ok = buttons->findChild<ui::controls::FlatButton*>();
    ASSERT_TRUE(ok) << name;
    QCursor::setPos(ok->mapToGlobal(ok->rect().center()));
    QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
    QApplication::processEvents();
}

} // namespace

class PairingDialog : public Pairing
{
protected:
    // Signs in, opens the dialog and waits for the answer to its baseline request.
    void open(QJsonArray const& rules)
    {
        script(rules);
        ASSERT_NO_FATAL_FAILURE(signIn());
        QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
        makeDialog();
        ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; })) << "no answer to the baseline request";
    }

    // The push service's "the device list changed", as the service facade passes it on; waits for the answers
    // the dialog asks for to come in and the page to change.
    void notify(int answersExpected = 1)
    {
        QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
        emit service->deviceListChanged();
        ASSERT_TRUE(waitUntil([&] { return answers.count() >= answersExpected; })) << answers.count() << " answers";
        QApplication::processEvents();
    }

    ui::controls::StackedWidget* stack() { return dialog->findChild<ui::controls::StackedWidget*>("pairingPages"); }
    QWidget* current() { return stack()->currentWidget(); }
    template <typename Page> Page* page() { return dialog->findChild<Page*>(); }
    template <typename Page> bool shows() { return current() == page<Page>(); }
    QString pairedName() { return page<DevicePairedPage>()->deviceName(); }
    int listRequests() const { return requestsOf(QStringLiteral("get_device_list")); }

    QJsonObject const baselineAnswer = deviceList({deviceRecord("Old phone", "phone-1")});
};

// What the answer after the notification lists, against a baseline of this computer and "Old phone".
TEST_F(PairingDialog, TheAnswerAfterANotificationDecidesThePage)
{
    QString const html = QStringLiteral("<b>Ann's</b> <img src=x>phone");
    QString const longName(4096, QLatin1Char('N'));
    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(deviceRecord(QStringLiteral("Phone %1").arg(i), QStringLiteral("known-%1").arg(i)));
    QJsonArray manyAndNew = many;
    manyAndNew.append(deviceRecord("Newest", "fresh-10000"));
    QJsonArray baselineMany = many;
    baselineMany.append(deviceRecord("Old phone", "phone-1"));

    struct Case
    {
        char const* name;
        QJsonObject baseline;
        QJsonObject comparison; // empty: the comparison request fails
        QString paired;         // empty: the error page
    } const cases[] = {
        {"one new device", baselineAnswer,
         devicesRule(deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Pixel 8", "phone-2")})),
         QStringLiteral("Pixel 8")},
        {"two new: the later one", baselineAnswer,
         devicesRule(deviceList({deviceRecord("First new", "n-1"), deviceRecord("Old phone", "phone-1"),
                                 deviceRecord("Second new", "n-2")})),
         QStringLiteral("Second new")},
        {"the same device paired again", baselineAnswer,
         devicesRule(deviceList({deviceRecord("Old phone (renamed)", "phone-1")})), QString()},
        {"nothing new", baselineAnswer, devicesRule(baselineAnswer), QString()},
        {"a failed answer", baselineAnswer, failedRule("get_device_list"), QString()},
        {"no answer in time", baselineAnswer,
         QJsonObject{{"command", "get_device_list"}, {"stall", true}, {"times", 1}}, QString()},
        {"a reset connection", baselineAnswer,
         QJsonObject{{"command", "get_device_list"}, {"reset", true}, {"times", 1}}, QString()},
        {"not JSON", baselineAnswer, QJsonObject{{"command", "get_device_list"}, {"text", "<html>"}, {"times", 1}},
         QString()},
        {"64 MiB", baselineAnswer, QJsonObject{{"command", "get_device_list"}, {"size", 64 << 20}, {"times", 1}},
         QString()},
        {"a new device of no known type", baselineAnswer,
         devicesRule(deviceList({QJsonObject{{"device_name", "Odd"}, {"device_id", "odd-1"}, {"device_type", 7}}})),
         QString()},
        {"devices of the wrong type", baselineAnswer,
         devicesRule(QJsonObject{{"my_device", baselineAnswer["my_device"]}, {"devices", "x"}}), QString()},
        {"no own record", baselineAnswer,
         devicesRule(QJsonObject{{"devices", QJsonArray{deviceRecord("Pixel 8", "phone-2")}}}), QString()},
        {"a name holding markup", baselineAnswer,
         devicesRule(deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord(html, "phone-3")})), html},
        {"a 4 KB name", baselineAnswer, devicesRule(deviceList({deviceRecord(longName, "phone-4")})), longName},
        {"10,000 devices and a new one", devicesRule(deviceList(baselineMany)), devicesRule(deviceList(manyAndNew)),
         QStringLiteral("Newest")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject const baseline =
            c.baseline.contains(QStringLiteral("command")) ? c.baseline : devicesRule(c.baseline);
        ASSERT_NO_FATAL_FAILURE(open({baseline, c.comparison, inviteRule("INV-1", -1)}));
        clickOk(page<InviteQrPage>(), "pairButton");
        ASSERT_TRUE(shows<ShowQrPage>());
        ASSERT_NO_FATAL_FAILURE(notify());
        if (c.paired.isEmpty()) {
            EXPECT_TRUE(shows<ErrorInvitationPage>());
        } else {
            EXPECT_TRUE(shows<DevicePairedPage>());
            EXPECT_EQ(pairedName(), c.paired);
            // Shown as the phone's text, never as markup.
            auto* const shown = dialog->findChild<ui::controls::PlainText*>(QStringLiteral("pairedDeviceName"));
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->text(), c.paired);
        }
        // The baseline and one comparison; the web client itself sends a request again once after a reset.
        EXPECT_EQ(listRequests(), QLatin1String(c.name) == QLatin1String("a reset connection") ? 3 : 2);
        dialog.reset();
        ASSERT_TRUE(service->signOut());
        ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
        server.clearRequests();
    }
}

// A baseline that failed must not make every listed device "new": the baseline is fetched again before the
// answer is judged, and without one the error page follows, never "Device paired!".
TEST_F(PairingDialog, AFailedBaselineIsFetchedAgainBeforeJudging)
{
    QJsonObject const withPhone = deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Pixel", "p-2")});
    struct Case
    {
        char const* name;
        QJsonArray after; // the answers after the failed baseline, in order
        int requests;     // device-list requests in all
        QString paired;   // empty: the error page
    } const cases[] = {
        // The list fetched again already holds the phone: nothing tells it apart, so no pairing is claimed.
        {"fetched again with the phone in it", {devicesRule(withPhone, 2)}, 3, QString()},
        {"failed again", {failedRule("get_device_list")}, 2, QString()},
        // Fetched again before the phone appears, the next answer shows it.
        {"fetched again without it", {devicesRule(baselineAnswer), devicesRule(withPhone)}, 3, QStringLiteral("Pixel")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonArray rules{failedRule("get_device_list")};
        for (QJsonValue const& rule : c.after)
            rules.append(rule);
        rules.append(inviteRule("INV-1", -1));
        ASSERT_NO_FATAL_FAILURE(open(rules));
        clickOk(page<InviteQrPage>(), "pairButton");
        int const answers = c.requests - 1;
        ASSERT_NO_FATAL_FAILURE(notify(answers));
        if (c.paired.isEmpty()) {
            EXPECT_TRUE(shows<ErrorInvitationPage>());
        } else {
            EXPECT_TRUE(shows<DevicePairedPage>());
            EXPECT_EQ(pairedName(), c.paired);
        }
        EXPECT_EQ(listRequests(), c.requests);
        dialog.reset();
        ASSERT_TRUE(service->signOut());
        ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
        server.clearRequests();
    }
}

// The pages as the user walks them: "Pair a Device" shows the code; a notification without a new device shows the
// error; "Retry" shows the same code again without asking anything; the next notification is compared with the
// first baseline; "Continue" closes.
TEST_F(PairingDialog, RetryReturnsToTheSameCodeAndComparesWithTheFirstBaseline)
{
    ASSERT_NO_FATAL_FAILURE(
        open({devicesRule(baselineAnswer), devicesRule(baselineAnswer),
              devicesRule(deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Pixel", "phone-2")}), -1),
              inviteRule("INV-retry", -1)}));
    EXPECT_TRUE(shows<InviteQrPage>());
    EXPECT_EQ(dialog->width(), 320);
    clickOk(page<InviteQrPage>(), "pairButton");
    ASSERT_TRUE(shows<ShowQrPage>());
    ASSERT_TRUE(waitUntil([&] { return showsCode(*page<ShowQrPage>()); }));
    QString const code = readCode(*page<ShowQrPage>());
    EXPECT_EQ(partsOf(code).token, QStringLiteral("INV-retry"));

    ASSERT_NO_FATAL_FAILURE(notify());
    ASSERT_TRUE(shows<ErrorInvitationPage>());
    int const requests = int(server.requests().size());
    clickOk(page<ErrorInvitationPage>(), "retryButton");
    EXPECT_TRUE(shows<ShowQrPage>());
    EXPECT_EQ(readCode(*page<ShowQrPage>()), code);
    QApplication::processEvents();
    EXPECT_EQ(int(server.requests().size()), requests) << "Retry asks nothing";

    ASSERT_NO_FATAL_FAILURE(notify());
    ASSERT_TRUE(shows<DevicePairedPage>());
    EXPECT_EQ(pairedName(), QStringLiteral("Pixel"));
    clickOk(page<DevicePairedPage>(), "continueButton");
    EXPECT_FALSE(dialog->isVisible());
}

// Notifications switch the page whatever page shows, the introduction included; many at once end on the latest
// answer without a request each.
TEST_F(PairingDialog, NotificationsSwitchFromAnyPageAndManyAtOnceEndOnTheLatestAnswer)
{
    QJsonObject const withPixel = deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Pixel", "phone-2")});
    ASSERT_NO_FATAL_FAILURE(open({devicesRule(baselineAnswer), devicesRule(withPixel, -1), inviteRule("INV-1", -1)}));
    ASSERT_TRUE(shows<InviteQrPage>());
    QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
    for (int i = 0; i < 200; ++i)
        emit service->deviceListChanged();
    ASSERT_TRUE(waitUntil([&] { return shows<DevicePairedPage>(); }));
    EXPECT_EQ(pairedName(), QStringLiteral("Pixel"));
    QApplication::processEvents();
    EXPECT_LE(listRequests(), 3) << "one request in flight, one more for the messages that came meanwhile";
    EXPECT_TRUE(waitUntil([&] { return answers.count() == listRequests() - 1; }));
}

// Skip, the header's close button and Continue close the dialog; keys do not (Escape and Return are plain keys
// here). Signed out, nothing is asked and no page changes by itself.
TEST_F(PairingDialog, ClosingAndKeys)
{
    ASSERT_NO_FATAL_FAILURE(open({devicesRule(baselineAnswer, -1), inviteRule("INV-1", -1)}));
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        QTest::keyClick(dialog.get(), Qt::Key(key));
        EXPECT_TRUE(dialog->isVisible()) << key;
    }
    EXPECT_FALSE(dialog->needShowLogin());
    auto* const skip = page<InviteQrPage>()->findChild<ui::controls::FlatButton*>(QStringLiteral("skipButton"));
    ASSERT_TRUE(skip);
    QCursor::setPos(skip->mapToGlobal(skip->rect().center()));
    QTest::mouseClick(skip, Qt::LeftButton, Qt::NoModifier, skip->rect().center());
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible()) << "Skip closes";

    makeDialog();
    auto* const header = dialog->findChild<ui::dialogs::Header*>();
    ASSERT_TRUE(header);
    emit header->closeClicked();
    QApplication::processEvents();
    EXPECT_FALSE(dialog->isVisible()) << "the header's close button closes";

    ASSERT_TRUE(service->signOut());
    ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }));
    server.clearRequests();
    makeDialog();
    emit service->deviceListChanged();
    QApplication::processEvents();
    EXPECT_TRUE(shows<InviteQrPage>());
    EXPECT_EQ(listRequests(), 0);
}

// Another part of the program asking for the device list (the settings' phone page) hears its own answer: the
// dialog neither takes it for a baseline nor compares it.
TEST_F(PairingDialog, AnotherAskersListIsNotCompared)
{
    QJsonObject const withPixel = deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Pixel", "phone-2")});
    ASSERT_NO_FATAL_FAILURE(open({devicesRule(baselineAnswer), devicesRule(withPixel, 2), inviteRule("INV-1", -1)}));
    clickOk(page<InviteQrPage>(), "pairButton");
    QSignalSpy answers(service, &core::facade::Service::deviceListReceived);
    int const ticket = service->requestDeviceList();
    ASSERT_NE(ticket, 0);
    ASSERT_TRUE(waitUntil([&] { return answers.count() == 1; }));
    EXPECT_EQ(answers.at(0).at(0).toInt(), ticket);
    EXPECT_TRUE(shows<ShowQrPage>()) << "the other answer switched the page";
    // The next notification is judged against the dialog's own baseline, not against the other answer, which
    // already held the phone.
    ASSERT_NO_FATAL_FAILURE(notify());
    EXPECT_TRUE(shows<DevicePairedPage>());
    EXPECT_EQ(pairedName(), QStringLiteral("Pixel"));
}

} // namespace mobile_connect_test
