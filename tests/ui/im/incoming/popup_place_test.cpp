// Where a new incoming-call popup goes, given the screen's available area and the popups already open, in the
// order the presenter looks at them: centre, then round the popup that covers it, refusing places that reach past
// the area, and the centre again when nothing is free.

#include "tests/support/test_main.h"
#include "ui/im/video_call/incoming_calls_presenter.h"

#include <gtest/gtest.h>

#include <vector>

VZ_USE_TEST_MAIN(core_application);

namespace incoming_calls_test {

namespace {

using ui::video_call::incomingPopupPlace;

QSize const kSize(300, 200);
QSize const kGap(4, 4);

QRect at(int x, int y)
{
    return QRect(QPoint(x, y), kSize);
}

// On a 1920 x 1080 area the centre popup is at (810, 440); its neighbours are one width or height and the gap away.
QRect const kScreen(0, 0, 1920, 1080);
QRect const kCentre = at(810, 440);
QRect const kLeft = at(506, 440);
QRect const kRight = at(1114, 440);
QRect const kAbove = at(810, 236);
QRect const kBelow = at(810, 644);

} // namespace

TEST(IncomingPopupPlace, FollowsTheOpenPopups)
{
    struct Case
    {
        char const* what;
        QRect available;
        std::vector<QRect> open;
        QPoint expected;
    };
    Case const cases[] = {
        {"the first at the centre", kScreen, {}, kCentre.topLeft()},
        {"centred on an area that does not start at the origin", QRect(0, 30, 1920, 1050), {}, QPoint(810, 455)},
        {"an odd area: the halves truncate", QRect(0, 0, 1001, 601), {}, QPoint(350, 200)},
        {"the second left of the first with the gap", kScreen, {kCentre}, kLeft.topLeft()},
        {"the third right of the first", kScreen, {kCentre, kLeft}, kRight.topLeft()},
        {"the fourth above the first", kScreen, {kCentre, kLeft, kRight}, kAbove.topLeft()},
        {"the fifth below the first", kScreen, {kCentre, kLeft, kRight, kAbove}, kBelow.topLeft()},
        {"round the first all blocked: on from the left one, to its left",
         kScreen,
         {kCentre, kLeft, kRight, kAbove, kBelow},
         QPoint(202, 440)},
        {"the left one's left blocked too: above the left one",
         kScreen,
         {kCentre, kLeft, kRight, kAbove, kBelow, at(202, 440)},
         QPoint(506, 236)},
        {"the order of the list decides which popup blocks", kScreen, {at(820, 440), kCentre}, QPoint(516, 440)},
        {"... either way round", kScreen, {kCentre, at(820, 440)}, QPoint(506, 440)},
        {"a popup dragged away frees the centre", kScreen, {at(100, 100), at(1500, 800)}, kCentre.topLeft()},
        {"nine tenths of the width overlapped covers", kScreen, {at(840, 440)}, QPoint(536, 440)},
        {"less than nine tenths of the width does not", kScreen, {at(841, 440)}, kCentre.topLeft()},
        {"nine tenths of the height overlapped covers", kScreen, {at(810, 460)}, QPoint(506, 460)},
        {"less than nine tenths of the height does not", kScreen, {at(810, 461)}, kCentre.topLeft()},
        {"a place touching the area's edge is taken", QRect(0, 0, 908, 200), {at(304, 0)}, QPoint(0, 0)},
        {"one past the left edge is refused, the right one touching taken",
         QRect(0, 0, 907, 200),
         {at(303, 0)},
         QPoint(607, 0)},
        {"narrow and tall: left and right stick out, above is taken",
         QRect(0, 0, 700, 1000),
         {at(200, 400)},
         QPoint(200, 196)},
        {"no place fits the area: the centre over the other", QRect(0, 0, 906, 200), {at(303, 0)}, QPoint(303, 0)},
        // The side popups' inner candidates are blocked by the centre one, searched from already: the search ends.
        {"a crowded area: the centre over the others",
         QRect(0, 0, 908, 200),
         {at(304, 0), at(0, 0), at(608, 0)},
         QPoint(304, 0)},
    };
    for (Case const& c : cases) {
        QRect const place = incomingPopupPlace(c.available, c.open, kSize, kGap);
        EXPECT_EQ(place.topLeft(), c.expected) << c.what << ": got " << place.x() << "," << place.y();
        EXPECT_EQ(place.size(), kSize) << c.what;
    }
}

// A popup of another size than the new one: the places looked at round it have its size.
TEST(IncomingPopupPlace, PlacesRoundAPopupTakeItsSize)
{
    QRect const big(QPoint(710, 340), QSize(500, 400));
    QRect const place = incomingPopupPlace(kScreen, {big}, kSize, kGap);
    EXPECT_EQ(place.topLeft(), QPoint(206, 340));
}

} // namespace incoming_calls_test
