#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/drop_down_button.h"
#include "ui/controls/frame_button.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::BaseButton;
using ui::controls::DropDownButton;
using ui::controls::FrameButton;

QString const toolIcon = QStringLiteral("common_help_accent");

class DropDownButtonTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        icon = ui::common::SvgIcon(toolIcon).recomendedSize();
        arrow = ui::common::SvgIcon(QStringLiteral(":images/controls/drop_down_button/arrow")).recomendedSize();
        ASSERT_TRUE(icon.isValid() && !icon.isEmpty());
        ASSERT_TRUE(arrow.isValid() && !arrow.isEmpty());
    }

    void TearDown() override { ThemedWidgets::TearDown(); }

    QSize icon;
    QSize arrow;
};

// The hint holds both icons with 2 points between them inside the margins (8, 7, 6, 7).
TEST_F(DropDownButtonTest, SizeHintHoldsBothIconsAndTheMargins)
{
    DropDownButton button(toolIcon);
    EXPECT_EQ(button.parentWidget(), nullptr);
    QSize const icons(icon.width() + arrow.width() + 2, std::max(icon.height(), arrow.height()));
    EXPECT_EQ(button.getIconsSize(), icons);
    EXPECT_EQ(button.minimumSizeHint(), QSize(icons.width() + 14, icons.height() + 14));
    EXPECT_EQ(button.sizeHint(), button.minimumSizeHint());
    EXPECT_EQ(button.contentsMargins(), QMargins(8, 7, 6, 7));
}

// The icon at the area's left and the arrow at its right, both centred vertically; dropped lowers only the
// arrow by 3 points; an area narrower than both makes them overlap.
TEST_F(DropDownButtonTest, IconGeometries)
{
    DropDownButton button(toolIcon);
    struct Case
    {
        QRect area;
        bool dropped;
    };
    for (Case const c : {Case{QRect(8, 7, 60, 30), false}, Case{QRect(8, 7, 60, 30), true},
                         Case{QRect(0, 0, 61, 31), false}, Case{QRect(3, 2, 10, 30), false}}) {
        QRect iconRect, arrowRect;
        button.getIconsGeometries(c.area, c.dropped, iconRect, arrowRect);
        SCOPED_TRACE(testing::Message() << c.area.width() << "x" << c.area.height() << " dropped " << c.dropped);
        EXPECT_EQ(iconRect, QRect(QPoint(c.area.left(), c.area.top() + (c.area.height() - icon.height()) / 2), icon));
        QRect arrowExpected(
            QPoint(c.area.right() - arrow.width() + 1, c.area.top() + (c.area.height() - arrow.height()) / 2), arrow);
        if (c.dropped)
            arrowExpected.translate(0, 3);
        EXPECT_EQ(arrowRect, arrowExpected);
        EXPECT_EQ(arrowRect.right(), c.area.right());
        if (c.area.width() < icon.width() + arrow.width()) {
            EXPECT_TRUE(iconRect.intersects(arrowRect));
        }
    }
}

// A click on the tool icon is a click only; a click on the arrow asks for the drop-down first and is a click
// too. Keys click without asking.
TEST_F(DropDownButtonTest, ClicksOnIconAndArrow)
{
    DropDownButton button(toolIcon);
    button.resize(button.sizeHint() + QSize(20, 0));
    showTopLevel(&button);
    std::vector<QString> events;
    QObject::connect(&button, &DropDownButton::dropClicked, [&] { events.push_back(QStringLiteral("drop")); });
    QObject::connect(&button, &BaseButton::clicked, [&] { events.push_back(QStringLiteral("click")); });
    QRect iconRect, arrowRect;
    button.getIconsGeometries(button.contentsRect(), false, iconRect, arrowRect);

    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, iconRect.center());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("click")}));
    events.clear();

    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, arrowRect.center());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("drop"), QStringLiteral("click")}));
    events.clear();

    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, arrowRect.topLeft());
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("drop"), QStringLiteral("click")})) << "edges included";
    events.clear();

    button.setFocus();
    QCursor::setPos(button.mapToGlobal(arrowRect.center()));
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("click")}));
    test_support::keepWidgetPicture(button, QStringLiteral("drop_down_button"));
}

// While dropped the arrow is lower, and so is the place a click must hit to ask for the drop-down.
TEST_F(DropDownButtonTest, DroppedArrowIsHitLower)
{
    DropDownButton button(toolIcon);
    button.resize(button.sizeHint() + QSize(20, 10));
    showTopLevel(&button);
    QSignalSpy drops(&button, &DropDownButton::dropClicked);
    QRect iconRect, raised, lowered;
    button.getIconsGeometries(button.contentsRect(), false, iconRect, raised);
    button.getIconsGeometries(button.contentsRect(), true, iconRect, lowered);
    ASSERT_EQ(lowered, raised.translated(0, 3));

    button.setDropped(true);
    test_support::keepWidgetPicture(button, QStringLiteral("drop_down_button_dropped"));
    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(lowered.center().x(), lowered.bottom()));
    EXPECT_EQ(drops.count(), 1) << "the lowered arrow's bottom row";
    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(raised.center().x(), raised.top()));
    EXPECT_EQ(drops.count(), 1) << "above the lowered arrow";

    button.setDropped(false);
    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(raised.center().x(), raised.top()));
    EXPECT_EQ(drops.count(), 2);
}

// In a button narrower than both icons a click where they overlap counts as a click on the arrow.
TEST_F(DropDownButtonTest, OverlapCountsAsTheArrow)
{
    DropDownButton button(toolIcon);
    button.setContentsMargins(0, 0, 0, 0);
    button.setFixedSize(icon.width(), icon.height());
    showTopLevel(&button);
    QSignalSpy drops(&button, &DropDownButton::dropClicked);
    QRect iconRect, arrowRect;
    button.getIconsGeometries(button.contentsRect(), false, iconRect, arrowRect);
    QRect const overlap = iconRect.intersected(arrowRect);
    ASSERT_FALSE(overlap.isEmpty());
    test_support::pointerClick(&button, Qt::LeftButton, Qt::NoModifier, overlap.center());
    EXPECT_EQ(drops.count(), 1);
}

// The frame's colours move to the new state in 300 ms, and in half that when a press begins or ends.
TEST_F(DropDownButtonTest, FrameTransitionsAreHalvedAroundAPress)
{
    FrameButton frame;
    frame.resize(40, 20);
    auto background = [&] { return QColor(test_support::widgetPicture(frame).pixel(20, 10)); };
    EXPECT_EQ(background(), QColor("#EDEDED"));

    frame.setVisualState(VisualState::hover);
    stepAt(m_now + 150);
    EXPECT_NE(background(), QColor("#DDF3FB")) << "halfway to hover after 150 ms";
    stepAt(m_now + 150);
    EXPECT_EQ(background(), QColor("#DDF3FB"));

    frame.setVisualState(VisualState::pressed);
    stepAt(m_now + 150);
    EXPECT_EQ(background(), QColor("#C8EDFA")) << "a press in 150 ms";

    frame.setVisualState(VisualState::hover);
    stepAt(m_now + 150);
    EXPECT_EQ(background(), QColor("#DDF3FB")) << "the release too";

    frame.setVisualState(VisualState::normal);
    stepAt(m_now + 150);
    EXPECT_NE(background(), QColor("#EDEDED"));
    stepAt(m_now + 150);
    EXPECT_EQ(background(), QColor("#EDEDED"));
    EXPECT_EQ(QColor(test_support::widgetPicture(frame).pixel(0, 10)).name(), QColor("#CFD2D2").name())
        << "the border on the edge";
}

// With border and background both off nothing is painted, and the button still clicks.
TEST_F(DropDownButtonTest, FrameWithoutBorderAndBackgroundIsInvisibleButClicks)
{
    FrameButton frame;
    frame.resize(40, 20);
    frame.setEnabledBorder(false);
    frame.setEnabledBackground(false);
    frame.setAttribute(Qt::WA_TranslucentBackground);
    QImage const painted = test_support::paintedAlone(frame);
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            ASSERT_EQ(qAlpha(painted.pixel(x, y)), 0) << x << "," << y;

    showTopLevel(&frame);
    QSignalSpy clicks(&frame, &BaseButton::clicked);
    test_support::pointerClick(&frame, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
}

// The drop-down button draws no border: its frame is the background alone.
TEST_F(DropDownButtonTest, DropDownButtonHasNoBorder)
{
    DropDownButton button(toolIcon);
    button.resize(button.sizeHint());
    EXPECT_EQ(QColor(test_support::widgetPicture(button).pixel(0, button.height() / 2)),
              application->themeManager()->currentTheme()->controls().normal(0));
}

// Each set fills the id it is given, border and background, and the shown colours jump to it when that id is the
// present one; other set numbers change nothing. The two accent sets take the theme's accent (the shipped themes
// share #4094F7), and keep their green where there is no theme to take it from.
TEST_F(DropDownButtonTest, FrameColourSetsFillTheGivenId)
{
    struct Case
    {
        int set;
        char const* borderHover;
        char const* backgroundPressed;
        int disabledAlpha;
    };
    auto expectSet = [](Case const& c, QString const& look) {
        SCOPED_TRACE(c.set);
        FrameButton frame;
        frame.resize(40, 20);
        frame.activateState(1);
        frame.applyColorSet(FrameButton::ColorSet(c.set), 1);
        EXPECT_EQ(frame.borderColors().hover(1).name(), QColor(c.borderHover).name());
        EXPECT_EQ(frame.backgroundColors().pressed(1).name(), QColor(c.backgroundPressed).name());
        EXPECT_EQ(frame.backgroundColors().disabled(1).alpha(), c.disabledAlpha);
        EXPECT_EQ(frame.backgroundColors().normal(0), QColor("#EDEDED")) << "id 0 untouched";
        EXPECT_EQ(QColor(test_support::widgetPicture(frame).pixel(20, 10)), frame.backgroundColors().normal(1))
            << "shown at once";
        test_support::keepWidgetPicture(frame, QStringLiteral("frame_button_set_%1_%2").arg(c.set).arg(look));
    };
    for (Case const c :
         {Case{0, "#9DD6EB", "#C8EDFA", 255}, Case{1, "#4094F7", "#D5E7FD", 255}, Case{2, "#0E73F6", "#C2DDFC", 128}})
        expectSet(c, QStringLiteral("themed"));
    FrameButton frame;
    frame.applyColorSet(FrameButton::ColorSet(3), 0);
    frame.applyColorSet(FrameButton::ColorSet(3), 1);
    EXPECT_EQ(frame.backgroundColors().normal(1), QColor("#EDEDED")) << "id 1 falls back: nothing was set";
    EXPECT_EQ(frame.borderColors().hover(0), QColor("#9DD6EB"));

    application.reset();
    for (Case const c : {Case{1, "#58DA00", "#D4FFC6", 255}, Case{2, "#70E237", "#C0ECB4", 128}})
        expectSet(c, QStringLiteral("without_theme"));
}

// On every fill of the accent sets, at rest, under the pointer and pressed, the dark text the flat button writes on
// them reads in both themes, and each state looks different from the rest one.
TEST_F(DropDownButtonTest, AccentSetFillsCarryDarkTextInBothThemes)
{
    using ui::common::theme::StandardTheme;
    QColor const text("#595959");
    for (StandardTheme const theme : {StandardTheme::night, StandardTheme::day}) {
        application->themeManager()->load(ui::common::theme::standardThemePath(theme));
        QString const themeName = application->themeManager()->currentTheme()->name();
        SCOPED_TRACE(themeName.toStdString());
        for (int set : {1, 2}) {
            SCOPED_TRACE(set);
            FrameButton frame;
            frame.resize(40, 20);
            frame.applyColorSet(FrameButton::ColorSet(set), 0);
            QImage normal;
            for (VisualState const visual : {VisualState::normal, VisualState::hover, VisualState::pressed}) {
                SCOPED_TRACE(int(visual));
                frame.setVisualState(visual);
                stepAt(m_now + 400);
                QImage const picture = test_support::widgetPicture(frame);
                test_support::keepPicture(
                    picture, QStringLiteral("frame_button_%1_set_%2_%3").arg(themeName).arg(set).arg(int(visual)));
                QColor const fill = picture.pixelColor(20, 10);
                EXPECT_GE(test_support::contrastRatio(text, fill), 4.5) << fill.name().toStdString();
                if (visual == VisualState::normal)
                    normal = picture;
                else
                    EXPECT_NE(picture, normal) << "looks different from normal";
            }
        }
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

// Given tables show at once; the duration given is halved around a press as the default one is.
TEST_F(DropDownButtonTest, FrameTablesJumpAndTheDurationIsTheCallers)
{
    FrameButton frame;
    frame.resize(40, 20);
    frame.setBackgroundColors(
        ui::common::ColorTable(QColor(0, 0, 0), QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200)));
    EXPECT_EQ(QColor(test_support::widgetPicture(frame).pixel(20, 10)), QColor(0, 0, 0));
    frame.setTransitionDuration(std::chrono::milliseconds(100));
    frame.setVisualState(VisualState::hover);
    stepAt(m_now + 100);
    EXPECT_EQ(QColor(test_support::widgetPicture(frame).pixel(20, 10)), QColor(200, 0, 0));
    frame.setVisualState(VisualState::pressed);
    stepAt(m_now + 50);
    EXPECT_EQ(QColor(test_support::widgetPicture(frame).pixel(20, 10)), QColor(0, 200, 0));
}

// The rounding type picks the corners that are rounded; the radius is in pixels as given.
TEST_F(DropDownButtonTest, FrameRoundsTheCornersOfItsType)
{
    struct Case
    {
        FrameButton::RoundingType type;
        bool topLeftSquare, topRightSquare, bottomLeftSquare;
    };
    for (Case const c : {Case{FrameButton::All, false, false, false}, Case{FrameButton::Left, false, true, false},
                         Case{FrameButton::Right, true, false, true}, Case{FrameButton::Top, false, false, true},
                         Case{FrameButton::Bottom, true, true, false}}) {
        SCOPED_TRACE(int(c.type));
        FrameButton frame;
        frame.resize(40, 20);
        frame.setEnabledBorder(false);
        frame.setCornerRadius(6.0, c.type);
        QImage const picture = test_support::paintedAlone(frame);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)) > 0, c.topLeftSquare);
        EXPECT_EQ(qAlpha(picture.pixel(39, 0)) > 0, c.topRightSquare);
        EXPECT_EQ(qAlpha(picture.pixel(0, 19)) > 0, c.bottomLeftSquare);
    }
}

// The button lies on the theme's control colours and both its icons stand out from them in every state of either
// theme; hover and press change the look, and a disabled button is dimmer, never brighter.
TEST_F(DropDownButtonTest, IconsStandOutFromTheButtonInBothThemes)
{
    struct
    {
        VisualState visual;
        char const* name;
    } const states[] = {{VisualState::normal, "normal"},
                        {VisualState::hover, "hover"},
                        {VisualState::pressed, "pressed"},
                        {VisualState::disabled, "disabled"}};
    for (auto const& theme : test_support::standardThemes()) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        // A tool icon of the drawing tool bar, which uses the button.
        DropDownButton button(QStringLiteral("draw_tools/pen"));
        button.resize(button.sizeHint() + QSize(20, 10));
        showTopLevel(&button);
        QRect iconRect, arrowRect;
        button.getIconsGeometries(button.contentsRect(), false, iconRect, arrowRect);
        QImage normal;
        double normalArrow = 0.0;
        for (auto const& state : states) {
            SCOPED_TRACE(state.name);
            button.setEnabled(state.visual != VisualState::disabled);
            if (state.visual != VisualState::disabled)
                button.setVisualState(state.visual);
            stepAt(m_now + 400);
            QImage const picture = test_support::widgetPicture(button);
            test_support::keepPicture(picture, QStringLiteral("drop_down_button_%1_%2").arg(theme.name, state.name));
            QColor const ground = picture.pixelColor(iconRect.right() + 8, iconRect.center().y());
            test_support::InkOnGround const icon = test_support::inkOnGround(picture, iconRect, ground);
            test_support::InkOnGround const arrow = test_support::inkOnGround(picture, arrowRect, ground);
            if (state.visual == VisualState::normal) {
                normal = picture;
                normalArrow = arrow.ratio;
            } else {
                EXPECT_NE(picture, normal) << "looks different from normal";
            }
            if (state.visual == VisualState::disabled) {
                EXPECT_LT(arrow.ratio, normalArrow) << "dimmer: " << arrow.describe();
                EXPECT_GE(arrow.ratio, 1.5) << "still seen: " << arrow.describe();
            } else {
                EXPECT_GE(icon.ratio, 3.0) << "icon " << icon.describe();
                EXPECT_GE(arrow.ratio, 3.0) << "arrow " << arrow.describe();
            }
        }
    }
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

} // namespace
