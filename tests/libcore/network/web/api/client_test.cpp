/*
 * Drives the web API client against a scripted test server and checks how sign-in state, the
 * command queue and the stored tokens move together. A test sets the server's answers, pushes
 * commands, then spins the event loop until the status changes or the queue empties. What the
 * client does as soon as a push returns is checked before that spin. Sign-in state outlives a
 * client in the settings and the auto-login storage, so the fixture clears it first, and some
 * tests destroy one client and build another to imitate a restart. A command belongs to the client
 * once pushCommand() returns true; after a refusal the test still owns it.
 */
#include "libcore/network/web/api/client.h"

#include "libcore/auto_login/storage.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/misc/storage_location.h"
#include "libcore/network/manager.h"
#include "libcore/network/web/api/command_queue.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/settings/network.h"
#include "tests/libcore/network/event_loop.h"
#include "tests/libcore/network/web_sign_in.h"
#include "tests/support/log_capture.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/support/web_api_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using api::BaseCommand;
using api::Client;
using api::CommandType;
using test_support::WebApiServer;

using network_test::spinUntil;

namespace {

// The word the server sees for a sign-in; scripts and answers are matched on it, so it has to
// equal what LoginCommand sends.
QString const kAuthorize = QStringLiteral("authorize");

// A command of any type other than the sign-in and sign-out ones (which the client reads as their own classes).
class AnyCommand : public BaseCommand
{
public:
    // The type and the word are independent: the client accepts or refuses by type, while the
    // server picks its answer by word. A test can therefore push several commands of one type and
    // still tell their requests apart.
    explicit AnyCommand(CommandType type, QString word = QStringLiteral("get_device_list"))
        : BaseCommand(type), word_(std::move(word))
    {}

protected:
    QJsonObject generateRequestBody() const override
    {
        // The token is a fixed dummy, not the client's own, so a request from this class says
        // nothing about the token the client holds.
        return {{QStringLiteral("access_token"), QStringLiteral("t")},
                {QStringLiteral("command"), commandObject(word_)}};
    }
    void parseReplyData(QJsonValue const&) override {}

private:
    QString word_;
};

// Builds a successful sign-in answer. A null name or e-mail leaves its key out, while an empty one
// is still sent: loginAnswer("T1") has just access_token in data, and loginAnswer("T1", "") also
// has an empty nickname. Tests rely on that difference, so isNull() must not become isEmpty().
QJsonObject loginAnswer(QString const& token, QString const& nickname = QString(), QString const& email = QString())
{
    QJsonObject data{{"access_token", token}};
    if (!nickname.isNull())
        data.insert("nickname", nickname);
    if (!email.isNull())
        data.insert("email", email);
    return {{"status", "success"}, {"data", data}};
}

// Whether the settings file holds the text in any form a value could take (UTF-8, or UTF-16 as QDataStream writes
// a QString).
bool storeHolds(QString const& text)
{
    // Reads the values as hex, so binary blobs can be searched as plain text. SQLite's hex() gives
    // upper-case digits, which is why the needles below are upper-cased too.
    QString const dump = test_support::sqliteQuery(core::misc::settingsPath(), "SELECT hex(data) FROM value;");
    // Without this check a failed query would contain no needle, and the tests that expect a text
    // to be absent would pass for nothing.
    EXPECT_FALSE(dump.startsWith("<sqlite3 failed")) << dump.toStdString();
    // The size is in bytes, two for each UTF-16 unit, in the byte order of the machine.
    QByteArray const utf16(reinterpret_cast<char const*>(text.utf16()), text.size() * 2);
    QByteArray swapped = utf16;
    // Swaps the bytes of each unit to get the other byte order, as QDataStream writes big-endian
    // by default. On a little-endian machine "A" is 41 00 in the first form and 00 41 in this one.
    for (int i = 0; i + 1 < swapped.size(); i += 2) {
        char const first = swapped.at(i);
        swapped[i] = swapped.at(i + 1);
        swapped[i + 1] = first;
    }
    for (QByteArray const& form : {text.toUtf8(), utf16, swapped}) {
        if (dump.contains(QString::fromLatin1(form.toHex().toUpper())))
            return true;
    }
    return false;
}

// Gives each test its own network manager and no remembered sign-in. Clients are locals of the
// tests, so they are destroyed before the manager they point to.
class WebApiClient : public ::testing::Test
{
protected:
    // The manager gets a pointer to network_, so network_ has to stay declared before it: members
    // are built in that order and destroyed in reverse. The stored sign-in is forgotten here,
    // before a test can build a client that would pick it up.
    WebApiClient() : manager_(&network_) { web_test::forgetSignIn(); }

    // A new client reads the stored sign-in as it is built, so calling this stands for starting
    // the application again. Whatever a test wants found at start has to be stored first.
    std::unique_ptr<Client> makeClient() { return std::make_unique<Client>(&manager_); }

    // Signs a new client in with the password form against the server; the client stays.
    std::unique_ptr<Client> signedInClient(WebApiServer& server, QString const& token = QStringLiteral("TOKEN-A1"))
    {
        auto client = makeClient();
        server.answer(kAuthorize, loginAnswer(token, "nick"));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(client->pushCommand(new api::LoginCommand("ann@example.com", "pw")));
        // Waits for the status, not for an empty queue. A test that also needs the sign-in command
        // gone calls idle() afterwards.
        EXPECT_TRUE(spinUntil([&] { return client->status() == Client::Authorized; }));
        return client;
    }

    // True once the queue has emptied, whether the commands succeeded or failed; a test that cares
    // about the outcome has to check it separately.
    bool idle(Client& client)
    {
        return spinUntil([&] { return client.queue()->isEmpty(); });
    }

    core::settings::Network network_;
    core::network::Manager manager_;
};

TEST_F(WebApiClient, TakesCommandsByStatusAsTabled)
{
    struct Case
    {
        CommandType type;
        bool signedOut;
        bool signedIn;
    };
    // Columns are type, taken when signed out, taken when signed in. The first six need a
    // signed-in client; the others are taken in both states.
    Case const cases[] = {
        {api::GetDevices, false, true},
        {api::CreateChannel, false, true},
        {api::UpdateAccountInfo, false, true},
        {api::GetContactlist, false, true},
        {api::SendMessage, false, true},
        {api::GetAuthInviteQr, false, true},
        {api::SignUp, true, true},
        {api::GetSocialNetworkTokens, true, true},
        {api::GetProfileUrl, true, true},
        {api::GetHMACToken, true, true},
        {api::GetStreamingTokens, true, true},
        {api::GetFacebookStreamInfo, true, true},
        {api::GetTwitchServerList, true, true},
        {api::GetVBBackgrounds, true, true},
        {api::WebSocketAuth, true, true},
    };
    WebApiServer server;
    auto client = makeClient();
    ASSERT_EQ(client->status(), Client::Unauthorized);
    for (Case const& c : cases) {
        auto* command = new AnyCommand(c.type);
        bool const taken = client->pushCommand(command);
        EXPECT_EQ(taken, c.signedOut) << "signed out, type " << int(c.type);
        // A refused command was not taken over, so it is deleted here; deleting an accepted one
        // would free it twice.
        if (!taken)
            delete command;
    }
    // Sign-out is the reverse of sign-in: refused when there is nothing to sign out of, as
    // LoginCommand is refused further down once signed in.
    auto* logout = new api::LogoutCommand(QString());
    EXPECT_FALSE(client->pushCommand(logout));
    delete logout;
    ASSERT_TRUE(idle(*client));

    // Destroys the signed-out client first. The assignment alone would run the whole new sign-in
    // while the old client was still alive on the same settings.
    client.reset();
    client = signedInClient(server);
    for (Case const& c : cases) {
        auto* command = new AnyCommand(c.type);
        bool const taken = client->pushCommand(command);
        EXPECT_EQ(taken, c.signedIn) << "signed in, type " << int(c.type);
        if (!taken)
            delete command;
    }
    auto* login = new api::LoginCommand("ann@example.com", "pw");
    EXPECT_FALSE(client->pushCommand(login));
    delete login;
    ASSERT_TRUE(idle(*client));
}

TEST_F(WebApiClient, SignsInThroughAuthorizingAndOutAtOnce)
{
    WebApiServer server;
    // The delay holds the answer back, so the Authorizing state lasts long enough for the checks
    // after the push.
    server.setScript(
        QJsonArray{QJsonObject{{"command", kAuthorize}, {"delay", 0.2}, {"result", loginAnswer("TOKEN-B")}}});
    auto client = makeClient();
    QSignalSpy changes(client.get(), &Client::statusChanged);

    ASSERT_TRUE(client->pushCommand(new api::LoginCommand("bo@example.com", "pw")));
    EXPECT_EQ(client->status(), Client::Authorizing);
    EXPECT_EQ(client->lastUsernameUsedToLogin(), "bo@example.com");
    auto* second = new api::LoginCommand("bo@example.com", "pw");
    EXPECT_FALSE(client->pushCommand(second)) << "a second sign-in while the first runs";
    delete second;
    ASSERT_TRUE(spinUntil([&] { return client->status() == Client::Authorized; }));
    EXPECT_EQ(client->accessToken(), "TOKEN-B");
    EXPECT_EQ(client->authorizationType(), api::AuthorizationType::Password);
    // Two changes so far: Unauthorized to Authorizing at the push, then Authorizing to Authorized
    // at the answer.
    EXPECT_EQ(changes.count(), 2);

    server.setScript(QJsonArray{QJsonObject{{"delay", 0.3}}});
    // The token is handed to the command at construction because the client drops its own during
    // the push. The request checked below still carries TOKEN-B.
    ASSERT_TRUE(client->pushCommand(new api::LogoutCommand(client->accessToken())));
    EXPECT_EQ(client->status(), Client::Unauthorized) << "before the server answered";
    EXPECT_TRUE(client->accessToken().isEmpty());
    EXPECT_EQ(changes.count(), 3);
    auto* again = new api::LogoutCommand(QString());
    EXPECT_FALSE(client->pushCommand(again));
    delete again;
    ASSERT_TRUE(idle(*client));
    // The sign-in and the sign-out; the two refused commands sent nothing.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[1].command(), "deauthorize");
    EXPECT_EQ(server.requests()[1].json().value("access_token").toString(), "TOKEN-B");
    // Still three: the sign-out counted when it was pushed, and the server's later answer adds no
    // further change.
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(core::auto_login::Storage().loadSharedAuthToken().isEmpty());
}

TEST_F(WebApiClient, AFailedSignInSignsOutAndKeepsTheUserName)
{
    WebApiServer server;
    server.answer(kAuthorize, {{"status", "access_denied"}});
    auto client = makeClient();
    ASSERT_TRUE(client->pushCommand(new api::LoginCommand("cy@example.com", "wrong")));
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(client->status(), Client::Unauthorized);
    EXPECT_TRUE(client->accessToken().isEmpty());
    // The name is recorded when the sign-in is pushed, not when it succeeds, so a refusal leaves
    // it in place.
    EXPECT_EQ(client->lastUsernameUsedToLogin(), "cy@example.com");
}

TEST_F(WebApiClient, RunsOneCommandAtATimeInPushOrder)
{
    WebApiServer server;
    auto client = signedInClient(server);
    // Set after signing in, which replaces the script. The head's answer is held long enough that a test
    // starved by a loaded machine still sees it alone on the network.
    server.setScript(QJsonArray{QJsonObject{{"command", "first"}, {"delay", 1.0}}});
    // Drops the sign-in request, so that index 0 below is the first pushed command.
    server.clearRequests();
    QSignalSpy pushed(client->queue(), &api::CommandQueue::commandPushed);
    QSignalSpy started(client->queue(), &api::CommandQueue::nextCommandStarted);
    std::vector<QString> finishedOrder;
    std::vector<QPointer<BaseCommand>> commands;
    for (char const* word : {"first", "second", "third"}) {
        auto* command = new AnyCommand(api::GetDevices, word);
        // word and command are captured by value because they change with each pass of the loop,
        // while the handler runs long after it.
        QObject::connect(command, &BaseCommand::finished, [&, word, command] {
            // The queue's own slot runs after this one: the command is still the head.
            EXPECT_EQ(client->queue()->executingCommand(), command);
            finishedOrder.push_back(word);
        });
        commands.push_back(command);
        ASSERT_TRUE(client->pushCommand(command));
    }
    EXPECT_EQ(pushed.count(), 3);
    // All three were pushed but just the head was started; the other two start as the one before
    // them finishes, which brings the count to 3 below.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(client->queue()->count(), 3);
    EXPECT_EQ(client->queue()->executingCommand(), commands[0]);
    EXPECT_EQ(client->queue()->commandByIndex(2), commands[2]);
    EXPECT_EQ(client->queue()->commandByIndex(3), nullptr);
    EXPECT_EQ(client->queue()->commandByIndex(-1), nullptr);
    // All three have the same type, so this tells the last match from the first.
    EXPECT_EQ(client->queue()->findLastCommand(api::GetDevices), commands[2]);
    EXPECT_TRUE(client->queue()->isExists(api::GetDevices));
    EXPECT_FALSE(client->queue()->isExists(api::GetStunHosts));
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(server.requests().size(), 1u) << "only the head is on the network";

    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(started.count(), 3);
    EXPECT_EQ(finishedOrder, (std::vector<QString>{"first", "second", "third"}));
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i].command(), finishedOrder[i]);
    // Finished commands are deleted through deleteLater(), so the pending deletions are carried
    // out here before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (auto const& command : commands)
        EXPECT_TRUE(command.isNull()) << "deleted once finished";
}

TEST_F(WebApiClient, AStalledCommandEndsAndTheQueueGoesOn)
{
    WebApiServer server;
    auto client = signedInClient(server);
    server.setScript(QJsonArray{QJsonObject{{"command", "stalls"}, {"stall", true}}});
    auto* stalled = new AnyCommand(api::GetDevices, "stalls");
    // A short deadline for this command alone, so the stall ends quickly; the server never answers
    // it.
    stalled->setAnswerDeadline(500);
    // Starts at the opposite of the expected value, so the test fails if finished is never
    // emitted. nextError below does the same the other way round.
    api::Error stalledError = api::Success;
    QObject::connect(stalled, &BaseCommand::finished, [&] { stalledError = stalled->error(); });
    auto* next = new AnyCommand(api::GetDevices, "next");
    api::Error nextError = api::NetworkError;
    QObject::connect(next, &BaseCommand::finished, [&] { nextError = next->error(); });
    ASSERT_TRUE(client->pushCommand(stalled));
    ASSERT_TRUE(client->pushCommand(next));
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(stalledError, api::NetworkError);
    EXPECT_EQ(nextError, api::Success);
}

TEST_F(WebApiClient, AccessDeniedSignsOutOnlyWhenNotAuthorized)
{
    WebApiServer server;
    auto client = signedInClient(server);
    // A bare access_denied fails the command but leaves the session alone. Just the not_authorized
    // substatus, set further down, ends it.
    server.answer("get_device_list", {{"status", "access_denied"}});
    ASSERT_TRUE(client->pushCommand(new AnyCommand(api::GetDevices)));
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(client->status(), Client::Authorized);
    EXPECT_FALSE(client->accessToken().isEmpty());

    server.answer("get_device_list", {{"status", "access_denied"}, {"substatus", "not_authorized"}});
    std::string const logged = test_support::textLoggedBy([&] {
        // An ASSERT inside the lambda leaves the lambda, not the test, so the checks after it
        // still run.
        ASSERT_TRUE(client->pushCommand(new AnyCommand(api::GetDevices)));
        ASSERT_TRUE(idle(*client));
    });
    EXPECT_EQ(client->status(), Client::Unauthorized);
    EXPECT_TRUE(client->accessToken().isEmpty());
    // The log gives the command type as a number, so this text depends on the numeric value of
    // GetDevices and has to follow if the enumerators are renumbered.
    EXPECT_NE(logged.find("Web API Access Denied reply for command type 6"), std::string::npos);
    EXPECT_NE(logged.find("Unauthorize"), std::string::npos);
}

TEST_F(WebApiClient, ATokenSignInNamesTheUserFromTheAnswer)
{
    struct Case
    {
        char const* name;
        QJsonObject answer;
        char const* userName;
    };
    Case const cases[] = {
        {"nickname", loginAnswer("T1", "nick", "n@example.com"), "nick"},
        {"e-mail when no nickname", loginAnswer("T1", QString(), "n@example.com"), "n@example.com"},
        {"e-mail when the nickname is empty", loginAnswer("T1", "", "n@example.com"), "n@example.com"},
    };
    WebApiServer server;
    for (Case const& c : cases) {
        // The previous pass ended signed in and that state is stored; without this the next client
        // would start out Authorized and refuse the sign-in.
        web_test::forgetSignIn();
        auto client = signedInClient(server);
        server.setScript(QJsonArray{QJsonObject{{"delay", 0.1}}});
        ASSERT_TRUE(client->pushCommand(new api::LogoutCommand(client->accessToken())));
        // Signing out keeps the last user name, so the empty name seen after the next push comes
        // from the token sign-in itself.
        EXPECT_EQ(client->lastUsernameUsedToLogin(), "ann@example.com");
        server.answer(kAuthorize, c.answer);
        // With a single argument the command signs in by token. No name is known yet, so the old
        // one is cleared at the push and filled from the answer. It is accepted although the
        // sign-out was just queued, since that push already set the status to Unauthorized.
        ASSERT_TRUE(client->pushCommand(new api::LoginCommand(QStringLiteral("SHARED-T"))));
        EXPECT_TRUE(client->lastUsernameUsedToLogin().isEmpty()) << c.name;
        ASSERT_TRUE(idle(*client));
        EXPECT_EQ(client->status(), Client::Authorized) << c.name;
        EXPECT_EQ(client->lastUsernameUsedToLogin(), c.userName) << c.name;
    }
}

TEST_F(WebApiClient, SignsInAtStartFromTheAutoLoginFiles)
{
    WebApiServer server;
    {
        // Signed in as ann, with stored credentials of ann: nothing to do.
        auto first = signedInClient(server, "TOKEN-ANN");
        ASSERT_TRUE(idle(*first));
    }
    ASSERT_TRUE(core::auto_login::Storage().saveCredentials({"ann@example.com", "pw"}));
    // Counting starts here, so the two requests expected at the end also prove that the start with
    // matching credentials sent none.
    server.clearRequests();
    {
        auto client = makeClient();
        EXPECT_EQ(client->status(), Client::Authorized);
        EXPECT_EQ(client->accessToken(), "TOKEN-ANN");
        EXPECT_TRUE(client->queue()->isEmpty());
    }
    // Stored credentials of another account: out, then in as bo.
    ASSERT_TRUE(core::auto_login::Storage().saveCredentials({"bo@example.com", "pw2"}));
    server.answer(kAuthorize, loginAnswer("TOKEN-BO"));
    {
        auto client = makeClient();
        // Checked before the event loop runs: the constructor itself queues both commands. The
        // order matters, as the sign-out has to carry ann's old token before bo's sign-in brings a
        // new one.
        ASSERT_EQ(client->queue()->count(), 2);
        EXPECT_EQ(client->queue()->commandByIndex(0)->type(), api::Logout);
        EXPECT_EQ(client->queue()->commandByIndex(1)->type(), api::Login);
        ASSERT_TRUE(idle(*client));
        EXPECT_EQ(client->accessToken(), "TOKEN-BO");
        auto const requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].json().value("access_token").toString(), "TOKEN-ANN");
        QJsonObject const data = requests[1].json().value("command").toObject().value("data").toObject();
        EXPECT_EQ(data.value("login").toString(), "bo@example.com");
        EXPECT_EQ(core::auto_login::Storage().loadSharedAuthToken(), "TOKEN-BO");
    }
}

TEST_F(WebApiClient, SignsInAtStartWithTheSharedTokenWhenSignedOut)
{
    WebApiServer server;
    // Stores the shared token alone, with no session in the settings, so the client has to sign in
    // with it rather than restore a session.
    ASSERT_TRUE(core::auto_login::Storage().saveSharedAuthToken("SHARED-TOKEN-1"));
    server.answer(kAuthorize, loginAnswer("SHARED-TOKEN-1", "nick"));
    auto client = makeClient();
    ASSERT_EQ(client->queue()->count(), 1);
    EXPECT_EQ(client->queue()->executingCommand()->type(), api::Login);
    EXPECT_EQ(client->status(), Client::Authorizing);
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(client->status(), Client::Authorized);
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command(), "authorize");
    // A token sign-in sends the token at the top level of the body, whereas the password form puts
    // the login under command.data.
    EXPECT_EQ(requests[0].json().value("access_token").toString(), "SHARED-TOKEN-1");
}

TEST_F(WebApiClient, WritesTheSharedTokenAtStartWhenItIsMissing)
{
    WebApiServer server;
    {
        auto client = signedInClient(server, "TOKEN-KEPT");
        ASSERT_TRUE(idle(*client));
    }
    // Removes just the shared copy; the session in the settings stays, and the next client writes
    // the shared token again from it as it is built.
    core::auto_login::Storage().clearSharedAuthToken();
    auto client = makeClient();
    EXPECT_TRUE(client->queue()->isEmpty());
    EXPECT_EQ(core::auto_login::Storage().loadSharedAuthToken(), "TOKEN-KEPT");
}

TEST_F(WebApiClient, TokensAreNeverStoredOrLoggedInClear)
{
    WebApiServer server;
    std::string logged;
    // The client is created and destroyed inside the lambda, so what it logs while shutting down
    // is searched as well.
    logged = test_support::textLoggedBy([&] {
        auto client = signedInClient(server, "TOKEN-SECRET-71");
        ASSERT_TRUE(idle(*client));
    });
    EXPECT_EQ(logged.find("TOKEN-SECRET-71"), std::string::npos);
    EXPECT_FALSE(storeHolds("TOKEN-SECRET-71"));

    // A token an earlier version stored in clear is still read, and stored protected when it next changes.
    web_test::StoredClientValues values;
    ASSERT_TRUE(values.setValue("access_token", QStringLiteral("PLAIN-OLD-TOKEN")));
    // Proves that storeHolds() can find a clear value, which gives the checks for absence their
    // meaning.
    ASSERT_TRUE(storeHolds("PLAIN-OLD-TOKEN")) << "the check sees a clear value";
    auto client = makeClient();
    EXPECT_EQ(client->status(), Client::Authorized);
    EXPECT_EQ(client->accessToken(), "PLAIN-OLD-TOKEN");
    server.answer(kAuthorize, loginAnswer("TOKEN-NEW-72"));
    server.setScript(QJsonArray{QJsonObject{{"command", "deauthorize"}},
                                QJsonObject{{"command", kAuthorize}, {"result", loginAnswer("TOKEN-NEW-72")}}});
    ASSERT_TRUE(client->pushCommand(new api::LogoutCommand(client->accessToken())));
    // Pushed without waiting for the sign-out to be answered; the queue sends the two in this
    // order, as the script expects.
    ASSERT_TRUE(client->pushCommand(new api::LoginCommand("ann@example.com", "pw")));
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(client->accessToken(), "TOKEN-NEW-72");
    EXPECT_FALSE(storeHolds("PLAIN-OLD-TOKEN"));
    EXPECT_FALSE(storeHolds("TOKEN-NEW-72"));
}

TEST_F(WebApiClient, WithoutAWebSiteCommandsEndAtOnceAndNothingIsSent)
{
    WebApiServer server(false);
    auto client = makeClient();
    // A type that is taken when signed out, so the push succeeds and the error comes from running
    // the command, not from a refusal.
    auto* command = new AnyCommand(api::GetHMACToken, "get_hmac_token");
    api::Error error = api::Success;
    QObject::connect(command, &BaseCommand::finished, [&] { error = command->error(); });
    ASSERT_TRUE(client->pushCommand(command));
    ASSERT_TRUE(idle(*client));
    EXPECT_EQ(error, api::NetworkError);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebApiClient, DestroyedWithCommandsWaitingLetsGoOfThem)
{
    WebApiServer server;
    // Keeps the first command unanswered while the client is destroyed, so one command is running
    // and one is still waiting.
    server.setScript(QJsonArray{QJsonObject{{"delay", 0.5}}});
    auto client = makeClient();
    QPointer<BaseCommand> first = new AnyCommand(api::GetHMACToken);
    QPointer<BaseCommand> second = new AnyCommand(api::GetHMACToken);
    ASSERT_TRUE(client->pushCommand(first));
    ASSERT_TRUE(client->pushCommand(second));
    client.reset();
    // Carries out deletions that were only scheduled when the client went away; the QPointers turn
    // null once the commands are really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

} // namespace
