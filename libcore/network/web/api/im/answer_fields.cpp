#include "libcore/network/web/api/im/answer_fields.h"

#include <cmath>

namespace core::network::web::api::im::answer {

QDateTime utcTime(QJsonValue const& value)
{
    if (!value.isString())
        return QDateTime();
    QString text = value.toString().trimmed();
    // The date and the time are sometimes parted by a space rather than the "T".
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return QDateTime();
    // Without an offset Qt reads local time; the server's times without one are UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toUTC();
}

quint64 unsignedId(QJsonValue const& value)
{
    if (value.isString()) {
        bool ok = false;
        quint64 const id = value.toString().toULongLong(&ok, 10);
        return ok ? id : 0;
    }
    if (value.isDouble()) {
        double const number = value.toDouble();
        // Past 2^64 or below 0 there is no id to take; a fraction is no id either.
        if (number >= 0 && number < 18446744073709551616.0 && std::floor(number) == number)
            return quint64(number);
    }
    return 0;
}

int countFromText(QJsonValue const& value)
{
    if (!value.isString())
        return -1;
    bool ok = false;
    int const count = value.toString().toInt(&ok, 10);
    return ok ? count : -1;
}

std::shared_ptr<core::im::Contact> listContact(QJsonObject const& object, quint64* lastMessageId)
{
    auto contact = std::make_shared<core::im::Contact>();
    contact->setId(object.value(QStringLiteral("contact_id")).toInt(-1));
    contact->setName(object.value(QStringLiteral("name")).toString());
    contact->setEmail(object.value(QStringLiteral("email")).toString());
    contact->setUsername(object.value(QStringLiteral("username")).toString());
    contact->setStatus(core::im::contactStatusFromString(object.value(QStringLiteral("status")).toString(),
                                                         core::im::ContactStatus(-1)));
    contact->setUserId(object.value(QStringLiteral("user_id")).toString());
    contact->setCreationTime(utcTime(object.value(QStringLiteral("creation_time"))));
    QJsonObject const im = object.value(QStringLiteral("im")).toObject();
    contact->setChannel(im.value(QStringLiteral("channel")).toString());
    if (lastMessageId)
        *lastMessageId = unsignedId(im.value(QStringLiteral("last_message_id")));
    return contact;
}

} // namespace core::network::web::api::im::answer
