/*
 * Keeps the loaded messages of the conversations in memory, in front of the history database, and
 * builds the messages the user sends. Signals of the core lead to the Impl handlers, which sort
 * fetched pages by id and put new messages at the back of a channel's cache and older pages at the
 * front. The handlers and the public methods work on the same caches, owner id and set of
 * completed channels. The owner id decides whose history is written, so the sign-in handler has to
 * run before messages can be stored. MessageFactory shares nothing with the cache.
 */
#include "libcore/im/message_storage.h"

#include "libcore/im/contact.h"
#include "libcore/im/message_core.h"
#include "libcore/im/message_database.h"

#include <QDateTime>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <climits>

namespace core::im {

namespace {

// A page in id order, oldest first, whatever order the server delivered it in: the cache's first message must be
// its oldest and its last the conversation's latest.
MessageList inIdOrder(MessageList messages)
{
    // Stable, so messages with equal ids keep the order of delivery. The comparison reads through
    // both pointers, so the list must not hold a null.
    std::stable_sort(
        messages.begin(), messages.end(),
        [](std::shared_ptr<Message> const& a, std::shared_ptr<Message> const& b) { return a->id() < b->id(); });
    return messages;
}

} // namespace

// A QObject so that it can be the context of the connections to the core: when it is destroyed, Qt
// drops them and no handler runs on a dead object.
class MessageStorage::Impl : public QObject
{
public:
    // The loaded stretch of one conversation. oldestId is where requestMessagesForContact
    // continues, so whatever puts a message at the front has to move it as well.
    struct ChannelCache
    {
        unsigned long long oldestId = 0;
        unsigned long long newestId = 0;
        MessageList messages;
    };

    Impl(MessageStorage* owner, IMessageCore* core) : storage(owner), core(core) {}

    // Puts the message at the back without sorting or looking for a duplicate, so callers hand
    // messages over oldest first. The channel's first message creates the cache with both border
    // ids equal to its own.
    void append(std::shared_ptr<Message> const& message)
    {
        auto found = caches.find(message->channel());
        if (found == caches.end()) {
            found = caches.insert(message->channel(), ChannelCache{message->id(), message->id(), {}});
        }
        found->messages.append(message);
        found->newestId = message->id();
    }

    // Puts the message at the front, so a page is handed over newest first. With no cache and a
    // page 5, 6, 7 the call for 7 sets both borders to 7, those for 6 and 5 lower oldestId to 5,
    // and the list reads 5, 6, 7.
    void prepend(std::shared_ptr<Message> const& message)
    {
        auto found = caches.find(message->channel());
        if (found == caches.end()) {
            found = caches.insert(message->channel(), ChannelCache{message->id(), message->id(), {}});
        }
        found->messages.prepend(message);
        found->oldestId = message->id();
    }

    QStringList listedChannels() const
    {
        QStringList channels;
        for (int const id : core->getContactIds()) {
            std::shared_ptr<Contact> const contact = core->getContact(id);
            if (contact && !contact->channel().isEmpty())
                channels << contact->channel();
        }
        return channels;
    }

    void onCoreMyContactChanged(std::shared_ptr<Contact> const& contact);
    void onCoreMessageReceived(QString const& channel, std::shared_ptr<Message> const& message);
    void onCoreGotNewMessages(bool success, QString const& channel, MessageList const& messages);
    void onCoreGotMessagesHistory(bool success, QString const& channel, MessageList const& messages, bool end);
    void onMessageSent(bool success, std::shared_ptr<Message> const& message);

    MessageStorage* storage;
    IMessageCore* core;
    MessageDatabase database;
    // What getLastMessagesForChannelFast refers to for an unknown channel; it returns a reference,
    // so the list has to live as long as the storage.
    MessageList const empty;
    QString ownerId;
    QMap<QString, ChannelCache> caches;
    QSet<QString> complete;
};

MessageStorage::MessageStorage(IMessageCore* core) : d(std::make_unique<Impl>(this, core))
{
    Impl* impl = d.get();
    connect(core, &ISignalInterface::myContactChanged, impl,
            [impl](std::shared_ptr<Contact> const& contact) { impl->onCoreMyContactChanged(contact); });
    connect(core, &ISignalInterface::messageReceived, impl,
            [impl](QString const& channel, std::shared_ptr<Message> const& message) {
                impl->onCoreMessageReceived(channel, message);
            });
    connect(core, &ISignalInterface::messagesNewGot, impl,
            [impl](bool success, QString const& channel, MessageList const& messages, int, int) {
                impl->onCoreGotNewMessages(success, channel, messages);
            });
    connect(core, &ISignalInterface::messagesHistoryGot, impl,
            [impl](bool success, QString const& channel, MessageList const& messages, bool end) {
                impl->onCoreGotMessagesHistory(success, channel, messages, end);
            });
    connect(core, &ISignalInterface::messageSent, impl,
            [impl](bool success, std::shared_ptr<Message> const& message) { impl->onMessageSent(success, message); });
    // The user may already be signed in when the storage is made, and then no signal would tell;
    // the current contact is therefore handled as if it had just changed.
    impl->onCoreMyContactChanged(core->myContact().contact());
}

MessageStorage::~MessageStorage() = default;

void MessageStorage::Impl::onCoreMyContactChanged(std::shared_ptr<Contact> const& contact)
{
    caches.clear();
    complete.clear();
    if (!contact || contact->id() == -1) {
        if (!ownerId.isEmpty()) {
            // A copy, because ownerId is emptied first and the clean-up still needs to know whose
            // history to trim.
            QString const previous = ownerId;
            ownerId.clear();
            // The conversations with contacts no longer listed go; the listed ones stay for the next sign-in.
            database.cleanHistory(previous, listedChannels());
        }
        return;
    }
    if (contact->userId() == ownerId)
        return;
    ownerId = contact->userId();
    QMap<int, unsigned long long> const serverIds = core->getLastContactMessageIds();
    for (int const id : core->getContactIds()) {
        std::shared_ptr<Contact> const listed = core->getContact(id);
        if (!listed || listed->channel().isEmpty())
            continue;
        QString const channel = listed->channel();
        unsigned long long newest = 0;
        unsigned long long oldest = 0;
        if (database.getBorderMessageIdsForChannel(ownerId, channel, &newest, &oldest)) {
            MessageList const page =
                database.select(ownerId, channel, MessageDatabase::kFirstPage, MessageDatabase::kFirstPageSize);
            // Only one page is loaded at sign-in; older ones follow on request. Its first and last
            // ids become the borders, which relies on select returning the page oldest first.
            if (!page.isEmpty()) {
                caches.insert(channel, ChannelCache{page.first()->id(), page.last()->id(), page});
                emit storage->unreadCountChanged(channel, storage->countUnreadMessages(channel));
            }
        }
        // Only a gap is fetched: with 40 stored and 45 on the server the call passes 40, with 45
        // stored nothing is asked. newest starts at 0, so a channel without history is fetched for
        // any server id above that. A contact the map does not hold is skipped.
        auto const server = serverIds.constFind(id);
        if (server != serverIds.constEnd() && newest < server.value())
            core->getNewMessages(channel, newest);
    }
}

void MessageStorage::Impl::onCoreMessageReceived(QString const& channel, std::shared_ptr<Message> const& message)
{
    if (!message)
        return;
    if (message->extension(IMessageExtension::CallInfo)) {
        // A call record is never unread, and the server hears that it was seen.
        message->setRead(true);
        // Read is set before this call, so the unread count it reports is already 0.
        // markMessageRead has to find the message in the cache, so it comes after.
        storage->addMessage(message);
        storage->markMessageRead(channel, message->id());
    } else {
        storage->addMessage(message);
    }
    emit storage->messageReceived(channel, message);
}

void MessageStorage::Impl::onCoreGotNewMessages(bool success, QString const&, MessageList const& messages)
{
    if (!success)
        return;
    for (std::shared_ptr<Message> const& message : inIdOrder(messages)) {
        message->setOutgoing(message->senderUserId() == ownerId);
        storage->addMessage(message);
    }
}

void MessageStorage::Impl::onCoreGotMessagesHistory(bool success, QString const& channel, MessageList const& messages,
                                                    bool end)
{
    if (!success)
        return;
    // Noted before the response goes out, so a listener that asks for the next page straight away
    // gets the empty answer instead of another fetch.
    if (end)
        complete.insert(channel);
    MessageList const page = inIdOrder(messages);
    for (auto message = page.crbegin(); message != page.crend(); ++message) {
        (*message)->setOutgoing((*message)->senderUserId() == ownerId);
        prepend(*message);
        if (!ownerId.isEmpty())
            database.insert(ownerId, *message);
    }
    emit storage->messagesResponse(channel, page);
}

void MessageStorage::Impl::onMessageSent(bool success, std::shared_ptr<Message> const& message)
{
    if (success && message)
        storage->addMessage(message);
}

void MessageStorage::addMessage(std::shared_ptr<Message> const& message)
{
    if (!message)
        return;
    QString const channel = message->channel();
    // The cache comes first: listeners of the signals below can read the last message and the
    // unread count from it.
    d->append(message);
    emit lastMessageChanged(channel);
    // Nobody signed in owns no history: such a message lives in memory only.
    if (!d->ownerId.isEmpty())
        d->database.insert(d->ownerId, message);
    emit unreadCountChanged(channel, countUnreadMessages(channel));
}

bool MessageStorage::requestMessagesForContact(QString const& channel)
{
    if (d->complete.contains(channel)) {
        emit messagesResponse(channel, {});
        return false;
    }
    auto const cache = d->caches.constFind(channel);
    unsigned long long const before = cache != d->caches.constEnd() ? cache->oldestId : MessageDatabase::kFirstPage;
    MessageList const page = d->database.select(d->ownerId, channel, before, MessageDatabase::kFirstPageSize);
    if (page.isEmpty()) {
        d->core->getHistory(channel, before);
        return true;
    }
    for (auto message = page.crbegin(); message != page.crend(); ++message)
        d->prepend(*message);
    emit messagesResponse(channel, page);
    return true;
}

// The reference points into the cache, so it must not be kept across calls that add messages,
// clear the history or change the user.
MessageList const& MessageStorage::getLastMessagesForChannelFast(QString const& channel) const
{
    auto const cache = d->caches.constFind(channel);
    return cache != d->caches.constEnd() ? cache->messages : d->empty;
}

std::shared_ptr<Message> MessageStorage::getLastMessage(QString const& channel) const
{
    if (d->ownerId.isEmpty())
        return {};
    auto const cache = d->caches.constFind(channel);
    if (cache == d->caches.constEnd() || cache->messages.isEmpty())
        return {};
    return cache->messages.last();
}

// Walks back from the latest message and stops at the first read one. For read, unread, read,
// unread, unread the result is 2: the unread message before the second read one does not count.
int MessageStorage::countUnreadMessages(QString const& channel) const
{
    auto const cache = d->caches.constFind(channel);
    if (cache == d->caches.constEnd())
        return 0;
    int count = 0;
    for (auto message = cache->messages.crbegin(); message != cache->messages.crend(); ++message) {
        if ((*message)->isRead())
            break;
        ++count;
    }
    return count;
}

bool MessageStorage::hasUnreadMessages() const
{
    // Looking at the last message is enough: countUnreadMessages gives more than 0 exactly when
    // that one is unread.
    for (Impl::ChannelCache const& cache : d->caches) {
        if (!cache.messages.isEmpty() && !cache.messages.last()->isRead())
            return true;
    }
    return false;
}

void MessageStorage::markMessageRead(QString const& channel, unsigned long long messageId)
{
    auto const cache = d->caches.find(channel);
    if (cache == d->caches.end())
        return;
    // With 3, 4, 5 loaded and 4 given, 5 is skipped and stays as it is, then 4 and 3 are marked
    // and stored. The messages are shared, so other holders see the change too.
    bool found = false;
    for (auto message = cache->messages.rbegin(); message != cache->messages.rend(); ++message) {
        if (!found && (*message)->id() != messageId)
            continue;
        found = true;
        (*message)->setRead(true);
        if (!d->ownerId.isEmpty())
            d->database.update(d->ownerId, *message);
    }
    if (!found)
        return;
    d->core->messageRead(channel, messageId);
    emit unreadCountChanged(channel, countUnreadMessages(channel));
}

void MessageStorage::clearHistory(QString const& channel)
{
    d->caches.remove(channel);
    d->database.dropHistory(d->ownerId, channel);
    emit lastMessageChanged(channel);
    emit unreadCountChanged(channel, 0);
}

MessageFactory::MessageFactory(IMessageCore const* core) : m_core(core) {}

std::shared_ptr<Message> MessageFactory::createOutgoingTextMessage(QString const& text, QString const& channel) const
{
    auto message = std::make_shared<Message>();
    message->setText(text);
    message->setChannel(channel);
    message->setTime(QDateTime::currentDateTimeUtc());
    // Own messages start out read, so they do not count as unread. As the latest message, one also
    // ends the unread run before it: unread, unread, own counts 0.
    message->setRead(true);
    message->setOutgoing(true);
    message->setId(quint64{0});
    message->setStatus(Message::New);
    std::shared_ptr<Contact> const own = m_core ? m_core->myContact().contact() : nullptr;
    message->setSenderContact(own);
    message->setSenderUserId(own ? own->userId() : QString());
    return message;
}

MessageList MessageFactory::createOutgoingTextMessages(QString const& text, QString const& channel) const
{
    MessageList messages;
    int position = 0;
    while (position < text.size()) {
        int length = std::min(kPieceLength, text.size() - position);
        int const end = position + length;
        if (end < text.size() && !text.at(end).isSpace() && !text.at(end - 1).isSpace()) {
            // A cut inside a word moves back to just after the last white space of the piece, so that the word
            // goes whole into the next piece instead of being split (and its halves glued to their neighbours
            // once each piece is trimmed). A piece without white space is cut where it is full.
            int space = end - 1;
            while (space > position && !text.at(space).isSpace())
                --space;
            // With position 0 and the last space at 1000, length becomes 1001: the space is
            // trimmed off the end of this piece and the next one starts at 1001.
            if (text.at(space).isSpace())
                length = space + 1 - position;
            // Both halves of a character outside the basic plane go into the same piece.
            else if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
                --length;
        }
        QString const piece = text.mid(position, length).trimmed();
        if (!piece.isEmpty())
            messages << createOutgoingTextMessage(piece, channel);
        // Advances by the untrimmed length, also past a blank piece. length is at least 1 in each
        // branch, so the loop ends.
        position += length;
    }
    return messages;
}

std::shared_ptr<Message> MessageFactory::createVideoCallEndedMessage(MessageCallInfo::Status status,
                                                                     unsigned int duration,
                                                                     QString const& channel) const
{
    QString text;
    switch (status) {
    case MessageCallInfo::Ended:
        text = QStringLiteral("Outgoing call");
        break;
    case MessageCallInfo::Rejected:
        text = QStringLiteral("Declined call");
        break;
    case MessageCallInfo::NoReply:
        text = QStringLiteral("No answer");
        break;
    default:
        break;
    }
    std::shared_ptr<Message> message = createOutgoingTextMessage(text, channel);
    // A duration above INT_MAX could turn negative in a plain cast, so it is capped: 3000000000
    // seconds become 2147483647.
    int const seconds = duration > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(duration);
    message->setExtension(std::make_shared<MessageCallInfo>(seconds, status));
    return message;
}

std::shared_ptr<Message> MessageFactory::createOutgoingContactCardMessage(QString const& channel, QString const& name,
                                                                          QString const& username,
                                                                          QString const& email) const
{
    QString const second = username.isEmpty() ? email : username;
    QString text;
    // The two-argument arg fills both places in one pass, so a name that itself contains %2 is not
    // replaced again. With only one part present the brackets go; with neither the text is empty.
    if (!name.isEmpty() && !second.isEmpty())
        text = QStringLiteral("%1 (%2)").arg(name, second);
    else
        text = name.isEmpty() ? second : name;
    std::shared_ptr<Message> message = createOutgoingTextMessage(text, channel);
    message->setExtension(std::make_shared<MessageContactCard>(name, username, email));
    return message;
}

} // namespace core::im

#include "moc_message_core.cpp"
#include "moc_message_storage.cpp"
#include "moc_signal_interface.cpp"
