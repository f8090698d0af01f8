#pragma once

#include "libcore/media/video_call/handler.h"
#include "libcore/media/video_call/reply_timer.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace core::audio {
class ICore;
}
namespace core::im {
class Contact;
class Core;
} // namespace core::im
namespace core::network::web::api {
class Client;
}
namespace core::network::web_socket {
class IChannelProvider;
}
namespace core::video {
class ICore;
}

namespace core::media::video_call {

class Hub;

// The waits and the clock of the calls; tests hand in their own so that no test waits for the wall clock.
struct Timing
{
    // One-shot waits are run on these (stopped in their first timeout): an invitation's withdrawal, an ended call's
    // return to Idle and each call's wait for its peer's Ready. Empty: QTimers of the UI thread.
    ReplyTimerFactory timers;
    // Empty: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> now;
};

// The call manager: one Handler per contact, shared by the interface, the call layers and itself; incoming
// invitations offered to the interface, accepted, rejected or withdrawn; the call-ended record of each placed call
// written into the chat history. Only a linked contact can ring; an invitation from anyone else, or from a contact
// already in a call with this side, is refused by leaving its channel.
//
// The engine root makes the one instance after the phone link and removes it first at teardown. UI thread only.
class Factory : public QObject
{
    Q_OBJECT

public:
    // How long an invitation is offered before it is withdrawn here (the channel is not left).
    static constexpr int kInvitationTimeoutMs = 60000;

    // The services must outlive the factory (until deinitialize()).
    static void initialize(core::video::ICore* videoCore, core::audio::ICore* audioCore,
                           core::network::web::api::Client* api, core::network::web_socket::IChannelProvider* provider,
                           core::im::Core* imCore, Timing timing = {});
    // Ends every call and deletes the instance; handlers still held elsewhere stay, without a call.
    static void deinitialize();
    // Null outside initialize() and deinitialize().
    static Factory* getInstance();

    core::im::Core* imCore() const;
    // The contact's call line, made on first use; null for a null contact.
    QSharedPointer<Handler> getCallForContact(std::shared_ptr<core::im::Contact> const& contact);
    // The messaging core's contact of the handler; empty when it left the list.
    std::shared_ptr<core::im::Contact> contactForCall(Handler const* handler) const;
    // A new hub over the factory's services, owned by the caller.
    std::unique_ptr<Hub> createHub() const;
    // The calls' waits and clock, both set.
    Timing const& timing() const;

    // Nothing for a contact with no pending invitation.
    void acceptIncomingCall(int contactId);
    void rejectIncomingCall(int contactId);
    // Whether an invitation of the contact is pending.
    bool hasIncomingCall(int contactId) const;

signals:
    void incomingCallRequested(std::shared_ptr<core::im::Contact> const& contact);
    void incommingCallAccepted(std::shared_ptr<core::im::Contact> const& contact);
    void incomingCallCancelled(std::shared_ptr<core::im::Contact> const& contact);
    void callConnected();

private:
    Factory(core::video::ICore* videoCore, core::audio::ICore* audioCore, core::network::web::api::Client* api,
            core::network::web_socket::IChannelProvider* provider, core::im::Core* imCore, Timing timing);
    ~Factory() override;

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::media::video_call
