/*
 * Checks the free functions that message rows rely on: finding separators and links, naming calls
 * and durations, choosing a row type, registering types with Qt and writing local times. Most
 * tests run a table of inputs with expected results and print the input when a case fails. They
 * need no view; the shared fixture header supplies the message builders.
 */
#include "libcore/im/message.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/messages/chat_rows_fixture.h"
#include "ui/im/message_type.h"
#include "ui/im/messages/message_helper.h"

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_messages_test {

using namespace ui::im;
using Status = core::im::MessageCallInfo::Status;

TEST(RowSeparators, FindTheSeparatorCharacters)
{
    EXPECT_FALSE(hasSeparators(QStringLiteral("abcdef")));
    EXPECT_TRUE(hasSeparators(QStringLiteral("a b")));
    EXPECT_EQ(indexOfSeparators(QStringLiteral("a b"), 0), 1);
    EXPECT_EQ(indexOfSeparators(QStringLiteral("ab,cd"), 0), 2);
    // Searches backwards from position 4 and finds the comma at 2. The forward search from 3
    // starts behind the comma and gives -1.
    EXPECT_EQ(lastIndexOfSeparators(QStringLiteral("ab,cd"), 4), 2);
    EXPECT_EQ(indexOfSeparators(QStringLiteral("ab,cd"), 3), -1);
    // Each character is tried on its own behind an "a", so a failure prints the code of the one
    // that is missing.
    for (QChar const c : QStringLiteral("?!.;,:\t\n"))
        EXPECT_TRUE(hasSeparators(QStringLiteral("a") + c)) << int(c.unicode());
}

TEST(RowLinks, ArePlainSchemesAndWwwHosts)
{
    struct Case
    {
        QString text;
        QList<QPair<int, QString>> links;
    };
    Case const cases[] = {
        {"see www.example.com/path", {{4, "www.example.com"}}},
        {"https://example.org/a?b=1&c=2.", {{0, "https://example.org/a?b=1&c=2"}}},
        {"ftp://files.example.net and ftps://h.example/x",
         {{0, "ftp://files.example.net"}, {28, "ftps://h.example/x"}}},
        {"example.com", {}},
        {"mailto:someone@example.com", {}},
        {"javascript:alert(1) file:///etc/passwd", {}},
        {"www.one", {}},
    };
    for (Case const& c : cases)
        EXPECT_EQ(linksInText(c.text), c.links) << c.text.toStdString();
}

TEST(RowLinks, OpenWithASchemeOfTheFour)
{
    struct Case
    {
        QString link;
        QString url;
    };
    // A www host gets http in front. Links with other schemes give an empty URL, so a caller has
    // to expect one.
    Case const cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"ftps://h.example/x", "ftps://h.example/x"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"data:text/html,hi", ""},
    };
    for (Case const& c : cases)
        EXPECT_EQ(linkUrl(c.link).toString(), c.url) << c.link.toStdString();
}

TEST(RowCallTexts, DurationsKeepCountingHoursPastADay)
{
    struct Case
    {
        unsigned int seconds;
        char const* text;
    };
    // Hours are the largest unit and do not roll over into days: 90061 = 25 * 3600 + 60 + 1 gives
    // "25 h 1 m 1 s". Units below the largest are written even when they are zero.
    Case const cases[] = {{0, "0 seconds"},      {59, "59 seconds"},      {60, "1 m 0 s"},        {3599, "59 m 59 s"},
                          {3600, "1 h 0 m 0 s"}, {86400, "24 h 0 m 0 s"}, {90061, "25 h 1 m 1 s"}};
    for (Case const& c : cases)
        EXPECT_EQ(helper::callDurationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

TEST(RowCallTexts, NameTheCallByStatusAndDirection)
{
    struct Case
    {
        int status;
        bool outgoing;
        char const* text;
    };
    // Direction changes the name for statuses 0 and 2 but not for 1. Statuses 3 and 7 give an
    // empty name, so callers must cope with one.
    Case const cases[] = {{0, true, "Outgoing call"},
                          {0, false, "Incoming call"},
                          {1, true, "Declined call"},
                          {1, false, "Declined call"},
                          {2, true, "No Answer"},
                          {2, false, "Missed call"},
                          {3, true, ""},
                          {7, false, ""}};
    for (Case const& c : cases)
        EXPECT_EQ(helper::videoCallMessage(Status(c.status), c.outgoing), QString::fromLatin1(c.text))
            << c.status << c.outgoing;
}

TEST(RowMessageText, IsTheCallTextOnlyForCallRecords)
{
    MessagePtr const plain = textMessage(QStringLiteral("hello"));
    MessagePtr const call = callMessage(65, Status::NoReply, false);
    // A contact card has an extension too, yet it keeps its own text; having an extension is not
    // enough to replace the text.
    MessagePtr const card = textMessage(QStringLiteral("meet Zoe"));
    card->setExtension(std::make_shared<core::im::MessageContactCard>("Zoe", "zoe#0001", "zoe@example.com"));

    EXPECT_EQ(helper::messageText(plain), QStringLiteral("hello"));
    EXPECT_EQ(helper::messageText(call), QStringLiteral("Missed call"));
    EXPECT_EQ(helper::messageText(card), QStringLiteral("meet Zoe"));
    // A null message gives an empty string instead of a crash.
    EXPECT_EQ(helper::messageText(nullptr), QString());

    EXPECT_EQ(messageTypeOf(plain), MessageType::Text);
    EXPECT_EQ(messageTypeOf(call), MessageType::Call);
    EXPECT_EQ(messageTypeOf(card), MessageType::ContactCard);
    EXPECT_EQ(messageTypeOf(dateRow(at(2, 0, 0))), MessageType::Date);
}

TEST(RowTypes, TravelUnderTheirRegisteredNames)
{
    registerMessageTypes();
    // The second call is deliberate: registering again must leave the same type ids in place.
    registerMessageTypes();
    // Looks the type up by its text name, as queued signals do, and expects the same id as the
    // compiled type has.
    EXPECT_EQ(QMetaType::type("pMessage"), qMetaTypeId<MessagePtr>());
    EXPECT_EQ(QMetaType::type("ui::im::MessageType"), qMetaTypeId<MessageType>());
    EXPECT_EQ(sizeof(MessageType), 4u);

    MessagePtr const message = textMessage(QStringLiteral("x"));
    QVariant const row = QVariant::fromValue(message);
    // The variant holds the shared pointer itself, so the very same message comes back and not a
    // copy.
    EXPECT_EQ(row.value<MessagePtr>(), message);
    EXPECT_EQ(row.value<QObject*>(), message.get()) << "the pointer converts to the message object";
    EXPECT_EQ(QVariant::fromValue(MessageType::Call).value<MessageType>(), MessageType::Call);
}

TEST(RowLocalTime, IsWrittenInTheLocale)
{
    QDateTime const utc = at(2, 9, 41);
    // at() made the UTC time from 09:41 local time, so the way back must give 09:41 in every zone.
    EXPECT_EQ(utcToLocal(utc, QStringLiteral("hh:mm"), QLocale::c()), QStringLiteral("09:41"));
    // The month name comes from the locale passed in and not from the machine's own.
    EXPECT_EQ(utcToLocal(utc, QStringLiteral("MMMM dd"), QLocale(QLocale::German)), QStringLiteral("März 02"));
}

} // namespace im_messages_test
