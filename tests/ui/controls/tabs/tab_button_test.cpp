#include "tests/support/contrast.h"
#include "tests/support/paint_counter.h"
#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/tabs/tab_button.h"

#include <QBrush>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::tabs::TabButton;

class HookedButton : public TabButton
{
public:
    using TabButton::TabButton;
    std::vector<bool> hooks;
    void selectStatusChanged(bool selected) override { hooks.push_back(selected); }
};

class TabButtonTest : public test_support::TabsTest
{
protected:
    // Lets posted repaints happen and says how many there were.
    static int paintsAfter(test_support::PaintCounter& counter)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        int const paints = counter.paints;
        counter.paints = 0;
        return paints;
    }
};

TEST_F(TabButtonTest, SelectionMapsOntoTheTwoStateIdsAndCallsTheHookOncePerChange)
{
    HookedButton button(Qt::BottomEdge);
    button.setFixedSize(36, 36);
    button.show();
    test_support::PaintCounter counter(&button);
    paintsAfter(counter);
    QSignalSpy stateChanged(&button, &TabButton::stateChanged);

    button.select();
    EXPECT_TRUE(button.isSelected());
    EXPECT_EQ(button.activatedStateId(), 1);
    EXPECT_EQ(stateChanged.count(), 1);
    EXPECT_GE(paintsAfter(counter), 1);

    // Already selected: no hook, no state change, no repaint.
    button.select();
    EXPECT_EQ(button.hooks, std::vector<bool>{true});
    EXPECT_EQ(stateChanged.count(), 1);
    EXPECT_EQ(paintsAfter(counter), 0);

    button.deselect();
    button.deselect();
    EXPECT_FALSE(button.isSelected());
    EXPECT_EQ(button.activatedStateId(), 0);
    EXPECT_EQ(button.hooks, (std::vector<bool>{true, false}));

    // Checked is independent of selected.
    button.setChecked(true);
    EXPECT_TRUE(button.isChecked());
    EXPECT_FALSE(button.isSelected());
}

TEST_F(TabButtonTest, StateIdsApplyAtOnceToTheCurrentSelection)
{
    struct Case
    {
        bool selected;
        int expected;
    };
    for (Case const test : {Case{true, 7}, Case{false, 5}}) {
        TabButton button(QStringLiteral("microphone"), Qt::BottomEdge);
        if (test.selected)
            button.select();
        button.setStateIDs(5, 7);
        EXPECT_EQ(button.activatedStateId(), test.expected) << test.selected;
        EXPECT_EQ(button.getIcon()->state().id(), test.expected) << test.selected;
        // The next change of selection uses the new ids.
        test.selected ? button.deselect() : button.select();
        EXPECT_EQ(button.activatedStateId(), test.selected ? 5 : 7);
    }
}

TEST_F(TabButtonTest, IconShowsTheSelectedLookOrThePressedLookOfAOneStateIcon)
{
    // A one-state icon has no selected look: it is pressed for as long as the tab is selected.
    TabButton single(QStringLiteral("scene_panel"), Qt::BottomEdge);
    ASSERT_EQ(single.getIcon()->availableStateCount(), 1);
    single.select();
    EXPECT_EQ(single.getIcon()->state(), State(0, VisualState::pressed));
    single.setVisualState(VisualState::hover);
    EXPECT_EQ(single.getIcon()->state(), State(0, VisualState::pressed));
    single.deselect();
    EXPECT_EQ(single.getIcon()->state(), State(0, VisualState::hover));

    // An icon with a selected look shows it in the button's visual state.
    TabButton multi(QStringLiteral("microphone"), Qt::BottomEdge);
    ASSERT_EQ(multi.getIcon()->availableStateCount(), 2);
    multi.select();
    EXPECT_EQ(multi.getIcon()->state(), State(1, VisualState::normal));
    multi.setVisualState(VisualState::hover);
    EXPECT_EQ(multi.getIcon()->state(), State(1, VisualState::hover));
    multi.deselect();
    EXPECT_EQ(multi.getIcon()->state(), State(0, VisualState::hover));

    multi.setFixedSize(36, 36);
    multi.select();
    advance(400);
    test_support::keepWidgetPicture(multi, QStringLiteral("tab_button_selected"));
}

// A selected tab whose icon has one state still draws it, however it came to that icon: after new state ids, after
// a one-state icon replaced one with a selected look, and when the two ids differ.
TEST_F(TabButtonTest, SelectedOneStateIconNeverGoesBlank)
{
    struct Case
    {
        char const* what;
        std::function<void(TabButton&)> prepare;
    };
    std::vector<Case> const cases = {
        {"as built", [](TabButton&) {}},
        {"new state ids", [](TabButton& button) { button.setStateIDs(0, 1); }},
        {"far state ids", [](TabButton& button) { button.setStateIDs(3, 4); }},
        {"icon replaced", [](TabButton& button) { button.setIconPath(QStringLiteral("scene_panel")); }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        TabButton button(std::string(c.what) == "icon replaced" ? QStringLiteral("microphone")
                                                                : QStringLiteral("scene_panel"),
                         Qt::BottomEdge);
        button.setFixedSize(36, 36);
        c.prepare(button);
        ASSERT_EQ(button.getIcon()->availableStateCount(), 1);
        advance(400);
        QImage const unselected = test_support::paintedAlone(button);
        button.select();
        advance(400);
        QImage const selected = test_support::paintedAlone(button);
        test_support::keepPicture(selected, QStringLiteral("tab_button_one_state_selected_%1")
                                                .arg(QString::fromLatin1(c.what).replace(QLatin1Char(' '), '_')));
        EXPECT_FALSE(inkBounds(unselected).isEmpty());
        EXPECT_FALSE(inkBounds(selected).isEmpty()) << "the selected icon is drawn";
        EXPECT_EQ(button.getIcon()->state().visualState(), VisualState::pressed) << "in its pressed look";
    }
}

TEST_F(TabButtonTest, ButtonWithoutIconPaintsOnlyItsBackgroundAndCheckMark)
{
    TabButton button(Qt::BottomEdge);
    button.setFixedSize(36, 36);
    button.setIconPath(QStringLiteral("microphone"));
    EXPECT_EQ(button.getIcon(), nullptr);

    // The default table is transparent in every state.
    for (VisualState const look : {VisualState::normal, VisualState::hover, VisualState::pressed}) {
        button.setVisualState(look);
        EXPECT_TRUE(inkBounds(test_support::paintedAlone(button)).isEmpty());
    }
    button.select();
    EXPECT_TRUE(inkBounds(test_support::paintedAlone(button)).isEmpty());

    // The check mark: a circle of radius 4 whose centre is 8 from the top and right edges.
    button.setCheckColor(Qt::red);
    button.setChecked(true);
    QImage const checked = test_support::paintedAlone(button);
    EXPECT_EQ(inkBounds(checked), QRect(23, 4, 8, 8));
    EXPECT_EQ(checked.pixel(27, 8), qRgb(255, 0, 0));
    test_support::keepWidgetPicture(button, QStringLiteral("tab_button_checked"));

    ColorTable colors(Qt::transparent);
    colors.setStateColors(1, QColor(10, 20, 30), QColor(40, 50, 60), QColor(70, 80, 90), QColor(1, 2, 3));
    button.setBackgroundColors(colors);
    button.setVisualState(VisualState::hover);
    EXPECT_EQ(test_support::paintedAlone(button).pixel(2, 30), qRgb(40, 50, 60));
    EXPECT_EQ(button.backgroundColors().hover(1), QColor(40, 50, 60));
    button.deselect();
    EXPECT_EQ(qAlpha(test_support::paintedAlone(button).pixel(2, 30)), 0);
}

TEST_F(TabButtonTest, CheckColourRepaintsOnlyWhenItChanges)
{
    TabButton button(Qt::BottomEdge);
    button.setFixedSize(36, 36);
    button.setChecked(true);
    button.show();
    test_support::PaintCounter counter(&button);
    paintsAfter(counter);

    button.setCheckColor(Qt::green);
    EXPECT_EQ(button.checkMarkBrush(), QBrush(Qt::green));
    EXPECT_GE(paintsAfter(counter), 1);
    button.setCheckColor(Qt::green);
    EXPECT_EQ(paintsAfter(counter), 0);

    // setChecked repaints only on a change as well.
    button.setChecked(true);
    EXPECT_EQ(paintsAfter(counter), 0);
    button.setChecked(false);
    EXPECT_GE(paintsAfter(counter), 1);
}

TEST_F(TabButtonTest, BlackCheckMarkIsFilledThoughTheUnsetBrushIsBlack)
{
    // The brush starts without a fill; asking for black must still give a black check mark.
    TabButton button(Qt::BottomEdge);
    button.setFixedSize(36, 36);
    button.setChecked(true);
    EXPECT_EQ(button.checkMarkBrush().style(), Qt::NoBrush);
    EXPECT_NE(test_support::paintedAlone(button).pixel(27, 8), qRgb(0, 0, 0)) << "the unset brush is not black";
    button.setCheckColor(Qt::black);
    EXPECT_EQ(button.checkMarkBrush(), QBrush(Qt::black));
    EXPECT_EQ(test_support::paintedAlone(button).pixel(27, 8), qRgb(0, 0, 0));
    EXPECT_EQ(button.checkMarkOffset(), 4);
    EXPECT_EQ(button.checkMarkRadius(), 4);
}

// Owners that never pick a check colour (the gallery's bars, a checked tab added by a plain owner) still show the
// mark: it takes the theme's accent, in either theme, and a colour of the owner's still wins.
TEST_F(TabButtonTest, UnsetCheckColourShowsTheThemesAccent)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        SCOPED_TRACE(int(which));
        themes->load(standardThemePath(which));
        QCoreApplication::sendPostedEvents();
        TabButton button(QStringLiteral("scene_panel"), Qt::BottomEdge);
        button.setFixedSize(36, 36);
        button.setChecked(true);
        QImage const checked = test_support::paintedAlone(button);
        EXPECT_EQ(checked.pixel(27, 8), themes->currentTheme()->accent().normal(0).rgb());
        test_support::keepPicture(checked, QStringLiteral("tab_button_checked_theme_%1").arg(int(which)));
        button.setCheckColor(Qt::red);
        EXPECT_EQ(test_support::paintedAlone(button).pixel(27, 8), qRgb(255, 0, 0));
    }
}

// A disabled tab fades all it draws, also where being selected would hold the icon in its pressed look, and its
// check mark with it; in both themes and for icons with and without a selected look of their own.
TEST_F(TabButtonTest, DisabledTabIsDimmerThoughSelectedAndChecked)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        themes->load(standardThemePath(which));
        QCoreApplication::sendPostedEvents();
        QColor const ground = themes->currentTheme()->backgroundMiddle();
        for (QString const& icon : {QStringLiteral("scene_panel"), QStringLiteral("microphone")}) {
            SCOPED_TRACE(icon.toStdString() + " in theme " + std::to_string(int(which)));
            TabButton button(icon, Qt::BottomEdge);
            button.setFixedSize(36, 36);
            button.select();
            button.setChecked(true);
            advance(400);
            QImage const enabled = test_support::overGround(test_support::paintedAlone(button), ground);
            button.setEnabled(false);
            advance(400);
            EXPECT_EQ(button.getIcon()->state().visualState(), VisualState::disabled);
            QImage const disabled = test_support::overGround(test_support::paintedAlone(button), ground);
            test_support::keepPicture(disabled, QStringLiteral("tab_button_disabled_%1_%2").arg(icon).arg(int(which)));
            QRect const iconArea(6, 12, 24, 20); // below the check mark
            double const iconBefore = test_support::measureTextContrast(enabled, iconArea).ratio;
            double const iconAfter = test_support::measureTextContrast(disabled, iconArea).ratio;
            EXPECT_LT(iconAfter, iconBefore * 0.95) << "icon " << iconBefore << " -> " << iconAfter;
            double const markBefore = test_support::contrastRatio(enabled.pixelColor(27, 8), ground);
            double const markAfter = test_support::contrastRatio(disabled.pixelColor(27, 8), ground);
            EXPECT_LT(markAfter, markBefore * 0.95) << "check mark " << markBefore << " -> " << markAfter;
        }
    }
}

} // namespace
