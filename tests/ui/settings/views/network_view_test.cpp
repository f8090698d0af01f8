#include "tests/support/http_servers.h"
#include "tests/ui/settings/views/views_fixture.h"

#include <QSignalSpy>

namespace settings_views_test {

using ui::settings::view::parseProxyAddress;

// With the proxy off the fields show the stored values but are off; ticking the box turns all four on and stores
// the flag, clearing it turns them off again.
TEST_F(SettingsViews, TickingTheBoxEnablesTheFields)
{
    network().setAddress(QStringLiteral("proxy.example"));
    network().setPort(3128);
    network().setUsername(QStringLiteral("bob"));
    network().setPassword(QStringLiteral("hunter2"));
    networkView();
    EXPECT_FALSE(useProxy()->isChecked());
    for (LineEdit* const field : {address(), port(), proxyUser(), proxyPassword()})
        EXPECT_FALSE(field->isEnabled()) << field->objectName().toStdString();
    EXPECT_EQ(address()->text(), QStringLiteral("proxy.example"));
    EXPECT_EQ(port()->text(), QStringLiteral("3128"));
    EXPECT_EQ(proxyUser()->text(), QStringLiteral("bob"));
    EXPECT_EQ(proxyPassword()->text(), QStringLiteral("hunter2"));
    EXPECT_EQ(proxyPassword()->echoMode(), ui::controls::EchoMode::Password);

    click(useProxy());
    EXPECT_TRUE(network().isProxyEnabled());
    for (LineEdit* const field : {address(), port(), proxyUser(), proxyPassword()})
        EXPECT_TRUE(field->isEnabled()) << field->objectName().toStdString();
    click(useProxy());
    EXPECT_FALSE(network().isProxyEnabled());
    EXPECT_FALSE(address()->isEnabled());
}

// Digits only, eight at most; an empty field stores 0; a number beyond 65535 shows the error look and the last
// valid port stays stored.
TEST_F(SettingsViews, PortKeepsTheLastValidNumber)
{
    network().setProxyEnabled(true);
    networkView();
    struct Row
    {
        char const* typed;
        char const* shown;
        unsigned int stored;
        bool error;
    } const rows[] = {
        // Typed a key at a time: the last number the settings took is the longest valid start.
        {"3128", "3128", 3128, false},
        {"", "", 0, false},
        {"0", "0", 0, false},
        {"65535", "65535", 65535, false},
        {"65536", "65536", 6553, true},
        {"99999999", "99999999", 9999, true},
        {"123456789", "12345678", 12345, true},
        {"80ab", "80", 80, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.typed);
        retype(port(), QString::fromLatin1(row.typed));
        EXPECT_EQ(port()->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(network().port(), row.stored);
        EXPECT_EQ(port()->isError(), row.error);
    }
}

// The address field stores the host alone; credentials move into their own fields and out of the address.
TEST_F(SettingsViews, AddressStoresTheHostAndMovesCredentialsOut)
{
    struct Row
    {
        char const* pasted;
        char const* host;
        char const* field;
        char const* user;
        char const* password;
        bool error;
    } const rows[] = {
        {"proxy.example", "proxy.example", "proxy.example", "", "", false},
        {"http://proxy.example", "proxy.example", "http://proxy.example", "", "", false},
        {"proxy.example/some/path", "proxy.example", "proxy.example/some/path", "", "", false},
        {"  proxy.example  ", "proxy.example", "  proxy.example  ", "", "", false},
        {"http://u:s3c@proxy.example", "proxy.example", "http://proxy.example", "u", "s3c", false},
        {"al%40ce:s%3Acret@proxy.example", "proxy.example", "proxy.example", "al@ce", "s:cret", false},
        {"bad host", "proxy.example", "bad host", "", "", true},
    };
    network().setProxyEnabled(true);
    networkView();
    for (Row const& row : rows) {
        SCOPED_TRACE(row.pasted);
        retype(proxyUser(), QString());
        retype(proxyPassword(), QString());
        paste(address(), QString::fromUtf8(row.pasted));
        EXPECT_EQ(address()->text(), QString::fromUtf8(row.field));
        EXPECT_EQ(network().address(), QString::fromUtf8(row.host));
        EXPECT_EQ(network().username(), QString::fromUtf8(row.user));
        EXPECT_EQ(network().password(), QString::fromUtf8(row.password));
        EXPECT_EQ(address()->isError(), row.error);
        if (*row.password)
            EXPECT_FALSE(network().address().contains(QString::fromUtf8(row.password)));
    }
}

// The port in an address goes into the port field.
TEST(ProxyAddress, APortInTheAddressIsTakenApart)
{
    auto const parsed = parseProxyAddress(QStringLiteral("http://proxy.example:8080"));
    ASSERT_TRUE(parsed.host);
    EXPECT_EQ(*parsed.host, QStringLiteral("proxy.example"));
    ASSERT_TRUE(parsed.port);
    EXPECT_EQ(*parsed.port, 8080u);
}

// Each keystroke stores the password, and the settings store holds it only in the protected form.
TEST_F(SettingsViews, ThePasswordIsStoredProtected)
{
    network().setProxyEnabled(true);
    networkView();
    QString const secret = QStringLiteral("PlainProxySecret42");
    type(proxyPassword(), secret);
    EXPECT_EQ(network().password(), secret);
    EXPECT_EQ(account_pages_test::filesHolding(qEnvironmentVariable("HOME"), secret.toUtf8()), QStringList());
    core::settings::Network reread;
    EXPECT_EQ(reread.password(), secret) << "the stored form reads back";
}

// The web client's sign-in goes through the proxy the view sets, with its credentials; a wrong proxy password gives
// the network error; the proxy off, requests go direct.
TEST_F(SettingsViews, TheSignInFollowsTheProxy)
{
    test_support::TinyProxy proxy("alice", "s3cret");
    networkView();
    click(useProxy());
    type(address(), QStringLiteral("127.0.0.1"));
    retype(port(), QString::number(proxy.port()));
    type(proxyUser(), QStringLiteral("alice"));
    type(proxyPassword(), QStringLiteral("wrong"));

    server.answerSuccess(QStringLiteral("authorize"), QJsonObject{{"access_token", "T-1"}});
    type(userName(), QStringLiteral("anna"));
    type(password(), QStringLiteral("pw"));
    click(loginButton());
    ASSERT_TRUE(waitUntil([&] { return errorText()->isVisibleTo(&loginPage()); }, 20000))
        << proxy.log() << " status " << int(service->accountStatus()) << " asks "
        << requestsOf(QStringLiteral("authorize"));
    EXPECT_EQ(errorText()->text(), QStringLiteral("Cannot reach server.\nPlease check your internet connection."));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 0) << "the request did not reach the service";
    EXPECT_NE(service->accountStatus(), AccountStatus::SignedIn);
    EXPECT_TRUE(waitUntil([&] {
        return proxy.log().find("127.0.0.1:" + std::to_string(server.port())) != std::string::npos;
    })) << "the refused request went to the proxy: "
        << proxy.log();

    retype(proxyPassword(), QStringLiteral("s3cret"));
    std::string const refused = proxy.log();
    ASSERT_TRUE(service->signIn(QStringLiteral("anna"), QStringLiteral("pw")));
    ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedIn; }, 20000)) << proxy.log();
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), 1);
    EXPECT_NE(proxy.log(), refused) << "the sign-in went through the proxy";

    ASSERT_TRUE(service->signOut());
    ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedOut; }, 20000));
    click(useProxy());
    ASSERT_FALSE(network().isProxyEnabled());
    int const direct = requestsOf(QStringLiteral("authorize"));
    ASSERT_TRUE(service->signIn(QStringLiteral("anna"), QStringLiteral("pw")));
    ASSERT_TRUE(waitUntil([&] { return service->accountStatus() == AccountStatus::SignedIn; }, 20000));
    EXPECT_EQ(requestsOf(QStringLiteral("authorize")), direct + 1);
    // A request the sign-out started may still pass through the proxy after it was turned off, so the proxy's log
    // cannot tell; the sign-ins themselves can: a proxy names itself in the Via header of what it forwards.
    QStringList vias;
    for (test_support::WebApiRequest const& request : server.requests())
        if (request.command() == QLatin1String("authorize"))
            vias << request.via;
    ASSERT_EQ(vias.size(), direct + 1);
    EXPECT_FALSE(vias.at(direct - 1).isEmpty()) << "the sign-in with the proxy on went through it";
    EXPECT_TRUE(vias.last().isEmpty()) << "the proxy saw nothing once off: " << vias.last().toStdString();
}

} // namespace settings_views_test
