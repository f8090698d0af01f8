#include "libcore/settings/network.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/simple_ciphers.h"
#include "libcore/settings/detail/value_writes.h"

#include <QNetworkProxy>
#include <QTextStream>

#include <limits>
#include <optional>

#ifndef VZ_PROXY_PASSWORD_KEY
#error "VZ_PROXY_PASSWORD_KEY must be defined by the build"
#endif

namespace core::settings {

namespace {

// The build's key of the stored proxy password; passwords stored by earlier builds need the same one.
constexpr char kPasswordKey[] = VZ_PROXY_PASSWORD_KEY;
static_assert(sizeof(kPasswordKey) > 1, "the proxy-password key must not be empty");

QString const kNode = QStringLiteral("network");
QString const kProxyNode = QStringLiteral("proxy");
QString const kEnabled = QStringLiteral("is_proxy_enabled");
QString const kAddress = QStringLiteral("address");
QString const kPort = QStringLiteral("port");
QString const kUsername = QStringLiteral("user_name");
QString const kPassword = QStringLiteral("password");

void log(P7::TraceLevel level, QString const& text)
{
    P7::LogWrapper(level, "Settings", __LINE__, __FILE__, __func__).textStream() << text;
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
    return core::misc::encryptSimple(password.toUtf8(), kPasswordKey);
}

QString decipherPassword(QByteArray const& stored)
{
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
        enabled = getValue(kEnabled, false).toBool();
        address = getValue(kAddress, QString()).toString();
        unsigned int const stored = getValue(kPort, 0u).toUInt();
        if (checkedPort(stored)) {
            port = stored;
        } else {
            log(P7::Warning, QStringLiteral("The stored proxy port %1 is out of range; no port is used").arg(stored));
            port = 0;
        }
        username = getValue(kUsername, QString()).toString();
        password = decipherPassword(getValue(kPassword, QByteArray()).toByteArray());
    }

    bool saveToSettings(bool full) override
    {
        if (!full)
            return true;
        TransactionGuard guard;
        if (!guard.isOpen())
            return false;
        bool const written = setValue(kEnabled, enabled) && setValue(kAddress, address) && setValue(kPort, port) &&
                             setValue(kUsername, username) && setValue(kPassword, encipherPassword(password));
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
        initFromRoot(kNode);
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

    bool write(QString const& key, QVariant const& value) { return detail::writeStoredValue(proxy, key, value); }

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
    if (d->proxy.enabled == enabled || !d->write(kEnabled, enabled))
        return;
    d->proxy.enabled = enabled;
    emit proxyEnabledChanged();
}

QString Network::address() const
{
    return d->proxy.address;
}

void Network::setAddress(QString const& address)
{
    // QString's == is case-sensitive: a change of case is stored.
    if (d->proxy.address == address || !d->write(kAddress, address))
        return;
    d->proxy.address = address;
    emit addressChanged();
}

unsigned int Network::port() const
{
    return d->proxy.port;
}

void Network::setPort(unsigned int port)
{
    if (!checkedPort(port)) {
        log(P7::Error,
            QStringLiteral("The proxy port %1 is out of range; the port stays %2").arg(port).arg(d->proxy.port));
        return;
    }
    if (d->proxy.port == port || !d->write(kPort, port))
        return;
    d->proxy.port = port;
    emit portChanged();
}

QString Network::username() const
{
    return d->proxy.username;
}

void Network::setUsername(QString const& username)
{
    if (d->proxy.username == username || !d->write(kUsername, username))
        return;
    d->proxy.username = username;
    emit usernameChanged();
}

QString Network::password() const
{
    return d->proxy.password;
}

void Network::setPassword(QString const& password)
{
    if (d->proxy.password == password || !d->write(kPassword, encipherPassword(password)))
        return;
    d->proxy.password = password;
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
        log(P7::Error, QStringLiteral("The proxy port %1 is out of range; no proxy is used").arg(values.port));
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
