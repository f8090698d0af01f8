#pragma once

#include <QJsonValue>
#include <QString>

namespace core::network::web::api {

// The server's first complaint about one field of a refused form: "result"."data".<field>[0] as text; empty when
// the member is missing, not an array, or empty.
QString firstFieldError(QJsonValue const& result, QString const& field);

} // namespace core::network::web::api
