#include "libcore/settings/network.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/settings/build_values.h"
#include "libcore/settings/detail/value_change.h"
#include "libcore/settings/secrets.h"

#include <QNetworkProxy>
#include <QTextStream>

#include <limits>
#include <optional>

#ifndef VZ_PROXY_PASSWORD_KEY
#error "VZ_PROXY_PASSWORD_KEY must be defined by the build"
#endif

namespace core::settings {

namespace {

// The build's key under which earlier versions stored the proxy password; it is only read now, new values are
// stored in the protected form of secrets.h.
constexpr char kPasswordKey[] = VZ_PROXY_PASSWORD_KEY;
static_assert(sizeof(kPasswordKey) > 1, "the proxy-password key must not be empty");

QString const kNetworkNode = QStringLiteral("network");
QString const kProxyNode = QStringLiteral("proxy");
QString const kProxyEnabled = QStringLiteral("is_proxy_enabled");
QString const kProxyAddress = QStringLiteral("address");
QString const kProxyPort = QStringLiteral("port");
QString const kProxyUsername = QStringLiteral("user_name");
QString const kProxyPassword = QStringLiteral("password");

void log(P7::SourceLocation const& where, P7::TraceLevel level, QString const& text)
{
    VZ_LOG_AT(level, vz::log::Channel::Settings, where) << text;
}

// Ports travel in 16 bits (QNetworkProxy, sockets): a larger number must not wrap into another port.
std::optional<quint16> checkedPort(unsigned int port)
{
    if (port > std::numeric_limits<quint16>::max())
        return std::nullopt;
    return static_cast<quint16>(port);
}

QByteArray encipherPassword(QString const& password)
{
    return core::settings::protectSecret(password);
}

QString decipherPassword(QByteArray const& stored)
{
    if (core::settings::isProtectedSecret(stored)) {
        if (std::optional<QString> secret = core::settings::unprotectSecret(stored))
            return *secret;
        log(VZ_HERE, P7::Warning, QStringLiteral("The stored proxy password cannot be read; no password is used"));
        return QString();
    }
    // A value of an earlier version, under the build's key.
    QByteArray bytes = core::misc::decryptSimple(stored, kPasswordKey);
    int const zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

// The proxy's values, in their own object linked under "proxy" below the group's object.
class Proxy : public core::AppSettingsObject
{
public:
    void loadFromSettings() override
    {
        enabled = getValue(kProxyEnabled, false).toBool();
        address = getValue(kProxyAddress, QString()).toString();
        unsigned int const stored = getValue(kProxyPort, 0u).toUInt();
        if (checkedPort(stored)) {
            port = stored;
        } else {
            log(VZ_HERE, P7::Warning,
                QStringLiteral("The stored proxy port %1 is out of range; no port is used").arg(stored));
            port = 0;
        }
        username = getValue(kProxyUsername, QString()).toString();
        password = decipherPassword(getValue(kProxyPassword, QByteArray()).toByteArray());
    }

    bool saveToSettings(bool full) override
    {
        if (!full)
            return true;
        TransactionGuard guard;
        if (!guard.isOpen())
            return false;
        bool const written = setValue(kProxyEnabled, enabled) && setValue(kProxyAddress, address) &&
                             setValue(kProxyPort, port) && setValue(kProxyUsername, username) &&
                             setValue(kProxyPassword, encipherPassword(password));
        return written && guard.commit();
    }

    bool enabled = false;
    QString address;
    unsigned int port = 0;
    QString username;
    QString password;
};

} // namespace

struct Network::Impl : private core::AppSettingsObject
{
    explicit Impl(Network* q) : q(q)
    {
        initFromRoot(kNetworkNode);
        // Makes the "proxy" object on a first start, so that every later write lands in a linked object.
        save(false);
    }

    void loadFromSettings() override { proxy.load(getObjectID(kProxyNode)); }

    bool saveToSettings(bool full) override
    {
        if (!proxy.save(full))
            return false;
        return setObjectID(kProxyNode, proxy.ID(), false);
    }

    Network* const q;
    Proxy proxy;
};

Network::Network() : d(std::make_unique<Impl>(this)) {}

Network::~Network() = default;

bool Network::isProxyEnabled() const
{
    return d->proxy.enabled;
}

void Network::setProxyEnabled(bool enabled)
{
    if (detail::changeStoredValue(d->proxy, kProxyEnabled, d->proxy.enabled, enabled))
        emit proxyEnabledChanged();
}

QString Network::address() const
{
    return d->proxy.address;
}

void Network::setAddress(QString const& address)
{
    // QString's == is case-sensitive: a change of case is stored.
    if (detail::changeStoredValue(d->proxy, kProxyAddress, d->proxy.address, address))
        emit addressChanged();
}

unsigned int Network::port() const
{
    return d->proxy.port;
}

void Network::setPort(unsigned int port)
{
    if (!checkedPort(port)) {
        log(VZ_HERE, P7::Error,
            QStringLiteral("The proxy port %1 is out of range; the port stays %2").arg(port).arg(d->proxy.port));
        return;
    }
    if (detail::changeStoredValue(d->proxy, kProxyPort, d->proxy.port, port))
        emit portChanged();
}

QString Network::username() const
{
    return d->proxy.username;
}

void Network::setUsername(QString const& username)
{
    if (detail::changeStoredValue(d->proxy, kProxyUsername, d->proxy.username, username))
        emit usernameChanged();
}

QString Network::password() const
{
    return d->proxy.password;
}

void Network::setPassword(QString const& password)
{
    // Enciphered only when it is written; the cache keeps the plain text.
    auto const write = [&] { return detail::writeStoredValue(d->proxy, kProxyPassword, encipherPassword(password)); };
    if (detail::changeValue(d->proxy.password, password, write))
        emit passwordChanged();
}

void Network::connectChanges(QObject* receiver, std::function<void()> changed) const
{
    for (auto signal : {&Network::proxyEnabledChanged, &Network::addressChanged, &Network::portChanged,
                        &Network::usernameChanged, &Network::passwordChanged}) {
        connect(this, signal, receiver, changed);
    }
}

QNetworkProxy Network::qtProxy() const
{
    QNetworkProxy proxy;
    Proxy const& values = d->proxy;
    if (!values.enabled || values.address.isEmpty())
        return proxy;
    auto const port = checkedPort(values.port);
    if (!port) {
        // The setter and the loader keep the port in range; an HTTP proxy on a wrapped port would be worse
        // than none.
        log(VZ_HERE, P7::Error, QStringLiteral("The proxy port %1 is out of range; no proxy is used").arg(values.port));
        return proxy;
    }
    proxy.setType(QNetworkProxy::HttpProxy);
    proxy.setHostName(values.address);
    proxy.setPort(*port);
    proxy.setUser(values.username);
    proxy.setPassword(values.password);
    return proxy;
}

} // namespace core::settings

#include "moc_network.cpp"
