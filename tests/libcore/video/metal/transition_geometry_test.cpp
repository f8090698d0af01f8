// The arithmetic of the Vulkan transitions without a device: the scissor rectangles of the wipes and splits and
// the matrices of the flows and popups, checked by where they put the canvas's pixels and corners.

#include "libcore/video/metal/transitions/transition_geometry.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <QRect>

#include <cmath>
#include <string>

namespace metal_transition_geometry_test {
namespace {

using core::video::metal::TransformMatrix;
namespace geometry = core::video::metal::transition_geometry;

testing::AssertionResult samePoint(QPointF const& actual, QPointF const& expected)
{
    if (std::abs(actual.x() - expected.x()) > 1e-5 || std::abs(actual.y() - expected.y()) > 1e-5)
        return testing::AssertionFailure() << "(" << actual.x() << ", " << actual.y() << ") instead of ("
                                           << expected.x() << ", " << expected.y() << ")";
    return testing::AssertionSuccess();
}

struct ScissorCase
{
    char const* what;
    QSize canvas;
    float progress;
    bool horizontal;
    QRect outgoing; // pass 1
    QRect incoming; // pass 2
};

TEST(MetalTransitionGeometry, WipeScissors)
{
    ScissorCase const cases[] = {
        // The incoming picture in columns 0 to 319, the outgoing one in 320 to 1279.
        {"horizontal quarter", {1280, 720}, 0.25f, true, QRect(320, 0, 960, 720), QRect(0, 0, 320, 720)},
        {"vertical quarter", {1280, 720}, 0.25f, false, QRect(0, 180, 1280, 540), QRect(0, 0, 1280, 180)},
        {"start", {64, 32}, 0.0f, true, QRect(0, 0, 64, 32), QRect(0, 0, 0, 32)},
        {"end", {64, 32}, 1.0f, false, QRect(0, 32, 64, 0), QRect(0, 0, 64, 32)},
        // The outgoing share is truncated, so the incoming picture gets the odd column.
        {"odd width", {101, 10}, 0.5f, true, QRect(51, 0, 50, 10), QRect(0, 0, 51, 10)},
    };
    for (ScissorCase const& c : cases) {
        EXPECT_EQ(geometry::wipeScissor(c.canvas, c.progress, 1, c.horizontal), c.outgoing) << c.what;
        EXPECT_EQ(geometry::wipeScissor(c.canvas, c.progress, 2, c.horizontal), c.incoming) << c.what;
    }
}

TEST(MetalTransitionGeometry, SplitScissors)
{
    struct SplitCase
    {
        char const* what;
        QSize canvas;
        float progress;
        bool horizontal;
        bool outwards;
        QRect band;
    };
    SplitCase const cases[] = {
        // Rows 180 to 539.
        {"out vertical half", {1280, 720}, 0.5f, false, true, QRect(0, 180, 1280, 360)},
        {"out horizontal half", {1280, 720}, 0.5f, true, true, QRect(320, 0, 640, 720)},
        {"in horizontal quarter", {1280, 720}, 0.25f, true, false, QRect(160, 0, 960, 720)},
        {"in vertical three quarters", {128, 720}, 0.75f, false, false, QRect(0, 270, 128, 180)},
        {"out start", {64, 32}, 0.0f, true, true, QRect(32, 0, 0, 32)},
        {"in end", {64, 32}, 1.0f, false, false, QRect(0, 16, 64, 0)},
        // The band's width is truncated, its offset rounded down.
        {"odd width", {101, 10}, 0.5f, true, true, QRect(25, 0, 50, 10)},
    };
    for (SplitCase const& c : cases) {
        EXPECT_EQ(geometry::splitScissor(c.canvas, c.progress, 1, c.horizontal, c.outwards),
                  QRect(QPoint(0, 0), c.canvas))
            << c.what;
        EXPECT_EQ(geometry::splitScissor(c.canvas, c.progress, 2, c.horizontal, c.outwards), c.band) << c.what;
    }
}

TEST(MetalTransitionGeometry, FlowMatrices)
{
    struct FlowCase
    {
        float progress;
        int pass;
        bool horizontal;
        float scale;
        float tx;
        float ty;
    };
    FlowCase const cases[] = {
        {0.0f, 1, true, 1.0f, 0.0f, 0.0f},     {0.0f, 2, true, 1.0f, 2.0f, 0.0f},
        // 60 % at the half, the outgoing picture centred on the left edge, the incoming one on the right edge.
        {0.5f, 1, true, 0.6f, -1.0f, 0.0f},    {0.5f, 2, true, 0.6f, 1.0f, 0.0f},
        {1.0f, 1, true, 1.0f, -2.0f, 0.0f},    {1.0f, 2, true, 1.0f, 0.0f, 0.0f},
        // y up: the outgoing picture leaves upwards, the incoming one comes up from below.
        {0.25f, 1, false, 0.7f, 0.0f, 0.5f},   {0.25f, 2, false, 0.7f, 0.0f, -1.5f},
        {0.75f, 2, false, 0.7f, 0.0f, -0.5f},
    };
    for (FlowCase const& c : cases) {
        TransformMatrix const m = geometry::flowMatrix(c.progress, c.pass, c.horizontal);
        std::string const what = "p " + std::to_string(c.progress) + " pass " + std::to_string(c.pass) +
                                 (c.horizontal ? " horizontal" : " vertical");
        EXPECT_FLOAT_EQ(m.columns[0][0], c.scale) << what;
        EXPECT_FLOAT_EQ(m.columns[1][1], c.scale) << what;
        EXPECT_NEAR(m.columns[2][0], c.tx, 1e-6) << what;
        EXPECT_NEAR(m.columns[2][1], c.ty, 1e-6) << what;
        // The third column is the translation with 1 in its third lane; the fourth lanes stay zero.
        EXPECT_EQ(m.columns[2][2], 1.0f) << what;
        EXPECT_EQ(m.columns[0][1], 0.0f) << what;
        EXPECT_EQ(m.columns[1][0], 0.0f) << what;
        EXPECT_EQ(m.columns[0][3] + m.columns[1][3] + m.columns[2][3], 0.0f) << what;
    }
}

TEST(MetalTransitionGeometry, PopupEase)
{
    EXPECT_EQ(geometry::popupEase(0.0f), 0.0f);
    // cos(3.14) is not -1: the incoming picture ends at 0.9999994 of its size.
    EXPECT_NEAR(geometry::popupEase(1.0f), 0.9999994f, 1e-7);
    EXPECT_LT(geometry::popupEase(1.0f), 1.0f);
    EXPECT_NEAR(geometry::popupEase(0.5f), 0.4996018f, 1e-6);
    // With pi this would be 0.1464466.
    EXPECT_NEAR(geometry::popupEase(0.25f), 0.1463059f, 1e-6);
}

TEST(MetalTransitionGeometry, PopupsGrowOutOfTheirCornerAndShrinkIntoTheOpposite)
{
    struct PopupCase
    {
        int type;
        QPointF named; // clip space, y up
    };
    PopupCase const cases[] = {
        {7, {-1, 1}}, {8, {1, 1}}, {9, {-1, -1}}, {10, {1, -1}}, {11, {0, 0}},
    };
    for (PopupCase const& c : cases) {
        QPointF const opposite = -c.named;
        for (float const p : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
            std::string const what = "type " + std::to_string(c.type) + " at " + std::to_string(p);
            TransformMatrix const out = geometry::popupMatrix(p, 1, c.type);
            TransformMatrix const in = geometry::popupMatrix(p, 2, c.type);
            float const e = geometry::popupEase(p);
            EXPECT_FLOAT_EQ(out.columns[0][0], 1.0f - e) << what;
            EXPECT_FLOAT_EQ(in.columns[0][0], e) << what;
            // The named corner of the incoming picture and the opposite one of the outgoing picture stay put.
            EXPECT_TRUE(samePoint(in.map(c.named), c.named)) << what;
            EXPECT_TRUE(samePoint(out.map(opposite), opposite)) << what;
        }
    }
    // At the end the incoming picture is centred, a hair short of full size.
    TransformMatrix const end = geometry::popupMatrix(1.0f, 2, 10);
    EXPECT_NEAR(end.columns[0][0], 0.9999994f, 1e-7);
    EXPECT_NEAR(end.columns[2][0], 0.0f, 1e-6);
    EXPECT_NEAR(end.columns[2][1], 0.0f, 1e-6);
    // At the start the outgoing picture is whole and unmoved.
    TransformMatrix const start = geometry::popupMatrix(0.0f, 1, 10);
    EXPECT_EQ(start.columns[0][0], 1.0f);
    EXPECT_EQ(start.columns[2][0], 0.0f);
    EXPECT_EQ(start.columns[2][1], 0.0f);
}

} // namespace
} // namespace metal_transition_geometry_test
