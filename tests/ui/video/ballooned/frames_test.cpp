// Each control of the three balloons, used as a person uses it, leaves the layer with the values that, set on the
// layer directly, give the same composed frame; and the frame differs from the one before the control was used.

#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/ballooned/balloons_fixture.h"

#include <functional>

// Composes a frame twice for each control, once after the control was used on the open balloon and
// once after the same values were set on the layer directly, and requires equal pixels and equal
// values. Each test opens one balloon and passes a table of cases to runCases, which works through
// them on the same balloon and layer. Looks carries the layer's transform, palette, radius and
// opacity through a case. The balloon stays open during the direct part too, so a wrong write-back
// from it also fails the case.
VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using balloons_fixture::Kind;
using balloons_fixture::Looks;

// The start and expect functions edit a Looks, while use works on the widgets. A case therefore
// names just what its control changes, and a control that touches another value fails the
// comparison.
struct FrameCase
{
    // Labels failures and, with spaces turned into underscores, names the kept pictures, so it
    // should be unique and fit for a file name.
    char const* name;
    // Set on the layer directly before the control is used, and again before the direct values.
    std::function<void(Looks&)> start;
    // The control, on the open balloon.
    std::function<void(balloons_fixture::BalloonsTest&, QWidget*)> use;
    // What the control must have set: the start with these changes.
    std::function<void(Looks&)> expect;
};

// For cases that start from a default Looks.
void nothing(Looks&) {}

class BalloonFrames : public balloons_fixture::BalloonsTest
{
protected:
    // Writes all four parts, so nothing an earlier case left in them remains. The setters' results
    // are not looked at here; a value that was not taken shows up when runCases compares looks().
    void apply(Looks const& wanted) const
    {
        layers().setTransform(layerId, wanted.transform);
        layers().setPalette(layerId, wanted.palette);
        layers().setCornerRadius(layerId, wanted.radius);
        layers().setOpacity(layerId, wanted.opacity);
    }

    void runCases(QWidget* balloon, std::vector<FrameCase> const& cases)
    {
        ASSERT_NE(balloon, nullptr) << "the balloon did not open";
        for (FrameCase const& c : cases) {
            SCOPED_TRACE(c.name);
            Looks start;
            c.start(start);
            apply(start);
            QImage const before = settledFrame();
            ASSERT_FALSE(before.isNull()) << "no frame";

            c.use(*this, balloon);
            // Read before waiting for the frame and compared again after it, so a balloon that
            // keeps changing the layer while events run is noticed.
            Looks const used = looks();
            QImage const byBalloon = settledFrame();
            ASSERT_FALSE(byBalloon.isNull()) << "no frame";
            EXPECT_EQ(looks(), used) << "the balloon went on writing";

            // Built from the start and not from what the control left, so a value the control
            // changed by mistake is not copied into the expectation.
            Looks expected = start;
            c.expect(expected);
            // The defaults first take the layer away from the values the control left; without
            // that step the direct frame could match merely because nothing had moved. The start
            // then comes before the expected values, as it did in the control's run.
            apply(Looks());
            apply(start);
            apply(expected);
            QImage const direct = settledFrame();
            ASSERT_FALSE(direct.isNull()) << "no frame";
            EXPECT_EQ(used, expected);
            EXPECT_EQ(looks(), expected) << "the open balloon wrote back another value";
            // The search gives -1 when no pixel differs.
            bool const same = test_support::firstDifferentPixel(byBalloon, direct) == -1;
            EXPECT_TRUE(same) << "largest difference " << test_support::largestChannelDifference(byBalloon, direct);
            // The two frames, for a person to compare.
            if (!same) {
                QString const name = QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
                test_support::keepPicture(byBalloon, QStringLiteral("frame_") + name + QStringLiteral("_balloon"));
                test_support::keepPicture(direct, QStringLiteral("frame_") + name + QStringLiteral("_direct"));
            }
            // Equal frames prove little if the control did nothing. Every case therefore needs a
            // start from which its control visibly changes the picture.
            EXPECT_NE(test_support::firstDifferentPixel(before, byBalloon), -1) << "the control changed nothing";
        }
    }
};

TEST_F(BalloonFrames, TheTransformControlsComposeAsTheLayerValuesDo)
{
    auto* const transform = open<ui::video::ballooned::Transform>(Kind::Transform);
    ASSERT_NE(transform, nullptr);
    // The row of the mode list is also the scaleBehavior value: choosing row 3 must store 3. The
    // helpers here return functions that run later in runCases, so they capture their arguments by
    // value.
    auto const mode = [](int row) {
        return [row](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
            test.chooseRow(balloon->findChild<ui::controls::ComboBox*>(), row);
        };
    };
    auto const button = [](std::size_t index) {
        return [index](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
            auto const buttons = test.flatButtons(balloon);
            // A failed assertion leaves just this lambda. runCases goes on, and the case then also
            // fails because the control changed nothing.
            ASSERT_EQ(buttons.size(), 5u);
            test.click(buttons.at(index));
        };
    };
    // Only the pointer is captured, so the digits must outlive the table, as string literals do.
    // Slider 0 is the corner radius and slider 1 the opacity, both in percent: 30 typed into the
    // first is stored as 0.3.
    auto const typed = [](std::size_t slider, char const* digits) {
        return [slider, digits](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
            test.typeInto(test.fieldOf(test.numberSliders(balloon).at(slider)), QString::fromLatin1(digits));
        };
    };
    // Rotation counts quarter turns and wraps at both ends: counter-clockwise from 0 gives 3,
    // clockwise from 3 gives 0. Choosing fit starts from mode 4 and flipping back starts from a
    // flipped picture, so that there is something to change.
    std::vector<FrameCase> const cases{
        {"fill", nothing, mode(1), [](Looks& l) { l.transform.scaleBehavior = 1; }},
        {"fit by height", nothing, mode(2), [](Looks& l) { l.transform.scaleBehavior = 2; }},
        {"fit by width", [](Looks& l) { l.transform.scaleBehavior = 1; }, mode(3),
         [](Looks& l) { l.transform.scaleBehavior = 3; }},
        {"stretch", nothing, mode(4), [](Looks& l) { l.transform.scaleBehavior = 4; }},
        {"fit", [](Looks& l) { l.transform.scaleBehavior = 4; }, mode(0),
         [](Looks& l) { l.transform.scaleBehavior = 0; }},
        {"corner radius typed", nothing, typed(0, "30"), [](Looks& l) { l.radius = 0.3f; }},
        {"opacity typed", nothing, typed(1, "40"), [](Looks& l) { l.opacity = 40; }},
        {"opacity slider to its start", nothing,
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
             test.clickSliderEnd(test.sliderOf(test.numberSliders(balloon).at(1)), false);
         },
         [](Looks& l) { l.opacity = 0; }},
        {"rotate counter-clockwise from 0", nothing, button(1), [](Looks& l) { l.transform.rotation = 3; }},
        {"rotate clockwise", nothing, button(2), [](Looks& l) { l.transform.rotation = 1; }},
        {"rotate clockwise from 270", [](Looks& l) { l.transform.rotation = 3; }, button(2),
         [](Looks& l) { l.transform.rotation = 0; }},
        {"flip horizontally", nothing, button(3), [](Looks& l) { l.transform.flipHorizontal = true; }},
        {"flip vertically back", [](Looks& l) { l.transform.flipVertical = true; }, button(4),
         [](Looks& l) { l.transform.flipVertical = false; }},
        // The zoom belongs to the zoom balloon and stays.
        {"reset",
         [](Looks& l) {
             // Every value the reset must clear is moved off its default, and so are the scale and
             // the position, which it must leave alone.
             l.transform.rotation = 1;
             l.transform.flipHorizontal = true;
             l.transform.scaleBehavior = 4;
             l.transform.scale = 2.0f;
             l.transform.position = QPointF(0.25, 0.75);
             l.radius = 0.4f;
             l.opacity = 50;
         },
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) { test.click(test.resetOf(balloon)); },
         [](Looks& l) {
             l.transform = core::facade::LayerTransformInfo();
             l.transform.scale = 2.0f;
             l.transform.position = QPointF(0.25, 0.75);
             l.radius = 0.0f;
             l.opacity = 100;
         }},
    };
    runCases(transform, cases);
}

// The typed zoom follows the slider's range, 100 to 400 %: neither the field's own 0 to 100 nor anything outside.
TEST_F(BalloonFrames, TheZoomControlsComposeAsTheLayerValuesDo)
{
    auto* const zoom = open<ui::video::ballooned::Zoom>(Kind::Zoom);
    ASSERT_NE(zoom, nullptr);
    auto const typed = [](char const* digits) {
        return [digits](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
            test.typeInto(test.fieldOf(test.numberSliders(balloon).at(0)), QString::fromLatin1(digits));
        };
    };
    // 250 percent is stored as 2.5. 999 is held to 400 and stored as 4.0; 50 is raised to 100 and
    // stored as 1.0, which is why that case starts from 3.0.
    std::vector<FrameCase> const cases{
        {"typed 250", nothing, typed("250"), [](Looks& l) { l.transform.scale = 2.5f; }},
        {"typed beyond the range", nothing, typed("999"), [](Looks& l) { l.transform.scale = 4.0f; }},
        {"typed below the range", [](Looks& l) { l.transform.scale = 3.0f; }, typed("50"),
         [](Looks& l) { l.transform.scale = 1.0f; }},
        {"slider to its end", nothing,
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
             test.clickSliderEnd(test.sliderOf(test.numberSliders(balloon).at(0)), true);
         },
         [](Looks& l) { l.transform.scale = 4.0f; }},
        // Turns, flips and the fitting belong to the transform balloon and stay.
        {"reset",
         [](Looks& l) {
             l.transform.scale = 3.0f;
             l.transform.position = QPointF(0.2, 0.7);
             l.transform.rotation = 2;
             l.transform.flipVertical = true;
             l.transform.scaleBehavior = 1;
         },
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) { test.click(test.resetOf(balloon)); },
         [](Looks& l) {
             // The position goes back to the middle together with the scale; the other transform
             // values are expected as the start set them.
             l.transform.scale = 1.0f;
             l.transform.position = QPointF(0.5, 0.5);
         }},
    };
    runCases(zoom, cases);
}

TEST_F(BalloonFrames, TheColourControlsComposeAsTheLayerValuesDo)
{
    auto* const palette = open<ui::video::ballooned::Palette>(Kind::Palette);
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(colourSliders(palette).size(), 6u);
    // Rows count from brightness at 0 to blue at 5. The ends of a row stand for -255 on the left
    // and 255 on the right.
    auto const toEnd = [](std::size_t row, bool right) {
        return [row, right](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
            test.clickSliderEnd(test.colourSliders(balloon).at(row), right);
        };
    };
    std::vector<FrameCase> const cases{
        {"brightness", nothing, toEnd(0, false), [](Looks& l) { l.palette.brightness = -255; }},
        {"contrast", nothing, toEnd(1, true), [](Looks& l) { l.palette.contrast = 255; }},
        {"saturation", nothing, toEnd(2, false), [](Looks& l) { l.palette.saturation = -255; }},
        {"red", nothing, toEnd(3, true), [](Looks& l) { l.palette.red = 255; }},
        {"green", nothing, toEnd(4, true), [](Looks& l) { l.palette.green = 255; }},
        {"blue", nothing, toEnd(5, false), [](Looks& l) { l.palette.blue = -255; }},
        // The greyscale flag is no row's: a row's change keeps it.
        {"red of a grey picture", [](Looks& l) { l.palette.greyscale = true; }, toEnd(3, true),
         [](Looks& l) { l.palette.red = 255; }},
        {"double click returns a value to 0", [](Looks& l) { l.palette.green = -200; },
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) {
             // On a row from -255 to 255 a quarter of the width stands for about -127, which is
             // neither the starting -200 nor 0. A slider that merely jumped to the clicked place
             // would therefore fail; only the double click's own effect gives 0.
             QSlider* const slider = test.colourSliders(balloon).at(4);
             test.doubleClick(slider, QPoint(slider->width() / 4, slider->height() / 2));
         },
         [](Looks& l) { l.palette.green = 0; }},
        // The reset clears the greyscale flag too.
        {"reset",
         [](Looks& l) {
             // Two rows and the flag are moved; the expected palette is a whole default one, so no
             // other value may change either.
             l.palette.greyscale = true;
             l.palette.brightness = 60;
             l.palette.blue = -90;
         },
         [](balloons_fixture::BalloonsTest& test, QWidget* balloon) { test.click(test.resetOf(balloon)); },
         [](Looks& l) { l.palette = core::facade::LayerPalette(); }},
    };
    runCases(palette, cases);
}

} // namespace
