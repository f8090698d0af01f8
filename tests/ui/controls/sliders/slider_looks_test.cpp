/*
 * Paints sliders and radio buttons in the night and day themes and measures how their looks differ
 * from one another and from the window's ground colour. The parameterised test takes one theme and
 * one control, drives it through normal, hover, pressed and disabled in that order, keeps a
 * picture of each state and compares the four. A second test on the same fixture loops over the
 * themes itself and measures the contrast of the radio button's text alone. In both, the theme is
 * loaded before the ground colour is read and the control is built, and the clock is stepped on
 * before each picture.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/radio_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/slider_with_buttons.h"

#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(sliders_widgets_application);

namespace {

using ui::common::theme::StandardTheme;

enum class Kind
{
    slider,
    sliderWithButtons,
    radioUnchecked,
    radioChecked,
};

// The theme's tag and the name together label a case in failure messages and in the kept pictures'
// names, so each pair has to be unique.
struct LookCase
{
    StandardTheme theme;
    Kind kind;
    char const* name;
};

// GoogleTest prints the parameter with this when a case fails; it is found by argument lookup, so
// it has to stay in the namespace of LookCase.
std::ostream& operator<<(std::ostream& out, LookCase const& c)
{
    return out << test_support::themeTag(c.theme).toStdString() << " " << c.name;
}

class SliderLookTest : public test_support::ThemedWidgets, public ::testing::WithParamInterface<LookCase>
{
protected:
    void TearDown() override
    {
        // The window takes its control with it, while the base fixture is still set up.
        window.reset();
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    std::unique_ptr<QWidget> window;
};

// The sliders and radio buttons as a person drives them, in both themes: the pointer over them and a press change
// their look, and disabled they stand out less from the window than enabled, never more.
TEST_P(SliderLookTest, EveryStateShowsAndDisabledIsDimmer)
{
    LookCase const c = GetParam();
    application->themeManager()->load(standardThemePath(c.theme));
    QColor const ground = test_support::windowGround(*ui::common::currentTheme());
    window = std::make_unique<QWidget>();
    auto* const layout = new QHBoxLayout(window.get());
    QWidget* control = nullptr;
    QWidget* pointed = nullptr; // what the pointer goes over and presses
    switch (c.kind) {
    case Kind::slider: {
        auto* const slider = new ui::controls::Slider(false, false);
        slider->setRange(0, 100);
        slider->setValue(40);
        slider->setFixedSize(160, 24);
        control = pointed = slider;
        break;
    }
    // The whole control is pictured, but the pointer events go to the slider inside it: QTest
    // hands an event to the very widget it is given, at a point in that widget's own coordinates.
    case Kind::sliderWithButtons: {
        auto* const slider = new ui::controls::SliderWithButtons;
        slider->setValueRange(0, 100);
        slider->setValue(40);
        slider->setFixedSize(200, 24);
        control = slider;
        pointed = test_support::descendantOfType<ui::controls::Slider>(slider);
        break;
    }
    case Kind::radioUnchecked:
    case Kind::radioChecked: {
        auto* const radio = new ui::controls::RadioButton(QStringLiteral("HILL"), nullptr);
        radio->setChecked(c.kind == Kind::radioChecked);
        control = pointed = radio;
        break;
    }
    }
    // The layout gives the control to the window, which deletes it. A new kind needs its own case
    // above, or control stays null here and is dereferenced for the picture.
    layout->addWidget(control);
    showTopLevel(window.get());
    QString const name =
        QStringLiteral("look_%1_%2_").arg(test_support::themeTag(c.theme), QString::fromLatin1(c.name));
    // The step of 1000 lets the state fades end, so that a picture shows the settled look and not
    // a blend of two states.
    auto picture = [&](QString const& state) {
        stepAt(m_now + 1000);
        QImage const image = test_support::paintedOn(*control, ground);
        test_support::keepPicture(image, name + state);
        return image;
    };

    test_support::moveCursorAway();
    QImage const normal = picture(QStringLiteral("normal"));
    // On the radio button, the middle of its 16-point icon; on a slider, two fifths of the width,
    // the same share as the value 40 of 0 to 100. A slider 160 wide and 24 high gives (64, 12).
    QPoint const inside = c.kind == Kind::radioUnchecked || c.kind == Kind::radioChecked
                              ? QPoint(8, pointed->height() / 2)
                              : QPoint(pointed->width() * 2 / 5, pointed->height() / 2);
    test_support::moveCursorTo(pointed, inside);
    QImage const hover = picture(QStringLiteral("hover"));
    QTest::mousePress(pointed, Qt::LeftButton, Qt::NoModifier, inside);
    QImage const pressed = picture(QStringLiteral("pressed"));
    // Released and moved off before disabling, so that the last picture holds neither the press
    // nor the hover.
    QTest::mouseRelease(pointed, Qt::LeftButton, Qt::NoModifier, inside);
    test_support::moveCursorAway();
    control->setEnabled(false);
    QImage const disabled = picture(QStringLiteral("disabled"));

    test_support::expectStatesApart(normal, hover, pressed, disabled, ground);
    // The brightest part of a disabled control stands out less too: no part of it lights up when disabled.
    EXPECT_LT(test_support::peakContrast(disabled, ground), test_support::peakContrast(normal, ground));
}

// Four kinds in two themes make eight cases; a new kind needs a row for each theme.
INSTANTIATE_TEST_SUITE_P(ThemesAndControls, SliderLookTest,
                         ::testing::Values(LookCase{StandardTheme::night, Kind::slider, "slider"},
                                           LookCase{StandardTheme::day, Kind::slider, "slider"},
                                           LookCase{StandardTheme::night, Kind::sliderWithButtons, "buttons"},
                                           LookCase{StandardTheme::day, Kind::sliderWithButtons, "buttons"},
                                           LookCase{StandardTheme::night, Kind::radioUnchecked, "radio_off"},
                                           LookCase{StandardTheme::day, Kind::radioUnchecked, "radio_off"},
                                           LookCase{StandardTheme::night, Kind::radioChecked, "radio_on"},
                                           LookCase{StandardTheme::day, Kind::radioChecked, "radio_on"}));

// The radio button's text reads on the window in both themes, checked or not (4.5:1).
TEST_F(SliderLookTest, RadioTextReads)
{
    // Run with TEST_F, this test has no parameter, so GetParam must not be called here.
    for (StandardTheme const which : {StandardTheme::night, StandardTheme::day}) {
        application->themeManager()->load(standardThemePath(which));
        QColor const ground = test_support::windowGround(*ui::common::currentTheme());
        for (bool const checked : {false, true}) {
            ui::controls::RadioButton radio(QStringLiteral("HILL"), nullptr);
            radio.setChecked(checked);
            // No layout sizes this button, so it takes its own size hint before it is painted.
            radio.resize(radio.sizeHint());
            stepAt(m_now + 1000);
            QImage const image = test_support::paintedOn(radio, ground);
            // Right of the 16-point icon and its gap lies the text alone.
            EXPECT_GE(test_support::peakContrast(image.copy(22, 0, image.width() - 22, image.height()), ground), 4.5)
                << test_support::themeTag(which).toStdString() << " checked " << checked;
        }
    }
}

} // namespace
