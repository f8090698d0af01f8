#pragma once

#include <memory>

namespace core::network {

namespace web::api {
class Client;
}
namespace web::notification {
class Client;
}

// Keeps an invite token for pairing a phone ready while the user is signed in: asks the web API for one when none
// is stored or the stored one has expired, keeps it with its expiry in the phone-connection settings
// (core::settings::MobileConnect, which is what the pairing window reads and follows), checks it again when its
// expiry comes (at least once a day), and drops it when a phone has used it (the push socket reports a change of
// the device list) or the user signs out.
//
// It has no signals of its own: the settings group is its output. UI thread, like both clients, which must
// outlive it.
class InviteTokenListener
{
public:
    InviteTokenListener(web::api::Client* webClient, web::notification::Client* notificationClient);
    ~InviteTokenListener();
    InviteTokenListener(InviteTokenListener const&) = delete;
    InviteTokenListener& operator=(InviteTokenListener const&) = delete;

    // Drops the stored token; with requestNew, asks for a new one at once while signed in.
    void resetToken(bool requestNew);

    // The longest wait for a token's expiry; a token valid for longer is checked again after it.
    static constexpr int kLongestWaitMs = 86400000;
    // The pause before asking again after an answer that held no usable token.
    static constexpr int kRetryMs = 60000;

    class Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace core::network
