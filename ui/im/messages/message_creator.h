#pragma once

#include "ui/im/message_type.h"

#include <QObject>
#include <QSize>

#include <cstddef>
#include <memory>

namespace core::im {
class Message;
}

namespace ui::im {

class AbstractMessage;
class MessageDelegate;

// The chat's row items. Sizes are kept per message for the current viewport width, so that measuring a long
// conversation again costs a lookup; laid-out items are kept only for the rows used most recently (the rows near
// the viewport), at most maxItems of them, and made again when a row comes back. Both are emptied when the
// viewport width changes and on reset.
class MessageCreator : public QObject
{
    Q_OBJECT

public:
    static constexpr std::size_t maxItems = 256;

    explicit MessageCreator(MessageDelegate* delegate);
    ~MessageCreator() override;

    // The message's key: the address of its object.
    static quintptr keyOf(core::im::Message const* message);

    // The message's item, made and laid out for the current viewport width on first use. A null message gets a
    // null item.
    std::shared_ptr<AbstractMessage> item(std::shared_ptr<core::im::Message> const& message, MessageType type);
    // The row size for the current width: the kept one, or that of the item, which is then made.
    QSize size(std::shared_ptr<core::im::Message> const& message, MessageType type);
    // The item kept under a key, or null; makes nothing.
    std::shared_ptr<AbstractMessage> cachedItem(quintptr key) const;

    // Lays the message's kept item out again after its time changed and repaints the viewport.
    void updateTimeLabel(quintptr key, std::shared_ptr<core::im::Message> const& message);

    // Forgets every item and size.
    void clear();

    std::size_t itemCount() const;
    std::size_t sizeCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
