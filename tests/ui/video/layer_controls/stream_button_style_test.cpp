#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/flat_button.h"
#include "ui/video/stream_button_style_applier.h"

#include <QFont>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::FlatButton;
using ui::video::StreamButtonStyleApplier;

class StreamButtonStyle : public test_support::ThemedWidgets
{
protected:
    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }
};

// State 0 looks like an accent button that stays at its hover colour while pressed; state 1 takes the error
// colour, "#EB1717" under the pointer and pressed; a border shows only while pressed; the text keeps the accent
// text colours in both states, in the title font at 12 units, medium weight.
TEST_F(StreamButtonStyle, TheTwoLooksComeFromTheTheme)
{
    for (QString const& name : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(name.toStdString());
        test_support::useTheme(*application, name);
        FlatButton button(QStringLiteral("Stream"), nullptr, FlatButton::Accent);
        StreamButtonStyleApplier const style(&button);
        EXPECT_EQ(button.style(), FlatButton::Custom);
        ui::common::ColorTable const accent = theme()->accent();
        ui::common::ColorTable const background = button.backgroundColors();
        struct Case
        {
            State state;
            QColor expected;
        };
        Case const backgrounds[] = {
            {State(0, VisualState::normal), accent.normal(0)},
            {State(0, VisualState::hover), accent.hover(0)},
            {State(0, VisualState::pressed), accent.hover(0)},
            {State(0, VisualState::disabled), accent.disabled(0)},
            {State(1, VisualState::normal), theme()->errorColor()},
            {State(1, VisualState::hover), QColor(QStringLiteral("#EB1717"))},
            {State(1, VisualState::pressed), QColor(QStringLiteral("#EB1717"))},
            {State(1, VisualState::disabled), accent.disabled(0)},
        };
        for (Case const& c : backgrounds)
            EXPECT_EQ(background.color(c.state), c.expected) << c.state.id() << " " << int(c.state.visualState());

        ui::common::ColorTable const border = button.borderColors();
        for (int const id : {0, 1}) {
            for (VisualState const visual : {VisualState::normal, VisualState::hover, VisualState::disabled})
                EXPECT_EQ(border.color(State(id, visual)).alpha(), 0) << id << " " << int(visual);
            EXPECT_EQ(border.color(State(id, VisualState::pressed)).alpha(), 255) << id;
        }
        EXPECT_EQ(border.pressed(1), QColor(QStringLiteral("#920000")));
        EXPECT_EQ(border.pressed(0).rgb(), accent.pressed(0).rgb());

        ui::common::ColorTable const text = button.textColors();
        for (VisualState const visual :
             {VisualState::normal, VisualState::hover, VisualState::pressed, VisualState::disabled})
            EXPECT_EQ(text.color(State(1, visual)), theme()->textAccent().color(State(0, visual))) << int(visual);
        EXPECT_EQ(button.font().pixelSize(), 12);
        EXPECT_EQ(button.font().weight(), int(QFont::Medium));
        EXPECT_EQ(button.font().family(), theme()->titleFont().family());
    }
}

// A theme change reaches the button on the next pass of the event loop; a button destroyed first, or none at all,
// leaves the applier doing nothing.
TEST_F(StreamButtonStyle, FollowsTheThemeAndOutlivesItsButton)
{
    test_support::useTheme(*application, test_support::nightTheme());
    auto button = std::make_unique<FlatButton>(QStringLiteral("Stream"), nullptr, FlatButton::Custom);
    StreamButtonStyleApplier style(button.get());
    test_support::useTheme(*application, test_support::dayTheme());
    EXPECT_EQ(button->backgroundColors().normal(0), theme()->accent().normal(0));
    EXPECT_NE(theme()->accent().normal(0), QColor()) << "the day theme has an accent of its own";

    button.reset();
    EXPECT_EQ(style.button(), nullptr);
    test_support::useTheme(*application, test_support::nightTheme());
    style.onThemeChanged();

    // Another button takes the look at once; null lets go of it.
    FlatButton other(QStringLiteral("Stream"), nullptr, FlatButton::Second);
    style.setButton(&other);
    EXPECT_EQ(other.style(), FlatButton::Custom);
    EXPECT_EQ(other.backgroundColors().normal(1), theme()->errorColor());
    style.setButton(nullptr);
    EXPECT_EQ(style.button(), nullptr);
    StreamButtonStyleApplier none(nullptr);
    none.onThemeChanged();
}

} // namespace
