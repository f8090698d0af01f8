#include "ui/im/message_type.h"

#include "libcore/im/message_extension.h"

#include <QObject>

#include <mutex>

namespace ui::im {

void registerMessageTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MessageType>("ui::im::MessageType");
        qRegisterMetaType<std::shared_ptr<core::im::Message>>("pMessage");
        QMetaType::registerConverter<std::shared_ptr<core::im::Message>, QObject*>(
            [](std::shared_ptr<core::im::Message> const& message) -> QObject* { return message.get(); });
    });
}

MessageType messageTypeOf(std::shared_ptr<core::im::Message> const& message)
{
    if (!message)
        return MessageType::Text;
    core::im::MessageExtensions const& extensions = message->extensions();
    if (!extensions.isEmpty())
        return extensions.firstKey() == core::im::IMessageExtension::CallInfo ? MessageType::Call
                                                                              : MessageType::ContactCard;
    return message->idText().isEmpty() ? MessageType::Date : MessageType::Text;
}

} // namespace ui::im
