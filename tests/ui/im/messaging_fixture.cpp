#include "tests/ui/im/messaging_fixture.h"

#include "core/core/core.h"
#include "libcore/im/core.h"
#include "libcore/media/video_call/factory.h"
#include "libcore/media/video_call/handler.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/delay_filter.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/eventually.h"

#include <QFile>
#include <QObject>
#include <QSet>

#include <algorithm>

namespace im_test {

namespace {

int const kPatienceMs = 10000;

QJsonObject success(QJsonValue const& data = QJsonObject())
{
    return {{"status", "success"}, {"data", data}};
}

QJsonObject rule(QString const& command, QJsonObject const& result)
{
    return {{"command", command}, {"result", result}};
}

QString timeText(QDateTime const& time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QJsonObject const kMe{{"contact_id", kMeId},       {"user_id", kMeUserId},   {"first_name", "Ann"},
                      {"last_name", "Lee"},        {"username", "me"},       {"status", "linked"},
                      {"email", "me@example.com"}, {"confirmed_email", true}};

// The users online after signing in: everyone listed but kOffline.
std::vector<QString> const kOnline{"u7", "u8", "u9", "u10", "u11"};

// The message history file of the private home, gone before the fixture's root opens it and after it closed it.
void removeHistory()
{
    for (char const* suffix : {"", "-journal", "-wal", "-shm", ".damaged"})
        QFile::remove(core::misc::messageDatabasePath() + suffix);
}

// Runs the check while the connection made by connect() lives.
class Watch
{
public:
    explicit Watch(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
    ~Watch() { QObject::disconnect(m_connection); }
    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

private:
    QMetaObject::Connection m_connection;
};

} // namespace

QJsonObject contactJson(int id, QString const& status, QString const& name)
{
    QString const number = QString::number(id);
    return {{"contact_id", id},
            {"user_id", "u" + number},
            {"name", name},
            {"username", "user" + number},
            {"email", "user" + number + "@example.com"},
            {"status", status},
            {"creation_time", "2026-01-01T00:00:00Z"},
            {"im", QJsonObject{{"channel", "chat-" + number}, {"last_message_id", "0"}}}};
}

QJsonObject historyMessage(QString const& id, QString const& text, QDateTime const& time, QString const& fromUserId,
                           bool read)
{
    return {{"id", id},
            {"message", text},
            {"time", timeText(time)},
            {"read", read},
            {"from", QJsonObject{{"user_id", fromUserId}}}};
}

QJsonObject channelMessage(QString const& channel, QString const& id, QString const& text, QDateTime const& time,
                           QString const& fromUserId)
{
    return {{"command", "channel_message"},
            {"data", QJsonObject{{"id", id},
                                 {"time", timeText(time)},
                                 {"message", text},
                                 {"channel", channel},
                                 {"from", QJsonObject{{"user_id", fromUserId}}}}}};
}

// Before the root: no sign-in or history of an earlier test, quick reconnections; after it, none left either.
MessagingFixture::Prepared::Prepared()
{
    web_test::forgetSignIn();
    removeHistory();
    web_test::quickMessagingSocket();
}

MessagingFixture::Prepared::~Prepared()
{
    core::network::web::setDelayFilter({});
    web_test::forgetSignIn();
    removeHistory();
}

MessagingFixture::MessagingFixture()
{
    contacts_ = QJsonArray{contactJson(kB, "linked", kBName),
                           contactJson(kPendingIn, "pending_in", "Carl Young"),
                           contactJson(kPendingOut, "pending_out", "Dana Black"),
                           contactJson(kDeclined, "declined", "Eli Moss"),
                           contactJson(kBanned, "banned", "Fay Grant"),
                           contactJson(kOffline, "linked", "Gus Hale")};
    script();
    // Until restoreSocket() lifts it, a refusal rule leads; without one every handshake is taken.
    socket_.setScript(QJsonArray{});
}

MessagingFixture::~MessagingFixture()
{
    // A call still going on ends with the engine; the handler's reset wait must not outlive the stand-ins.
    if (auto* const factory = core::media::video_call::Factory::getInstance()) {
        if (std::shared_ptr<core::im::Contact> const b = contactB()) {
            QSharedPointer<core::media::video_call::Handler> const call = factory->getCallForContact(b);
            if (call && call->isRunning())
                call->stopCall();
        }
    }
}

void MessagingFixture::script()
{
    QJsonArray rules = extra_;
    for (auto& [channel, queue] : pages_) {
        // Pages already asked for are spent: a new script counts every rule afresh.
        size_t const asked = historyRequests(channel).size() - queue.requestsBefore;
        size_t const spent = std::min(asked, queue.pages.size());
        queue.pages.erase(queue.pages.begin(), queue.pages.begin() + static_cast<std::ptrdiff_t>(spent));
        queue.requestsBefore += spent;
        for (Page const& page : queue.pages) {
            QJsonObject made =
                rule("get_messages_history", success(QJsonObject{{"messages", page.messages}, {"end", page.end}}));
            made.insert("data", QJsonObject{{"channel", channel}});
            made.insert("times", 1);
            if (page.delaySeconds > 0)
                made.insert("delay", page.delaySeconds);
            rules.append(made);
        }
    }
    rules.append(rule("authorize", success(QJsonObject{{"access_token", "TOKEN-IM-UI"}})));
    rules.append(rule("deauthorize", QJsonObject{{"status", "success"}}));
    rules.append(rule("ws_authorize", success(QJsonObject{{"url", socket_.url()}, {"cookie", "COOKIE-IM-UI"}})));
    rules.append(rule("get_contact_list",
                      success(QJsonObject{{"revision", revision_}, {"my_contact", kMe}, {"contact_list", contacts_}})));
    rules.append(rule("get_messages_history", success(QJsonObject{{"messages", QJsonArray{}}, {"end", true}})));
    rules.append(rule("get_new_messages",
                      success(QJsonObject{{"messages", QJsonArray{}}, {"total_new", "0"}, {"total_unread", "0"}})));
    QJsonObject sent = rule("send_message_to_channel", success());
    sent.insert("serial", 9001);
    rules.append(sent);
    QJsonObject ended = rule("end_video_call", success());
    ended.insert("serial", 8001);
    rules.append(ended);
    rules.append(rule("get_stun_hosts", success(QJsonObject{{"hosts", QJsonArray{}}})));
    rules.append(rule("create_video_call", success(QJsonObject{{"channel", "call-b-1"}})));
    rules.append(rule("update_account_info", success(QJsonObject{{"my_contact", kMe}})));
    rules.append(rule("contact_operation", success(QJsonObject{{"revision", revision_}})));
    api_.setScript(rules);
}

bool MessagingFixture::signIn()
{
    core::im::Core* const im = engine().imCore();
    if (!im || !engine().webClient()->pushCommand(new core::network::web::api::LoginCommand("me@example.com", "pw")))
        return false;
    if (!test_support::eventuallyRunningEvents(
            [&] { return messaging().status() == 1 && messaging().contactIds().size() == contacts_.size(); },
            kPatienceMs))
        return false;
    QJsonArray frames;
    for (QString const& user : kOnline)
        frames.append(
            QJsonObject{{"command", "contact_status"}, {"data", QJsonObject{{"user_id", user}, {"status", "online"}}}});
    return pushFrames(frames) && contactB() && contactB()->isOnline();
}

std::shared_ptr<core::im::Message> MessagingFixture::pushFromB(QString const& text, unsigned long long id,
                                                               std::optional<QDateTime> const& time)
{
    return pushMessage(kBChannel, kBUserId, text, id, time);
}

std::shared_ptr<core::im::Message> MessagingFixture::pushMessage(QString const& channel, QString const& fromUserId,
                                                                 QString const& text, unsigned long long id,
                                                                 std::optional<QDateTime> const& time)
{
    std::shared_ptr<core::im::Message> got;
    Watch const watch(QObject::connect(&messaging(), &core::facade::Messaging::messageReceived, &messaging(),
                                       [&](QString const& on, std::shared_ptr<core::im::Message> const& message) {
                                           if (on == channel && message && message->id() == id)
                                               got = message;
                                       }));
    socket_.act(
        QJsonArray{QJsonObject{{"send", channelMessage(channel, QString::number(id), text,
                                                       time.value_or(QDateTime::currentDateTimeUtc()), fromUserId)}}});
    test_support::eventuallyRunningEvents([&] { return got != nullptr; }, kPatienceMs);
    return got;
}

bool MessagingFixture::pushFrames(QJsonArray const& frames)
{
    QJsonArray actions;
    for (QJsonValue const& frame : frames)
        actions.append(QJsonObject{{"send", frame}});
    // The socket keeps the order: once the core reports the presence of this unknown user, it handled the rest.
    QString const marker = QStringLiteral("sync-%1").arg(++syncs_);
    actions.append(
        QJsonObject{{"send", QJsonObject{{"command", "contact_status"},
                                         {"data", QJsonObject{{"user_id", marker}, {"status", "online"}}}}}});
    bool synced = false;
    Watch const watch(QObject::connect(&messaging(), &core::facade::Messaging::contactOnlineChanged, &messaging(),
                                       [&](int contactId, bool online) { synced |= contactId == -1 && online; }));
    socket_.act(actions);
    return test_support::eventuallyRunningEvents([&] { return synced; }, kPatienceMs);
}

bool MessagingFixture::setOnline(QString const& userId, bool online)
{
    std::shared_ptr<core::im::Contact> const contact = messaging().contactByUserId(userId);
    if (!contact)
        return false;
    socket_.act(QJsonArray{QJsonObject{
        {"send", QJsonObject{{"command", "contact_status"},
                             {"data", QJsonObject{{"user_id", userId}, {"status", online ? "online" : "offline"}}}}}}});
    return test_support::eventuallyRunningEvents(
        [&] {
            std::shared_ptr<core::im::Contact> const now = messaging().contactByUserId(userId);
            return now && now->isOnline() == online;
        },
        kPatienceMs);
}

bool MessagingFixture::changeContacts(QJsonArray const& contacts)
{
    contacts_ = contacts;
    ++revision_;
    script();
    socket_.act(QJsonArray{QJsonObject{{"send", QJsonObject{{"command", "contact_list_changed"}}}}});
    auto const matches = [&] {
        QList<int> const ids = messaging().contactIds();
        if (ids.size() != contacts_.size())
            return false;
        for (QJsonValue const& entry : contacts_) {
            QJsonObject const object = entry.toObject();
            std::shared_ptr<core::im::Contact> const contact = messaging().contact(object.value("contact_id").toInt());
            if (!contact || contact->status() != core::im::contactStatusFromString(object.value("status").toString()))
                return false;
        }
        return true;
    };
    return test_support::eventuallyRunningEvents(matches, kPatienceMs);
}

bool MessagingFixture::addPendingRequest(int id, QString const& name)
{
    QJsonArray contacts = contacts_;
    contacts.append(contactJson(id, "pending_in", name));
    return changeContacts(contacts);
}

bool MessagingFixture::changeStatus(int id, QString const& status)
{
    QJsonArray contacts;
    for (QJsonValue const& entry : contacts_) {
        QJsonObject object = entry.toObject();
        if (object.value("contact_id").toInt() == id)
            object.insert("status", status);
        contacts.append(object);
    }
    return changeContacts(contacts);
}

void MessagingFixture::answerHistory(QString const& channel, std::vector<Page> const& pages)
{
    auto found = std::find_if(pages_.begin(), pages_.end(), [&](auto const& entry) { return entry.first == channel; });
    if (found == pages_.end())
        found = pages_.insert(pages_.end(), {channel, PageQueue{}});
    found->second.pages = pages;
    found->second.requestsBefore = historyRequests(channel).size();
    script();
}

std::vector<QString> MessagingFixture::historyRequests(QString const& channel) const
{
    std::vector<QString> asked;
    for (QJsonObject const& data : sentOf("get_messages_history")) {
        if (data.value("channel").toString() == channel)
            asked.push_back(data.value("message_id").toString());
    }
    return asked;
}

void MessagingFixture::addRules(QJsonArray const& rules)
{
    for (QJsonValue const& made : rules)
        extra_.append(made);
    script();
}

void MessagingFixture::clearRules()
{
    extra_ = QJsonArray{};
    script();
}

std::vector<QJsonObject> MessagingFixture::sentOf(QString const& command) const
{
    std::vector<QJsonObject> found;
    for (test_support::WebApiRequest const& request : api_.requests()) {
        if (request.command() == command)
            found.push_back(request.json().value("command").toObject().value("data").toObject());
    }
    return found;
}

bool MessagingFixture::waitForSent(QString const& command, size_t count, int timeoutMs) const
{
    return test_support::eventuallyRunningEvents([&] { return sentOf(command).size() >= count; }, timeoutMs);
}

bool MessagingFixture::dropSocket()
{
    socket_.setScript(QJsonArray{QJsonObject{{"on", "handshake"}, {"refuse", 503}}});
    socket_.act(QJsonArray{QJsonObject{{"drop", true}}});
    return test_support::eventuallyRunningEvents([&] { return messaging().status() == 0; }, kPatienceMs);
}

bool MessagingFixture::restoreSocket()
{
    socket_.setScript(QJsonArray{});
    return test_support::eventuallyRunningEvents([&] { return messaging().status() == 1; }, kPatienceMs);
}

bool MessagingFixture::placeCallToB()
{
    auto* const factory = core::media::video_call::Factory::getInstance();
    std::shared_ptr<core::im::Contact> const b = contactB();
    if (!factory || !b)
        return false;
    // Asked once before the call starts, the facade follows the line's state from then on.
    messaging().callState(kB);
    QSharedPointer<core::media::video_call::Handler> const call = factory->getCallForContact(b);
    if (!call || !call->startNewCall())
        return false;
    return test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallWaiting; }, kPatienceMs);
}

bool MessagingFixture::endCallOfB()
{
    auto* const factory = core::media::video_call::Factory::getInstance();
    std::shared_ptr<core::im::Contact> const b = contactB();
    if (!factory || !b)
        return false;
    QSharedPointer<core::media::video_call::Handler> const call = factory->getCallForContact(b);
    if (!call)
        return false;
    call->stopCall();
    return test_support::eventuallyRunningEvents(
        [&] { return messaging().callState(kB) == core::facade::Messaging::CallFinished; }, kPatienceMs);
}

} // namespace im_test
