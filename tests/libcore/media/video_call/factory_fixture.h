#pragma once

// What the call factory's tests share: the real messaging stack of the session's tests, signed in as "me-1", with
// contacts of every status, and the call factory over it on the test's own waits and clock.

#include "libcore/im/contact.h"
#include "libcore/im/message.h"
#include "libcore/im/message_storage.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler_client.h"
#include "tests/libcore/media/video_call/call_stand_ins.h"
#include "tests/libcore/media/video_call/session_fixture.h"
#include "tests/libcore/media/video_call/stepped_time.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace call_test {

inline QJsonObject invitation(QString const& channel, QString const& from = kPeer)
{
    return {{"command", "video_call_invitation"},
            {"data", QJsonObject{{"channel", channel}, {"from", QJsonObject{{"user_id", from}}}}}};
}

// The service ends this side's membership of a channel.
inline QJsonObject membershipEnded(QString const& channel)
{
    return {{"command", "channel_leave"}, {"data", QJsonObject{{"channel", channel}}}};
}

inline QJsonObject presence(QString const& userId, bool online)
{
    return {{"command", "contact_status"},
            {"data", QJsonObject{{"user_id", userId}, {"status", online ? "online" : "offline"}}}};
}

class FactoryFixture : public SessionFixture
{
protected:
    FactoryFixture()
    {
        scriptContacts();
        video_call::Factory::initialize(nullptr, nullptr, client_.get(), core_.get(), core_.get(), time_.timing());
        factory_ = video_call::Factory::getInstance();
        QObject::connect(
            factory_, &video_call::Factory::incomingCallRequested, factory_,
            [this](std::shared_ptr<core::im::Contact> const& contact) { requested_.push_back(idOf(contact)); });
        QObject::connect(
            factory_, &video_call::Factory::incomingCallCancelled, factory_,
            [this](std::shared_ptr<core::im::Contact> const& contact) { cancelled_.push_back(idOf(contact)); });
        QObject::connect(
            factory_, &video_call::Factory::incommingCallAccepted, factory_,
            [this](std::shared_ptr<core::im::Contact> const& contact) { accepted_.push_back(idOf(contact)); });
    }
    ~FactoryFixture() override { video_call::Factory::deinitialize(); }

    // Contact 7 is B (user "u7", linked, chat channel "chat-7"); 8 to 11 are of the other statuses.
    // Without B, the list of a later revision, as after B left it.
    void scriptContacts(bool withB = true)
    {
        QJsonObject const me{{"contact_id", 1}, {"user_id", "me-1"}, {"username", "ann"}, {"status", "linked"}};
        QJsonArray contacts{contactOf(8, "u8", "pending_in"), contactOf(9, "u9", "declined"),
                            contactOf(10, "u10", "banned"), contactOf(11, "u11", "pending_out")};
        if (withB)
            contacts.prepend(contactOf(7, kPeer, "linked"));
        QJsonArray rules;
        rules.append(
            rule("get_contact_list",
                 success(QJsonObject{{"revision", withB ? 1 : 2}, {"my_contact", me}, {"contact_list", contacts}})));
        rules.append(rule("end_video_call", success(QJsonObject{{"id", "9002"}, {"time", "2026-06-01T11:00:01Z"}})));
        script(rules);
    }

    // Signs in and waits for the contact list.
    bool signInWithContacts()
    {
        return signIn() && test_support::eventuallyRunningEvents([&] { return core_->getContact(7) != nullptr; });
    }

    QSharedPointer<video_call::Handler> callOf(int contactId)
    {
        return factory_->getCallForContact(core_->getContact(contactId));
    }

    // The channels the messaging socket was asked to leave.
    std::vector<QString> leftChannels() const
    {
        std::vector<QString> channels;
        for (QJsonObject const& frame : sentFrames("channel_leave"))
            channels.push_back(frame["data"].toObject()["channel"].toString());
        return channels;
    }

    std::vector<QJsonObject> callRecords() const { return callRecordsOf(api_); }

    static int idOf(std::shared_ptr<core::im::Contact> const& contact) { return contact ? contact->id() : -1; }

    SteppedTime time_;
    video_call::Factory* factory_ = nullptr;
    std::vector<int> requested_;
    std::vector<int> cancelled_;
    std::vector<int> accepted_;
};

} // namespace call_test
