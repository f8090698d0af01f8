// The conversation pane over an engine signed in to the stand-ins: B's messages arrive in the shown chat, history
// pages are asked of the service and shown once each, the newest painted message is marked read once, and the
// buttons answer a request and unblock through the service.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/im/chat/chat_area_fixture.h"
#include "tests/ui/im/messaging_fixture.h"

#include <QJsonArray>

VZ_USE_TEST_MAIN(interface_application);

namespace chat_test {

using im_test::kB;
using im_test::kBChannel;
using im_test::MessagingFixture;

class ChatAreaOnEngine : public test_support::ThemedWidgets, protected MessagingFixture
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        ASSERT_TRUE(signIn());
        window = std::make_unique<QWidget>();
        auto* const layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        area = new ui::im::ChatArea(&messaging(), window.get());
        layout->addWidget(area);
        window->resize(460, 520);
        showTopLevel(window.get());
    }

    void TearDown() override
    {
        window.reset();
        ThemedWidgets::TearDown();
    }

    // What the main widget does when the user picks a contact.
    void pick(std::shared_ptr<core::im::Contact> const& contact)
    {
        area->clear();
        area->setContact(contact);
        area->addRangeMessageBack(contact ? messaging().cachedMessages(contact->channel()) : MessageList());
        area->scrollToBottom();
        QApplication::processEvents();
    }

    // The ids of the shown messages, with "D" for a date row.
    QStringList shownRows() const
    {
        QStringList rows;
        ui::im::ChatModel const* const model = area->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << (model->isDateRow(row) ? QStringLiteral("D") : model->messageAt(row)->idText());
        return rows;
    }

    bool rowsBecome(QStringList const& rows)
    {
        return test_support::eventuallyRunningEvents([&] { return shownRows() == rows; }, 10000);
    }

    ui::controls::FlatButton* button(QString const& text) const
    {
        for (auto* const found : area->findChildren<ui::controls::FlatButton*>())
            if (found->text() == text)
                return found;
        return nullptr;
    }

    std::unique_ptr<QWidget> window;
    ui::im::ChatArea* area = nullptr;
};

QDateTime historyDay(int day, int hour)
{
    return QDateTime(QDate(2026, 5, 1).addDays(day), QTime(hour, 0), Qt::UTC);
}

TEST_F(ChatAreaOnEngine, BsMessagesArriveInTheShownChatOnly)
{
    pick(contactB());
    QDateTime const at(QDate(2026, 6, 1), QTime(10, 0), Qt::UTC);
    ASSERT_TRUE(pushFromB(QStringLiteral("hello"), 501, at));
    ASSERT_TRUE(pushMessage(QStringLiteral("chat-12"), QStringLiteral("u12"), QStringLiteral("not here"), 502, at));
    ASSERT_TRUE(rowsBecome({"D", "501"}));

    // The user's own message shows at once, today under a date row of its own, and the view follows it to the
    // bottom.
    messaging().sendText(kBChannel, QStringLiteral("mine"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return shownRows().size() == 4; }, 10000));
    EXPECT_EQ(area->model()->messageAt(3)->text(), QStringLiteral("mine"));
    QScrollBar* const bar = area->view()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    // Another contact's chat shows its own message and does not take B's next one.
    pick(messaging().contact(im_test::kOffline));
    EXPECT_EQ(shownRows(), (QStringList{"D", "502"}));
    ASSERT_TRUE(pushFromB(QStringLiteral("later"), 503, at.addSecs(60)));
    QApplication::processEvents();
    EXPECT_EQ(shownRows(), (QStringList{"D", "502"}));
}

// The pages come from the service: the first because the empty chat cannot be scrolled, the second for the step to
// the top. The second repeats messages, comes unsorted and ends the history; each message shows once under the
// date rows of its days, and a further step to the top asks the service nothing.
TEST_F(ChatAreaOnEngine, PagingAsksTheServiceAndShowsEachMessageOnce)
{
    QJsonArray first;
    for (int i = 0; i < 40; ++i)
        first.append(im_test::historyMessage(QString::number(200 + i), QStringLiteral("message %1").arg(200 + i),
                                             historyDay(10 + i / 10, 8 + i % 10)));
    QJsonArray second;
    for (int i = 29; i >= 0; --i)
        second.append(im_test::historyMessage(QString::number(170 + i), QStringLiteral("older %1").arg(170 + i),
                                              historyDay(5 + i / 10, 8 + i % 10)));
    second.append(im_test::historyMessage("200", "message 200", historyDay(10, 8)));
    second.append(im_test::historyMessage("201", "message 201", historyDay(10, 9)));
    answerHistory(kBChannel, {Page{first}, Page{second, true}});

    pick(contactB());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return area->model()->rowCount() == 44; }, 10000))
        << "40 messages on four days";
    area->scrollToBottom();
    QApplication::processEvents();
    area->view()->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return area->model()->rowCount() == 77; }, 10000))
        << "30 more on three days: " << shownRows().join(' ').toStdString();
    EXPECT_EQ(historyRequests(kBChannel), (std::vector<QString>{"", "200"}));

    QStringList expected;
    for (int day = 0; day < 7; ++day) {
        expected << "D";
        for (int i = 0; i < 10; ++i)
            expected << QString::number(day < 3 ? 170 + day * 10 + i : 200 + (day - 3) * 10 + i);
    }
    EXPECT_EQ(shownRows(), expected);

    // The view lays the new rows out when it next gets to it; the scroll range then grows and the place is kept.
    QScrollBar* const bar = area->view()->verticalScrollBar();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return bar->value() > 0; }, 10000))
        << "the rows in sight stayed in sight";
    bar->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(area->model()->rowCount(), 77);
    EXPECT_EQ(historyRequests(kBChannel).size(), 2u) << "the history is complete: the storage answers alone";
}

// A page that arrives after the user moved to another contact is not shown there.
TEST_F(ChatAreaOnEngine, LatePageForAnotherChatIsLeftOut)
{
    answerHistory(kBChannel, {Page{QJsonArray{im_test::historyMessage("300", "late", historyDay(1, 9))}, true, 1.0}});
    pick(contactB());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return historyRequests(kBChannel).size() == 1; }, 10000));
    pick(messaging().contact(im_test::kOffline));
    bool answered = false;
    QObject::connect(&messaging(), &core::facade::Messaging::messagesResponse, area,
                     [&](QString const& channel) { answered = answered || channel == kBChannel; });
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return answered; }, 10000));
    QApplication::processEvents();
    EXPECT_TRUE(shownRows().isEmpty());
}

TEST_F(ChatAreaOnEngine, NewestPaintedMessageIsMarkedReadOnce)
{
    pick(contactB());
    ASSERT_TRUE(pushFromB(QStringLiteral("read me"), 600));
    ASSERT_TRUE(waitForSent("update_message", 1));
    for (int i = 0; i < 3; ++i) {
        area->view()->viewport()->repaint();
        QApplication::processEvents();
    }
    // A later message is the next mark: had the first been sent again, it would come before it.
    ASSERT_TRUE(pushFromB(QStringLiteral("and me"), 601));
    ASSERT_TRUE(waitForSent("update_message", 2));
    std::vector<QJsonObject> const marks = sentOf("update_message");
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].value("id").toDouble(), 600);
    EXPECT_EQ(marks[1].value("id").toDouble(), 601);
    EXPECT_EQ(marks[1].value("channel").toString(), kBChannel);
    EXPECT_EQ(messaging().unreadCount(kBChannel), 0);
}

TEST_F(ChatAreaOnEngine, AcceptLinksTheContactAndLoadsItsHistory)
{
    auto const requester = messaging().contact(im_test::kPendingIn);
    pick(requester);
    ASSERT_TRUE(button("ACCEPT")->isVisibleTo(area));
    EXPECT_TRUE(historyRequests(QStringLiteral("chat-8")).empty()) << "no history is asked before the link";
    emit button("ACCEPT")->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    EXPECT_EQ(sentOf("contact_operation").back().value("operation_type").toString(), "approve");

    answerHistory(QStringLiteral("chat-8"),
                  {Page{QJsonArray{im_test::historyMessage("400", "welcome", historyDay(2, 9), "u8")}, true}});
    ASSERT_TRUE(changeStatus(im_test::kPendingIn, "linked"));
    ASSERT_TRUE(rowsBecome({"D", "400"}));
    EXPECT_FALSE(button("ACCEPT")->isVisibleTo(area));
    EXPECT_FALSE(button("DECLINE")->isVisibleTo(area));
    EXPECT_TRUE(area->noticeText().isEmpty());
}

TEST_F(ChatAreaOnEngine, BlockingEmptiesTheChatAndUnblockIsSentOnlyWhileBlocked)
{
    pick(contactB());
    ASSERT_TRUE(pushFromB(QStringLiteral("hi"), 700));
    ASSERT_TRUE(rowsBecome({"D", "700"}));
    ASSERT_TRUE(changeStatus(kB, "banned"));
    EXPECT_TRUE(shownRows().isEmpty());
    EXPECT_TRUE(button("UNBLOCK")->isVisibleTo(area));

    emit button("UNBLOCK")->clicked(Qt::NoModifier);
    ASSERT_TRUE(waitForSent("contact_operation", 1));
    EXPECT_EQ(sentOf("contact_operation").back().value("operation_type").toString(), "unban");

    ASSERT_TRUE(changeStatus(kB, "linked"));
    EXPECT_FALSE(button("UNBLOCK")->isVisibleTo(area));
    emit button("UNBLOCK")->clicked(Qt::NoModifier);
    // The next operation is the one sent after: no second unban came before it.
    messaging().contactApprove(messaging().contact(im_test::kPendingIn));
    ASSERT_TRUE(waitForSent("contact_operation", 2));
    EXPECT_EQ(sentOf("contact_operation").back().value("operation_type").toString(), "approve");
    EXPECT_EQ(sentOf("contact_operation").size(), 2u);
}

} // namespace chat_test
