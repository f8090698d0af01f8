#pragma once

#include "libcore/log/log_wrapper.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <stdexcept>

// What the streaming-service commands share: their envelope and the reading of their answers' lists.
namespace core::network::web::api::streaming {

// {"access_token": "", "command": command}: these commands act with the service token inside "data", not with
// the user's access token.
inline QJsonObject requestBody(QJsonObject const& command)
{
    return QJsonObject{{QStringLiteral("access_token"), QString()}, {QStringLiteral("command"), command}};
}

// The web word that word() gives, or an empty word, logged, for a number outside its table (a value cast from
// outside the enumeration): the service then refuses the request instead of the command guessing what was meant.
template <typename Word> QString webWord(Word&& word)
{
    try {
        return word();
    } catch (std::logic_error const& e) {
        VZ_LOG(P7::Error, vz::log::Channel::WebApi) << e.what();
        return QLatin1String("");
    }
}

// The objects {key: ..., value: ...} of an array as a map key -> value; a later element with a key already seen
// replaces the earlier one.
inline QMap<QString, QString> readMap(QJsonValue const& array, QString const& key, QString const& value)
{
    QMap<QString, QString> map;
    for (QJsonValue const& element : array.toArray()) {
        QJsonObject const object = element.toObject();
        map.insert(object.value(key).toString(), object.value(value).toString());
    }
    return map;
}

} // namespace core::network::web::api::streaming
