#include "ui/im/messages/message_creator.h"

#include "libcore/im/message.h"
#include "ui/im/messages/abstract_message.h"
#include "ui/im/messages/call_message_view.h"
#include "ui/im/messages/date_message_view.h"
#include "ui/im/messages/message_delegate.h"
#include "ui/im/messages/text_message.h"

#include <QAbstractItemView>
#include <QDateTime>

#include <list>
#include <unordered_map>

namespace ui::im {

namespace {

// A kept row size, valid while the message lives and keeps the time it was measured with (the time label's
// width is part of the size).
struct KeptSize
{
    std::weak_ptr<core::im::Message> message;
    MessageType type = MessageType::Text;
    QDateTime time;
    QSize size;
};

// A laid-out item near the viewport, in the order of last use.
struct KeptItem
{
    std::weak_ptr<core::im::Message> message;
    MessageType type = MessageType::Text;
    std::shared_ptr<AbstractMessage> item;
    std::list<quintptr>::iterator use;
    QMetaObject::Connection timeChanged;
};

} // namespace

struct MessageCreator::Impl
{
    MessageCreator* owner = nullptr;
    MessageDelegate* delegate = nullptr;
    std::unordered_map<quintptr, KeptItem> items;
    // Most recently used first.
    std::list<quintptr> uses;
    std::unordered_map<quintptr, KeptSize> sizes;
    // The size table is swept of dead messages whenever it has grown to twice its size after the last sweep.
    std::size_t sweepAt = 1024;

    int viewportWidth() const
    {
        QAbstractItemView* const view = delegate ? delegate->view() : nullptr;
        return view ? view->viewport()->rect().width() : -1;
    }

    void drop(std::unordered_map<quintptr, KeptItem>::iterator it)
    {
        QObject::disconnect(it->second.timeChanged);
        uses.erase(it->second.use);
        items.erase(it);
    }

    std::shared_ptr<AbstractMessage> make(MessageType type) const
    {
        switch (type) {
        case MessageType::Call:
            return std::make_shared<CallMessageView>();
        case MessageType::Date:
            return std::make_shared<DateMessageView>(delegate);
        default:
            return std::make_shared<TextMessage>(delegate);
        }
    }

    void sweepSizes()
    {
        if (sizes.size() < sweepAt)
            return;
        for (auto it = sizes.begin(); it != sizes.end();)
            it = it->second.message.expired() ? sizes.erase(it) : std::next(it);
        sweepAt = std::max<std::size_t>(1024, sizes.size() * 2);
    }
};

MessageCreator::MessageCreator(MessageDelegate* delegate) : d(std::make_unique<Impl>())
{
    d->owner = this;
    d->delegate = delegate;
    d->items.max_load_factor(1.0f);
    d->sizes.max_load_factor(1.0f);
}

MessageCreator::~MessageCreator()
{
    clear();
}

quintptr MessageCreator::keyOf(core::im::Message const* message)
{
    return reinterpret_cast<quintptr>(message);
}

std::shared_ptr<AbstractMessage> MessageCreator::item(std::shared_ptr<core::im::Message> const& message,
                                                      MessageType type)
{
    if (!message)
        return {};
    quintptr const key = keyOf(message.get());
    auto found = d->items.find(key);
    if (found != d->items.end()) {
        // Another message now at the same address, or the row asks for another kind of item: make it anew.
        if (found->second.message.lock() == message && found->second.type == type) {
            d->uses.splice(d->uses.begin(), d->uses, found->second.use);
            return found->second.item;
        }
        d->drop(found);
    }

    std::shared_ptr<AbstractMessage> const made = d->make(type);
    made->updateSize(message, d->viewportWidth());
    d->sizes[key] = KeptSize{message, type, message->time(), made->size()};
    d->sweepSizes();

    d->uses.push_front(key);
    KeptItem kept;
    kept.message = message;
    kept.type = type;
    kept.item = made;
    kept.use = d->uses.begin();
    // Only a message the service has not numbered yet (one being sent) gets its time later, from the answer that
    // numbers it. Every other message keeps its time, so it is not followed: a connection leaves its sender with
    // Qt's connection tables for the rest of its life, which over a long history costs hundreds of bytes a message.
    // The kept sizes are checked against the time anyway.
    if (message->id() == 0) {
        std::weak_ptr<core::im::Message> const weak = message;
        kept.timeChanged = connect(
            message.get(), &core::im::Message::timeChanged, this,
            [this, key, weak] {
                if (std::shared_ptr<core::im::Message> const alive = weak.lock())
                    updateTimeLabel(key, alive);
            },
            Qt::DirectConnection);
    }
    d->items.emplace(key, std::move(kept));

    while (d->items.size() > maxItems)
        d->drop(d->items.find(d->uses.back()));
    return made;
}

QSize MessageCreator::size(std::shared_ptr<core::im::Message> const& message, MessageType type)
{
    if (!message)
        return {};
    auto const found = d->sizes.find(keyOf(message.get()));
    if (found != d->sizes.end() && found->second.type == type && found->second.time == message->time() &&
        found->second.message.lock() == message)
        return found->second.size;
    std::shared_ptr<AbstractMessage> const made = item(message, type);
    return made->size();
}

std::shared_ptr<AbstractMessage> MessageCreator::cachedItem(quintptr key) const
{
    auto const found = d->items.find(key);
    return found == d->items.end() ? nullptr : found->second.item;
}

void MessageCreator::updateTimeLabel(quintptr key, std::shared_ptr<core::im::Message> const& message)
{
    auto const found = d->items.find(key);
    if (found == d->items.end() || found->second.message.lock() != message)
        return;
    found->second.item->updateSize(message, d->viewportWidth());
    d->sizes[key] = KeptSize{message, found->second.type, message->time(), found->second.item->size()};
    if (d->delegate)
        d->delegate->updateViewport();
}

void MessageCreator::clear()
{
    for (auto& [key, kept] : d->items)
        QObject::disconnect(kept.timeChanged);
    d->items.clear();
    d->uses.clear();
    d->sizes.clear();
    d->sweepAt = 1024;
    // The selection's ranges belong to the layouts just dropped.
    TextMessage::clearSelection();
}

std::size_t MessageCreator::itemCount() const
{
    return d->items.size();
}

std::size_t MessageCreator::sizeCount() const
{
    return d->sizes.size();
}

} // namespace ui::im

#include "moc_message_creator.cpp"
