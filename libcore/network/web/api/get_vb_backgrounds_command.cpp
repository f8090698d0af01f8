#include "libcore/network/web/api/get_vb_backgrounds_command.h"

#include <QJsonArray>

namespace core::network::web::api {

GetVBBackgroundsCommand::GetVBBackgroundsCommand(QString const& accessToken)
    : BaseCommand(GetVBBackgrounds), m_accessToken(accessToken)
{}

QString GetVBBackgroundsCommand::accessToken() const
{
    return m_accessToken;
}

QList<BackgroundDesc> GetVBBackgroundsCommand::backgroundDescs() const
{
    return m_backgroundDescs;
}

QJsonObject GetVBBackgroundsCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_vb_backgrounds"))}};
}

void GetVBBackgroundsCommand::parseReplyData(QJsonValue const& data)
{
    m_backgroundDescs.clear();
    if (!data.isArray())
        return;
    for (QJsonValue const& entry : data.toArray()) {
        if (!entry.isObject())
            continue;
        QJsonObject const object = entry.toObject();
        m_backgroundDescs.append(
            {object.value(QStringLiteral("hash")).toString(), object.value(QStringLiteral("name")).toString(),
             object.value(QStringLiteral("thumbnail_url")).toString(), object.value(QStringLiteral("url")).toString(),
             object.value(QStringLiteral("type")).toString()});
    }
}

} // namespace core::network::web::api

#include "moc_get_vb_backgrounds_command.cpp"
