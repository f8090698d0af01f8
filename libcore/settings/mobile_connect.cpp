#include "libcore/settings/mobile_connect.h"

#include "libcore/settings/detail/value_change.h"

#include <QDateTime>

namespace core::settings {

namespace {

QString const kMobileConnectPrefix = QStringLiteral("/core/settings/mobile_connect/");
QString const kInviteGuid = QStringLiteral("invite_guid");
QString const kExpirationDate = QStringLiteral("expiration_date");

// The boolean true read as a text: a missing invite reads as "true", which is no date-time and so never valid.
QString read(QString const& key)
{
    return detail::readNativeValue(kMobileConnectPrefix, key, true).toString();
}

} // namespace

struct MobileConnect::Impl : public QObject
{
    explicit Impl(MobileConnect* owner) : q(owner), inviteGuid(read(kInviteGuid)), expirationDate(read(kExpirationDate))
    {}

    MobileConnect* q;
    QString inviteGuid;
    QString expirationDate;
};

MobileConnect::MobileConnect() : d(std::make_unique<Impl>(this)) {}

MobileConnect::~MobileConnect() = default;

QString MobileConnect::inviteGuid() const
{
    return d->inviteGuid;
}

void MobileConnect::setInviteGuid(QString const& guid)
{
    // Case matters: guids and dates are compared as the exact texts.
    if (detail::changeNativeValue(kMobileConnectPrefix, kInviteGuid, d->inviteGuid, guid))
        emit inviteGuidChanged();
}

QString MobileConnect::expirationDate() const
{
    return d->expirationDate;
}

void MobileConnect::setExpirationDate(QString const& date)
{
    if (detail::changeNativeValue(kMobileConnectPrefix, kExpirationDate, d->expirationDate, date))
        emit inviteGuidChanged();
}

qint64 MobileConnect::expirationTimeSeconds() const
{
    QDateTime const expiration = QDateTime::fromString(d->expirationDate, Qt::ISODate);
    if (!expiration.isValid())
        return 0;
    return QDateTime::currentDateTimeUtc().secsTo(expiration.toUTC());
}

bool MobileConnect::isValid() const
{
    return !d->inviteGuid.isEmpty() && expirationTimeSeconds() > 0;
}

} // namespace core::settings

#include "moc_mobile_connect.cpp"
