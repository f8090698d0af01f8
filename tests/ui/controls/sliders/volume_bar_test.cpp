#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/themed_tooltip.h"
#include "tests/ui/language_change.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/slider.h"
#include "ui/controls/slider_with_buttons.h"
#include "ui/controls/volume_bar.h"

#include <QCoreApplication>
#include <QTranslator>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

VZ_USE_TEST_MAIN(sliders_widgets_application);

namespace {

using test_support::themedTooltip;
using ui::controls::IconedButton;
using ui::controls::Slider;
using ui::controls::SliderWithButtons;
using ui::controls::VolumeBar;

class VolumeBarTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        bar = std::make_unique<VolumeBar>();
        bar->resize(200, bar->sizeHint().height());
        slider = test_support::descendantOfType<Slider>(bar.get());
        button = test_support::descendantOfType<IconedButton>(bar.get());
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(button, nullptr);
    }

    void TearDown() override
    {
        bar.reset();
        ThemedWidgets::TearDown();
    }

    std::unique_ptr<VolumeBar> bar;
    Slider* slider = nullptr;
    IconedButton* button = nullptr;
};

struct VolumeCase
{
    float volume;
    int value;
    char const* tooltip;
    int buttonState; // 0 muted, 1 audible, 2 full
};

class VolumeBarVolumeTest : public VolumeBarTest, public ::testing::WithParamInterface<VolumeCase>
{
};

// A volume puts the slider at ten thousand times it, shows the per cent as the slider's tool tip, the button's state
// and is reported back as read from the slider.
TEST_P(VolumeBarVolumeTest, VolumeSetsSliderTooltipAndButton)
{
    VolumeCase const c = GetParam();
    bar->setVolume(0.3f);
    QSignalSpy volumes(bar.get(), &VolumeBar::volumeChanged);
    bar->setVolume(c.volume);
    EXPECT_EQ(slider->value(), c.value);
    EXPECT_EQ(slider->toolTip(), QString::fromUtf8(c.tooltip));
    EXPECT_EQ(button->activatedStateId(), c.buttonState);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_FLOAT_EQ(volumes.at(0).at(0).toFloat(), c.value / 10000.0f);
    EXPECT_FLOAT_EQ(bar->volume(), c.value / 10000.0f);
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Mute"));
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeBarVolumeTest,
    ::testing::Values(VolumeCase{0.5f, 5000, "Volume 50%", 1}, VolumeCase{1.0f, 10000, "Volume 100%", 2},
                      VolumeCase{0.0f, 0, "Volume 0%", 1}, VolumeCase{0.12345f, 1234, "Volume 12%", 1},
                      VolumeCase{0.9999f, 9999, "Volume 99%", 1}, VolumeCase{2.0f, 10000, "Volume 100%", 2}));

// A volume read from the bar and set again lands on the slider value it came from, for every value (a plain
// truncation of the float product drops 7 to 6); a volume that is not a number changes nothing.
TEST_F(VolumeBarTest, VolumeRoundTripKeepsEverySliderValue)
{
    for (int value = 0; value <= 10000; ++value) {
        slider->setValue(value);
        bar->setVolume(bar->volume());
        ASSERT_EQ(slider->value(), value);
    }
    slider->setValue(4000);
    bar->setVolume(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slider->value(), 4000);
    bar->setVolume(-0.5f);
    EXPECT_EQ(slider->value(), 0);
}

// Muting silences the slider and remembers the value; unmuting brings it back unless the user moved the slider
// meanwhile; a bar never muted comes back from 0 at 50.
TEST_F(VolumeBarTest, MuteAndUnmute)
{
    bar->setVolume(0.7f);
    QSignalSpy volumes(bar.get(), &VolumeBar::volumeChanged);
    bar->setMuteMode(true);
    EXPECT_EQ(slider->value(), 0);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_FLOAT_EQ(volumes.at(0).at(0).toFloat(), 0.0f);
    EXPECT_EQ(button->activatedStateId(), 0);
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Unmute"));
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*bar, QStringLiteral("volume_bar_muted"));

    bar->setMuteMode(false);
    EXPECT_EQ(slider->value(), 7000);
    EXPECT_EQ(button->activatedStateId(), 1);
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Mute"));
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*bar, QStringLiteral("volume_bar_audible"));

    bar->setMuteMode(true);
    slider->setValue(2500);
    EXPECT_EQ(button->activatedStateId(), 0) << "still muted while the user moves the slider";
    bar->setMuteMode(false);
    EXPECT_EQ(slider->value(), 2500) << "the user's value stays";

    VolumeBar fresh;
    auto* const freshSlider = test_support::descendantOfType<Slider>(&fresh);
    fresh.setVolume(0.0f);
    fresh.setMuteMode(false);
    EXPECT_EQ(freshSlider->value(), 50);
    EXPECT_FLOAT_EQ(fresh.volume(), 0.005f);
}

// An owner that says "muted" twice must not lose the volume to come back to.
TEST_F(VolumeBarTest, MutingTwiceKeepsTheVolumeToRestore)
{
    bar->setVolume(0.6f);
    bar->setMuteMode(true);
    bar->setMuteMode(true);
    bar->setMuteMode(false);
    EXPECT_EQ(slider->value(), 6000);
}

// A click on the button is only reported: the volume and the button's state stay.
TEST_F(VolumeBarTest, ButtonClickOnlyReports)
{
    bar->setVolume(1.0f);
    showTopLevel(bar.get());
    QSignalSpy clicks(bar.get(), &VolumeBar::muteButtonClicked);
    QSignalSpy volumes(bar.get(), &VolumeBar::volumeChanged);
    test_support::pointerClick(button);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(volumes.count(), 0);
    EXPECT_EQ(slider->value(), 10000);
    EXPECT_EQ(button->activatedStateId(), 2);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*bar, QStringLiteral("volume_bar_full"));
}

// The border is a ring one point wide inside the bar, drawn only when asked for.
TEST_F(VolumeBarTest, BorderIsARingWhenVisible)
{
    int const middle = bar->height() / 2;
    EXPECT_NE(test_support::paintedAlone(*bar).pixelColor(0, middle), QColor("#D0E2EA"));
    bar->setVisibleBorder(true);
    QImage const image = test_support::paintedAlone(*bar);
    EXPECT_EQ(image.pixelColor(0, middle), QColor("#D0E2EA"));
    EXPECT_EQ(image.pixelColor(bar->width() - 1, middle), QColor("#D0E2EA"));
    EXPECT_EQ(image.pixelColor(bar->width() / 2, 0), QColor("#D0E2EA"));
    EXPECT_NE(image.pixelColor(bar->width() - 3, middle), QColor("#D0E2EA")) << "one point wide";
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*bar, QStringLiteral("volume_bar_border"));
}

// A translation that knows the volume bar's texts.
class VolumeBarTranslator : public QTranslator
{
public:
    QString translate(char const* context, char const* source, char const* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        QString const key = QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source);
        if (key == QStringLiteral("GameOverlayDialog|Mute"))
            return QStringLiteral("Stumm");
        if (key == QStringLiteral("Mix|Volume %1%"))
            return QStringLiteral("Lautstärke %1%");
        return QString();
    }
};

// A change of the interface language re-applies both tool tips in the new language, the volume's with its value.
TEST_F(VolumeBarTest, LanguageChangeRetranslatesTheTooltips)
{
    bar->setVolume(0.42f);
    VolumeBarTranslator translator;
    QCoreApplication::installTranslator(&translator);
    test_support::postLanguageChange();
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Mute")) << "posted: nothing before it is delivered";
    test_support::deliverLanguageChange();
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Stumm"));
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Lautstärke 42%"));
    // Qt announces the removal of a translator itself.
    QCoreApplication::removeTranslator(&translator);
    test_support::deliverLanguageChange();
    EXPECT_EQ(themedTooltip(button), QStringLiteral("Mute"));
    EXPECT_EQ(slider->toolTip(), QStringLiteral("Volume 42%"));
}

class SliderWithButtonsTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        // The modifiers of the last click stay the application's until the next input; later tests start clean.
        if (widget) {
            test_support::pointerClick(widget.get(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
            widget.reset();
        }
        ThemedWidgets::TearDown();
    }

    // The reduce and the increase button, in layout order.
    std::pair<IconedButton*, IconedButton*> buttons()
    {
        QList<IconedButton*> found;
        for (QObject* const child : widget->children())
            if (auto* const button = dynamic_cast<IconedButton*>(child))
                found.append(button);
        EXPECT_EQ(found.size(), 2);
        if (found[0]->x() > found[1]->x())
            std::swap(found[0], found[1]);
        return {found[0], found[1]};
    }

    void make()
    {
        widget = std::make_unique<SliderWithButtons>();
        widget->setValueRange(0, 100);
        widget->setValue(50);
        widget->resize(240, widget->sizeHint().height());
        showTopLevel(widget.get());
    }

    std::unique_ptr<SliderWithButtons> widget;
};

struct StepCase
{
    Qt::KeyboardModifiers held;
    Qt::KeyboardModifiers wideModifier;
    int increased; // the value after one click on increase from 50
};

class SliderWithButtonsStepTest : public SliderWithButtonsTest, public ::testing::WithParamInterface<StepCase>
{
};

// A click steps by 1, and by 10 only while exactly the wide-step modifiers are held; no modifier turns wide steps
// off. Reduce goes the other way by the same amount.
TEST_P(SliderWithButtonsStepTest, StepFollowsTheExactModifiers)
{
    StepCase const c = GetParam();
    make();
    widget->setWideStepModifierKey(c.wideModifier);
    auto const [reduce, increase] = buttons();
    QSignalSpy values(widget.get(), &SliderWithButtons::valueChanged);
    test_support::pointerClick(increase, Qt::LeftButton, c.held);
    EXPECT_EQ(widget->value(), c.increased);
    test_support::pointerClick(reduce, Qt::LeftButton, c.held);
    EXPECT_EQ(widget->value(), 50);
    EXPECT_EQ(values.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Steps, SliderWithButtonsStepTest,
                         ::testing::Values(StepCase{Qt::NoModifier, Qt::ControlModifier, 51},
                                           StepCase{Qt::ControlModifier, Qt::ControlModifier, 60},
                                           StepCase{Qt::ControlModifier | Qt::ShiftModifier, Qt::ControlModifier, 51},
                                           StepCase{Qt::ShiftModifier, Qt::ShiftModifier, 60},
                                           StepCase{Qt::NoModifier, Qt::NoModifier, 51},
                                           StepCase{Qt::ControlModifier, Qt::NoModifier, 51}));

// At the ends a click changes nothing and reports nothing; a wide step past an end stops at it.
TEST_F(SliderWithButtonsTest, StepsStopAtTheEnds)
{
    make();
    widget->setStep(3);
    widget->setWideStep(25);
    auto const [reduce, increase] = buttons();
    EXPECT_TRUE(reduce->autoRepeat());
    EXPECT_TRUE(increase->autoRepeat());
    widget->setValue(98);
    QSignalSpy values(widget.get(), &SliderWithButtons::valueChanged);
    test_support::pointerClick(increase);
    EXPECT_EQ(widget->value(), 100);
    test_support::pointerClick(increase);
    EXPECT_EQ(values.count(), 1) << "nothing at the maximum";

    widget->setValue(10);
    test_support::pointerClick(reduce, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(widget->value(), 0);

    widget->setValueRange(INT_MIN, INT_MAX);
    widget->setValue(INT_MAX - 1);
    test_support::pointerClick(increase, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(widget->value(), INT_MAX) << "a step past int's end does not wrap";

    widget->setButtonTooltips(QStringLiteral("Less"), QStringLiteral("More"));
    EXPECT_EQ(themedTooltip(reduce), QStringLiteral("Less"));
    EXPECT_EQ(themedTooltip(increase), QStringLiteral("More"));
    widget->setValueRange(0, 100);
    widget->setValue(30);
    stepAt(m_now + 1000); // the state fades end before the picture
    test_support::keepWidgetPicture(*widget, QStringLiteral("slider_with_buttons"));
}

} // namespace
