#include "libcore/network/web/api/im/end_video_call_command.h"

#include "libcore/im/message.h"

#include <stdexcept>

namespace core::network::web::api::im {

namespace {

std::shared_ptr<core::im::Message> const& withCallRecord(std::shared_ptr<core::im::Message> const& message)
{
    if (!message || !std::dynamic_pointer_cast<core::im::MessageCallInfo>(
                        message->extension(core::im::IMessageExtension::CallInfo)))
        throw std::invalid_argument("The end of a video call is sent with a message that carries its record.");
    return message;
}

} // namespace

EndVideoCallCommand::EndVideoCallCommand(QString const& accessToken, std::shared_ptr<core::im::Message> const& message)
    : SendMessageCommand(accessToken, withCallRecord(message), EndVideoCall)
{}

EndVideoCallCommand::~EndVideoCallCommand() = default;

QJsonObject EndVideoCallCommand::generateRequestBody() const
{
    auto const call = std::static_pointer_cast<core::im::MessageCallInfo>(
        message()->extension(core::im::IMessageExtension::CallInfo));
    return envelope(QStringLiteral("end_video_call"),
                    QJsonObject{{QStringLiteral("channel"), message()->channel()},
                                {QStringLiteral("duration"), call->duration()},
                                {QStringLiteral("status"), core::im::callStatusToString(call->status())}});
}

} // namespace core::network::web::api::im

#include "moc_end_video_call_command.cpp"
