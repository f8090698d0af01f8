#pragma once

// What the stand-ins of the call tests are told and what they were asked: a contact of the contact list, and the
// call records the web API got.

#include "tests/support/web_api_server.h"

#include <QJsonObject>
#include <QString>

#include <vector>

namespace call_test {

// A contact of the list: name "Contact <id>", chat channel "chat-<id>".
inline QJsonObject contactOf(int id, QString const& userId, QString const& status)
{
    return {{"contact_id", id},
            {"user_id", userId},
            {"username", "user" + QString::number(id)},
            {"name", "Contact " + QString::number(id)},
            {"status", status},
            {"im", QJsonObject{{"channel", "chat-" + QString::number(id)}, {"last_message_id", "0"}}}};
}

// The bodies of the end_video_call commands the web API got, in order.
inline std::vector<QJsonObject> callRecordsOf(test_support::WebApiServer const& api)
{
    std::vector<QJsonObject> records;
    for (auto const& request : api.requests())
        if (request.command() == "end_video_call")
            records.push_back(request.json()["command"].toObject()["data"].toObject());
    return records;
}

} // namespace call_test
