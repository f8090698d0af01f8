#include "tests/support/contrast.h"
#include "tests/support/paint_counter.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/theme_variant.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/controls/check_box.h"
#include "ui/controls/check_mark.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/controls/switcher.h"

#include <QApplication>
#include <QCursor>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;
using ui::controls::BaseButton;
using ui::controls::CheckBox;
using ui::controls::CheckMark;
using ui::controls::PlainText;
using ui::controls::Switcher;

// A theme file like the day theme with other text and accent colours, so that a switch to it is seen.
QString writeVariantTheme(QTemporaryDir const& folder)
{
    return test_support::writeThemeVariant(folder, QStringLiteral(":/themes/standard-day.json"),
                                           QStringLiteral("test-variant"), [](QJsonObject& colors) {
                                               QJsonObject accent = colors.value(QStringLiteral("accent")).toObject();
                                               accent.insert(QStringLiteral("normal"), QStringLiteral("#C03020"));
                                               colors.insert(QStringLiteral("accent"), accent);
                                               QJsonObject text = colors.value(QStringLiteral("text")).toObject();
                                               text.insert(QStringLiteral("active"), QStringLiteral("#204060"));
                                               colors.insert(QStringLiteral("text"), text);
                                           });
}

// A real application object for the theme and the icon store, with animations on the test's clock. At 72 DPI a
// design point is a pixel.
class CheckBoxTest : public test_support::ThemedWidgets
{
protected:
    void finishAnimations() { stepAt(m_now + 1000); }
};

class CheckBoxStyleTest : public CheckBoxTest, public ::testing::WithParamInterface<CheckBox::Style>
{
};

// setChecked shows the value on the indicator (the check icon, or the switch moved over) and emits no click.
TEST_P(CheckBoxStyleTest, SetCheckedShowsTheValueWithoutAClick)
{
    CheckBox box(nullptr, false, GetParam());
    box.setText(QStringLiteral("Record audio"));
    box.resize(box.sizeHint());
    showTopLevel(&box);
    QSignalSpy clicks(&box, &BaseButton::clicked);

    box.setChecked(true);
    finishAnimations();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(clicks.count(), 0);
    if (GetParam() == CheckBox::CheckMarkStyle) {
        auto* const mark = test_support::descendantOfType<CheckMark>(&box);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->activatedStateId(), 1);
        auto* const icon = test_support::descendantOfType<ui::controls::SvgIconWidget>(mark);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisibleTo(mark));
    } else {
        auto* const switcher = test_support::descendantOfType<Switcher>(&box);
        ASSERT_NE(switcher, nullptr);
        EXPECT_EQ(switcher->activatedStateId(), 1);
        EXPECT_DOUBLE_EQ(switcher->position(), 1.0);
    }
    test_support::keepWidgetPicture(box, GetParam() == CheckBox::CheckMarkStyle ? QStringLiteral("check_mark_checked")
                                                                                : QStringLiteral("switcher_checked"));
    box.setChecked(false);
    finishAnimations();
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicks.count(), 0);
    test_support::keepWidgetPicture(box, GetParam() == CheckBox::CheckMarkStyle ? QStringLiteral("check_mark_unchecked")
                                                                                : QStringLiteral("switcher_unchecked"));
}

// A click anywhere on the control flips it, on the indicator as on the text, and by keyboard; each flips it once,
// and a slot connected by a user already reads the new value.
TEST_P(CheckBoxStyleTest, ClicksOnIndicatorTextAndKeysFlipItOnce)
{
    CheckBox box(nullptr, false, GetParam());
    box.setText(QStringLiteral("Show the grid"));
    box.resize(box.sizeHint());
    showTopLevel(&box);
    BaseButton* const indicator = GetParam() == CheckBox::CheckMarkStyle
                                      ? static_cast<BaseButton*>(test_support::descendantOfType<CheckMark>(&box))
                                      : static_cast<BaseButton*>(test_support::descendantOfType<Switcher>(&box));
    ASSERT_NE(indicator, nullptr);
    auto* const label = test_support::descendantOfType<PlainText>(&box);
    ASSERT_NE(label, nullptr);

    std::vector<bool> seen;
    QObject::connect(&box, &BaseButton::clicked, [&] { seen.push_back(box.isChecked()); });

    test_support::pointerClick(label);
    EXPECT_TRUE(box.isChecked()) << "a click on the text";
    EXPECT_EQ(indicator->activatedStateId(), 1);

    test_support::pointerClick(indicator);
    EXPECT_FALSE(box.isChecked()) << "a click on the indicator";
    EXPECT_EQ(indicator->activatedStateId(), 0);

    test_support::pointerClick(indicator);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(indicator->activatedStateId(), 1);

    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_FALSE(box.isChecked()) << "Space";
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_TRUE(box.isChecked()) << "Return";
    EXPECT_EQ(indicator->activatedStateId(), 1);

    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, true}));
    EXPECT_EQ(box.activatedStateId(), 0) << "only the indicator carries the checked id";
}

INSTANTIATE_TEST_SUITE_P(Styles, CheckBoxStyleTest,
                         ::testing::Values(CheckBox::SwitcherStyle, CheckBox::CheckMarkStyle));

// An empty text hides the label; the indicator stays where it was, and the box asks only for its room.
TEST_F(CheckBoxTest, EmptyTextHidesTheLabelAndKeepsTheIndicator)
{
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    auto* const box = new CheckBox(&window, false, CheckBox::CheckMarkStyle);
    layout->addWidget(box, 0, Qt::AlignLeft);
    window.resize(300, 60);
    auto* const label = test_support::descendantOfType<PlainText>(box);
    auto* const mark = test_support::descendantOfType<CheckMark>(box);
    EXPECT_TRUE(label->isHidden()) << "no text at first";

    box->setText(QStringLiteral("Mirror"));
    showTopLevel(&window);
    EXPECT_EQ(box->text(), QStringLiteral("Mirror"));
    EXPECT_TRUE(label->isVisible());
    QPoint const markWithText = mark->mapTo(&window, QPoint());
    int const widthWithText = box->width();

    box->setText(QString());
    // The box's own layout answers first, the window's on the next round.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(mark->mapTo(&window, QPoint()), markWithText);
    EXPECT_LT(box->width(), widthWithText);
    EXPECT_EQ(box->sizeHint().width(), 16);
}

// The label takes the theme's text colour and font; disabling fades it to the disabled text colour in 80 ms.
TEST_F(CheckBoxTest, DisablingFadesTheLabelIn80Ms)
{
    CheckBox box(nullptr, false, CheckBox::CheckMarkStyle);
    box.setText(QStringLiteral("Loop"));
    showTopLevel(&box);
    auto* const label = test_support::descendantOfType<PlainText>(&box);
    auto const theme = ui::common::currentTheme();
    QColor const normal = theme->text().pressed(0);
    QColor const disabled = theme->text().disabled(0);
    ASSERT_NE(normal, disabled);
    EXPECT_EQ(label->textColor(), normal);
    EXPECT_EQ(label->font().family(), theme->textFont().family());
    EXPECT_EQ(label->font().pixelSize(), theme->textFont().pixelSize());
    EXPECT_EQ(label->font().pointSizeF(), theme->textFont().pointSizeF());

    box.setEnabled(false);
    EXPECT_EQ(box.currentState().visualState(), VisualState::disabled);
    stepAt(m_now + 40);
    QColor const halfway = label->textColor();
    EXPECT_NEAR(halfway.red(), (normal.red() + disabled.red()) / 2.0, 2.0);
    EXPECT_NEAR(halfway.blue(), (normal.blue() + disabled.blue()) / 2.0, 2.0);
    stepAt(m_now + 40);
    EXPECT_EQ(label->textColor(), disabled);

    auto* const mark = test_support::descendantOfType<CheckMark>(&box);
    EXPECT_EQ(mark->currentState().visualState(), VisualState::disabled) << "the indicator greys out by itself";
}

// After setTextColor a theme switch keeps the caller's colours, while the font and the switch's colours follow
// the new theme; without it the label follows the theme too.
TEST_F(CheckBoxTest, ThemeSwitchKeepsCallersTextColours)
{
    CheckBox custom;
    ColorTable const mine(QColor("#112233"), QColor("#112233"), QColor("#112233"), QColor("#445566"));
    custom.setTextColor(mine);
    CheckBox themed;
    auto* const customLabel = test_support::descendantOfType<PlainText>(&custom);
    auto* const themedLabel = test_support::descendantOfType<PlainText>(&themed);
    auto* const switcher = test_support::descendantOfType<Switcher>(&custom);
    EXPECT_EQ(customLabel->textColor(), QColor("#112233"));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    application->themeManager()->load(writeVariantTheme(folder));
    auto const theme = ui::common::currentTheme();
    ASSERT_EQ(theme->name(), QStringLiteral("test-variant"));

    EXPECT_EQ(customLabel->textColor(), QColor("#112233"));
    EXPECT_EQ(custom.textColor().disabled(0), QColor("#445566"));
    EXPECT_EQ(themedLabel->textColor(), QColor("#204060"));
    EXPECT_EQ(customLabel->font().family(), theme->textFont().family());
    EXPECT_EQ(customLabel->font().pointSizeF(), theme->textFont().pointSizeF());

    ColorTable const track = switcher->backgroundColor();
    EXPECT_EQ(track.normal(1), QColor("#C03020"));
    EXPECT_EQ(track.disabled(1), theme->accent().disabled(0));
    EXPECT_EQ(track.normal(0), theme->icon().disabled(0));
    EXPECT_EQ(switcher->thumbColor().normal(0), theme->icon().pressed(0));
}

// A switch handed in is the indicator: clicking it flips the box once, and its colours stay the caller's.
TEST_F(CheckBoxTest, HandedInSwitcherKeepsItsColours)
{
    auto* const switcher = new Switcher;
    ColorTable track;
    track.setStateColors(0, QColor("#101010"));
    track.setStateColors(1, QColor("#00A000"));
    switcher->setBackgroundColor(track);
    switcher->setFixedSize(27, 16);
    CheckBox box(switcher);
    EXPECT_EQ(switcher->parentWidget(), &box);
    box.setText(QStringLiteral("Dark mode"));
    showTopLevel(&box);

    test_support::pointerClick(switcher);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(switcher->activatedStateId(), 1);
    application->themeManager()->load(standardThemePath(ui::common::theme::StandardTheme::day));
    EXPECT_EQ(switcher->backgroundColor().normal(1), QColor("#00A000"));
}

// In a top-aligned box the indicator and the text's first line share a centre line, the odd pixel going above
// the text, whichever of the two is taller; a font change on the box re-centres them.
TEST_F(CheckBoxTest, TopAlignedIndicatorIsLevelWithTheFirstLine)
{
    QWidget window;
    auto* const layout = new QVBoxLayout(&window);
    auto* const box = new CheckBox(&window, true, CheckBox::CheckMarkStyle);
    box->setText(QStringLiteral("Send the picture to every viewer"));
    layout->addWidget(box, 0, Qt::AlignLeft | Qt::AlignTop);
    showTopLevel(&window);
    auto* const label = test_support::descendantOfType<PlainText>(box);
    auto* const mark = test_support::descendantOfType<CheckMark>(box);

    auto expectLevel = [&](char const* when) {
        QApplication::processEvents();
        int const lineHeight = label->minimumSizeHint().height();
        int const both = std::max(16, lineHeight);
        EXPECT_EQ(mark->geometry().top(), (both - 16) / 2) << when;
        EXPECT_EQ(label->geometry().top(), (both - lineHeight) / 2 + (both - lineHeight) % 2) << when;
        double const markCentre = mark->geometry().top() + 8.0;
        double const lineCentre = label->geometry().top() + lineHeight / 2.0;
        EXPECT_LE(std::abs(markCentre - lineCentre), 1.0) << when;
    };
    expectLevel("the theme's text font");
    test_support::keepWidgetPicture(window, QStringLiteral("check_box_top_aligned"));

    QFont large = box->font();
    large.setPixelSize(31);
    box->setFont(large);
    EXPECT_EQ(label->font().pixelSize(), 31);
    ASSERT_GT(label->minimumSizeHint().height(), 16);
    expectLevel("a text taller than the mark");
    test_support::keepWidgetPicture(window, QStringLiteral("check_box_top_aligned_large"));
}

// The mark's frame lights up in the accent colour under the pointer and greys out when disabled, each in 80 ms;
// only the ring between the two rounded rectangles is painted.
TEST_F(CheckBoxTest, CheckMarkFrameFollowsTheVisualState)
{
    CheckMark mark;
    mark.resize(16, 16);
    auto const theme = ui::common::currentTheme();
    auto frameAt = [&](int x, int y) { return QColor(test_support::paintedAlone(mark).pixel(x, y)); };
    EXPECT_EQ(frameAt(1, 8), theme->icon().normal(0));
    EXPECT_EQ(qAlpha(test_support::paintedAlone(mark).pixel(8, 8)), 0) << "the inside is open";
    EXPECT_EQ(qAlpha(test_support::paintedAlone(mark).pixel(0, 8)), 0) << "a point is left free outside the ring";

    mark.setVisualState(VisualState::hover);
    stepAt(m_now + 80);
    EXPECT_EQ(frameAt(1, 8), theme->accent().normal(0));

    mark.setVisualState(VisualState::disabled);
    stepAt(m_now + 80);
    EXPECT_EQ(frameAt(1, 8), theme->icon().disabled(0));
}

// The switch slides over in 80 ms when its id changes; a hover fades its colours without moving it.
TEST_F(CheckBoxTest, SwitcherSlidesOnlyOnAnIdChange)
{
    Switcher switcher;
    switcher.resize(27, 16);
    ColorTable track;
    track.setStateColors(0, QColor("#808080"), QColor("#A0A0A0"), QColor("#A0A0A0"), QColor("#404040"));
    track.setStateColors(1, QColor("#0000FF"));
    switcher.setBackgroundColor(track);
    EXPECT_EQ(switcher.backgroundColor().hover(0), QColor("#A0A0A0"));

    switcher.setVisualState(VisualState::hover);
    stepAt(m_now + 80);
    EXPECT_DOUBLE_EQ(switcher.position(), 0.0);
    EXPECT_EQ(QColor(test_support::widgetPicture(switcher).pixel(24, 8)), QColor("#A0A0A0"));

    switcher.activateState(1);
    stepAt(m_now + 40);
    EXPECT_DOUBLE_EQ(switcher.position(), 0.5);
    stepAt(m_now + 40);
    EXPECT_DOUBLE_EQ(switcher.position(), 1.0);
    EXPECT_EQ(QColor(test_support::widgetPicture(switcher).pixel(2, 8)), QColor("#0000FF"));
}

// A click on a switch of its own flips it: on slides the thumb right in 80 ms while the track fades to the colour of
// id 1, and the next click brings it back.
TEST_F(CheckBoxTest, SwitcherClickFlipsIt)
{
    Switcher switcher;
    switcher.resize(40, 16);
    ColorTable track;
    track.setStateColors(0, QColor("#808080"));
    track.setStateColors(1, QColor("#0000FF"));
    switcher.setBackgroundColor(track);
    EXPECT_EQ(switcher.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(switcher.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    showTopLevel(&switcher);
    test_support::keepWidgetPicture(switcher, QStringLiteral("switcher_alone_off"));

    test_support::pointerClick(&switcher);
    EXPECT_EQ(switcher.activatedStateId(), 1);
    stepAt(m_now + 40);
    EXPECT_DOUBLE_EQ(switcher.position(), 0.5);
    QColor const halfway = QColor(test_support::widgetPicture(switcher).pixel(3, 8));
    EXPECT_GT(halfway.blue(), 0x80);
    EXPECT_LT(halfway.blue(), 0xFF);
    stepAt(m_now + 40);
    EXPECT_DOUBLE_EQ(switcher.position(), 1.0);
    test_support::moveCursorAway();
    stepAt(m_now + 80);
    EXPECT_EQ(QColor(test_support::widgetPicture(switcher).pixel(3, 8)), QColor("#0000FF"));
    test_support::keepWidgetPicture(switcher, QStringLiteral("switcher_alone_on"));

    test_support::pointerClick(&switcher);
    EXPECT_EQ(switcher.activatedStateId(), 0);
    stepAt(m_now + 80);
    EXPECT_DOUBLE_EQ(switcher.position(), 0.0);
}

// New thumb colours alone show at once: the switch repaints for them as it does for the track's.
TEST_F(CheckBoxTest, SwitcherRepaintsForANewThumbColour)
{
    Switcher switcher;
    switcher.resize(27, 16);
    showTopLevel(&switcher);
    test_support::PaintCounter counter(&switcher);
    ColorTable thumb;
    thumb.setStateColors(0, QColor("#FF0000"));
    switcher.setThumbColor(thumb);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    EXPECT_EQ(switcher.thumbColor().normal(0), QColor("#FF0000"));
}

struct ThumbCase
{
    double thumbWidth;
    int id;
    int left; // first and last column of the thumb on the middle row of a 40 by 16 switch
    int right;
};

class SwitcherThumbTest : public CheckBoxTest, public ::testing::WithParamInterface<ThumbCase>
{
};

// The thumb keeps 2 points from the track's ends: a circle while its width is up to the circle's, a pill of that
// total width beyond it.
TEST_P(SwitcherThumbTest, ThumbShapeAndEnds)
{
    ThumbCase const c = GetParam();
    Switcher switcher;
    switcher.resize(40, 16);
    switcher.setThumbWidth(c.thumbWidth);
    switcher.activateState(c.id);
    stepAt(m_now + 80);

    QImage const image = test_support::paintedAlone(switcher);
    int left = -1, right = -1;
    for (int x = 0; x < image.width(); ++x)
        if (QColor(image.pixel(x, 8)) == switcher.thumbColor().color(switcher.currentState())) {
            if (left < 0)
                left = x;
            right = x;
        }
    EXPECT_NEAR(left, c.left, 1);
    EXPECT_NEAR(right, c.right, 1);
    EXPECT_EQ(QColor(image.pixel(c.id == 0 ? 37 : 2, 8)), switcher.backgroundColor().color(switcher.currentState()))
        << "the track shows beyond the thumb";
}

INSTANTIATE_TEST_SUITE_P(Shapes, SwitcherThumbTest,
                         ::testing::Values(ThumbCase{0.0, 0, 2, 13}, ThumbCase{0.0, 1, 26, 37},
                                           ThumbCase{10.0, 0, 2, 13}, ThumbCase{20.0, 0, 2, 21},
                                           ThumbCase{20.0, 1, 18, 37}));

// A style value outside the two known ones builds a switch.
TEST_F(CheckBoxTest, UnknownStyleBuildsASwitch)
{
    CheckBox box(nullptr, false, static_cast<CheckBox::Style>(7));
    EXPECT_NE(test_support::descendantOfType<Switcher>(&box), nullptr);
    EXPECT_EQ(test_support::descendantOfType<CheckMark>(&box), nullptr);
}

} // namespace

struct LookCase
{
    ui::common::theme::StandardTheme theme;
    CheckBox::Style style;
    bool checked;
};

class CheckBoxLookTest : public CheckBoxTest, public ::testing::WithParamInterface<LookCase>
{
};

// Under the pointer anywhere on the box, and pressed, the box looks different from normal, checked or not; disabled
// it stands out less from the window than enabled. The pointer over the text lights the indicator too.
TEST_P(CheckBoxLookTest, EveryStateShowsAndDisabledIsDimmer)
{
    LookCase const c = GetParam();
    application->themeManager()->load(standardThemePath(c.theme));
    auto const theme = ui::common::currentTheme();
    QColor const ground = test_support::windowGround(*theme);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, ground);
    window.setPalette(palette);
    auto* const layout = new QVBoxLayout(&window);
    auto* const box = new CheckBox(&window, false, c.style);
    box->setText(QStringLiteral("Record audio"));
    box->setChecked(c.checked);
    layout->addWidget(box, 0, Qt::AlignLeft);
    showTopLevel(&window);
    auto* const label = test_support::descendantOfType<PlainText>(box);
    QString const name =
        QStringLiteral("check_box_%1_%2_%3_")
            .arg(test_support::themeTag(c.theme),
                 c.style == CheckBox::CheckMarkStyle ? QStringLiteral("mark") : QStringLiteral("switch"),
                 c.checked ? QStringLiteral("on") : QStringLiteral("off"));
    auto picture = [&](QString const& state) {
        finishAnimations();
        QImage const image = test_support::paintedOn(*box, ground);
        test_support::keepPicture(image, name + state);
        return image;
    };

    test_support::moveCursorAway();
    QImage const normal = picture(QStringLiteral("normal"));
    test_support::moveCursorTo(label);
    ASSERT_EQ(box->currentState().visualState(), VisualState::hover);
    QImage const hover = picture(QStringLiteral("hover"));
    QTest::mousePress(label, Qt::LeftButton);
    ASSERT_EQ(box->currentState().visualState(), VisualState::pressed);
    QImage const pressed = picture(QStringLiteral("pressed"));
    test_support::moveCursorAway();
    QTest::mouseRelease(label, Qt::LeftButton);
    ASSERT_EQ(box->isChecked(), c.checked) << "a release outside is no click";
    box->setEnabled(false);
    QImage const disabled = picture(QStringLiteral("disabled"));
    box->setEnabled(true);
    QImage const enabledAgain = picture(QStringLiteral("normal_again"));

    test_support::expectStatesApart(normal, hover, pressed, disabled, ground);
    EXPECT_EQ(test_support::differingPixels(normal, enabledAgain), 0) << "no look stays behind";

    // The indicator alone, without the text, is dimmer too: a disabled switch that is on must not read as enabled.
    QWidget* const indicator = c.style == CheckBox::CheckMarkStyle
                                   ? static_cast<QWidget*>(test_support::descendantOfType<CheckMark>(box))
                                   : static_cast<QWidget*>(test_support::descendantOfType<Switcher>(box));
    QImage const indicatorNormal = test_support::paintedOn(*indicator, ground);
    box->setEnabled(false);
    finishAnimations();
    QImage const indicatorDisabled = test_support::paintedOn(*indicator, ground);
    EXPECT_LT(test_support::meanContrast(indicatorDisabled, ground),
              test_support::meanContrast(indicatorNormal, ground));
}

INSTANTIATE_TEST_SUITE_P(
    ThemesAndStyles, CheckBoxLookTest,
    ::testing::Values(LookCase{ui::common::theme::StandardTheme::night, CheckBox::CheckMarkStyle, false},
                      LookCase{ui::common::theme::StandardTheme::night, CheckBox::CheckMarkStyle, true},
                      LookCase{ui::common::theme::StandardTheme::night, CheckBox::SwitcherStyle, false},
                      LookCase{ui::common::theme::StandardTheme::night, CheckBox::SwitcherStyle, true},
                      LookCase{ui::common::theme::StandardTheme::day, CheckBox::CheckMarkStyle, false},
                      LookCase{ui::common::theme::StandardTheme::day, CheckBox::CheckMarkStyle, true},
                      LookCase{ui::common::theme::StandardTheme::day, CheckBox::SwitcherStyle, false},
                      LookCase{ui::common::theme::StandardTheme::day, CheckBox::SwitcherStyle, true}));

// In a box wider than it needs the indicator and the text stay together at the left, as in one of its own width.
TEST_F(CheckBoxTest, StretchedBoxKeepsItsTextBesideTheIndicator)
{
    for (bool const topAligned : {false, true}) {
        QWidget window;
        auto* const layout = new QVBoxLayout(&window);
        auto* const box = new CheckBox(&window, topAligned, CheckBox::CheckMarkStyle);
        box->setText(QStringLiteral("Mirror"));
        layout->addWidget(box);
        window.resize(500, 60);
        showTopLevel(&window);
        auto* const label = test_support::descendantOfType<PlainText>(box);
        auto* const mark = test_support::descendantOfType<CheckMark>(box);
        ASSERT_GT(box->width(), box->sizeHint().width() + 100) << "the box is stretched";
        EXPECT_EQ(mark->geometry().left(), 0) << topAligned;
        EXPECT_EQ(label->geometry().left() - mark->geometry().right() - 1, 10) << topAligned;
        test_support::keepWidgetPicture(window, QStringLiteral("check_box_stretched_%1").arg(topAligned));
    }
}

// The switch on its own follows the theme: on and off differ, and so do hover and disabled from normal.
TEST_F(CheckBoxTest, StandaloneSwitcherTakesTheThemeColours)
{
    for (auto const which : {ui::common::theme::StandardTheme::night, ui::common::theme::StandardTheme::day}) {
        application->themeManager()->load(standardThemePath(which));
        auto const theme = ui::common::currentTheme();
        Switcher switcher;
        switcher.resize(27, 16);
        finishAnimations();
        QImage const off = test_support::paintedOn(switcher, test_support::windowGround(*theme));
        switcher.activateState(1);
        finishAnimations();
        QImage const on = test_support::paintedOn(switcher, test_support::windowGround(*theme));
        test_support::keepPicture(off, QStringLiteral("switcher_theme_%1_off").arg(test_support::themeTag(which)));
        test_support::keepPicture(on, QStringLiteral("switcher_theme_%1_on").arg(test_support::themeTag(which)));
        EXPECT_EQ(QColor(on.pixel(3, 8)), theme->accent().normal(0));
        EXPECT_EQ(QColor(off.pixel(24, 8)), theme->icon().disabled(0));
        EXPECT_GT(test_support::differingPixels(off, on), 0);
    }
}
