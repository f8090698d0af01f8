/*
 * Paints the progress bar into an image and compares single pixels with the theme's two colours,
 * the track and the fill. One test runs a table of progress values, including ones out of range,
 * through setProgress() and paint(). The other steps the animation clock by hand and checks that
 * the sweep keeps running.
 */
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/color_table.h"
#include "ui/dialogs/dependencies/progress_bar.h"

#include <cmath>
#include <limits>

VZ_USE_TEST_MAIN(interface_application);

namespace progress_bar_test {

using namespace dialog_kit;
using ui::dialogs::dependencies::ProgressBar;

// A bar 200 by 10 pixels, its contents 198 wide after the margins of one point on each side.
QImage paint(ProgressBar& bar)
{
    bar.resize(200, 10);
    QImage image(bar.size(), QImage::Format_ARGB32);
    // Pixels the bar leaves unpainted stay at alpha 0, and near() then refuses them whatever their
    // colour.
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Allows a difference of 8 in each channel: 100 against 108 matches, 100 against 109 does not.
// Only the alpha of the first colour is checked, so the painted pixel has to be passed first.
bool near(QColor const& a, QColor const& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
           std::abs(a.blue() - b.blue()) <= 8 && a.alpha() > 200;
}

class PillProgressBar : public DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        auto const theme = application->themeManager()->currentTheme();
        track = theme->second().disabled(0);
        fill = theme->accent().normal(0);
        ASSERT_NE(track.name(), fill.name()) << "the two must be told apart";
    }

    QColor track;
    QColor fill;
};

TEST_F(PillProgressBar, TheFillFollowsTheProgressAndTheTrackGoesAtTheEnd)
{
    struct Case
    {
        char const* name;
        double progress;
        // What progress() must return: the value held within 0 to 1, with not-a-number read as 0.
        double shown;
        bool fillAtLeft;   // the left cap at x 5, y 5
        bool fillAtMiddle; // x 80
        bool trackAtRight; // x 194
    } const cases[] = {
        {"0: the track and the fill's left cap", 0.0, 0.0, true, false, true},
        {"0.5", 0.5, 0.5, true, true, true},
        {"1: the fill alone", 1.0, 1.0, true, true, false},
        {"2.5 is full", 2.5, 1.0, true, true, false},
        {"-1 is empty", -1.0, 0.0, true, false, true},
        {"not a number is empty", std::numeric_limits<double>::quiet_NaN(), 0.0, true, false, true},
        {"a fill shorter than its height and two is its cap alone", 0.055, 0.055, true, false, true},
    };
    // With contents 198 wide starting at x 1, a progress of 0.5 fills 99 pixels and ends near x
    // 100. That covers x 80 but not x 194.
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressBar bar;
        bar.setProgress(c.progress);
        EXPECT_DOUBLE_EQ(bar.progress(), c.shown);
        QImage const image = paint(bar);
        EXPECT_EQ(near(image.pixelColor(5, 5), fill), c.fillAtLeft);
        EXPECT_EQ(near(image.pixelColor(80, 5), fill), c.fillAtMiddle);
        EXPECT_EQ(near(image.pixelColor(80, 5), track), !c.fillAtMiddle);
        EXPECT_EQ(near(image.pixelColor(194, 5), track), c.trackAtRight);
        // Without this, a full bar that painted nothing at its right end would pass as well.
        if (!c.trackAtRight)
            EXPECT_TRUE(near(image.pixelColor(194, 5), fill)) << "the full fill reaches the end";
    }
    // A fill of 10 pixels (its height) is the cap alone: the track shows right beside it.
    ProgressBar shortBar;
    // 0.055 of 198 is 10.89, so the fill ends before x 12 and x 13 is already track.
    shortBar.setProgress(0.055);
    QImage const shortImage = paint(shortBar);
    EXPECT_TRUE(near(shortImage.pixelColor(13, 5), track));
}

// The sweep repeats without end, and a second start keeps a single sweep going.
TEST_F(PillProgressBar, TheSweepRunsOnWithoutEnd)
{
    ProgressBar bar;
    bar.setProgress(0.5);
    EXPECT_FALSE(bar.isAnimating());
    bar.startAnimation();
    bar.startAnimation();
    ASSERT_TRUE(bar.isAnimating());
    for (int lap = 0; lap < 4; ++lap) {
        // Each round moves on by 600 and then 700 ms, so the second check falls after the sweep's
        // restart.
        advance(600);
        QApplication::processEvents();
        EXPECT_TRUE(bar.isAnimating()) << "half way through lap " << lap;
        // The image is dropped; the call only runs the painting code in the middle of a sweep.
        paint(bar);
        advance(700);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        EXPECT_TRUE(bar.isAnimating()) << "started again after lap " << lap;
    }
}

} // namespace progress_bar_test
