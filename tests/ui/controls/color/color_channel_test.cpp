/*
 * Checks the colour channel slider, as hue and as alpha, and the small colour box by sending them
 * mouse events and looking at pixels of their rendered pictures. Most channel tests give the
 * widget a fixed width first, because the expected values follow from the distance of x from the
 * track's ends. Signal spies record what the widgets report, so a test can compare the reported
 * colours with the one the widget holds afterwards. Each test builds its own widgets and shares
 * nothing but the constant and the small helpers.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/color/mouse.h"
#include "ui/controls/color/color_box.h"
#include "ui/controls/color/color_channel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

VZ_USE_TEST_MAIN(color_widgets);

namespace {

using test_support::moveHeld;
using test_support::press;
using test_support::release;
using ui::controls::ColorBox;
using ui::controls::ColorChannel;
using ui::controls::ColorChannelType;

// 212 wide: the usable track runs from x 6 to x 206, 200 pixels, so x 106 is the middle.
constexpr int channelWidth = 212;

// One emission of colorChanged; intermediate is true for a change reported in the middle of a
// drag.
struct Change
{
    QColor colour;
    bool intermediate;
};

// Unpacks the recorded emissions in the order they were sent. The spy keeps arguments as variants,
// so position 0 must hold the colour and position 1 the flag.
std::vector<Change> changes(QSignalSpy const& spy)
{
    std::vector<Change> list;
    for (auto const& arguments : spy)
        list.push_back({arguments.at(0).value<QColor>(), arguments.at(1).toBool()});
    return list;
}

QImage painted(QWidget& widget)
{
    return test_support::widgetPicture(widget);
}

TEST(ColorChannel, StartsOpaqueBlackAndTakesColoursSilently)
{
    ColorChannel channel(ColorChannelType::Alpha);
    EXPECT_EQ(channel.currentColor(), QColor(Qt::black));
    EXPECT_EQ(channel.height(), 12);
    EXPECT_EQ(channel.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(channel.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    // The spy is attached before the setter runs, so an emission from setCurrentColor would be
    // counted. Only user input is expected to emit.
    QSignalSpy spy(&channel, &ColorChannel::colorChanged);
    channel.setCurrentColor(QColor(10, 20, 30, 128));
    EXPECT_EQ(channel.currentColor(), QColor(10, 20, 30, 128));
    // An alpha of 128 reads back as 128 / 255, about 0.502, and not as exactly one half.
    EXPECT_NEAR(channel.currentValue(), 128 / 255.0, 1e-9);
    EXPECT_EQ(spy.count(), 0);
}

TEST(ColorChannel, HueValueIsUnknownWithoutFullSaturationAndValue)
{
    ColorChannel channel(ColorChannelType::Hue);
    struct Case
    {
        QColor colour;
        double value;
    } const cases[] = {
        {QColor::fromHsvF(0.5, 1.0, 1.0), 0.5},
        {QColor::fromHsvF(0.25, 1.0, 1.0, 0.3), 0.25},
        {QColor::fromHsvF(0.5, 0.9, 1.0), -1.0},
        {QColor::fromHsvF(0.5, 1.0, 0.9), -1.0},
        {QColor(Qt::white), -1.0},
        {QColor(Qt::black), -1.0},
    };
    // One channel goes through all the cases, so a value left over from the case before would
    // show: after 0.25 the next colour must give -1. The alpha of 0.3 in the second case has no
    // influence on the hue.
    for (auto const& c : cases) {
        channel.setCurrentColor(c.colour);
        EXPECT_NEAR(channel.currentValue(), c.value, 1e-4) << c.colour.name(QColor::HexArgb).toStdString();
    }
}

// Where a press lands on the track: the six pixels at each end are clamped to the ends.
TEST(ColorChannel, PressPositionGivesTheChannelValue)
{
    // The value is (x - 6) / 200, held between 0 and 1: x 56 gives 50 / 200 = 0.25, x 205 gives
    // 0.995, and both -20 and 400 end at a limit.
    struct Case
    {
        double x;
        double value;
    } const cases[] = {{-20, 0.0},   {0, 0.0},     {6, 0.0},   {56, 0.25}, {106, 0.5},
                       {106.4, 0.5}, {205, 0.995}, {206, 1.0}, {212, 1.0}, {400, 1.0}};
    for (auto const& c : cases) {
        // New channels for each x, so that no result depends on the press before it.
        ColorChannel alpha(ColorChannelType::Alpha);
        alpha.resize(channelWidth, 12);
        alpha.setCurrentColor(QColor(40, 80, 120));
        press(alpha, QPointF(c.x, 6));
        // One step of an 8-bit alpha is allowed as error, about 0.004. That also covers x 106.4,
        // which would be 0.502 if the fraction counted.
        EXPECT_NEAR(alpha.currentColor().alphaF(), c.value, 1.0 / 255) << c.x;
        // QColor::rgb() leaves the real alpha out, so this compares red, green and blue alone.
        EXPECT_EQ(alpha.currentColor().rgb(), QColor(40, 80, 120).rgb()) << "alpha only";

        ColorChannel hue(ColorChannelType::Hue);
        hue.resize(channelWidth, 12);
        press(hue, QPointF(c.x, 6));
        // Hue 1 is red again, as hue 0.
        EXPECT_NEAR(hue.currentColor().hsvHueF(), c.value, 1e-3) << c.x;
        // The tolerance here is finer than for alpha: x 106.4 taken exactly would give 0.502 and
        // miss 0.5 by 0.002. The case passes only if the position is reduced to whole pixels on
        // the way.
        EXPECT_NEAR(hue.currentValue(), c.value, 1e-3) << c.x;
    }
}

TEST(ColorChannel, FirstPressOnHueMakesTheColourFullKeepingItsAlpha)
{
    ColorChannel hue(ColorChannelType::Hue);
    hue.resize(channelWidth, 12);
    // A grey has saturation 0 and so no usable hue; the alpha of 100 is there to be found again
    // after the press.
    hue.setCurrentColor(QColor(128, 128, 128, 100));
    ASSERT_EQ(hue.currentValue(), -1.0);

    QSignalSpy spy(&hue, &ColorChannel::colorChanged);
    press(hue, QPointF(106, 6));
    QColor const colour = hue.currentColor();
    EXPECT_NEAR(colour.hsvHueF(), 0.5, 1e-3);
    // The grey's own saturation and value are replaced, not kept. Otherwise the result would still
    // be grey and the chosen hue could not be seen.
    EXPECT_EQ(colour.hsvSaturationF(), 1.0);
    EXPECT_EQ(colour.valueF(), 1.0);
    EXPECT_EQ(colour.alpha(), 100);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
}

// A drag reports the press as final, every move as intermediate (also beyond the end, where nothing changes any
// more) and the release as final with the colour of the last move.
TEST(ColorChannel, DraggingReportsIntermediateChangesBetweenTwoFinalOnes)
{
    for (auto type : {ColorChannelType::Hue, ColorChannelType::Alpha}) {
        ColorChannel channel(type);
        channel.resize(channelWidth, 12);
        QSignalSpy spy(&channel, &ColorChannel::colorChanged);

        press(channel, QPointF(56, 6));
        moveHeld(channel, QPointF(106, 8));
        // Both x 300 and x 320 clamp to 1.0, and y 30 lies below the 12-pixel widget. The second
        // of these moves changes no value but must still be reported.
        moveHeld(channel, QPointF(300, 30));
        moveHeld(channel, QPointF(320, 30));
        release(channel, QPointF(320, 30));

        auto const list = changes(spy);
        // One press, three moves and one release make five. This has to stop the test on failure,
        // since the loop below uses the list's size to index two arrays of five.
        ASSERT_EQ(list.size(), 5u);
        bool const flags[] = {false, true, true, true, false};
        double const values[] = {0.25, 0.5, 1.0, 1.0, 1.0};
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].intermediate, flags[i]) << i;
            double const value = type == ColorChannelType::Hue ? list[i].colour.hsvHueF() : list[i].colour.alphaF();
            EXPECT_NEAR(value, values[i], 1.0 / 255) << i;
        }
        EXPECT_EQ(list[4].colour, channel.currentColor());
        EXPECT_FALSE(channel.hasMouseTracking()) << "tracking ends with the release";
    }
}

TEST(ColorChannel, TracksThePointerOnlyBetweenLeftPressAndRelease)
{
    ColorChannel channel(ColorChannelType::Alpha);
    channel.resize(channelWidth, 12);
    QSignalSpy spy(&channel, &ColorChannel::colorChanged);

    press(channel, QPointF(106, 6), Qt::RightButton);
    release(channel, QPointF(106, 6), Qt::RightButton);
    EXPECT_EQ(spy.count(), 0) << "other buttons are ignored";
    EXPECT_FALSE(channel.hasMouseTracking());
    // A press at x 106 that counted would have set the alpha to about half, so 255 shows that the
    // starting colour is untouched.
    EXPECT_EQ(channel.currentColor().alpha(), 255);

    press(channel, QPointF(106, 6));
    EXPECT_TRUE(channel.hasMouseTracking());
    release(channel, QPointF(106, 6));
    EXPECT_FALSE(channel.hasMouseTracking());
}

// The handle is a white ring 5 pixels out from its centre; a hue without full saturation and value has none.
TEST(ColorChannel, PaintsTheHandleOnlyForAKnownValue)
{
    ColorChannel hue(ColorChannelType::Hue);
    hue.resize(channelWidth, 12);
    hue.setCurrentColor(QColor::fromHsvF(0.5, 1.0, 1.0));
    QImage const withHandle = painted(hue);
    test_support::keepPicture(withHandle, QStringLiteral("hue_channel_cyan"));
    // Hue 0.5 puts the handle's centre at 6 + 0.5 * 200 = 106, so the ring crosses the middle row
    // at x 111.
    QColor const ring = withHandle.pixelColor(106 + 5, 6);
    EXPECT_GT(ring.lightness(), 230) << ring.name().toStdString();

    // Half saturation makes the value unknown, so the same pixel must now show the bare strip.
    hue.setCurrentColor(QColor::fromHsvF(0.5, 0.5, 1.0));
    QImage const without = painted(hue);
    test_support::keepPicture(without, QStringLiteral("hue_channel_no_handle"));
    QColor const strip = without.pixelColor(106 + 5, 6);
    EXPECT_LT(strip.lightness(), 200) << strip.name().toStdString();
    EXPECT_GT(strip.hsvSaturation(), 200) << "the vivid strip shows through";

    ColorChannel alpha(ColorChannelType::Alpha);
    alpha.resize(channelWidth, 12);
    // Alpha 0 is a known value, unlike an unknown hue, so the handle is drawn, with its centre at
    // x 6.
    alpha.setCurrentColor(QColor(255, 0, 0, 0));
    QImage const atStart = painted(alpha);
    test_support::keepPicture(atStart, QStringLiteral("alpha_channel_clear"));
    EXPECT_GT(atStart.pixelColor(6 + 5, 6).lightness(), 230);
}

TEST(ColorChannel, DisabledHueShowsThePaleStrip)
{
    ColorChannel hue(ColorChannelType::Hue);
    hue.resize(channelWidth, 12);
    // Grey has no known hue, so no handle can cover the sampled pixel.
    hue.setCurrentColor(QColor(Qt::gray));
    QColor const vivid = painted(hue).pixelColor(60, 6);
    hue.setEnabled(false);
    QImage const disabled = painted(hue);
    test_support::keepPicture(disabled, QStringLiteral("hue_channel_disabled"));
    QColor const pale = disabled.pixelColor(60, 6);
    EXPECT_GT(vivid.hslSaturation(), 200) << vivid.name().toStdString();
    EXPECT_LT(pale.hslSaturation(), 80) << pale.name().toStdString();
    // Disabling may wash the strip out but must not shift it: the same place keeps its hue within
    // 10 degrees.
    EXPECT_NEAR(pale.hslHue(), vivid.hslHue(), 10);
}

// The alpha track runs from the colour fully clear over the checkerboard to the colour fully opaque.
TEST(ColorChannel, AlphaTrackFadesTheColourIn)
{
    ColorChannel alpha(ColorChannelType::Alpha);
    alpha.resize(channelWidth, 12);
    alpha.setCurrentColor(QColor(0, 0, 255, 255));
    alpha.setEnabled(true);
    QImage const image = painted(alpha);
    test_support::keepPicture(image, QStringLiteral("alpha_channel_blue"));
    // At x 30 the opacity is 24 / 200 = 12 %, so most of the checkerboard's red remains; at x 180
    // it is 87 %, leaving about 33 of 255. The handle of the opaque colour sits at x 206, away
    // from both samples.
    QColor const left = image.pixelColor(30, 3);
    QColor const right = image.pixelColor(180, 3);
    EXPECT_GT(left.blue(), 200);
    EXPECT_GT(left.red(), 150) << "mostly the white checkerboard: " << left.name().toStdString();
    EXPECT_LT(right.red(), 60) << right.name().toStdString();
    EXPECT_GT(right.blue(), 200);
}

TEST(ColorBox, ClicksOnAReleaseOfAnyButtonOverIt)
{
    ColorBox box;
    box.resize(24, 16);
    QSignalSpy clicked(&box, &ColorBox::clicked);
    for (auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        press(box, QPointF(10, 8), button);
        release(box, QPointF(10, 8), button);
    }
    EXPECT_EQ(clicked.count(), 3);

    press(box, QPointF(10, 8));
    // x 60 is beyond the box's width of 24, so the release falls outside and the count stays at 3.
    release(box, QPointF(60, 8));
    EXPECT_EQ(clicked.count(), 3) << "a press dragged off the box is no click";
}

TEST(ColorBox, ShowsTheColourFramedAndTranslucencyOverTheCheckerboard)
{
    ColorBox box;
    box.resize(24, 16);
    EXPECT_FALSE(box.color().isValid());

    box.setColor(QColor(0, 0, 255));
    QImage const opaque = painted(box);
    test_support::keepPicture(opaque, QStringLiteral("color_box_blue"));
    EXPECT_EQ(opaque.pixelColor(12, 8), QColor(0, 0, 255));
    // The one-pixel frame lies on the box's edge at x and y 1, so antialiasing shares it with the fill.
    QColor const frame = opaque.pixelColor(12, 1);
    // The blue fill has no red or green, so half coverage leaves half of the frame's own: 0xCF is
    // 207, which gives about 103.
    EXPECT_NEAR(frame.red(), 0xCF / 2, 12) << frame.name().toStdString();
    EXPECT_NEAR(frame.green(), 0xD2 / 2, 12) << frame.name().toStdString();

    // With alpha 0 the blue must vanish completely, which is why the pattern's colours are
    // compared exactly below.
    box.setColor(QColor(0, 0, 255, 0));
    QImage const clear = painted(box);
    test_support::keepPicture(clear, QStringLiteral("color_box_clear"));
    // Cell (1, 0) of the pattern is white, cell (0, 0) grey.
    EXPECT_EQ(clear.pixelColor(8, 3), QColor(QStringLiteral("#FFFFFF")));
    EXPECT_EQ(clear.pixelColor(3, 3), QColor(QStringLiteral("#EDEDED")));
}

} // namespace
