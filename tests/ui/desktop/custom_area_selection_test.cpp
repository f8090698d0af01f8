/*
 * Drives the capture-area dialog with real pointer and key events and checks the selection, button
 * box, cursor and result. The main lays out the two displays and puts up a ground and a red window
 * before Qt starts; the last test reaches them through xDisplay and redWindow. The tests hand a
 * step to run(), which runs it inside exec(); the dialog outlives exec(), so selectedArea() can be
 * read again afterwards. Positions given to xdotool are global, while the button box and picture
 * pixels count from the primary's corner at x 640.
 */
#include "tests/support/test_main.h"
#include "tests/support/x_test_display.h"
#include "tests/ui/desktop/custom_area_selection_fixture.h"

#include "libcore/media/desktop/screen_capture.h"

namespace {

using namespace area_selection_test;

// Points at a local of the main below, so it is valid only while the tests run; nothing here owns
// it.
test_x11::Display* xDisplay = nullptr;
std::uint32_t redWindow = 0;

} // namespace

// The monitors are set before Qt connects. Under the red window a ground of one colour covers the whole root, so
// that the dimming shows in the pictures.
VZ_TEST_MAIN(two_displays)
{
    // Declared before the application, so it is destroyed after it and outlives all the tests.
    test_x11::Display x;
    xDisplay = &x;
    // The chain stops at the first failure; without both displays no windows are made and
    // redWindow stays 0.
    bool const monitors =
        x.ok() &&
        x.replaceAutomaticMonitor("VZ-LEFT", kLeftDisplay.x(), kLeftDisplay.y(), kLeftDisplay.width(),
                                  kLeftDisplay.height(), false) &&
        x.setMonitor("VZ-MAIN", kPrimary.x(), kPrimary.y(), kPrimary.width(), kPrimary.height(), true);
    if (monitors) {
        // Created first, so the red window stacks above it and this colour shows once that one is
        // destroyed.
        x.createWindow(0, 0, 1280, 1024, 0x4a7fb5);
        redWindow = x.createWindow(kRedWindow.x(), kRedWindow.y(), kRedWindow.width(), kRedWindow.height(), 0xff0000);
    }
    // Qt opens a connection of its own, and the X server keeps no order between two connections,
    // so these requests must be through first.
    x.sync();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Checked only after googletest is initialised, so that the failure can be reported; the
    // tests' coordinates all rest on this layout, so none of them runs.
    if (!monitors) {
        ADD_FAILURE() << "the X server would not take the two test displays";
        return 1;
    }
    return RUN_ALL_TESTS();
}

namespace {

using test_support::runXdotool;

TEST_F(CustomAreaSelectionTest, CoversThePrimaryDisplayAndStartsWithItsMiddle)
{
    int const result = run([&](CustomAreaSelection& shown) {
        EXPECT_EQ(shown.geometry(), kPrimary);
        EXPECT_EQ(shown.selectedArea(), kStart);
        // For the starting selection, 832 to 1087 across and 716 at the bottom, the box belongs at
        // (832 + 81 - 640, 716 - 65), which is (273, 651).
        EXPECT_EQ(boxCorner(shown), expectedBoxCorner(kStart));
        EXPECT_TRUE(test_support::pressKeys({QStringLiteral("Return")}));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(left);
    EXPECT_EQ(dialog->selectedArea(), kStart);
}

TEST_F(CustomAreaSelectionTest, TheButtonsAndTheKeysAnswer)
{
    struct Case
    {
        char const* what;
        std::function<void(CustomAreaSelection&)> act;
        int result;
    };
    auto clickButton = [](char const* name) {
        // Captures the name by value, because the step runs after clickButton has returned.
        return [name](CustomAreaSelection& shown) {
            auto* const button = shown.findChild<QPushButton*>(QString::fromLatin1(name));
            // A failed assertion leaves only this lambda; run() then rejects the dialog that is
            // still open and sets left.
            ASSERT_NE(button, nullptr);
            QPoint const centre = button->mapToGlobal(button->rect().center());
            EXPECT_TRUE(runXdotool(moveTo(centre) << QStringLiteral("click") << QStringLiteral("1")));
        };
    };
    Case const cases[] = {
        {"Ok", clickButton("Ok"), QDialog::Accepted},
        {"Cancel", clickButton("Cancel"), QDialog::Rejected},
        {"Escape", [](CustomAreaSelection&) { test_support::pressKeys({QStringLiteral("Escape")}); },
         QDialog::Rejected},
        {"Enter", [](CustomAreaSelection&) { test_support::pressKeys({QStringLiteral("KP_Enter")}); },
         QDialog::Accepted},
    };
    for (Case const& c : cases) {
        // run() only ever sets this flag, so it is cleared for each case; otherwise one dialog
        // left open would fail the cases after it too.
        left = false;
        EXPECT_EQ(run(c.act), c.result) << c.what;
        EXPECT_FALSE(left) << c.what << " closes the dialog";
        EXPECT_EQ(dialog->selectedArea(), kStart) << c.what;
    }
}

TEST_F(CustomAreaSelectionTest, DraggingInsideMovesTheWholeSelectionAndTheBoxFollows)
{
    // Takes the left side from 832 to 532, across the primary's edge at 640, while the bottom goes
    // from 716 to 836 and stays on the display.
    QPoint const delta(-300, 120);
    int const result = run([&](CustomAreaSelection& shown) {
        EXPECT_TRUE(runXdotool(drag(kStart.center() + QPoint(0, -40), kStart.center() + QPoint(0, -40) + delta)));
        QRect const moved = kStart.translated(delta);
        EXPECT_EQ(shown.selectedArea(), moved);
        EXPECT_EQ(boxCorner(shown), expectedBoxCorner(moved));
        test_support::pressKeys({QStringLiteral("Return")});
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // Global coordinates: the selection may leave the primary for the display on its left.
    EXPECT_EQ(dialog->selectedArea(), kStart.translated(delta));
}

// Each of the eight regions round the selection is the handle of the side or corner it faces: pressed anywhere
// in it, only that side or corner moves, by the pointer's movement, without jumping to the pointer.
TEST_F(CustomAreaSelectionTest, EachOuterRegionDragsTheSideOrCornerItFaces)
{
    // Neither part is zero, so a handle for one side that also followed the other axis would give
    // a wrong rectangle.
    QPoint const delta(-37, 23);
    struct Case
    {
        char const* region;
        QPoint press;
        Qt::CursorShape cursor;
        std::function<QRect(QRect)> expected;
    };
    QRect const s = kStart;
    // Takes the rectangle by value, so s stays as it is and the corner cases can chain two of
    // these.
    auto const moveLeft = [delta](QRect r) {
        r.setLeft(r.left() + delta.x());
        return r;
    };
    auto const moveRight = [delta](QRect r) {
        r.setRight(r.right() + delta.x());
        return r;
    };
    auto const moveTop = [delta](QRect r) {
        r.setTop(r.top() + delta.y());
        return r;
    };
    auto const moveBottom = [delta](QRect r) {
        r.setBottom(r.bottom() + delta.y());
        return r;
    };
    // The presses lie at different distances from their sides to catch a jump to the pointer:
    // "below right" presses at x 1097 and lets go at 1060, so the right side must go from 1087 to
    // 1050, not to 1060.
    Case const cases[] = {
        {"left", QPoint(s.left() - 100, s.center().y()), Qt::SizeHorCursor, moveLeft},
        {"right", QPoint(s.right() + 60, s.center().y() + 50), Qt::SizeHorCursor, moveRight},
        {"above", QPoint(s.center().x(), s.top() - 200), Qt::SizeVerCursor, moveTop},
        {"below", QPoint(s.center().x() - 70, s.bottom() + 30), Qt::SizeVerCursor, moveBottom},
        {"above left", QPoint(s.left() - 20, s.top() - 20), Qt::SizeFDiagCursor,
         [&](QRect r) { return moveTop(moveLeft(r)); }},
        {"below right", QPoint(s.right() + 10, s.bottom() + 90), Qt::SizeFDiagCursor,
         [&](QRect r) { return moveBottom(moveRight(r)); }},
        {"above right", QPoint(s.right() + 40, s.top() - 5), Qt::SizeBDiagCursor,
         [&](QRect r) { return moveTop(moveRight(r)); }},
        {"below left", QPoint(s.left() - 1, s.bottom()), Qt::SizeBDiagCursor,
         [&](QRect r) { return moveBottom(moveLeft(r)); }},
        // On the edge itself counts as outside.
        {"on the left edge", QPoint(s.left(), s.center().y()), Qt::SizeHorCursor, moveLeft},
    };
    for (Case const& c : cases) {
        int const result = run([&](CustomAreaSelection& shown) {
            EXPECT_TRUE(runXdotool(moveTo(c.press)));
            // Read before any button goes down, so it is the hover cursor that is checked.
            EXPECT_EQ(shown.cursor().shape(), c.cursor) << c.region;
            EXPECT_TRUE(runXdotool(drag(c.press, c.press + delta)));
            EXPECT_EQ(shown.selectedArea(), c.expected(s)) << c.region;
            EXPECT_EQ(boxCorner(shown), expectedBoxCorner(c.expected(s))) << c.region;
            test_support::pressKeys({QStringLiteral("Return")});
        });
        EXPECT_EQ(result, QDialog::Accepted) << c.region;
        EXPECT_EQ(dialog->selectedArea(), c.expected(s)) << c.region;
    }
    // Inside, the pointer is the mover.
    run([&](CustomAreaSelection& shown) {
        EXPECT_TRUE(runXdotool(moveTo(s.center())));
        EXPECT_EQ(shown.cursor().shape(), Qt::SizeAllCursor);
        shown.reject();
    });
}

TEST_F(CustomAreaSelectionTest, ASideDraggedPastItsOppositeCollapsesToOnePixelAndCarriesItAlong)
{
    QRect const s = kStart;
    struct Case
    {
        char const* side;
        QPoint press;
        QPoint to;
        QRect expected;
    };
    // The dragged side moves by the pointer's travel even past its opposite. For "right past left"
    // the pointer goes from 1097 to 792, that is -305, and the right side from 1087 to 782; the
    // left side, at 832, is carried to 782 as well. QRect counts both edges, so the width is 1.
    Case const cases[] = {
        // The right side pressed 10 px beyond it and let go 50 px left of the left side: the left side follows.
        {"right past left", QPoint(s.right() + 10, s.center().y()), QPoint(s.left() - 40, s.center().y()),
         QRect(QPoint(s.left() - 50, s.top()), QPoint(s.left() - 50, s.bottom()))},
        {"left past right", QPoint(s.left() - 5, s.center().y()), QPoint(s.right() + 95, s.center().y()),
         QRect(QPoint(s.right() + 100, s.top()), QPoint(s.right() + 100, s.bottom()))},
        {"bottom past top", QPoint(s.center().x(), s.bottom() + 1), QPoint(s.center().x(), s.top() - 29),
         QRect(QPoint(s.left(), s.top() - 30), QPoint(s.right(), s.top() - 30))},
        {"top past bottom", QPoint(s.center().x(), s.top() - 3), QPoint(s.center().x(), s.bottom() + 17),
         QRect(QPoint(s.left(), s.bottom() + 20), QPoint(s.right(), s.bottom() + 20))},
    };
    for (Case const& c : cases) {
        run([&](CustomAreaSelection& shown) {
            EXPECT_TRUE(runXdotool(drag(c.press, c.to)));
            EXPECT_EQ(shown.selectedArea(), c.expected) << c.side;
            EXPECT_GE(shown.selectedArea().width(), 1) << c.side;
            EXPECT_GE(shown.selectedArea().height(), 1) << c.side;
            shown.reject();
        });
    }
}

TEST_F(CustomAreaSelectionTest, ReturnWaitsForTheDragToEndAndEscapeCancelsIt)
{
    // Lies 20 px outside the right side, so the drag takes that side, and 30 px of travel puts it
    // at 1117.
    QPoint const press(kStart.right() + 20, kStart.center().y());
    int result = run([&](CustomAreaSelection& shown) {
        // Not drag(), which releases the button at its end: here the button must still be down
        // when the key arrives.
        EXPECT_TRUE(runXdotool(moveTo(press)
                               << QStringLiteral("mousedown") << QStringLiteral("1") << moveTo(press + QPoint(30, 0))));
        test_support::pressKeys({QStringLiteral("Return")});
        EXPECT_TRUE(shown.isVisible()) << "Return during a drag does nothing";
        EXPECT_TRUE(runXdotool(QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}));
        test_support::pressKeys({QStringLiteral("Return")});
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_FALSE(left);
    EXPECT_EQ(dialog->selectedArea().right(), kStart.right() + 30);

    // The button is again held when Escape comes, and one press must close the whole dialog, not
    // just end the drag.
    result = run([&](CustomAreaSelection&) {
        EXPECT_TRUE(runXdotool(moveTo(press)
                               << QStringLiteral("mousedown") << QStringLiteral("1") << moveTo(press + QPoint(30, 0))));
        test_support::pressKeys({QStringLiteral("Escape")});
    });
    // The dialog closed with the button still down. The X server keeps that state, so without this
    // release the next test would begin with a pressed button.
    runXdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(left);
}

TEST_F(CustomAreaSelectionTest, ShowsTheDesktopAsItWasWhenOpened)
{
    run([&](CustomAreaSelection& shown) {
        // The red window lies inside the selection, which is not dimmed. It goes while the dialog is open.
        xDisplay->destroy(redWindow);
        // Makes sure the window is gone from the server before the pictures are taken. It is not
        // created again, so a test added after this one cannot count on it.
        xDisplay->sync();
        QTest::qWait(200);
        // grab() has the widget paint itself, so this picture shows what the dialog holds,
        // whatever is on the display.
        QImage const picture = shown.grab().toImage();
        // Both pictures start at the primary's corner, so the window's centre (949, 469) is pixel
        // (309, 469) in them.
        QPoint const inside = kRedWindow.center() - kPrimary.topLeft();
        EXPECT_EQ(picture.pixelColor(inside), QColor(255, 0, 0));
        // What the display shows is the dialog's frozen picture too.
        QImage const screen = core::video::helpers::screenshot(kPrimary, false);
        EXPECT_EQ(screen.pixelColor(inside), QColor(255, 0, 0));
        shown.reject();
    });
    // Leaves time for the closed dialog to go from the display; its frozen picture would still
    // show red here.
    QTest::qWait(200);
    EXPECT_NE(core::video::helpers::screenshot(kPrimary, false).pixelColor(kRedWindow.center() - kPrimary.topLeft()),
              QColor(255, 0, 0))
        << "with the dialog gone, the desktop shows the window has gone";
}

} // namespace
