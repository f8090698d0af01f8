/*
 * Checks the push notification client against two local scripted servers, one that answers the web
 * API's token request and one that plays the WebSocket peer. Once start() has built the client, it
 * sits out a start delay, asks for a token record, opens the address in that record, sends the
 * record as a text message and turns what is pushed back into signals. The waits between these
 * steps pass through a delay filter that notes the length asked for and arms a short one, so a
 * back-off of hours runs in milliseconds. The record lives in a settings store that outlasts a
 * client, so tests clear or fill it before start(). Scripts and armed waits are also set first;
 * after that a test can only poll, because the client works from the event loop.
 */
#include "libcore/network/web/notification/client.h"

#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/identity.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/client.h"
#include "libcore/network/web/delay_filter.h"
#include "libcore/settings/network.h"
#include "libcore/settings/secrets.h"
#include "tests/libcore/network/web/notification/push_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/qt_messages.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using core::network::web::notification::Client;
using test_support::PushServer;
using test_support::WebApiServer;

namespace {

// The token inside the records that tokenRecord() builds. It is a distinctive text so that the
// tests on logs and on the settings file can search for it without chance matches.
QString const kSecret = QStringLiteral("PuSh-SeCrEt-7731");
QString const kHmacCommand = QStringLiteral("get_hmac_token");

// Polls `done` while the event loop keeps running; a plain sleep would stop the timers and sockets
// of this thread, and the client with them. The condition is tested before the clock, so one that
// already holds succeeds at once whatever the timeout. On false the caller has to stop, which is
// why the calls sit in ASSERT_TRUE.
bool waitUntil(std::function<bool()> const& done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// One wait as the client asked for it: `ms` is the length asked for, not the shorter one that was
// armed in its place.
struct Wait
{
    std::string what;
    int ms = 0;
};

// Reads every wait the client asks for and arms a short one instead: 20 ms unless the test says otherwise for a
// name, or keeps waits from `keepFromMs` up as asked (so that they stay pending).
class Waits
{
public:
    Waits()
    {
        // The filter captures `this`, so it may be installed only as long as this object lives;
        // the destructor replaces it with an empty one.
        core::network::web::setDelayFilter([this](char const* what, int ms) {
            // The limit on each handshake is kept apart from the waits between steps, and stays pending unless a
            // test arms it.
            if (std::string(what) == "push handshake") {
                handshakeLimits_.push_back(ms);
                auto const armed = armed_.find(what);
                // 1 << 30 ms is more than twelve days, so an unarmed handshake limit does not fire
                // while a test runs.
                return armed != armed_.end() ? armed->second : 1 << 30;
            }
            // Noted before the length is replaced, so the tests compare the client's own figures,
            // such as 30000, although only 20 ms pass.
            asked_.push_back({what, ms});
            auto const found = armed_.find(what);
            if (found != armed_.end())
                return found->second;
            // Reached only for names that are not armed, so arm() wins over keepFrom(). After
            // keepFrom(3600000) a wait of 3600000 stays as asked, while one of 200000 still
            // becomes 20.
            return ms >= keepFromMs_ ? ms : 20;
        });
    }
    ~Waits() { core::network::web::setDelayFilter({}); }

    // Acts on waits asked for from now on; one already handed back by the filter keeps its length.
    // Hence the calls before start().
    void arm(std::string const& what, int ms) { armed_[what] = ms; }
    void keepFrom(int ms) { keepFromMs_ = ms; }

    std::vector<Wait> const& asked() const { return asked_; }
    // The lengths asked for under one name, oldest first. The list grows over the whole test, so a
    // test that starts several clients looks at the last entry or subtracts an earlier count.
    std::vector<int> askedFor(std::string const& what) const
    {
        std::vector<int> result;
        for (Wait const& wait : asked_)
            if (wait.what == what)
                result.push_back(wait.ms);
        return result;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (Wait const& wait : asked_)
            result.push_back(wait.what);
        return result;
    }

    // The first `count` names: what comes after them may already be asked for by the time a test looks.
    std::vector<std::string> firstNames(size_t count) const
    {
        std::vector<std::string> result = names();
        // The min() matters when fewer names have been asked for: resize() alone would pad the
        // list with empty strings.
        result.resize(std::min(result.size(), count));
        return result;
    }

    std::vector<int> const& handshakeLimits() const { return handshakeLimits_; }

private:
    std::vector<Wait> asked_;
    std::vector<int> handshakeLimits_;
    std::map<std::string, int> armed_;
    // The default is beyond any wait the tests expect, so without keepFrom() each unarmed wait is
    // cut to 20 ms.
    int keepFromMs_ = 1 << 30;
};

// Every signal of the client as one line, in the order they came.
class Signals
{
public:
    // Connects to a client that already exists, so a signal emitted inside the client's
    // constructor is not recorded. The lines stay readable after the client is gone, because they
    // are copies held here.
    explicit Signals(Client& client)
    {
        QObject::connect(&client, &Client::htmlNotification, &context_,
                         [this](QString const& url, QByteArray const& data, QSize const& size) {
                             // A size of 500 by 300 ends the line with "500x300"; the data is put
                             // in as the text the client emitted, quotes and braces included.
                             lines_ << QStringLiteral("html %1 %2 %3x%4")
                                           .arg(url, QString::fromUtf8(data))
                                           .arg(size.width())
                                           .arg(size.height());
                         });
        QObject::connect(&client, &Client::systemNotification, &context_,
                         [this](QByteArray const& data) { lines_ << "system " + QString::fromUtf8(data); });
        QObject::connect(&client, &Client::serviceNotification, &context_,
                         [this](QString const& service) { lines_ << "service " + service; });
        QObject::connect(&client, &Client::updateDeviceList, &context_,
                         [this] { lines_ << QStringLiteral("devices"); });
        // States are kept apart from the lines, so a test can demand that no notification came
        // while the connection went up and down.
        QObject::connect(&client, &Client::stateChanged, &context_, [this](Client::State state) { states_ << state; });
    }

    QStringList lines_;
    QList<Client::State> states_;

private:
    // The receiver of each connection above. When it is destroyed Qt drops the connections, so a
    // client that outlives this object does not call into freed memory.
    QObject context_;
};

// The token record's store object, read and written behind the client's back.
class HmacStore : public core::AppSettingsObject
{
public:
    HmacStore()
    {
        // This path has to be the one under which the client keeps its record; with another one
        // the tests would clear and read a different place.
        initFromRootTree(
            {QStringLiteral("network"), QStringLiteral("web"), QStringLiteral("notification"), QStringLiteral("hmac")});
    }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return false; }

    QByteArray data() const { return getValue(QStringLiteral("data")).toByteArray(); }
    // Tells a missing entry from an empty one. data() gives an empty byte array for both, so it
    // cannot show that the record was deleted.
    bool hasData() const
    {
        bool found = false;
        getValue(QStringLiteral("data"), QVariant(), &found);
        return found;
    }
    // The last notification id, stored beside the record and not in it, so it can survive when the
    // record is dropped. It is empty when there is none.
    QString lid() const { return getValue(QStringLiteral("lid")).toString(); }
    // The record as the client stored it; empty when it is not in the protected form.
    QJsonObject record() const
    {
        // Undoes the layers from the outside in: protection, then Base64, then JSON. Damage in the
        // inner layers also ends in an empty object, since an unreadable document has no object,
        // so an absent key here does not prove that a record exists.
        auto const base64 = core::settings::unprotectSecret(data());
        if (!base64)
            return QJsonObject();
        return QJsonDocument::fromJson(QByteArray::fromBase64(base64->toLatin1())).object();
    }
};

// Wraps the steps of one connection in the form the push server's script takes. The order counts:
// a leading "wait_text" holds the later steps back until the client's record has arrived.
QJsonObject plan(QJsonArray const& steps)
{
    return QJsonObject{{QStringLiteral("steps"), steps}};
}

// A script entry for a connection whose opening request is answered with an HTTP error, so it
// never becomes a WebSocket. Such an attempt still counts as a "handshake" event on the server,
// which the tests rely on when they count attempts.
QJsonObject rejected(int status = 403)
{
    return QJsonObject{{QStringLiteral("reject"), status}};
}

// A connection that takes the record and stays open.
QJsonObject const kHold = plan({QJsonObject{{QStringLiteral("wait_text"), 1}}});

class PushClient : public ::testing::Test
{
protected:
    // The tests of the suite share one settings store: each starts without a record or a notification id.
    PushClient() : manager_(&network_)
    {
        // Done before a client exists, so its first look at the store finds neither entry and it
        // has to ask for a token. Tests that need an entry write it afterwards, before start().
        HmacStore store;
        store.deleteValue(QStringLiteral("data"));
        store.deleteValue(QStringLiteral("lid"));
    }

    // Serves both as the answer to the token request and as the value the sent record is compared
    // with. The expiry time is a non-empty text on purpose: only such a record takes the last
    // notification id over.
    QJsonObject tokenRecord(QString const& url) const
    {
        return QJsonObject{{QStringLiteral("url"), url},
                           {QStringLiteral("token"), kSecret},
                           {QStringLiteral("exp_time"), QStringLiteral("2031-01-01T00:00:00Z")},
                           {QStringLiteral("uid"), QStringLiteral("u-1")}};
    }

    void start()
    {
        // The order follows the dependencies: the push client is given a pointer to the web
        // client, and the signals need the push client. Calling this again replaces the web client
        // first, so a test that loops resets `client_` beforehand; otherwise the old one would be
        // left with a dangling pointer.
        web_ = std::make_unique<api::Client>(&manager_);
        client_ = std::make_unique<Client>(web_.get());
        signals_ = std::make_unique<Signals>(*client_);
    }

    // Counts from the start of the test, or from the last clearRequests() on the API server. Other
    // commands are left out.
    size_t tokenRequests() const
    {
        size_t count = 0;
        for (auto const& request : api_.requests())
            count += request.command() == kHmacCommand ? 1 : 0;
        return count;
    }

    // The records the client sent on each connection so far.
    std::vector<QJsonObject> sentRecords() const
    {
        std::vector<QJsonObject> result;
        for (QJsonObject const& event : push_.events(QStringLiteral("text")))
            result.push_back(QJsonDocument::fromJson(event.value(QStringLiteral("text")).toString().toUtf8()).object());
        return result;
    }

    // Declared first so that it is built before and destroyed after everything else: members go in
    // reverse order, so the client is gone before the filter is removed. The client also goes
    // before `web_`, whose pointer it was given.
    Waits waits_;
    core::settings::Network network_;
    core::network::Manager manager_;
    WebApiServer api_;
    PushServer push_;
    std::unique_ptr<api::Client> web_;
    std::unique_ptr<Client> client_;
    std::unique_ptr<Signals> signals_;
};

// Follows one undisturbed run, from silence through the token request to an open connection, and
// checks that the client says nothing beyond its record.
TEST_F(PushClient, StaysQuietForItsStartDelayThenSendsTheTokenRecordAsItsOnlyMessage)
{
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    push_.setScript({{QStringLiteral("default"), kHold}});
    // Long enough for the look after 400 ms to fall inside the start delay; at the usual 20 ms the
    // request would already be out.
    waits_.arm("push start", 1500);
    start();

    ASSERT_FALSE(waits_.asked().empty());
    EXPECT_EQ(waits_.asked()[0].what, "push start");
    EXPECT_EQ(waits_.asked()[0].ms, 30000);
    EXPECT_EQ(client_->state(), Client::Connecting);
    // This has to stay well below the 1500 ms armed above, or the two checks for silence would
    // race with the first request.
    QTest::qWait(400);
    EXPECT_TRUE(api_.requests().empty());
    EXPECT_TRUE(push_.events().empty());

    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == 1; }));
    auto const requests = api_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command(), kHmacCommand);
    // No "push token" or retry appears in between: after the start delay a missing record is asked
    // for at once, and the second wait comes between its arrival and the connection.
    EXPECT_EQ(waits_.names(), (std::vector<std::string>{"push start", "push connect"}));
    EXPECT_EQ(waits_.askedFor("push connect"), std::vector<int>{30000});

    auto const handshakes = push_.events(QStringLiteral("handshake"));
    ASSERT_EQ(handshakes.size(), 1u);
    EXPECT_EQ(handshakes[0].value(QStringLiteral("path")).toString(), QStringLiteral("/push"));
    EXPECT_EQ(handshakes[0].value(QStringLiteral("user_agent")).toString(), core::misc::commonUserAgent());
    // The record as the web API gave it, with nothing added (no notification has been seen yet).
    EXPECT_EQ(sentRecords().at(0), tokenRecord(push_.url()));
    ASSERT_TRUE(waitUntil([&] { return client_->state() == Client::Connected; }));
    // The client begins as Connecting without announcing it, so the change to Connected is the
    // only one recorded.
    EXPECT_EQ(signals_->states_, (QList<Client::State>{Client::Connected}));

    // Nothing else, ever: no second message, no keep-alive of its own, no further command.
    QTest::qWait(500);
    EXPECT_EQ(push_.events(QStringLiteral("text")).size(), 1u);
    EXPECT_EQ(push_.count(QStringLiteral("binary")), 0u);
    EXPECT_EQ(api_.requests().size(), 1u);
    EXPECT_TRUE(signals_->lines_.isEmpty());
}

// Sends a whole table of messages over a single connection and compares the signals as one list,
// so a missing, surplus or misplaced signal shows up.
TEST_F(PushClient, TurnsPushedMessagesIntoSignalsAndIgnoresWhatItCannotRead)
{
    struct Case
    {
        QJsonValue message; // a text is sent as it is, anything else as its JSON text
        QString signal;     // empty: none
        bool binary = false;
    };
    QString const page = QStringLiteral("https://pages.example.com/n?x=1&width=500&height=300");
    // The size of an html message comes from the query of its address: "width=500&height=300"
    // gives 500x300, a width of "wide" counts as 0, and an address without a query gives 0x0. The
    // data is passed on as compact JSON text, and as "null" when the message has none.
    std::vector<Case> const cases = {
        {QJsonObject{{"type", "service"}, {"command", "get_stream_info"}}, "service facebook"},
        {QJsonObject{{"type", "service"}, {"command", "get_stream_info_youtube"}}, "service youtube"},
        {QJsonObject{{"type", "service"}, {"command", "get_stream_info_twitch"}}, "service twitch"},
        {QJsonObject{{"type", "service"}, {"command", "login_facebook"}}, "service login_facebook"},
        {QJsonObject{{"type", "service"}, {"command", "login_googleplus"}}, "service login_googleplus"},
        {QJsonObject{{"type", "service"}, {"command", "login_twitter"}}, "service login_twitter"},
        {QJsonObject{{"type", "service"}, {"command", "auth_invite_qr_login"}}, "devices"},
        {QJsonObject{{"type", "service"}, {"command", "reboot"}}, ""},
        {QJsonObject{{"type", "service"}, {"command", 5}}, ""},
        {QJsonObject{{"type", "service"}}, ""},
        {QJsonObject{{"type", "html"}, {"url", page}, {"data", QJsonObject{{"a", 1}}}},
         "html " + page + " {\"a\":1} 500x300"},
        {QJsonObject{{"type", "html"}, {"url", "http://pages.example.com/n"}},
         "html http://pages.example.com/n null 0x0"},
        {QJsonObject{{"type", "html"}, {"url", "https://e.example/?width=wide&height=300"}, {"data", "s"}},
         "html https://e.example/?width=wide&height=300 \"s\" 0x300"},
        // Only web pages are handed to the dialog.
        {QJsonObject{{"type", "html"}, {"url", "javascript:alert(1)//?width=500&height=300"}}, ""},
        {QJsonObject{{"type", "html"}, {"url", "file:///etc/passwd?width=500&height=300"}}, ""},
        {QJsonObject{{"type", "html"}, {"url", "ftp://pages.example.com/n"}}, ""},
        {QJsonObject{{"type", "html"}, {"url", 7}}, ""},
        {QJsonObject{{"type", "html"}, {"data", 1}}, ""},
        {QJsonObject{{"type", "system"}, {"data", QJsonObject{{"k", "v"}}}}, "system {\"k\":\"v\"}"},
        {QJsonObject{{"type", "system"}, {"data", QJsonArray{1, true}}}, "system [1,true]"},
        {QJsonObject{{"type", "system"}, {"data", 5}}, "system 5"},
        {QJsonObject{{"type", "system"}}, "system null"},
        // An id that is not a text ends the handling before anything is emitted.
        {QJsonObject{{"type", "system"}, {"id", 7}, {"data", 1}}, ""},
        {QJsonObject{{"type", "other"}, {"data", 1}}, ""},
        {QJsonObject{{"type", ""}, {"data", 1}}, ""},
        {QJsonObject{{"type", 3}, {"data", 1}}, ""},
        {QJsonObject{{"type", QJsonObject()}, {"data", 1}}, ""},
        {QJsonObject{{"command", "login_twitter"}}, ""},
        {QStringLiteral("not json at all"), ""},
        {QStringLiteral("{\"type\": \"system\", \"data\": "), ""},
        {QStringLiteral("[{\"type\": \"system\"}]"), ""},
        {QStringLiteral("\"system\""), ""},
        {QStringLiteral("{\"type\":\"system\",\"data\":\"in a binary frame\"}"), "", true},
    };
    // The messages may follow only once the record has arrived, as on a real connection.
    QJsonArray steps{QJsonObject{{"wait_text", 1}}};
    QStringList expected;
    for (Case const& c : cases) {
        // Only texts and objects go through here unchanged in meaning: toObject() turns anything
        // else into an empty object. That is why the array and the bare string in the table are
        // written as texts.
        QJsonValue const payload = c.message.isString()
                                       ? c.message
                                       : QJsonValue(QString::fromUtf8(QJsonDocument(c.message.toObject()).toJson()));
        steps.append(QJsonObject{{c.binary ? "send_binary" : "send", payload}});
        if (!c.signal.isEmpty())
            expected << c.signal;
    }
    // An end mark. Messages arrive in order, so once its signal is there each earlier message has
    // been handled, including those that should give none.
    steps.append(QJsonObject{{"send", QJsonObject{{"type", "system"}, {"data", "end"}}}});
    expected << QStringLiteral("system \"end\"");

    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    push_.setScript({{QStringLiteral("default"), plan(steps)}});
    start();
    // The comparison is >= so that a surplus signal does not make this run into the timeout; the
    // exact check below then prints both lists.
    ASSERT_TRUE(waitUntil([&] { return signals_->lines_.size() >= expected.size(); }));
    QTest::qWait(100);
    EXPECT_EQ(signals_->lines_, expected);
    // None of it closed the connection.
    EXPECT_EQ(push_.count(QStringLiteral("handshake")), 1u);
    EXPECT_EQ(client_->state(), Client::Connected);
}

// Follows a notification id from the message that brings it into the store, and from there into
// the next token record, across a token change ordered by the server.
TEST_F(PushClient, KeepsTheLastNotificationIdAndHandsItToTheNextRecordAfterAnUpdateOrder)
{
    HmacStore store;
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    // The pauses of one second give the test time to look at the store between two messages.
    // Without them the id could already be stored when its absence is checked, and the record
    // already gone when its id is read.
    push_.setScript(
        {{QStringLiteral("connections"),
          QJsonArray{
              plan({QJsonObject{{"wait_text", 1}},
                    // An id without a type changes nothing.
                    QJsonObject{{"send", QJsonObject{{"id", "n-1"}}}},
                    QJsonObject{{"send", QJsonObject{{"type", "system"}, {"data", 1}}}}, QJsonObject{{"sleep", 1.0}},
                    QJsonObject{{"send", QJsonObject{{"type", "system"}, {"id", "n-7"}, {"data", 2}}}},
                    QJsonObject{{"sleep", 1.0}},
                    QJsonObject{{"send", QJsonObject{{"type", "service"}, {"command", "update_hmac"}}}}})}},
         {QStringLiteral("default"), kHold}});
    // Holds the client back after the update order, so there are 800 ms in which the store can be
    // seen with the id but without a record.
    waits_.arm("push token", 800);
    start();
    ASSERT_TRUE(waitUntil([&] { return signals_->lines_.size() == 1; }));
    // The message with only an id was sent before the one whose signal has just come, so it has
    // been handled by now and has left no trace.
    EXPECT_EQ(store.lid(), QString());
    EXPECT_FALSE(store.record().contains(QStringLiteral("last_notif_id")));

    ASSERT_TRUE(waitUntil([&] { return signals_->lines_.size() == 2; }));
    EXPECT_EQ(store.lid(), QStringLiteral("n-7"));
    EXPECT_EQ(store.record().value(QStringLiteral("last_notif_id")).toString(), QStringLiteral("n-7"));
    // Marks where the list of waits stood before the update order, so that only the later ones are
    // compared below.
    size_t const waitsBefore = waits_.asked().size();

    // Then the server orders a new token: the record goes (the id stays), the socket is closed normally, and a
    // new token is asked for after the usual wait.
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("closed")) == 1; }));
    // 1000 is the WebSocket code for a normal closure.
    EXPECT_EQ(push_.events(QStringLiteral("closed"))[0].value(QStringLiteral("code")).toInt(), 1000);
    EXPECT_FALSE(store.hasData());
    EXPECT_EQ(store.lid(), QStringLiteral("n-7"));

    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == 2; }));
    EXPECT_EQ(tokenRequests(), 2u);
    std::vector<std::string> later;
    for (size_t i = waitsBefore; i < waits_.asked().size(); ++i)
        later.push_back(waits_.asked()[i].what);
    // There is no "push reconnect" here: a closure that follows the server's order is not treated
    // as a loss and does not go through the back-off.
    EXPECT_EQ(later, (std::vector<std::string>{"push token", "push connect"}));
    EXPECT_EQ(waits_.askedFor("push token"), std::vector<int>{30000});
    // The API's answer carries no id, so the client has added it from the stored one, both to what
    // it sends and to what it keeps.
    EXPECT_EQ(sentRecords().back().value(QStringLiteral("last_notif_id")).toString(), QStringLiteral("n-7"));
    EXPECT_EQ(store.record().value(QStringLiteral("last_notif_id")).toString(), QStringLiteral("n-7"));
}

// An id is waiting in the store in each case; only the form of "exp_time" decides whether it
// enters the new record. A non-empty text does; an empty text, a missing key and a number do not.
TEST_F(PushClient, OnlyARecordThatExpiresTakesTheLastNotificationIdOver)
{
    struct Case
    {
        QJsonValue expTime; // undefined: absent
        bool carried;
    };
    std::vector<Case> const cases = {{QStringLiteral("2031-01-01T00:00:00Z"), true},
                                     {QStringLiteral(""), false},
                                     {QJsonValue(QJsonValue::Undefined), false},
                                     {QJsonValue(5), false}};
    for (Case const& c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.expTime}).toJson().toStdString());
        {
            HmacStore store;
            // An id without a record: the client is forced to ask for a token and has something to
            // hand over when the answer comes.
            store.setValue(QStringLiteral("lid"), QStringLiteral("n-3"));
            store.deleteValue(QStringLiteral("data"));
        }
        QJsonObject record = tokenRecord(push_.url());
        record.remove(QStringLiteral("exp_time"));
        if (!c.expTime.isUndefined())
            record.insert(QStringLiteral("exp_time"), c.expTime);
        api_.answerSuccess(kHmacCommand, record);
        push_.setScript({{QStringLiteral("default"), kHold}});
        // The push server serves all cases and keeps its events, so each case counts from here.
        size_t const sent = push_.count(QStringLiteral("text"));
        start();
        ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == sent + 1; }));
        QJsonObject const received = sentRecords().back();
        EXPECT_EQ(received.contains(QStringLiteral("last_notif_id")), c.carried);
        if (c.carried) {
            EXPECT_EQ(received.value(QStringLiteral("last_notif_id")).toString(), QStringLiteral("n-3"));
        }
        // Closes this case's connection and has to come before the next start(), which replaces
        // the web client.
        client_.reset();
    }
}

// Walks the back-off one failure at a time: two reconnection waits of minutes, one of hours, then
// a new token. A refused token request before it shows that its retry has a wait of its own.
TEST_F(PushClient, ClimbsTheRetryLadderAndDropsTheTokenAtTheFourthFailure)
{
    // The first rule answers once with a refusal; from the second request on the next rule gives
    // the record.
    api_.setScript(QJsonArray{
        QJsonObject{{"command", kHmacCommand}, {"times", 1}, {"result", QJsonObject{{"status", "access_denied"}}}},
        QJsonObject{{"command", kHmacCommand},
                    {"result", QJsonObject{{"status", "success"}, {"data", tokenRecord(push_.url())}}}}});
    // One connection that is established and then closed, three refused ones, and after these a
    // peer that stays open for the new token.
    push_.setScript(
        {{QStringLiteral("connections"), QJsonArray{plan({QJsonObject{{"wait_text", 1}}, QJsonObject{{"close", 1000}}}),
                                                    rejected(), rejected(503), rejected()}},
         {QStringLiteral("default"), kHold}});
    // The one-to-three-hour wait stays pending as asked.
    waits_.keepFrom(3600000);
    start();

    // Three attempts: the one that was established, the 403 and the 503. The third refusal is left
    // for forceConnect() below.
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("handshake")) == 3; }));
    ASSERT_TRUE(waitUntil([&] { return waits_.askedFor("push reconnect").size() == 3; }));
    EXPECT_EQ(waits_.names(), (std::vector<std::string>{"push start", "push token retry", "push connect",
                                                        "push reconnect", "push reconnect", "push reconnect"}));
    int const retry = waits_.askedFor("push token retry").at(0);
    EXPECT_GE(retry, 60000);
    EXPECT_LE(retry, 600000);
    auto const reconnects = waits_.askedFor("push reconnect");
    // After the loss of an established connection: 20 to 200 s.
    EXPECT_GE(reconnects[0], 20000);
    EXPECT_LE(reconnects[0], 200000);
    // After a second failure in a row: 20 s again, plus at most what is left of those 180 s.
    EXPECT_GE(reconnects[1], 20000);
    // The two random parts share one budget of 180 s. If the first wait was 140 s it used 120 of
    // them, so the second may be at most 20 + 60 = 80 s.
    EXPECT_LE((reconnects[0] - 20000) + (reconnects[1] - 20000), 180000);
    // After a third: one to three hours.
    EXPECT_GE(reconnects[2], 3600000);
    EXPECT_LE(reconnects[2], 10800000);
    EXPECT_EQ(tokenRequests(), 2u);
    // Three failures in a row have not touched the stored record; only the fourth removes it.
    EXPECT_TRUE(HmacStore().hasData());

    // The long wait is pending; forceConnect() stops it and connects at once.
    QTest::qWait(300);
    EXPECT_EQ(push_.count(QStringLiteral("handshake")), 3u);
    EXPECT_EQ(client_->state(), Client::Connecting);
    client_->forceConnect();
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("handshake")) == 4; }, 2000));

    // That was the fourth failure in a row: the record is dropped and a new one is asked for.
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == 2; }));
    // The refused request, the one that gave the first record, and the one after the record was
    // dropped.
    EXPECT_EQ(tokenRequests(), 3u);
    // Index 6 follows directly on the third reconnection wait, so forceConnect() went ahead
    // without asking for a named wait first.
    EXPECT_EQ(waits_.names().at(6), "push token");
    EXPECT_EQ(waits_.askedFor("push token"), std::vector<int>{30000});
    ASSERT_TRUE(waitUntil([&] { return client_->state() == Client::Connected; }));
}

// Two counts run side by side: an established connection resets the length of the back-off, but
// not the number of losses after which the token is replaced.
TEST_F(PushClient, EveryFourthLossOfAnEstablishedConnectionFetchesANewToken)
{
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    QJsonObject const shortLived = plan({QJsonObject{{"wait_text", 1}}, QJsonObject{{"close", 1000}}});
    push_.setScript({{QStringLiteral("connections"), QJsonArray{shortLived, shortLived, shortLived, shortLived}},
                     {QStringLiteral("default"), kHold}});
    start();
    for (size_t losses = 1; losses <= 3; ++losses) {
        // After loss n the record is sent for the (n + 1)th time, still from the first token
        // request.
        ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == losses + 1; }));
        EXPECT_EQ(tokenRequests(), 1u) << "after loss " << losses;
    }
    // Four records on the short connections and a fifth on the one that holds, this time after a
    // second token request.
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == 5; }));
    EXPECT_EQ(tokenRequests(), 2u);
    // A successful connection in between starts the ladder afresh each time.
    auto const reconnects = waits_.askedFor("push reconnect");
    // Three and not four: the fourth loss leads to "push token" in place of a reconnection.
    ASSERT_EQ(reconnects.size(), 3u);
    for (int wait : reconnects) {
        EXPECT_GE(wait, 20000);
        EXPECT_LE(wait, 200000);
    }
    EXPECT_EQ(waits_.askedFor("push token"), std::vector<int>{30000});
}

// Every way a connection can end early costs one step of the back-off and no token.
TEST_F(PushClient, ReconnectsWithTheBackOffAfterEveryKindOfLoss)
{
    struct Case
    {
        char const* name;
        QJsonObject plan;
    };
    std::vector<Case> const cases = {
        {"handshake refused", rejected(403)},
        {"handshake failed on the server", rejected(500)},
        {"cut before the record", plan({QJsonObject{{"drop", true}}})},
        {"cut after the record", plan({QJsonObject{{"wait_text", 1}}, QJsonObject{{"drop", true}}})},
        {"closed with an error code", plan({QJsonObject{{"wait_text", 1}}, QJsonObject{{"close", 1011}}})},
        {"closed normally", plan({QJsonObject{{"wait_text", 1}}, QJsonObject{{"close", 1000}}})},
        {"a message over the bound",
         plan({QJsonObject{{"wait_text", 1}},
               QJsonObject{{"send_size", double(core::network::web::notification::kMaxIncomingMessageBytes + 1)}}})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, so its counts start at zero and its list of scripted
        // connections at the first entry.
        PushServer push;
        QJsonObject record = tokenRecord(push.url());
        api_.answerSuccess(kHmacCommand, record);
        push.setScript({{QStringLiteral("connections"), QJsonArray{c.plan}}, {QStringLiteral("default"), kHold}});
        // The record of the previous case names a server that no longer exists; left in place, it
        // would be used without asking for a new one.
        HmacStore().deleteValue(QStringLiteral("data"));
        size_t const before = tokenRequests();
        start();
        ASSERT_TRUE(waitUntil([&] {
            // Two handshakes are the failed one and its successor. The number of records is left
            // open: a connection cut early may end before or after the record was sent, while the
            // second one always sends it.
            return push.count(QStringLiteral("handshake")) == 2 && push.count(QStringLiteral("text")) >= 1 &&
                   client_->state() == Client::Connected;
        }));
        EXPECT_EQ(tokenRequests(), before + 1);
        // The waits of earlier cases are still in this list, so only the last entry belongs to
        // this one.
        auto const reconnects = waits_.askedFor("push reconnect");
        ASSERT_FALSE(reconnects.empty());
        EXPECT_GE(reconnects.back(), 20000);
        EXPECT_LE(reconnects.back(), 200000);
        EXPECT_TRUE(signals_->lines_.isEmpty());
        client_.reset();
        signals_.reset();
    }
}

// A port nothing listens on: the socket reports an error (and maybe no disconnection); each one is a failed
// attempt, and the fourth drops the record.
TEST_F(PushClient, CountsConnectionsThatAreRefusedAsFailedAttempts)
{
    // The port is picked as a free one, so the connection is refused at once and no handshake
    // limit is needed.
    QString const url = QStringLiteral("ws://127.0.0.1:%1/push").arg(test_support::freeLoopbackPort());
    api_.answerSuccess(kHmacCommand, tokenRecord(url));
    start();
    // The second token request is the visible end of four failed attempts, since the client asks
    // again only after dropping the first record.
    ASSERT_TRUE(waitUntil([&] { return tokenRequests() == 2; }));
    // Only the first six are compared, because the new record names the same dead address and the
    // round begins again.
    EXPECT_EQ(waits_.firstNames(6), (std::vector<std::string>{"push start", "push connect", "push reconnect",
                                                              "push reconnect", "push reconnect", "push token"}));
    EXPECT_FALSE(signals_->states_.contains(Client::Connected));
}

// A peer that takes the connection and never answers the opening request: each attempt is given up after the
// handshake limit and counts as a failed one, as for a refused connection.
TEST_F(PushClient, GivesUpAHandshakeThatNeverEndsAsAFailedAttempt)
{
    test_support::SilentServer silent;
    QString const url = QStringLiteral("ws://127.0.0.1:%1/push").arg(silent.port());
    api_.answerSuccess(kHmacCommand, tokenRecord(url));
    // Unarmed, the limit would stay pending and the client would hang in its first attempt, since
    // this peer neither answers nor closes.
    waits_.arm("push handshake", 100);
    start();
    ASSERT_TRUE(waitUntil([&] { return tokenRequests() == 2; }));
    EXPECT_EQ(waits_.firstNames(6), (std::vector<std::string>{"push start", "push connect", "push reconnect",
                                                              "push reconnect", "push reconnect", "push token"}));
    // One limit for each of the four attempts that led to the second token request; a further
    // round may already have added more.
    ASSERT_GE(waits_.handshakeLimits().size(), 4u);
    EXPECT_EQ(waits_.handshakeLimits()[0], 30000);
    EXPECT_FALSE(signals_->states_.contains(Client::Connected));
}

// Answers to the token request that give no record to connect with. (A reset connection is not among them: the
// network layer sends the request again by itself.)
TEST_F(PushClient, AsksAgainWhenATokenAnswerGivesNoUsableRecord)
{
    struct Case
    {
        char const* name;
        QJsonObject rule; // the first answer to "get_hmac_token"
        std::vector<std::string> waits;
    };
    // The two usual paths: a request that failed goes through the retry wait, while an answer that
    // succeeded but gave no object is followed by the normal token wait.
    std::vector<std::string> const failed{"push start", "push token retry", "push connect"};
    std::vector<std::string> const empty{"push start", "push token", "push connect"};
    std::vector<Case> const cases = {
        {"HTTP error", QJsonObject{{"status", 500}, {"text", "down"}}, failed},
        {"not JSON", QJsonObject{{"text", "<html>"}}, failed},
        {"refused", QJsonObject{{"result", QJsonObject{{"status", "error_token"}}}}, failed},
        {"no data", QJsonObject{{"result", QJsonObject{{"status", "success"}}}}, empty},
        {"data that is not an object", QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", "x"}}}},
         empty},
        // A record without an address is kept, but when its connection is due a new one is asked for instead.
        {"a record without an address",
         QJsonObject{{"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"token", kSecret}}}}}},
         {"push start", "push connect", "push token", "push connect"}},
    };
    push_.setScript({{QStringLiteral("default"), kHold}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HmacStore().deleteValue(QStringLiteral("data"));
        QJsonObject first = c.rule;
        first.insert(QStringLiteral("command"), kHmacCommand);
        // Limits the faulty answer to one request, so the second request gets the good record from
        // the rule after it.
        first.insert(QStringLiteral("times"), 1);
        api_.setScript(QJsonArray{
            first, QJsonObject{{"command", kHmacCommand},
                               {"result", QJsonObject{{"status", "success"}, {"data", tokenRecord(push_.url())}}}}});
        // With the requests cleared, each case counts exactly two: the faulty answer and the good
        // one.
        api_.clearRequests();
        size_t const asked = waits_.asked().size();
        size_t const sent = push_.count(QStringLiteral("text"));
        start();
        ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == sent + 1; }));
        EXPECT_EQ(tokenRequests(), 2u);
        std::vector<std::string> names;
        for (size_t i = asked; i < waits_.asked().size(); ++i)
            names.push_back(waits_.asked()[i].what);
        EXPECT_EQ(names, c.waits);
        // A failed request is retried after one to ten minutes; one that gave nothing usable after 30 s.
        for (size_t i = asked; i < waits_.asked().size(); ++i) {
            Wait const& wait = waits_.asked()[i];
            if (wait.what == "push token retry") {
                EXPECT_GE(wait.ms, 60000);
                EXPECT_LE(wait.ms, 600000);
            } else {
                EXPECT_EQ(wait.ms, 30000) << wait.what;
            }
        }
        client_.reset();
    }
}

// The server's certificate comes from an authority made for this test, which the client is not
// told about. The connection therefore fails in TLS, before any WebSocket request or token can go
// out.
TEST_F(PushClient, NeverSendsTheRecordOverAConnectionWhoseCertificateItCannotTrust)
{
    test_support::TempFolder folder;
    test_support::TestCertificateAuthority authority(folder.path() / "ca");
    PushServer tls(authority.serverCertificate(), authority.serverKey());
    tls.setScript({{QStringLiteral("default"), kHold}});
    api_.answerSuccess(kHmacCommand, tokenRecord(tls.url(QStringLiteral("wss"))));
    start();
    // A second reconnection wait means that two attempts have ended, so the zeros below are not
    // just the state before the first try.
    ASSERT_TRUE(waitUntil([&] { return waits_.askedFor("push reconnect").size() >= 2; }));
    // The opening request travels inside TLS, so the server sees none when the client gives up on
    // the certificate.
    EXPECT_EQ(tls.count(QStringLiteral("handshake")), 0u);
    EXPECT_EQ(tls.count(QStringLiteral("text")), 0u);
    EXPECT_FALSE(signals_->states_.contains(Client::Connected));
}

// Unencrypted "ws" is accepted only for this machine; other schemes are refused even there, and so
// is "wss" without a host. A refused address is not tried at all, yet climbs the same ladder as a
// failed connection.
TEST_F(PushClient, RefusesSocketAddressesThatWouldCarryTheTokenInClearTextOffThisMachine)
{
    struct Case
    {
        QString url;
        bool opened;
    };
    // The real port of the push server, so that an attempt on this machine made in spite of the
    // refusal would reach it and be counted.
    int const port = push_.port();
    std::vector<Case> const cases = {
        {QStringLiteral("ws://push.example.com/s?token=") + kSecret, false},
        {QStringLiteral("ws://10.0.0.1:%1/push").arg(port), false},
        {QStringLiteral("http://127.0.0.1:%1/push").arg(port), false},
        {QStringLiteral("ftp://127.0.0.1:%1/push").arg(port), false},
        {QStringLiteral("wss:///push"), false},
        {QStringLiteral("ws://localhost:%1/push").arg(port), true},
        {QStringLiteral("ws://127.0.0.1:%1/push").arg(port), true},
    };
    push_.setScript({{QStringLiteral("default"), kHold}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        HmacStore().deleteValue(QStringLiteral("data"));
        api_.clearRequests();
        api_.answerSuccess(kHmacCommand, tokenRecord(c.url));
        size_t const handshakes = push_.count(QStringLiteral("handshake"));
        size_t const reconnects = waits_.askedFor("push reconnect").size();
        test_support::QtMessages debug(QtDebugMsg);
        // A failed ASSERT inside returns from the lambda only; the checks after it still run on
        // whatever log was captured.
        std::string const log = test_support::textLoggedBy([&] {
            start();
            if (c.opened) {
                ASSERT_TRUE(waitUntil([&] { return client_->state() == Client::Connected; }));
            } else {
                // Each refusal is a failed attempt: after the fourth the record is dropped and a new one asked for.
                ASSERT_TRUE(waitUntil([&] { return tokenRequests() == 2; }));
                // Three waits for four failures, as the fourth goes on to the token request. The
                // earlier count is subtracted because the list spans all cases.
                EXPECT_EQ(waits_.askedFor("push reconnect").size(), reconnects + 3);
            }
            // Done inside the capture, so messages written while the client shuts down are
            // searched as well.
            client_.reset();
        });
        if (c.opened) {
            EXPECT_EQ(push_.count(QStringLiteral("handshake")), handshakes + 1);
            continue;
        }
        EXPECT_EQ(push_.count(QStringLiteral("handshake")), handshakes);
        EXPECT_NE(log.find("address is refused"), std::string::npos);
        EXPECT_EQ(log.find(kSecret.toStdString()), std::string::npos);
        EXPECT_FALSE(debug.lines().join('\n').contains(kSecret));
    }
}

// With no web site there is no service to ask: nothing is sent, the log says it once at the debug level and nothing
// above it, and the client keeps asking as after a failure, so that a site set later is used.
TEST_F(PushClient, WithoutAWebSiteSaysNothingAboveDebugAndUsesASiteSetLater)
{
    // Kept for putting back: the variable belongs to the whole process, and the client has to find
    // the site again halfway through.
    QByteArray const site = qgetenv("VZ_WEB_SITE");
    qunsetenv("VZ_WEB_SITE");
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    push_.setScript({{QStringLiteral("default"), kHold}});
    auto const records = test_support::recordsLoggedBy([&] {
        start();
        // The result is stored and not asserted at once: a failed ASSERT would leave the lambda
        // before the variable is restored.
        bool const retried = waitUntil([&] { return waits_.askedFor("push token retry").size() >= 3; });
        qputenv("VZ_WEB_SITE", site);
        ASSERT_TRUE(retried);
        ASSERT_TRUE(waitUntil([&] { return client_->state() == Client::Connected; }));
        client_.reset();
    });
    qputenv("VZ_WEB_SITE", site);
    // The attempts made without a site never reached the API server; the single request is the one
    // made after the variable was back.
    EXPECT_EQ(tokenRequests(), 1u);
    std::vector<std::string> above;
    size_t notSet = 0;
    for (auto const& record : records) {
        // Records of any other level are collected with their text, so a failure prints the
        // offending lines and not just a number.
        if (record.level != "DEBUG" && record.level != "TRACE" && record.level != "INFO")
            above.push_back(record.level + " " + record.text);
        notSet += record.text.find("no web site is set") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(above, std::vector<std::string>{});
    // At least three attempts were made without a site, so one record means the message is not
    // repeated with each retry.
    EXPECT_EQ(notSet, 1u);
}

// What the settings file and the log hold, searched as bytes: the token in UTF-8 and in UTF-16 (both byte orders,
// since values are QDataStream bytes), and the Base64 of the record that an unprotected store would keep.
TEST_F(PushClient, KeepsTheTokenRecordOutOfTheSettingsFileAndTheLogInAnyReadableForm)
{
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    // The message with an id makes the client write its record a second time, so both ways into
    // the store are covered by the search.
    push_.setScript({{QStringLiteral("default"),
                      plan({QJsonObject{{"wait_text", 1}},
                            QJsonObject{{"send", QJsonObject{{"type", "system"}, {"id", "n-9"}, {"data", 1}}}}})}});
    test_support::QtMessages debug(QtDebugMsg);
    std::string const log = test_support::textLoggedBy([&] {
        start();
        ASSERT_TRUE(waitUntil([&] { return signals_->lines_.size() == 1; }));
        client_.reset();
    });
    HmacStore store;
    // Checked before the search: a store without a protected value would also contain no secret,
    // and the search would prove nothing.
    ASSERT_TRUE(core::settings::isProtectedSecret(store.data()));
    QJsonObject const stored = store.record();
    EXPECT_EQ(stored.value(QStringLiteral("token")).toString(), kSecret);

    // SQLite prints the stored bytes as upper-case hex digits, so binary values can be searched as
    // text.
    QString const hex =
        test_support::sqliteQuery(core::misc::settingsPath(), QStringLiteral("SELECT hex(data) FROM value"));
    // A failed query gives an error text that contains no secret either; without this check the
    // searches below would pass on it.
    ASSERT_FALSE(hex.startsWith(QStringLiteral("<sqlite3 failed"))) << hex.toStdString();
    QByteArray const base64 = QJsonDocument(stored).toJson(QJsonDocument::Compact).toBase64();
    // 24 Base64 characters stand for the first 18 bytes. QJsonObject sorts its keys, so these are
    // {"exp_time":"2031- whether or not an id has been added, and the search does not depend on
    // the rest of the record.
    QByteArray const base64Prefix = base64.left(24);
    for (QString const& secret : {kSecret, QString::fromLatin1(base64Prefix)}) {
        SCOPED_TRACE(secret.toStdString());
        // The text as it lies in memory, two bytes for each UTF-16 unit; this is the little-endian
        // form on a little-endian machine.
        QByteArray const utf16le(reinterpret_cast<char const*>(secret.utf16()), secret.size() * 2);
        QByteArray be;
        // High byte first, the order in which QDataStream writes a string by default.
        for (QChar ch : secret)
            be.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xff));
        for (QByteArray const& form : {secret.toUtf8(), be, utf16le}) {
            // Upper case to match the digits in the SQLite output; toHex() gives lower case.
            QString const formHex = QString::fromLatin1(form.toHex().toUpper());
            EXPECT_FALSE(hex.contains(formHex));
            EXPECT_EQ(log.find(form.toStdString()), std::string::npos);
        }
        EXPECT_FALSE(debug.lines().join('\n').contains(secret));
    }
    // The debug texts were read, so their search above had something to search.
    EXPECT_TRUE(debug.lines().join('\n').contains(QStringLiteral("PushNotification: WebSocket connected")));
}

// Puts different contents in the store before the client starts. A readable record, protected or
// plain Base64, is used without a token request; anything else is passed over and a new one
// fetched.
TEST_F(PushClient, ReadsTheStoredRecordAsItFindsItAndAsksForANewOneWhenItCannotBeRead)
{
    QByteArray const base64 = QJsonDocument(tokenRecord(push_.url())).toJson(QJsonDocument::Compact).toBase64();
    struct Case
    {
        char const* name;
        QByteArray stored;
        bool used;
    };
    std::vector<Case> const cases = {
        {"protected", core::settings::protectSecret(QString::fromLatin1(base64)), true},
        {"plain Base64 of an earlier version", base64, true},
        {"protected, damaged", core::settings::protectSecret(QString::fromLatin1(base64)).chopped(6) + "AAAAAA", false},
        {"protected, not Base64", core::settings::protectSecret(QStringLiteral("{not base64}")), false},
        {"protected Base64 of a JSON array",
         core::settings::protectSecret(QString::fromLatin1(QByteArray("[1]").toBase64())), false},
        {"plain Base64 of no JSON", QByteArray("not a record").toBase64(), false},
        {"plain bytes", QByteArray("\x01\x02 nothing"), false},
    };
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    push_.setScript({{QStringLiteral("default"), kHold}});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        HmacStore().setValue(QStringLiteral("data"), c.stored);
        api_.clearRequests();
        // Taken for each case because the push server goes on counting across them.
        size_t const sent = push_.count(QStringLiteral("text"));
        start();
        ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("text")) == sent + 1; }));
        EXPECT_EQ(tokenRequests(), c.used ? 0u : 1u);
        // Holds in both kinds of case, since the stored and the fetched record carry the same
        // token; what tells them apart is the number of requests.
        EXPECT_EQ(sentRecords().back().value(QStringLiteral("token")).toString(), kSecret);
        // A stored record is used right after the start delay, so "push start" is the last wait. A
        // fetched one adds "push connect" behind it, which moves "push start" to the last place
        // but one.
        EXPECT_EQ(waits_.asked().at(waits_.asked().size() - (c.used ? 1 : 2)).what, "push start");
        client_.reset();
    }
}

TEST_F(PushClient, LeavesTheStoreAsItWasWhenDestroyedAndNoLongerActsOnItsSocket)
{
    api_.answerSuccess(kHmacCommand, tokenRecord(push_.url()));
    push_.setScript({{QStringLiteral("default"), kHold}});
    start();
    ASSERT_TRUE(waitUntil([&] { return client_->state() == Client::Connected; }));
    // Kept as raw bytes, so even the same record written again in another protected form would be
    // noticed.
    QByteArray const stored = HmacStore().data();
    size_t const waitsBefore = waits_.asked().size();
    // Destroying the client closes the socket with the normal code, and the closure must not be
    // taken for a loss: that would ask for a reconnection wait or change the record.
    client_.reset();
    ASSERT_TRUE(waitUntil([&] { return push_.count(QStringLiteral("closed")) == 1; }));
    EXPECT_EQ(push_.events(QStringLiteral("closed"))[0].value(QStringLiteral("code")).toInt(), 1000);
    // Leaves time for a late reaction to the closed socket to show itself before the counts are
    // compared.
    QTest::qWait(100);
    EXPECT_EQ(HmacStore().data(), stored);
    EXPECT_EQ(waits_.asked().size(), waitsBefore);
    EXPECT_EQ(tokenRequests(), 1u);
}

} // namespace
