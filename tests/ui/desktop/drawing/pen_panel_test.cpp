/*
 * Drives the pen panel's three parts, the palette, the width control and the opacity control, by
 * synthetic mouse events and watches what they and the panel report. The two sliding controls are
 * fixed at 112 x 12, which makes a pixel worth 0.01 and lets positions be worked out by hand. They
 * differ in timing: the width is reported on release, the opacity at every new value. A colour
 * sent by the panel joins the hue picked in the palette or the dialog with the opacity in force,
 * and a colour set from outside is not echoed.
 */
#include "tests/support/test_main.h"
#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "tests/ui/when_ready.h"
#include "ui/desktop/drawing/panels/palette.h"
#include "ui/desktop/drawing/panels/pen_panel.h"

#include <QColorDialog>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace drawing_test {

using ui::desktop::drawing::Palette;
using ui::desktop::drawing::PenAlpha;
using ui::desktop::drawing::PenPanel;
using ui::desktop::drawing::PenWidth;

// The controls of a panel shown on its own: the swatches (thirteen, then the custom-colour button), the width and
// the opacity.
class PenPanelTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        panel = std::make_unique<PenPanel>();
        showTopLevel(panel.get());
        width = panel->findChild<PenWidth*>();
        alpha = panel->findChild<PenAlpha*>();
        // Both pointers are borrowed from the panel and end with it in TearDown().
        ASSERT_TRUE(width && alpha);
    }
    void TearDown() override
    {
        panel.reset();
        PanelsTest::TearDown();
    }

    // The index follows the order in which findChildren() lists the swatches; at() accepts no
    // index outside the list.
    QWidget* swatch(int index) const { return panel->findChildren<QWidget*>(QStringLiteral("swatch")).at(index); }
    QWidget* customColor() const { return panel->findChild<QWidget*>(QStringLiteral("customColor")); }
    // Relies on the swatches standing in the same order as swatchColors(). The colour must be in
    // that list, because indexOf() gives -1 for any other.
    QWidget* swatchOf(QColor const& color) const { return swatch(Palette::swatchColors().indexOf(color)); }

    std::unique_ptr<PenPanel> panel;
    PenWidth* width = nullptr;
    PenAlpha* alpha = nullptr;
};

TEST_F(PenPanelTest, ThePaletteHoldsThirteenSwatchesAndTheCustomColourButtonInOrder)
{
    QList<QWidget*> const swatches = panel->findChildren<QWidget*>(QStringLiteral("swatch"));
    ASSERT_EQ(swatches.size(), 13);
    ASSERT_NE(customColor(), nullptr);
    // Read the way a person reads the grid: left to right, line by line, the wheel last.
    for (int i = 1; i < swatches.size(); ++i) {
        QPoint const before = swatches[i - 1]->pos();
        QPoint const here = swatches[i]->pos();
        // Both comparisons are strict, so two swatches on the same spot fail as well as two in the
        // wrong order.
        EXPECT_TRUE(here.y() > before.y() || (here.y() == before.y() && here.x() > before.x())) << i;
    }
    QPoint const last = swatches.last()->pos();
    QPoint const wheel = customColor()->pos();
    EXPECT_TRUE(wheel.y() > last.y() || (wheel.y() == last.y() && wheel.x() > last.x()));

    // Listens to the palette itself, so the colour is the bare swatch before the panel adds an
    // opacity.
    QSignalSpy picked(panel->findChild<Palette*>(), &Palette::colorClicked);
    click(swatch(1));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<QColor>(), QColor("#FF9900"));
}

// Width fractions for presses on the width control: the handle's centre runs from h / 2 to w - h / 2.
TEST_F(PenPanelTest, TheWidthControlMapsPressesToFractionsAndReportsOnlyOnRelease)
{
    width->setFixedSize(112, 12); // h / 2 = 6, the span w - h = 100
    // Lets the panel's layout take in the fixed size before positions inside the control are used.
    QApplication::processEvents();
    struct Case
    {
        double x;
        float width;
    };
    // The fraction is (x - 6) / 100 held to 0 to 1: x 31 gives 0.25, x 5.4 would be just below
    // zero and gives 0, x 111 would be 1.05 and gives 1.
    Case const cases[] = {
        {0.0, 0.f}, {5.4, 0.f},                                              // left of the first centre
        {6.0, 0.f}, {56.0, 0.5f}, {31.0, 0.25f}, {106.0, 1.f}, {111.0, 1.f}, // beyond the last centre
    };
    for (Case const& c : cases) {
        width->setWidth(0.77f); // a start that no case gives
        // Made after setWidth(), so a report of the starting value is not counted.
        QSignalSpy changed(width, &PenWidth::changed);
        press(width, QPointF(c.x, 6));
        drag(width, QPointF(c.x, 6));
        EXPECT_EQ(changed.count(), 0) << "nothing while dragging, at " << c.x;
        // The value follows the press at once; it is the signal that waits for the release.
        EXPECT_FLOAT_EQ(width->value(), c.width) << c.x;
        release(width, QPointF(c.x, 6));
        ASSERT_EQ(changed.count(), 1) << c.x;
        EXPECT_FLOAT_EQ(changed.at(0).at(0).toFloat(), c.width) << c.x;
    }

    // Another button moves nothing.
    width->setWidth(0.5f);
    QSignalSpy changed(width, &PenWidth::changed);
    // With the left button these places would give 0.94 and 0.14, both far from the stored 0.5, so
    // any reaction would show.
    press(width, QPointF(100, 6), Qt::RightButton);
    drag(width, QPointF(20, 6), Qt::RightButton);
    release(width, QPointF(20, 6), Qt::RightButton);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FLOAT_EQ(width->value(), 0.5f);
}

TEST_F(PenPanelTest, SetWidthIsIgnoredWhileDraggingAndWhenUnchanged)
{
    width->setFixedSize(112, 12);
    QApplication::processEvents();
    panel->setPenWidth(0.3f);
    QSignalSpy reported(panel.get(), &PenPanel::penWidthChanged);
    panel->setPenWidth(0.3f);
    // Callers may feed the current width again without causing a report.
    EXPECT_EQ(reported.count(), 0) << "the stored fraction again";

    press(width, QPointF(56, 6));
    // Falls between press and release, when the control holds 0.5 from x 56. The 0.9 is dropped,
    // not kept for later: the release reports 0.5 and nothing follows.
    panel->setPenWidth(0.9f);
    EXPECT_FLOAT_EQ(width->value(), 0.5f) << "the user's drag wins";
    release(width, QPointF(56, 6));
    ASSERT_EQ(reported.count(), 1);
    EXPECT_FLOAT_EQ(reported.at(0).at(0).toFloat(), 0.5f);

    panel->setPenWidth(0.9f);
    // With the drag over, the same call is taken, and a width set from code is reported too,
    // unlike a colour given to setColor().
    ASSERT_EQ(reported.count(), 2);
    EXPECT_FLOAT_EQ(reported.at(1).at(0).toFloat(), 0.9f);
}

TEST_F(PenPanelTest, DraggingTheOpacityReportsEveryNewAlphaAtOnce)
{
    alpha->setFixedSize(112, 12); // r = 6: values from x 6 to x 106
    QApplication::processEvents();
    // The panel needs a colour before it can report one; without this line the second spy would
    // stay empty.
    panel->setColor(QColor(0, 102, 255));
    QSignalSpy values(alpha, &PenAlpha::valueChanged);
    QSignalSpy colors(panel.get(), &PenPanel::colorSelected);

    press(alpha, QPointF(106, 6)); // the stored 1.0 again: nothing
    drag(alpha, QPointF(81, 6));
    // The event's 81.4 is rounded to 81, which gives 0.75 again, and an unchanged value is not
    // reported.
    drag(alpha, QPointF(81.4, 6)); // rounds to the same pixel
    drag(alpha, QPointF(56, 6));
    // No move leads to x 31, so the release has to apply its own position to give 0.25.
    release(alpha, QPointF(31, 6));

    // Five events give three reports: the press repeats 1.0 and the third event repeats 0.75.
    ASSERT_EQ(values.count(), 3);
    ASSERT_EQ(colors.count(), 3);
    double const expected[] = {0.75, 0.5, 0.25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(values.at(i).at(0).toDouble(), expected[i], 1e-6);
        QColor const color = colors.at(i).at(0).value<QColor>();
        EXPECT_EQ(color.rgb(), QColor(0, 102, 255).rgb());
        // The colour stores its alpha more coarsely than the control's value, hence a tolerance of
        // one step in 255.
        EXPECT_NEAR(color.alphaF(), expected[i], 1.0 / 255);
    }
    EXPECT_NEAR(panel->color().alphaF(), 0.25, 1.0 / 255);
}

TEST_F(PenPanelTest, TheOpacityEndsAreTheHandlesCentres)
{
    alpha->setFixedSize(112, 12);
    QApplication::processEvents();
    struct Case
    {
        int x;
        double value;
    };
    // The same (x - 6) / 100 as for the width: x 7 gives 0.01 and x 105 gives 0.99, while 0 and
    // 111 lie outside the centres and are held to the ends.
    Case const cases[] = {{0, 0.0}, {6, 0.0}, {7, 0.01}, {105, 0.99}, {106, 1.0}, {111, 1.0}};
    for (Case const& c : cases)
        EXPECT_NEAR(alpha->calculateValue(alpha->rect(), QPoint(c.x, 6)), c.value, 1e-9) << c.x;

    // A control no wider than its height has one place only.
    EXPECT_EQ(alpha->calculateValue(QRect(0, 0, 12, 12), QPoint(6, 6)), 0.0);
}

TEST_F(PenPanelTest, FeedingATranslucentColourMovesTheHandleAndReportsNothing)
{
    QSignalSpy colors(panel.get(), &PenPanel::colorSelected);
    panel->setColor(QColor(255, 0, 0, 128));
    // 128 / 255 is about 0.502, hence the tolerance.
    EXPECT_NEAR(alpha->value(), 0.5, 0.01);
    EXPECT_EQ(alpha->color().rgb(), QColor(Qt::red).rgb());
    // A report here would send the colour straight back to whoever fed it.
    EXPECT_EQ(colors.count(), 0);
}

TEST_F(PenPanelTest, ASwatchGivesItsHueWithTheChosenOpacity)
{
    QColor const black("#000000");
    struct Case
    {
        char const* name;
        double opacity;
        int emittedBySecondClick;
    };
    // A translucent stored colour differs from the opaque swatch, so the same swatch reports again; an opaque one
    // does not.
    Case const cases[] = {{"half", 0.5, 1}, {"opaque", 1.0, 0}};
    for (Case const& c : cases) {
        // Adding 0.5 before the cut to int rounds to the nearest step: 0.5 gives 128, and 1.0
        // gives 255.
        panel->setColor(QColor(255, 0, 0, int(c.opacity * 255 + 0.5)));
        // Puts the handle on the exact fraction. It stands before the spy is made, so the colour
        // report it may cause is not counted.
        alpha->setValue(float(c.opacity));
        QSignalSpy colors(panel.get(), &PenPanel::colorSelected);
        click(swatchOf(black));
        click(swatchOf(black));
        // The first click always turns red into black and reports. The second adds a report in the
        // translucent case, making 2, and none in the opaque one, making 1.
        ASSERT_EQ(colors.count(), 1 + c.emittedBySecondClick) << c.name;
        for (QList<QVariant> const& reported : colors) {
            QColor const color = reported.at(0).value<QColor>();
            EXPECT_EQ(color.rgb(), black.rgb()) << c.name;
            EXPECT_NEAR(color.alphaF(), c.opacity, 1.0 / 255) << c.name;
        }
    }
}

TEST_F(PenPanelTest, TheCustomColourIsTakenLikeASwatchAndACancelledDialogGivesNothing)
{
    panel->setColor(QColor(255, 0, 0, 128));
    QSignalSpy colors(panel.get(), &PenPanel::colorSelected);
    // Finds the dialog among the visible top-level windows, since the panel hands out no pointer
    // to it; null while none is open.
    auto dialogOpen = [] {
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (auto* const dialog = qobject_cast<QColorDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return static_cast<QColorDialog*>(nullptr);
    };
    QString title;
    {
        // Has to be in place before the click, because the dialog is answered while click() has
        // not yet returned.
        test_support::WhenReady const answer([&] { return dialogOpen() != nullptr; },
                                             [&] {
                                                 // The title is read before accept(), while the
                                                 // dialog is still open to be found.
                                                 title = dialogOpen()->windowTitle();
                                                 dialogOpen()->setCurrentColor(QColor(20, 200, 90));
                                                 dialogOpen()->accept();
                                             });
        click(customColor());
        // Fails when no dialog appeared, so the checks below cannot pass or fail for that reason.
        ASSERT_TRUE(answer.ran());
    }
    EXPECT_EQ(title, QStringLiteral("Custom Color"));
    ASSERT_EQ(colors.count(), 1);
    QColor const picked = colors.at(0).at(0).value<QColor>();
    EXPECT_EQ(picked.rgb(), QColor(20, 200, 90).rgb());
    // The dialog was given an opaque colour, yet the report carries the 128 fed at the start: the
    // choice changes the hue and leaves the opacity.
    EXPECT_NEAR(picked.alphaF(), 128 / 255.0, 1.0 / 255);

    {
        test_support::WhenReady const answer([&] { return dialogOpen() != nullptr; },
                                             [&] {
                                                 // A colour is chosen before the rejection, so a
                                                 // panel that read the dialog regardless of its
                                                 // result would be caught.
                                                 dialogOpen()->setCurrentColor(QColor(1, 2, 3));
                                                 dialogOpen()->reject();
                                             });
        click(customColor());
        ASSERT_TRUE(answer.ran());
    }
    // The spy still holds the accepted colour, so 1 means that the cancelled dialog added nothing.
    EXPECT_EQ(colors.count(), 1);
    EXPECT_EQ(panel->color().rgb(), QColor(20, 200, 90).rgb());
}

TEST_F(PenPanelTest, TheOpacityBeforeAnyColourWasFedReportsNoColour)
{
    alpha->setFixedSize(112, 12);
    QApplication::processEvents();
    QSignalSpy colors(panel.get(), &PenPanel::colorSelected);
    press(alpha, QPointF(56, 6));
    release(alpha, QPointF(56, 6));
    // The control itself works without a colour: x 56 gives 0.5. It is the panel that holds the
    // report back.
    EXPECT_NEAR(alpha->value(), 0.5, 1e-6);
    EXPECT_EQ(colors.count(), 0) << "an invalid colour would reach the tool settings";
}

} // namespace drawing_test
