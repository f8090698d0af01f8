/*
 * Checks how message extensions are turned into JSON and back, with no database or file involved.
 * The words for a call's status come first, then writing and reading are tested apart, and at the
 * end both are chained. Between the steps the extensions travel as a map from type to shared
 * pointer. Reading is lenient: a value of the wrong kind falls back to a default and the record
 * stays, while an unknown key adds nothing.
 */
#include "libcore/im/message_extension.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using core::im::IMessageExtension;
using core::im::MessageCallInfo;
using core::im::MessageContactCard;
using core::im::MessageExtensions;
using core::im::MessageExtensionsSerializer;

namespace {

// Broken JSON in a test is reported together with its text, but the function goes on and returns
// an empty object.
QJsonObject parse(char const* text)
{
    QJsonParseError error{};
    QJsonDocument const document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Qt keeps the keys of an object sorted, so the compact text is the same for equal objects and can
// be compared as a whole.
QByteArray compact(QJsonObject const& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A test extension of a type the serializer does not know.
class StrangeExtension : public IMessageExtension
{
public:
    // The serializer has no key for the number 7, so this extension must vanish from the output
    // without disturbing its neighbours.
    StrangeExtension() : IMessageExtension(Type(7)) {}
};

} // namespace

TEST(ImCallStatus, WordsBothWays)
{
    // Only 0, 1 and 2 have words of their own. Status 3 and numbers outside the enumeration, below
    // or above, are written as "unknown".
    struct Case
    {
        int status;
        char const* word;
    } const written[] = {{0, "ended"},   {1, "rejected"}, {2, "no_reply"},
                         {3, "unknown"}, {-1, "unknown"}, {9, "unknown"}};
    for (auto const& c : written)
        EXPECT_EQ(core::im::callStatusToString(MessageCallInfo::Status(c.status)), c.word) << c.status;

    struct Read
    {
        char const* word;
        int status;
    } const read[] = {
        {"ended", 0},
        {"rejected", 1},
        {"no_reply", 2},
        // "unknown" and every unexpected word read as a normal end, so status 3 does not come back.
        {"unknown", 0},
        {"Rejected", 0},
        {"no reply", 0},
        {"", 0},
    };
    // Words must match exactly: "Rejected" with a capital and "no reply" with a space both fall
    // back to 0.
    for (auto const& c : read)
        EXPECT_EQ(int(core::im::callInfoStatus(QString::fromUtf8(c.word))), c.status) << c.word;
}

TEST(ImMessageExtensions, SerializesInTypeOrderAndSkipsUnknownTypes)
{
    MessageExtensionsSerializer const serializer;
    EXPECT_EQ(compact(serializer.serializeMessageExtensions({})), "{}");

    // Filled in the order card, stranger, call, while the expected text begins with the call: the
    // order of insertion has no influence.
    MessageExtensions extensions;
    extensions.insert(IMessageExtension::ContactCard,
                      std::make_shared<MessageContactCard>("Bo Lee", "bo", "bo@example.org"));
    extensions.insert(IMessageExtension::Type(7), std::make_shared<StrangeExtension>());
    extensions.insert(IMessageExtension::CallInfo, std::make_shared<MessageCallInfo>(75, MessageCallInfo::Ended));
    EXPECT_EQ(compact(serializer.serializeMessageExtensions(extensions)),
              R"({"call":{"duration":75,"status":"ended"},)"
              R"("contact_card":{"email":"bo@example.org","name":"Bo Lee","username":"bo"}})");

    // For a single extension the result is the inner object alone, without the "call" key around
    // it. An unknown type gives an empty object, not an error.
    EXPECT_EQ(compact(serializer.serializeMessageExtension(std::make_shared<StrangeExtension>())), "{}");
    EXPECT_EQ(
        compact(serializer.serializeMessageExtension(std::make_shared<MessageCallInfo>(3, MessageCallInfo::Unknown))),
        R"({"duration":3,"status":"unknown"})");
}

TEST(ImMessageExtensions, ReadsCallRecordsWhateverFormTheDurationCameIn)
{
    // A duration may come as a number or as text, and both forms of 75 give 75. Text must be a
    // number as a whole: "75s" gives 0, not 75. A negative number is kept as it is. A status that
    // is missing or no string reads as 0, a normal end.
    struct Case
    {
        char const* json;
        int duration;
        int status;
    } const cases[] = {
        {R"({"call":{"duration":75,"status":"ended"}})", 75, 0},
        {R"({"call":{"duration":"75","status":"rejected"}})", 75, 1},
        {R"({"call":{"status":"no_reply"}})", 0, 2},
        {R"({"call":{"duration":"75s","status":"unknown"}})", 0, 0},
        {R"({"call":{"duration":"","status":5}})", 0, 0},
        {R"({"call":{"duration":true}})", 0, 0},
        {R"({"call":{"duration":null}})", 0, 0},
        {R"({"call":{"duration":-4}})", -4, 0},
        // A call member that is no object reads as an empty one: still a call record.
        {R"({"call":"75"})", 0, 0},
        {R"({"call":[75]})", 0, 0},
    };
    MessageExtensionsSerializer const serializer;
    for (auto const& c : cases) {
        // Names the JSON in the failures of this round, including those of the ASSERT lines.
        SCOPED_TRACE(c.json);
        MessageExtensions const extensions = serializer.deserializeMessageExtensions(parse(c.json));
        ASSERT_EQ(extensions.size(), 1);
        // A missing key gives a null pointer, and so does a wrong type after the cast; the next
        // check stops the test before either is used.
        auto const call = std::dynamic_pointer_cast<MessageCallInfo>(extensions.value(IMessageExtension::CallInfo));
        ASSERT_TRUE(call);
        EXPECT_EQ(call->type(), IMessageExtension::CallInfo);
        EXPECT_EQ(call->duration(), c.duration);
        EXPECT_EQ(int(call->status()), c.status);
    }
}

TEST(ImMessageExtensions, ReadsContactCardsAndIgnoresUnknownKeys)
{
    MessageExtensionsSerializer const serializer;
    struct Case
    {
        char const* json;
        // The number of extensions expected. Keys must match in case and underscore, so "Call",
        // "contact card" and "CONTACT_CARD" count for nothing.
        int count;
    } const unknown[] = {
        {"{}", 0},
        {R"({"Call":{"duration":75},"contact card":{},"CONTACT_CARD":{}})", 0},
        {R"({"video":{"duration":75}})", 0},
    };
    for (auto const& c : unknown)
        EXPECT_EQ(serializer.deserializeMessageExtensions(parse(c.json)).size(), c.count) << c.json;

    // The username is a number here. Only that field becomes empty, while the name, the email and
    // the call beside the card are still read.
    MessageExtensions const both = serializer.deserializeMessageExtensions(
        parse(R"({"contact_card":{"name":"Bo","email":"bo@example.org","username":7},"call":{"duration":5}})"));
    ASSERT_EQ(both.size(), 2);
    auto const card = std::dynamic_pointer_cast<MessageContactCard>(both.value(IMessageExtension::ContactCard));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name(), "Bo");
    EXPECT_EQ(card->email(), "bo@example.org");
    EXPECT_EQ(card->username(), ""); // not a string
    EXPECT_TRUE(both.value(IMessageExtension::CallInfo));
}

TEST(ImMessageExtensions, WritingAndReadingBackKeepsAllButTheUnknownCallStatus)
{
    MessageExtensionsSerializer const serializer;
    // Statuses 0 to 2 come back unchanged. Status 3 is written as "unknown", which reads as 0, so
    // a second round trip would not restore it either.
    for (int status = 0; status <= 3; ++status) {
        MessageExtensions extensions;
        extensions.insert(IMessageExtension::CallInfo,
                          std::make_shared<MessageCallInfo>(42, MessageCallInfo::Status(status)));
        // The name has letters outside ASCII, so a mix-up of encodings on the way would change it.
        extensions.insert(IMessageExtension::ContactCard, std::make_shared<MessageContactCard>("Å ß", "u", "e"));
        MessageExtensions const back =
            serializer.deserializeMessageExtensions(serializer.serializeMessageExtensions(extensions));
        auto const call = std::static_pointer_cast<MessageCallInfo>(back.value(IMessageExtension::CallInfo));
        auto const card = std::static_pointer_cast<MessageContactCard>(back.value(IMessageExtension::ContactCard));
        EXPECT_EQ(call->duration(), 42);
        EXPECT_EQ(int(call->status()), status == 3 ? 0 : status);
        EXPECT_EQ(card->name(), QString::fromUtf8("Å ß"));
    }
}
