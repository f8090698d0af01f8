#include "tests/support/test_main.h"
#include "tests/ui/im/chat/chat_rows.h"
#include "tests/ui/themed_widgets.h"
#include "ui/im/chat/chat_model.h"
#include "ui/im/chat/chat_view.h"
#include "ui/im/messages/message_delegate.h"

#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace chat_test {

using ui::im::ChatModel;
using ui::im::ChatView;

class ChatViewTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        model = std::make_unique<ChatModel>();
        view = std::make_unique<ChatView>(nullptr);
        view->setModel(model.get());
        QObject::connect(model.get(), &QAbstractItemModel::modelReset, view.get(), &ChatView::resetView);
        view->resize(420, 320);
        requests = std::make_unique<QSignalSpy>(view.get(), &ChatView::requestMessagesForContact);
        reports = std::make_unique<QSignalSpy>(view.get(), &ChatView::renderedLastUnreadMsg);
    }

    void TearDown() override
    {
        reports.reset();
        requests.reset();
        view.reset();
        model.reset();
        ThemedWidgets::TearDown();
    }

    void showAndPaint()
    {
        if (!view->isVisible())
            showTopLevel(view.get());
        view->viewport()->repaint();
        QApplication::processEvents();
    }

    QScrollBar* bar() const { return view->verticalScrollBar(); }

    // The message drawn at the top of the viewport, and where its row starts.
    std::pair<MessagePointer, int> topRow() const
    {
        QModelIndex const index = view->indexAt(QPoint(20, 1));
        return {model->messageAt(index.row()), view->visualRect(index).top()};
    }

    std::unique_ptr<ChatModel> model;
    std::unique_ptr<ChatView> view;
    std::unique_ptr<QSignalSpy> requests;
    std::unique_ptr<QSignalSpy> reports;
};

// Each scroll step that ends at the top asks once. The answer comes at once, inside the scroll (as the storage
// answers from its file), and the rows that were in sight stay where they were.
TEST_F(ChatViewTest, ScrollingToTheTopAsksOncePerStepAndKeepsTheRowsInSight)
{
    model->addRangeMessasgeBack(chatHistory(1000, 60, 10));
    showAndPaint();
    view->scrollToBottom();
    QApplication::processEvents();
    ASSERT_GT(bar()->maximum(), 0);
    requests->clear();

    quint64 nextPage = 999;
    int pagesGiven = 0;
    QObject::connect(view.get(), &ChatView::requestMessagesForContact, model.get(), [&] {
        if (pagesGiven++ < 2) {
            MessageList page = chatHistory(nextPage - 29, 30, 5 - pagesGiven * 5);
            model->addRangeMessageFront(page);
            nextPage -= 30;
        }
    });

    for (int value = bar()->value(); value > 0; value = std::max(0, value - 40)) {
        bar()->setValue(value);
        EXPECT_EQ(requests->count(), 0) << "no ask before the top, at " << value;
    }
    auto const before = topRow();
    bar()->setValue(0);
    EXPECT_EQ(requests->count(), 1) << "one ask for the step that reached the top";
    QApplication::processEvents();
    view->viewport()->repaint();
    auto const after = topRow();
    EXPECT_EQ(after.first, before.first) << "the same message stays at the top of the view";
    EXPECT_NEAR(after.second, before.second, 1);
    EXPECT_GT(bar()->value(), 0) << "the older rows lie above, out of sight";
    EXPECT_EQ(requests->count(), 1) << "keeping the place is no scroll to the top";

    // Once more to the top: another page, and the place is kept again. Then the history has ended: a step to the
    // top asks once, and staying there asks nothing more.
    bar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(requests->count(), 2);
    EXPECT_GT(bar()->value(), 0);
    bar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(requests->count(), 3);
    EXPECT_EQ(bar()->value(), 0) << "no rows came, so the view stays at the top";
    bar()->setValue(0);
    EXPECT_EQ(requests->count(), 3) << "staying at the top is no step";
    bar()->setValue(30);
    bar()->setValue(0);
    EXPECT_EQ(requests->count(), 4);
    int messages = 0;
    for (int row = 0; row < model->rowCount(); ++row)
        messages += model->isDateRow(row) ? 0 : 1;
    EXPECT_EQ(messages, 120) << "60 shown and two pages of 30";
}

TEST_F(ChatViewTest, ReportsTheNewestPaintedUnreadMessageOnce)
{
    MessageList history = chatHistory(1, 3);
    history << chatMessage(10, chatTime(1, 9), QStringLiteral("are you there?"), false);
    model->addRangeMessasgeBack(history);
    showAndPaint();
    ASSERT_EQ(reports->count(), 1);
    EXPECT_EQ(reports->at(0).at(0).toString(), QStringLiteral("chat-7"));
    EXPECT_EQ(reports->at(0).at(1).toULongLong(), 10u);

    view->viewport()->repaint();
    view->viewport()->repaint();
    EXPECT_EQ(reports->count(), 1) << "painting the same newest message again reports nothing";

    struct Case
    {
        char const* what;
        MessagePointer message;
        int reports;
    };
    Case const cases[] = {
        {"a newer read message", chatMessage(11, chatTime(1, 10), QStringLiteral("read already"), true), 1},
        {"the user's own message not numbered yet",
         chatMessage(0, chatTime(1, 11), QStringLiteral("mine"), false, true), 1},
        {"a newer unread message", chatMessage(12, chatTime(2, 8), QStringLiteral("new day"), false), 2},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        model->addMessageBack(c.message);
        view->scrollToBottom();
        showAndPaint();
        EXPECT_EQ(reports->count(), c.reports);
    }
    EXPECT_EQ(reports->last().at(1).toULongLong(), 12u);
}

// A conversation that does not fill the view cannot be scrolled to its top: it asks by itself, once after each
// change of its rows, so an empty answer ends the asking.
TEST_F(ChatViewTest, ConversationTooShortToScrollAsksOncePerChange)
{
    model->addRangeMessasgeBack(chatHistory(1, 2));
    showAndPaint();
    ASSERT_TRUE(waitFor([&] { return requests->count() == 1; }));
    EXPECT_EQ(bar()->maximum(), 0);
    settle();
    EXPECT_EQ(requests->count(), 1) << "no change of rows, no further ask";

    model->addRangeMessageFront(chatHistory(100, 0));
    settle();
    EXPECT_EQ(requests->count(), 1) << "an empty answer changes nothing";

    model->addMessageBack(chatMessage(3, chatTime(0, 23), QStringLiteral("one more")));
    ASSERT_TRUE(waitFor([&] { return requests->count() == 2; }));

    model->addRangeMessageFront(chatHistory(200, 60, -20));
    settle();
    EXPECT_GT(bar()->maximum(), 0);
    EXPECT_EQ(requests->count(), 2) << "a view that scrolls waits for the user";
}

// The view hands the pointer and the keys on to its delegate: a double click on a row selects a word of it, and
// Copy on the view puts the word on the clipboard.
TEST_F(ChatViewTest, DoubleClickAndCopyReachTheRows)
{
    model->addRangeMessasgeBack({chatMessage(1, chatTime(0, 9), QStringLiteral("rehearsal tonight"))});
    showAndPaint();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QRect const row = view->visualRect(model->index(1, 0));
    ASSERT_TRUE(row.isValid());
    // The first word of an incoming row starts a little right of the row's left edge.
    QPoint const word(row.left() + 40, row.center().y());
    QWidget* const viewport = view->viewport();
    // A click and a double click, as a person makes them.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, word);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, word);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, word, viewport->mapToGlobal(word), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &doubleClick);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, word);
    // The rows work out their selection as they paint.
    viewport->repaint();
    QApplication::processEvents();
    ASSERT_FALSE(view->messageDelegate()->selectedText().isEmpty());
    QTest::keyClick(view.get(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), view->messageDelegate()->selectedText());
    EXPECT_NE(QApplication::clipboard()->text(), QStringLiteral("before"));
}

} // namespace chat_test
