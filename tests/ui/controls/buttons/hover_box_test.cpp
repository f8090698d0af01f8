/*
 * Drives a hover box through its appearances, the pointer and its layout, and checks the favourite
 * flag, the signals, the geometry and who owns the widgets it is given. Each test gets a fresh box
 * from the fixture and reaches the strip by searching the box for its buttons, since the strip is
 * rebuilt when the appearance changes. Clicks and cursor moves go through the pointer helpers,
 * signal spies count what the box announces, and a recording subclass keeps the hover flags in
 * order.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/hover_box.h"
#include "ui/controls/iconed_button.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::HoverBox;
using ui::controls::HoverBoxApperance;
using ui::controls::IconedButton;

// Records the hover flags its subclass hook is told of.
class RecordingHoverBox : public HoverBox
{
public:
    std::vector<bool> hovers;

protected:
    void hoverStateChanged(bool hovered) override { hovers.push_back(hovered); }
};

// A content widget that would like to be taller than the strip.
QWidget* hoverBoxContent(QSize size)
{
    // Made without a parent: setContentWidget takes it over, so the tests never delete it.
    auto* const content = new QWidget;
    content->resize(size);
    content->setMinimumHeight(size.height());
    return content;
}

class HoverBoxTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        // The box has to go while the themed environment still stands; as a member it would
        // otherwise live until the fixture's destructor, after the base TearDown.
        box.reset();
        // The cursor outlives the test, and left in place it could already be over the window of
        // the next one.
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    // The strip's buttons, left to right.
    std::vector<IconedButton*> stripButtons() const
    {
        std::vector<IconedButton*> buttons;
        for (IconedButton* const button : box->findChildren<IconedButton*>())
            buttons.push_back(button);
        // findChildren gives no left-to-right order, so the buttons are sorted by x, which
        // compares well only because they share one parent.
        std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return buttons;
    }

    // Finds the strip as the parent of its leftmost button, or null when the box has no buttons.
    // Ask again after setAppearance, as an earlier pointer belongs to the replaced strip.
    QWidget* strip() const
    {
        std::vector<IconedButton*> const buttons = stripButtons();
        return buttons.empty() ? nullptr : buttons.front()->parentWidget();
    }

    // Built with the fixture, so it exists before SetUp runs.
    std::unique_ptr<RecordingHoverBox> box = std::make_unique<RecordingHoverBox>();
};

// The flag moves only with a favourite button: appearances 1 and 3 ignore it, 2 keeps it over a rebuild of 2
// and loses it to 3.
TEST_F(HoverBoxTest, TheFavouriteFlagNeedsAFavouriteButton)
{
    QSignalSpy changes(box.get(), &HoverBox::favoriteStateChanged);
    for (HoverBoxApperance const kind :
         {HoverBoxApperance::None, HoverBoxApperance::Remove, HoverBoxApperance::EditAndRemove}) {
        box->setAppearance(kind);
        box->setFavorite(true);
        EXPECT_FALSE(box->favorite()) << int(kind);
    }
    EXPECT_EQ(changes.count(), 0);

    box->setAppearance(HoverBoxApperance::FavoriteAndRemove);
    ASSERT_EQ(stripButtons().size(), 2u);
    IconedButton* const star = stripButtons().front();
    EXPECT_EQ(star->activatedStateId(), 0);
    box->setFavorite(true);
    // Setting the same value again must emit nothing, so the count below stays at 1.
    box->setFavorite(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_TRUE(changes.at(0).at(0).toBool());
    EXPECT_EQ(star->activatedStateId(), 1);

    // The same kind with another gap between the buttons forces a rebuild; star is not used from
    // here on.
    box->setAppearance(HoverBoxApperance::FavoriteAndRemove, 4);
    EXPECT_TRUE(box->favorite()) << "a new favourite strip keeps the flag";
    EXPECT_EQ(stripButtons().front()->activatedStateId(), 1);

    box->setAppearance(HoverBoxApperance::EditAndRemove);
    EXPECT_FALSE(box->favorite());
    // Coming back to a favourite strip does not restore the flag that the edit strip dropped.
    box->setAppearance(HoverBoxApperance::FavoriteAndRemove);
    EXPECT_FALSE(box->favorite());
    EXPECT_EQ(stripButtons().front()->activatedStateId(), 0);
    EXPECT_EQ(changes.count(), 1) << "a rebuilt strip announces nothing";
}

// The strip shows only while the pointer is over the visible box, and its buttons report their clicks.
TEST_F(HoverBoxTest, TheStripShowsWhileHoveredAndReportsItsButtons)
{
    box->setContentWidget(hoverBoxContent(QSize(150, 30)));
    box->setAppearance(HoverBoxApperance::FavoriteAndRemove);
    box->resize(240, 40);
    box->updateHoverState();
    EXPECT_FALSE(box->isHovered()) << "a hidden box is never hovered";
    showTopLevel(box.get());
    ASSERT_NE(strip(), nullptr);
    EXPECT_FALSE(strip()->isVisible());
    test_support::keepWidgetPicture(*box, QStringLiteral("hover_box_normal"));

    test_support::moveCursorTo(box.get(), QPoint(20, 20));
    EXPECT_TRUE(box->isHovered());
    EXPECT_TRUE(strip()->isVisible());
    test_support::keepWidgetPicture(*box, QStringLiteral("hover_box_hovered"));

    QSignalSpy favourites(box.get(), &HoverBox::favoriteStateChanged);
    QSignalSpy removes(box.get(), &HoverBox::removeButtonClicked);
    test_support::pointerClick(stripButtons().front());
    EXPECT_TRUE(box->isHovered()) << "the strip's buttons are inside the box";
    ASSERT_EQ(favourites.count(), 1);
    EXPECT_TRUE(box->favorite());
    test_support::pointerClick(stripButtons().front());
    EXPECT_FALSE(box->favorite());
    test_support::pointerClick(stripButtons().back());
    EXPECT_EQ(removes.count(), 1);

    // The pointer still rests where the last click left it, so the new strip has to show without
    // any mouse move.
    box->setAppearance(HoverBoxApperance::EditAndRemove);
    EXPECT_TRUE(strip()->isVisible()) << "a new strip under the pointer shows at once";
    QSignalSpy edits(box.get(), &HoverBox::editButtonClicked);
    test_support::pointerClick(stripButtons().front());
    EXPECT_EQ(edits.count(), 1);

    test_support::moveCursorTo(box.get(), QPoint(20, 20));
    test_support::moveCursorAway();
    EXPECT_FALSE(box->isHovered());
    EXPECT_FALSE(strip()->isVisible());
    // The hook hears of changes only: the flags it is told alternate, from the first hover to the last leave.
    ASSERT_GE(box->hovers.size(), 2u);
    EXPECT_TRUE(box->hovers.front());
    EXPECT_FALSE(box->hovers.back());
    // Starting with true, ending with false and never repeating, the flags come in pairs of enter
    // and leave.
    for (size_t i = 1; i < box->hovers.size(); ++i)
        EXPECT_NE(box->hovers[i], box->hovers[i - 1]);
}

// The strip sits at the right edge, centred; the content takes the rest of the row but never grows.
TEST_F(HoverBoxTest, LaysOutTheStripAndTheContent)
{
    EXPECT_EQ(box->appearanceSize(), QSize(0, 0));
    EXPECT_EQ(box->sizeHint(), QSize(-1, -1));
    QWidget* const content = hoverBoxContent(QSize(400, 30));
    content->setFixedHeight(30);
    box->setContentsMargins(0, 4, 0, 6);
    box->setContentWidget(content);
    box->setAppearance(HoverBoxApperance::EditAndRemove, 6);
    QSize const stripSize = box->appearanceSize();
    // Two buttons of 24 with the gap of 6 between them, and 2 and 10 at the ends: 66 in all.
    EXPECT_EQ(stripSize.width(), 2 + 24 + 6 + 24 + 10);
    // The 10 is the top and bottom margins, 4 + 6.
    EXPECT_EQ(box->sizeHint(), QSize(-1, stripSize.height() + 10)) << "a plain content widget has no height hint";
    EXPECT_EQ(box->minimumSizeHint(), box->sizeHint());

    box->resize(240, 50);
    showTopLevel(box.get());
    QRect const stripGeometry = strip()->geometry();
    // QRect::right() is the last column inside, so a strip 66 wide in a box of 240 spans 174 to
    // 239.
    EXPECT_EQ(stripGeometry.right(), 239);
    // Centred in the full height of 50, not in the 40 between the margins.
    EXPECT_EQ(stripGeometry.top(), (50 - stripSize.height()) / 2);
    // The content is cut from 400 to 174 wide and keeps its fixed height of 30 at the top margin;
    // centred between the margins it would start at 9.
    EXPECT_EQ(content->geometry(), QRect(0, 4, stripGeometry.left(), 30)) << "ends before the strip";

    box->resize(600, 50);
    // stripGeometry is a copy from the 240 wide box, so the content must stay at 174 although the
    // strip has moved right, and does not even return to its first 400.
    EXPECT_EQ(content->width(), stripGeometry.left()) << "it never grows through the row";
}

// The box owns both the content and a strip handed to it. A QPointer turns null when its object is
// destroyed, and no events are processed before the checks, so the deletion has to happen within
// the call.
TEST_F(HoverBoxTest, ReplacedContentIsDeletedAndTheLeftLinePainted)
{
    QPointer<QWidget> first = hoverBoxContent(QSize(50, 20));
    box->setContentWidget(first);
    EXPECT_EQ(first->parentWidget(), box.get());
    // Deleting the old content without comparing pointers first would destroy the widget being
    // set.
    box->setContentWidget(first);
    EXPECT_FALSE(first.isNull()) << "the same content again is kept";
    box->setContentWidget(hoverBoxContent(QSize(50, 20)));
    EXPECT_TRUE(first.isNull());

    QPointer<QWidget> ownStrip = new QWidget;
    box->setAppearanceWidget(ownStrip);
    EXPECT_EQ(ownStrip->parentWidget(), box.get());
    box->setAppearance(HoverBoxApperance::None);
    EXPECT_TRUE(ownStrip.isNull());
    EXPECT_EQ(box->appearanceSize(), QSize(0, 0));

    box->resize(100, 20);
    box->setLeftLineColor(QColor(255, 0, 0));
    QImage const picture = test_support::widgetPicture(*box);
    test_support::keepPicture(picture, QStringLiteral("hover_box_left_line"));
    EXPECT_EQ(picture.pixelColor(0, 10), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(1, 10), QColor(255, 0, 0));
    EXPECT_EQ(picture.pixelColor(2, 10), box->palette().color(QPalette::Window))
        << "two points wide, then the row's ground";
}

} // namespace
