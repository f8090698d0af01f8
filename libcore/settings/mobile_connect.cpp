#include "libcore/settings/mobile_connect.h"

#include "libcore/settings/detail/value_writes.h"

#include <QDateTime>

namespace core::settings {

namespace {

QString const kPrefix = QStringLiteral("/core/settings/mobile_connect/");
QString const kInviteGuid = QStringLiteral("invite_guid");
QString const kExpirationDate = QStringLiteral("expiration_date");

// The boolean true read as a text: a missing invite reads as "true", which is no date-time and so never valid.
QString read(QString const& key)
{
    return detail::readNativeValue(kPrefix, key, true).toString();
}

} // namespace

struct MobileConnect::Impl : public QObject
{
    explicit Impl(MobileConnect* owner) : q(owner), inviteGuid(read(kInviteGuid)), expirationDate(read(kExpirationDate))
    {}

    // Case matters: guids and dates are compared as the exact texts.
    void change(QString& member, QString const& key, QString const& value)
    {
        if (member == value)
            return;
        if (!detail::writeNativeValue(kPrefix, key, value))
            return;
        member = value;
        emit q->inviteGuidChanged();
    }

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
    d->change(d->inviteGuid, kInviteGuid, guid);
}

QString MobileConnect::expirationDate() const
{
    return d->expirationDate;
}

void MobileConnect::setExpirationDate(QString const& date)
{
    d->change(d->expirationDate, kExpirationDate, date);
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
