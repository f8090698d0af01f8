/*
 * Checks three parts of a line edit: a text cursor, a text selector and the renderer that draws
 * from both. The cursor and selector tests need no widget and compare positions against tables of
 * cases. The renderer tests share a fixture in which one renderer points at the fixture's own
 * cursor and selector, so a test moves those, paints into an image and reads back pixel columns or
 * the scroll offset. Blinking is sampled at chosen times through the stepped clock of the
 * fixture's base class, while the last test runs without that clock.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/line_edit/text_cursor.h"
#include "ui/controls/line_edit/text_renderer.h"
#include "ui/controls/line_edit/text_selector.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

// Focus, clipboard and key propagation are the widget application's.
VZ_TEST_MAIN(widgets_application)
{
    // Qt requires the application object before the first widget is built, and it has to outlive
    // the tests, so it stays on the stack of main until RUN_ALL_TESTS returns.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::LineEdit;
using TextCursor = LineEdit::TextCursor;
using TextSelector = LineEdit::TextSelector;
using TextRenderer = LineEdit::TextRenderer;

// Hands the event straight to the cursor, with no widget, focus or event loop involved. The result
// is the cursor's own answer whether it took the key, which is separate from whether the position
// changed.
bool pressKey(TextCursor& cursor, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return cursor.keyPress(&event);
}

TEST(TextCursorTest, MovesWithinTheTextAndReportsWhetherAStepStayedInside)
{
    enum Action
    {
        setPosition,
        moveTo,
        key,
    };
    // Each row starts a cursor at `position` in a text of length 5, performs one action and gives
    // the expected answer and final position. For moveTo the answer tells whether the unclamped
    // target lay within 0 to 5: from 1, a step of -3 aims at -2, so the answer is false and the
    // position becomes 0, while a step of 4 lands on 5 and still counts as inside.
    struct Case
    {
        char const* what;
        int position;
        bool locked;
        Action action;
        int argument;
        Qt::KeyboardModifiers modifiers;
        bool answer;
        int expected;
    } const cases[] = {
        {"Left at the start is one of the four keys", 0, false, key, Qt::Key_Left, {}, true, 0},
        {"a letter is none of them", 3, false, key, Qt::Key_A, {}, false, 3},
        {"Home", 3, false, key, Qt::Key_Home, {}, true, 0},
        {"End", 3, false, key, Qt::Key_End, {}, true, 5},
        {"Right", 3, false, key, Qt::Key_Right, {}, true, 4},
        {"Right at the end", 5, false, key, Qt::Key_Right, {}, true, 5},
        {"modifiers make no difference", 3, false, key, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier, true, 2},
        {"+1 at the end", 5, false, moveTo, 1, {}, false, 5},
        {"-3 from 1 clamps to the start", 1, false, moveTo, -3, {}, false, 0},
        {"a step inside", 1, false, moveTo, 3, {}, true, 4},
        {"a step onto the end", 1, false, moveTo, 4, {}, true, 5},
        {"below the start", 3, false, setPosition, -7, {}, true, 0},
        {"beyond the end", 3, false, setPosition, 99, {}, true, 5},
        {"locked: setPosition", 3, true, setPosition, 1, {}, true, 3},
        {"locked: moveTo", 3, true, moveTo, -1, {}, false, 3},
        {"locked: Home still reports its key", 3, true, key, Qt::Key_Home, {}, true, 3},
        {"locked: End", 3, true, key, Qt::Key_End, {}, true, 3},
        {"locked: Left", 3, true, key, Qt::Key_Left, {}, true, 3},
        {"locked: Right", 3, true, key, Qt::Key_Right, {}, true, 3},
        {"locked: a letter", 3, true, key, Qt::Key_B, {}, false, 3},
    };
    for (Case const& c : cases) {
        TextCursor cursor;
        // The order matters: positions are clamped against the length, so the length comes first,
        // and the lock comes after the starting position because a locked cursor ignores
        // setPosition.
        cursor.setLength(5);
        cursor.setPosition(c.position);
        if (c.locked)
            cursor.lock();
        // setPosition yields no answer to compare, so its rows carry true and match this initial
        // value.
        bool answer = true;
        switch (c.action) {
        case setPosition:
            cursor.setPosition(c.argument);
            break;
        case moveTo:
            answer = cursor.moveTo(c.argument);
            break;
        case key:
            answer = pressKey(cursor, c.argument, c.modifiers);
            break;
        }
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(cursor.position(), c.expected) << c.what;
    }
}

TEST(TextCursorTest, ShorterLengthLeavesThePositionUntilItIsSetAgain)
{
    TextCursor cursor;
    cursor.setLength(5);
    cursor.setPosition(5);
    EXPECT_TRUE(cursor.isEnd());
    // Shortening the length does not touch the position, so 5 now lies beyond a length of 2 and is
    // not reported as the end.
    cursor.setLength(2);
    EXPECT_EQ(cursor.position(), 5);
    EXPECT_FALSE(cursor.isEnd());
    // Writing the position back onto itself is enough to clamp it: 5 becomes 2, which is the end
    // again.
    cursor.setPosition(cursor.position());
    EXPECT_EQ(cursor.position(), 2);
    EXPECT_TRUE(cursor.isEnd());
    cursor.lock();
    cursor.unlock();
    cursor.setPosition(0);
    EXPECT_TRUE(cursor.isStart());
}

// Ends are clamped to 0 through the length before they are compared. With a length of 8, the pair
// 20 and 30 becomes 8 and 8, which is empty and so not a selection, while 5 and 2 come back as
// left 2 and right 5.
TEST(TextSelectorTest, EndsAreClampedAndOrdered)
{
    struct Case
    {
        char const* what;
        int begin, end;
        int left, right;
        bool selected;
    } const cases[] = {
        {"the same value twice", 3, 3, 3, 3, false}, {"ends in either order", 5, 2, 2, 5, true},
        {"beyond the length", 2, 40, 2, 8, true},    {"both beyond", 20, 30, 8, 8, false},
        {"below zero", -4, 3, 0, 3, true},
    };
    for (Case const& c : cases) {
        TextSelector selector;
        selector.setLength(8);
        selector.begin(c.begin);
        selector.end(c.end);
        EXPECT_EQ(selector.left(), c.left) << c.what;
        EXPECT_EQ(selector.right(), c.right) << c.what;
        EXPECT_EQ(selector.isSelected(), c.selected) << c.what;
    }
}

// An unset end reads as -1, and a selection needs both ends set. Like the cursor, the selector
// does not re-clamp on setLength, so a caller that shortens the text must set the ends again or
// clear them.
TEST(TextSelectorTest, OneEndOrNoneIsNoSelection)
{
    TextSelector selector;
    selector.setLength(8);
    EXPECT_FALSE(selector.isSelected());
    EXPECT_EQ(selector.left(), -1);
    selector.begin(4);
    EXPECT_FALSE(selector.isSelected()) << "the other end is still unset";
    selector.end(6);
    EXPECT_TRUE(selector.isSelected());
    selector.setLength(2);
    EXPECT_EQ(selector.right(), 6) << "the ends stay until they are set again";
    selector.clear();
    EXPECT_FALSE(selector.isSelected());
    EXPECT_EQ(selector.left(), -1);
    EXPECT_EQ(selector.right(), -1);
}

QColor const caretRed(255, 0, 0);
QColor const textBlue(0, 0, 255);

// A renderer of its own inside a field, with red caret and blue text so that each shows in a picture.
class TextRendererTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        // The base is set up before any widget exists and, in TearDown, taken down only after the
        // host is gone.
        SteppedAnimations::SetUp();
        host = std::make_unique<LineEdit>();
        host->resize(200, 40);
        renderer = new TextRenderer(host.get(), &cursor, &selector);
        renderer->resize(100, 20);
        renderer->setCursorColor(caretRed);
        renderer->setTextColors(ui::common::ColorTable(textBlue));
        renderer->setState(State(LineEdit::focusStateId(), VisualState::normal));
    }

    void TearDown() override
    {
        host.reset();
        SteppedAnimations::TearDown();
    }

    // Both lengths are updated before the position, which would otherwise be clamped to the
    // previous text's length: going from "abc" to 36 characters, position 36 would end up as 3.
    void show(QString const& text, int position)
    {
        renderer->setText(text);
        cursor.setLength(text.size());
        selector.setLength(text.size());
        cursor.setPosition(position);
    }

    // Empty render flags leave out the widget's background, so pixels the renderer does not draw
    // stay transparent. After a caret move the tests paint first and read offset() afterwards.
    QImage paint() const
    {
        QImage image(renderer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        renderer->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // The columns in which a pixel of the colour stands.
    static QVector<int> columnsOf(QImage const& image, QColor const& color)
    {
        // A column is added once, at its first matching pixel, and in ascending order, so size()
        // is a width in columns and the list can be compared with exact positions. Alpha only has
        // to be above zero, so a half-faded caret still counts as red.
        QVector<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                QColor const pixel = image.pixelColor(x, y);
                if (pixel.alpha() > 0 && pixel.red() == color.red() && pixel.green() == color.green() &&
                    pixel.blue() == color.blue()) {
                    columns.append(x);
                    break;
                }
            }
        }
        return columns;
    }

    // Expected widths come from the renderer's own font metrics, so the tests do not depend on
    // which font is installed.
    int advance(QString const& text) const { return renderer->fontMetrics().horizontalAdvance(text); }

    // The cursor and selector are declared before the host and so are destroyed after it; the
    // renderer was given pointers to both.
    TextCursor cursor;
    TextSelector selector;
    std::unique_ptr<LineEdit> host;
    TextRenderer* renderer = nullptr;
};

TEST_F(TextRendererTest, FittingTextIsPlacedByTheAlignment)
{
    QString const text = QStringLiteral("abc");
    int const w = advance(text);
    ASSERT_LT(w, 100);
    struct Case
    {
        char const* what;
        Qt::AlignmentFlag alignment;
        int offset;
    } const cases[] = {
        {"right: ends at the right edge", Qt::AlignRight, 100 - w},
        {"horizontal centre alone keeps the left edge", Qt::AlignHCenter, 0},
        {"centre both ways", Qt::AlignCenter, int(50 - w * 0.5)},
        {"left", Qt::AlignLeft, 0},
    };
    // A new renderer per row keeps one alignment's offset from carrying over into the next. It is
    // deleted inside the loop body, before the cursor and selector it points at go out of scope.
    for (Case const& c : cases) {
        TextCursor ownCursor;
        TextSelector ownSelector;
        auto* const fresh = new TextRenderer(host.get(), &ownCursor, &ownSelector);
        fresh->resize(100, 20);
        fresh->setText(text);
        fresh->setTextAlignment(c.alignment);
        EXPECT_EQ(fresh->offset(), c.offset) << c.what;
        EXPECT_EQ(fresh->textAlignment(), c.alignment) << c.what;
        delete fresh;
    }

    // The scroll lives in the left edge: a right-aligned text that goes back to the left alignment stays put.
    show(text, 0);
    renderer->setTextAlignment(Qt::AlignRight);
    renderer->setTextAlignment(Qt::AlignLeft);
    EXPECT_EQ(renderer->offset(), 100 - w);
}

TEST_F(TextRendererTest, WideTextScrollsToKeepTheCaretAtTheRightEdge)
{
    QString const text = QStringLiteral("a rather long text that does not fit");
    int const w = advance(text);
    ASSERT_GT(w, 100);
    show(text, text.size());
    QImage const atEnd = paint();
    test_support::keepPicture(atEnd, QStringLiteral("renderer_scrolled_to_end"));
    // With a text 180 wide, for example, the offset would be -80. The caret then falls on column
    // 100, and the image holds columns 0 to 99, so no red shows.
    EXPECT_EQ(renderer->offset() + w, 100) << "the last character ends at the right edge";
    EXPECT_TRUE(columnsOf(atEnd, caretRed).isEmpty()) << "the caret stands just outside";

    // Back to the start: the caret passes the left edge and the text follows it.
    cursor.setPosition(0);
    QImage const atStart = paint();
    EXPECT_EQ(renderer->offset(), 0);
    EXPECT_EQ(columnsOf(atStart, caretRed), QVector<int>{0});

    // A caret inside the view moves nothing.
    cursor.setPosition(3);
    paint();
    EXPECT_EQ(renderer->offset(), 0);
}

TEST_F(TextRendererTest, LeftAlignedTextStaysScrolledAfterItFitsAgain)
{
    QString const text = QStringLiteral("a rather long text that does not fit");
    show(text, text.size());
    paint();
    int const scrolled = renderer->offset();
    ASSERT_LT(scrolled, 0);
    // The new text is the first 18 characters of the old one. If the old text were 180 wide and
    // this part 90, the offset would stay at -80 and the caret would stand at 10, still in view,
    // so nothing scrolls back.
    show(QStringLiteral("a rather long text"), 18);
    paint();
    EXPECT_EQ(renderer->offset(), scrolled) << "the caret is still inside the view";
}

TEST_F(TextRendererTest, InsertModeCaretCoversTheNextCharacter)
{
    renderer->enableInsertMode(true);
    show(QStringLiteral("Wi"), 0);
    // In insert mode the caret is as wide as the character after it, here the "W". At position 2
    // no character follows, and it shrinks to a single column.
    EXPECT_EQ(columnsOf(paint(), caretRed).size(), advance(QStringLiteral("W")));
    cursor.setPosition(2);
    QImage const atEnd = paint();
    EXPECT_EQ(columnsOf(atEnd, caretRed), QVector<int>{advance(QStringLiteral("Wi"))}) << "one point at the end";

    renderer->enableInsertMode(false);
    cursor.setPosition(0);
    EXPECT_EQ(columnsOf(paint(), caretRed), QVector<int>{0});
}

TEST_F(TextRendererTest, CaretOnlyInFocusStatesSelectionAlsoWhenReadonly)
{
    show(QStringLiteral("abcdef"), 4);
    selector.begin(1);
    selector.end(4);
    QColor selection(0xBB, 0xBB, 0xBB);

    struct Case
    {
        char const* what;
        int state;
        bool readonly;
        bool caret;
        bool selection;
    } const cases[] = {
        {"focus", LineEdit::focusStateId(), false, true, true},
        {"focus with error", LineEdit::focusErrorStateId(), false, true, true},
        {"normal", LineEdit::normalStateId(), false, false, false},
        {"error", LineEdit::errorStateId(), false, false, false},
        {"read-only", LineEdit::readonlyStateId(), true, false, true},
        {"read-only with focus", LineEdit::focusStateId(), true, false, true},
    };
    // One renderer serves all rows, so both the read-only flag and the state are set every time.
    // The two rows with the focus state differ only in that flag, which shows that read-only hides
    // the caret but keeps the selection.
    for (Case const& c : cases) {
        renderer->setReadonly(c.readonly);
        renderer->setState(State(c.state, VisualState::normal));
        QImage const image = paint();
        // Adding 10 for read-only gives the two rows that share the focus state different picture
        // names.
        test_support::keepPicture(image, QStringLiteral("renderer_%1").arg(c.state + 10 * c.readonly));
        EXPECT_EQ(!columnsOf(image, caretRed).isEmpty(), c.caret) << c.what;
        // The selection is drawn over the empty space above the glyphs too, so its grey shows by itself.
        int const x = advance(QStringLiteral("a")) + 1;
        // The sample lies just inside the "b", the first selected character, and away from the
        // caret at position 4. Equal red and blue with some alpha means grey; the red caret and
        // the blue text both fail that test.
        QColor const top = image.pixelColor(x, 2);
        EXPECT_EQ(top.alpha() > 0 && top.red() == top.blue(), c.selection) << c.what;
    }
}

TEST_F(TextRendererTest, StateColoursAndPlaceholderColours)
{
    ui::common::ColorTable text;
    text.setStateColors(LineEdit::normalStateId(), QColor(10, 0, 0));
    text.setStateColors(LineEdit::focusStateId(), QColor(0, 0, 250));
    ui::common::ColorTable placeholder(QColor(0, 250, 0));
    renderer->setTextColors(text);
    renderer->setPlaceholderTextColors(placeholder);
    EXPECT_EQ(renderer->textColors().normal(LineEdit::focusStateId()), QColor(0, 0, 250));
    show(QStringLiteral("MMM"), 0);
    cursor.setPosition(3);

    auto const hasColour = [this](QImage const& image, QColor const& color) {
        return !columnsOf(image, color).isEmpty();
    };
    renderer->setState(State(LineEdit::normalStateId(), VisualState::normal));
    EXPECT_TRUE(hasColour(paint(), QColor(10, 0, 0)));
    renderer->setState(State(LineEdit::focusStateId(), VisualState::normal));
    EXPECT_TRUE(hasColour(paint(), QColor(0, 0, 250)));
    // The state is still focus here, so green instead of (0, 0, 250) shows that the placeholder
    // table has replaced the text table.
    renderer->setPlaceholderRender(true);
    EXPECT_TRUE(hasColour(paint(), QColor(0, 250, 0)));
}

TEST_F(TextRendererTest, DefaultTablesGreyTheTextOfDisabledStates)
{
    TextCursor ownCursor;
    TextSelector ownSelector;
    // A separate renderer is needed because SetUp has already replaced the text colours of the
    // shared one. The loop relies on the state ids running without gaps from normal to readonly.
    auto* const plain = new TextRenderer(host.get(), &ownCursor, &ownSelector);
    for (int id = LineEdit::normalStateId(); id <= LineEdit::readonlyStateId(); ++id) {
        EXPECT_EQ(plain->textColors().color(State(id, VisualState::hover)), QColor(QStringLiteral("#667A83")));
        EXPECT_EQ(plain->textColors().color(State(id, VisualState::disabled)), QColor(QStringLiteral("#B1C1C7")));
    }
    delete plain;
}

// The caret's alpha in a picture: its first column at the text's top.
int caretAlpha(QImage const& image)
{
    return image.pixelColor(0, image.height() / 2).alpha();
}

TEST_F(TextRendererTest, CaretBlinksWhileFocusedAndStopsOutsideFocus)
{
    show(QStringLiteral("abc"), 0);
    renderer->setState(State(LineEdit::focusStateId(), VisualState::normal));
    // Sample times are relative to this moment and rise from row to row, since the clock is
    // stepped forward.
    qint64 const start = m_now;
    struct Sample
    {
        int at;
        int alpha;
    } const samples[] = {
        {50, 255},                // holding still
        {100, 255},               // still the hold
        {300, 255 - 255 * 3 / 5}, // the fade has run 300 ms of 500
        {500, 0},                 // end of the first half
        {550, 0},                 // the second half holds too
        {1000, 255},              // back in full
        {1250, 255 - 255 / 2},
    };
    for (Sample const& s : samples) {
        stepAt(start + s.at);
        // The tolerance of 2 absorbs rounding in the fade and in the conversion from premultiplied
        // alpha.
        EXPECT_NEAR(caretAlpha(paint()), s.alpha, 2) << s.at << " ms";
    }

    renderer->setState(State(LineEdit::normalStateId(), VisualState::normal));
    EXPECT_EQ(caretAlpha(paint()), 0) << "no caret outside focus";
    stepAt(start + 5000);
    renderer->setState(State(LineEdit::focusStateId(), VisualState::normal));
    EXPECT_EQ(caretAlpha(paint()), 255) << "back in focus the caret starts full";
}

// Does not use the fixture, so no stepped clock drives the blink. The colour comparison includes
// alpha, so the caret must be fully opaque.
TEST(TextRendererWithoutTimerTest, FocusShowsASteadyCaret)
{
    LineEdit host;
    TextCursor cursor;
    TextSelector selector;
    auto* const renderer = new TextRenderer(&host, &cursor, &selector);
    renderer->resize(50, 20);
    renderer->setCursorColor(caretRed);
    renderer->setState(State(LineEdit::focusStateId(), VisualState::normal));
    QImage image(renderer->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    renderer->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixelColor(0, 10), caretRed);
    // The selector and cursor are declared after the host and are destroyed before it, so the
    // renderer that points at them is deleted first.
    delete renderer;
}

} // namespace
