#include "libcore/im/contact.h"
#include "libcore/im/my_contact.h"
#include "libcore/network/web/api/im/contactlist_common_command.h"
#include "libcore/network/web/api/im/get_contactlist_command.h"
#include "tests/libcore/network/web/api/im/im_command_runner.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(core_application);

namespace api = core::network::web::api;

using api::im::ContactlistCommonCommand;
using api::im::GetContactlistCommand;

// Named rather than anonymous: the folder's test sources are compiled together in batches.
namespace im_contact_test {

QDateTime utcAt(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

// A contact list with the cases its entries are read by: status words, times with and without an offset, latest
// message ids in their forms, a repeated id, entries that are no objects.
char const* const kContactListAnswer = R"({"result":{"status":"success","data":{
  "my_contact":{"contact_id":1,"user_id":"u-1","email":"me@example.org","username":"first","status":"linked",
                "first_name":"Ann","last_name":"Lee","confirmed_email":true,
                "im":{"channel":"own","last_message_id":"99"}},
  "contact_list":[
    {"contact_id":5,"name":"Bo","email":"bo@example.org","username":"bo","status":"linked","user_id":"u-5",
     "creation_time":"2024-03-01T12:30:00Z","im":{"channel":"ch-5","last_message_id":"18446744073709551615"}},
    {"contact_id":6,"name":"Cy","email":"cy@example.org","username":"cy","status":"pending_in","user_id":"u-6",
     "creation_time":"2024-03-01T14:30:00+02:00","im":{"channel":"ch-6","last_message_id":55}},
    {"contact_id":7,"name":"Di","status":"Linked","user_id":"u-7","creation_time":"2024-03-01T12:30:00",
     "im":{"channel":"ch-7","last_message_id":0}},
    {"contact_id":8,"name":"Ed","status":"friend","user_id":"u-8","creation_time":"yesterday"},
    {"contact_id":9,"name":"Old","status":"pending_out","user_id":"u-9","im":{"channel":"ch-9","last_message_id":"3"}},
    {"contact_id":9,"name":"New","status":"banned","user_id":"u-9b","im":{"channel":"ch-9b"}},
    17, "u-10", null
  ]}}})";

} // namespace im_contact_test

class ImContactCommands : public im_test::ImCommandTest
{
};

TEST_F(ImContactCommands, RequestsArePostedToTheContactsPathAsRecorded)
{
    struct Case
    {
        char const* what;
        std::function<api::BaseCommand*()> make;
        char const* command; // the "command" member as the envelope holds it
    };
    Case const cases[] = {
        {"contact list", [] { return new GetContactlistCommand("T1"); },
         "{\n"
         "        \"data\": {\n"
         "        },\n"
         "        \"type\": \"get_contact_list\"\n"
         "    }"},
        {"add by username: the email is not sent, nor a contact id",
         [] { return new ContactlistCommonCommand("add", "T1", -1, "bo", "Bo Lee", "bo@example.org"); },
         "{\n"
         "        \"data\": {\n"
         "            \"name\": \"Bo Lee\",\n"
         "            \"operation_type\": \"add\",\n"
         "            \"username\": \"bo\"\n"
         "        },\n"
         "        \"type\": \"contact_operation\"\n"
         "    }"},
        {"add by email", [] { return new ContactlistCommonCommand("add", "T1", -1, "", "", "bo@example.org"); },
         "{\n"
         "        \"data\": {\n"
         "            \"email\": \"bo@example.org\",\n"
         "            \"operation_type\": \"add\"\n"
         "        },\n"
         "        \"type\": \"contact_operation\"\n"
         "    }"},
        {"change", [] { return new ContactlistCommonCommand("change", "T1", 7, "bo", "Bo", ""); },
         "{\n"
         "        \"data\": {\n"
         "            \"contact_id\": 7,\n"
         "            \"name\": \"Bo\",\n"
         "            \"operation_type\": \"change\",\n"
         "            \"username\": \"bo\"\n"
         "        },\n"
         "        \"type\": \"contact_operation\"\n"
         "    }"},
        {"an operation by id alone; id 0 is an id",
         [] { return new ContactlistCommonCommand("ban", "T1", 0, "", "", ""); },
         "{\n"
         "        \"data\": {\n"
         "            \"contact_id\": 0,\n"
         "            \"operation_type\": \"ban\"\n"
         "        },\n"
         "        \"type\": \"contact_operation\"\n"
         "    }"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        server_.clearRequests();
        std::unique_ptr<api::BaseCommand> command(c.make());
        ASSERT_TRUE(run(*command));
        auto const requests = server_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].path, "/api/2/contacts/");
        EXPECT_EQ(QString::fromUtf8(requests[0].body),
                  web_api_test::handWrittenEnvelope("T1", QString::fromUtf8(c.command)));
    }
}

TEST_F(ImContactCommands, ContactListEntriesAreReadByIdWithTheirLatestMessageIds)
{
    answerText("get_contact_list", im_contact_test::kContactListAnswer);
    GetContactlistCommand command("T");
    ASSERT_TRUE(run(command));
    ASSERT_EQ(command.error(), api::Success);

    auto const contacts = command.getContacts();
    ASSERT_EQ(contacts.keys(), (QList<int>{5, 6, 7, 8, 9}));

    struct Expected
    {
        int id;
        char const* name;
        char const* userId;
        char const* channel;
        int status;
        QDateTime created;
    } const expected[] = {
        {5, "Bo", "u-5", "ch-5", core::im::ContactLinked, im_contact_test::utcAt(2024, 3, 1, 12, 30)},
        {6, "Cy", "u-6", "ch-6", core::im::ContactPendingIn,
         im_contact_test::utcAt(2024, 3, 1, 12, 30)},                             // +02:00 brought to UTC
        {7, "Di", "u-7", "ch-7", -1, im_contact_test::utcAt(2024, 3, 1, 12, 30)}, // no offset: UTC; other case: unknown
        {8, "Ed", "u-8", "", -1, QDateTime()},
        {9, "New", "u-9b", "ch-9b", core::im::ContactBanned, QDateTime()}, // the later of two entries with one id
    };
    for (auto const& e : expected) {
        SCOPED_TRACE(e.id);
        auto const& contact = contacts.value(e.id);
        ASSERT_TRUE(contact);
        EXPECT_EQ(contact->id(), e.id);
        EXPECT_EQ(contact->name(), e.name);
        EXPECT_EQ(contact->userId(), e.userId);
        EXPECT_EQ(contact->channel(), e.channel);
        EXPECT_EQ(int(contact->status()), e.status);
        EXPECT_EQ(contact->creationTime(), e.created);
        EXPECT_EQ(contact->creationTime().isValid(), e.created.isValid());
        if (e.created.isValid()) {
            EXPECT_EQ(contact->creationTime().timeSpec(), Qt::UTC);
        }
    }
    EXPECT_EQ(contacts.value(5)->email(), "bo@example.org");
    EXPECT_EQ(contacts.value(5)->username(), "bo");

    // 0 and a missing id are no message; the later entry of id 9 has none, so the earlier one's 3 is gone too.
    QMap<int, quint64> const lastIds{{5, 18446744073709551615ull}, {6, 55}};
    EXPECT_EQ(command.getLastMessageIds(), lastIds);
}

TEST_F(ImContactCommands, OwnContactTakesItsNamesUsernameAndConfirmation)
{
    answerText("get_contact_list", im_contact_test::kContactListAnswer);
    GetContactlistCommand command("T");
    EXPECT_FALSE(command.getMyContact());
    ASSERT_TRUE(run(command));

    auto const me = command.getMyContact();
    ASSERT_TRUE(me);
    ASSERT_TRUE(me->contact());
    EXPECT_EQ(me->contact()->id(), 1);
    EXPECT_EQ(me->contact()->userId(), "u-1");
    EXPECT_EQ(me->contact()->name(), "Ann Lee");
    EXPECT_EQ(me->firstName(), "Ann");
    EXPECT_EQ(me->lastName(), "Lee");
    EXPECT_EQ(me->contact()->username(), "first");
    EXPECT_EQ(me->contact()->email(), "me@example.org");
    EXPECT_EQ(me->contact()->channel(), "own");
    EXPECT_TRUE(me->hasConfirmedEmail());
    // The own conversation's latest id is not the user's to look up.
    EXPECT_FALSE(command.getLastMessageIds().contains(1));
}

TEST_F(ImContactCommands, FailedOrEmptyContactListAnswersLeaveNothing)
{
    struct Case
    {
        char const* what;
        char const* body;
        api::Error error;
    } const cases[] = {
        {"refused", R"({"result":{"status":"access_denied","data":{"my_contact":{"contact_id":1}}}})",
         api::AccessDenied},
        {"no data", R"({"result":{"status":"success"}})", api::InvalidServerResponse},
        {"data not an object", R"({"result":{"status":"success","data":[{"contact_id":1}]}})",
         api::InvalidServerResponse},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        answerText("get_contact_list", c.body);
        GetContactlistCommand command("T");
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.error(), c.error);
        EXPECT_FALSE(command.getMyContact());
        EXPECT_TRUE(command.getContacts().isEmpty());
        EXPECT_TRUE(command.getLastMessageIds().isEmpty());
    }

    answerText("get_contact_list", R"({"result":{"status":"success","data":{}}})");
    GetContactlistCommand empty("T");
    ASSERT_TRUE(run(empty));
    EXPECT_EQ(empty.error(), api::Success);
    ASSERT_TRUE(empty.getMyContact());
    EXPECT_EQ(empty.getMyContact()->contact()->id(), -1);
    EXPECT_TRUE(empty.getContacts().isEmpty());
}

TEST_F(ImContactCommands, ContactListIsLoggedByIdsWithoutNamesOrAddresses)
{
    answerText("get_contact_list", im_contact_test::kContactListAnswer);
    std::string const logged = test_support::textLoggedBy([&] {
        GetContactlistCommand command("T");
        ASSERT_TRUE(run(command));
    });
    EXPECT_NE(logged.find("*** id: 5 user id: u-5 status: linked im channel id: ch-5"), std::string::npos) << logged;
    // The status as the word received, unknown ones too.
    EXPECT_NE(logged.find("*** id: 8 user id: u-8 status: friend"), std::string::npos) << logged;
    for (char const* secret : {"@example.org", " name: ", " email: ", " username: "})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

TEST_F(ImContactCommands, ContactOperationAnswerGivesTheContactAsItNowStands)
{
    struct Case
    {
        char const* what;
        char const* contact; // the answer's "contact" member
        int id;
        char const* username;
        char const* email;
        char const* channel;
        int status;
        QDateTime created;
    } const cases[] = {
        {"everything", R"({"contact_id":"12","username":"bo2","email":"b2@example.org","status":"pending_out",
           "user_id":"u-12","creation_date":"2024-05-06T07:08:09Z","im":{"channel":"ch-12"}})",
         12, "bo2", "b2@example.org", "ch-12", core::im::ContactPendingOut,
         QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC)},
        // What the server leaves empty is what was sent.
        {"empty username and email", R"({"contact_id":"12","username":"","email":"","status":"linked"})", 12, "bo",
         "bo@example.org", "", core::im::ContactLinked, QDateTime()},
        // An unknown word is a status not yet known here, not -1 as in the list.
        {"unknown status", R"({"contact_id":"12","status":"friend","creation_time":"2024-05-06T07:08:09Z"})", 12, "bo",
         "bo@example.org", "", core::im::ContactUnknown, QDateTime()},
        {"empty im", R"({"contact_id":"12","im":{}})", 12, "bo", "bo@example.org", "", 0, QDateTime()},
        {"contact id not a number", R"({"contact_id":"x12","name":"Bo"})", -1, "bo", "bo@example.org", "", 0,
         QDateTime()},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        answerText("contact_operation",
                   QByteArray(R"({"result":{"status":"success","data":{"revision":41,"contact":)") + c.contact + "}}}");
        ContactlistCommonCommand command("add", "T", -1, "bo", "Bo", "bo@example.org");
        ASSERT_TRUE(run(command));
        ASSERT_EQ(command.error(), api::Success);
        EXPECT_EQ(command.contactlistRevision(), 41);
        EXPECT_EQ(command.getOperation(), "add");
        EXPECT_EQ(command.contactId(), -1);
        auto const contact = command.contact();
        ASSERT_TRUE(contact);
        EXPECT_EQ(contact->id(), c.id);
        EXPECT_EQ(contact->username(), c.username);
        EXPECT_EQ(contact->email(), c.email);
        EXPECT_EQ(contact->channel(), c.channel);
        EXPECT_EQ(int(contact->status()), c.status);
        EXPECT_EQ(contact->creationTime(), c.created);
        EXPECT_TRUE(command.getError().isEmpty());
    }

    for (char const* data :
         {R"({"revision":42,"contact":{}})", R"({"revision":42})", R"({"revision":42,"contact":5})"}) {
        SCOPED_TRACE(data);
        answerText("contact_operation", QByteArray(R"({"result":{"status":"success","data":)") + data + "}}");
        ContactlistCommonCommand command("delete", "T", 12, "", "", "");
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.contactlistRevision(), 42);
        EXPECT_FALSE(command.contact());
    }
}

TEST_F(ImContactCommands, ContactOperationKeepsTheServersMessageOnlyForAnErrorStatus)
{
    struct Case
    {
        char const* body;
        api::Error error;
        char const* message;
    } const cases[] = {
        {R"({"result":{"status":"error","data":{"message":"No such user"}}})", api::InvalidServerResponse,
         "No such user"},
        {R"({"result":{"status":"error","data":{"message":7}}})", api::InvalidServerResponse, ""},
        {R"({"result":{"status":"error"}})", api::InvalidServerResponse, ""},
        {R"({"result":{"status":"Error","data":{"message":"No such user"}}})", api::InvalidServerResponse, ""},
        {R"({"result":{"status":"access_denied","data":{"message":"No such user"}}})", api::AccessDenied, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.body);
        answerText("contact_operation", c.body);
        ContactlistCommonCommand command("add", "T", -1, "nobody", "", "");
        ASSERT_TRUE(run(command));
        EXPECT_EQ(command.error(), c.error);
        EXPECT_EQ(command.getError(), c.message);
        EXPECT_FALSE(command.contact());
    }
}
