#include "libcore/data_storing/app_settings.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/logger.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/settings/build_values.h"
#include "libcore/settings/network.h"
#include "libcore/settings/secrets.h"

#include "tests/support/child_process.h"
#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

using core::settings::Network;
using test_support::runChild;

namespace {

char const kShippedKey[] = "Tide glows late";

QString const kEnabled = QStringLiteral("is_proxy_enabled");
QString const kAddress = QStringLiteral("address");
QString const kPort = QStringLiteral("port");
QString const kUsername = QStringLiteral("user_name");
QString const kPassword = QStringLiteral("password");

core::data_storing::AppSettings& proxyStore()
{
    return core::settingsStore();
}

int networkObject()
{
    return proxyStore().getObjectIDAt(0, QStringLiteral("network"), 0);
}

int proxyObject()
{
    int const network = networkObject();
    return network < 0 ? -1 : proxyStore().getObjectIDAt(network, QStringLiteral("proxy"), 0);
}

std::optional<QVariant> storedProxyValue(QString const& key)
{
    QVariant value;
    if (!proxyStore().getValue(proxyObject(), key, value))
        return std::nullopt;
    return value;
}

// Every test starts from a proxy object without values, whatever an earlier test of this process stored.
class NetworkSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Network create; // links "network" and "proxy" on the first run
        for (QString const& key : {kEnabled, kAddress, kPort, kUsername, kPassword})
            ASSERT_TRUE(proxyStore().deleteValue(proxyObject(), key));
    }
};

TEST_F(NetworkSettings, QtProxyIsAnHttpProxyOnlyWhenEnabledWithAnAddress)
{
    Network network;
    network.setPort(3128);
    network.setUsername(QStringLiteral("alice"));
    network.setPassword(QStringLiteral("pw"));

    struct Case
    {
        bool enabled;
        char const* address;
        bool http;
    } const cases[] = {
        {false, "", false}, {true, "", false}, {false, "proxy.local", false}, {true, "proxy.local", true}};
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.address) + (c.enabled ? " enabled" : " disabled"));
        network.setProxyEnabled(c.enabled);
        network.setAddress(QString::fromLatin1(c.address));
        QNetworkProxy const proxy = network.qtProxy();
        if (!c.http) {
            EXPECT_EQ(proxy.type(), QNetworkProxy::DefaultProxy);
            EXPECT_TRUE(proxy.hostName().isEmpty());
            continue;
        }
        EXPECT_EQ(proxy.type(), QNetworkProxy::HttpProxy);
        EXPECT_EQ(proxy.hostName(), QStringLiteral("proxy.local"));
        EXPECT_EQ(proxy.port(), 3128);
        EXPECT_EQ(proxy.user(), QStringLiteral("alice"));
        EXPECT_EQ(proxy.password(), QStringLiteral("pw"));
    }
}

// Each text value: a new text is stored and signalled once, the same text is neither written nor signalled, a
// change of case is a change.
TEST_F(NetworkSettings, TextSettersStoreAndSignalOnlyRealChanges)
{
    struct Case
    {
        char const* key;
        void (Network::*set)(QString const&);
        QString (Network::*get)() const;
        void (Network::*signal)();
    } const cases[] = {
        {"address", &Network::setAddress, &Network::address, &Network::addressChanged},
        {"user_name", &Network::setUsername, &Network::username, &Network::usernameChanged},
        {"password", &Network::setPassword, &Network::password, &Network::passwordChanged},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.key);
        QString const key = QString::fromLatin1(c.key);
        Network network;
        QSignalSpy spy(&network, c.signal);
        auto storedText = [&] {
            auto const value = storedProxyValue(key);
            if (!value)
                return QStringLiteral("<none>");
            if (key == kPassword)
                return core::settings::unprotectSecret(value->toByteArray()).value_or(QStringLiteral("<damaged>"));
            return value->toString();
        };

        (network.*c.set)(QStringLiteral("Proxy.Example"));
        EXPECT_EQ((network.*c.get)(), QStringLiteral("Proxy.Example"));
        EXPECT_EQ(storedText(), QStringLiteral("Proxy.Example"));
        EXPECT_EQ(spy.count(), 1);
        EXPECT_TRUE(spy.takeFirst().isEmpty()) << "the change signals carry no argument";

        // Removed behind the group's back: an equal value must not come back, since nothing is written.
        ASSERT_TRUE(proxyStore().deleteValue(proxyObject(), key));
        (network.*c.set)(QStringLiteral("Proxy.Example"));
        EXPECT_EQ(storedText(), QStringLiteral("<none>"));
        EXPECT_EQ(spy.count(), 0);

        (network.*c.set)(QStringLiteral("proxy.example"));
        EXPECT_EQ((network.*c.get)(), QStringLiteral("proxy.example"));
        EXPECT_EQ(storedText(), QStringLiteral("proxy.example"));
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(NetworkSettings, EnabledFlagStoresAndSignalsOnlyChanges)
{
    Network network;
    QSignalSpy spy(&network, &Network::proxyEnabledChanged);
    network.setProxyEnabled(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(storedProxyValue(kEnabled).has_value());
    network.setProxyEnabled(true);
    EXPECT_TRUE(network.isProxyEnabled());
    EXPECT_EQ(storedProxyValue(kEnabled), QVariant(true));
    network.setProxyEnabled(true);
    EXPECT_EQ(spy.count(), 1);
}

// Ports travel in 16 bits: a larger one is refused and logged, never wrapped into another port.
TEST_F(NetworkSettings, PortAbove65535IsRefusedAndLogged)
{
    test_support::TempFolder logs;
    auto const savedConfig = P7::Logger::getConfig();
    std::optional<P7::Logger> logger(std::in_place, P7::Logger::Options{{"/P7.Dir", logs.str()}});

    Network network;
    network.setPort(8080);
    QSignalSpy spy(&network, &Network::portChanged);
    struct Case
    {
        unsigned int port;
        unsigned int expected;
        int signalCount;
    } const cases[] = {
        {65535, 65535, 1}, {65536, 65535, 0}, {70000, 65535, 0}, {std::numeric_limits<unsigned int>::max(), 65535, 0},
        {0, 0, 1},         {1, 1, 1},         {65535, 65535, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.port);
        spy.clear();
        network.setPort(c.port);
        EXPECT_EQ(network.port(), c.expected);
        EXPECT_EQ(storedProxyValue(kPort), QVariant(c.expected));
        EXPECT_EQ(spy.count(), c.signalCount);
    }
    network.setProxyEnabled(true);
    network.setAddress(QStringLiteral("proxy.local"));
    EXPECT_EQ(network.qtProxy().port(), 65535);

    logger.reset();
    P7::Logger::getConfig() = savedConfig;
    EXPECT_EQ(test_support::countText(test_support::readRecords(logs.path()),
                                      "The proxy port 70000 is out of range; the port stays 65535"),
              1u);
}

TEST_F(NetworkSettings, StoredPortOutOfRangeLoadsAsNoPort)
{
    ASSERT_TRUE(proxyStore().setValue(proxyObject(), kPort, 70000u));
    ASSERT_TRUE(proxyStore().setValue(proxyObject(), kEnabled, true));
    ASSERT_TRUE(proxyStore().setValue(proxyObject(), kAddress, QStringLiteral("proxy.local")));
    Network network;
    EXPECT_EQ(network.port(), 0u);
    // 70000 in 16 bits would be port 4464.
    EXPECT_EQ(network.qtProxy().port(), 0);
    EXPECT_EQ(storedProxyValue(kPort), QVariant(70000u)) << "loading never writes";
}

// New passwords are stored in the protected form under the user's own key, never under the build's key.
TEST_F(NetworkSettings, PasswordIsStoredProtected)
{
    QString const password = QStringLiteral("pässwörd 1");
    QByteArray const utf8 = password.toUtf8();
    {
        Network network;
        network.setPassword(password);
    }
    QByteArray const bytes = storedProxyValue(kPassword).value_or(QVariant()).toByteArray();
    EXPECT_TRUE(core::settings::isProtectedSecret(bytes));
    EXPECT_FALSE(bytes.contains(utf8));
    EXPECT_NE(bytes, core::misc::encryptSimple(utf8, VZ_PROXY_PASSWORD_KEY));
    EXPECT_EQ(Network().password(), password);
    // A protected value that no longer opens (damaged) reads as no password.
    QByteArray damaged = bytes;
    damaged[damaged.size() - 2] = damaged.at(damaged.size() - 2) == 'A' ? 'B' : 'A';
    ASSERT_TRUE(proxyStore().setValue(proxyObject(), kPassword, damaged));
    EXPECT_TRUE(Network().password().isEmpty());
}

// Passwords that earlier builds stored under the shipped key: read up to the first zero byte.
TEST_F(NetworkSettings, PasswordsStoredUnderTheShippedKeyStayReadable)
{
    if (std::strcmp(VZ_PROXY_PASSWORD_KEY, kShippedKey) != 0)
        GTEST_SKIP() << "built with a key of its own";
    struct Case
    {
        QByteArray plain;
        QString expected;
    } const cases[] = {
        {QByteArray("s3cret"), QStringLiteral("s3cret")},
        {QByteArray("a password longer than the fifteen-byte key"),
         QStringLiteral("a password longer than the fifteen-byte key")},
        {QByteArray("kept\0dropped", 12), QStringLiteral("kept")},
        {QStringLiteral("Grüße").toUtf8(), QStringLiteral("Grüße")},
        {QByteArray(""), QString()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.plain.toStdString());
        ASSERT_TRUE(proxyStore().setValue(proxyObject(), kPassword, core::misc::encryptSimple(c.plain, kShippedKey)));
        EXPECT_EQ(Network().password(), c.expected);
    }
    ASSERT_TRUE(proxyStore().deleteValue(proxyObject(), kPassword));
    EXPECT_TRUE(Network().password().isEmpty());
}

// ---- Other starts of the program, each a process of its own on a data folder of its own -----------------------

TEST(NetworkSettingsStarts, FirstStartLinksAnEmptyProxyObjectAndWritesNoValue)
{
    test_support::TempFolder home;
    runChild("ProxyChild.DISABLED_FirstStart", QString::fromStdString(home.str()));
}

TEST(NetworkSettingsStarts, ValuesSurviveARestart)
{
    test_support::TempFolder home;
    runChild("ProxyChild.DISABLED_WriteAll", QString::fromStdString(home.str()));
    runChild("ProxyChild.DISABLED_ReadAll", QString::fromStdString(home.str()));
}

TEST(NetworkSettingsStarts, StoreThatCannotOpenKeepsEveryValueAndSignalsNothing)
{
    test_support::TempFolder home;
    // The data folder is a regular file: the settings folder cannot be made, so every write fails.
    std::ofstream(home.path() / "data") << "x";
    runChild("ProxyChild.DISABLED_BrokenStore", QString::fromStdString((home.path() / "data").string()));
}

TEST(ProxyChild, DISABLED_FirstStart)
{
    ASSERT_EQ(networkObject(), -1);
    Network network;
    EXPECT_FALSE(network.isProxyEnabled());
    EXPECT_TRUE(network.address().isEmpty());
    EXPECT_EQ(network.port(), 0u);
    EXPECT_TRUE(network.username().isEmpty());
    EXPECT_TRUE(network.password().isEmpty());
    EXPECT_EQ(network.qtProxy().type(), QNetworkProxy::DefaultProxy);
    EXPECT_TRUE(network.qtProxy().hostName().isEmpty());

    int const proxy = proxyObject();
    ASSERT_GT(proxy, 0);
    EXPECT_TRUE(proxyStore().getValues(networkObject()).empty());
    EXPECT_TRUE(proxyStore().getValues(proxy).empty());
    Network again;
    EXPECT_EQ(proxyObject(), proxy) << "a later start reuses the linked object";
}

TEST(ProxyChild, DISABLED_WriteAll)
{
    Network network;
    network.setProxyEnabled(true);
    network.setAddress(QStringLiteral("Proxy.Local"));
    network.setPort(65535);
    network.setUsername(QStringLiteral("Bob"));
    network.setPassword(QStringLiteral("Pässword"));
}

TEST(ProxyChild, DISABLED_ReadAll)
{
    Network network;
    EXPECT_TRUE(network.isProxyEnabled());
    EXPECT_EQ(network.address(), QStringLiteral("Proxy.Local"));
    EXPECT_EQ(network.port(), 65535u);
    EXPECT_EQ(network.username(), QStringLiteral("Bob"));
    EXPECT_EQ(network.password(), QStringLiteral("Pässword"));
    EXPECT_EQ(network.qtProxy().type(), QNetworkProxy::HttpProxy);
}

TEST(ProxyChild, DISABLED_BrokenStore)
{
    Network network;
    QSignalSpy enabled(&network, &Network::proxyEnabledChanged);
    QSignalSpy address(&network, &Network::addressChanged);
    QSignalSpy port(&network, &Network::portChanged);
    QSignalSpy username(&network, &Network::usernameChanged);
    QSignalSpy password(&network, &Network::passwordChanged);
    network.setProxyEnabled(true);
    network.setAddress(QStringLiteral("proxy.local"));
    network.setPort(3128);
    network.setUsername(QStringLiteral("bob"));
    network.setPassword(QStringLiteral("pw"));

    EXPECT_FALSE(network.isProxyEnabled());
    EXPECT_TRUE(network.address().isEmpty());
    EXPECT_EQ(network.port(), 0u);
    EXPECT_TRUE(network.username().isEmpty());
    EXPECT_TRUE(network.password().isEmpty());
    for (QSignalSpy const* spy : {&enabled, &address, &port, &username, &password})
        EXPECT_EQ(spy->count(), 0);
    EXPECT_EQ(network.qtProxy().type(), QNetworkProxy::DefaultProxy);
}

} // namespace

VZ_USE_TEST_MAIN(core_application);
