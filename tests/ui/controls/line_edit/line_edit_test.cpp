/*
 * Drives a LineEdit in a real window with keys, mouse events, clipboard contents and menu choices,
 * then checks its text, cursor, selection, signals and pixels. The fixture builds a fresh window
 * for each test, with the field and a second widget that can take the focus away. Animations
 * advance only as far as the test steps them, so a test that reads state colours settles the field
 * first. Keys the field leaves alone travel up to the window, which records them. The context menu
 * runs inside the mouse press that opens it, so whatever should happen in it is queued before the
 * click.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/line_edit/key_recording_window.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/line_edit/text_renderer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::EchoMode;
using ui::controls::LineEdit;

// Counts the hook that subclasses override, and the text it sees at that moment.
class CountingLineEdit : public LineEdit
{
public:
    using LineEdit::LineEdit;
    int events = 0;
    QStringList seen;

protected:
    // Runs while the field is still handling the edit. Reading text() here shows whether the hook
    // comes after the new text is in place; a hook called too early would record the old one.
    void textChangedEvent() override
    {
        ++events;
        seen << text();
    }
};

using Window = test_support::KeyRecordingWindow;

// The window owns both widgets through Qt's parent relation, so the raw pointers are valid only as
// long as it lives. A test that deletes the field itself sets the pointer to null.
class LineEditTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        // The stepped animations are set up before the application and the widgets exist, and
        // TearDown undoes everything in the opposite order.
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
        window = std::make_unique<Window>();
        auto* const layout = new QVBoxLayout(window.get());
        field = new CountingLineEdit(window.get());
        other = new QWidget(window.get());
        // putInState gives this widget the focus to take it off the field.
        other->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(other);
        // The pixel positions in the tests count on this size, for example a click 3 pixels from
        // the right edge being well past the end of a short text.
        field->setFixedSize(240, 30);
        window->show();
        // Qt gives the keyboard focus only to a widget in the active window. Without this step
        // setFocus would merely note the wish and the assertion below would end the test.
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
        // Created last, so the spy counts only what the test itself causes.
        changed = std::make_unique<QSignalSpy>(field, &LineEdit::textChanged);
    }

    void TearDown() override
    {
        // The spy goes before the field it watches, and the widgets go before the application
        // whose theme manager gives them their colours.
        changed.reset();
        window.reset();
        application.reset();
        SteppedAnimations::TearDown();
    }

    // Takes the animation time 300 past the present step, so that a picture grabbed next shows the
    // final colours and not a blend of two states.
    void settle() { stepAt(m_now + 300); }

    // Puts the field in a state as a person would: the focus on it or on the other widget, the pointer entered or
    // left, and the flags set.
    void putInState(bool focus, bool error, bool readonly, bool hover, bool enabled)
    {
        // Enabling comes first because Qt ignores setFocus on a disabled widget. When the field is
        // being disabled, Qt takes the focus from it, and the lines below then settle where the
        // focus goes.
        field->setEnabled(enabled);
        if (focus)
            field->setFocus();
        else
            other->setFocus();
        field->setError(error);
        field->setReadonly(readonly);
        // The event is sent straight to the field and handled before sendEvent returns, so the
        // hover state does not depend on where the real pointer is.
        QEvent pointer(hover ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(field, &pointer);
    }

    LineEdit::TextRenderer* renderer() const { return field->findChild<LineEdit::TextRenderer*>(); }

    // The x inside the field of the boundary before the character at position.
    int xOf(int position) const
    {
        // Adds the renderer's place in the field, the text's offset inside the renderer and the
        // width of the characters before the position. It measures the real text, so the result
        // does not fit a password field, which draws stars; that test works out its own x.
        return renderer()->x() + renderer()->offset() +
               field->fontMetrics().horizontalAdvance(field->text().left(position));
    }

    void clickAt(int position, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(field, button, Qt::NoModifier, QPoint(xOf(position), field->height() / 2));
    }

    // The field's menu runs until closed: once it is up, the step sees it (its entries by text) and may trigger
    // one; the menu is closed afterwards unless the step closed it. The flag tells whether the menu came up.
    std::shared_ptr<bool> onceTheMenuIsUp(std::function<void(QMenu&)> step)
    {
        // Shared between the step and the caller: the timer's function may outlive this call, and
        // the caller reads the flag after the menu has closed.
        auto const seen = std::make_shared<bool>(false);
        // The poll holds itself only weakly, and each pending timer holds it: it goes once it has run its course.
        auto const look = std::make_shared<std::function<void()>>();
        *look = [seen, step, self = std::weak_ptr<std::function<void()>>(look)] {
            auto* const menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                // No popup is up yet, so look again in 5 milliseconds. lock() cannot give null
                // here, because the timer that is running this very function still holds it.
                QTimer::singleShot(5, [again = self.lock()] { (*again)(); });
                return;
            }
            *seen = true;
            if (step)
                step(*menu);
            // Closing the menu ends its event loop and lets the mouse press that opened it return.
            // Without this, a step that only looks at the entries would leave the test waiting.
            if (menu->isVisible())
                menu->close();
        };
        // Only queued here, not run: the first look happens once an event loop turns, which is the
        // menu's own loop after the caller's click.
        QTimer::singleShot(0, [look] { (*look)(); });
        return seen;
    }

    // A right click opens the field's menu; see onceTheMenuIsUp for the step.
    void rightClickAt(int position, std::function<void(QMenu&)> step = {})
    {
        // Has to come before the click. The click does not return until the menu is closed, so a
        // step queued afterwards would come too late to close it.
        std::shared_ptr<bool> const seen = onceTheMenuIsUp(std::move(step));
        clickAt(position, Qt::RightButton);
        EXPECT_TRUE(*seen) << "the right button opens the menu";
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<Window> window;
    // The window deletes both widgets along with itself; nothing here frees them unless a test
    // does so on purpose.
    CountingLineEdit* field = nullptr;
    QWidget* other = nullptr;
    std::unique_ptr<QSignalSpy> changed;
};

TEST_F(LineEditTest, AFieldDestroyedUnderThePointerGoesQuietly)
{
    // Inside a parent that goes with it, as a field inside a control does.
    auto* const holder = new QWidget(window.get());
    holder->setGeometry(0, 60, 240, 30);
    auto* const inner = new LineEdit(holder);
    inner->setGeometry(0, 0, 240, 30);
    holder->show();
    // The field has to be really under the pointer, as the assertion confirms, or its destruction
    // would not exercise the hover handling at all.
    test_support::moveCursorTo(inner);
    ASSERT_TRUE(inner->underMouse());
    delete holder;
    // Delivers whatever was queued for the field before it went. There is nothing to compare
    // afterwards; the test passes if this turn of the event loop goes by without trouble.
    QCoreApplication::processEvents();
}

TEST_F(LineEditTest, TypingReportsEveryEditSetTextAndClearDoNot)
{
    // Six characters, the space included, make six edits, and each one is reported both through
    // the hook and through the signal.
    QTest::keyClicks(field, QStringLiteral("hi you"));
    EXPECT_EQ(field->text(), QStringLiteral("hi you"));
    EXPECT_EQ(field->textCursorPosition(), 6);
    EXPECT_EQ(field->events, 6);
    EXPECT_EQ(changed->count(), 6);
    EXPECT_EQ(field->seen.first(), QStringLiteral("h")) << "the hook sees the new text";

    // Changes made by the program stay silent, whether the text is new, the same again or cleared:
    // both counts remain at the 6 from typing.
    field->setText(QStringLiteral("other"));
    field->setText(QStringLiteral("other"));
    field->clear();
    EXPECT_EQ(field->events, 6);
    EXPECT_EQ(changed->count(), 6);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->textCursorPosition(), 0);

    field->setText(QStringLiteral("abc"));
    field->moveCursorToEnd();
    EXPECT_EQ(field->textCursorPosition(), 3);
    // The cursor stood at 3 and the new text has one character, so it is pulled back to 1.
    field->setText(QStringLiteral("a"));
    EXPECT_EQ(field->textCursorPosition(), 1) << "the cursor stays as far as the new text reaches";
    test_support::keepWidgetPicture(*window, QStringLiteral("field_focused"));
}

struct KeyStroke
{
    int key;
    Qt::KeyboardModifiers modifiers;
};

// A text, a cursor, keys pressed in turn; then the text, the cursor and the selection, and the keys that reached
// the window because the field did not use them.
struct KeyCase
{
    char const* what;
    char const* text;
    int cursor;
    std::vector<KeyStroke> keys;
    char const* expectedText;
    int expectedCursor;
    char const* selected;
    std::vector<int> unused;
};

TEST_F(LineEditTest, KeyboardEditingAndSelection)
{
    // A default-constructed flag set is empty, which means no modifier. On macOS Qt reports
    // Command as ControlModifier and Option as AltModifier, hence the names of the cases.
    Qt::KeyboardModifiers const none;
    Qt::KeyboardModifiers const shift = Qt::ShiftModifier;
    Qt::KeyboardModifiers const alt = Qt::AltModifier;
    Qt::KeyboardModifiers const ctrl = Qt::ControlModifier;
    // Deleting a word backwards takes the spaces next to the cursor along with the word before
    // them: "hello big  " becomes "hello ". Forwards it stops at the first change: on spaces it
    // removes only the spaces, on a word only the word, so "hello big world" at 6 keeps both
    // spaces around the gap. Where a selection is expected, the cursor is its moving end, so a
    // backward selection of "world" leaves it at 6.
    std::vector<KeyCase> const cases = {
        {"Shift+Left selects a word backwards",
         "hello world",
         11,
         {{Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift},
          {Qt::Key_Left, shift}},
         "hello world",
         6,
         "world",
         {}},
        {"Shift+Home selects to the start", "hello world", 5, {{Qt::Key_Home, shift}}, "hello world", 0, "hello", {}},
        {"Shift+End then Shift+Left shrinks",
         "abcdef",
         2,
         {{Qt::Key_End, shift}, {Qt::Key_Left, shift}},
         "abcdef",
         5,
         "cde",
         {}},
        {"an arrow without Shift drops the selection",
         "abcdef",
         2,
         {{Qt::Key_End, shift}, {Qt::Key_Left, none}},
         "abcdef",
         5,
         "",
         {}},
        {"Shift crossing its anchor",
         "abcdef",
         3,
         {{Qt::Key_Right, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}},
         "abcdef",
         2,
         "c",
         {}},
        {"typing replaces the selection",
         "abcdef",
         0,
         {{Qt::Key_Right, shift}, {Qt::Key_Right, shift}, {Qt::Key_X, none}},
         "xcdef",
         1,
         "",
         {}},
        {"Backspace deletes the selection",
         "abcdef",
         6,
         {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}, {Qt::Key_Backspace, none}},
         "abcd",
         4,
         "",
         {}},
        {"Delete deletes the selection",
         "abcdef",
         0,
         {{Qt::Key_Right, shift}, {Qt::Key_Delete, none}},
         "bcdef",
         0,
         "",
         {}},
        {"Backspace", "abcdef", 3, {{Qt::Key_Backspace, none}}, "abdef", 2, "", {}},
        {"Shift+Backspace is Backspace", "abcdef", 3, {{Qt::Key_Backspace, shift}}, "abdef", 2, "", {}},
        {"Backspace at the start goes on", "abc", 0, {{Qt::Key_Backspace, none}}, "abc", 0, "", {Qt::Key_Backspace}},
        {"Delete", "abcdef", 3, {{Qt::Key_Delete, none}}, "abcef", 3, "", {}},
        {"Delete at the end goes on", "abc", 3, {{Qt::Key_Delete, none}}, "abc", 3, "", {Qt::Key_Delete}},
        {"Home and End with any modifiers", "abc", 1, {{Qt::Key_End, ctrl}, {Qt::Key_Home, alt}}, "abc", 0, "", {}},
        {"Option+Backspace deletes the word before",
         "hello big  world",
         16,
         {{Qt::Key_Backspace, alt}},
         "hello big  ",
         11,
         "",
         {}},
        {"Option+Backspace over spaces first", "hello big  ", 11, {{Qt::Key_Backspace, alt}}, "hello ", 6, "", {}},
        {"Option+Backspace at 1", "hello", 1, {{Qt::Key_Backspace, alt}}, "ello", 0, "", {}},
        {"Option+Delete deletes the word after",
         "hello big world",
         6,
         {{Qt::Key_Delete, alt}},
         "hello  world",
         6,
         "",
         {}},
        {"Option+Delete on spaces deletes the spaces",
         "hello   world",
         5,
         {{Qt::Key_Delete, alt}},
         "helloworld",
         5,
         "",
         {}},
        {"Option+Delete at the end", "hello", 5, {{Qt::Key_Delete, alt}}, "hello", 5, "", {}},
        {"Option+letter types nothing and goes on", "ab", 2, {{Qt::Key_Q, alt}}, "ab", 2, "", {Qt::Key_Q}},
        {"Command+A selects all", "hello", 2, {{Qt::Key_A, ctrl}}, "hello", 5, "hello", {}},
        {"Command+Z: there is no undo",
         "hello",
         5,
         {{Qt::Key_Backspace, none}, {Qt::Key_Z, ctrl}},
         "hell",
         4,
         "",
         {Qt::Key_Z}},
        {"Command+Return does nothing in the field", "ab", 2, {{Qt::Key_Return, ctrl}}, "ab", 2, "", {Qt::Key_Return}},
        {"Command+C without a selection goes on", "ab", 2, {{Qt::Key_C, ctrl}}, "ab", 2, "", {Qt::Key_C}},
        {"Escape goes on", "ab", 2, {{Qt::Key_Escape, none}}, "ab", 2, "", {Qt::Key_Escape}},
    };
    for (KeyCase const& c : cases) {
        field->setFocus();
        field->setText(QString::fromUtf8(c.text));
        // Set after the text, because setText may itself move the cursor. The window's record is
        // emptied next, so it holds only the keys of this case.
        field->setTextCursorPosition(c.cursor);
        window->unusedKeys.clear();
        for (KeyStroke const& k : c.keys) {
            QString text;
            // The letter key codes equal the capital letters' character codes, so Key_X turns into
            // "x". Under Control the event carries no text, while under Option it does: the field
            // has to refuse that "q" by itself.
            if (k.key >= Qt::Key_A && k.key <= Qt::Key_Z && !(k.modifiers & Qt::ControlModifier))
                text = QChar(k.key).toLower();
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, text);
            QApplication::sendEvent(field, &press);
        }
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expectedText)) << c.what;
        EXPECT_EQ(field->textCursorPosition(), c.expectedCursor) << c.what;
        EXPECT_EQ(field->selectedText(), QString::fromUtf8(c.selected)) << c.what;
        // Qt passes a key event on to the parent when the widget ignores it. An entry here
        // therefore means that the field left the key alone, and an empty list that it used every
        // key.
        EXPECT_EQ(window->unusedKeys, c.unused) << c.what;
        field->clear();
    }
}

TEST_F(LineEditTest, ShiftSelectsFromTheCursorAfterTheTextWasSet)
{
    field->setText(QStringLiteral("abcdef"));
    // Placing the cursor has to move the selection's anchor as well. If the anchor stayed where it
    // was before, Shift+Right would select more than the "c" between 2 and 3.
    field->setTextCursorPosition(2);
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("c"));
}

TEST_F(LineEditTest, EveryDeletionByTheUserIsReported)
{
    struct Case
    {
        char const* what;
        // -1 stands for a case that begins with "ef" selected instead of a bare cursor, so every
        // such case ends with "abcd".
        int cursor;
        KeyStroke key;
        char const* expected;
    } const cases[] = {
        {"Backspace", 3, {Qt::Key_Backspace, Qt::NoModifier}, "abdef"},
        {"Delete", 3, {Qt::Key_Delete, Qt::NoModifier}, "abcef"},
        {"Option+Backspace", 6, {Qt::Key_Backspace, Qt::AltModifier}, ""},
        {"Option+Delete", 0, {Qt::Key_Delete, Qt::AltModifier}, ""},
        {"Shift+Delete cuts", -1, {Qt::Key_Delete, Qt::ShiftModifier}, "abcd"},
        {"Command+X cuts", -1, {Qt::Key_X, Qt::ControlModifier}, "abcd"},
        {"deleting the selection", -1, {Qt::Key_Delete, Qt::NoModifier}, "abcd"},
    };
    for (Case const& c : cases) {
        field->setText(QStringLiteral("abcdef"));
        if (c.cursor < 0)
            field->select(4, 2);
        else
            field->setTextCursorPosition(c.cursor);
        int const events = field->events;
        // The trailing underscore is needed because Qt defines the word without it as a macro.
        int const signals_ = changed->count();
        QTest::keyClick(field, Qt::Key(c.key.key), c.key.modifiers);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expected)) << c.what;
        // One key is one report, however much it removes: Option+Backspace takes all six
        // characters and still adds just 1.
        EXPECT_EQ(field->events, events + 1) << c.what;
        EXPECT_EQ(changed->count(), signals_ + 1) << c.what;
        field->clear();
    }
}

TEST_F(LineEditTest, ClipboardCopyCutAndPaste)
{
    QClipboard* const clipboard = QGuiApplication::clipboard();
    // A known text goes in first, so that the copy below is seen to replace it.
    clipboard->setText(QStringLiteral("before"));
    field->setText(QStringLiteral("one two"));
    field->select(4, 3);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("two"));
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("twoone two"));
    EXPECT_EQ(field->textCursorPosition(), 3);

    // Pastes "two" over the selected "two", which leaves the text as it was. An insertion that
    // ignored the selection would give "twotwoone two".
    field->select(0, 3);
    QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), QStringLiteral("twoone two")) << "Shift+Insert pastes over the selection";

    // Characters 3 to 6 are "one " with its space, so the cut joins the two words and leaves the
    // cursor at 3, where the selection began.
    field->select(3, 4);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("twotwo"));
    EXPECT_EQ(clipboard->text(), QStringLiteral("one "));
    EXPECT_EQ(field->textCursorPosition(), 3);
    EXPECT_FALSE(field->hasSelectedText());
}

TEST_F(LineEditTest, PasswordModeShowsStarsAndKeepsTheTextOffTheClipboard)
{
    field->setEchoMode(EchoMode::Password);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClicks(field, QStringLiteral("secret"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));

    // An ordinary field holding six asterisks serves as the model. The password field has to look
    // exactly like it, pixel for pixel.
    LineEdit stars(window.get());
    stars.setFixedSize(field->size());
    stars.setText(QStringLiteral("******"));
    // The model has no focus, so the field gives up its own; a caret or a focus frame would make
    // the pictures differ.
    field->clearFocus();
    EXPECT_EQ(field->grab().toImage(), stars.grab().toImage()) << "one star per character";

    field->setFocus();
    // Everything is selected before copying and cutting, so a refusal can only come from the
    // password mode and not from an empty selection.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    window->unusedKeys.clear();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ((window->unusedKeys), (std::vector<int>{Qt::Key_C, Qt::Key_X})) << "refused, so the keys go on";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_EQ(field->text(), QStringLiteral("secret"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("kept")) << "paste still works";
}

TEST_F(LineEditTest, SurrogatePairsMoveAndGoAsOneCharacter)
{
    // One character that QString stores as two UTF-16 units. Cursor positions count units, so
    // stepping over it goes from 1 to 3, and a deletion has to take both halves or leave broken
    // text behind.
    QString const smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    ASSERT_EQ(smile.size(), 2);
    field->setText(QStringLiteral("a") + smile + QStringLiteral("b"));
    field->setTextCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(field->textCursorPosition(), 3);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->textCursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));

    field->setText(QStringLiteral("a") + smile);
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
}

TEST_F(LineEditTest, PlaceholderHoldsTheCursorUntilTheFirstCharacter)
{
    field->setPlaceholderText(QStringLiteral("Search"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Search"));
    // The placeholder is not text: End and Shift+Right have nothing to move over or select, so the
    // cursor stays at 0.
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(field->textCursorPosition(), 0);
    EXPECT_FALSE(field->hasSelectedText());
    test_support::keepWidgetPicture(*field, QStringLiteral("field_placeholder"));

    QTest::keyClick(field, Qt::Key_S);
    EXPECT_EQ(field->text(), QStringLiteral("s"));
    EXPECT_EQ(field->textCursorPosition(), 1);
    // Emptying the field brings the placeholder back. The next key then has to give "t" alone,
    // which shows that no part of the placeholder became text.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->textCursorPosition(), 0);
    QTest::keyClick(field, Qt::Key_T);
    EXPECT_EQ(field->text(), QStringLiteral("t"));
}

TEST_F(LineEditTest, ReadonlyFieldRefusesEveryEditButSelects)
{
    field->setText(QStringLiteral("fixed words"));
    field->setReadonly(true);
    EXPECT_TRUE(field->isReadonly());
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(field, Qt::Key_X);
    // From the start there is a word ahead of the cursor, so Option+Delete would have something to
    // remove if the field allowed it. The Backspaces above were sent from the end for the same
    // reason.
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(field->text(), QStringLiteral("fixed words"));
    EXPECT_EQ(changed->count(), 0);

    // From the start, where Home left the cursor, this selects the whole text, so the cut below
    // has something to copy.
    QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("fixed words")) << "cut copies";
    EXPECT_EQ(field->text(), QStringLiteral("fixed words")) << "but removes nothing";
    test_support::keepWidgetPicture(*field, QStringLiteral("field_readonly_selected"));
}

TEST_F(LineEditTest, ReturnFinishesEditingThenReportsEnter)
{
    // Both signals write into one list, which keeps their order; two separate spies would only
    // show that each was sent.
    QStringList order;
    QObject::connect(field, &LineEdit::editingFinished, [&] { order << QStringLiteral("finished"); });
    QObject::connect(field, &LineEdit::enterPressed, [&] { order << QStringLiteral("enter"); });
    QTest::keyClicks(field, QStringLiteral("go"));
    // Gives the field a selection to lose, for the last check.
    field->select(0, 2);
    QTest::keyClick(field, Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(order.isEmpty()) << "Option+Return does nothing";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(order, (QStringList{QStringLiteral("finished"), QStringLiteral("enter")}));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(field->hasSelectedText()) << "losing the focus drops the selection";
}

TEST_F(LineEditTest, MouseSelections)
{
    // The words start at 0, 6 and 11 and the text ends at 16. Position 13 is therefore two
    // characters into "gamma", which is why the drag selects "beta ga".
    field->setText(QStringLiteral("alpha beta gamma"));
    QSignalSpy editing(field, &LineEdit::startEditing);

    clickAt(3);
    EXPECT_EQ(field->textCursorPosition(), 3);
    EXPECT_EQ(editing.count(), 1);

    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() - 3, field->height() / 2));
    EXPECT_EQ(field->textCursorPosition(), 16) << "right of the text is its end";
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(1, field->height() / 2));
    EXPECT_EQ(field->textCursorPosition(), 0) << "left of the text is its start";

    // A drag from the start of "beta" into "gamma".
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(6), field->height() / 2));
    // A move event names no button as its cause and lists the held ones separately, so the left
    // button goes into the second place, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(xOf(13), field->height() / 2), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(13), field->height() / 2));
    EXPECT_EQ(field->selectedText(), QStringLiteral("beta ga"));
    EXPECT_EQ(field->textCursorPosition(), 13);
    test_support::keepWidgetPicture(*field, QStringLiteral("field_mouse_selection"));

    // The right button keeps a selection; without one it moves the cursor.
    rightClickAt(1);
    EXPECT_EQ(field->selectedText(), QStringLiteral("beta ga"));
    // Drops the selection, so that the next right click has none to keep and moves the cursor
    // instead.
    clickAt(2);
    rightClickAt(8);
    EXPECT_EQ(field->textCursorPosition(), 8);
    EXPECT_FALSE(field->hasSelectedText());

    // Nearest boundary: a click just right of the middle of a character goes after it.
    int const l = xOf(1);
    int const r = xOf(2);
    // A quarter of the character's width left of its right edge: with edges at 10 and 18 the click
    // falls on 16, nearer to the boundary at 2 than to the one at 1.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(r - (r - l) / 4, field->height() / 2));
    EXPECT_EQ(field->textCursorPosition(), 2);
}

TEST_F(LineEditTest, DoubleClickSelectsAWordAndAThirdClickEverything)
{
    field->setText(QStringLiteral("alpha beta gamma"));
    QPoint const inBeta(xOf(8), field->height() / 2);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    // The word under the pointer runs from 6 to 10, and the cursor goes to its end. The single
    // click that follows arrives within the double-click time, so it counts as the third and
    // selects everything.
    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(field->selectedText(), QStringLiteral("beta"));
    EXPECT_EQ(field->textCursorPosition(), 10);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_EQ(field->selectedText(), QStringLiteral("alpha beta gamma"));

    // Once the double-click time has passed a click only places the cursor. With no time at all the time is over
    // at the next turn of the event loop, whatever the load of the machine.
    int const doubleClickInterval = QApplication::doubleClickInterval();
    // This setting holds for the whole application, so the previous value was kept above and is
    // put back below.
    QApplication::setDoubleClickInterval(0);
    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    ASSERT_TRUE(field->hasSelectedText());
    QCoreApplication::processEvents();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_FALSE(field->hasSelectedText());
    QApplication::setDoubleClickInterval(doubleClickInterval);

    // Switches off selecting by mouse and keyboard only. The call to select() further down still
    // works, since it comes from the program.
    field->enableTextSelection(false);
    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, inBeta);
    EXPECT_FALSE(field->hasSelectedText());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(field->hasSelectedText()) << "neither Command+A nor Shift selects";
    field->select(0, 5);
    EXPECT_EQ(field->selectedText(), QStringLiteral("alpha")) << "a program still may";
}

TEST_F(LineEditTest, StateFollowsFocusErrorReadonlyHoverAndEnabled)
{
    // Each state its own background, read inside the rounded body beside the text.
    ui::common::ColorTable background;
    // Each pair of state and look gets a colour of its own: the red part tells the id (10 + 40 * 2
    // = 90 for id 2) and the green part the look. One pixel is enough to tell which entry was
    // drawn.
    auto const colourOf = [](int id, VisualState visual) { return QColor(10 + 40 * id, 20 * int(visual), 99); };
    // Covers ids 0 to 4, the five states the cases below ask for. A state with an id outside this
    // range would get no colour here and its case would fail.
    for (int id = 0; id <= 4; ++id) {
        for (VisualState visual :
             {VisualState::normal, VisualState::hover, VisualState::pressed, VisualState::disabled})
            background.setColor(State(id, visual), colourOf(id, visual));
    }
    field->setBackgroundColors(background);

    // The rows also fix which state wins: error together with focus outranks read-only, and
    // read-only outranks plain focus. A disabled field keeps its state but shows the disabled look
    // even while hovered.
    struct Case
    {
        char const* what;
        bool focus, error, readonly, hover, enabled;
        int id;
        VisualState visual;
    } const cases[] = {
        {"focus", true, false, false, false, true, LineEdit::focusStateId(), VisualState::normal},
        {"no focus", false, false, false, false, true, LineEdit::normalStateId(), VisualState::normal},
        {"error", false, true, false, false, true, LineEdit::errorStateId(), VisualState::normal},
        {"error with focus", true, true, true, false, true, LineEdit::focusErrorStateId(), VisualState::normal},
        {"read-only", true, false, true, false, true, LineEdit::readonlyStateId(), VisualState::normal},
        {"hover", false, false, false, true, true, LineEdit::normalStateId(), VisualState::hover},
        {"disabled", false, false, false, true, false, LineEdit::normalStateId(), VisualState::disabled},
    };
    for (Case const& c : cases) {
        putInState(c.focus, c.error, c.readonly, c.hover, c.enabled);
        // Reports where the pointer is, not how the field looks: in the disabled case it is true
        // although the hover colour is not drawn.
        EXPECT_EQ(field->isHovered(), c.hover);
        settle();
        QImage const image = field->grab().toImage();
        EXPECT_EQ(image.pixelColor(5, field->height() / 2), colourOf(c.id, c.visual)) << c.what;
        test_support::keepWidgetPicture(*field, QStringLiteral("field_state_%1").arg(c.what));
    }
}

// The field reads in each of its states in both themes: its text on its own background, the placeholder dimmer
// than the text yet readable on every ground it is drawn on, each state set apart from the field at rest, and a
// disabled field dimmer, never brighter. A read-only field looks like one at rest on purpose: the combo boxes' heads
// are read-only fields. A field in error still shows the pointer and the focus, around its text and not only by the
// caret.
TEST_F(LineEditTest, ReadsInEachStateOfBothThemes)
{
    struct Case
    {
        char const* what;
        bool placeholder, focus, error, readonly, hover, enabled;
        // An earlier case whose background and frame, away from the text, this one must not share.
        char const* frameApartFrom;
    } const cases[] = {
        {"rest", false, false, false, false, false, true, nullptr},
        {"placeholder", true, false, false, false, false, true, nullptr},
        {"placeholder hover", true, false, false, false, true, true, "placeholder"},
        {"placeholder focus", true, true, false, false, false, true, "placeholder"},
        {"placeholder disabled", true, false, false, false, false, false, nullptr},
        {"focus", false, true, false, false, false, true, "rest"},
        {"error", false, false, true, false, false, true, "rest"},
        {"error hover", false, false, true, false, true, true, "error"},
        {"focus error", false, true, true, false, false, true, "error"},
        {"read-only", false, false, false, true, false, true, nullptr},
        {"hover", false, false, false, false, true, true, "rest"},
        {"disabled", false, false, false, false, false, false, nullptr},
    };
    // The same words serve as text and as placeholder, so the contrast of the two is measured on
    // the same letters.
    QString const words = QStringLiteral("Studio camera");
    field->setPlaceholderText(words);
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        // Pictures by case name. A case may name only one above it in the table, because at()
        // throws when the key is not there yet.
        std::map<std::string, QImage> frames;
        // Null until the "rest" row has run, which keeps that row from being compared with itself.
        // The table has to keep "rest" first and "placeholder" ahead of "placeholder disabled",
        // since the later limits are computed from their ratios.
        QImage rest;
        double restRatio = 0.0;
        double placeholderRatio = 0.0;
        for (Case const& c : cases) {
            SCOPED_TRACE(c.what);
            field->setText(c.placeholder ? QString() : words);
            putInState(c.focus, c.error, c.readonly, c.hover, c.enabled);
            settle();
            QImage const picture = field->grab().toImage();
            test_support::keepPicture(picture, QStringLiteral("field_%1_%2").arg(theme.name, c.what));
            // The text's own rows, inside the rounded body and its frame.
            test_support::InkOnGround const text = test_support::inkOnGround(picture, renderer()->geometry());
            // The field without its text and caret: what is left shows the state.
            QImage frame = picture;
            // Covers everything the renderer draws, the caret included. States that differ only in
            // the caret would leave equal frames and fail the comparison below. The renderer is a
            // child of the field, so its geometry fits the picture's coordinates.
            QPainter(&frame).fillRect(renderer()->geometry(), Qt::magenta);
            frames[c.what] = frame;
            if (c.frameApartFrom) {
                EXPECT_NE(frame, frames.at(c.frameApartFrom)) << "set apart from " << c.frameApartFrom;
            }
            // Read-only is left out because it is meant to look the same as the field at rest.
            if (!rest.isNull() && !c.readonly) {
                EXPECT_NE(picture, rest) << "set apart from the field at rest";
            }
            // Wrapped in a std::string because == on two character pointers would compare
            // addresses and not letters.
            if (std::string(c.what) == "rest") {
                rest = picture;
                restRatio = text.ratio;
            }
            if (std::string(c.what) == "placeholder")
                placeholderRatio = text.ratio;
            // The disabled placeholder has to lose at least a twentieth of its contrast: if the
            // enabled one measures 5.0, this one must stay below 4.75.
            if (c.placeholder && !c.enabled) {
                EXPECT_LT(text.ratio, placeholderRatio * 0.95) << "dimmer than enabled: " << text.describe();
            } else if (c.placeholder) {
                // 4.5 to 1 is the WCAG minimum for text of normal size. Together with the next
                // line it leaves a band: with a text ratio of 12 at rest, the placeholder has to
                // lie from 4.5 to just below 9.6.
                EXPECT_GE(text.ratio, 4.5) << text.describe();
                EXPECT_LT(text.ratio * 1.25, restRatio) << "dimmer than text: " << text.describe();
            } else if (!c.enabled) {
                EXPECT_LT(text.ratio, restRatio * 0.95) << text.describe();
            } else {
                EXPECT_GE(text.ratio, 4.5) << text.describe();
            }
        }
        field->setEnabled(true);
        field->setError(false);
        field->setReadonly(false);
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

TEST_F(LineEditTest, ThemeColoursReplaceColoursSetEarlier)
{
    // A copy taken while the theme's colours are still in place, to compare with after they have
    // been overridden.
    ui::common::ColorTable const themed = field->backgroundColors();
    field->setBackgroundColors(ui::common::ColorTable(Qt::red));
    field->setFocusFrameColors(ui::common::ColorTable(Qt::green));
    EXPECT_EQ(field->focusFrameColors().normal(0), QColor(Qt::green));
    // Announces a theme change without loading another theme. The field has to fetch its colours
    // again, so the background returns to the copy taken above and the green frame is gone.
    emit application->themeManager()->themeChanged();
    EXPECT_EQ(field->backgroundColors().normal(0), themed.normal(0));
    EXPECT_NE(field->focusFrameColors().normal(1), QColor(Qt::green));
}

} // namespace

namespace {

TEST_F(LineEditTest, InsertModeOverwritesOneCharacterAtATime)
{
    field->enableInsertMode(true);
    field->setText(QStringLiteral("abc"));
    field->setTextCursorPosition(0);
    // Each typed character takes the place of the one after the cursor: "abc" turns into "xbc" and
    // then "xyc".
    QTest::keyClicks(field, QStringLiteral("xy"));
    EXPECT_EQ(field->text(), QStringLiteral("xyc"));
    EXPECT_EQ(field->textCursorPosition(), 2);
    // "z" still replaces the "c" at position 2. After it the cursor is at the end, so "w" has
    // nothing to replace and lengthens the text.
    QTest::keyClicks(field, QStringLiteral("zw"));
    EXPECT_EQ(field->text(), QStringLiteral("xyzw")) << "at the end it appends";

    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    field->setTextCursorPosition(0);
    // Two characters arrive in one insertion, which goes in front of "xyzw" and replaces none of
    // it.
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12xyzw")) << "a longer insertion overwrites nothing";
}

TEST_F(LineEditTest, ControlCharactersOfKeyCombinationsAreNotTyped)
{
    field->setText(QStringLiteral("ab"));
    field->moveCursorToEnd();
    // Command+Shift+A carries the control character of A as its text.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(1)));
    QApplication::sendEvent(field, &press);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // Option alone with a letter types nothing, as the keyboard cases show, but with Shift added
    // the character goes in. Only this event changes the text, hence the single report at the end.
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("A"));
    QApplication::sendEvent(field, &typed);
    EXPECT_EQ(field->text(), QStringLiteral("abA")) << "with Option and Shift the character is typed";
    EXPECT_EQ(changed->count(), 1);
}

} // namespace

namespace {

TEST_F(LineEditTest, PasswordClicksLandBetweenTheStarsShown)
{
    // Narrow and wide letters are mixed on purpose: their widths differ from those of the stars,
    // so a click measured against the real text would end at another position. The text is set
    // before the mode, to see that switching hides it.
    field->setText(QStringLiteral("iiiiiWWWWW"));
    field->setEchoMode(EchoMode::Password);
    LineEdit stars(window.get());
    stars.setFixedSize(field->size());
    stars.setText(QStringLiteral("**********"));
    field->clearFocus();
    EXPECT_EQ(field->grab().toImage(), stars.grab().toImage()) << "a text set before the mode is hidden at once";
    field->setFocus();

    // xOf would measure the hidden letters, so the position after seven stars is worked out here
    // from the stars themselves.
    int const x =
        renderer()->x() + renderer()->offset() + field->fontMetrics().horizontalAdvance(QStringLiteral("*******"));
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(x, field->height() / 2));
    EXPECT_EQ(field->textCursorPosition(), 7);
}

} // namespace

namespace {

// A field's text, cursor and selection, a key, and what the field holds after it under a validator.
struct GuardedEdit
{
    char const* what;
    char const* text;
    int cursor;
    int selectionStart; // -1: nothing selected
    int selectionLength;
    KeyStroke key;
    // The text the key event carries, empty for a key that types no character.
    char const* keyText;
    char const* expectedText;
    int expectedCursor;
};

} // namespace

TEST_F(LineEditTest, ValidatorJudgesEveryChangeOfTheText)
{
    // Lower-case words of three letters or more, or the single letter x.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("x|[a-z ]{3,}"))));
    Qt::KeyboardModifiers const none;
    // "ab" and "z" could still grow into a match, which Qt's validator calls intermediate; the
    // field refuses them all the same. Emptying the field is allowed, though the pattern does not
    // match an empty text. Replacing a selection is judged by its result alone: "abc" typed over
    // with "z" stays whole. After a refused Option+Backspace the cursor still moves to the word's
    // start, from 5 to 2 in "a bcd".
    GuardedEdit const cases[] = {
        {"typing a refused character", "abc", 3, -1, 0, {Qt::Key_1, none}, "1", "abc", 3},
        {"typing an allowed character", "abc", 3, -1, 0, {Qt::Key_D, none}, "d", "abcd", 4},
        {"typing over a selection is one edit", "abc", 3, 0, 3, {Qt::Key_X, none}, "x", "x", 1},
        {"typing over a selection to a refused text", "abc", 3, 0, 3, {Qt::Key_Z, none}, "z", "abc", 3},
        {"Backspace to a refused text", "abc", 3, -1, 0, {Qt::Key_Backspace, none}, "", "abc", 3},
        {"Backspace to an allowed text", "abcd", 4, -1, 0, {Qt::Key_Backspace, none}, "", "abc", 3},
        {"Delete to a refused text", "abc", 0, -1, 0, {Qt::Key_Delete, none}, "", "abc", 0},
        {"a one-character text can be emptied", "x", 1, -1, 0, {Qt::Key_Backspace, none}, "", "", 0},
        {"deleting a selection to a refused text", "abcdef", 5, 1, 4, {Qt::Key_Delete, none}, "", "abcdef", 5},
        {"Backspace on a selection to a refused text", "abcdef", 5, 1, 4, {Qt::Key_Backspace, none}, "", "abcdef", 5},
        {"deleting the whole selection empties", "abcdef", 6, 0, 6, {Qt::Key_Delete, none}, "", "", 0},
        {"cutting to a refused text", "abcdef", 5, 1, 4, {Qt::Key_X, Qt::ControlModifier}, "", "abcdef", 5},
        {"cutting to an allowed text", "abcdef", 4, 1, 3, {Qt::Key_X, Qt::ControlModifier}, "", "aef", 1},
        {"Option+Backspace to a refused text moves to the word",
         "a bcd",
         5,
         -1,
         0,
         {Qt::Key_Backspace, Qt::AltModifier},
         "",
         "a bcd",
         2},
        {"Option+Delete to a refused text", "abc d", 0, -1, 0, {Qt::Key_Delete, Qt::AltModifier}, "", "abc d", 0},
        {"Option+Delete to an allowed text", "abc def", 3, -1, 0, {Qt::Key_Delete, Qt::AltModifier}, "", "abcdef", 3},
    };
    for (GuardedEdit const& c : cases) {
        field->setText(QString::fromUtf8(c.text));
        // setText is judged by the validator too, so a starting text it refused would leave the
        // field empty and the case would test nothing.
        ASSERT_EQ(field->text(), QString::fromUtf8(c.text)) << c.what;
        field->setTextCursorPosition(c.cursor);
        if (c.selectionStart >= 0)
            field->select(c.selectionStart, c.selectionLength);
        QString const before = field->text();
        int const signals_ = changed->count();
        QKeyEvent press(QEvent::KeyPress, c.key.key, c.key.modifiers, QString::fromUtf8(c.keyText));
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.expectedText)) << c.what;
        EXPECT_EQ(field->textCursorPosition(), c.expectedCursor) << c.what;
        // Typing over a selection removes and inserts, yet it has to give one signal and not two.
        // A refused edit gives none, even if it moved the cursor.
        EXPECT_EQ(changed->count() - signals_, field->text() == before ? 0 : 1) << c.what << ": one report per edit";
        field->clear();
    }

    // Taken before the calls below, none of which may raise it: they are either made by the
    // program or refused.
    int const reported = changed->count();
    field->setText(QStringLiteral("ab"));
    EXPECT_TRUE(field->text().isEmpty()) << "setText of a refused text changes nothing";
    field->setText(QStringLiteral("abcd"));
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
    field->setText(QString());
    EXPECT_TRUE(field->text().isEmpty()) << "setText of nothing clears";

    QGuiApplication::clipboard()->setText(QStringLiteral("A1"));
    field->setText(QStringLiteral("abc"));
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abc")) << "pasting is judged as typing is";

    EXPECT_EQ(changed->count(), reported) << "program changes and refused pastes are not reported";
}

TEST_F(LineEditTest, ANullValidatorIsRefused)
{
    // Caught by hand because the message is checked along with the type of the exception.
    try {
        field->setValidator(nullptr);
        FAIL() << "expected an exception";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Argument error (null)");
    }
    EXPECT_EQ(field->validator(), nullptr);

    // Created without a parent, so nothing else would delete it. The QPointer turns null when the
    // object is destroyed, which shows below that the field took it over.
    QPointer<QValidator> const validator = new QIntValidator();
    field->setValidator(validator);
    EXPECT_EQ(field->validator(), validator.data());
    delete field;
    // Keeps the fixture from pointing to the deleted field; the window dropped it from its
    // children when it was destroyed.
    field = nullptr;
    EXPECT_TRUE(validator.isNull()) << "the field keeps the validator it was given";
}

TEST_F(LineEditTest, MaximumLengthLimitsTypingAndPasting)
{
    field->setMaxLength(5);
    EXPECT_EQ(field->maxLength(), 5u);
    // The last two keys find the field full, so "f" and "g" are dropped and the first five
    // characters stay.
    QTest::keyClicks(field, QStringLiteral("abcdefg"));
    EXPECT_EQ(field->text(), QStringLiteral("abcde"));

    field->enableInsertMode(true);
    field->setTextCursorPosition(2);
    // Overwriting keeps the length at 5, so the limit does not stop it.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("abxde")) << "an overwrite at the limit";
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_Y);
    EXPECT_EQ(field->text(), QStringLiteral("abxde")) << "at the end there is nothing to overwrite";
    field->enableInsertMode(false);

    QGuiApplication::clipboard()->setText(QStringLiteral("12"));
    // One character out and two in would make 6, so the whole paste is refused and the selected
    // text stays. With two selected, the length is 5 - 2 + 2 = 5 and it goes through.
    field->select(0, 1);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abxde")) << "a paste that would pass the limit";
    field->select(0, 2);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("12xde")) << "a paste over a selection that stays inside it";

    // Cut to the limit: the part that fits goes in, over a selection too, and a full field takes nothing.
    field->setPasteCutToMaxLength(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("345"));
    // Replacing one of five characters leaves room for one, so only the "3" of "345" goes in and
    // "12xde" becomes "32xde".
    field->select(0, 1);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("32xde")) << "one replaced, so one fits";
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("32xde")) << "nothing fits";
    field->setPasteCutToMaxLength(false);

    field->setMaxLength(2);
    EXPECT_EQ(field->text(), QStringLiteral("32xde")) << "a lower limit does not cut the text";
    field->setText(QStringLiteral("longer than two"));
    EXPECT_EQ(field->text(), QStringLiteral("longer than two")) << "the limit is the user's";
    // Lifts the limit while the text is already longer than the former one; typing then has to
    // work again.
    field->setMaxLength(0);
    field->moveCursorToEnd();
    QTest::keyClick(field, Qt::Key_Z);
    EXPECT_EQ(field->text(), QStringLiteral("longer than twoz")) << "0 is no limit";
}

TEST_F(LineEditTest, ClockMaskKeepsTheCursorOffTheSeparators)
{
    field->setInputMask(QStringLiteral("99/:99/:99"));
    field->setText(QStringLiteral("00:00:00"));
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d\\d:[0-5]\\d:[0-5]\\d"))));
    // Typing has to overwrite, because the pattern matches exactly eight characters and a ninth,
    // inserted one would be refused every time.
    field->enableInsertMode(true);
    field->enableTextSelection(false);

    // The digit replaces the one at 1 and the cursor would come to rest at 2, in front of the
    // colon. It goes on to 3, where the next digit belongs.
    field->setTextCursorPosition(1);
    QTest::keyClick(field, Qt::Key_1, Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("01:00:00"));
    EXPECT_EQ(field->textCursorPosition(), 3);
    QTest::keyClick(field, Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(field->text(), QStringLiteral("01:00:00")) << "the validator refuses 70 minutes";
    // "5" and "9" fill the minutes, the cursor passes the second colon by itself, and "3" and "0"
    // fill the seconds up to the end at 8.
    QTest::keyClicks(field, QStringLiteral("5930"));
    EXPECT_EQ(field->text(), QStringLiteral("01:59:30"));
    EXPECT_EQ(field->textCursorPosition(), 8);

    // Positions 2 and 5 lie in front of the colons and are passed over in both directions: Right
    // goes from 1 to 3 and Left from 3 back to 1. Steps within a pair of digits stay single, such
    // as 8 to 7.
    struct
    {
        int from;
        Qt::Key key;
        int to;
    } const moves[] = {{1, Qt::Key_Right, 3}, {3, Qt::Key_Left, 1}, {4, Qt::Key_Right, 6}, {6, Qt::Key_Left, 4},
                       {8, Qt::Key_Left, 7},  {0, Qt::Key_End, 8},  {8, Qt::Key_Home, 0}};
    for (auto const& m : moves) {
        field->setTextCursorPosition(m.from);
        QTest::keyClick(field, m.key);
        EXPECT_EQ(field->textCursorPosition(), m.to) << "from " << m.from << " key " << m.key;
    }

    clickAt(2);
    EXPECT_EQ(field->textCursorPosition(), 3) << "a click on a separator lands after it";
    clickAt(5);
    EXPECT_EQ(field->textCursorPosition(), 6);
    test_support::keepWidgetPicture(*field, QStringLiteral("field_clock_mask"));
}

TEST_F(LineEditTest, ContextMenuOffersWhatTheFieldAllows)
{
    struct MenuCase
    {
        char const* what;
        char const* text;
        bool select;
        EchoMode mode;
        bool readonly;
        char const* clipboard;     // nullptr: no text on the clipboard
        std::vector<bool> enabled; // Cut, Copy, Paste, Delete, Select All
    };
    // A password may be pasted into and deleted from but not cut or copied, while a read-only text
    // may only be copied and selected. Select All needs some text, and Paste needs text on the
    // clipboard.
    MenuCase const cases[] = {
        {"a selection", "some words", true, EchoMode::Normal, false, "clip", {true, true, true, true, true}},
        {"no selection", "some words", false, EchoMode::Normal, false, "clip", {false, false, true, false, true}},
        {"a password", "secret", true, EchoMode::Password, false, "clip", {false, false, true, true, true}},
        {"read-only", "some words", true, EchoMode::Normal, true, "clip", {false, true, false, false, true}},
        {"an empty field, no clipboard text",
         "",
         false,
         EchoMode::Normal,
         false,
         nullptr,
         {false, false, false, false, false}},
    };
    QStringList const entries = {QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                 QStringLiteral("Delete"), QStringLiteral("Select All")};
    for (MenuCase const& c : cases) {
        if (c.clipboard)
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        else
            QGuiApplication::clipboard()->clear();
        field->setEchoMode(c.mode);
        field->setReadonly(c.readonly);
        field->setText(QString::fromUtf8(c.text));
        if (c.select)
            field->select(0, 4);
        // The step may use the loop's variables by reference because it runs while the click is
        // still in progress. Position 6 lies outside the four selected characters, and the
        // selection has to survive all the same. In the empty field the click simply falls at the
        // start.
        rightClickAt(6, [&](QMenu& menu) {
            QStringList texts;
            std::vector<bool> enabled;
            for (QAction* action : menu.actions()) {
                // Separators and entries without a text carry no choice, so the two lists hold
                // only the named entries, in menu order.
                if (action->isSeparator() || action->text().isEmpty())
                    continue;
                texts << action->text();
                enabled.push_back(action->isEnabled());
            }
            EXPECT_EQ(texts, entries) << c.what;
            EXPECT_EQ(enabled, c.enabled) << c.what;
            if (c.select) {
                EXPECT_TRUE(field->hasSelectedText()) << c.what << ": the right click keeps the selection";
            }
        });
        field->setReadonly(false);
        field->setEchoMode(EchoMode::Normal);
        field->clear();
    }
}

TEST_F(LineEditTest, ContextMenuEntriesActAndTheMenuKeepsEditingOpen)
{
    QSignalSpy finished(field, &LineEdit::editingFinished);
    field->setText(QStringLiteral("one two"));
    field->select(4, 3);
    // Makes a step that picks the entry with the given text. The text is captured by value, since
    // the returned function is called after the argument is gone.
    auto trigger = [](QString const& text) {
        return [text](QMenu& menu) {
            for (QAction* action : menu.actions()) {
                if (action->text() == text) {
                    // The menu closes first and the action runs afterwards, so the entry acts with
                    // the menu already gone. onceTheMenuIsUp then finds it closed and leaves it
                    // alone.
                    menu.close();
                    action->trigger();
                    return;
                }
            }
            ADD_FAILURE() << "no entry " << text.toStdString();
        };
    };
    rightClickAt(1, trigger(QStringLiteral("Cut")));
    EXPECT_EQ(field->text(), QStringLiteral("one "));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("two"));

    // With nothing selected the right click moves the cursor to 0, so the "two" cut just before
    // goes in front of "one ".
    rightClickAt(0, trigger(QStringLiteral("Paste")));
    EXPECT_EQ(field->text(), QStringLiteral("twoone "));

    rightClickAt(0, trigger(QStringLiteral("Select All")));
    EXPECT_EQ(field->selectedText(), QStringLiteral("twoone "));
    // The right click at 0 keeps the selection made by Select All, so Delete removes the whole
    // text.
    rightClickAt(0, trigger(QStringLiteral("Delete")));
    EXPECT_TRUE(field->text().isEmpty());

    EXPECT_EQ(finished.count(), 0) << "the menu taking the focus does not finish editing";

    // The menu takes the release of the button; the field must not keep looking pressed after it.
    QColor const plain(QStringLiteral("#204060"));
    // Only the third colour differs from the rest, so the pixel read at the end changes only if
    // that one is drawn; hovering or being disabled would not disturb the check.
    field->setBackgroundColors(ui::common::ColorTable(plain, plain, QColor(QStringLiteral("#a02020")), plain));
    field->setText(QStringLiteral("again"));
    rightClickAt(2);
    settle();
    EXPECT_EQ(field->grab().toImage().pixelColor(4, field->height() / 2).rgb(), plain.rgb());
}

TEST_F(LineEditTest, AnEntryChosenAfterTheFieldWentReachesNothing)
{
    // The field's window may close while its menu is up (a dialog closed from a timer): the menu stays until the
    // user leaves it, and an entry chosen then must not act on the field that went.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    field->setText(QStringLiteral("text"));
    // Tells whether the field still exists, and gives the press below its target, since the step
    // sets the fixture's pointer to null.
    QPointer<LineEdit> const alive(field);
    bool chosen = false;
    std::shared_ptr<bool> const seen = onceTheMenuIsUp([this, &chosen](QMenu& menu) {
        changed.reset();
        // The field is still inside its own handling of the mouse press here, because the menu's
        // loop runs within it. Once the menu is closed, that code has to return without touching
        // the deleted field.
        delete field;
        field = nullptr;
        for (QAction* const action : menu.actions()) {
            // The entry has to be enabled, which the clipboard text set above provides. The flag
            // then proves that it was really triggered and that the test did not pass by finding
            // nothing.
            if (action->text() == QStringLiteral("Paste") && action->isEnabled()) {
                action->trigger();
                chosen = true;
            }
        }
    });
    // Only the press: the release would go to the field that is no more.
    QTest::mousePress(alive.data(), Qt::RightButton, Qt::NoModifier, QPoint(10, alive->height() / 2));
    EXPECT_TRUE(*seen);
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(LineEditTest, PrefixAndPostfixWidgetsSitInsideTheField)
{
    // Created without a parent; the field takes the widget in as its child, as the check on
    // parentWidget shows.
    auto* const prefix = new QWidget();
    prefix->setFixedSize(16, 16);
    field->setPrefixWidget(prefix);
    QCoreApplication::processEvents();
    EXPECT_EQ(prefix->parentWidget(), field);
    EXPECT_EQ(prefix->x(), 8) << "left margin with a prefix";
    // The text begins after the left margin of 8, the prefix's width of 16 and a gap of 6, which
    // is x = 30.
    EXPECT_EQ(renderer()->x(), 8 + 16 + 6) << "spacing after a prefix";

    auto* const postfix = new QWidget();
    postfix->setFixedSize(20, 16);
    field->setPostfixWidget(postfix);
    QCoreApplication::processEvents();
    // right() is the last column inside the widget, hence the extra 1: with a margin of 5 in a
    // field 240 wide it is 234.
    EXPECT_EQ(postfix->geometry().right(), field->width() - 5 - 1) << "right margin beside a prefix";

    QPointer<QWidget> const oldPrefix = prefix;
    auto* const newPrefix = new QWidget();
    newPrefix->setFixedSize(10, 10);
    field->setPrefixWidget(newPrefix);
    // Setting the same widget a second time must not treat it as the one being replaced, or the
    // field would delete the prefix it is showing.
    field->setPrefixWidget(newPrefix);
    // processEvents alone does not carry out deletions put off with deleteLater, so they are sent
    // explicitly before the old prefix is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(oldPrefix.isNull()) << "the replaced prefix is deleted";
    EXPECT_FALSE(newPrefix->isHidden());

    // Without a prefix, the postfix alone: other margins, and the postfix still at the right edge.
    LineEdit plain(window.get());
    plain.setFixedSize(200, 30);
    auto* const tail = new QWidget();
    tail->setFixedSize(20, 16);
    plain.setPostfixWidget(tail);
    plain.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tail->geometry().right(), 200 - 8 - 1);
    // Without a prefix the text starts at 12 instead of the 8 used in front of a prefix, and the
    // right margin above is 8 instead of 5.
    EXPECT_EQ(plain.findChild<LineEdit::TextRenderer*>()->x(), 12);
    test_support::keepWidgetPicture(*field, QStringLiteral("field_prefix_postfix"));
}
