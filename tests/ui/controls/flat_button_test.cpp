#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/tooltip/tooltip.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <array>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::FlatButton;
using Four = std::array<QColor, 4>;

// The four colours of an id: normal, hover, pressed, disabled.
Four flatFour(ColorTable const& table, int id = 0)
{
    return {table.normal(id), table.hover(id), table.pressed(id), table.disabled(id)};
}

QColor flatCleared(QColor color)
{
    color.setAlpha(0);
    return color;
}

std::string flatNames(Four const& colors)
{
    std::string text;
    for (QColor const& c : colors)
        text += c.name(QColor::HexArgb).toStdString() + " ";
    return text;
}

// At 72 DPI a design point is a pixel.
class FlatButtonTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    static ui::controls::PlainText* labelOf(FlatButton& button) { return button.findChild<ui::controls::PlainText*>(); }
    static ui::controls::SvgIconWidget* iconOf(FlatButton& button)
    {
        return button.findChild<ui::controls::SvgIconWidget*>();
    }
};

// Every themed style's tables as read from the theme, the frame flag, the alignment and the cursor each style
// brings.
TEST_F(FlatButtonTest, EachStyleTakesItsColoursFromTheTheme)
{
    auto const t = theme();
    ASSERT_TRUE(t);
    ColorTable const accent = t->accent(), second = t->second(), controls = t->controls(), text = t->text(),
                     textAccent = t->textAccent();
    QColor const middle = t->backgroundMiddle(), light = t->backgroundLight();
    auto const pressedOnly = [](QColor const& c) { return Four{flatCleared(c), flatCleared(c), c, flatCleared(c)}; };
    Four const secondText{text.pressed(0), text.pressed(0), text.pressed(0), text.disabled(0)};
    Four const toggleText{text.pressed(0), text.pressed(0), text.pressed(0), text.disabled(0)};
    Four const noBorder{Qt::transparent, Qt::transparent, Qt::transparent, Qt::transparent};
    ASSERT_EQ(t->name(), QStringLiteral("standard-night"));
    QColor const deeperAccent = accent.pressed(0).darker(125);
    QColor fadedAccent = accent.normal(0);
    fadedAccent.setAlphaF(0.45);

    struct Case
    {
        FlatButton::Style style;
        Four background, border, text;
        bool border_enabled;
        Qt::Alignment alignment;
    };
    std::vector<Case> const cases = {
        // White does not read on the night theme's first two accent steps: the fill starts at the third, one
        // step deeper under the pointer, and the frame of a press is the lighter accent.
        {FlatButton::Accent,
         {accent.pressed(0), deeperAccent, deeperAccent, accent.disabled(0)},
         pressedOnly(accent.normal(0)),
         flatFour(textAccent),
         true,
         Qt::AlignCenter},
        // The night theme's disabled second fill is brighter than its normal one; the window's light ground
        // stands in for it.
        {FlatButton::Second,
         {second.normal(0), second.hover(0), second.hover(0), light},
         pressedOnly(accent.pressed(0)),
         secondText,
         true,
         Qt::AlignCenter},
        {FlatButton::Transparent,
         {flatCleared(second.normal(0)), second.normal(0), second.normal(0), flatCleared(second.normal(0))},
         pressedOnly(accent.pressed(0)),
         secondText,
         true,
         Qt::AlignCenter},
        {FlatButton::Controls, flatFour(controls), pressedOnly(accent.normal(0)), secondText, true, Qt::AlignCenter},
        // Pressed, the night theme's white text reads on none of the accent steps before the last.
        {FlatButton::Toggle,
         {controls.normal(0), controls.hover(0), accent.pressed(0), controls.disabled(0)},
         noBorder,
         toggleText,
         false,
         Qt::AlignCenter},
        {FlatButton::TransparentToggle,
         {flatCleared(controls.hover(0)), controls.hover(0), accent.pressed(0), flatCleared(controls.hover(0))},
         noBorder,
         toggleText,
         false,
         Qt::AlignCenter},
        {FlatButton::Link,
         {flatCleared(middle), middle, middle, flatCleared(middle)},
         pressedOnly(accent.normal(0)),
         {accent.normal(0), accent.normal(0), accent.normal(0), fadedAccent},
         true,
         Qt::AlignCenter},
        {FlatButton::SecondLeft,
         {second.normal(0), second.hover(0), second.pressed(0), light},
         pressedOnly(accent.normal(0)),
         secondText,
         true,
         Qt::AlignLeft | Qt::AlignVCenter},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        FlatButton button(QStringLiteral("Go"), nullptr, c.style);
        EXPECT_EQ(button.style(), c.style);
        EXPECT_EQ(flatNames(flatFour(button.backgroundColors())), flatNames(c.background));
        EXPECT_EQ(flatNames(flatFour(button.borderColors())), flatNames(c.border));
        EXPECT_EQ(flatNames(flatFour(button.textColors())), flatNames(c.text));
        EXPECT_EQ(button.alignment(), c.alignment);
        EXPECT_EQ(button.cursor().shape(), c.style == FlatButton::Link ? Qt::PointingHandCursor : Qt::ArrowCursor);
        EXPECT_EQ(button.testAttribute(Qt::WA_SetCursor), c.style == FlatButton::Link);

        // A frame is drawn exactly when the style keeps its border: the edge pixel then carries the border colour
        // (cleared at rest) and the inner background; without border the background reaches the edge.
        button.resize(80, 32);
        QImage const picture = test_support::paintedAlone(button);
        test_support::keepPicture(picture, QStringLiteral("flat_button_style_%1").arg(int(c.style)));
        QColor const middlePixel = picture.pixelColor(6, 16);
        EXPECT_EQ(middlePixel.alpha(), c.background[0].alpha());
        if (c.background[0].alpha() == 255) {
            EXPECT_EQ(middlePixel.rgb(), c.background[0].rgb());
        }
        EXPECT_EQ(picture.pixelColor(40, 0).alpha() > 0, !c.border_enabled && c.background[0].alpha() > 0)
            << "the top row is the shrunk border's margin";
    }

    // The toggles light up in their checked ids 1 and 2. Disabled and on, the accent fades half into the disabled
    // controls colour: the night theme's own disabled accent is its off grey, on which a selected choice that is
    // not available looked unselected.
    FlatButton toggle(QStringLiteral("On"), nullptr, FlatButton::Toggle);
    QColor const dimmedAccent = ui::common::over(accent.pressed(0), 0.5, controls.disabled(0));
    for (int id : {1, 2}) {
        EXPECT_EQ(flatNames(flatFour(toggle.backgroundColors(), id)),
                  flatNames({accent.pressed(0), deeperAccent, deeperAccent, dimmedAccent}));
        EXPECT_EQ(toggle.textColors().normal(id), textAccent.hover(0));
        EXPECT_GT(ui::common::contrastRatio(toggle.textColors().disabled(id), toggle.backgroundColors().disabled(id)),
                  3.0)
            << "the faded text reads on the faded accent";
        // Blue against grey: apart in colour more than in lightness, so by the largest channel difference (the
        // theme's disabled accent was 9 apart from the off grey).
        QColor const on = toggle.backgroundColors().disabled(id), off = toggle.backgroundColors().disabled(0);
        int const apart = std::max(
            {std::abs(on.red() - off.red()), std::abs(on.green() - off.green()), std::abs(on.blue() - off.blue())});
        EXPECT_GE(apart, 48) << "on and off differ while disabled";
    }
    toggle.activate(FlatButton::StandardState(2));
    toggle.finishAnimation();
    toggle.resize(60, 30);
    EXPECT_EQ(test_support::paintedAlone(toggle).pixelColor(6, 15).rgb(), accent.pressed(0).rgb());
    FlatButton transparentToggle(QStringLiteral("On"), nullptr, FlatButton::TransparentToggle);
    EXPECT_EQ(transparentToggle.textColors().hover(1), textAccent.hover(0));
}

// A Custom button keeps the first tables, and only Custom takes the caller's colours, radius and alignment.
TEST_F(FlatButtonTest, OnlyCustomTakesTheCallersLook)
{
    FlatButton custom(nullptr, FlatButton::Custom);
    EXPECT_EQ(flatNames(flatFour(custom.borderColors())),
              flatNames({QColor("#CFD2D2"), QColor("#9DD6EB"), QColor("#9DD6EB"), QColor("#E7E8E8")}));
    EXPECT_EQ(flatNames(flatFour(custom.backgroundColors())),
              flatNames({QColor("#EDEDED"), QColor("#DDF3FB"), QColor("#C8EDFA"), QColor("#F6F6F6")}));
    EXPECT_EQ(flatNames(flatFour(custom.textColors())),
              flatNames({QColor("#595959"), QColor("#595959"), QColor("#4A6E82"), QColor("#B2B2B2")}));
    EXPECT_EQ(custom.roundedRadius(), 6);
    custom.setRoundedRadius(6.7, FlatButton::Top);
    EXPECT_EQ(custom.roundedRadius(), 6);
    EXPECT_EQ(custom.roundingType(), FlatButton::Top);

    FlatButton accent(QStringLiteral("OK"), nullptr, FlatButton::Accent);
    ColorTable const before = accent.borderColors();
    accent.setBorderColors(ColorTable(Qt::red));
    accent.setBackgroundColors(ColorTable(Qt::red));
    accent.setTextColors(ColorTable(Qt::red));
    accent.setRoundedRadius(1.0, FlatButton::Left);
    accent.setAlignment(Qt::AlignRight);
    accent.applyColorSet(FlatButton::Blue, 0);
    EXPECT_EQ(flatNames(flatFour(accent.borderColors())), flatNames(flatFour(before)));
    EXPECT_NE(accent.backgroundColors().normal(0), QColor(Qt::red));
    EXPECT_NE(accent.textColors().normal(0), QColor(Qt::red));
    EXPECT_EQ(accent.roundedRadius(), 6);
    EXPECT_EQ(accent.roundingType(), FlatButton::All);
    EXPECT_EQ(accent.alignment(), Qt::AlignCenter);
}

// Toggle styles drop the border and Accent brings it back; a background the caller turned off in Custom stays off
// through any style change.
TEST_F(FlatButtonTest, StyleChangesSetTheBorderButNeverTheBackground)
{
    FlatButton button(QStringLiteral("Go"), nullptr, FlatButton::Custom);
    button.resize(80, 32);
    button.setEnabledBackground(false);
    button.setStyle(FlatButton::Toggle);
    QImage const toggled = test_support::paintedAlone(button);
    EXPECT_EQ(toggled.pixelColor(6, 16).alpha(), 0) << "neither border nor background";

    // Accent: the border comes back (cleared at rest, seen while pressed), the fill stays off.
    button.setStyle(FlatButton::Accent);
    button.setVisualState(VisualState::pressed);
    button.finishAnimation();
    QImage const pressed = test_support::paintedAlone(button);
    test_support::keepPicture(pressed, QStringLiteral("flat_button_border_only_pressed"));
    EXPECT_GT(pressed.pixelColor(1, 16).alpha(), 0) << "the border";
    EXPECT_EQ(pressed.pixelColor(6, 16).alpha(), 0) << "no fill";
    EXPECT_EQ(button.style(), FlatButton::Accent);
    button.setStyle(FlatButton::Accent);
    EXPECT_EQ(button.style(), FlatButton::Accent);
}

// Pressed on either side of a change halves the glide: 150 ms instead of 300 ms.
TEST_F(FlatButtonTest, TransitionsTake300MsOr150WithAPress)
{
    FlatButton button(QStringLiteral("Go"), nullptr, FlatButton::Custom);
    button.setBackgroundColors(ColorTable(QColor(0, 0, 0), QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200)));
    button.resize(80, 32);
    struct Case
    {
        VisualState to;
        int ms;
        QColor target;
    };
    Case const cases[] = {
        {VisualState::hover, 300, QColor(200, 0, 0)},    {VisualState::pressed, 150, QColor(0, 200, 0)},
        {VisualState::hover, 150, QColor(200, 0, 0)},    {VisualState::normal, 300, QColor(0, 0, 0)},
        {VisualState::disabled, 300, QColor(0, 0, 200)}, {VisualState::pressed, 150, QColor(0, 200, 0)},
    };
    qint64 now = 1000;
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << int(c.to) << " in " << c.ms);
        stepAt(now);
        QColor const from = button.backgroundColors().color(button.currentState());
        button.setVisualState(c.to);
        stepAt(now + c.ms / 2);
        QColor const half = test_support::paintedAlone(button).pixelColor(6, 15);
        for (auto channel : {&QColor::red, &QColor::green, &QColor::blue})
            EXPECT_NEAR((half.*channel)(), ((from.*channel)() + (c.target.*channel)()) / 2, 8);
        stepAt(now + c.ms);
        EXPECT_EQ(test_support::paintedAlone(button).pixelColor(6, 15).rgb(), c.target.rgb());
        now += 1000;
    }
}

// A set fills border and background of the given id and the text of id 0, leaves what it does not name, and the
// shown text colour waits for the next change of state.
TEST_F(FlatButtonTest, ColourSetsFillTheirTables)
{
    FlatButton button(QStringLiteral("Go"), nullptr, FlatButton::Custom);
    ColorTable const border = button.borderColors();
    button.resize(40, 20);
    test_support::paintedAlone(button);
    QColor const shownText = labelOf(button)->textColor();
    button.applyColorSet(FlatButton::Blue, 1);
    ColorTable const accent = theme()->accent();
    QColor const deeper = accent.pressed(0).darker(125);
    QColor halfAccent = accent.pressed(0);
    halfAccent.setAlphaF(0.5);
    EXPECT_EQ(flatNames(flatFour(button.backgroundColors(), 1)),
              flatNames({accent.pressed(0), deeper, deeper.darker(110), halfAccent}))
        << "the theme's accent, from the step on which white reads";
    EXPECT_EQ(button.backgroundColors().normal(0), QColor("#EDEDED")) << "id 0 untouched";
    EXPECT_EQ(flatNames(flatFour(button.textColors())), flatNames({Qt::white, Qt::white, Qt::white, Qt::white}));
    EXPECT_EQ(flatNames(flatFour(button.borderColors(), 1)), flatNames(flatFour(border, 1)));
    button.resize(40, 20);
    test_support::paintedAlone(button);
    EXPECT_EQ(labelOf(button)->textColor(), shownText) << "the text colour is not jumped";

    button.applyColorSet(FlatButton::Green, 0);
    QColor halfBorder = accent.normal(0);
    halfBorder.setAlphaF(0.5);
    EXPECT_EQ(button.borderColors().normal(0), accent.normal(0));
    EXPECT_EQ(button.borderColors().disabled(0).rgba(), halfBorder.rgba());
    EXPECT_EQ(button.textColors().pressed(0), QColor("#4A6E82"));
    test_support::paintedAlone(button);
    QColor const tint = button.backgroundColors().normal(0);
    EXPECT_GT(tint.blue(), tint.red()) << "a light tint of the accent";
    EXPECT_GT(tint.lightness(), 200);

    button.applyColorSet(FlatButton::Pale, 0);
    EXPECT_EQ(button.textColors().hover(0), QColor("#667A83"));
    EXPECT_EQ(button.borderColors().normal(0), accent.normal(0)) << "Pale names no border";

    ColorTable const background = button.backgroundColors();
    button.applyColorSet(FlatButton::ColorSet(5), 0);
    EXPECT_EQ(flatNames(flatFour(button.backgroundColors())), flatNames(flatFour(background)));
}

// Text and icon show only when given; the layout puts the icon, the spacing, then the text, as the alignment and
// the orientation say, inside the style's margins.
TEST_F(FlatButtonTest, TheLayoutFollowsTextIconAlignmentAndOrientation)
{
    FlatButton button(QStringLiteral("draw_tools/add_item"), 8, QStringLiteral("Add new color"), nullptr,
                      FlatButton::Custom);
    button.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button.resize(200, 40);
    showTopLevel(&button);
    ui::controls::SvgIconWidget* const icon = iconOf(button);
    ui::controls::PlainText* const label = labelOf(button);
    ASSERT_TRUE(icon && label);
    EXPECT_EQ(icon->x(), 0) << "Custom has no margins";
    EXPECT_EQ(label->x(), icon->geometry().right() + 1 + 8);
    EXPECT_EQ(icon->geometry().center().y(), 19);
    test_support::keepWidgetPicture(button, QStringLiteral("flat_button_icon_and_text"));

    button.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QApplication::processEvents();
    EXPECT_EQ(label->geometry().right(), 199);
    button.setAlignment(Qt::AlignCenter);
    QApplication::processEvents();
    int const used = label->geometry().right() + 1 - icon->x();
    EXPECT_NEAR(icon->x(), (200 - used) / 2, 1);

    button.setOrientation(Qt::Vertical);
    QApplication::processEvents();
    EXPECT_TRUE(label->wordWrap());
    EXPECT_GT(label->y(), icon->geometry().bottom() + 8);
    test_support::keepWidgetPicture(button, QStringLiteral("flat_button_vertical"));

    button.setText(QString());
    button.setIconPath(QString());
    EXPECT_TRUE(label->isHidden());
    EXPECT_TRUE(icon->isHidden());
    button.setOrientation(Qt::Horizontal);
    QImage const bare = test_support::paintedAlone(button);
    EXPECT_EQ(bare.pixelColor(100, 20).rgb(), QColor("#EDEDED").rgb()) << "only the frame";

    // Themed styles keep 12 points at each end; SecondLeft puts the text right after it.
    FlatButton left(QStringLiteral("Left"), nullptr, FlatButton::SecondLeft);
    left.resize(200, 32);
    showTopLevel(&left);
    EXPECT_EQ(labelOf(left)->x(), 12);
    EXPECT_EQ(left.layout()->contentsMargins(), QMargins(12, 0, 12, 0));
    left.setStyle(FlatButton::Transparent);
    EXPECT_EQ(left.layout()->contentsMargins(), QMargins());
}

// setSpacing gives a button built without spacing that gap between icon and text at once, and the gap stays
// the stored spacing when the layout is rebuilt.
TEST_F(FlatButtonTest, SetSpacingSetsTheGapBetweenIconAndText)
{
    FlatButton button(QStringLiteral("draw_tools/add_item"), 0, QStringLiteral("Add"), nullptr, FlatButton::Custom);
    button.resize(200, 40);
    showTopLevel(&button);
    ui::controls::SvgIconWidget* const icon = iconOf(button);
    ui::controls::PlainText* const label = labelOf(button);
    ASSERT_TRUE(icon && label);
    auto const gap = [&] {
        QApplication::processEvents();
        return label->x() - (icon->geometry().right() + 1);
    };
    EXPECT_EQ(gap(), 0);
    button.setSpacing(10);
    EXPECT_EQ(gap(), 10);
    button.setOrientation(Qt::Horizontal);
    EXPECT_EQ(gap(), 10) << "a rebuilt layout keeps the stored spacing";
}

TEST_F(FlatButtonTest, FactoriesMakeDialogButtons)
{
    std::unique_ptr<FlatButton> const action(ui::controls::createActionButton(QStringLiteral("Save")));
    std::unique_ptr<FlatButton> const cancel(ui::controls::createCancelButton(QStringLiteral("Cancel")));
    std::unique_ptr<FlatButton> const link(
        ui::controls::createLinkButton(QStringLiteral("draw_tools/add_item"), 4, QStringLiteral("More")));
    std::unique_ptr<FlatButton> const plainLink(ui::controls::createLinkButton(QString(), 4, QStringLiteral("Help")));
    struct Case
    {
        FlatButton* button;
        FlatButton::Style style;
        QString text;
    };
    for (Case const& c :
         {Case{action.get(), FlatButton::Accent, "Save"}, Case{cancel.get(), FlatButton::Second, "Cancel"},
          Case{link.get(), FlatButton::Link, "More"}, Case{plainLink.get(), FlatButton::Link, "Help"}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(c.button->parentWidget(), nullptr);
        EXPECT_EQ(c.button->style(), c.style);
        EXPECT_EQ(c.button->text(), c.text);
        QFont const font = c.button->font();
        EXPECT_EQ(font.family(), ui::fonts::regularPx(12).family());
        EXPECT_EQ(font.styleName(), ui::fonts::regularPx(12).styleName());
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_EQ(c.button->height(), 32);
        EXPECT_EQ(c.button->minimumHeight(), 32);
        EXPECT_EQ(c.button->maximumHeight(), 32);
    }
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(iconOf(*link)->isHidden());
    EXPECT_EQ(link->layout()->contentsMargins(), QMargins(8, 0, 12, 0)) << "an icon narrows the leading margin";
    EXPECT_TRUE(iconOf(*plainLink)->isHidden());
    EXPECT_EQ(plainLink->layout()->contentsMargins(), QMargins(12, 0, 12, 0));
    link->resize(link->sizeHint());
    test_support::keepWidgetPicture(*link, QStringLiteral("flat_button_link"));
    action->resize(100, 32);
    test_support::keepWidgetPicture(*action, QStringLiteral("flat_button_action"));
}

// Themed buttons follow a theme change; a button with its own theme reads that theme again.
TEST_F(FlatButtonTest, ThemedColoursFollowTheTheme)
{
    auto* const themes = application->themeManager();
    auto const night = themes->currentTheme();
    FlatButton follows(QStringLiteral("A"), nullptr, FlatButton::Second);
    FlatButton own(QStringLiteral("B"), night, nullptr, FlatButton::Second);
    FlatButton custom(QStringLiteral("C"), nullptr, FlatButton::Custom);
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    auto const day = themes->currentTheme();
    ASSERT_NE(day, night);
    ASSERT_NE(day->second().normal(0), night->second().normal(0)) << "the two themes must differ to tell";
    EXPECT_EQ(follows.backgroundColors().normal(0), day->second().normal(0));
    EXPECT_EQ(own.backgroundColors().normal(0), night->second().normal(0));
    EXPECT_EQ(custom.backgroundColors().normal(0), QColor("#EDEDED"));
    follows.resize(60, 30);
    EXPECT_EQ(test_support::paintedAlone(follows).pixelColor(6, 15).rgb(), day->second().normal(0).rgb())
        << "shown at once";
    themes->load(QStringLiteral(":/themes/standard-night.json"));
}

// The tool tip shows while the pointer is over the button and goes when it leaves or the button hides.
TEST_F(FlatButtonTest, TheToolTipShowsOnlyOnHover)
{
    QWidget host;
    host.resize(200, 100);
    auto* const button = new FlatButton(QStringLiteral("Go"), &host, FlatButton::Second);
    button->setGeometry(20, 20, 80, 32);
    button->setToolTip(QStringLiteral("Start now"));
    showTopLevel(&host);
    auto const balloon = [] {
        for (QWidget* const window : QApplication::topLevelWidgets())
            for (ui::controls::PlainText* const label : window->findChildren<ui::controls::PlainText*>())
                if (label->text() == QLatin1String("Start now"))
                    return window;
        return static_cast<QWidget*>(nullptr);
    };
    ASSERT_NE(balloon(), nullptr);
    EXPECT_FALSE(balloon()->isVisible());

    test_support::moveCursorTo(button);
    EXPECT_EQ(button->currentState().visualState(), VisualState::hover);
    EXPECT_TRUE(balloon()->isVisible());

    test_support::moveCursorTo(&host, QPoint(150, 80));
    EXPECT_EQ(button->currentState().visualState(), VisualState::normal);
    EXPECT_FALSE(balloon()->isVisible());

    test_support::moveCursorTo(button);
    ASSERT_TRUE(balloon()->isVisible());
    button->hide();
    EXPECT_FALSE(balloon()->isVisible());

    // Another edge replaces the tool tip; the text-only setter keeps the edge.
    button->setToolTip(QStringLiteral("Later"), Qt::TopEdge);
    button->setToolTip(QStringLiteral("Start now"));
    EXPECT_EQ(button->findChildren<ui::controls::Tooltip*>().size(), 1);
    EXPECT_EQ(button->findChild<ui::controls::Tooltip*>()->edge(), Qt::TopEdge);
}

TEST_F(FlatButtonTest, TheRoundingTypeDecidesTheFramesCorners)
{
    struct Case
    {
        int type;
        bool topLeft, topRight, bottomLeft;
    } const cases[] = {
        {FlatButton::All, false, false, false},  {FlatButton::Left, false, true, false},
        {FlatButton::Right, true, false, true},  {FlatButton::Top, false, false, true},
        {FlatButton::Bottom, true, true, false}, {5, true, true, true},
    };
    for (Case const& c : cases) {
        FlatButton button(nullptr, FlatButton::Custom);
        button.setEnabledBorder(false);
        button.setRoundingType(FlatButton::RoundingType(c.type));
        EXPECT_EQ(button.roundingType(), c.type);
        button.resize(60, 30);
        QImage const picture = test_support::paintedAlone(button);
        // A square corner is filled to its very pixel; a rounded one leaves it clear.
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)) > 0, c.topLeft) << "type " << c.type;
        EXPECT_EQ(qAlpha(picture.pixel(59, 0)) > 0, c.topRight) << "type " << c.type;
        EXPECT_EQ(qAlpha(picture.pixel(0, 29)) > 0, c.bottomLeft) << "type " << c.type;
        test_support::keepPicture(picture, QStringLiteral("flat_button_rounding_%1").arg(c.type));
    }
}

struct LookCase
{
    ui::common::theme::StandardTheme theme;
    FlatButton::Style style;
    int stateId;
    bool textOnFill; // the text stands on the button's own fill, not on the window
};

std::ostream& operator<<(std::ostream& out, LookCase const& c)
{
    return out << test_support::themeTag(c.theme).toStdString() << " style " << int(c.style) << " id " << c.stateId;
}

class FlatButtonLookTest : public FlatButtonTest, public ::testing::WithParamInterface<LookCase>
{
};

// Each style as a person drives it, in both themes: the pointer over it, a press and disabling each change its
// look; disabled it stands out less from the window than enabled; and its text reads (4.5:1) on what it stands on,
// at rest, under the pointer and pressed (where a toggle's fill turns to the accent under the theme's own text).
TEST_P(FlatButtonLookTest, EveryStateShowsAndTheTextReads)
{
    LookCase const c = GetParam();
    application->themeManager()->load(standardThemePath(c.theme));
    auto const t = theme();
    QColor const ground = test_support::windowGround(*t);
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    // Upright strokes cover whole pixels: the text's own colour shows in them, not only its soft edges.
    auto* const button = new FlatButton(QStringLiteral("HILL"), &window, c.style);
    button->setFont(ui::fonts::regularPx(12));
    button->activate(FlatButton::StandardState(c.stateId));
    button->setFixedSize(90, 32);
    layout->addWidget(button);
    showTopLevel(&window);
    QString const name = QStringLiteral("flat_button_look_%1_style%2_id%3_")
                             .arg(test_support::themeTag(c.theme))
                             .arg(int(c.style))
                             .arg(c.stateId);
    auto picture = [&](QString const& state) {
        button->finishAnimation();
        QImage const image = test_support::paintedOn(*button, ground);
        test_support::keepPicture(image, name + state);
        return image;
    };
    // The text's contrast to the ground it stands on: the fill beside the text, or the window.
    auto textContrast = [&](QImage const& image) {
        QColor const fill = c.textOnFill ? QColor(image.pixel(6, 16)) : ground;
        return test_support::peakContrast(image.copy(12, 4, 66, 24), fill);
    };

    test_support::moveCursorAway();
    QImage const normal = picture(QStringLiteral("normal"));
    test_support::moveCursorTo(button);
    ASSERT_EQ(button->currentState().visualState(), VisualState::hover);
    QImage const hover = picture(QStringLiteral("hover"));
    QTest::mousePress(button, Qt::LeftButton);
    QImage const pressed = picture(QStringLiteral("pressed"));
    test_support::moveCursorAway();
    QTest::mouseRelease(button, Qt::LeftButton);
    button->setEnabled(false);
    QImage const disabled = picture(QStringLiteral("disabled"));

    test_support::expectStatesApart(normal, hover, pressed, disabled, ground);
    EXPECT_GE(textContrast(normal), 4.5) << "text at rest";
    EXPECT_GE(textContrast(hover), 4.5) << "text under the pointer";
    // Pressed, the text's colour reads on the fill the press shows beside it. Its colour, not its drawn strokes:
    // the thin strokes of small text keep only part of their colour, which no accent step under the day theme's
    // dark text makes up for.
    EXPECT_GE(test_support::contrastRatio(button->textColors().pressed(c.stateId), QColor(pressed.pixel(6, 16))), 4.5)
        << "text pressed";
}

using ui::common::theme::StandardTheme;

INSTANTIATE_TEST_SUITE_P(ThemesAndStyles, FlatButtonLookTest,
                         ::testing::Values(LookCase{StandardTheme::night, FlatButton::Accent, 0, true},
                                           LookCase{StandardTheme::day, FlatButton::Accent, 0, true},
                                           LookCase{StandardTheme::night, FlatButton::Second, 0, true},
                                           LookCase{StandardTheme::day, FlatButton::Second, 0, true},
                                           LookCase{StandardTheme::night, FlatButton::Link, 0, false},
                                           LookCase{StandardTheme::day, FlatButton::Link, 0, false},
                                           LookCase{StandardTheme::night, FlatButton::Toggle, 1, true},
                                           LookCase{StandardTheme::day, FlatButton::Toggle, 1, true},
                                           LookCase{StandardTheme::night, FlatButton::Controls, 0, true},
                                           LookCase{StandardTheme::day, FlatButton::Controls, 0, true},
                                           LookCase{StandardTheme::night, FlatButton::SecondLeft, 0, true},
                                           LookCase{StandardTheme::day, FlatButton::SecondLeft, 0, true},
                                           LookCase{StandardTheme::night, FlatButton::Transparent, 0, false},
                                           LookCase{StandardTheme::day, FlatButton::Transparent, 0, false},
                                           LookCase{StandardTheme::night, FlatButton::Toggle, 0, true},
                                           LookCase{StandardTheme::day, FlatButton::Toggle, 0, true},
                                           LookCase{StandardTheme::night, FlatButton::TransparentToggle, 0, false},
                                           LookCase{StandardTheme::day, FlatButton::TransparentToggle, 0, false},
                                           LookCase{StandardTheme::night, FlatButton::TransparentToggle, 1, true},
                                           LookCase{StandardTheme::day, FlatButton::TransparentToggle, 1, true}));

} // namespace
