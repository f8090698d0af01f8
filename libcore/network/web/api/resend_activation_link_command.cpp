#include "libcore/network/web/api/resend_activation_link_command.h"

namespace core::network::web::api {

ResendActivationLinkCommand::ResendActivationLinkCommand(QString const& accessToken)
    : BaseCommand(ResendActivationLink), m_accessToken(accessToken)
{}

QString ResendActivationLinkCommand::accessToken() const
{
    return m_accessToken;
}

QString ResendActivationLinkCommand::errorMessage() const
{
    return m_errorMessage;
}

QJsonObject ResendActivationLinkCommand::generateRequestBody() const
{
    // The server wants a "data" member here, if an empty one.
    return QJsonObject{
        {QStringLiteral("access_token"), m_accessToken},
        {QStringLiteral("command"), commandObject(QStringLiteral("resend_email_confirmation"), QJsonObject())}};
}

void ResendActivationLinkCommand::parseReplyData(QJsonValue const& data)
{
    Q_UNUSED(data);
}

void ResendActivationLinkCommand::parseErrorData(QJsonValue const& result)
{
    m_errorMessage = result.toObject().value(QStringLiteral("message")).toString();
}

} // namespace core::network::web::api

#include "moc_resend_activation_link_command.cpp"
