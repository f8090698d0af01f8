/*
 * Keeps the signed-in user's contacts, own contact, online states and channels in step with the
 * service, and sends and receives chat messages. Requests go as commands to the web API client and
 * are answered through their finished signal; pushed messages arrive over the messaging socket as
 * JSON and are dispatched by their command word. Core's methods hand over to Impl, which holds the
 * shared state and emits Core's signals. Contact list answers, finished contact operations and a
 * sign-out all change the same contact map, so its content can differ from one signal to the next.
 */
#include "libcore/im/core.h"

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/im/message_extension.h"
#include "libcore/im/message_storage.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/im/action_message_command.h"
#include "libcore/network/web/api/im/contactlist_common_command.h"
#include "libcore/network/web/api/im/end_video_call_command.h"
#include "libcore/network/web/api/im/get_contactlist_command.h"
#include "libcore/network/web/api/im/messages_get_command.h"
#include "libcore/network/web/api/im/send_message_command.h"
#include "libcore/network/webSocket/client.h"
#include "libcore/network/webSocket/i_channel_client.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <list>

namespace core::im {

namespace api = core::network::web::api;
namespace ws = core::network::web_socket;

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::WebApi;

// A word or reason from the service goes into the log cut to this many characters.
constexpr int kLoggedWordLength = 64;

// A text of exactly 64 characters stays whole; one of 70 becomes its first 64 plus "...", 67 in
// total.
QString logged(QString const& word)
{
    return word.size() <= kLoggedWordLength ? word : word.left(kLoggedWordLength) + QStringLiteral("...");
}

// Maps the word a command carries to the value reported in operationFinished and operationError.
// The match is case-sensitive, and a word outside the table gives None.
ContactOperation operationOf(QString const& word)
{
    static QHash<QString, ContactOperation> const words = {
        {QStringLiteral("add"), ContactOperation::Add},         {QStringLiteral("approve"), ContactOperation::Approve},
        {QStringLiteral("ban"), ContactOperation::Ban},         {QStringLiteral("change"), ContactOperation::Change},
        {QStringLiteral("decline"), ContactOperation::Decline}, {QStringLiteral("delete"), ContactOperation::Delete},
        {QStringLiteral("unban"), ContactOperation::Unban},
    };
    return words.value(word, ContactOperation::None);
}

// Compares what a contact list can change. The online state is left out because it comes from the
// socket, and the id because onContactList() has already paired the entries by it.
bool sameContact(Contact const& a, Contact const& b)
{
    return a.userId() == b.userId() && a.email() == b.email() && a.username() == b.username() && a.name() == b.name() &&
           a.status() == b.status() && a.channel() == b.channel() && a.creationTime() == b.creationTime();
}

// Whether an id text is a message id the history can keep: a decimal number from 1 to 2^64 - 1, digits only.
bool isStorableMessageId(QString const& text)
{
    // 2^64 - 1 is 18446744073709551615, which has 20 digits, so a longer text is refused before it
    // is parsed, even if it only has leading zeros.
    if (text.isEmpty() || text.size() > 20)
        return false;
    // The digits are checked by hand because toULongLong() is more lenient and also takes a text
    // with spaces around the number.
    for (QChar const c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    quint64 const id = text.toULongLong(&ok, 10);
    // Twenty digits can still be too many: 99999999999999999999 overflows and clears ok. "0"
    // parses but is not a message id.
    return ok && id != 0;
}

// The user ids last reported online, the most recently reported last; past the limit the oldest report is
// forgotten, so that a flood of reports for strangers holds a bounded amount of memory.
class OnlineUserIds
{
public:
    explicit OnlineUserIds(int limit) : m_limit(limit) {}

    bool contains(QString const& userId) const { return m_index.contains(userId); }
    int size() const { return m_index.size(); }

    void add(QString const& userId)
    {
        auto const found = m_index.constFind(userId);
        if (found != m_index.constEnd()) {
            // splice() moves the node without copying it, and list iterators survive the move, so
            // the iterator stored in the index stays right.
            m_order.splice(m_order.end(), m_order, found.value());
            return;
        }
        // A new id goes to the end of the list, and the index remembers its node, so that a later
        // report or removal needs no search through the list.
        m_index.insert(userId, m_order.insert(m_order.end(), userId));
        while (m_index.size() > m_limit) {
            // The index entry goes first, while the front node still holds the text that names it.
            // With a limit of 2, the reports A, B, A, C leave A and C: the second A moved it
            // behind B, so B is the oldest when C arrives.
            m_index.remove(m_order.front());
            m_order.pop_front();
        }
    }
    void remove(QString const& userId)
    {
        auto const found = m_index.find(userId);
        if (found == m_index.end())
            return;
        // The list and the index must hold the same ids, so both entries go together; the node is
        // erased while the index still knows where it is.
        m_order.erase(found.value());
        m_index.erase(found);
    }
    void clear()
    {
        m_index.clear();
        m_order.clear();
    }

private:
    int const m_limit;
    std::list<QString> m_order;
    QHash<QString, std::list<QString>::iterator> m_index;
};

} // namespace

// The state and the handlers behind Core. It is a QObject so that it can be the context of the
// connections to the clients and commands: when it is destroyed, these are cut and no handler runs
// on a dead object.
class Core::Impl : public QObject
{
public:
    Impl(Core* core, api::Client* apiClient, ws::Client* socketClient) : q(core), api(apiClient), socket(socketClient)
    {}

    // Asked of the client each time rather than kept: the messaging socket hears of a sign-out before the core
    // does (it was connected to the client first), and the loss of the socket that the sign-out causes must find
    // the core signed out already.
    bool signedIn() const { return api->status() == api::Client::Authorized; }

    // True when the client took the command; a refused command is deleted here.
    bool push(api::BaseCommand* command)
    {
        if (api->pushCommand(command))
            return true;
        // After this the command no longer exists, so a caller that gets false must not touch it,
        // and its finished handler will not run.
        VZ_LOG(P7::Warning, kModule) << "The web API client refused a messaging command";
        delete command;
        return false;
    }

    // Signals only a real change. The value starts at -1, so the first report is announced even
    // when it is 0.
    void setStatus(int value)
    {
        if (status == value)
            return;
        status = value;
        emit q->statusChanged();
    }

    // Only ever sets the contact online. Turning it offline is left to onContactStatus(), or to
    // updateFrom() with an entry that is not online. A contact without a user id is passed over,
    // as the online reports could not be matched to it.
    void applyOnline(Contact& contact) const
    {
        if (!contact.userId().isEmpty() && online.contains(contact.userId()))
            contact.setOnline(true);
    }

    void clearHistory(QString const& channel)
    {
        // The storage does not exist until the constructor's last step, and a contact may have no
        // channel; in both cases there is no history to clear.
        if (storage && !channel.isEmpty())
            storage->clearHistory(channel);
    }

    // A contact that left the list keeps its object; whoever holds it sees the status 6.
    static void markRemoved(Contact& contact)
    {
        if (contact.status() != ContactRemoved)
            contact.setStatus(ContactRemoved);
    }

    // Wraps the data in the envelope the socket messages use: joining channel "c1" sends
    // {"command":"channel_join","data":{"channel":"c1"}} on one line.
    void sendSocket(QString const& word, QJsonObject const& data)
    {
        QJsonObject const message{{QStringLiteral("command"), word}, {QStringLiteral("data"), data}};
        socket->sendMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

    // Gives null for a channel without a registered client; callers test for it and then fall back
    // to a signal or do nothing.
    ws::IChannelClient* clientOf(QString const& channel) const { return channels.value(channel, nullptr); }

    void onApiStatusChanged();
    void onSocketStatusChanged(ws::Status socketStatus);
    void onSocketMessageReceived(QString const& text);

    void requestContactList();
    void onContactList(api::im::GetContactlistCommand* command);
    void updateMyContact(MyContact const& record);
    void contactOperation(QString const& word, int contactId, QString const& username, QString const& name,
                          QString const& email);
    void onContactOperation(api::im::ContactlistCommonCommand* command);
    void localUpdate(api::im::ContactlistCommonCommand* command, ContactOperation operation);
    void getMessages(QString const& channelId, bool isNew, unsigned long long messageId);

    void onChannelMessage(QJsonObject const& object);
    void onChannelJoin(QJsonObject const& object);
    void onChannelLeave(QJsonObject const& object);
    void onChannelLeft(QJsonObject const& object);
    void onChannelJoined(QJsonObject const& object);
    void onVideoCallInvitation(QJsonObject const& object);
    void onContactStatus(QJsonObject const& object);
    std::shared_ptr<Message> messageFrom(QJsonObject const& data) const;

    Core* const q;
    // Shares its name with the namespace alias. This works because a name in front of "::" is
    // looked up among namespaces and types only, so api::Client still means the namespace.
    api::Client* const api;
    ws::Client* const socket;
    std::unique_ptr<MessageStorage> storage;
    // 1 while the socket is ready, 0 after it is lost or the user signed out, -1 until the first
    // report.
    int status = -1;
    // The socket state at the last report handled while signed in; it lets onSocketStatusChanged()
    // tell a loss from a repeated "not ready".
    bool socketWasReady = false;
    MyContact me;
    // Keyed by contact id. The contacts are shared with callers, so an entry taken out of the map
    // lives on while somebody holds it.
    QMap<int, std::shared_ptr<Contact>> contacts;
    // Also keeps ids that match no listed contact, so that a contact that is listed later can be
    // shown online at once.
    OnlineUserIds online{kOnlineUserIdLimit};
    QMap<int, unsigned long long> lastMessageIds;
    // Borrowed pointers, one client per channel. Only leaveChannel() takes an entry out; a refused
    // join or a lost socket leaves it in place.
    QMap<QString, ws::IChannelClient*> channels;
    // The list revision last taken over, from a refresh or from an added or changed contact; a
    // refresh that brings the same number is ignored.
    int revision = -1;
};

Core::Core(api::Client* apiClient, ws::Client* socketClient) : d(std::make_unique<Impl>(this, apiClient, socketClient))
{
    // The types must be known by name before a signal that carries them crosses a queued
    // connection. Registering a type again is harmless.
    registerContactMetaTypes();
    registerMessageMetaTypes();
    qRegisterMetaType<ContactEvent>("core::im::ContactEvent");
    qRegisterMetaType<ContactOperation>("core::im::ContactOperation");

    Impl* impl = d.get();
    // Impl is the context object of these connections, so they end with it even though both
    // clients may live longer than the core.
    connect(apiClient, &api::Client::statusChanged, impl, [impl] { impl->onApiStatusChanged(); });
    connect(socketClient, &ws::Client::statusChanged, impl,
            [impl](ws::Status socketStatus) { impl->onSocketStatusChanged(socketStatus); });
    connect(socketClient, &ws::Client::messageReceived, impl,
            [impl](QString const& text) { impl->onSocketMessageReceived(text); });
    // A client that was authorized before the core existed has already sent its status change, so
    // the first list is requested here.
    if (apiClient->status() == api::Client::Authorized)
        impl->requestContactList();
    // Until this line the storage is null, which is why code that can run earlier tests the
    // pointer.
    impl->storage = std::make_unique<MessageStorage>(this);
}

Core::~Core()
{
    // The storage follows the core's signals: it goes first, while the core is whole.
    d->storage.reset();
}

int Core::getStatus() const
{
    return d->status;
}

QList<int> Core::getContactIds() const
{
    // In ascending order of id, as QMap sorts its keys; the own contact is not part of this list.
    return d->contacts.keys();
}

std::shared_ptr<Contact> Core::getContact(int contactId) const
{
    // An unknown id gives an empty pointer.
    return d->contacts.value(contactId);
}

std::shared_ptr<Contact> Core::getContactByUserId(QString const& userId) const
{
    std::shared_ptr<Contact> const& mine = d->me.contact();
    // The own contact is tried first, but only while it has an id: with -1 nobody is signed in and
    // its fields describe no one.
    if (mine->id() != -1 && mine->userId() == userId)
        return mine;
    for (auto const& contact : d->contacts) {
        // The map is keyed by contact id, so a user id needs a walk through the list; the first
        // match is returned.
        if (contact->userId() == userId)
            return contact;
    }
    return {};
}

MyContact& Core::myContact()
{
    return d->me;
}

MyContact const& Core::myContact() const
{
    return d->me;
}

MessageStorage* Core::getMessageStorage() const
{
    // The core keeps ownership, and the destructor deletes the storage before the rest.
    return d->storage.get();
}

QMap<int, unsigned long long> Core::getLastContactMessageIds() const
{
    return d->lastMessageIds;
}

// Gives the later of the contact's creation and the last stored message. Created at 10:00 with a
// last message at 12:00 gives 12:00; without a message, or with one that has no valid time, the
// creation time is returned. An empty contact gives an invalid time.
QDateTime Core::lastContactActivity(std::shared_ptr<Contact> const& contact) const
{
    if (!contact)
        return {};
    QDateTime const created = contact->creationTime();
    std::shared_ptr<Message> const last = d->storage ? d->storage->getLastMessage(contact->channel()) : nullptr;
    if (!last || !last->time().isValid())
        return created;
    // If the creation time is unknown, the message time is taken without comparing the two.
    if (!created.isValid() || last->time() > created)
        return last->time();
    return created;
}

int Core::onlineUserIdCount() const
{
    return d->online.size();
}

// ---- the web API client's state

void Core::Impl::onApiStatusChanged()
{
    api::Client::Status const apiStatus = api->status();
    if (apiStatus == api::Client::Authorized) {
        requestContactList();
        return;
    }
    if (apiStatus == api::Client::Unauthorized) {
        setStatus(0);
        // Before the list empties: the storage keeps the histories of the contacts still listed.
        updateMyContact(MyContact());
    }
    contacts.clear();
    online.clear();
    // Sent after both containers are empty, so a slot that asks for the ids gets none; the contact
    // argument is null because the event concerns the whole list.
    emit q->contactListChanged(ContactEvent::Cleared, nullptr);
}

// ---- contact list

void Core::Impl::requestContactList()
{
    // Checked here because the request also comes from refreshContactList() and from socket
    // messages, which do not depend on an accepted sign-in at that moment.
    if (!signedIn())
        return;
    VZ_LOG(P7::Info, kModule) << "Send command: get_contact_list";
    auto* command = new api::im::GetContactlistCommand(api->accessToken());
    // Connected before the push, so the handler is in place whenever the client finishes the
    // command.
    connect(command, &api::BaseCommand::finished, this, [this, command] { onContactList(command); });
    push(command);
}

// Merges a contact list answer into the map. An empty map takes the answer over as a first list;
// otherwise the answer is compared with what is listed, and only the differences are announced.
// After a failure the present list stays as it is.
void Core::Impl::onContactList(api::im::GetContactlistCommand* command)
{
    if (command->error() != api::Success) {
        VZ_LOG(P7::Error, kModule) << "Get contact list failed, error code: " << int(command->error());
        emit q->operationError(ContactOperation::ContactList, QString());
        return;
    }
    QMap<int, std::shared_ptr<Contact>> reply = command->getContacts();
    VZ_LOG(P7::Info, kModule) << "Got contact list, count: " << reply.size();
    // An entry whose id could not be read has the id of no contact: it would stand for the signed-out own
    // contact and hide every other unreadable entry.
    for (auto entry = reply.begin(); entry != reply.end();) {
        if (entry.key() < 0 || !entry.value()) {
            VZ_LOG(P7::Warning, kModule) << "A contact list entry without a contact id is left out";
            // erase() returns the next entry, so the iterator moves on only in the other branch;
            // advancing it here too would skip an entry.
            entry = reply.erase(entry);
        } else {
            ++entry;
        }
    }
    std::shared_ptr<MyContact> const mine = command->getMyContact();

    // An empty answer leaves the map empty, so the next one is again treated as a first list.
    if (contacts.isEmpty()) {
        for (auto const& contact : reply) {
            // Applied before the contact is inserted and announced, so a slot for Initial already
            // sees the online state.
            applyOnline(*contact);
            contacts.insert(contact->id(), contact);
            emit q->contactListChanged(ContactEvent::Initial, contact);
        }
        lastMessageIds.clear();
        QMap<int, quint64> const ids = command->getLastMessageIds();
        for (auto id = ids.constBegin(); id != ids.constEnd(); ++id) {
            // Ids of contacts that were left out or are not in the answer are dropped, so the
            // result names listed contacts only.
            if (reply.contains(id.key()))
                lastMessageIds.insert(id.key(), id.value());
        }
        // The own contact is updated after this signal, so a slot that needs it should wait for
        // myContactChanged.
        emit q->operationFinished(ContactOperation::ContactList);
        if (mine)
            updateMyContact(*mine);
        return;
    }

    // An unchanged revision means there is nothing to merge, and the answer ends here without a
    // signal.
    if (command->contactlistRevision() == revision)
        return;
    revision = command->contactlistRevision();

    // Both differences are collected before the map changes. With 1, 2, 3 listed and 2, 3, 4 in
    // the answer, 4 is added and 1 removed, and the last loop compares 2 and 3.
    QList<int> added;
    QList<int> removed;
    for (auto const& contact : reply) {
        if (!contacts.contains(contact->id()))
            added << contact->id();
    }
    for (auto listed = contacts.constBegin(); listed != contacts.constEnd(); ++listed) {
        if (!reply.contains(listed.key()))
            removed << listed.key();
    }
    for (int const id : added) {
        std::shared_ptr<Contact> const contact = reply.value(id);
        contacts.insert(id, contact);
        emit q->contactListChanged(ContactEvent::Added, contact);
    }
    for (int const id : removed) {
        std::shared_ptr<Contact> const contact = contacts.take(id);
        // The contact is marked after it has left the map and before the signal, so holders of the
        // pointer and slots both see it as removed.
        markRemoved(*contact);
        emit q->contactListChanged(ContactEvent::Removed, contact);
        clearHistory(contact->channel());
    }
    // keys() returns a copy, so a slot that changes the map does not disturb the loop. Each id is
    // then looked up anew and skipped if either side no longer has it.
    for (int const id : contacts.keys()) {
        std::shared_ptr<Contact> const listed = contacts.value(id);
        std::shared_ptr<Contact> const fresh = reply.value(id);
        // A contact added above is the very object from the answer, so there is nothing to
        // compare.
        if (!listed || !fresh || listed == fresh)
            continue;
        // updateFrom() also copies the online state, and a list entry alone may not carry it:
        // without this step an online contact would turn offline with its next change of name.
        applyOnline(*fresh);
        if (sameContact(*listed, *fresh))
            continue;
        QString lostChannel;
        // A declined contact, or one waiting for the other side's approval, loses its
        // conversation. The old channel is noted now because updateFrom() overwrites it with the
        // new one.
        if (fresh->status() == ContactDeclined || fresh->status() == ContactPendingOut)
            lostChannel = listed->channel();
        // The listed object is updated in place and not replaced, so whoever shares the pointer
        // sees the new values and gets its signals.
        listed->updateFrom(*fresh);
        emit q->contactListChanged(ContactEvent::Changed, listed);
        clearHistory(lostChannel);
    }
    // Covers the contacts the loop above did not bring up to date: the added ones, and those whose
    // information is unchanged. setOnline() keeps quiet if nothing changes.
    for (auto const& contact : contacts)
        applyOnline(*contact);
    emit q->operationFinished(ContactOperation::ContactList);
    if (mine)
        updateMyContact(*mine);
}

// Takes a new record into the existing own contact, so pointers to it remain valid across sign-in
// and sign-out; a default-built record is how the sign-out resets it.
void Core::Impl::updateMyContact(MyContact const& record)
{
    if (&record == &me)
        return;
    Contact const& theirs = *record.contact();
    Contact const& ours = *me.contact();
    // The names and the confirmed e-mail flag belong to MyContact and not to Contact, so they are
    // compared separately.
    if (sameContact(ours, theirs) && record.firstName() == me.firstName() && record.lastName() == me.lastName() &&
        record.hasConfirmedEmail() == me.hasConfirmedEmail())
        return;
    // The contact's own signals fire here, before the names and the flag are stored; only
    // myContactChanged reports the finished record.
    me.contact()->updateFrom(theirs);
    me.setNames(record.firstName(), record.lastName());
    me.setConfirmedEmail(record.hasConfirmedEmail());
    emit q->myContactChanged(me.contact());
}

// ---- contact operations

void Core::refreshContactList()
{
    d->requestContactList();
}

void Core::contactAdd(QString const& username, QString const& email, QString const& name)
{
    // The e-mail and the name change places between this method and contactOperation(). Both are
    // QString, so the compiler would not notice a mix-up. The id is -1 because a contact to be
    // added has none yet.
    d->contactOperation(QStringLiteral("add"), -1, username, name, email);
}

void Core::contactChange(int contactId, QString const& username, QString const& email, QString const& name)
{
    // Here too the name goes before the e-mail in the inner call.
    d->contactOperation(QStringLiteral("change"), contactId, username, name, email);
}

// This and the four methods below send only the contact's id, with the texts left empty. A null
// contact is ignored without a signal.
void Core::contactApprove(std::shared_ptr<Contact> const& contact)
{
    if (contact)
        d->contactOperation(QStringLiteral("approve"), contact->id(), {}, {}, {});
}

void Core::contactBan(std::shared_ptr<Contact> const& contact)
{
    if (contact)
        d->contactOperation(QStringLiteral("ban"), contact->id(), {}, {}, {});
}

void Core::contactUnban(std::shared_ptr<Contact> const& contact)
{
    if (contact)
        d->contactOperation(QStringLiteral("unban"), contact->id(), {}, {}, {});
}

void Core::contactDelete(std::shared_ptr<Contact> const& contact)
{
    if (contact)
        d->contactOperation(QStringLiteral("delete"), contact->id(), {}, {}, {});
}

void Core::contactDecline(std::shared_ptr<Contact> const& contact)
{
    if (contact)
        d->contactOperation(QStringLiteral("decline"), contact->id(), {}, {}, {});
}

void Core::Impl::contactOperation(QString const& word, int contactId, QString const& username, QString const& name,
                                  QString const& email)
{
    // Without a sign-in nothing is sent and no signal follows, neither operationFinished nor
    // operationError.
    if (!signedIn())
        return;
    VZ_LOG(P7::Info, kModule) << "Send command: " << word;
    auto* command = new api::im::ContactlistCommonCommand(word, api->accessToken(), contactId, username, name, email);
    connect(command, &api::BaseCommand::finished, this, [this, command] { onContactOperation(command); });
    push(command);
}

void Core::Impl::onContactOperation(api::im::ContactlistCommonCommand* command)
{
    QString const word = command->getOperation();
    ContactOperation const operation = operationOf(word);
    if (command->error() != api::Success) {
        VZ_LOG(P7::Warning, kModule) << "Command failed: " << word << " error code:" << int(command->error());
        emit q->operationError(operation, command->getError());
        return;
    }
    // The map is brought up to date before operationFinished, so a slot for that signal finds the
    // result of the operation in the list.
    localUpdate(command, operation);
    VZ_LOG(P7::Info, kModule) << "Command success: " << word;
    emit q->operationFinished(operation);
}

// Applies a successful operation without waiting for the next contact list. Only add, change and
// delete are applied here; approve, ban, unban and decline reach the map with a later contact list
// answer.
void Core::Impl::localUpdate(api::im::ContactlistCommonCommand* command, ContactOperation operation)
{
    std::shared_ptr<Contact> contact = command->contact();
    // A negative id stands for no contact, so such an answer is handled like one without a contact
    // and cannot put an entry under that key.
    if (contact && contact->id() < 0)
        contact.reset();
    switch (operation) {
    case ContactOperation::Add:
        if (!contact)
            return;
        contacts.insert(contact->id(), contact);
        // The revision is taken over too, so a refresh that brings the same revision is recognised
        // as known and not merged again.
        revision = command->contactlistRevision();
        emit q->contactListChanged(ContactEvent::Added, contact);
        return;
    case ContactOperation::Change:
        if (!contact)
            return;
        applyOnline(*contact);
        contacts.insert(contact->id(), contact);
        revision = command->contactlistRevision();
        emit q->contactListChanged(ContactEvent::Changed, contact);
        return;
    case ContactOperation::Delete: {
        // A list refreshed or emptied meanwhile may no longer hold the contact: nothing is left to mark then.
        std::shared_ptr<Contact> const gone = contacts.take(command->contactId());
        if (!gone)
            return;
        markRemoved(*gone);
        clearHistory(gone->channel());
        emit q->contactListChanged(ContactEvent::Removed, gone);
        return;
    }
    default:
        return;
    }
}

// ---- messages

void Core::sendMessage(std::shared_ptr<Message> const& message)
{
    if (!message)
        return;
    // Captures the message by reference, which is fine because it is called only before this
    // method returns; the finished handler runs later and takes the message from the command.
    auto fail = [this, &message] {
        message->setStatus(Message::Failed);
        emit messageSent(false, message);
    };
    if (!d->signedIn()) {
        // Nobody to send it for: the sender hears at once rather than waiting for an answer that never comes.
        VZ_LOG(P7::Warning, kModule) << "Message not sent: nobody is signed in";
        fail();
        return;
    }
    VZ_LOG(P7::Info, kModule) << "Send message command";
    // Set before the command is handed over, so that the outcome, Sent or Failed, comes after it
    // and is not overwritten.
    message->setStatus(Message::Sending);
    api::im::SendMessageCommand* command = nullptr;
    // A message with call information goes out as the end of a video call; the rest of the path is
    // the same for both commands.
    if (message->extensions().contains(IMessageExtension::CallInfo))
        command = new api::im::EndVideoCallCommand(d->api->accessToken(), message);
    else
        command = new api::im::SendMessageCommand(d->api->accessToken(), message, api::SendMessage);
    Impl* impl = d.get();
    connect(command, &api::BaseCommand::finished, impl, [this, command] {
        bool const success = command->error() == api::Success;
        if (success) {
            VZ_LOG(P7::Info, kModule) << "Command success: send message";
            // The status is stored before messageSent, so a slot reads the final state from the
            // message itself.
            command->message()->setStatus(Message::Sent);
        } else {
            VZ_LOG(P7::Warning, kModule) << "Command failed: send message, error code:" << int(command->error());
            command->message()->setStatus(Message::Failed);
        }
        emit messageSent(success, command->message());
    });
    // push() has already deleted a refused command, so the failure is reported through the
    // message. The sender gets messageSent(false) and no newOutgoingMessage.
    if (!d->push(command)) {
        fail();
        return;
    }
    emit newOutgoingMessage(message);
}

void Core::messageRead(QString const& channelId, unsigned long long messageId)
{
    if (!d->signedIn())
        return;
    VZ_LOG(P7::Info, kModule) << "Send command: read message";
    auto* command = new api::im::ActionMessageCommand(d->api->accessToken(), channelId, messageId, api::im::MarkRead);
    connect(command, &api::BaseCommand::finished, d.get(), [this, command] {
        bool const success = command->error() == api::Success;
        if (success)
            VZ_LOG(P7::Info, kModule) << "Command success: message action - read";
        else
            VZ_LOG(P7::Warning, kModule) << "Command failed: message action - read"
                                         << " error code:" << int(command->error());
        // The channel and the id come from the command, as several reads can be under way and the
        // answer must name its own.
        emit messageReaded(success, command->getChannel(), command->getMessageId());
    });
    d->push(command);
}

void Core::getHistory(QString const& channelId, unsigned long long messageId)
{
    if (!d->signedIn())
        return;
    VZ_LOG(P7::Info, kModule) << "Send command: get history";
    d->getMessages(channelId, false, messageId);
}

void Core::getNewMessages(QString const& channelId, unsigned long long messageId)
{
    if (!d->signedIn())
        return;
    VZ_LOG(P7::Info, kModule) << "Send command: get new messages " << channelId << " from id: " << messageId;
    d->getMessages(channelId, true, messageId);
}

// Serves both history and new messages; isNew travels in the command and picks the signal when it
// finishes. The callers check the sign-in, so this method does not.
void Core::Impl::getMessages(QString const& channelId, bool isNew, unsigned long long messageId)
{
    auto* command = new api::im::MessagesGetCommand(api->accessToken(), channelId, isNew, messageId);
    connect(command, &api::BaseCommand::finished, this, [this, command] {
        bool const success = command->error() == api::Success;
        if (success)
            VZ_LOG(P7::Info, kModule) << "Command success: get messages";
        else
            VZ_LOG(P7::Warning, kModule) << "Command failed: get messages"
                                         << " error code:" << int(command->error());
        // A failed request is signalled too, with success false, so whoever waits for the messages
        // is not left hanging once the command finishes.
        if (command->getIsNew())
            emit q->messagesNewGot(success, command->getChannelId(), command->getMessages(),
                                   command->getTotalNewCount(), command->getTotalUnreadCount());
        else
            emit q->messagesHistoryGot(success, command->getChannelId(), command->getMessages(),
                                       command->isEndMessages());
    });
    push(command);
}

// ---- channels

void Core::joinChannel(QString channel, ws::IChannelClient* client)
{
    if (!client)
        return;
    // On a socket that is not ready the client hears at once, from inside this call, and is not
    // registered.
    if (!d->socket->isReady()) {
        client->onChannelError(ws::NotReady);
        return;
    }
    // Registered before the request is sent, so the answer finds its client. A second join for the
    // same channel replaces the earlier client without telling it. The pointer is only borrowed,
    // so the client must leave the channel before it is destroyed.
    d->channels.insert(channel, client);
    d->sendSocket(QStringLiteral("channel_join"), QJsonObject{{QStringLiteral("channel"), channel}});
}

void Core::leaveChannel(QString channel)
{
    // Taken out first, whatever the state of the socket: after this call the core no longer holds
    // the pointer. The local copy serves for the error report.
    ws::IChannelClient* const client = d->channels.take(channel);
    if (!d->socket->isReady()) {
        if (client)
            client->onChannelError(ws::NotReady);
        return;
    }
    // Sent even when no client was registered for the channel.
    d->sendSocket(QStringLiteral("channel_leave"), QJsonObject{{QStringLiteral("channel"), channel}});
}

// Sends a text over the socket to a channel, unlike the overload for Message objects, which goes
// through the web API and reports by signals. Here only a registered client hears of an error.
void Core::sendMessage(QString channel, QString const& message)
{
    if (!d->socket->isReady()) {
        if (ws::IChannelClient* const client = d->clientOf(channel))
            client->onChannelError(ws::NotReady);
        return;
    }
    d->sendSocket(QStringLiteral("channel_message"),
                  QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("message"), message}});
}

// ---- the messaging socket

void Core::Impl::onSocketStatusChanged(ws::Status socketStatus)
{
    // After a sign-out the socket's reports are ignored; onApiStatusChanged() has set the status
    // by then.
    if (!signedIn())
        return;
    bool const ready = socketStatus == ws::SocketReady;
    // Only the step from ready to not ready is reported, so several "not ready" states in a row
    // give each client one error.
    if (!ready && socketWasReady) {
        // On a copy, and each client only while it is still the one registered: a client that leaves from its
        // callback takes no other client's report with it.
        QMap<QString, ws::IChannelClient*> const registered = channels;
        for (auto entry = registered.constBegin(); entry != registered.constEnd(); ++entry) {
            if (channels.value(entry.key(), nullptr) == entry.value())
                entry.value()->onChannelError(ws::NotReady);
        }
    }
    socketWasReady = ready;
    // Set after the callbacks, so a client that asks for the status from its callback still gets
    // the old value.
    setStatus(ready ? 1 : 0);
}

// Parses one pushed text and hands the object to the handler for its command word. Valid JSON that
// is not an object gives an empty word, and a word without a branch below is logged and otherwise
// ignored.
void Core::Impl::onSocketMessageReceived(QString const& text)
{
    if (!signedIn())
        return;
    QJsonDocument const document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isNull()) {
        // The text may be a chat or a call's session description with its credentials: its size only.
        VZ_LOG(P7::Warning, kModule) << "Can't parse message: " << text.size() << " characters";
        return;
    }
    QJsonObject const object = document.object();
    QString const word = object.value(QStringLiteral("command")).toString();
    VZ_LOG(P7::Debug, kModule) << "Received socket command " << logged(word);
    if (word == QLatin1String("channel_message"))
        onChannelMessage(object);
    else if (word == QLatin1String("channel_join"))
        onChannelJoin(object);
    else if (word == QLatin1String("channel_leave"))
        onChannelLeave(object);
    else if (word == QLatin1String("channel_left"))
        onChannelLeft(object);
    else if (word == QLatin1String("channel_joined"))
        onChannelJoined(object);
    else if (word == QLatin1String("video_call_invitation"))
        onVideoCallInvitation(object);
    else if (word == QLatin1String("contact_list_changed")) {
        VZ_LOG(P7::Info, kModule) << "Receive command: contact_list_changed. Send request for update contact list";
        // The push carries no contacts that are read here; the change itself arrives with the
        // answer to this request.
        requestContactList();
    } else if (word == QLatin1String("contact_status"))
        onContactStatus(object);
}

// Builds a message from the data object of a push. Absent members read as empty texts, so the
// caller has to check the id and the channel before relying on them.
std::shared_ptr<Message> Core::Impl::messageFrom(QJsonObject const& data) const
{
    auto message = std::make_shared<Message>();
    message->setId(data.value(QStringLiteral("id")).toString());
    message->setTime(utcTimeFromText(data.value(QStringLiteral("time")).toString()));
    message->setStatus(Message::Received);
    message->setText(data.value(QStringLiteral("message")).toString());
    message->setChannel(data.value(QStringLiteral("channel")).toString());
    QString const from = data.value(QStringLiteral("from")).toObject().value(QStringLiteral("user_id")).toString();
    message->setSenderUserId(from);
    QString const mine = me.contact()->userId();
    // Before the own contact is known its user id is empty; without the first test a message that
    // names no sender would then count as the user's own.
    message->setOutgoing(!mine.isEmpty() && from == mine);
    if (data.contains(QStringLiteral("extensions")))
        message->setExtensions(MessageExtensionsSerializer().deserializeMessageExtensions(
            data.value(QStringLiteral("extensions")).toObject()));
    return message;
}

// The same word arrives in two forms: with "data" it is a message from a channel, with "result" it
// is the answer to a message sent from here. An object with neither is ignored.
void Core::Impl::onChannelMessage(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    if (!data.isEmpty()) {
        std::shared_ptr<Message> const message = messageFrom(data);
        QString const channel = message->channel();
        // A registered client takes the message for itself: it is not signalled as a chat message
        // and needs no usable id.
        if (ws::IChannelClient* const client = clientOf(channel)) {
            client->onChannelMessage(*message);
            return;
        }
        if (message->idText().isEmpty())
            return;
        // The history orders and keys a conversation by id: a message without a usable one cannot be kept.
        if (!isStorableMessageId(message->idText())) {
            VZ_LOG(P7::Warning, kModule) << "Dropped a channel message whose id is no message id";
            return;
        }
        emit q->messageReceived(channel, message);
        return;
    }
    QJsonObject const result = object.value(QStringLiteral("result")).toObject();
    if (result.isEmpty())
        return;
    QString const status = result.value(QStringLiteral("status")).toString().toLower();
    QJsonObject const resultData = result.value(QStringLiteral("data")).toObject();
    // The status was put in lower case above, so "Success" counts as well. A success needs no
    // action, and anything else is reported to the client as a refusal.
    if (status == QLatin1String("success"))
        return;
    QString const channel = resultData.value(QStringLiteral("channel")).toString();
    if (ws::IChannelClient* const client = clientOf(channel))
        client->onChannelError(ws::Refused);
    VZ_LOG(P7::Warning, kModule) << "Failed on reply for Channel Hangup. Reason: "
                                 << logged(resultData.value(QStringLiteral("message")).toString());
}

// Handles the answer to channel_join. A refusal goes to the client, which stays registered until
// it leaves; an answer without a status counts as a refusal too.
void Core::Impl::onChannelJoin(QJsonObject const& object)
{
    QJsonObject const result = object.value(QStringLiteral("result")).toObject();
    QString const status = result.value(QStringLiteral("status")).toString().toLower();
    QJsonObject const data = result.value(QStringLiteral("data")).toObject();
    if (status == QLatin1String("success"))
        return;
    if (ws::IChannelClient* const client = clientOf(data.value(QStringLiteral("channel")).toString()))
        client->onChannelError(ws::Refused);
    VZ_LOG(P7::Warning, kModule) << "Failed on reply for Channel Join. Reason: "
                                 << logged(data.value(QStringLiteral("message")).toString());
}

void Core::Impl::onChannelLeave(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    QString const channel = data.value(QStringLiteral("channel")).toString();
    if (ws::IChannelClient* const client = clientOf(channel))
        client->onLeaveChannel();
    // Emitted with or without a registered client, and after the client's callback.
    emit q->onLeaveChannel(channel);
}

// Reports another user's departure to the client and by signal. The reason is put in lower case,
// so receivers can compare it without regard to case.
void Core::Impl::onChannelLeft(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    QString const channel = data.value(QStringLiteral("channel")).toString();
    QString const userId = data.value(QStringLiteral("user_id")).toString();
    QString const reason = data.value(QStringLiteral("reason")).toString().toLower();
    if (ws::IChannelClient* const client = clientOf(channel))
        client->onUserLeftChannel(userId, reason);
    emit q->onUserLeftChannel(channel, userId, reason);
}

void Core::Impl::onChannelJoined(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    // A user who joins is reported to the channel's client only; without one the report is
    // dropped, and no signal goes out.
    if (ws::IChannelClient* const client = clientOf(data.value(QStringLiteral("channel")).toString()))
        client->onUserJoinedChannel(data.value(QStringLiteral("user_id")).toString());
}

void Core::Impl::onVideoCallInvitation(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return;
    emit q->onVideoCallInvitation(
        data.value(QStringLiteral("channel")).toString(),
        data.value(QStringLiteral("from")).toObject().value(QStringLiteral("user_id")).toString());
}

void Core::Impl::onContactStatus(QJsonObject const& object)
{
    QJsonObject const data = object.value(QStringLiteral("data")).toObject();
    QString const userId = data.value(QStringLiteral("user_id")).toString();
    // Without a user id the report is about nobody; it must not mark a contact whose user id is unknown too.
    if (userId.isEmpty())
        return;
    // Any word other than "online", in whatever case, counts as offline, and so does an absent
    // one.
    bool const isOnline = data.value(QStringLiteral("status")).toString().toLower() == QLatin1String("online");
    int contactId = -1;
    for (auto const& contact : contacts) {
        if (contact->userId() == userId) {
            // Changes the shared contact, which signals by itself if the state is new; the loop
            // ends at the first match.
            contact->setOnline(isOnline);
            contactId = contact->id();
            break;
        }
    }
    // Sent for strangers too, with -1 as the contact id, and before the set of online ids is
    // updated.
    emit q->contactOnlineChanged(contactId, isOnline);
    if (isOnline)
        online.add(userId);
    else
        online.remove(userId);
}

} // namespace core::im

#include "moc_core.cpp"
