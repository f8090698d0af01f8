#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QNetworkProxy;

namespace core::settings {

// The user's choice of an outgoing proxy. The request manager turns it into a QNetworkProxy with qtProxy(); the
// libcurl helpers read the single values when they prepare a handle.
class Network : public QObject
{
    Q_OBJECT

public:
    Network();
    ~Network() override;

    bool isProxyEnabled() const;
    void setProxyEnabled(bool enabled);
    QString address() const;
    void setAddress(QString const& address);
    unsigned int port() const;
    void setPort(unsigned int port);
    QString username() const;
    void setUsername(QString const& username);
    QString password() const;
    void setPassword(QString const& password);

    // An HTTP proxy with the stored values when the proxy is enabled and has an address; otherwise the default
    // proxy object, which leaves the choice to the application-wide setting.
    QNetworkProxy qtProxy() const;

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
