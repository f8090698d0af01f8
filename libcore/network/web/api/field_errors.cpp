#include "libcore/network/web/api/field_errors.h"

#include <QJsonArray>
#include <QJsonObject>

namespace core::network::web::api {

QString firstFieldError(QJsonValue const& result, QString const& field)
{
    QJsonArray const messages = result.toObject().value(QStringLiteral("data")).toObject().value(field).toArray();
    return messages.isEmpty() ? QString() : messages.first().toString();
}

} // namespace core::network::web::api
