/*
 * Keeps one call line per contact and the invitations still waiting for an answer, and ties both
 * to the messaging core. An invitation enters through the core's signal and waits in a map with
 * its own timer until it is accepted, rejected, cancelled by channel, timed out or replaced by a
 * newer one. Accepting hands it to the contact's handler, which comes back to createHub for the
 * hub of the call. State changes of the handlers return here too, where the end of a placed call
 * becomes a chat message.
 */
#include "libcore/media/video_call/factory.h"

#include "libcore/im/contact.h"
#include "libcore/im/core.h"
#include "libcore/im/message_extension.h"
#include "libcore/im/message_storage.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/video_call/hub.h"

#include <QMap>

namespace core::media::video_call {

namespace {

constexpr vz::log::Channel kFactoryChannel = vz::log::Channel::WebApi;

Factory* g_callFactory = nullptr;

// NoAnswer and Failed share one record status, NoReply. The switch has no default label, so a
// compiler that checks switches can point out a new Status value; without a case of its own such a
// value is recorded as Ended.
im::MessageCallInfo::Status recordStatusOf(Status status)
{
    switch (status) {
    case NoAnswer:
    case Failed:
        return im::MessageCallInfo::NoReply;
    case Declined:
        return im::MessageCallInfo::Rejected;
    case NoError:
        break;
    }
    return im::MessageCallInfo::Ended;
}

} // namespace

class Factory::Impl : public QObject
{
public:
    Impl(Factory* owner, video::ICore* videoCore, audio::ICore* audioCore, network::web::api::Client* api,
         network::web_socket::IChannelProvider* provider, im::Core* imCore, Timing timing)
        : owner(owner), videoCore(videoCore), audioCore(audioCore), api(api), provider(provider), imCore(imCore),
          timing(std::move(timing))
    {
        // The constructor parameter of the same name is already moved from, hence this->. After
        // the two fallbacks both functions are set, so users of timing() need no check.
        if (!this->timing.timers)
            this->timing.timers = &makeQtReplyTimer;
        if (!this->timing.now)
            this->timing.now = [] { return std::chrono::steady_clock::now(); };
        // Invitations enter only through this connection. Without a messaging core the incoming
        // map therefore stays empty, and the code that uses imCore for a pending invitation is not
        // reached.
        if (imCore) {
            connect(imCore, &im::ISignalInterface::onVideoCallInvitation, this, &Impl::onIncomingCallInvitation);
            connect(imCore, &im::ISignalInterface::onLeaveChannel, this, &Impl::onIncomingCallCancelled);
        }
    }

    ~Impl() override
    {
        // Every call ends while the services it uses are still there; a handler that a viewer still holds stays,
        // without a call and without its factory, so it starts none.
        for (QSharedPointer<Handler> const& handler : handlers) {
            // Cut before the hang-up, so that a Disconnected it brings does not reach
            // onCallStateChanged: a call ended here writes no record.
            disconnect(handler.data(), nullptr, this, nullptr);
            handler->stopCall();
        }
        incoming.clear();
        handlers.clear();
    }

    // Gives the same object from the first use on: two requests for contact 7 get one Handler.
    // Entries stay until the destructor, so a handler outlives its single calls and keeps its mute
    // setting between them.
    QSharedPointer<Handler> handlerFor(int contactId)
    {
        auto const found = handlers.constFind(contactId);
        if (found != handlers.constEnd())
            return found.value();
        QSharedPointer<Handler> handler(new Handler(contactId, owner));
        handlers.insert(contactId, handler);
        Handler* const raw = handler.data();
        // The lambda holds a plain pointer, because a QSharedPointer captured in a connection of
        // the handler itself would keep that handler alive. With this as the context the
        // connection also ends with Impl.
        connect(raw, &Handler::stateChanged, this, [this, raw](State state) { onCallStateChanged(raw, state); });
        return handler;
    }

    void onIncomingCallInvitation(QString const& channelId, QString const& userIdFrom)
    {
        std::shared_ptr<im::Contact> const contact = imCore->getContactByUserId(userIdFrom);
        if (!contact) {
            VZ_LOG(P7::Error, kFactoryChannel) << "No contact with user id: " << userIdFrom;
            return;
        }
        // Only a linked contact may ring; a pending, declined or banned one is refused.
        if (contact->status() != im::ContactLinked) {
            VZ_LOG(P7::Warning, kFactoryChannel) << "A call invitation from contact " << contact->id() << " of status "
                                                 << int(contact->status()) << " is refused";
            imCore->leaveChannel(channelId);
            return;
        }
        QSharedPointer<Handler> const handler = handlerFor(contact->id());
        // True for Connecting and Connected only; a line that still shows the outcome of an ended
        // call can ring again.
        if (handler->isRunning()) {
            VZ_LOG(P7::Error, kFactoryChannel) << "Call to this user is already running, cancel.";
            imCore->leaveChannel(channelId);
            return;
        }
        std::shared_ptr<IReplyTimer> const timer = timing.timers();
        IReplyTimer* const raw = timer.get();
        // Replaces an earlier invitation of the contact, whose wait goes with it.
        incoming.insert(contact->id(), IncomingCallInfo{channelId, timer});
        // The callback knows its timer by plain pointer, so the timer does not own itself through
        // its callback and the timeout finds exactly the entry it belongs to. The entry is in the
        // map before the signal below, so a receiver can accept or reject at once.
        timer->start(kInvitationTimeoutMs, [this, raw] { onInvitationTimeout(raw); });
        emit owner->incomingCallRequested(contact);
    }

    // Also the last step of a timeout. The map is keyed by contact, so the channel has to be
    // searched for; a channel without a pending invitation, such as one already accepted, is
    // passed over silently.
    void onIncomingCallCancelled(QString const& channelId)
    {
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            if (it.value().channelId != channelId)
                continue;
            int const contactId = it.key();
            // Erased before the signal, so a receiver that asks hasIncomingCall gets false.
            incoming.erase(it);
            emit owner->incomingCallCancelled(imCore->getContact(contactId));
            return;
        }
    }

    void onInvitationTimeout(IReplyTimer* timer)
    {
        for (auto it = incoming.begin(); it != incoming.end(); ++it) {
            if (it.value().timer.get() != timer)
                continue;
            // Stopped while the entry still holds it; the call below erases the entry and with it
            // the map's share of the timer.
            timer->stop();
            // Withdrawn here only: the channel is not left and nothing is sent.
            onIncomingCallCancelled(QString(it.value().channelId));
            return;
        }
    }

    void onCallStateChanged(Handler* handler, State state)
    {
        if (state == Connected) {
            emit owner->callConnected();
            return;
        }
        // The caller writes the record of a call; the callee none.
        if (state != Disconnected || handler->isIncoming())
            return;
        std::shared_ptr<im::Contact> const contact = imCore ? imCore->getContact(handler->contactId()) : nullptr;
        if (!contact)
            return;
        im::MessageFactory const messages(imCore);
        // Outcome and duration are read now, because the handler's later return to Idle clears
        // both. Code 6, for example, reads as NoAnswer and is recorded as NoReply, with duration 0
        // if the call never connected.
        imCore->sendMessage(messages.createVideoCallEndedMessage(recordStatusOf(handler->error()), handler->duration(),
                                                                 contact->channel()));
    }

    Factory* const owner;
    video::ICore* const videoCore;
    audio::ICore* const audioCore;
    network::web::api::Client* const api;
    network::web_socket::IChannelProvider* const provider;
    im::Core* const imCore;
    Timing timing;
    QMap<int, QSharedPointer<Handler>> handlers;
    QMap<int, IncomingCallInfo> incoming;
};

Factory::Factory(video::ICore* videoCore, audio::ICore* audioCore, network::web::api::Client* api,
                 network::web_socket::IChannelProvider* provider, im::Core* imCore, Timing timing)
    : d(std::make_unique<Impl>(this, videoCore, audioCore, api, provider, imCore, std::move(timing)))
{}

// Defaulted here, where Impl is a complete type, as unique_ptr needs to delete it.
Factory::~Factory() = default;

void Factory::initialize(video::ICore* videoCore, audio::ICore* audioCore, network::web::api::Client* api,
                         network::web_socket::IChannelProvider* provider, im::Core* imCore, Timing timing)
{
    deinitialize();
    g_callFactory = new Factory(videoCore, audioCore, api, provider, imCore, std::move(timing));
}

void Factory::deinitialize()
{
    Factory* const factory = g_callFactory;
    // Cleared before the deletion: while the destructor ends the calls, getInstance() already
    // returns null.
    g_callFactory = nullptr;
    delete factory;
}

Factory* Factory::getInstance()
{
    return g_callFactory;
}

im::Core* Factory::imCore() const
{
    return d->imCore;
}

QSharedPointer<Handler> Factory::getCallForContact(std::shared_ptr<im::Contact> const& contact)
{
    if (!contact)
        return {};
    return d->handlerFor(contact->id());
}

std::shared_ptr<im::Contact> Factory::contactForCall(Handler const* handler) const
{
    if (!handler || !d->imCore)
        return nullptr;
    return d->imCore->getContact(handler->contactId());
}

std::unique_ptr<Hub> Factory::createHub() const
{
    return std::make_unique<Hub>(d->api, d->videoCore, d->audioCore, d->provider, d->timing.timers);
}

Timing const& Factory::timing() const
{
    return d->timing;
}

void Factory::acceptIncomingCall(int contactId)
{
    auto const found = d->incoming.find(contactId);
    if (found == d->incoming.end())
        return;
    // Copied and taken out of the map before the handler runs, so a second accept finds nothing,
    // and the copy keeps channel id and timer alive until this method ends.
    IncomingCallInfo const info = found.value();
    d->incoming.erase(found);
    info.timer->stop();
    QSharedPointer<Handler> const handler = d->handlerFor(contactId);
    if (!handler->acceptIncomingCall(info)) {
        // Nothing answers the invitation: its channel is not kept.
        d->imCore->leaveChannel(info.channelId);
        return;
    }
    if (std::shared_ptr<im::Contact> const contact = d->imCore->getContact(contactId))
        emit incommingCallAccepted(contact);
}

void Factory::rejectIncomingCall(int contactId)
{
    auto const found = d->incoming.find(contactId);
    if (found == d->incoming.end())
        return;
    QString const channelId = found.value().channelId;
    d->imCore->leaveChannel(channelId);
    d->incoming.erase(found);
    // Drops what an ended call may have left on the line, its hub and last picture.
    d->handlerFor(contactId)->stopCall();
}

bool Factory::hasIncomingCall(int contactId) const
{
    return d->incoming.contains(contactId);
}

} // namespace core::media::video_call

#include "moc_factory.cpp"
