#include "tests/support/test_main.h"
#include "tests/ui/dialogs/mobile_connect/pairing_fixture.h"

#include "libcore/network/web/delay_filter.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/log_capture.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/mobile_connect/pages.h"

#include <QFile>
#include <QMutex>

#include <fstream>

VZ_USE_TEST_MAIN(interface_application);

namespace mobile_connect_test {

namespace {

// Every Qt message of any kind while it lives.
class AllQtMessages
{
public:
    AllQtMessages() { previous = qInstallMessageHandler(&AllQtMessages::collect); }
    ~AllQtMessages() { qInstallMessageHandler(previous); }
    static QString text()
    {
        QMutexLocker lock(&mutex());
        return lines().join(QLatin1Char('\n'));
    }

private:
    static QMutex& mutex()
    {
        static QMutex instance;
        return instance;
    }
    static QStringList& lines()
    {
        static QStringList instance;
        return instance;
    }
    static void collect(QtMsgType, QMessageLogContext const&, QString const& text)
    {
        QMutexLocker lock(&mutex());
        lines() << text;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace

// Pairing as it happens: the push service (the push stand-in, reached at the address the web API's token record
// gives) tells of the phone's sign-in with "auth_invite_qr_login", after messages this program has no use for; the
// dialog finds the new device in the account's list and names it, and the used token is replaced by a new code.
// Neither token appears in the log or in any Qt message.
class PushPairing : public Pairing
{
protected:
    void SetUp() override
    {
        // The push client connects at once instead of after its start-up wait; its other waits are cut short.
        core::network::web::setDelayFilter(
            [](char const* what, int ms) { return std::string(what) == "push handshake" ? ms : std::min(ms, 20); });
        Pairing::SetUp();
        QJsonArray const steps{
            QJsonObject{{"wait_text", 1}},
            QJsonObject{{"wait_file", QString::fromStdString(marks.str() + "/scanned")}},
            QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "AUTH_INVITE_QR_LOGIN"}}}},
            QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "no_such_message"}}}},
            QJsonObject{{"send_size", 1 << 20}},
            QJsonObject{{"send", "not json"}},
            QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "auth_invite_qr_login"}}}},
        };
        push.setScript(QJsonObject{{"default", QJsonObject{{"steps", steps}}}});
    }

    void TearDown() override
    {
        Pairing::TearDown();
        core::network::web::setDelayFilter({});
    }

    test_support::TempFolder marks;
    test_support::PushServer push;
};

TEST_F(PushPairing, APushedPhoneSignInNamesTheNewDevice)
{
    AllQtMessages messages;
    std::string const logged = test_support::textLoggedBy([&] {
        script({QJsonObject{{"command", "get_hmac_token"},
                            {"result", success(QJsonObject{{"url", push.url()},
                                                           {"token", "PUSH-RECORD-1"},
                                                           {"exp_time", "2031-01-01T00:00:00Z"},
                                                           {"uid", "u-1"}})}},
                devicesRule(deviceList({deviceRecord("Old phone", "phone-1")})),
                devicesRule(deviceList({deviceRecord("Old phone", "phone-1"), deviceRecord("Ann's iPhone", "phone-2")}),
                            -1),
                inviteRule("INV-SECRET-ONE"), inviteRule("INV-SECRET-TWO", -1)});
        ASSERT_NO_FATAL_FAILURE(signIn());
        auto& pairing = makeDialog();
        auto* const stack = pairing.findChild<ui::controls::StackedWidget*>("pairingPages");
        auto* const codePage = pairing.findChild<ui::dialogs::mobile_connect::ShowQrPage*>();
        stack->setCurrentWidget(codePage);
        ASSERT_TRUE(waitUntil([&] { return showsCode(*codePage); }));
        EXPECT_EQ(partsOf(readCode(*codePage)).token, QStringLiteral("INV-SECRET-ONE"));
        ASSERT_TRUE(waitUntil([&] { return push.count(QStringLiteral("text")) >= 1; }, 20000))
            << "the push client never reached the push stand-in";
        ASSERT_TRUE(waitUntil([&] { return requestsOf(QStringLiteral("get_device_list")) == 1; }));
        // The phone has read the code.
        std::ofstream(marks.str() + "/scanned").put('1');

        auto* const paired = pairing.findChild<ui::dialogs::mobile_connect::DevicePairedPage*>();
        ASSERT_TRUE(waitUntil([&] { return stack->currentWidget() == paired; }, 20000));
        EXPECT_EQ(paired->deviceName(), QStringLiteral("Ann's iPhone"));
        // The used token is dropped and a new one asked for: the code changes.
        ASSERT_TRUE(waitUntil([&] { return showsCode(*codePage) && readCode(*codePage).contains("INV-SECRET-TWO"); }));
        EXPECT_EQ(requestsOf(QStringLiteral("get_device_list")), 2) << "the other messages asked for nothing";
    });
    EXPECT_FALSE(logged.empty()) << "the log was written";
    for (char const* token : {"INV-SECRET-ONE", "INV-SECRET-TWO"}) {
        EXPECT_EQ(logged.find(token), std::string::npos) << token << " in the log";
        EXPECT_FALSE(messages.text().contains(QLatin1String(token))) << token << " in a Qt message";
    }
}

} // namespace mobile_connect_test
