#pragma once

// The messaging widgets' tests on a real engine: an engine root with its facades, signed in as "me" against the web
// API stand-in (tests/support/web_api_server.py) and the messaging stand-in (tests/support/messaging_server.py),
// with a contact list of B (contact 7, linked, online) and one contact of every other status. The test plays B
// and the service: it pushes B's messages and contact events over the messaging socket, answers history pages,
// drops and restores the socket, reads what the web API was sent, and places and ends a call to B.
//
//     class ChatOnEngine : public ::testing::Test, protected im_test::MessagingFixture {};
//
//     TEST_F(ChatOnEngine, ShowsBsMessage)
//     {
//         ASSERT_TRUE(signIn());
//         ChatWidget chat(&messaging(), ...);
//         ASSERT_TRUE(pushFromB("hello", 501));
//         ...
//         EXPECT_EQ(sentOf("update_message").back().value("message_id").toString(), "501");
//     }
//
// Link vz_test_im_fixture (tests/ui/im/90_layout.cmake); it brings the engine root, the facades and the stand-ins.
// The program needs a Qt application (tests/ui/common/interface_application_start.cpp); each test gets a fresh
// message history file, signs in afresh and ends both stand-ins with the fixture.
//
// What the web API stand-in answers unless a test says otherwise: get_messages_history with an empty, complete
// page; send_message_to_channel with ids 9001, 9002, ... stamped with the time of the answer; every contact
// operation, update_message, update_account_info and resend_email_confirmation with success (a contact operation
// without a contact; update_account_info with the own contact's username); create_video_call with channel
// "call-b-1". addRules() puts a test's own rules before these.
//
// Presence reports for users nobody knows ("sync-<n>") mark the point up to which pushed frames were handled: the
// messaging core answers them with contactOnlineChanged(-1, true), which a test that counts that signal sees too.
//
// Calls: placeCallToB() starts a call to B, which stays waiting (CallWaiting) since B never answers it, and
// endCallOfB() ends it (CallFinished). A call that connects needs B as a real WebRTC peer: start
// tests/support/webrtc_call_peer.py with the messaging stand-in's folder (QFileInfo(messagingServer().outbox())
// .path()) and B's user id, as tests/libcore/media/video_call/factory_peer_test.cpp does, inside a private network
// (test_support::runInPrivateNetwork, tests/support/netns.h) with get_stun_hosts answered with a STUN host on
// 127.0.0.1; B then answers the placed call and it reaches CallConnected, its duration counting in real seconds.

#include "core/facade/messaging.h"
#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "tests/libcore/network/webSocket/messaging_server.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace im_test {

// The signed-in user.
inline constexpr int kMeId = 1;
inline char const kMeUserId[] = "me";
// B: linked, online, the one the tests talk with.
inline constexpr int kB = 7;
inline char const kBUserId[] = "u7";
inline char const kBChannel[] = "chat-7";
inline char const kBName[] = "Bea Stone";
// One contact of each other status: a request to the signed-in user, one of the user's requests, one that declined,
// one the user blocked, and a linked one that stays offline.
inline constexpr int kPendingIn = 8;
inline constexpr int kPendingOut = 9;
inline constexpr int kDeclined = 10;
inline constexpr int kBanned = 11;
inline constexpr int kOffline = 12;

// A contact as the service lists it: user id "u<id>", channel "chat-<id>", username "user<id>", e-mail
// "user<id>@example.com", created 2026-01-01.
QJsonObject contactJson(int id, QString const& status, QString const& name);
// A message of a history page as the service sends it; read by default, as a page of the past is.
QJsonObject historyMessage(QString const& id, QString const& text, QDateTime const& time,
                           QString const& fromUserId = kBUserId, bool read = true);
// The channel_message push of a message, as the messaging socket delivers it.
QJsonObject channelMessage(QString const& channel, QString const& id, QString const& text, QDateTime const& time,
                           QString const& fromUserId);

class MessagingFixture
{
public:
    MessagingFixture();
    ~MessagingFixture();
    MessagingFixture(MessagingFixture const&) = delete;
    MessagingFixture& operator=(MessagingFixture const&) = delete;

    // Signs in and waits until the socket is up, the contact list is in and B, the request and the declined,
    // blocked and pending contacts are online (all but kOffline). False after 10 s.
    bool signIn();

    core::facade::Facades& facades() { return root_.facades; }
    core::facade::Messaging& messaging() { return root_.facades.messaging(); }
    core::Core& engine() { return *root_.root; }
    test_support::WebApiServer& webApi() { return api_; }
    test_support::MessagingServer& messagingServer() { return socket_; }
    std::shared_ptr<core::im::Contact> contactB() { return messaging().contact(kB); }

    // ---- the messaging socket, as the service pushes

    // B's text message on B's channel; waits until messageReceived gave it and returns the core's record (empty
    // after 10 s). The time is now when not given.
    std::shared_ptr<core::im::Message> pushFromB(QString const& text, unsigned long long id,
                                                 std::optional<QDateTime> const& time = std::nullopt);
    // Any contact's message on any channel, waited for the same way.
    std::shared_ptr<core::im::Message> pushMessage(QString const& channel, QString const& fromUserId,
                                                   QString const& text, unsigned long long id,
                                                   std::optional<QDateTime> const& time = std::nullopt);
    // Pushes the frames in order and waits until the messaging core handled them all; false after 10 s.
    bool pushFrames(QJsonArray const& frames);
    // A presence report; waits for the core's contactOnlineChanged of that user's contact.
    bool setOnline(QString const& userId, bool online);

    // ---- the contact list, as the service changes it

    // The service's list becomes this one (contactJson entries) and says so over the socket; waits until the
    // messaging core holds exactly these ids with these statuses. False after 10 s.
    bool changeContacts(QJsonArray const& contacts);
    QJsonArray contacts() const { return contacts_; }
    // A new request to the signed-in user (pending_in) joins the list.
    bool addPendingRequest(int id, QString const& name);
    // The contact's status changes ("linked", "banned", ...) in the service's list.
    bool changeStatus(int id, QString const& status);

    // ---- history pages

    // The next get_messages_history requests for the channel are answered with these pages in order, one each,
    // each delay seconds late; after the last one the channel's requests get the standing empty, complete page.
    // Replaces the pages the channel had left. A page may hold anything: duplicates, messages out of order, ids
    // that another channel holds.
    struct Page
    {
        QJsonArray messages;
        bool end = false;
        double delaySeconds = 0;
    };
    void answerHistory(QString const& channel, std::vector<Page> const& pages);
    // The pages requested so far for the channel (the requests' "message_id", empty for the first page).
    std::vector<QString> historyRequests(QString const& channel) const;

    // ---- the web API stand-in

    // The test's own rules (see web_api_server.py), matched before the fixture's. A rule's "times" counts afresh
    // whenever the fixture rewrites the script (changeContacts, answerHistory).
    void addRules(QJsonArray const& rules);
    void clearRules();
    // The "command"."data" of every request of that command word so far, in order.
    std::vector<QJsonObject> sentOf(QString const& command) const;
    // Waits until at least count requests of that command word arrived; false after the time.
    bool waitForSent(QString const& command, size_t count, int timeoutMs = 10000) const;

    // ---- the socket's connection

    // Cuts the connection and refuses the reconnections until restoreSocket(); waits until the facade's status is 0.
    bool dropSocket();
    // Lets the socket connect again; waits until the facade's status is 1.
    bool restoreSocket();

    // ---- B's call

    // Starts a call to B (create_video_call answered); waits until the facade reports CallWaiting for B.
    bool placeCallToB();
    // Ends B's call; waits until the facade reports CallFinished for B.
    bool endCallOfB();

private:
    void script();

    struct Prepared
    {
        Prepared();
        ~Prepared();
    };

    Prepared prepared_;
    test_support::WebApiServer api_;
    test_support::MessagingServer socket_;
    test_support::FacadedRoot root_;
    QJsonArray contacts_;
    int revision_ = 1;
    int syncs_ = 0;
    QJsonArray extra_;
    struct PageQueue
    {
        std::vector<Page> pages;
        // The channel's history requests made before these pages were set.
        size_t requestsBefore = 0;
    };
    std::vector<std::pair<QString, PageQueue>> pages_;
};

} // namespace im_test
