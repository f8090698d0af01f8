#pragma once

// How the messaging commands read the fields of the server's answers. Internal to the commands.

#include "libcore/im/contact.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>

namespace core::network::web::api::im::answer {

// ISO 8601 text as a time in UTC; text without an offset is taken as UTC. Anything else gives an invalid time.
QDateTime utcTime(QJsonValue const& value);

// An unsigned id sent as decimal text or as a JSON number (a whole, non-negative one); 0 for anything else.
quint64 unsignedId(QJsonValue const& value);

// A count sent as decimal text; -1 for anything else, a JSON number included.
int countFromText(QJsonValue const& value);

// A contact object of the contact list or the own contact. Its "im"."last_message_id" comes back through
// lastMessageId (0: none). An unknown status word gives -1.
std::shared_ptr<core::im::Contact> listContact(QJsonObject const& object, quint64* lastMessageId);

} // namespace core::network::web::api::im::answer
