#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/sliders/pixel_runs.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/tool_weight.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(sliders_widgets_application);

namespace {

using ui::controls::ToolWeight;

std::pair<int, int> toolWeightPaintedRows(QImage const& image, int column)
{
    return test_support::pixelRun(image, Qt::Vertical, column, test_support::paintedPixel);
}

// A picker 200 wide: its track runs from x 4, 194 wide and 12 high; the thumb's centre from 10 to 192.
class ToolWeightTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        picker = std::make_unique<ToolWeight>();
        picker->resize(200, picker->height());
    }

    void TearDown() override
    {
        picker.reset();
        ThemedWidgets::TearDown();
    }

    double thumbCentre()
    {
        auto const [first, last] = test_support::pixelRun(test_support::paintedAlone(*picker), Qt::Horizontal, 10,
                                                          test_support::opaquePixelOf(picker->thumbColor()));
        EXPECT_GE(first, 0) << "the thumb is drawn";
        return (first + last + 1) / 2.0;
    }

    std::unique_ptr<ToolWeight> picker;
};

// The defaults: weight 10 of 3 to 19, so the thumb sits 7/16 along; 20 points high; a wedge thin at the left and as
// high as the track at the right.
TEST_F(ToolWeightTest, DefaultsAndShape)
{
    EXPECT_DOUBLE_EQ(picker->weight(), 10.0);
    double minimum = 0, maximum = 0;
    picker->getRange(&minimum, &maximum);
    EXPECT_DOUBLE_EQ(minimum, 3.0);
    EXPECT_DOUBLE_EQ(maximum, 19.0);
    EXPECT_EQ(picker->height(), 20);
    EXPECT_EQ(picker->minimumWidth(), 18);
    EXPECT_EQ(picker->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_NEAR(thumbCentre(), 10 + 7.0 / 16 * 182, 1.0);

    picker->setWeight(3);
    QImage const image = test_support::paintedAlone(*picker);
    auto height = [&](int column) {
        auto const [first, last] = toolWeightPaintedRows(image, column);
        return first < 0 ? 0 : last - first + 1;
    };
    EXPECT_LT(height(40), height(120));
    EXPECT_LT(height(120), height(180));
    EXPECT_NEAR(height(190), 12, 1) << "the half-disc at the right is as high as the track";
    EXPECT_LE(height(30), 4) << "a point at the left";
    EXPECT_EQ(height(199), 0) << "2 points free at the right";
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*picker, QStringLiteral("tool_weight_minimum"));
}

struct PickCase
{
    int x;
    double weight;
};

class ToolWeightPickTest : public ToolWeightTest, public ::testing::WithParamInterface<PickCase>
{
};

// A press picks where it lands along the thumb's run, bounded to its ends, and reports the weight.
TEST_P(ToolWeightPickTest, PressPicksAlongTheRun)
{
    PickCase const c = GetParam();
    showTopLevel(picker.get());
    QSignalSpy picked(picker.get(), &ToolWeight::weightPicked);
    test_support::moveCursorTo(picker.get(), QPoint(c.x, 10));
    QTest::mousePress(picker.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 10));
    EXPECT_DOUBLE_EQ(picker->weight(), c.weight);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_DOUBLE_EQ(picked.at(0).at(0).toDouble(), c.weight);
    QTest::mouseRelease(picker.get(), Qt::LeftButton, Qt::NoModifier, QPoint(c.x, 10));
}

INSTANTIATE_TEST_SUITE_P(Picks, ToolWeightPickTest,
                         ::testing::Values(PickCase{1, 3.0}, PickCase{10, 3.0}, PickCase{101, 11.0},
                                           PickCase{192, 19.0}, PickCase{199, 19.0}));

// While the thumb is dragged the caller's weight is ignored and moves pick; a pick at the weight already held is
// not reported again. After the release the caller's weight counts again.
TEST_F(ToolWeightTest, DragPicksAndBlocksSetWeight)
{
    showTopLevel(picker.get());
    QSignalSpy picked(picker.get(), &ToolWeight::weightPicked);
    test_support::moveCursorTo(picker.get(), QPoint(10, 10));
    QTest::mousePress(picker.get(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    picker->setWeight(15);
    EXPECT_DOUBLE_EQ(picker->weight(), 3.0);
    test_support::dragTo(picker.get(), QPoint(101, 10));
    EXPECT_DOUBLE_EQ(picker->weight(), 11.0);
    test_support::dragTo(picker.get(), QPoint(101, 12));
    EXPECT_EQ(picked.count(), 2);
    QTest::mouseRelease(picker.get(), Qt::LeftButton, Qt::NoModifier, QPoint(99, 10));

    picker->setWeight(15);
    EXPECT_DOUBLE_EQ(picker->weight(), 15.0);
    QTest::mousePress(picker.get(), Qt::RightButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_DOUBLE_EQ(picker->weight(), 15.0) << "the right button picks nothing";
    EXPECT_EQ(picked.count(), 2);
}

// The weight stays inside the range without a report: a narrower range pulls it in, a range turned round ends on
// its maximum, and a weight beyond the range is bounded.
TEST_F(ToolWeightTest, RangeBoundsTheWeightSilently)
{
    QSignalSpy picked(picker.get(), &ToolWeight::weightPicked);
    picker->setRange(5, 8);
    EXPECT_DOUBLE_EQ(picker->weight(), 8.0);
    picker->setWeight(1);
    EXPECT_DOUBLE_EQ(picker->weight(), 5.0);
    picker->setWeight(100);
    EXPECT_DOUBLE_EQ(picker->weight(), 8.0);
    picker->setRange(12, 4);
    EXPECT_DOUBLE_EQ(picker->weight(), 4.0);
    picker->setRange(6, 6);
    picker->setWeight(6);
    EXPECT_NEAR(thumbCentre(), 10, 1.0) << "an empty range keeps the thumb at the start";
    EXPECT_EQ(picked.count(), 0);
}

// The track fades to its hover colour in 200 ms and back on leaving; colours set by the caller show at once.
TEST_F(ToolWeightTest, HoverFadesTheTrackAndColoursApply)
{
    showTopLevel(picker.get());
    auto trackAt = [&] { return test_support::paintedAlone(*picker).pixelColor(185, 10); };
    QColor const normal = trackAt();
    EXPECT_NEAR(normal.alphaF(), 0.7, 0.02);
    EXPECT_NEAR(normal.red(), 0xD0, 2);

    test_support::moveCursorTo(picker.get(), QPoint(100, 10));
    stepAt(m_now + 100);
    EXPECT_NEAR(trackAt().red(), (0xD0 + 0xB1) / 2, 3) << "half way after 100 ms";
    stepAt(m_now + 100);
    EXPECT_NEAR(trackAt().red(), 0xB1, 2);
    EXPECT_NEAR(trackAt().blue(), 0xC7, 2);
    test_support::moveCursorAway();
    stepAt(m_now + 200);
    EXPECT_NEAR(trackAt().red(), 0xD0, 2);

    picker->setThumbColor(QColor("#FF0000"));
    EXPECT_EQ(picker->thumbColor(), QColor("#FF0000"));
    EXPECT_EQ(test_support::paintedAlone(*picker).pixelColor(static_cast<int>(10 + 7.0 / 16 * 182), 10),
              QColor("#FF0000"));
    picker->setBorderColor(QColor("#000080"));
    picker->setBorderEnabled(true);
    EXPECT_TRUE(picker->isBorderEnabled());
    EXPECT_EQ(picker->borderColor(), QColor("#000080"));
    auto const [top, bottom] = toolWeightPaintedRows(test_support::paintedAlone(*picker), 190);
    QColor const edge = test_support::paintedAlone(*picker).pixelColor(190, top + 1);
    EXPECT_GT(edge.blue(), edge.red()) << "the border line at the track's edge";
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*picker, QStringLiteral("tool_weight_border"));
}

// The thumb is the theme's accent and follows a theme change, until the caller gives it a colour of its own.
TEST_F(ToolWeightTest, ThumbTakesTheThemesAccent)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        themes->load(standardThemePath(which));
        QColor const accent = themes->currentTheme()->accent().normal(0);
        EXPECT_EQ(picker->thumbColor(), accent);
        EXPECT_EQ(test_support::paintedAlone(*picker).pixelColor(qRound(thumbCentre()), 10), accent);
    }
    picker->setThumbColor(QColor("#FF0000"));
    themes->load(standardThemePath(ui::common::theme::StandardTheme::day));
    EXPECT_EQ(picker->thumbColor(), QColor("#FF0000"));
}

// Disabled, the picker keeps its shape but both the thumb and the track stand out less from the window than
// enabled, in both themes; enabled again it is as it was.
TEST_F(ToolWeightTest, DisabledPickerFadesIntoTheWindow)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        SCOPED_TRACE(int(which));
        themes->load(standardThemePath(which));
        QColor const ground = themes->currentTheme()->backgroundMiddle();
        picker->setEnabled(true);
        QPoint const thumb(qRound(thumbCentre()), 10);
        QPoint const track(185, 10);
        QImage const enabled = test_support::overGround(test_support::paintedAlone(*picker), ground);
        picker->setEnabled(false);
        QImage const disabled = test_support::overGround(test_support::paintedAlone(*picker), ground);
        test_support::keepPicture(disabled, QStringLiteral("tool_weight_disabled_%1").arg(int(which)));
        for (QPoint const at : {thumb, track}) {
            double const before = test_support::contrastRatio(enabled.pixelColor(at), ground);
            double const after = test_support::contrastRatio(disabled.pixelColor(at), ground);
            EXPECT_GT(after, 1.0) << "still drawn at " << at.x();
            EXPECT_LT(after, before * 0.95) << "at " << at.x() << ": " << before << " -> " << after;
        }
        EXPECT_EQ(toolWeightPaintedRows(disabled, 185), toolWeightPaintedRows(enabled, 185)) << "the same shape";
        picker->setEnabled(true);
        EXPECT_EQ(test_support::overGround(test_support::paintedAlone(*picker), ground), enabled);
    }
}

} // namespace
