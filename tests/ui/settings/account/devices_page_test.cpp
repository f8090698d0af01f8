// The devices page against the web API stand-in once signed in: the list with this installation marked and each
// kind's icon, Refresh off while an answer is out, a refused request leaving Refresh usable, the profile page
// opened only at an http(s) address, signing out, and answers no service should send.

#include "libcore/auto_login/storage.h"
#include "libcore/misc/identity.h"
#include "tests/ui/settings/account/account_pages_fixture.h"

namespace account_pages_test {

class AccountDevicesPage : public AccountPages
{
protected:
    void SetUp() override
    {
        AccountPages::SetUp();
        signIn();
    }

    // Answers the list with the records, asks for it and waits for the rows.
    void showList(QJsonObject const& own, QJsonArray const& others)
    {
        server.answerSuccess(QStringLiteral("get_device_list"), QJsonObject{{"my_device", own}, {"devices", others}});
        devicesPage().refreshDevices();
        ASSERT_TRUE(waitUntil([this] { return refreshLink()->isEnabled(); }, 20000));
    }

    QStringList texts()
    {
        QStringList shown;
        for (Item* const item : items())
            shown << item->text();
        return shown;
    }
};

// This installation's row alone is marked, by its exact id; the icon follows the kind; unknown kinds are left out.
TEST_F(AccountDevicesPage, ListsTheDevicesWithThisOneMarked)
{
    QString const mine = core::misc::userId();
    QString otherCase = mine;
    for (QChar& c : otherCase)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    ASSERT_NE(otherCase, mine);
    showList(deviceRecord(QStringLiteral("Studio"), mine, QStringLiteral("mac")),
             {deviceRecord(QStringLiteral("Phone"), QStringLiteral("p-1"), QStringLiteral("android")),
              deviceRecord(QStringLiteral("Pad"), QStringLiteral("p-2"), QStringLiteral("ios")),
              deviceRecord(QStringLiteral("Laptop"), QStringLiteral("p-3"), QStringLiteral("win")),
              deviceRecord(QStringLiteral("Twin"), otherCase, QStringLiteral("mac")),
              deviceRecord(QStringLiteral("Box"), QStringLiteral("p-4"), QStringLiteral("linux"))});
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Studio (This Device)"), QStringLiteral("Phone"),
                                    QStringLiteral("Pad"), QStringLiteral("Laptop"), QStringLiteral("Twin")}));
    QStringList icons;
    for (Item* const item : items())
        icons << item->iconPath();
    EXPECT_EQ(icons, QStringList({"settings/devices/mac_hover", "settings/devices/mobile_hover",
                                  "settings/devices/mobile_hover", "settings/devices/windows_hover",
                                  "settings/devices/mac_hover"}));
    for (Item* const item : items())
        EXPECT_TRUE(item->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(part<PlainText>(devicesPage(), "accountLabel")->text(), QStringLiteral("anna"));
}

// While an answer is out, Refresh is off and a second ask sends nothing; a refused ask (signed out) leaves Refresh
// on and busy over, so the next ask after signing in again goes out.
TEST_F(AccountDevicesPage, RefreshIsOffWhileAnAnswerIsOut)
{
    server.setScript(QJsonArray{QJsonObject{
        {"command", "get_device_list"},
        {"delay", 1},
        {"result", QJsonObject{{"status", "success"},
                               {"data", QJsonObject{{"my_device", deviceRecord("Studio", "s-1", "mac")}}}}}}});
    devicesPage().refreshDevices();
    EXPECT_FALSE(refreshLink()->isEnabled());
    devicesPage().refreshDevices();
    click(refreshLink());
    ASSERT_TRUE(waitUntil([this] { return refreshLink()->isEnabled(); }, 20000));
    EXPECT_EQ(requestsOf(QStringLiteral("get_device_list")), 1);
    EXPECT_EQ(items().size(), 1);

    devicesPage().logout();
    ASSERT_TRUE(waitUntil([this] { return service->accountStatus() == AccountStatus::SignedOut; }));
    EXPECT_TRUE(waitUntil([this] { return requestsOf(QStringLiteral("deauthorize")) == 1; }));
    devicesPage().refreshDevices();
    EXPECT_TRUE(refreshLink()->isEnabled()) << "a refused ask ends at once";
    EXPECT_EQ(requestsOf(QStringLiteral("get_device_list")), 1);
    EXPECT_EQ(items().size(), 1) << "the list stays until the next answer";
    EXPECT_TRUE(loginPage().isEnabled()) << "signed out, the sign-in page is usable again";
}

// Manage opens the profile page at an http(s) address only, and is usable again after every answer.
TEST_F(AccountDevicesPage, ManageOpensOnlyWebAddresses)
{
    struct Row
    {
        char const* name;
        QJsonObject rule;
        char const* opened;
    } const rows[] = {
        {"https",
         {{"command", "get_profile_url"},
          {"result",
           QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", "https://example.invalid/my/profile"}}}}}},
         "https://example.invalid/my/profile"},
        {"file",
         {{"command", "get_profile_url"},
          {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", "file:///etc/passwd"}}}}}},
         nullptr},
        {"script",
         {{"command", "get_profile_url"},
          {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", "javascript:alert(1)"}}}}}},
         nullptr},
        {"empty",
         {{"command", "get_profile_url"},
          {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"url", ""}}}}}},
         nullptr},
        {"no answer", {{"command", "get_profile_url"}, {"reset", true}}, nullptr},
    };
    auto* const manage = part<FlatButton>(devicesPage(), "manageLink");
    ASSERT_NE(manage, nullptr);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::FakeBrowser const fresh;
        server.setScript(QJsonArray{row.rule});
        click(manage);
        ASSERT_TRUE(waitUntil([&] { return manage->isEnabled(); }, 20000));
        if (row.opened)
            EXPECT_TRUE(waitUntil([&] { return fresh.opened() == QStringList{QString::fromLatin1(row.opened)}; }));
        else
            EXPECT_EQ(fresh.opened(), QStringList());
    }
}

// Answers no service should send: a malformed body, an own device missing, 10,000 devices, and names of markup,
// right-to-left text, control codes or a megabyte, shown as they are.
TEST_F(AccountDevicesPage, BadAnswersLeaveAUsablePage)
{
    server.setScript(QJsonArray{QJsonObject{{"command", "get_device_list"}, {"text", "{\"result\": {\"status\""}}});
    devicesPage().refreshDevices();
    ASSERT_TRUE(waitUntil([this] { return refreshLink()->isEnabled(); }, 20000));
    EXPECT_TRUE(items().isEmpty());

    showList(QJsonObject{}, {deviceRecord("Phone", "p-1", "android")});
    EXPECT_TRUE(items().isEmpty()) << "without its own device the answer is refused";

    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(deviceRecord(QStringLiteral("Device %1").arg(i), QStringLiteral("d-%1").arg(i), "ios"));
    showList(deviceRecord("Studio", "s-1", "mac"), many);
    EXPECT_EQ(items().size(), 10001);

    showList(deviceRecord("Studio", "s-1", "mac"), {});
    EXPECT_EQ(items().size(), 1);

    QString const markup = QStringLiteral("<b>bold</b><img src=x>");
    QString const rtl = QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u202e evil");
    QString const controls = QStringLiteral("a\u0001b\u0007\nc\td");
    QString const huge(1 << 20, QLatin1Char('m'));
    showList(
        deviceRecord(markup, "s-1", "mac"),
        {deviceRecord(rtl, "r-1", "win"), deviceRecord(controls, "c-1", "android"), deviceRecord(huge, "h-1", "ios")});
    QStringList names;
    for (Item* const item : items())
        names << item->device().name;
    EXPECT_EQ(names, QStringList({markup, rtl, controls, huge})) << "kept as they came";
    EXPECT_EQ(texts().mid(0, 3), QStringList({markup, rtl, controls})) << "shown as plain text";
    EXPECT_EQ(texts().value(3), huge.left(200) + QChar(0x2026)) << "a huge name is cut for the row";
    devicesPage().grab();
}

} // namespace account_pages_test

namespace account_pages_test {

// An account of the auto-login files is the program's own: its page has no Manage link, the label row holds the
// label alone.
TEST_F(AccountDevicesPage, NoManageLinkForTheAutoLoginAccount)
{
    ASSERT_TRUE(core::auto_login::Storage().saveCredentials({QStringLiteral("kiosk"), QStringLiteral("pw")}));
    EXPECT_EQ(part<FlatButton>(devicesPage(), "manageLink"), nullptr);
    EXPECT_NE(refreshLink(), nullptr);
}

} // namespace account_pages_test
