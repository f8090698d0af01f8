/*
 * Checks the items that lay out and draw call, date and text rows, and the creator that keeps
 * them. Item tests build an item, call updateSize() with a message and a viewport width, and then
 * read its texts and size; updateSize() has to come first, as it gives the item its content.
 * Creator tests go through the delegate's own creator and check which items and sizes are kept or
 * dropped.
 */
#include "tests/support/test_main.h"
#include "tests/ui/im/messages/chat_rows_fixture.h"
#include "ui/im/messages/call_message_view.h"
#include "ui/im/messages/date_message_view.h"
#include "ui/im/messages/message_helper.h"
#include "ui/im/messages/text_message.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTextLayout>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace im_messages_test {

using namespace ui::im;
using Status = core::im::MessageCallInfo::Status;

namespace {

// Paints the item into a row of that width and tells whether anything was drawn.
bool paintsSomething(AbstractMessage& item, int width)
{
    // Four pixels of extra height keep the image valid even for an item of no height.
    QImage image(QSize(width, item.size().height() + 4), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the search below could find colour
    // that nobody drew.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), QSize(width, item.size().height()));
    item.draw(&painter, option);
    // The painter must be finished before the pixels are read.
    painter.end();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

int timeWidth(QString const& text)
{
    // Measured in the font of the time label, so expected widths follow whatever font the machine
    // has.
    return QFontMetrics(timeMessageFont()).horizontalAdvance(text);
}

} // namespace

// Brings the application, theme and delegate the items need; the view itself is not used for most
// tests here.
class RowItems : public ChatRows
{
};

TEST_F(RowItems, CallRecordsTellTitleDetailsAndArrow)
{
    struct Case
    {
        int status;
        bool outgoing;
        char const* title;
        int arrow;
    };
    // The arrow is 0 for outgoing and 2 for incoming calls, plus 1 if the call was not taken: a
    // missed incoming call has 2 + 1 = 3. Unknown statuses fall back to 0 in both directions.
    Case const cases[] = {{0, true, "Outgoing call", 0},
                          {0, false, "Incoming call", 2},
                          {1, true, "Declined call", 1},
                          {1, false, "Declined call", 3},
                          {2, true, "No Answer", 1},
                          {2, false, "Missed call", 3},
                          {3, true, "", 0},
                          {5, false, "", 0}};
    for (Case const& c : cases) {
        // A new item for each case, so no title or arrow is left over from the one before.
        CallMessageView item;
        item.updateSize(callMessage(65, Status(c.status), c.outgoing, at(2, 14, 5)), 640);
        EXPECT_EQ(item.title(), QString::fromLatin1(c.title)) << c.status << c.outgoing;
        EXPECT_EQ(item.arrowState(), c.arrow) << c.status << c.outgoing;
        EXPECT_EQ(item.details(), QStringLiteral("14:05, 1 m 5 s"));
        // The size is the same in every case, so neither the title nor an empty one changes the
        // bubble.
        EXPECT_EQ(item.size(), QSize(210, 62));
        EXPECT_TRUE(paintsSomething(item, 640)) << "an unknown status still draws its bubble";
    }
}

TEST_F(RowItems, CallRecordsOfADayOrMoreCountHours)
{
    CallMessageView item;
    // 86400 seconds are 24 * 3600, shown as 24 hours and not as a day.
    item.updateSize(callMessage(86400, Status::Ended, true, at(2, 14, 5)), 640);
    EXPECT_EQ(item.details(), QStringLiteral("14:05, 24 h 0 m 0 s"));
    CallMessageView negative;
    // A negative length is shown as zero seconds.
    negative.updateSize(callMessage(-5, Status::Ended, true, at(2, 14, 5)), 640);
    EXPECT_EQ(negative.details(), QStringLiteral("14:05, 0 seconds"));
}

TEST_F(RowItems, CallItemWithoutRecordStaysEmpty)
{
    CallMessageView item;
    // A text message carries no call record, so there is nothing to take a title or details from.
    item.updateSize(textMessage(QStringLiteral("no call")), 640);
    EXPECT_EQ(item.title(), QString());
    EXPECT_EQ(item.details(), QString());
}

TEST_F(RowItems, DateRowsNameTheLocalDay)
{
    DateMessageView item(delegate.get());
    // Half past midnight is chosen because east of Greenwich the UTC date is still 1 March; the
    // row must name the local day, 2 March.
    item.updateSize(dateRow(at(2, 0, 30)), 640);
    // Uses the default locale, as the item is expected to, so the test passes in any language.
    EXPECT_EQ(item.dateText(), QLocale().toString(QDate(2026, 3, 2), QStringLiteral("MMMM dd")));
    EXPECT_EQ(item.size(), QSize(100, 24));
    EXPECT_TRUE(paintsSomething(item, 640));
}

TEST_F(RowItems, OneLineTextHasItsTimeBeside)
{
    TextMessage item(delegate.get());
    MessagePtr const message = textMessage(QStringLiteral("Hello"), false, at(2, 9, 41));
    item.updateSize(message, 640);
    QFontMetricsF const metrics(textMessageFont());
    int const text = int(metrics.horizontalAdvance(QStringLiteral("Hello")));
    EXPECT_TRUE(item.timeBesideText());
    // The time stands to the right of the text and adds its own width. With a text of 30 and a
    // time of 28 pixels the bubble is 30 + 7 + 28 + 13 + 13 + 7 = 98 wide. One pixel is allowed
    // for rounding.
    EXPECT_NEAR(item.size().width(), text + 7 + timeWidth(QStringLiteral("09:41")) + 13 + 13 + 7, 1);
    EXPECT_EQ(item.size().height(), 7 + int(metrics.height()) + 7);
}

TEST_F(RowItems, TimeSitsInAShortLastLine)
{
    TextMessage item(delegate.get());
    QString const first = QStringLiteral("A first line that is clearly longer than the time");
    item.updateSize(textMessage(first + QStringLiteral("\nok"), false, at(2, 9, 41)), 640);
    QFontMetricsF const metrics(textMessageFont());
    // False means that the time fits into the free space behind "ok", so the width comes from the
    // first line and the margins alone.
    EXPECT_FALSE(item.timeBesideText());
    EXPECT_NEAR(item.size().width(), int(metrics.horizontalAdvance(first)) + 13 + 7, 1);

    TextMessage wide(delegate.get());
    // Both lines are equally wide, so no space is left behind the last one and the time needs room
    // of its own.
    wide.updateSize(textMessage(QStringLiteral("ab\nab"), false, at(2, 9, 41)), 640);
    EXPECT_TRUE(wide.timeBesideText()) << "a last line as long as the widest leaves no room";
}

TEST_F(RowItems, TextWrapsAtThreeQuartersOfTheViewport)
{
    TextMessage item(delegate.get());
    MessagePtr const message = textMessage(QStringLiteral("word ").repeated(200));
    item.updateSize(message, 400);
    // Text may use 400 * 3 / 4 = 300 pixels; the rest of the bound is margins and a time beside
    // the text.
    EXPECT_LE(item.size().width(), 300 + 13 + 7 + 7 + timeWidth(QStringLiteral("09:41")) + 13);
    EXPECT_GT(item.size().height(), 100);
    QSize const narrow = item.size();
    // The same item and message with another width must be laid out again: at 800 the text may use
    // 600 pixels, so the bubble grows wider and lower.
    item.updateSize(message, 800);
    EXPECT_GT(item.size().width(), narrow.width());
    EXPECT_LT(item.size().height(), narrow.height());
}

TEST_F(RowItems, EmptyLinesHoldANoBreakSpace)
{
    TextMessage item(delegate.get());
    item.updateSize(textMessage(QStringLiteral("a\n\nb\n\n\nc")), 640);
    // One empty line between "a" and "b" gives one no-break space, and two between "b" and "c"
    // give two. Lines with text are left alone.
    EXPECT_EQ(item.laidOutText(), QStringLiteral("a\n\u00a0\nb\n\u00a0\n\u00a0\nc"));
}

TEST_F(RowItems, HostileTextsStayPlainText)
{
    // Half a surrogate pair is not valid UTF-16, but a message may contain one, so layout and
    // drawing have to get through it.
    QString const loneHigh = QStringLiteral("x") + QChar(0xd800) + QStringLiteral("y");
    QString const loneLow = QStringLiteral("x") + QChar(0xdc00);
    // The length is given because the conversion would otherwise stop at the zero character.
    QString const withNul = QString::fromUtf16(u"a\u0000b", 3);
    // Two hundred accents on a single letter test a cluster far taller than a normal line.
    QString const combining = QStringLiteral("e") + QString(200, QChar(0x0301));
    QString const texts[] = {QStringLiteral("<b>bold</b>"),
                             QStringLiteral("<img src=\"/usr/share/pixmaps/x.png\">"),
                             QStringLiteral("<script>alert(1)</script>"),
                             QStringLiteral("abc\u202edef"),
                             withNul,
                             loneHigh,
                             loneLow,
                             combining};
    for (QString const& text : texts) {
        TextMessage item(delegate.get());
        item.updateSize(textMessage(text), 640);
        EXPECT_EQ(item.laidOutText(), text) << "laid out as it came, no markup taken";
        EXPECT_TRUE(item.size().isValid());
        EXPECT_TRUE(paintsSomething(item, 640));
    }
}

TEST_F(RowItems, AMegabyteTextIsLaidOutOnlyInPart)
{
    TextMessage item(delegate.get());
    // 16 characters times 65536 make 1048576, far more than should ever be laid out.
    QString const huge = QStringLiteral("0123456789abcdef").repeated(65536);
    item.updateSize(textMessage(huge), 640);
    QString const shown = item.laidOutText();
    // The extra character is the ellipsis that marks the cut.
    EXPECT_EQ(shown.size(), TextMessage::maxLaidOutLength + 1);
    EXPECT_TRUE(shown.startsWith(huge.left(TextMessage::maxLaidOutLength)));
    EXPECT_EQ(shown.back(), QChar(0x2026));

    // A cut in the middle of a surrogate pair keeps the pair whole out.
    QString pairs;
    // Each of these characters takes two UTF-16 units, so the text is twice as long as the limit
    // and is sure to be cut.
    for (int i = 0; i < TextMessage::maxLaidOutLength; ++i)
        pairs += QString::fromUcs4(U"\U0001F600");
    TextMessage emoji(delegate.get());
    emoji.updateSize(textMessage(pairs), 640);
    // Takes the ellipsis off, so the check looks at the last unit kept from the text. A high
    // surrogate there would have lost its other half.
    QString const cut = emoji.laidOutText().chopped(1);
    EXPECT_FALSE(cut.at(cut.size() - 1).isHighSurrogate());
}

TEST_F(RowItems, CreatorGivesOneItemPerMessageWhileKept)
{
    // An empty list keeps the view from asking the creator for items of its own, so the test alone
    // decides what is kept.
    show({});
    MessageCreator& creator = *delegate->creator();
    MessagePtr const message = textMessage(QStringLiteral("same"));
    // Holding on to this pointer keeps the old item alive, so the comparison after clear() cannot
    // be fooled by a new item at the same address.
    auto const first = creator.item(message, MessageType::Text);
    EXPECT_EQ(creator.item(message, MessageType::Text), first);
    EXPECT_NE(
        dynamic_cast<CallMessageView*>(creator.item(callMessage(5, Status::Ended, true), MessageType::Call).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<DateMessageView*>(creator.item(dateRow(at(2, 0, 0)), MessageType::Date).get()), nullptr);
    EXPECT_NE(dynamic_cast<TextMessage*>(creator.item(message, MessageType(42)).get()), nullptr)
        << "any other type is text";
    // The message was laid out as text before, so a size kept without regard to the row type would
    // come back here.
    EXPECT_EQ(creator.size(message, MessageType::Call), QSize(210, 62)) << "a kept size is for its row type";
    creator.clear();
    EXPECT_NE(creator.item(message, MessageType::Text), first);
}

// The answer to a sending numbers the message and sets the service's time on it: the kept item shows that time
// at once, as a fresh one would.
TEST_F(RowItems, ASentMessageShowsTheTimeItsAnswerSets)
{
    show({});
    MessageCreator& creator = *delegate->creator();
    MessagePtr const sent = textMessage(QStringLiteral("on my way"), true, at(2, 9, 41));
    // Starts without a number, as a message that is still being sent.
    sent->setId(quint64{0});
    auto const kept = creator.item(sent, MessageType::Text);
    auto picture = [](AbstractMessage& item) {
        QImage image(QSize(600, item.size().height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        item.draw(&painter, option);
        return image;
    };
    // Drawn before the message changes, because the kept item is the same object afterwards and
    // could no longer show its old state.
    QImage const before = picture(*kept);

    sent->setId(QStringLiteral("9001"));
    sent->setTime(at(2, 23, 58));
    // Asking the creator is the step that brings the item up to date, so it has to come before the
    // second picture.
    ASSERT_EQ(creator.item(sent, MessageType::Text), kept) << "the same item, laid out again";
    QImage const after = picture(*kept);
    EXPECT_NE(after, before);
    creator.clear();
    // A fresh item for the changed message must give exactly the same pixels as the kept one.
    EXPECT_EQ(picture(*creator.item(sent, MessageType::Text)), after);
}

TEST_F(RowItems, CreatorKeepsSizesForAllButItemsOnlyNearTheViewport)
{
    show({});
    MessageCreator& creator = *delegate->creator();
    // The list keeps the messages alive, so their sizes stay valid for the second pass.
    QList<MessagePtr> messages;
    QList<QSize> sizes;
    for (int i = 0; i < 1000; ++i) {
        messages.append(textMessage(QStringLiteral("message %1 ").arg(i).repeated(1 + i % 7)));
        sizes.append(creator.size(messages.back(), MessageType::Text));
    }
    EXPECT_LE(creator.itemCount(), MessageCreator::maxItems);
    EXPECT_EQ(creator.sizeCount(), 1000u);
    // Goes through all messages again and expects the sizes of the first pass, for items long
    // dropped as well.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(creator.size(messages.at(i), MessageType::Text), sizes.at(i)) << i;
    EXPECT_LE(creator.itemCount(), MessageCreator::maxItems) << "kept sizes need no items";

    messages.clear();
    // Each message is gone right after its size was taken. With the thousand released above, up to
    // 3000 sizes could pile up, so staying under 2500 shows that old ones are dropped along the
    // way.
    for (int i = 0; i < 2000; ++i)
        creator.size(textMessage(QStringLiteral("short")), MessageType::Text);
    EXPECT_LT(creator.sizeCount(), 2500u) << "sizes of messages that are gone are swept";
}

} // namespace im_messages_test
