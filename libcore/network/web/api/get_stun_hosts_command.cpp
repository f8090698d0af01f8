#include "libcore/network/web/api/get_stun_hosts_command.h"

#include <QJsonArray>

namespace core::network::web::api {

bool isHostValid(Host const& host)
{
    return !host.host.isEmpty();
}

GetStunHostsCommand::GetStunHostsCommand(QString const& accessToken)
    : BaseCommand(GetStunHosts), m_accessToken(accessToken)
{}

QString GetStunHostsCommand::accessToken() const
{
    return m_accessToken;
}

Host GetStunHostsCommand::stunHost() const
{
    return m_stunHost;
}

Host GetStunHostsCommand::turnHost() const
{
    return m_turnHost;
}

QJsonObject GetStunHostsCommand::generateRequestBody() const
{
    return QJsonObject{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("command"), commandObject(QStringLiteral("get_stun_hosts"))}};
}

void GetStunHostsCommand::parseReplyData(QJsonValue const& data)
{
    m_stunHost = Host();
    m_turnHost = Host();
    for (QJsonValue const& entry : data.toObject().value(QStringLiteral("hosts")).toArray()) {
        QJsonObject const object = entry.toObject();
        QString const kind = object.value(QStringLiteral("type")).toString();
        Host* target = nullptr;
        if (kind.compare(QLatin1String("stun"), Qt::CaseInsensitive) == 0)
            target = &m_stunHost;
        else if (kind.compare(QLatin1String("turn"), Qt::CaseInsensitive) == 0)
            target = &m_turnHost;
        if (!target)
            continue;
        // A later entry of one kind replaces an earlier one.
        target->host = object.value(QStringLiteral("host")).toString();
        target->user = object.value(QStringLiteral("user")).toString();
        target->pwd = object.value(QStringLiteral("pwd")).toString();
    }
}

} // namespace core::network::web::api

#include "moc_get_stun_hosts_command.cpp"
