#include "libcore/network/web/api/im/share_contact_command.h"

#include "libcore/im/message.h"

namespace core::network::web::api::im {

ShareContactCommand::ShareContactCommand(QString const& accessToken, int contactId,
                                         std::shared_ptr<core::im::Message> const& message)
    : SendMessageCommand(accessToken, message, ShareContact), m_contactId(contactId)
{}

ShareContactCommand::~ShareContactCommand() = default;

QJsonObject ShareContactCommand::generateRequestBody() const
{
    return envelope(QStringLiteral("share_contact"), QJsonObject{{QStringLiteral("channel"), message()->channel()},
                                                                 {QStringLiteral("contact_id"), m_contactId}});
}

} // namespace core::network::web::api::im

#include "moc_share_contact_command.cpp"
