#include "libcore/settings/remote_control.h"

#include "libcore/settings/build_values.h"
#include "libcore/settings/detail/value_change.h"

#include <QCryptographicHash>

#ifndef VZ_REMOTE_CONTROL_DEFAULT_KEY
#error "VZ_REMOTE_CONTROL_DEFAULT_KEY is set by the build configuration"
#endif

namespace core::api::json {

QString calculateMd5Hash(QString const& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

} // namespace core::api::json

namespace core::settings {

namespace {

QString const kBindingAddress = QStringLiteral("api_binding_address");
QString const kPort = QStringLiteral("api_port");
QString const kAccessKey = QStringLiteral("api_access_key");
QString const kIsStarted = QStringLiteral("api_is_started");
QString const kAllowedOrigins = QStringLiteral("api_allowed_origins");

// The store keeps an unsigned 32-bit port; the cache holds the same, so that what is reported is what a restart
// reads back.
unsigned long storablePort(unsigned long port)
{
    return port & 0xFFFFFFFFul;
}

QVariant storedPort(unsigned long port)
{
    return QVariant(static_cast<unsigned int>(storablePort(port)));
}

} // namespace

struct Api::Impl
{
    QString bindingAddress = QStringLiteral("127.0.0.1");
    unsigned long port = 55500;
    QString hashedAccessKey = core::api::json::calculateMd5Hash(QStringLiteral(VZ_REMOTE_CONTROL_DEFAULT_KEY));
    bool isStarted = false;
    QStringList allowedOrigins;
};

Api::Api() : d(std::make_unique<Impl>()) {}

Api::~Api() = default;

QString Api::bindingAddress() const
{
    return d->bindingAddress;
}

void Api::setBindingAddress(QString const& address)
{
    detail::changeStoredValue(*this, kBindingAddress, d->bindingAddress, address);
}

unsigned long Api::port() const
{
    return d->port;
}

void Api::setPort(unsigned long port)
{
    unsigned long const value = storablePort(port);
    detail::changeStoredValue(*this, kPort, d->port, value, storedPort(value));
}

QString Api::hashedAccessKey() const
{
    return d->hashedAccessKey;
}

void Api::setHashedAccessKey(QString const& hashedKey)
{
    detail::changeStoredValue(*this, kAccessKey, d->hashedAccessKey, hashedKey);
}

bool Api::isServerStarted() const
{
    return d->isStarted;
}

void Api::setServerStarted(bool started, bool persist)
{
    if (persist && !detail::writeStoredValue(*this, kIsStarted, started))
        return;
    d->isStarted = started;
}

void Api::initFromStore()
{
    initFromRootTree({QStringLiteral("application"), QStringLiteral("core"), QStringLiteral("api")});
}

QStringList Api::allowedOrigins() const
{
    return d->allowedOrigins;
}

void Api::setAllowedOrigins(QStringList const& origins)
{
    detail::changeStoredValue(*this, kAllowedOrigins, d->allowedOrigins, origins);
}

void Api::loadFromSettings()
{
    d->bindingAddress = getValue(kBindingAddress, d->bindingAddress).toString();
    // Read back as unsigned: a port stored above 2^31 would otherwise come back sign-extended.
    d->port = getValue(kPort, storedPort(d->port)).toUInt();
    d->hashedAccessKey = getValue(kAccessKey, d->hashedAccessKey).toString();
    d->isStarted = getValue(kIsStarted, d->isStarted).toBool();
    d->allowedOrigins = getValue(kAllowedOrigins, d->allowedOrigins).toStringList();
}

bool Api::saveToSettings(bool full)
{
    if (!full)
        return true;
    TransactionGuard guard;
    if (!guard.isOpen())
        return false;
    if (!detail::writeStoredValue(*this, kBindingAddress, d->bindingAddress) ||
        !detail::writeStoredValue(*this, kPort, storedPort(d->port)) ||
        !detail::writeStoredValue(*this, kAccessKey, d->hashedAccessKey) ||
        !detail::writeStoredValue(*this, kIsStarted, d->isStarted) ||
        !detail::writeStoredValue(*this, kAllowedOrigins, d->allowedOrigins))
        return false;
    return guard.commit();
}

} // namespace core::settings
