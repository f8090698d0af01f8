#pragma once

#include "libcore/network/i_proxy_settings.h"

#include <QObject>
#include <QString>

#include <memory>

class QNetworkProxy;

namespace core::settings {

// The user's choice of an outgoing proxy. The HTTP layer reads it as its proxy settings: the request manager
// turns it into a QNetworkProxy with qtProxy(); the libcurl helpers read the single values when they prepare a
// handle.
class Network : public QObject, public core::network::IProxySettings
{
    Q_OBJECT

public:
    Network();
    ~Network() override;

    bool isProxyEnabled() const override;
    void setProxyEnabled(bool enabled);
    QString address() const override;
    void setAddress(QString const& address);
    unsigned int port() const override;
    void setPort(unsigned int port);
    QString username() const override;
    void setUsername(QString const& username);
    QString password() const override;
    void setPassword(QString const& password);

    // An HTTP proxy with the stored values when the proxy is enabled and has an address; otherwise the default
    // proxy object, which leaves the choice to the application-wide setting.
    QNetworkProxy qtProxy() const override;
    // Any of the five change signals below.
    void connectChanges(QObject* receiver, std::function<void()> changed) const override;

signals:
    void proxyEnabledChanged();
    void addressChanged();
    void portChanged();
    void usernameChanged();
    void passwordChanged();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
