/*
 * Passes the proxy settings between the facade and the engine's network settings. networkOf()
 * looks the settings object up anew for each call and nothing here keeps the pointer, so a missing
 * settings store or network group is met call by call. Getters then answer false, 0 or an empty
 * string, which a caller can't tell from a stored value of that kind, and setters do nothing.
 */
#include "core/core/core.h"
#include "core/facade/settings.h"
#include "libcore/settings/network.h"
#include "libcore/settings/settings.h"

#include <limits>

namespace core::facade {

namespace {

core::settings::Network* networkOf(core::Core& root)
{
    core::settings::Settings* const store = root.settings();
    return store ? store->network() : nullptr;
}

} // namespace

void Settings::connectNetwork()
{
    core::settings::Network* const network = networkOf(m_root);
    if (!network)
        return;
    // The signal carries the value read back through isProxyEnabled(), not an argument of the
    // engine's signal. A second call of this method would connect again and double each notice.
    connect(network, &core::settings::Network::proxyEnabledChanged, this,
            [this] { emit proxyEnabledChanged(isProxyEnabled()); });
}

bool Settings::isProxyEnabled() const
{
    core::settings::Network const* const network = networkOf(m_root);
    return network && network->isProxyEnabled();
}

void Settings::setProxyEnabled(bool enabled)
{
    if (core::settings::Network* const network = networkOf(m_root))
        network->setProxyEnabled(enabled);
}

QString Settings::proxyAddress() const
{
    core::settings::Network const* const network = networkOf(m_root);
    return network ? network->address() : QString();
}

void Settings::setProxyAddress(QString const& address)
{
    if (core::settings::Network* const network = networkOf(m_root))
        network->setAddress(address);
}

unsigned int Settings::proxyPort() const
{
    core::settings::Network const* const network = networkOf(m_root);
    return network ? network->port() : 0;
}

// The range is tested before anything is stored: 65535 goes on to the settings, while 65536
// returns false and leaves the old port in place.
bool Settings::setProxyPort(unsigned int port)
{
    core::settings::Network* const network = networkOf(m_root);
    if (!network || port > std::numeric_limits<quint16>::max())
        return false;
    network->setPort(port);
    // Success is judged by reading the port back, so true means the settings now hold this number.
    return network->port() == port;
}

QString Settings::proxyUsername() const
{
    core::settings::Network const* const network = networkOf(m_root);
    return network ? network->username() : QString();
}

void Settings::setProxyUsername(QString const& username)
{
    if (core::settings::Network* const network = networkOf(m_root))
        network->setUsername(username);
}

QString Settings::proxyPassword() const
{
    core::settings::Network const* const network = networkOf(m_root);
    return network ? network->password() : QString();
}

void Settings::setProxyPassword(QString const& password)
{
    if (core::settings::Network* const network = networkOf(m_root))
        network->setPassword(password);
}

} // namespace core::facade
