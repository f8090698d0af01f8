#include "libcore/settings/general.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace {

using core::settings::General;
using core::settings::Network;

TEST(SettingsRoot, GlobalSettingsIsCreatedOnFirstUseAndKeptUntilDeinitialized)
{
    core::settings::deinitializeGlobalSettings(); // no root: nothing happens
    auto* first = core::settings::globalSettings();
    ASSERT_NE(first, nullptr);
    core::settings::initializeGlobalSettings();
    EXPECT_EQ(core::settings::globalSettings(), first);
    EXPECT_NE(first->network(), nullptr);
    EXPECT_NE(first->general(), nullptr);

    core::settings::deinitializeGlobalSettings();
    core::settings::initializeGlobalSettings();
    EXPECT_NE(core::settings::globalSettings(), nullptr);
    core::settings::deinitializeGlobalSettings();
}

TEST(NetworkSettings, SettersSignalOnlyRealChanges)
{
    Network n;
    struct Case
    {
        char const* name;
        char const* signal;
        std::function<void()> set;
    };
    Case const cases[] = {
        {"enabled", SIGNAL(proxyEnabledChanged()), [&] { n.setProxyEnabled(true); }},
        {"address", SIGNAL(addressChanged()), [&] { n.setAddress("proxy.local"); }},
        {"port", SIGNAL(portChanged()), [&] { n.setPort(3128); }},
        {"user", SIGNAL(usernameChanged()), [&] { n.setUsername("alice"); }},
        {"password", SIGNAL(passwordChanged()), [&] { n.setPassword("s3cret"); }},
        // Texts compare case-sensitively: a change of case is a change.
        {"password case", SIGNAL(passwordChanged()), [&] { n.setPassword("S3cret"); }},
    };
    for (auto const& c : cases) {
        QSignalSpy spy(&n, c.signal);
        c.set();
        c.set();
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
    EXPECT_TRUE(n.isProxyEnabled());
    EXPECT_EQ(n.address(), "proxy.local");
    EXPECT_EQ(n.port(), 3128u);
    EXPECT_EQ(n.username(), "alice");
    EXPECT_EQ(n.password(), "S3cret");
}

TEST(NetworkSettings, QtProxyOnlyWhenEnabledWithAnAddress)
{
    Network n;
    EXPECT_EQ(n.qtProxy().type(), QNetworkProxy::DefaultProxy);

    n.setProxyEnabled(true);
    n.setPort(8080);
    EXPECT_EQ(n.qtProxy().type(), QNetworkProxy::DefaultProxy) << "enabled without an address";

    n.setAddress("127.0.0.1");
    n.setUsername("u");
    n.setPassword("p");
    QNetworkProxy const p = n.qtProxy();
    EXPECT_EQ(p.type(), QNetworkProxy::HttpProxy);
    EXPECT_EQ(p.hostName(), "127.0.0.1");
    EXPECT_EQ(p.port(), 8080);
    EXPECT_EQ(p.user(), "u");
    EXPECT_EQ(p.password(), "p");

    n.setProxyEnabled(false);
    EXPECT_EQ(n.qtProxy().type(), QNetworkProxy::DefaultProxy);
}

TEST(GeneralSettings, VersionNotificationDefaultsOnAndPersists)
{
    {
        General g;
        EXPECT_TRUE(g.isNotificationAboutNewVersionEnabled());
        QSignalSpy spy(&g, &General::notificationAboutNewVersionEnabledChanged);
        g.setNotificationAboutNewVersionEnabled(true);
        EXPECT_EQ(spy.count(), 0);
        g.setNotificationAboutNewVersionEnabled(false);
        EXPECT_EQ(spy.count(), 1);
    }
    General again;
    EXPECT_FALSE(again.isNotificationAboutNewVersionEnabled());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
