#include "libcore/settings/network.h"

#include <QNetworkProxy>

namespace core::settings {

// The values are held by the group for the run of the program; they reach the settings store once that exists.
struct Network::Impl
{
    bool enabled = false;
    QString address;
    unsigned int port = 0;
    QString username;
    QString password;
};

Network::Network() : d(std::make_unique<Impl>()) {}

Network::~Network() = default;

bool Network::isProxyEnabled() const
{
    return d->enabled;
}

void Network::setProxyEnabled(bool enabled)
{
    if (d->enabled == enabled)
        return;
    d->enabled = enabled;
    emit proxyEnabledChanged();
}

QString Network::address() const
{
    return d->address;
}

void Network::setAddress(QString const& address)
{
    if (d->address == address)
        return;
    d->address = address;
    emit addressChanged();
}

unsigned int Network::port() const
{
    return d->port;
}

void Network::setPort(unsigned int port)
{
    if (d->port == port)
        return;
    d->port = port;
    emit portChanged();
}

QString Network::username() const
{
    return d->username;
}

void Network::setUsername(QString const& username)
{
    if (d->username == username)
        return;
    d->username = username;
    emit usernameChanged();
}

QString Network::password() const
{
    return d->password;
}

void Network::setPassword(QString const& password)
{
    if (d->password == password)
        return;
    d->password = password;
    emit passwordChanged();
}

QNetworkProxy Network::qtProxy() const
{
    QNetworkProxy proxy;
    if (d->enabled && !d->address.isEmpty()) {
        proxy.setType(QNetworkProxy::HttpProxy);
        proxy.setHostName(d->address);
        proxy.setPort(static_cast<quint16>(d->port));
        proxy.setUser(d->username);
        proxy.setPassword(d->password);
    }
    return proxy;
}

} // namespace core::settings
