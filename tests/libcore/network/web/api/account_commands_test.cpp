#include "libcore/network/web/api/get_auth_invite_qr_command.h"
#include "libcore/network/web/api/get_vb_backgrounds_command.h"
#include "libcore/network/web/api/login_command.h"
#include "libcore/network/web/api/logout_command.h"
#include "libcore/network/web/api/resend_activation_link_command.h"
#include "libcore/network/web/api/sign_up_command.h"
#include "libcore/network/web/api/social_network_login_command.h"
#include "libcore/network/web/api/update_account_info_command.h"
#include "libcore/network/web/api/web_socket_auth_command.h"
#include "tests/libcore/network/web/api/command_run.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QJsonArray>

VZ_USE_TEST_MAIN(core_application);

using namespace web_api_test;
using api::AuthorizationType;
using api::SocialNetwork;
using test_support::WebApiServer;

namespace {

class AccountCommandRequests : public CommandRun
{
};
class AccountCommandAnswers : public CommandRun
{
};

template <typename Command, typename... Args> std::function<std::unique_ptr<api::BaseCommand>()> maker(Args... args)
{
    return [=] { return std::make_unique<Command>(args...); };
}

TEST(SignInDeviceName, CutsBeforeTheLastLocalUnlessItStartsTheName)
{
    struct Case
    {
        char const* host;
        char const* sent;
    };
    Case const cases[] = {
        {"studio-mac.local", "studio-mac"},
        {"studio-mac", "studio-mac"},
        {"a.local.local", "a.local"},
        {"a.local.lan", "a"},
        {".local", ".local"},
        {"x.local", "x"},
        {"", ""},
        {"STUDIO.LOCAL", "STUDIO.LOCAL"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(api::signInDeviceName(QString::fromUtf8(c.host)), QString::fromUtf8(c.sent)) << c.host;
}

TEST_F(AccountCommandRequests, EachCommandPostsItsEnvelopeToItsRoot)
{
    RequestCase const cases[] = {
        {"user-name sign-in", maker<api::LoginCommand>(QStringLiteral("anna@example.com"), QStringLiteral("p\u00e4ss")),
         "/api", R"({"access_token": "", "command": {"type": "authorize", "data": {
             "device_id": "%UID%", "login": "anna@example.com", "password": "p\u00e4ss", "device_name": "%SIGNIN_HOST%",
             "device_type": "mac", "api_version": 15, "machine_id": "%MACHINE%"}}})"},
        {"token sign-in", maker<api::LoginCommand>(QStringLiteral("T-1")), "/api",
         R"({"access_token": "T-1", "command": {"type": "authorize", "data": {
             "device_id": "%UID%", "login": "", "password": "", "device_name": "%SIGNIN_HOST%",
             "device_type": "mac", "api_version": 15, "machine_id": "%MACHINE%"}}})"},
        {"social sign-in", maker<api::SocialNetworkLoginCommand>(QStringLiteral("S-1"), SocialNetwork::Twitter), "/api",
         R"({"access_token": "", "command": {"type": "social_authorize", "data": {
             "token": "S-1", "device_id": "%UID%", "device_name": "%SIGNIN_HOST%", "device_type": "mac",
             "api_version": 15, "machine_id": "%MACHINE%"}}})"},
        {"sign-up",
         maker<api::SignUpCommand>(QStringLiteral("Anna"), QStringLiteral("Berg"), QStringLiteral("a@b.c"),
                                   QStringLiteral("pw"), true),
         "/api", R"({"command": {"type": "signup", "data": {"device_id": "%UID%", "first_name": "Anna",
             "last_name": "Berg", "email": "a@b.c", "password": "pw", "newsletter": true}}})"},
        {"sign-up without the newsletter", maker<api::SignUpCommand>(QString(), QString(), QString(), QString(), false),
         "/api",
         R"({"command": {"type": "signup", "data": {"device_id": "%UID%", "first_name": "", "last_name": "",
             "email": "", "password": "", "newsletter": false}}})"},
        {"account update",
         maker<api::UpdateAccountInfoCommand>(QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("e@x"),
                                              QStringLiteral("nick"), QStringLiteral("T-2")),
         "/api/2", R"({"access_token": "T-2", "command": {"type": "update_account_info", "data": {
             "first_name": "F", "last_name": "L", "email": "e@x", "username": "nick"}}})"},
        {"sign-out", maker<api::LogoutCommand>(QStringLiteral("T-3")), "/api",
         R"({"access_token": "T-3", "command": {"type": "deauthorize"}})"},
        {"invite QR", maker<api::GetAuthInviteQrCommand>(QStringLiteral("T-4")), "/api",
         R"({"access_token": "T-4", "command": {"type": "get_auth_invite_qr"}})"},
        {"backgrounds", maker<api::GetVBBackgroundsCommand>(QStringLiteral("T-5")), "/api",
         R"({"access_token": "T-5", "command": {"type": "get_vb_backgrounds"}})"},
        {"messaging socket", maker<api::WebSocketAuthCommand>(QStringLiteral("T-6")), "/api/2",
         R"({"access_token": "T-6", "command": {"type": "ws_authorize", "data": {"device_id": "%UID%"}}})"},
        {"activation e-mail", maker<api::ResendActivationLinkCommand>(QStringLiteral("T-7")), "/api/2",
         R"({"access_token": "T-7", "command": {"type": "resend_email_confirmation", "data": {}}})"},
    };
    WebApiServer server;
    for (RequestCase const& c : cases) {
        auto command = c.make();
        ASSERT_TRUE(run(*command)) << c.name;
    }
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(requests[i].path, cases[i].path);
        EXPECT_EQ(requests[i].body.toStdString(), postedEnvelope(cases[i].topLevel).toStdString());
    }
}

TEST_F(AccountCommandRequests, UserNameSignInBytesAsTheServerReadsThem)
{
    WebApiServer server;
    api::LoginCommand command(QStringLiteral("u"), QStringLiteral("p"));
    ASSERT_TRUE(run(command));
    auto const requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    QString const body = QString::fromUtf8(requests[0].body);
    // Written out by hand: the data members in key order, four spaces a level, the version as a number.
    QString const command_ =
        QStringLiteral("    \"command\": {\n"
                       "        \"data\": {\n"
                       "            \"api_version\": 15,\n"
                       "            \"device_id\": \"%1\",\n"
                       "            \"device_name\": \"%2\",\n"
                       "            \"device_type\": \"mac\",\n"
                       "            \"login\": \"u\",\n"
                       "            \"machine_id\": \"%3\",\n"
                       "            \"password\": \"p\"\n"
                       "        },\n"
                       "        \"type\": \"authorize\"\n"
                       "    }\n"
                       "}\n")
            .arg(core::misc::userId(), api::signInDeviceName(QHostInfo::localHostName()), core::misc::machineId());
    EXPECT_TRUE(body.startsWith(QStringLiteral("{\n    \"access_token\": \"\",\n    \"client\": {\n")))
        << body.toStdString();
    EXPECT_TRUE(body.endsWith(command_)) << body.toStdString();
}

TEST_F(AccountCommandAnswers, SignInAnswers)
{
    auto password = maker<api::LoginCommand>(QStringLiteral("u"), QStringLiteral("p"));
    auto token = maker<api::LoginCommand>(QStringLiteral("old"));
    auto expect = [](char const* accessToken, char const* nickname, char const* email, AuthorizationType type) {
        return [=](api::BaseCommand const& command) {
            auto const& login = as<api::LoginCommand>(command);
            EXPECT_EQ(login.accessToken(), QString::fromUtf8(accessToken));
            EXPECT_EQ(login.replyNickname(), QString::fromUtf8(nickname));
            EXPECT_EQ(login.replyEmail(), QString::fromUtf8(email));
            EXPECT_EQ(login.authorizationType(), type);
        };
    };
    AnswerCase const cases[] = {
        {"token and nickname", password, R"({"status": "success", "data": {"access_token": "N", "nickname": "Ann"}})",
         api::Success, expect("N", "Ann", "", AuthorizationType::Password)},
        {"token form answered like a password sign-in", token,
         R"({"status": "success", "data": {"access_token": "N", "nickname": "Ann", "email": "a@b.c"}})", api::Success,
         expect("N", "Ann", "a@b.c", AuthorizationType::Password)},
        {"twitter", token, R"({"status": "success", "data": {"access_token": "N", "social_service": "twitter"}})",
         api::Success, expect("N", "", "", AuthorizationType::Twitter)},
        {"facebook", password, R"({"status": "success", "data": {"access_token": "N", "social_service": "facebook"}})",
         api::Success, expect("N", "", "", AuthorizationType::Facebook)},
        {"googleplus", password,
         R"({"status": "success", "data": {"access_token": "N", "social_service": "googleplus"}})", api::Success,
         expect("N", "", "", AuthorizationType::GooglePlus)},
        {"unknown service", password,
         R"({"status": "success", "data": {"access_token": "N", "social_service": "Twitter"}})", api::Success,
         expect("N", "", "", AuthorizationType::Token)},
        {"service not a text", password,
         R"({"status": "success", "data": {"access_token": "N", "social_service": null}})", api::Success,
         expect("N", "", "", AuthorizationType::Token)},
        {"members of other types", password,
         R"({"status": "success", "data": {"access_token": "N", "nickname": 7, "email": ["a"]}})", api::Success,
         expect("N", "", "", AuthorizationType::Password)},
        {"no token", token, R"({"status": "success", "data": {"nickname": "Ann"}})", api::InvalidServerResponse,
         expect("", "Ann", "", AuthorizationType::Password)},
        {"empty token", password, R"({"status": "success", "data": {"access_token": ""}})", api::InvalidServerResponse,
         expect("", "", "", AuthorizationType::Password)},
        {"token not a text", password, R"({"status": "success", "data": {"access_token": 42}})",
         api::InvalidServerResponse, expect("", "", "", AuthorizationType::Password)},
        {"no data", password, R"({"status": "success"})", api::InvalidServerResponse,
         expect("", "", "", AuthorizationType::Password)},
        {"wrong password", password, R"({"status": "access_denied"})", api::AccessDenied,
         expect("", "", "", AuthorizationType::Password)},
        {"expired token keeps what was sent", token, R"({"status": "error_token"})", api::ErrorToken,
         expect("old", "", "", AuthorizationType::Token)},
        {"social sign-in", maker<api::SocialNetworkLoginCommand>(QStringLiteral("S"), SocialNetwork::GooglePlus),
         R"({"status": "success", "data": {"access_token": "N"}})", api::Success,
         [](api::BaseCommand const& command) {
             auto const& login = as<api::SocialNetworkLoginCommand>(command);
             EXPECT_EQ(login.accessToken(), "N");
             EXPECT_EQ(login.token(), "S");
             EXPECT_EQ(login.socialNetwork(), SocialNetwork::GooglePlus);
         }},
        {"social sign-in without a token is no error",
         maker<api::SocialNetworkLoginCommand>(QStringLiteral("S"), SocialNetwork::Facebook),
         R"({"status": "success", "data": {"access_token": 5}})", api::Success,
         [](api::BaseCommand const& command) {
             EXPECT_EQ(as<api::SocialNetworkLoginCommand>(command).accessToken(), "");
         }},
    };
    WebApiServer server;
    for (AnswerCase const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{QJsonObject{{"result", QJsonDocument::fromJson(c.result).object()}}});
        auto command = c.make();
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), c.error);
        c.check(*command);
    }
}

TEST_F(AccountCommandAnswers, FormErrorsAndAccountAnswers)
{
    auto signUp = maker<api::SignUpCommand>(QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("m@x"),
                                            QStringLiteral("pw"), true);
    auto signUpErrors = [](char const* mail, char const* password) {
        return [=](api::BaseCommand const& command) {
            auto const& signUp = as<api::SignUpCommand>(command);
            EXPECT_EQ(signUp.mailError(), QString::fromUtf8(mail));
            EXPECT_EQ(signUp.passwordError(), QString::fromUtf8(password));
            EXPECT_EQ(signUp.mail(), "m@x");
            EXPECT_TRUE(signUp.newsletter());
        };
    };
    auto update = maker<api::UpdateAccountInfoCommand>(QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("e@x"),
                                                       QStringLiteral("sent"), QStringLiteral("T"));
    auto updated = [](char const* username, std::array<char const*, 4> errors) {
        return [=](api::BaseCommand const& command) {
            auto const& update = as<api::UpdateAccountInfoCommand>(command);
            EXPECT_EQ(update.username(), QString::fromUtf8(username));
            EXPECT_EQ(update.firstNameError(), QString::fromUtf8(errors[0]));
            EXPECT_EQ(update.lastNameError(), QString::fromUtf8(errors[1]));
            EXPECT_EQ(update.emailError(), QString::fromUtf8(errors[2]));
            EXPECT_EQ(update.usernameError(), QString::fromUtf8(errors[3]));
        };
    };
    auto resend = maker<api::ResendActivationLinkCommand>(QStringLiteral("T"));
    auto message = [](char const* text) {
        return [=](api::BaseCommand const& command) {
            EXPECT_EQ(as<api::ResendActivationLinkCommand>(command).errorMessage(), QString::fromUtf8(text));
        };
    };
    AnswerCase const cases[] = {
        {"sign-up accepted", signUp, R"({"status": "success", "data": {"email": ["ignored"]}})", api::Success,
         signUpErrors("", "")},
        {"sign-up refused", signUp,
         R"({"status": "invalid_command", "data": {"email": ["taken", "second"], "password": []}})",
         api::InvalidCommand, signUpErrors("taken", "")},
        {"sign-up errors of other shapes", signUp,
         R"({"status": "access_denied", "data": {"email": "taken", "password": [3, "short"]}})", api::AccessDenied,
         signUpErrors("", "")},
        {"sign-up refused without data", signUp, R"({"status": "invalid_command"})", api::InvalidCommand,
         signUpErrors("", "")},
        {"update accepted", update, R"({"status": "success", "data": {"my_contact": {"username": "stored"}}})",
         api::Success, updated("stored", {"", "", "", ""})},
        {"update with an empty name", update, R"({"status": "success", "data": {"my_contact": {"username": ""}}})",
         api::InvalidServerResponse, updated("sent", {"", "", "", ""})},
        {"update without a contact", update, R"({"status": "success", "data": {"username": "stored"}})",
         api::InvalidServerResponse, updated("sent", {"", "", "", ""})},
        {"update refused", update,
         R"({"status": "invalid_command", "data": {"first_name": ["f1", "f2"], "last_name": ["l"],
             "email": ["e"], "username": ["u"]}})",
         api::InvalidCommand, updated("sent", {"f1", "l", "e", "u"})},
        {"update refused on one field", update, R"({"status": "invalid_command", "data": {"email": ["in use"]}})",
         api::InvalidCommand, updated("sent", {"", "", "in use", ""})},
        {"activation refused", resend, R"({"status": "access_denied", "message": "already sent"})", api::AccessDenied,
         message("already sent")},
        {"activation refused, message not a text", resend, R"({"status": "access_denied", "message": 1})",
         api::AccessDenied, message("")},
        {"activation accepted", resend, R"({"status": "success", "message": "ignored"})", api::Success, message("")},
        {"sign-out", maker<api::LogoutCommand>(QStringLiteral("T")), R"({"status": "success", "data": 7})",
         api::Success,
         [](api::BaseCommand const& command) { EXPECT_EQ(as<api::LogoutCommand>(command).accessToken(), "T"); }},
    };
    WebApiServer server;
    for (AnswerCase const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{QJsonObject{{"result", QJsonDocument::fromJson(c.result).object()}}});
        auto command = c.make();
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), c.error);
        c.check(*command);
    }
}

TEST_F(AccountCommandAnswers, InviteSocketAndBackgroundAnswers)
{
    auto invite = maker<api::GetAuthInviteQrCommand>(QStringLiteral("T"));
    auto inviteIs = [](char const* expires, char const* guid) {
        return [=](api::BaseCommand const& command) {
            auto const& qr = as<api::GetAuthInviteQrCommand>(command);
            EXPECT_EQ(qr.expirationDate(), QString::fromUtf8(expires));
            EXPECT_EQ(qr.inviteGuid(), QString::fromUtf8(guid));
        };
    };
    auto socket = maker<api::WebSocketAuthCommand>(QStringLiteral("T"));
    auto socketIs = [](char const* cookie, char const* url) {
        return [=](api::BaseCommand const& command) {
            auto const& auth = as<api::WebSocketAuthCommand>(command);
            EXPECT_EQ(auth.cookie(), QString::fromUtf8(cookie));
            EXPECT_EQ(auth.url(), QString::fromUtf8(url));
        };
    };
    auto backgrounds = maker<api::GetVBBackgroundsCommand>(QStringLiteral("T"));
    auto backgroundsAre = [](std::vector<std::array<char const*, 5>> expected) {
        return [=](api::BaseCommand const& command) {
            auto const list = as<api::GetVBBackgroundsCommand>(command).backgroundDescs();
            ASSERT_EQ(size_t(list.size()), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                api::BackgroundDesc const& b = list[int(i)];
                EXPECT_EQ(b.hash, QString::fromUtf8(expected[i][0])) << i;
                EXPECT_EQ(b.name, QString::fromUtf8(expected[i][1])) << i;
                EXPECT_EQ(b.thumbnailUrl, QString::fromUtf8(expected[i][2])) << i;
                EXPECT_EQ(b.url, QString::fromUtf8(expected[i][3])) << i;
                EXPECT_EQ(b.type, QString::fromUtf8(expected[i][4])) << i;
            }
        };
    };
    AnswerCase const cases[] = {
        {"invite", invite,
         R"({"status": "success", "data": {"expires": "2026-12-19T20:00:00Z", "invite_token": "9f1c-guid"}})",
         api::Success, inviteIs("2026-12-19T20:00:00Z", "9f1c-guid")},
        {"invite without members", invite, R"({"status": "success", "data": {"expires": 1700000000}})", api::Success,
         inviteIs("", "")},
        {"invite refused", invite, R"({"status": "not_authorized", "data": {"invite_token": "x"}})", api::NotAuthorized,
         inviteIs("", "")},
        {"socket", socket,
         R"({"status": "success", "data": {"cookie": "c=1; path=/", "url": "wss://im.example.com/ws"}})", api::Success,
         socketIs("c=1; path=/", "wss://im.example.com/ws")},
        {"socket without members", socket, R"({"status": "success", "data": {"cookie": {"c": 1}}})", api::Success,
         socketIs("", "")},
        {"socket, data not an object", socket, R"({"status": "success", "data": "wss://x"})", api::Success,
         socketIs("", "")},
        {"backgrounds", backgrounds,
         R"({"status": "success", "data": [
             {"hash": "h1", "name": "Beach", "thumbnail_url": "https://t/1.jpg", "url": "https://f/1.mp4",
              "type": "video"},
             5, "text", null, [],
             {"name": "Only a name"},
             {"hash": 7, "name": "Typed", "type": ["image"]}]})",
         api::Success,
         backgroundsAre({{"h1", "Beach", "https://t/1.jpg", "https://f/1.mp4", "video"},
                         {"", "Only a name", "", "", ""},
                         {"", "Typed", "", "", ""}})},
        {"backgrounds, data an object", backgrounds, R"({"status": "success", "data": {"hash": "h1"}})", api::Success,
         backgroundsAre({})},
        {"backgrounds, no data", backgrounds, R"({"status": "success"})", api::Success, backgroundsAre({})},
        {"backgrounds refused", backgrounds, R"({"status": "access_denied", "data": [{"name": "x"}]})",
         api::AccessDenied, backgroundsAre({})},
    };
    WebApiServer server;
    for (AnswerCase const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{QJsonObject{{"result", QJsonDocument::fromJson(c.result).object()}}});
        auto command = c.make();
        ASSERT_TRUE(run(*command));
        EXPECT_EQ(command->error(), c.error);
        c.check(*command);
    }
}

TEST_F(AccountCommandAnswers, PasswordsAndTokensStayOutOfTheLog)
{
    WebApiServer server;
    std::string const text = test_support::textLoggedBy([&] {
        server.setScript(
            QJsonArray{QJsonObject{{"result", QJsonObject{{"status", "success"},
                                                          {"data", QJsonObject{{"access_token", "answer-token-8e1"},
                                                                               {"cookie", "cookie-value-5d2"}}}}}}});
        api::LoginCommand password(QStringLiteral("user"), QStringLiteral("password-value-3b7"));
        api::LoginCommand token(QStringLiteral("stored-token-6a4"));
        api::SocialNetworkLoginCommand social(QStringLiteral("social-token-2c9"), SocialNetwork::Facebook);
        api::WebSocketAuthCommand socket(QStringLiteral("stored-token-6a4"));
        api::SignUpCommand signUp(QStringLiteral("F"), QStringLiteral("L"), QStringLiteral("m"),
                                  QStringLiteral("password-value-3b7"), false);
        for (api::BaseCommand* command :
             std::initializer_list<api::BaseCommand*>{&password, &token, &social, &socket, &signUp})
            ASSERT_TRUE(run(*command));
        // Failed answers are traced: one that echoes the secrets back.
        server.setScript(QJsonArray{
            QJsonObject{{"result", QJsonObject{{"status", "access_denied"},
                                               {"data", QJsonObject{{"password", "password-value-3b7"},
                                                                    {"access_token", "answer-token-8e1"}}}}}}});
        api::LoginCommand refused(QStringLiteral("user"), QStringLiteral("password-value-3b7"));
        ASSERT_TRUE(run(refused));
    });
    EXPECT_NE(text.find("authorize"), std::string::npos) << "the commands were logged at all";
    for (char const* secret :
         {"password-value-3b7", "stored-token-6a4", "social-token-2c9", "answer-token-8e1", "cookie-value-5d2"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in\n" << text;
}

} // namespace
