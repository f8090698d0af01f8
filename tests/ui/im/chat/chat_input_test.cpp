/*
 * Drives the message input by key presses, pastes and text set from code, then compares the text
 * left in the edit with the texts sent out through messageSended. The fixture shows a new input
 * bar for each test, waits until its edit has the focus and records the signal with a spy. The
 * tests cover which keys send, when the send button shows, the limit of 10,000 characters and the
 * growth of the edit with its text.
 */
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/base_button.h"
#include "ui/im/chat/chat_text_edit.h"
#include "ui/im/chat/send_text_message.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

VZ_USE_TEST_MAIN(interface_application);

namespace chat_input_test {

using ui::im::ChatTextEdit;
using ui::im::SendTextMessage;

class ChatInput : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<SendTextMessage>();
        bar->resize(400, 60);
        showTopLevel(bar.get());
        QApplication::setActiveWindow(bar.get());
        edit()->setFocus();
        // Focus arrives through the event loop once the window is active, so it has to be waited
        // for. On failure SetUp returns here with no spy made, which TearDown's reset of a null
        // pointer allows.
        ASSERT_TRUE(waitFor([&] { return edit()->hasFocus(); }));
        sent = std::make_unique<QSignalSpy>(bar.get(), &SendTextMessage::messageSended);
    }

    void TearDown() override
    {
        // Takes down in the reverse order of SetUp: the spy listens to the bar, so it goes before
        // the bar, and the bar goes before what the base class set up.
        sent.reset();
        bar.reset();
        ThemedWidgets::TearDown();
    }

    ChatTextEdit* edit() const { return bar->edit(); }

    QStringList sentTexts() const
    {
        QStringList texts;
        // The spy holds one argument list per emission, and the first argument is the sent text.
        for (auto const& arguments : *sent)
            texts << arguments.at(0).toString();
        return texts;
    }

    void paste(QString const& text)
    {
        // Replaces the content of the application's clipboard, then takes the edit's own paste
        // path as a user's paste would.
        QApplication::clipboard()->setText(text);
        edit()->paste();
    }

    int cursorPosition() const { return edit()->textCursor().position(); }

    std::unique_ptr<SendTextMessage> bar;
    std::unique_ptr<QSignalSpy> sent;
};

// One key press into a prepared text: the texts that must have been sent, and what must be left in
// the edit afterwards.
struct KeyCase
{
    char const* what;
    QString text;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList sent;
    QString left;
};

TEST_F(ChatInput, KeysSendBreakOrAreSwallowed)
{
    // Trimming works on the ends only: from "\n  two\n lines \t\n" the first line feed with two
    // spaces and the last space, tab and line feed go, while the line feed and the space before
    // "lines" stay. White space alone trims to nothing, so it sends nothing, yet the edit is still
    // emptied.
    KeyCase const cases[] = {
        {"Enter sends", "hello", Qt::Key_Return, Qt::NoModifier, {"hello"}, ""},
        {"keypad Enter sends", "hello", Qt::Key_Enter, Qt::KeypadModifier, {"hello"}, ""},
        {"Shift+Return breaks the line", "hello", Qt::Key_Return, Qt::ShiftModifier, {}, "hello\n"},
        {"Ctrl+Return breaks the line", "hello", Qt::Key_Return, Qt::ControlModifier, {}, "hello\n"},
        {"Tab is swallowed", "hello", Qt::Key_Tab, Qt::NoModifier, {}, "hello"},
        {"white space only sends nothing and empties", " \t\n  \n", Qt::Key_Return, Qt::NoModifier, {}, ""},
        {"the ends are trimmed, the inside kept",
         "\n  two\n lines \t\n",
         Qt::Key_Return,
         Qt::NoModifier,
         {"two\n lines"},
         ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The spy lives through the whole table, so without this a row would also see the texts
        // sent by the rows before it.
        sent->clear();
        edit()->setPlainText(c.text);
        // setPlainText leaves the cursor at the start, where a line break would give "\nhello"
        // instead of "hello\n".
        edit()->moveCursor(QTextCursor::End);
        QTest::keyClick(edit(), c.key, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(sentTexts(), c.sent);
        EXPECT_EQ(edit()->toPlainText(), c.left);
    }
}

TEST_F(ChatInput, SendButtonShowsForAnyTextAndSends)
{
    EXPECT_FALSE(bar->sendButton()->isVisible()) << "empty at the start";
    QTest::keyClick(edit(), Qt::Key_Space);
    EXPECT_TRUE(bar->sendButton()->isVisible()) << "a space is a text too";
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_FALSE(bar->sendButton()->isVisible());

    QTest::keyClicks(edit(), QStringLiteral("hi there"));
    EXPECT_TRUE(bar->sendButton()->isVisible());
    // Emits the button's signal directly, so the test depends on no mouse position.
    emit static_cast<ui::controls::BaseButton*>(bar->sendButton())->clicked(Qt::NoModifier);
    EXPECT_EQ(sentTexts(), QStringList{"hi there"});
    EXPECT_TRUE(edit()->toPlainText().isEmpty());
    EXPECT_FALSE(bar->sendButton()->isVisible());
}

TEST_F(ChatInput, LongTextKeepsItsFirstTenThousandCharacters)
{
    ASSERT_EQ(edit()->maxTextLength(), 10000);
    QString const start(9990, QLatin1Char('a'));

    // A paste into the middle that passes the limit: the result is cut at its end.
    edit()->setPlainText(start);
    QTextCursor cursor = edit()->textCursor();
    cursor.setPosition(5);
    edit()->setTextCursor(cursor);
    paste(QString(30, QLatin1Char('b')));
    // 5 + 30 + 9,985 characters make 10,020. Cutting at the end drops the last 20 letters a and
    // keeps the whole paste, so it is not the pasted text that gets shortened.
    QString const expected = (start.left(5) + QString(30, QLatin1Char('b')) + start.mid(5)).left(10000);
    EXPECT_EQ(edit()->toPlainText(), expected);
    EXPECT_EQ(cursorPosition(), 10000) << "the cursor ends at the end";

    // Typing anywhere into a full text leaves it unchanged.
    cursor.setPosition(100);
    edit()->setTextCursor(cursor);
    QTest::keyClick(edit(), Qt::Key_X);
    EXPECT_EQ(edit()->toPlainText(), expected);
    // A refused key still moves the cursor, here from 100 to the end.
    EXPECT_EQ(cursorPosition(), 10000);

    // Ctrl+Return inserts no line feed into a full text.
    QTest::keyClick(edit(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(edit()->toPlainText(), expected);

    // A paste into a full text leaves it unchanged.
    paste(QStringLiteral("more"));
    EXPECT_EQ(edit()->toPlainText(), expected);

    // A paste of a megabyte keeps the first 10,000 characters, without laying the megabyte out.
    edit()->clear();
    QElapsedTimer clock;
    clock.start();
    // 1 << 20 is 1,048,576 characters, about a hundred times the limit.
    paste(QString(1 << 20, QLatin1Char('c')));
    EXPECT_EQ(edit()->toPlainText(), QString(10000, QLatin1Char('c')));
    EXPECT_LT(clock.elapsed(), 10000) << "a paste that long is cut before the document takes it";

    // Text put in by the program is held to the limit too.
    edit()->clear();
    // insertPlainText does not go through the paste path, so a limit applied only to pastes would
    // let the 5 extra characters in.
    edit()->insertPlainText(QString(10005, QLatin1Char('d')));
    EXPECT_EQ(edit()->toPlainText(), QString(10000, QLatin1Char('d')));
}

TEST_F(ChatInput, CutNeverSplitsACharacterOfTwoHalves)
{
    // U+1F600 is two UTF-16 units; the cut at 10,000 would fall between them.
    QString const pasted = QString(9999, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("z");
    paste(pasted);
    QString const text = edit()->toPlainText();
    // The pasted text has 9,999 + 2 + 1 = 10,002 units. The whole character is dropped rather than
    // its second half, so the result is one unit shorter than the limit.
    EXPECT_EQ(text, QString(9999, QLatin1Char('a')));
    EXPECT_FALSE(text.back().isHighSurrogate());
}

TEST_F(ChatInput, EditGrowsWithItsText)
{
    // Measured while the edit is empty, as the height to compare three lines with.
    int const oneLine = edit()->sizeHint().height();
    edit()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_GT(edit()->sizeHint().height(), oneLine);
    // With equal hints a layout that respects the minimum does not squeeze the edit below the
    // height of its text.
    EXPECT_EQ(edit()->minimumSizeHint(), edit()->sizeHint());
}

} // namespace chat_input_test
