#include "libcore/im/contact.h"
#include "libcore/im/message.h"

#include <QMetaType>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

using core::im::IMessageExtension;
using core::im::Message;
using core::im::MessageCallInfo;
using core::im::MessageContactCard;

TEST(ImMessage, StartsNewWithoutIdOrTime)
{
    Message const message;
    EXPECT_EQ(message.id(), 0u);
    EXPECT_TRUE(message.idText().isEmpty());
    EXPECT_FALSE(message.time().isValid());
    EXPECT_EQ(message.status(), Message::New);
    EXPECT_FALSE(message.isRead());
    EXPECT_FALSE(message.isOutgoing());
    EXPECT_FALSE(message.senderContact());
    EXPECT_TRUE(message.extensions().isEmpty());
}

TEST(ImMessage, ACopyLosesItsExtensionsAndItsSenderContact)
{
    Message original;
    original.setText(QStringLiteral("hello"));
    original.setChannel(QStringLiteral("ch-1"));
    original.setSenderUserId(QStringLiteral("u-1"));
    original.setRead(true);
    original.setOutgoing(true);
    original.setId(QStringLiteral("18446744073709551615"));
    original.setTime(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    original.setStatus(Message::Sent);
    original.setSenderContact(std::make_shared<core::im::Contact>(1, QStringLiteral("Me")));
    original.setExtension(std::make_shared<MessageCallInfo>(75, MessageCallInfo::Ended));

    Message const copy(original);
    EXPECT_EQ(copy.text(), "hello");
    EXPECT_EQ(copy.channel(), "ch-1");
    EXPECT_EQ(copy.senderUserId(), "u-1");
    EXPECT_TRUE(copy.isRead());
    EXPECT_TRUE(copy.isOutgoing());
    EXPECT_EQ(copy.id(), std::numeric_limits<quint64>::max());
    EXPECT_EQ(copy.idText(), "18446744073709551615");
    EXPECT_EQ(copy.time(), original.time());
    EXPECT_EQ(copy.status(), Message::Sent);
    EXPECT_FALSE(copy.senderContact());
    EXPECT_TRUE(copy.extensions().isEmpty());

    Message assigned;
    assigned.setExtension(std::make_shared<MessageContactCard>());
    assigned = original;
    EXPECT_EQ(assigned.idText(), "18446744073709551615");
    // What the target held of its own stays; the source's extensions do not come along.
    EXPECT_EQ(assigned.extensions().size(), 1);
    EXPECT_TRUE(assigned.extension(IMessageExtension::ContactCard));

    EXPECT_NE(QMetaType::type("core::im::Message"), 0);
    EXPECT_NE(QMetaType::type("std::shared_ptr<core::im::Message>"), 0);
    EXPECT_NE(QMetaType::type("QList<std::shared_ptr<core::im::Message> >"), 0);
    EXPECT_EQ(QVariant::fromValue(original).value<Message>().text(), "hello");
}

TEST(ImMessage, IdTextAndNumberGoTogether)
{
    struct Case
    {
        char const* text;
        quint64 id;
    } const cases[] = {
        {"12", 12},
        {"0", 0},
        {"18446744073709551615", std::numeric_limits<quint64>::max()},
        // Beyond 64 bits, negative or not a number: no id, the text as the server sent it.
        {"18446744073709551616", 0},
        {"-3", 0},
        {"12a", 0},
        {"", 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        Message message;
        message.setId(QString::fromUtf8(c.text));
        EXPECT_EQ(message.id(), c.id);
        EXPECT_EQ(message.idText(), c.text);
    }

    Message message;
    message.setId(quint64(9007199254740993)); // past what a double holds exactly
    EXPECT_EQ(message.idText(), "9007199254740993");
}

TEST(ImMessage, SignalsComeWithRealChangesOfIdTimeAndStatus)
{
    Message message;
    QSignalSpy idChanged(&message, &Message::idChanged);
    QSignalSpy timeChanged(&message, &Message::timeChanged);
    QSignalSpy statusChanged(&message, &Message::statusChanged);

    message.setId(QStringLiteral("5"));
    message.setId(quint64(5));
    EXPECT_EQ(idChanged.count(), 1);
    message.setId(quint64(0));
    EXPECT_EQ(idChanged.count(), 2);
    EXPECT_EQ(message.idText(), "0");

    QDateTime const time(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    message.setTime(time);
    message.setTime(time.toOffsetFromUtc(-7200));
    EXPECT_EQ(timeChanged.count(), 1);
    EXPECT_EQ(message.time().timeSpec(), Qt::UTC);

    message.setStatus(Message::Sending);
    message.setStatus(Message::Sending);
    message.setStatus(Message::Failed);
    EXPECT_EQ(statusChanged.count(), 2);
}

TEST(ImMessage, HoldsAtMostOneExtensionPerType)
{
    Message message;
    message.setExtension(std::make_shared<MessageCallInfo>(10, MessageCallInfo::Rejected));
    message.setExtension(std::make_shared<MessageCallInfo>(20, MessageCallInfo::NoReply));
    message.setExtension(nullptr);
    message.setExtension(std::make_shared<MessageContactCard>("Bo", "bo", "bo@example.org"));
    ASSERT_EQ(message.extensions().size(), 2);
    auto const call = std::static_pointer_cast<MessageCallInfo>(message.extension(IMessageExtension::CallInfo));
    EXPECT_EQ(call->duration(), 20);
    EXPECT_EQ(call->status(), MessageCallInfo::NoReply);
    EXPECT_EQ(message.extensions().firstKey(), IMessageExtension::CallInfo);
}
