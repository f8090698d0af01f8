/*
 * Checks the offset and the guide lines that BorderSnapper gives for a rectangle near the edges or
 * centre lines of the unit frame, which runs from 0 to 1 on both axes, or of other items. Each
 * check hands over the item list and the moving item with setItems, calls snapPosition for the
 * offset, then reads the guides through snapLines. Guides accumulate inside a snapper, so cases
 * that must not affect each other build their own. Two tables drive the geometry and limit tests,
 * and the later tests cover line merging, item identity, null input and the lifetime of the
 * guides.
 */
#include "libcore/video/layout/border_snapper.h"

#include "tests/libcore/video/layout/layout_test_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <utility>
#include <vector>

namespace {

using core::video::layout::BorderSnapper;
using core::video::layout::ILayoutItem;
using core::video::layout::Side;
using core::video::layout::Sides;
using layout_test::makeItem;

using ItemPtr = QSharedPointer<ILayoutItem>;
using Point = std::pair<double, double>;
using Polyline = std::vector<Point>;

// Side::Center stands for both centre lines of the rectangle, so this set gives six moving lines:
// three vertical and three horizontal.
Sides const everySide{Side::Left, Side::Top, Side::Right, Side::Bottom, Side::Center};
// Center also brings in the horizontal centre line. A rectangle tested with this set therefore
// needs its vertical centre away from every horizontal target, or dy and the guides would change
// too.
Sides const verticalSides{Side::Left, Side::Center, Side::Right};

// Guide lines as plain values, in a fixed order: the order of the lines among themselves is not defined.
std::vector<Polyline> plainLines(std::vector<QVector<QPointF>> const& lines)
{
    // Converting to pairs gives the lines a lexicographic order, which std::sort below needs and
    // QPointF lacks. Only the outer vector is sorted; the points inside a line keep the snapper's
    // order, so a test that compares polylines also checks that order.
    std::vector<Polyline> plain;
    for (auto const& line : lines) {
        Polyline points;
        for (auto const& p : line)
            points.emplace_back(p.x(), p.y());
        plain.push_back(std::move(points));
    }
    std::sort(plain.begin(), plain.end());
    return plain;
}

// Most positions below are sums of powers of two, so that every offset and guide point is exact.
struct SnapCase
{
    char const* what;
    // The rectangle before snapping, in frame units; dx and dy are what has to be added to it.
    QRectF rect;
    Sides sides;
    std::vector<QRectF> targets; // the other items, in list order
    double dx;
    double dy;
    // The lines may be listed in any order, but the points of each must run upwards along the
    // line. Points of the moving rectangle are written with both offsets already applied.
    std::vector<Polyline> lines;
};

// Runs one table row on a new snapper with a limit of 0.02 on both axes. Rows have to be laid out
// for that reach: a gap of 0.015625 snaps, a gap of 0.03125 does not.
void runSnapCase(SnapCase const& c)
{
    // Names the row in every failure message, since all rows fail at the same source lines.
    SCOPED_TRACE(c.what);
    std::list<ItemPtr> items;
    for (auto const& target : c.targets)
        items.push_back(makeItem(target));
    // The moving item goes into the list as well, after the targets, so the targets keep the order
    // in which the row gives them. setItems gets the same pointer again to tell it apart.
    ItemPtr const moving = makeItem(c.rect);
    items.push_back(moving);

    BorderSnapper snapper;
    snapper.setItems(items, moving);
    QPointF const offset = snapper.snapPosition(c.rect, 0.02f, 0.02f, c.sides);
    // The coordinates are compared one by one because == on doubles is exact, while QPointF's own
    // == allows a small tolerance.
    EXPECT_EQ(offset.x(), c.dx);
    EXPECT_EQ(offset.y(), c.dy);
    auto expected = c.lines;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(plainLines(snapper.snapLines()), expected);
}

// On each axis the offset is taken from the first pair of lines within the limit, not from the
// nearest pair. Guides are collected for all pairs in reach, including those that did not decide
// the offset.
TEST(BorderSnapper, OffsetComesFromTheFirstPairInReachAndEveryPairGetsGuides)
{
    // Take the row with all three vertical sides: the left edge is at 0.0078125, the centre at
    // 0.501953125 and the right edge at 0.99609375. Their offsets to 0, 0.5 and 1 would be
    // -0.0078125, -0.001953125 and 0.00390625. The left edge is tried first, so -0.0078125 is
    // returned, yet all three guides appear. In guide points, an edge adds its two ends, an item's
    // centre line adds one point, and the frame's centre line adds 0, 0.5 and 1.
    SnapCase const cases[] = {
        {"an item alone, centre near the frame's centre: the centre lands on (0.5, 0.5)",
         QRectF(0.25, 0.25, 0.5078125, 0.5078125),
         everySide,
         {},
         -0.00390625,
         -0.00390625,
         {{{0.5, 0}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 1}}, {{0, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {1, 0.5}}}},
        {"the frame's top-left corner gives two lines, the left edge and the top edge",
         QRectF(0.0078125, 0.015625, 0.25, 0.25),
         everySide,
         {},
         -0.0078125,
         -0.015625,
         {{{0, 0}, {0, 0}, {0, 0.25}, {0, 1}}, {{0, 0}, {0, 0}, {0.25, 0}, {1, 0}}}},
        {"the frame comes before an item, even when the item's line is nearer",
         QRectF(0.015625, 0.375, 0.25, 0.25),
         {Side::Left},
         {QRectF(-0.2265625, 0.5, 0.25, 0.25)},
         -0.015625,
         0,
         {{{0, 0}, {0, 0.375}, {0, 0.625}, {0, 1}},
          {{0.0234375, 0.375}, {0.0234375, 0.5}, {0.0234375, 0.625}, {0.0234375, 0.75}}}},
        {"items in list order: the first item wins over a nearer second one",
         QRectF(0.3125, 0.375, 0.25, 0.25),
         {Side::Left},
         {QRectF(0.078125, 0, 0.25, 0.125), QRectF(0.3046875, 0.75, 0.5, 0.125)},
         0.015625,
         0,
         {{{0.328125, 0}, {0.328125, 0.125}, {0.328125, 0.375}, {0.328125, 0.625}},
          {{0.3046875, 0.375}, {0.3046875, 0.625}, {0.3046875, 0.75}, {0.3046875, 0.875}}}},
        {"the same two items the other way round",
         QRectF(0.3125, 0.375, 0.25, 0.25),
         {Side::Left},
         {QRectF(0.3046875, 0.75, 0.5, 0.125), QRectF(0.078125, 0, 0.25, 0.125)},
         -0.0078125,
         0,
         {{{0.328125, 0}, {0.328125, 0.125}, {0.328125, 0.375}, {0.328125, 0.625}},
          {{0.3046875, 0.375}, {0.3046875, 0.625}, {0.3046875, 0.75}, {0.3046875, 0.875}}}},
        {"moving lines in order left, centre, right: the left edge wins over nearer centre and right",
         QRectF(0.0078125, 0.125, 0.98828125, 0.25),
         verticalSides,
         {},
         -0.0078125,
         0,
         {{{0, 0}, {0, 0.125}, {0, 0.375}, {0, 1}},
          {{0.5, 0}, {0.5, 0.25}, {0.5, 0.5}, {0.5, 1}},
          {{1, 0}, {1, 0.125}, {1, 0.375}, {1, 1}}}},
        {"without the left side the centre wins over the nearer right edge",
         QRectF(0.0078125, 0.125, 0.98828125, 0.25),
         {Side::Center, Side::Right},
         {},
         -0.001953125,
         0,
         {{{0.5, 0}, {0.5, 0.25}, {0.5, 0.5}, {0.5, 1}}, {{1, 0}, {1, 0.125}, {1, 0.375}, {1, 1}}}},
        {"the right edge alone",
         QRectF(0.0078125, 0.125, 0.98828125, 0.25),
         {Side::Right},
         {},
         0.00390625,
         0,
         {{{1, 0}, {1, 0.125}, {1, 0.375}, {1, 1}}}},
        {"target lines in order left, centre, right of a narrow item: its left edge wins over its nearer centre",
         QRectF(0.259765625, 0.375, 0.25, 0.25),
         {Side::Left},
         {QRectF(0.25, 0, 0.015625, 0.125)},
         -0.009765625,
         0,
         {{{0.25, 0}, {0.25, 0.125}, {0.25, 0.375}, {0.25, 0.625}},
          {{0.2578125, 0.0625}, {0.2578125, 0.375}, {0.2578125, 0.625}},
          {{0.265625, 0}, {0.265625, 0.125}, {0.265625, 0.375}, {0.265625, 0.625}}}},
        {"a top edge snaps to an item's horizontal centre line; the guide shows the edge where it lands",
         QRectF(0.625, 0.3828125, 0.25, 0.25),
         {Side::Top},
         {QRectF(0.0625, 0.25, 0.25, 0.25)},
         0,
         -0.0078125,
         {{{0.1875, 0.375}, {0.625, 0.375}, {0.875, 0.375}}}},
        {"the sides that are not asked for do not snap",
         QRectF(0.0078125, 0.0078125, 0.25, 0.25),
         {Side::Right, Side::Bottom},
         {},
         0,
         0,
         {}},
        {"no sides: nothing snaps, even a rectangle lying on the frame",
         QRectF(0, 0, 1, 1),
         {},
         {QRectF(0, 0, 1, 1)},
         0,
         0,
         {}},
    };
    for (auto const& c : cases)
        runSnapCase(c);
}

// A distance equal to the limit does not snap. Both the positions and the limit count as floats
// for this decision, while the returned offset keeps double precision.
TEST(BorderSnapper, LimitIsStrictAndComparedInSinglePrecision)
{
    struct Case
    {
        char const* what;
        QRectF rect;
        Side side;
        // Largest reach along x, used for vertical lines; verticalLimit does the same along y for
        // horizontal lines. The last two rows would swap their results if the two were mixed up.
        float horizontalLimit;
        float verticalLimit;
        double dx;
        double dy;
    };
    // Five view pixels, as the free layouts set the limits when the preview is 1280 x 720.
    float const fivePixelsOf1280 = static_cast<float>(5.0 / 1280);
    // 5.0 / 720 has no exact binary form, unlike 5.0 / 1280, which is 1/256. The row with the edge
    // at exactly this distance stays outside only because the position is rounded to float in the
    // same way as the limit.
    float const fivePixelsOf720 = static_cast<float>(5.0 / 720);
    // For the row at 0.52, the float nearest to 0.52 is about 0.51999998, so the float distance to
    // 0.5 is about 0.01999998 and lies below 0.02f. Subtracting in double and rounding afterwards
    // would give exactly 0.02f, and the strict comparison would then refuse the snap.
    Case const cases[] = {
        {"left edge exactly 0.02 from the frame", QRectF(0.02, 0.375, 0.25, 0.25), Side::Left, 0.02f, 0.02f, 0, 0},
        {"left edge 0.02 beyond the frame", QRectF(-0.02, 0.375, 0.25, 0.25), Side::Left, 0.02f, 0.02f, 0, 0},
        {"left edge just inside 0.02", QRectF(0.0199, 0.375, 0.25, 0.25), Side::Left, 0.02f, 0.02f, -0.0199, 0},
        {"left edge exactly five pixels of 1280 in", QRectF(5.0 / 1280, 0.375, 0.25, 0.25), Side::Left,
         fivePixelsOf1280, fivePixelsOf720, 0, 0},
        {"left edge just inside five pixels of 1280", QRectF(4.9 / 1280, 0.375, 0.25, 0.25), Side::Left,
         fivePixelsOf1280, fivePixelsOf720, -4.9 / 1280, 0},
        {"top edge exactly five pixels of 720 down", QRectF(0.375, 5.0 / 720, 0.25, 0.25), Side::Top, fivePixelsOf1280,
         fivePixelsOf720, 0, 0},
        {"top edge just inside five pixels of 720", QRectF(0.375, 4.9 / 720, 0.25, 0.25), Side::Top, fivePixelsOf1280,
         fivePixelsOf720, 0, -4.9 / 720},
        // 0.52 - 0.5 is above 0.02 in double precision and below it in single precision; the offset itself is
        // the double difference.
        {"left edge at 0.52 reaches the frame's centre", QRectF(0.52, 0.375, 0.25, 0.25), Side::Left, 0.02f, 0.02f,
         0.5 - 0.52, 0},
        {"right edge at 0.98 reaches the frame's right edge", QRectF(0.73, 0.375, 0.25, 0.25), Side::Right, 0.02f,
         0.02f, 1.0 - (0.73 + 0.25), 0},
        {"the horizontal limit is for vertical lines: 0.03 out of a 0.01 reach", QRectF(0.03125, 0.375, 0.25, 0.25),
         Side::Left, 0.01f, 0.05f, 0, 0},
        {"the vertical limit is for horizontal lines: 0.03 within a 0.05 reach", QRectF(0.375, 0.03125, 0.25, 0.25),
         Side::Top, 0.01f, 0.05f, 0, -0.03125},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        ItemPtr const moving = makeItem(c.rect);
        BorderSnapper snapper;
        // With the moving item alone in the list, the frame is the only target, so each row
        // measures a single distance.
        snapper.setItems({moving}, moving);
        QPointF const offset = snapper.snapPosition(c.rect, c.horizontalLimit, c.verticalLimit, {c.side});
        EXPECT_EQ(offset.x(), c.dx);
        EXPECT_EQ(offset.y(), c.dy);
        // A zero offset stands for "no snap" here, so a row whose edge already lies exactly on a
        // target line would not fit this table: it would give a guide with no offset.
        bool const snapped = c.dx != 0 || c.dy != 0;
        EXPECT_EQ(snapper.snapLines().size(), snapped ? 1u : 0u);
    }
}

// Matches whose target positions fall into the same step of 0.00001 are joined into one polyline,
// so nearly equal targets do not produce separate guides.
TEST(BorderSnapper, TargetsCloserThanTenMicroUnitsShareOneGuideLine)
{
    // Returns the guides for an item whose left edge is at itemLeft, with the moving left edge at
    // 0.50390625. Both the frame's centre and the item's edge are in reach, while the item's
    // centre and right edge, 0.0625 and 0.125 further on, are not.
    auto linesFor = [](double itemLeft) {
        QRectF const rect(0.50390625, 0.375, 0.25, 0.25);
        ItemPtr const moving = makeItem(rect);
        BorderSnapper snapper;
        snapper.setItems({makeItem(QRectF(itemLeft, 0.75, 0.125, 0.125)), moving}, moving);
        // The frame's centre comes first and gives the offset.
        EXPECT_EQ(snapper.snapPosition(rect, 0.02f, 0.02f, {Side::Left}).x(), -0.00390625);
        return snapper.snapLines();
    };

    // The same position: one line holding both matches' points, nothing merged away.
    auto const same = plainLines(linesFor(0.5));
    // Nine points: 0, 0.5 and 1 from the frame's centre line, 0.75 and 0.875 from the item's edge,
    // and 0.375 and 0.625 from the moving edge twice, once for each match.
    std::vector<Polyline> const expected{{{0.5, 0},
                                          {0.5, 0.375},
                                          {0.5, 0.375},
                                          {0.5, 0.5},
                                          {0.5, 0.625},
                                          {0.5, 0.625},
                                          {0.5, 0.75},
                                          {0.5, 0.875},
                                          {0.5, 1}}};
    EXPECT_EQ(same, expected);

    // Lines are told apart by their position truncated to five decimals: 0.500004 joins 0.5, while the nearer
    // 0.499996 falls on the other side of the cut.
    struct Case
    {
        double itemLeft;
        std::size_t lines;
    };
    // 0.500004 truncates to 0.50000 and shares the frame's line, whereas 0.499996 truncates to
    // 0.49999 and gets its own. Rounding would have put both at 0.50000.
    for (Case const c : {Case{0.500004, 1}, Case{0.499996, 2}}) {
        SCOPED_TRACE(c.itemLeft);
        auto const lines = linesFor(c.itemLeft);
        ASSERT_EQ(lines.size(), c.lines);
        std::size_t points = 0;
        for (auto const& line : lines) {
            points += line.size();
            // Joining must interleave the points of both matches by y, not append one set to the
            // other. Equal neighbours pass, since the moving edge's ends occur twice in a joined
            // line.
            EXPECT_TRUE(std::is_sorted(line.begin(), line.end(),
                                       [](QPointF const& a, QPointF const& b) { return a.y() < b.y(); }));
        }
        // The total is the same either way: nine in one line, or five from the frame's match plus
        // four from the item's.
        EXPECT_EQ(points, 9u);
    }
}

TEST(BorderSnapper, EveryOtherItemIsATargetButNeverTheMovingOne)
{
    QRectF const rect(0.3125, 0.1875, 0.25, 0.25); // far from every line of the frame
    ItemPtr const moving = makeItem(rect);

    BorderSnapper alone;
    alone.setItems({moving}, moving);
    // If the moving item were its own target, the offset would still be 0, so only the empty guide
    // list below shows that it is skipped.
    EXPECT_EQ(alone.snapPosition(rect, 0.02f, 0.02f, everySide), QPointF(0, 0));
    EXPECT_TRUE(alone.snapLines().empty());

    // Another item with the very same geometry is a target: identity is the pointer, not the rectangle. Each of
    // the six lines meets its twin at distance 0.
    BorderSnapper withTwin;
    withTwin.setItems({moving, makeItem(rect)}, moving);
    EXPECT_EQ(withTwin.snapPosition(rect, 0.02f, 0.02f, everySide), QPointF(0, 0));
    // Three vertical and three horizontal lines. Neighbouring lines of the rectangle are 0.125
    // apart, so no line reaches any but its twin.
    EXPECT_EQ(withTwin.snapLines().size(), 6u);

    // Hidden items attract like visible ones.
    BorderSnapper withHidden;
    withHidden.setItems({makeItem(QRectF(0.3046875, 0.75, 0.5, 0.125), true), moving}, moving);
    // The item's left edge at 0.3046875 is 0.0078125 left of the moving one, and no frame line is
    // in reach, so this offset can only come from the hidden item.
    EXPECT_EQ(withHidden.snapPosition(rect, 0.02f, 0.02f, {Side::Left}).x(), -0.0078125);
    EXPECT_EQ(withHidden.snapLines().size(), 1u);
}

// The rectangle lies 0.0078125 from the frame's left and top edges, so a working snapper would
// move it. A zero offset therefore shows that the search did not run.
TEST(BorderSnapper, WithoutMovingItemOrWithANullEntryNothingSnaps)
{
    QRectF const nearCorner(0.0078125, 0.0078125, 0.25, 0.25);
    ItemPtr const moving = makeItem(nearCorner);

    BorderSnapper fresh;
    EXPECT_EQ(fresh.snapPosition(nearCorner, 0.02f, 0.02f, everySide), QPointF(0, 0));
    EXPECT_TRUE(fresh.snapLines().empty());

    BorderSnapper noMoving;
    // Even the frame does not attract when the moving item is null, although the list itself is
    // filled.
    noMoving.setItems({moving, makeItem(nearCorner)}, ItemPtr());
    EXPECT_EQ(noMoving.snapPosition(nearCorner, 0.02f, 0.02f, everySide), QPointF(0, 0));
    EXPECT_TRUE(noMoving.snapLines().empty());

    // A null entry anywhere stops the whole call, the frame included; earlier guide lines stay.
    BorderSnapper nullEntry;
    nullEntry.setItems({moving}, moving);
    nullEntry.snapPosition(nearCorner, 0.02f, 0.02f, everySide);
    // Two guides have to exist first, otherwise the same count after the null entry would not show
    // that they were kept.
    ASSERT_EQ(nullEntry.snapLines().size(), 2u);
    // The null comes last, after a usable target, so the zero offset shows that nothing found
    // before it is returned.
    nullEntry.setItems({moving, makeItem(nearCorner), ItemPtr()}, moving);
    EXPECT_EQ(nullEntry.snapPosition(nearCorner, 0.02f, 0.02f, everySide), QPointF(0, 0));
    EXPECT_EQ(nullEntry.snapLines().size(), 2u);
}

// snapPosition adds to the guides of earlier calls, and only clearSnapLines empties them in this
// test. A caller that wants the guides of one move must clear before it, not between the calls for
// its edges.
TEST(BorderSnapper, GuideLinesPileUpOverCallsUntilCleared)
{
    // One call per edge, as a corner drag makes them: the right edge, then the bottom edge.
    QRectF const rect(0.5, 0.5, 0.4921875, 0.4921875);
    ItemPtr const moving = makeItem(rect);
    BorderSnapper snapper;
    snapper.setItems({moving}, moving);

    // Each call asks for one side only. The left and top edges lie exactly on the frame's centre
    // lines, so with all sides the offset would be 0 on both axes.
    EXPECT_EQ(snapper.snapPosition(rect, 0.02f, 0.02f, {Side::Right}), QPointF(0.0078125, 0));
    EXPECT_EQ(snapper.snapPosition(rect, 0.02f, 0.02f, {Side::Bottom}), QPointF(0, 0.0078125));
    // The second call gets the unmoved rectangle, so its guide ends at x = 0.9921875 and not at 1:
    // an offset from an earlier call is not carried over.
    std::vector<Polyline> const both{{{0, 1}, {0.5, 1}, {0.9921875, 1}, {1, 1}},
                                     {{1, 0}, {1, 0.5}, {1, 0.9921875}, {1, 1}}};
    EXPECT_EQ(plainLines(snapper.snapLines()), both);

    // What snapLines gives is a copy, and setting the items again keeps the lines.
    auto copy = snapper.snapLines();
    copy.clear();
    snapper.setItems({moving}, moving);
    EXPECT_EQ(snapper.snapLines().size(), 2u);

    snapper.clearSnapLines();
    EXPECT_TRUE(snapper.snapLines().empty());
    // The items survive clearSnapLines, so snapping goes on without another setItems.
    snapper.snapPosition(rect, 0.02f, 0.02f, {Side::Right});
    EXPECT_EQ(snapper.snapLines().size(), 1u);
}

} // namespace
