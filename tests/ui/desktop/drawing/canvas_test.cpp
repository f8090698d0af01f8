/*
 * Drives a Canvas with mouse and key events and compares the model's content from rendered(), the
 * widget's own picture and the state of an open TextEditor. The CanvasTest cases share the
 * fixture, while CanvasAlone owns its objects so that it can destroy settings, model and canvas at
 * chosen moments. A text passes through the editor's Typing and Placing stages and is added to the
 * model by a queued step after the editor has finished, so the tests run events before they look
 * for it there.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/canvas_fixture.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "ui/common/types/dpi.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTextEdit>

#include <algorithm>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::TextEditor;
using ui::desktop::drawing::Tool;

// The margins leave room for smoothing and blending. Alpha is not looked at, so a faint pixel
// counts too if its colour is blue.
bool isBlue(QColor const& c)
{
    return c.blue() > 200 && c.red() < 60 && c.green() < 60;
}

TEST_F(CanvasTest, APenDragShowsWhereItWasDrawnAndLandsAtTheViewportsPlace)
{
    tools.setColor(QColor(0, 0, 255));
    tools.setWeight(6);
    useTool(Tool::Pen);
    // The viewport's corner is added to positions in the widget: (80, 10) on the canvas becomes
    // (2000, 10) in the model, which is column 80 of a picture that starts at x = 1920.
    canvas->setDrawViewport(QPoint(1920, 0));
    drag(QPoint(10, 10), QPoint(150, 10));

    // The model holds it in desktop coordinates ...
    QImage const inModel = rendered(model, QRect(1920, 0, 200, 150));
    EXPECT_TRUE(isBlue(inModel.pixelColor(80, 10)));
    EXPECT_EQ(rendered(model, QRect(0, 0, 200, 150)).pixelColor(80, 10).alpha(), 0);
    // ... and the canvas shows it under the pointer's path, nowhere else.
    QImage const picture = shown();
    EXPECT_TRUE(isBlue(picture.pixelColor(10, 10)));
    EXPECT_TRUE(isBlue(picture.pixelColor(150, 10)));
    EXPECT_FALSE(isBlue(picture.pixelColor(80, 40)));
    auto blueArea = [](QImage const& image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isBlue(image.pixelColor(x, y)))
                    area |= QRect(x, y, 1, 1);
        return area;
    };
    // Equal bounds show that model and canvas agree to the pixel along the whole stroke, its width
    // and its ends included, which the few samples above cannot show.
    EXPECT_EQ(blueArea(picture), blueArea(inModel));
}

TEST_F(CanvasTest, OtherButtonsAndTheArrowDrawNothing)
{
    struct Case
    {
        char const* name;
        Tool tool;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
    };
    // New tool settings hold a stamp without pictures, so the last case needs no preparation.
    Case const cases[] = {
        {"right button", Tool::Pen, Qt::RightButton, Qt::NoModifier},
        {"right button with Shift", Tool::Pen, Qt::RightButton, Qt::ShiftModifier},
        {"arrow", Tool::Arrow, Qt::LeftButton, Qt::NoModifier},
        {"arrow with Shift", Tool::Arrow, Qt::LeftButton, Qt::ShiftModifier},
        {"stamp without pictures", Tool::Stamp, Qt::LeftButton, Qt::ShiftModifier},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        useTool(c.tool);
        press(QPoint(20, 20), c.button, c.modifiers);
        // The left button is reported as held in the right-button cases too. A canvas that looked
        // at the held buttons alone would start drawing here, although no left press began a
        // stroke.
        move(QPoint(60, 30), Qt::MouseButtons(c.button) | Qt::LeftButton, c.modifiers);
        move(QPoint(90, 80), Qt::MouseButtons(c.button) | Qt::LeftButton, c.modifiers);
        release(QPoint(90, 80), c.button);
        EXPECT_TRUE(model.isEmpty());
        EXPECT_FALSE(model.hasUndo());
    }
}

TEST_F(CanvasTest, ShiftDrawsStraightLinesThatOneUndoTakesBack)
{
    tools.setColor(QColor(0, 0, 255));
    tools.setWeight(4);
    useTool(Tool::Pen);
    struct Case
    {
        char const* name;
        QPoint to;
        QPoint onLine;  // a point of the straight line
        QPoint offLine; // where the free path would have gone
    };
    // The larger distance from the press at (20, 20) picks the axis. Going to (150, 60) is 130
    // across and 40 down, so the line stays at y = 20; going to (60, 130) is 40 across and 110
    // down, so it stays at x = 20. The free path to (150, 60) would pass near (120, 50), which
    // therefore has to stay clear.
    Case const cases[] = {
        {"farther across", QPoint(150, 60), QPoint(120, 20), QPoint(120, 50)},
        {"farther down", QPoint(60, 130), QPoint(20, 110), QPoint(55, 110)},
        {"equal distances give a horizontal line", QPoint(120, 120), QPoint(110, 20), QPoint(110, 110)},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the content and history of the case before, so that the single undo below can be
        // matched against an empty picture.
        model.reset();
        drag(QPoint(20, 20), c.to, Qt::ShiftModifier);
        QImage const image = rendered(model, QRect(0, 0, 200, 150));
        EXPECT_TRUE(isBlue(image.pixelColor(c.onLine)));
        EXPECT_FALSE(isBlue(image.pixelColor(c.offLine)));
        model.undo();
        EXPECT_EQ(opaquePixels(rendered(model, QRect(0, 0, 200, 150))), 0) << "one undo takes the whole line";
        EXPECT_FALSE(model.hasUndo());
    }
}

TEST_F(CanvasTest, TheCursorTurnsIntoARingAtWeightTen)
{
    useTool(Tool::Pen);
    // Just under the limit, to show that the change comes at 10 itself and not at a rounded
    // weight: 9.99 would round to 10.
    tools.setWeight(9.99);
    settle();
    EXPECT_EQ(canvas->cursor().pixmap().size(), QSize(20, 20)) << "the brush picture";
    EXPECT_EQ(canvas->cursor().hotSpot(), QPoint(10, 10));
    tools.setWeight(10.0);
    settle();
    EXPECT_EQ(canvas->cursor().pixmap().size(), QSize(10, 10));
    // A fraction makes the ring larger, not smaller: 15.2 gives a side of 16. The hot spot is half
    // the side, which keeps the ring centred on the pointer.
    tools.setWeight(15.2);
    settle();
    EXPECT_EQ(canvas->cursor().pixmap().size(), QSize(16, 16));
    EXPECT_EQ(canvas->cursor().hotSpot(), QPoint(8, 8));
    useTool(Tool::Arrow);
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CanvasTest, ABackgroundOfAlphaZeroIsNotPainted)
{
    tools.setColor(QColor(0, 0, 255));
    useTool(Tool::Pen);
    drag(QPoint(10, 10), QPoint(50, 10));
    auto ground = [&](QColor const& color) {
        canvas->setBackgroundColor(color);
        QImage image(canvas->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background and child widgets that
        // QWidget::render() draws by default, so what lands in the transparent image is the
        // canvas's own painting.
        canvas->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    EXPECT_EQ(ground(QColor(255, 255, 255, 0)).pixelColor(100, 100).alpha(), 0);
    // Alpha 1 is the smallest that differs from zero. So little of the grey survives
    // premultiplying that its colour could not be compared reliably, hence the look at the alpha
    // alone.
    QImage const grey = ground(QColor(128, 128, 128, 1));
    EXPECT_EQ(grey.pixelColor(100, 100).alpha(), 1);
    EXPECT_TRUE(isBlue(grey.pixelColor(30, 10))) << "the ground lies under the drawing";
}

TEST_F(CanvasTest, TheTextToolOpensTypesPlacesAndCommits)
{
    tools.setColor(QColor(0, 0, 255));
    useTool(Tool::Text);
    press(QPoint(30, 40));
    release(QPoint(30, 40));
    TextEditor* const open = editor();
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->stage(), TextEditor::Stage::Typing);
    EXPECT_TRUE(open->textField()->isEnabled());
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor) << "the default arrow while an editor is open";
    QTest::keyClicks(open->textField(), QStringLiteral("Hi"));
    EXPECT_EQ(open->textField()->toPlainText(), QStringLiteral("Hi"));

    // With an editor open, the first press on the canvas moves it from Typing to Placing and the
    // second commits the text. Neither press moves the text: the bounds below are measured from
    // (30, 40), where the editor was opened, and not from (150, 120).
    press(QPoint(150, 120));
    EXPECT_EQ(open->stage(), TextEditor::Stage::Placing);
    EXPECT_TRUE(model.isEmpty());
    press(QPoint(150, 120));
    settle();
    EXPECT_EQ(editor(), nullptr) << "the editor is gone once its text is in the drawing";
    EXPECT_FALSE(model.isEmpty());
    QImage const image = rendered(model, QRect(0, 0, 200, 150));
    QRect written;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0)
                written |= QRect(x, y, 1, 1);
    EXPECT_GE(written.left(), 30);
    EXPECT_GE(written.top(), 40);
    EXPECT_LT(written.right(), 80);

    // Another tool chosen while typing adds the text at once.
    press(QPoint(100, 20));
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor()->textField(), QStringLiteral("More"));
    // The tool change arrives through the event queue and finishes the editor from there, which
    // queues further work in turn. The extra settle() gives that work its own round.
    useTool(Tool::Pen);
    settle();
    EXPECT_EQ(editor(), nullptr);
    model.undo();
    model.undo();
    EXPECT_FALSE(model.hasUndo()) << "two texts were added";

    // An entry finished empty adds nothing.
    useTool(Tool::Text);
    press(QPoint(60, 60));
    // Ends the entry without a press or a tool change. The undos above emptied the history, so a
    // step found afterwards could only come from this entry.
    canvas->flush();
    settle();
    EXPECT_EQ(editor(), nullptr);
    EXPECT_FALSE(model.hasUndo());
}

TEST_F(CanvasTest, TheEditorGrowsWithItsTextAndFollowsItsSettings)
{
    using ui::common::types::DPIX;
    useTool(Tool::Text);
    press(QPoint(30, 40));
    TextEditor* const open = editor();
    ASSERT_NE(open, nullptr);
    settle();
    // An empty field keeps 30 by 30 inside insets of 5.
    EXPECT_EQ(open->size(), QSize(40, 40));
    // The editor's corner lies 9 pixels left of and above the pressed point, 5 of them its inset:
    // a press at (30, 40) puts it at (21, 31).
    EXPECT_EQ(open->pos(), QPoint(30 - 4 - 5, 40 - 4 - 5));

    QTest::keyClicks(open->textField(), QStringLiteral("A rather long line of text"));
    settle();
    // Kept as the measure for the rest of the test: a second, shorter line may change the height
    // but not this width.
    QSize const oneLine = open->size();
    EXPECT_GT(oneLine.width(), 100);
    QTest::keyClick(open->textField(), Qt::Key_Return);
    QTest::keyClicks(open->textField(), QStringLiteral("x"));
    settle();
    EXPECT_EQ(open->width(), oneLine.width()) << "no wrapping";
    EXPECT_GT(open->height(), oneLine.height());

    QFont larger = tools.font();
    // Works because the font is sized in pixels; QFont::pixelSize() gives -1 for one sized in
    // points.
    larger.setPixelSize(larger.pixelSize() * 2);
    tools.setFont(larger);
    tools.setColor(QColor(0, 200, 0));
    settle();
    // Doubling the font size about doubles the text's width, but the insets stay as they are and
    // glyph widths are rounded, so half as much again is asked for and not twice.
    EXPECT_GT(open->width(), oneLine.width() * 3 / 2);
    EXPECT_EQ(open->textField()->palette().color(QPalette::Text), QColor(0, 200, 0));
}

TEST_F(CanvasTest, AnEditorDraggedWhilePlacingCommitsAtTheMovedPoint)
{
    useTool(Tool::Text);
    press(QPoint(30, 40));
    TextEditor* const open = editor();
    ASSERT_NE(open, nullptr);
    QTest::keyClicks(open->textField(), QStringLiteral("Moved"));
    open->setStage(TextEditor::Stage::Placing);
    QSignalSpy finished(open, &TextEditor::finished);

    // These events go to the editor itself, in its own coordinates. From (2, 2) to (32, 22) is 30
    // right and 20 down, which takes the text from (30, 40) to the (60, 60) expected below.
    send(QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton, Qt::LeftButton, {}, open);
    send(QEvent::MouseMove, QPoint(32, 22), Qt::NoButton, Qt::LeftButton, {}, open);
    send(QEvent::MouseButtonRelease, QPoint(32, 22), Qt::LeftButton, Qt::NoButton, {}, open);
    // The signal is emitted inside finish(), since the spy is read with no events run in between.
    // None may run before the double-click below either: a deferred deletion would leave the
    // pointer dangling.
    open->finish();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toPoint(), QPoint(60, 60));
    EXPECT_EQ(finished.at(0).at(1).toString(), QStringLiteral("Moved"));

    // A double-click while placing opens the text for editing again, all of it selected.
    send(QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton, Qt::LeftButton, {}, open);
    EXPECT_EQ(open->stage(), TextEditor::Stage::Typing);
    EXPECT_EQ(open->textField()->textCursor().selectedText(), QStringLiteral("Moved"));
}

// Long strokes and long texts: each step is handled and repainted without a stall, and the drawing keeps a bounded
// number of shapes however much is drawn.
TEST_F(CanvasTest, LongStrokesManyStrokesAndAHugePasteDoNotStall)
{
    // Held against the slowest single step and not the total, because one long pause would vanish
    // in the average of 10,000 quick steps.
    constexpr qint64 stallMs = 500;
    tools.setColor(QColor(0, 0, 255));
    tools.setWeight(3);
    useTool(Tool::Pen);
    qint64 slowest = 0;
    QElapsedTimer clock;
    press(QPoint(0, 0));
    for (int i = 1; i <= 10000; ++i) {
        clock.start();
        // Sweeps across the canvas and starts again 3 pixels lower after 200 moves: i = 450 gives
        // (50, 6). At i = 10,000 the height has wrapped from 150 back to 0, so the whole path
        // stays inside the canvas.
        move(QPoint(i % 200, (i / 200) * 3 % 150));
        // The repaint of what the move changed.
        QApplication::processEvents();
        slowest = std::max(slowest, clock.elapsed());
    }
    release(QPoint(0, 0));
    EXPECT_LT(slowest, stallMs) << "slowest move of a 10,000-point stroke";

    slowest = 0;
    for (int i = 0; i < 10000; ++i) {
        clock.start();
        // The modulos keep both ends on the canvas: the farthest end is (199, 149), its last
        // pixel.
        drag(QPoint(i % 190, i % 140), QPoint(i % 190 + 10, i % 140 + 10));
        slowest = std::max(slowest, clock.elapsed());
    }
    EXPECT_LT(slowest, stallMs) << "slowest of 10,000 strokes";
    // Far more strokes were drawn than the model keeps as shapes, so the count is the limit. The
    // helper's own cap of 10,000 lies well above it and does not decide the result.
    EXPECT_EQ(undoSteps(), ui::desktop::drawing::Painter::maxShapes);

    useTool(Tool::Text);
    press(QPoint(20, 20));
    ASSERT_NE(editor(), nullptr);
    QString huge;
    huge.reserve(1 << 20);
    while (huge.size() < (1 << 20))
        huge += QStringLiteral("paste of a long text ");
    QApplication::clipboard()->setText(huge);
    // Covers the paste as well as the events that resize the editor after it, since settle() runs
    // before the clock is read.
    clock.start();
    editor()->textField()->paste();
    settle();
    EXPECT_LT(clock.elapsed(), stallMs) << "the paste and the editor's new size";
    EXPECT_EQ(editor()->textField()->toPlainText(), huge.left(TextEditor::maxTextLength)) << "cut at the bound";
    clock.start();
    // One press to place and one to commit. Events must run before the repaint, or the text would
    // still be waiting to be added and its drawing would not be timed.
    press(QPoint(100, 100));
    press(QPoint(100, 100));
    settle();
    // Paints before it returns, unlike update(), so the drawing of the long text falls inside the
    // measured time.
    canvas->repaint();
    EXPECT_LT(clock.elapsed(), stallMs) << "the text committed and shown";
    EXPECT_EQ(editor(), nullptr);
}

} // namespace drawing_test

namespace drawing_test {

// The tool settings and the model belong to the manager; when either goes first, the canvas and an open editor
// stop using it and nothing crashes.
TEST(CanvasAlone, OutlivesItsToolSettingsAndModelMidStrokeAndMidText)
{
    // Held by pointer so that each can be destroyed while the canvas still refers to it.
    auto tools = std::make_unique<ui::desktop::drawing::ToolSettings>();
    auto model = std::make_unique<ui::desktop::drawing::Painter>();
    ui::desktop::drawing::Canvas canvas;
    canvas.setToolSettings(tools.get());
    canvas.setPainter(model.get());
    canvas.resize(100, 100);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    auto send = [&](QEvent::Type type, QPoint const& at, Qt::MouseButtons held) {
        // As Qt delivers it, a move names no button of its own and reports just the held ones.
        QMouseEvent event(type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    };

    tools->setTool(Tool::Text);
    QApplication::processEvents();
    send(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    ASSERT_NE(canvas.findChild<TextEditor*>(), nullptr);
    // The settings go while an editor made from them is open. Running events afterwards lets
    // whatever was queued for them arrive with the settings gone, and flush() then has to finish
    // the editor without them.
    tools.reset();
    QApplication::processEvents();
    canvas.flush();
    QApplication::processEvents();
    // Nobody called setToolSettings(nullptr): the canvas drops its pointer by itself when the
    // settings are destroyed.
    EXPECT_EQ(canvas.toolSettings(), nullptr);

    auto fresh = std::make_unique<ui::desktop::drawing::ToolSettings>();
    fresh->setTool(Tool::Pen);
    canvas.setToolSettings(fresh.get());
    send(QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(50, 50), Qt::LeftButton);
    // Goes between two moves of one stroke. The move, release, repaint, undo and flush that follow
    // each meet a canvas without a model and have to do nothing.
    model.reset();
    send(QEvent::MouseMove, QPoint(60, 60), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(60, 60), Qt::NoButton);
    canvas.repaint();
    canvas.undo();
    canvas.flush();
    EXPECT_EQ(canvas.painter(), nullptr);

    // A canvas taken away while its finished text waits to be added, as when drawing stops mid-text.
    ui::desktop::drawing::Painter kept;
    auto leaving = std::make_unique<ui::desktop::drawing::Canvas>();
    leaving->setToolSettings(fresh.get());
    leaving->setPainter(&kept);
    fresh->setTool(Tool::Text);
    QApplication::processEvents();
    // This canvas is not shown. An event sent straight to a widget does not need a window on the
    // screen, so the click still opens an editor.
    QMouseEvent click(QEvent::MouseButtonPress, QPoint(5, 5), QPoint(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(leaving.get(), &click);
    ASSERT_NE(leaving->findChild<TextEditor*>(), nullptr);
    QTest::keyClicks(leaving->findChild<TextEditor*>()->textField(), QStringLiteral("gone"));
    // No events may run between flush() and reset(). Otherwise the text would reach the model
    // while the canvas still exists, and the case would not be met.
    leaving->flush();
    leaving.reset();
    // Delivers what the destroyed canvas left in the queue; a text added by mistake would turn up
    // in the model here.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isEmpty()) << "the text of a canvas that went is not added";
}

} // namespace drawing_test

namespace drawing_test {

// The text stays where and as it was typed when it goes into the drawing: on one line, at the same pixels.
TEST_F(CanvasTest, CommittedTextLiesWhereTheEditorShowedIt)
{
    tools.setColor(QColor(0, 0, 0));
    useTool(Tool::Text);
    // Makes room for the presses at x = 250, which lie well away from the text and beyond the
    // fixture's width of 200.
    canvas->resize(300, 150);
    settle();
    press(QPoint(40, 50));
    ASSERT_NE(editor(), nullptr);
    QTest::keyClicks(editor()->textField(), QStringLiteral("Text here"));
    press(QPoint(250, 130));
    ASSERT_EQ(editor()->stage(), TextEditor::Stage::Placing);
    auto inkOf = [](QImage const& image) {
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                QColor const c = image.pixelColor(x, y);
                // Counts nearly opaque, nearly black pixels. Pale smoothed edges are left out, so
                // the bounds follow the solid parts of the letters.
                if (c.alpha() > 200 && c.red() < 80 && c.green() < 80 && c.blue() < 80)
                    ink |= QRect(x, y, 1, 1);
            }
        return ink;
    };
    // Taken while the editor still shows the text and nothing is committed. Comparing the bounds
    // is enough to find a shift, which moves an edge, or a line that wrapped, which makes the area
    // taller.
    QRect const typed = inkOf(shown());
    press(QPoint(250, 130));
    settle();
    ASSERT_EQ(editor(), nullptr);
    QRect const drawn = inkOf(shown());
    EXPECT_FALSE(typed.isEmpty());
    EXPECT_EQ(drawn, typed);
}

} // namespace drawing_test
