// The frame lists of the rule-made title animations, from the record of a real package: where each entrance
// starts and ends, what the exits do, and the shapes of the bounces, the back-in and the flips.

#include "libcore/video/titles/key_frame_lists.h"

#include "tests/libcore/video/titles/painters/key_frame_fixture.h"

#include <QEasingCurve>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

VZ_USE_TEST_MAIN(gui_application);

using namespace core::video::lower_third;

namespace key_frame_lists_test {

// The classic design sits at x 0.05, bottom 0.9, width 0.45, height 0.1, its title background at opacity 0.9.
constexpr double x0 = 0.05;
constexpr double y0 = 0.9;
constexpr double w = 0.45;
constexpr double h = 0.1;

MetaInfo const& classic()
{
    static MetaInfo const title = key_frame_fixture::designTitle(QStringLiteral("classic"), AnimationType::None);
    return title;
}

double ease(QEasingCurve::Type type, double t)
{
    return QEasingCurve(type).valueForProgress(t);
}

// The four opacities of a frame against the title's own, times factor.
void expectFaded(MetaInfo const& frame, double factor, char const* where)
{
    MetaInfo const& own = classic();
    // Qt keeps alpha in 16 bits.
    double const tolerance = 2.0 / 65535.0;
    EXPECT_NEAR(frame.title.textColor.alphaF(), own.title.textColor.alphaF() * factor, tolerance) << where;
    EXPECT_NEAR(frame.title.backgroundColor.alphaF(), own.title.backgroundColor.alphaF() * factor, tolerance) << where;
    EXPECT_NEAR(frame.subtitle.textColor.alphaF(), own.subtitle.textColor.alphaF() * factor, tolerance) << where;
    EXPECT_NEAR(frame.subtitle.backgroundColor.alphaF(), own.subtitle.backgroundColor.alphaF() * factor, tolerance)
        << where;
    // Only the opacity changes, never the colour itself.
    EXPECT_EQ(frame.title.backgroundColor.rgb(), own.title.backgroundColor.rgb()) << where;
}

void expectRect(RectPosition const& actual, RectPosition const& expected, char const* where)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << where;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << where;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << where;
    // No rule changes the height: the drawing takes it from the width and the picture.
    EXPECT_EQ(actual.height, expected.height) << where;
}

void expectAtRest(KeyFrame const& frame, char const* where)
{
    expectRect(frame.title.rectPosition, classic().rectPosition, where);
    expectFaded(frame.title, 1.0, where);
    EXPECT_NEAR(frame.angle, 0.0, 1e-9) << where;
}

struct TypeRule
{
    AnimationType type;
    int timeMs;
    std::size_t frames;
    RectPosition first; // the first entrance frame
    double firstFade;
    double firstAngle;
    Qt::Axis axis;
    bool ownExit;          // the bounces leave through the far side instead of retracing
    RectPosition lastExit; // where such an exit ends
};

std::string ruleName(testing::TestParamInfo<TypeRule> const& info)
{
    return std::to_string(int(info.param.type));
}

std::vector<TypeRule> typeRules()
{
    double const s = ease(QEasingCurve::OutBack, 1.0 / 59.0);
    return {
        {AnimationType::Crossfade, 1000, 80, {x0, y0, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        {AnimationType::FadeInLeft, 1000, 80, {x0 - w, y0, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        {AnimationType::FadeInRight, 1000, 80, {x0 + w, y0, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        {AnimationType::FadeInDown, 800, 60, {x0, y0 - h, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        {AnimationType::FadeInUp, 800, 60, {x0, y0 + h, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        {AnimationType::FadeInTopLeft, 800, 60, {x0 - w, y0 - h, w, h}, 0.0, 0.0, Qt::ZAxis, false, {}},
        // At 70 % of its size, centred where the title will be, with its bottom edge at the top of the frame.
        {AnimationType::BackInDown, 1200, 100, {x0 + 0.15 * w, 0.0, 0.7 * w, h}, 0.7, 0.0, Qt::ZAxis, false, {}},
        // The empty first frame is left out; the next one is scaled about the title's centre.
        {AnimationType::BounceIn,
         500,
         59,
         {x0 + w / 2 - s * w / 2, y0 - h / 2 + s * h / 2, s * w, h},
         ease(QEasingCurve::InOutCubic, 1.0 / 59.0),
         0.0,
         Qt::ZAxis,
         false,
         {}},
        // Bottom edge at the top of the frame; out until the top edge is at the bottom.
        {AnimationType::BounceDown, 800, 60, {x0, 0.0, w, h}, 1.0, 0.0, Qt::ZAxis, true, {x0, 1.0 + h, w, h}},
        {AnimationType::BounceLeft, 1000, 80, {-w, y0, w, h}, 1.0, 0.0, Qt::ZAxis, true, {1.0, y0, w, h}},
        {AnimationType::BounceRight, 1000, 80, {x0 + 1.0, y0, w, h}, 1.0, 0.0, Qt::ZAxis, true, {-w, y0, w, h}},
        {AnimationType::BounceUp, 800, 60, {x0, y0 + h + 1.0, w, h}, 1.0, 0.0, Qt::ZAxis, true, {x0, -h, w, h}},
        // Edge-on and transparent.
        {AnimationType::FlipInX, 1000, 80, {x0, y0, w, h}, 0.0, 90.0, Qt::XAxis, false, {}},
        {AnimationType::FlipInY, 1000, 80, {x0, y0, w, h}, 0.0, 90.0, Qt::YAxis, false, {}},
    };
}

class KeyFrameListsOfType : public testing::TestWithParam<TypeRule>
{
};

TEST_P(KeyFrameListsOfType, StartsAndEndsWhereItsRuleSays)
{
    TypeRule const& rule = GetParam();
    ASSERT_TRUE(isKeyFrameAnimation(rule.type));
    KeyFrameLists const lists = keyFrameLists(rule.type, classic());
    EXPECT_EQ(lists.animationTimeMs, rule.timeMs);
    ASSERT_EQ(lists.frames.size(), rule.frames);
    ASSERT_EQ(lists.backFrames.size(), rule.frames);

    KeyFrame const& first = lists.frames.front();
    expectRect(first.title.rectPosition, rule.first, "first frame");
    expectFaded(first.title, rule.firstFade, "first frame");
    EXPECT_NEAR(first.angle, rule.firstAngle, 1e-9);
    // Each frame is the title itself, only moved, faded or turned.
    EXPECT_EQ(first.title.id, classic().id);
    EXPECT_EQ(first.title.title.text, classic().title.text);
    EXPECT_EQ(first.title.generalSvgFile.sourceData, classic().generalSvgFile.sourceData);

    expectAtRest(lists.frames.back(), "last entrance frame");
    expectAtRest(lists.backFrames.front(), "first exit frame");
    for (KeyFrame const& frame : lists.frames) {
        EXPECT_EQ(frame.axis, rule.axis);
        EXPECT_GE(frame.timeMs, 0);
        EXPECT_LE(frame.timeMs, rule.timeMs);
    }
    EXPECT_EQ(lists.frames.front().timeMs, rule.type == AnimationType::BounceIn ? int(500.0 / 59.0) : 0);
    EXPECT_EQ(lists.frames.back().timeMs, rule.timeMs);

    if (!rule.ownExit) {
        // The exit retraces the entrance frame by frame.
        KeyFrame const& last = lists.backFrames.back();
        EXPECT_EQ(last.title.rectPosition, first.title.rectPosition);
        EXPECT_EQ(last.title.title.backgroundColor, first.title.title.backgroundColor);
        EXPECT_EQ(last.angle, first.angle);
        return;
    }
    expectRect(lists.backFrames.back().title.rectPosition, rule.lastExit, "last exit frame");
    for (KeyFrame const& frame : lists.backFrames) {
        expectFaded(frame.title, 1.0, "exit frame");
        EXPECT_EQ(frame.angle, 0.0);
        EXPECT_EQ(frame.axis, Qt::ZAxis);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRule, KeyFrameListsOfType, testing::ValuesIn(typeRules()), ruleName);

TEST(KeyFrameLists, FadeInLeftSpreadsEightyFramesOverASecondAndItsExitIsTheirReverse)
{
    KeyFrameLists const lists = keyFrameLists(AnimationType::FadeInLeft, classic());
    ASSERT_EQ(lists.frames.size(), 80u);
    EXPECT_EQ(lists.frames[0].timeMs, 0);
    EXPECT_EQ(lists.frames[1].timeMs, 12);
    EXPECT_EQ(lists.frames[2].timeMs, 25);
    EXPECT_EQ(lists.frames[79].timeMs, 1000);
    double previousX = -1e9;
    for (std::size_t k = 0; k < 80; ++k) {
        KeyFrame const& frame = lists.frames[k];
        // Slides right and brightens in every step, never past its place.
        EXPECT_GT(frame.title.rectPosition.x, previousX) << k;
        EXPECT_LE(frame.title.rectPosition.x, x0 + 1e-12) << k;
        previousX = frame.title.rectPosition.x;
        KeyFrame const& back = lists.backFrames[79 - k];
        EXPECT_EQ(back.title.rectPosition, frame.title.rectPosition) << k;
        EXPECT_EQ(back.title.subtitle.textColor, frame.title.subtitle.textColor) << k;
        EXPECT_EQ(back.timeMs, frame.timeMs) << k;
    }
    // Half-way in time it is about half-way in: InOutCubic is symmetric about the middle.
    double const middle = (lists.frames[39].title.rectPosition.x + lists.frames[40].title.rectPosition.x) / 2;
    EXPECT_NEAR(middle, x0 - w / 2, 1e-9);
}

TEST(KeyFrameLists, BounceInScalesAboutTheTitlesCentre)
{
    KeyFrameLists const lists = keyFrameLists(AnimationType::BounceIn, classic());
    ASSERT_EQ(lists.frames.size(), 59u);
    EXPECT_NEAR(lists.frames[0].title.rectPosition.width, w * ease(QEasingCurve::OutBack, 1.0 / 59.0), 1e-12);
    double widest = 0.0;
    for (KeyFrame const& frame : lists.frames) {
        RectPosition const& r = frame.title.rectPosition;
        double const scale = r.width / w;
        widest = std::max(widest, scale);
        EXPECT_NEAR(r.x + r.width / 2, x0 + w / 2, 1e-12);
        // The drawn height follows the width, so the bottom edge moves with the scale about the same centre.
        EXPECT_NEAR(r.y - scale * h / 2, y0 - h / 2, 1e-12);
    }
    // The overshoot: it grows past its size and settles back.
    EXPECT_GT(widest, 1.05);
    EXPECT_LT(widest, 1.15);
}

TEST(KeyFrameLists, BackInDownDropsAtSeventyPercentThenGrowsToTheTitle)
{
    KeyFrameLists const lists = keyFrameLists(AnimationType::BackInDown, classic());
    ASSERT_EQ(lists.frames.size(), 100u);
    double const dx = 0.15 * w;
    double const dy = 0.15 * h;
    double previousY = -1.0;
    for (std::size_t k = 0; k <= 46; ++k) {
        RectPosition const& r = lists.frames[k].title.rectPosition;
        EXPECT_NEAR(r.width, 0.7 * w, 1e-12) << k;
        EXPECT_NEAR(r.x, x0 + dx, 1e-12) << k;
        EXPECT_GE(r.y, previousY) << k;
        previousY = r.y;
        expectFaded(lists.frames[k].title, 0.7, "drop");
    }
    expectRect(lists.frames[46].title.rectPosition, {x0 + dx, y0 - dy, 0.7 * w, h}, "frame 46");
    EXPECT_EQ(lists.frames[46].timeMs, 1200);
    // The growing phase keeps its own times and the title's centre.
    EXPECT_EQ(lists.frames[47].timeMs, 0);
    for (std::size_t k = 47; k < 100; ++k) {
        RectPosition const& r = lists.frames[k].title.rectPosition;
        EXPECT_NEAR(r.x + r.width / 2, x0 + w / 2, 1e-12) << k;
        EXPECT_NEAR(r.y - (r.width / w) * h / 2, y0 - h / 2, 1e-12) << k;
    }
    expectAtRest(lists.frames[99], "frame 99");
}

TEST(KeyFrameLists, BouncesOvershootTheirPlaceAndTheirExitsFirstStepBack)
{
    struct Bounce
    {
        AnimationType type;
        bool horizontal;
        double direction; // +1 when the title comes in moving towards larger x or y
    };
    for (Bounce const bounce :
         {Bounce{AnimationType::BounceDown, false, +1.0}, Bounce{AnimationType::BounceUp, false, -1.0},
          Bounce{AnimationType::BounceLeft, true, +1.0}, Bounce{AnimationType::BounceRight, true, -1.0}}) {
        SCOPED_TRACE(int(bounce.type));
        KeyFrameLists const lists = keyFrameLists(bounce.type, classic());
        double const place = bounce.horizontal ? x0 : y0;
        auto const along = [&](KeyFrame const& frame) {
            double const value = bounce.horizontal ? frame.title.rectPosition.x : frame.title.rectPosition.y;
            return bounce.direction * (value - place);
        };
        double const start = along(lists.frames.front());
        double past = -1e9;
        for (KeyFrame const& frame : lists.frames)
            past = std::max(past, along(frame));
        // It passes its place by some per cent of the way it came (OutBack's overshoot is 10 %), then settles.
        EXPECT_GT(past, 0.02 * -start);
        EXPECT_LT(past, 0.15 * -start);
        double back = 1e9;
        for (KeyFrame const& frame : lists.backFrames)
            back = std::min(back, along(frame));
        EXPECT_LT(back, 0.0);
        // ...and leaves the way it came in, out of the frame.
        EXPECT_GT(along(lists.backFrames.back()), 0.1);
    }
}

TEST(KeyFrameLists, FlipsTurnFromEdgeOnPastASmallDipToFlat)
{
    for (AnimationType const type : {AnimationType::FlipInX, AnimationType::FlipInY}) {
        KeyFrameLists const lists = keyFrameLists(type, classic());
        double lowest = 90.0;
        for (KeyFrame const& frame : lists.frames) {
            lowest = std::min(lowest, frame.angle);
            // A flip turns in place.
            EXPECT_EQ(frame.title.rectPosition, classic().rectPosition);
        }
        EXPECT_GT(lowest, -9.5);
        EXPECT_LT(lowest, -8.5);
        // The texts and backgrounds are mostly there long before the title lies flat.
        expectFaded(lists.frames[40].title, ease(QEasingCurve::OutQuart, 40.0 / 79.0), "frame 40");
        EXPECT_GT(lists.frames[40].title.title.backgroundColor.alphaF(), 0.8);
    }
}

TEST(KeyFrameLists, TypesWithoutARuleHaveNoFrames)
{
    for (AnimationType const type :
         {AnimationType::None, AnimationType::Custom, static_cast<AnimationType>(99), static_cast<AnimationType>(-1)}) {
        EXPECT_FALSE(isKeyFrameAnimation(type)) << int(type);
        KeyFrameLists const lists = keyFrameLists(type, classic());
        EXPECT_EQ(lists.animationTimeMs, 0) << int(type);
        EXPECT_TRUE(lists.frames.empty()) << int(type);
        EXPECT_TRUE(lists.backFrames.empty()) << int(type);
    }
}

TEST(KeyFrameLists, ATitleWithoutWidthGivesNoBounceInFrames)
{
    // A record can come from anywhere (settings, a package): the frames too narrow to size a drawing are dropped.
    MetaInfo title = classic();
    title.rectPosition.width = 0.0;
    KeyFrameLists const lists = keyFrameLists(AnimationType::BounceIn, title);
    EXPECT_EQ(lists.animationTimeMs, 500);
    EXPECT_TRUE(lists.frames.empty());
    EXPECT_TRUE(lists.backFrames.empty());
}

} // namespace key_frame_lists_test
