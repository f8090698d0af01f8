#pragma once

#include "libcore/im/message.h"

#include <QMetaType>

#include <memory>

namespace ui::im {

// What a row of the chat shows. The chat model gives it in Qt::UserRole beside the row's message, which travels in
// Qt::DisplayRole as std::shared_ptr<core::im::Message> under the name "pMessage".
enum class MessageType : int
{
    Text = 0,        // a message without extensions
    Date = 1,        // a date separator row
    Call = 2,        // a message whose first extension is a call record
    ContactCard = 3, // a message whose first extension is of another kind
};

// Registers MessageType as "ui::im::MessageType" and the message pointer as "pMessage", with a conversion of the
// pointer to QObject*. Safe to call any number of times; the chat's model and delegate call it before use.
void registerMessageTypes();

// The type a row's message asks for: Call or ContactCard by its extension of the smallest type, else Date for a
// message without an id text (a separator made by the model), else Text. A null message is Text.
MessageType messageTypeOf(std::shared_ptr<core::im::Message> const& message);

} // namespace ui::im

Q_DECLARE_METATYPE(ui::im::MessageType)
