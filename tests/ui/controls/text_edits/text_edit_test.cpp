/*
 * Drives a TextEdit with key, clipboard, mouse and focus events and checks its text, cursor and
 * drawn pixels. Most tests share one setup: a fresh control in a shown window, with keys sent to
 * the QTextEdit inside it and text and pictures read from the outer control. Fades follow the
 * fixture's clock, so a test changes the state first, then steps the time on, and only then grabs
 * a picture. The corner test instead draws controls of its own that have no window.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/ui/controls/text_edits/text_edits_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/text_edit.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::TextEdit;

class TextEditTest : public test_support::TextEditsFixture
{
protected:
    void SetUp() override
    {
        TextEditsFixture::SetUp();
        // Created without a parent: place() puts it into the window's layout, which makes the
        // window its owner, so TearDown deletes it along with the window.
        edit = new TextEdit();
        edit->setFixedSize(200, 60);
        place(edit);
        editor = edit->findChild<QTextEdit*>();
        // A fatal failure in SetUp keeps the test body from running, so the tests use the editor
        // without checking it again.
        ASSERT_NE(editor, nullptr);
    }

    void focusEditor()
    {
        edit->setFocus();
        QApplication::processEvents();
        // A failure here leaves only this helper; the calling test still goes on.
        ASSERT_TRUE(editor->hasFocus()) << "the control hands its focus to the editor";
    }

    // Replaces the clipboard's text and inserts it at the editor's cursor through its own Ctrl+V
    // handling, so the text takes the path of a user's paste and not that of setText().
    void paste(QString const& text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    }

    int cursorPosition() const { return editor->textCursor().position(); }

    // The ring's colour over the background, on the left edge halfway down.
    QColor ringPixel() const { return edit->grab().toImage().pixelColor(1, edit->height() / 2); }

    TextEdit* edit = nullptr;
    QTextEdit* editor = nullptr;
};

TEST_F(TextEditTest, EmulatedLineEditDropsLineBreaks)
{
    edit->setEmulateLineEdit(true);
    EXPECT_TRUE(edit->emulatedLineEdit());
    QSignalSpy changed(edit, &TextEdit::textChanged);
    focusEditor();
    // The three line breaks vanish with no space in their place: 10 + 6 + 5 characters remain, so
    // the cursor is expected at 21.
    paste(QStringLiteral("first line\nsecond\n\nthird"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("first linesecondthird"));
    EXPECT_EQ(cursorPosition(), int(edit->toPlainText().size())) << "the cursor ends after the text";
    EXPECT_GE(changed.count(), 1);

    // From the start, a break let through would show as a leading newline and a cursor at 1.
    edit->moveCursor(TextEdit::MoveOperation::Start);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("first linesecondthird")) << "Return and Enter do nothing";
    EXPECT_EQ(cursorPosition(), 0);

    edit->setEmulateLineEdit(false);
    // The same key at the same place now works, which shows that the mode held it back before and
    // not a lost key event.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("\nfirst linesecondthird")) << "a plain editor takes Return";
}

TEST_F(TextEditTest, MaximumLengthCutsTheNextChange)
{
    focusEditor();
    edit->setMaxLength(10);
    EXPECT_EQ(edit->maxLength(), 10);
    // Fifteen characters against a limit of ten: the paste is cut to what fits, not refused.
    paste(QStringLiteral("0123456789abcde"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("0123456789"));
    EXPECT_EQ(cursorPosition(), 10);

    edit->setMaxLength(4);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("0123456789")) << "a lower limit waits for the next edit";
    // The x makes eleven characters, and the cut to four then takes old text off as well as the
    // new character.
    QTest::keyClick(editor, Qt::Key_X);
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("0123"));

    edit->setMaxLength(-1);
    // The result also shows that the cut left the cursor at the end: the twelve characters land
    // behind "0123", sixteen in all.
    paste(QStringLiteral("456789abcdef"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("0123456789abcdef")) << "-1 is no limit";

    // A limit inside a pair of UTF-16 halves takes the whole character off rather than half of it.
    edit->setText(QString());
    edit->setMaxLength(3);
    // Two letters and one pair make four UTF-16 units. Cutting at three would split the pair, so
    // two units are left.
    paste(QStringLiteral("ab\U0001F600"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("ab"));
}

TEST_F(TextEditTest, MoveCursorGoesToEitherEndOnly)
{
    edit->setText(QStringLiteral("some text"));
    edit->moveCursor(TextEdit::MoveOperation::End);
    EXPECT_EQ(cursorPosition(), 9);
    edit->moveCursor(TextEdit::MoveOperation::Start);
    EXPECT_EQ(cursorPosition(), 0);
    edit->moveCursor(TextEdit::MoveOperation::End);
    // Called with the cursor at the end, so that a value wrongly taken for Start would show.
    edit->moveCursor(static_cast<TextEdit::MoveOperation>(2));
    EXPECT_EQ(cursorPosition(), 9) << "another value does nothing";
    EXPECT_FALSE(editor->textCursor().hasSelection());
}

TEST_F(TextEditTest, RingFadesInWithFocusAndTurnsToTheErrorColour)
{
    auto const theme = ui::common::currentTheme();
    ASSERT_TRUE(theme);
    QColor const background = theme->controls().normal(0);
    QColor const accent = theme->accent().color(State(0, VisualState::normal));
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_normal"));
    // rgb() compares opaque 8-bit channels, so neither alpha nor the way a QColor stores its
    // colour matters here.
    EXPECT_EQ(ringPixel().rgb(), background.rgb()) << "no ring at rest";

    focusEditor();
    // The two steps add up, as the second counts on from the time the first one reached. At 100 of
    // 200 ms only a colour unlike both ends is asked for, not an exact mix.
    stepAt(m_now + 100);
    QColor const halfway = ringPixel();
    EXPECT_NE(halfway.rgb(), accent.rgb());
    EXPECT_NE(halfway.rgb(), background.rgb());
    stepAt(m_now + 100);
    EXPECT_EQ(ringPixel().rgb(), accent.rgb()) << "the ring is in after 200 ms";
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_focused"));

    // The focus goes away first, so that the ring seen below can come only from the error.
    other->setFocus();
    QApplication::processEvents();
    edit->setError(true);
    EXPECT_TRUE(edit->isError());
    stepAt(m_now + 200);
    EXPECT_EQ(ringPixel().rgb(), theme->errorColor().rgb()) << "the error ring shows without the focus too";
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_error"));

    // The error is cleared before disabling, so the edge is expected to show the plain disabled
    // background with no ring over it.
    edit->setError(false);
    edit->setEnabled(false);
    stepAt(m_now + 200);
    EXPECT_EQ(ringPixel().rgb(), theme->controls().disabled(0).rgb());
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_disabled"));
}

TEST_F(TextEditTest, CornerRadiusIsAtMostSixAndHalfTheHeight)
{
    // The radius is the smaller of 6 and half the height: a height of 10 gives 5, while 60 would
    // give 30 and is held at 6.
    struct
    {
        QSize size;
        double radius;
    } const cases[] = {{QSize(100, 10), 5.0}, {QSize(100, 60), 6.0}};
    QColor const background = ui::common::currentTheme()->controls().normal(0);
    for (auto const& c : cases) {
        // A new control for each size, without a window behind it, so the pixels outside its
        // corners stay transparent as in the reference.
        TextEdit alone;
        alone.setFixedSize(c.size);
        QImage const reference = roundedBackground(c.size, c.radius, background);
        QImage const drawn = drawnAlone(alone);
        // Only the corners tell one radius from another: compare the top-left square.
        EXPECT_EQ(drawn.copy(0, 0, 8, 5), reference.copy(0, 0, 8, 5)) << c.size.height();
    }
}

TEST_F(TextEditTest, PressInThePaddingPlacesTheCursor)
{
    edit->setText(QStringLiteral("abc"));
    edit->moveCursor(TextEdit::MoveOperation::Start);
    // Right of the text, on the padding at the editor's first line.
    QPoint const line = editor->mapTo(edit, QPoint(editor->width() - 1, editor->cursorRect().center().y()));
    // The click goes to the outer control, two pixels from its right edge, so the control has to
    // pass it on to the editor. A place right of "abc" means the end of the line, position 3
    // instead of the 0 set above.
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(edit->width() - 2, line.y()));
    EXPECT_EQ(cursorPosition(), 3);
}

// The placeholder is told from real text at a glance: it is drawn dimmer than the text, yet reads as text on every
// ground it is drawn on, in either theme. A disabled field dims both its text and its placeholder.
TEST_F(TextEditTest, PlaceholderIsDimmerThanTextAndStillReads)
{
    using ui::common::theme::StandardTheme;
    QString const words = QStringLiteral("Type a title");
    test_support::StandardThemeCase const themes[] = {{StandardTheme::day, "day"}, {StandardTheme::night, "night"}};
    struct Look
    {
        char const* what;
        bool hover, enabled;
    } const looks[] = {{"rest", false, true}, {"hover", true, true}, {"disabled", false, false}};
    for (auto const& theme : themes) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        // The style sheet follows the theme a moment later.
        QApplication::processEvents();
        // Ink is measured inside the editor's rectangle only, so that the ring around the field
        // does not count as text.
        QRect const area = editor->geometry();
        edit->setPlaceholderText(words);
        // The keys are std::string so that lookups go by content and not by pointer. A misspelt
        // key would quietly add a default entry.
        std::map<std::string, test_support::InkOnGround> placeholders, texts;
        std::map<std::string, QImage> placeholderPictures, textPictures;
        for (Look const& look : looks) {
            SCOPED_TRACE(look.what);
            edit->setEnabled(look.enabled);
            if (look.hover)
                sendEnter(edit);
            else
                sendLeave(edit);
            // Lets the fades of the new state end, so both pictures show the state itself and not
            // a moment on the way to it.
            stepAt(m_now + 300);
            QApplication::processEvents();
            // The placeholder shows only while the text is empty. The same words are then set as
            // text, so the two pictures differ in colour and not in letters.
            edit->setText(QString());
            placeholderPictures[look.what] = edit->grab().toImage();
            test_support::keepPicture(placeholderPictures[look.what],
                                      QStringLiteral("text_edit_placeholder_%1_%2").arg(theme.name, look.what));
            edit->setText(words);
            textPictures[look.what] = edit->grab().toImage();
            test_support::keepPicture(textPictures[look.what],
                                      QStringLiteral("text_edit_text_%1_%2").arg(theme.name, look.what));
            placeholders[look.what] = test_support::inkOnGround(placeholderPictures[look.what], area);
            texts[look.what] = test_support::inkOnGround(textPictures[look.what], area);
        }
        // The last look leaves the field disabled; the next theme starts from an enabled one
        // without the pointer.
        edit->setEnabled(true);
        sendLeave(edit);

        for (char const* enabled : {"rest", "hover"}) {
            SCOPED_TRACE(enabled);
            test_support::InkOnGround const& shown = placeholders[enabled];
            test_support::InkOnGround const& typed = texts[enabled];
            EXPECT_GT(shown.inkPixels, 0) << "the placeholder is drawn";
            EXPECT_GE(shown.ratio, 4.5) << shown.describe();
            EXPECT_GE(typed.ratio, 4.5) << typed.describe();
            // The text must stand out over a quarter more: a placeholder at 4.5 needs text above
            // 5.625.
            EXPECT_LT(shown.ratio * 1.25, typed.ratio) << shown.describe() << " against " << typed.describe();
        }
        EXPECT_NE(textPictures["disabled"], textPictures["rest"]);
        EXPECT_NE(placeholderPictures["disabled"], placeholderPictures["rest"]);
        // Dimmed means clearly so: with a ratio of 10 at rest, the disabled one must be below 9.5.
        EXPECT_LT(texts["disabled"].ratio, texts["rest"].ratio * 0.95) << texts["disabled"].describe();
        EXPECT_LT(placeholders["disabled"].ratio, placeholders["rest"].ratio * 0.95)
            << placeholders["disabled"].describe();
    }
}

// A field in error keeps showing the pointer over it and the focus in it, as one at rest does: the error ring alone
// would hide both.
TEST_F(TextEditTest, AFieldInErrorStillShowsHoverAndFocus)
{
    edit->setText(QStringLiteral("broken"));
    edit->setError(true);
    stepAt(m_now + 300);
    // The left padding, away from the text and the caret: background and ring.
    auto const padding = [this] { return edit->grab().toImage().copy(0, 0, 10, edit->height()); };
    QImage const error = padding();
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_error_rest"));

    sendEnter(edit);
    stepAt(m_now + 300);
    EXPECT_NE(padding(), error) << "hover";
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_error_hover"));
    // The hover is taken back before the focus comes, and the next step gives it time to fade, so
    // the difference found below belongs to the focus.
    sendLeave(edit);

    focusEditor();
    stepAt(m_now + 300);
    QImage const focused = padding();
    EXPECT_NE(focused, error) << "focus";
    test_support::keepWidgetPicture(*edit, QStringLiteral("text_edit_error_focus"));
    // The padding could differ by its background alone, so one pixel of the ring is compared by
    // itself.
    EXPECT_NE(focused.pixelColor(1, edit->height() / 2), error.pixelColor(1, edit->height() / 2))
        << "the ring itself tells the focus";
}

} // namespace
