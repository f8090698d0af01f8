/*
 * Checks how SvgIcon picks, paints, swaps and fades its pictures by drawing icons into small
 * transparent images and comparing pixels with computed values. The fixture sets the renderers up
 * before each test and supplies a theme of plain colours, so a colour read back tells which visual
 * state was painted. Tests move time themselves through stepAt and m_now, which lets a fade be
 * looked at in mid-course. Others count repaintNeeded signals or search the logged text.
 */
#include "ui/application.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/color_map.h"
#include "ui/common/theme/theme.h"

#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/animation/stepped_animations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using ui::common::State;
using ui::common::SvgIcon;
using ui::common::SVGIconAnimationType;
using ui::common::VisualState;

namespace {

// A theme whose icon colours tell the states apart in one channel each: red for normal, blue for hover.
std::shared_ptr<ui::common::theme::Theme> primaryTheme()
{
    QMap<QString, QColor> colors;
    colors.insert(QStringLiteral("icons::normal"), QColor(255, 0, 0));
    colors.insert(QStringLiteral("icons::hover"), QColor(0, 0, 255));
    colors.insert(QStringLiteral("icons::pressed"), QColor(0, 255, 0));
    colors.insert(QStringLiteral("icons::disable"), QColor(128, 128, 128));
    colors.insert(QStringLiteral("accent::normal"), QColor(255, 0, 255));
    return std::make_shared<ui::common::theme::Theme>(QStringLiteral("primary"), QString(),
                                                      std::make_shared<ui::common::theme::ColorMap>(colors),
                                                      ui::common::theme::FontTable());
}

// Starts from full transparency, so whatever alpha the picture has comes from the icon. The
// painter is ended first so that none is still active on the image when it is returned.
QImage drawn(SvgIcon const& icon)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.draw(&painter, QRect(0, 0, 24, 24));
    painter.end();
    return image;
}

bool blank(QImage const& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// The premultiplied value of the pixel where the two strokes of "common_play" cross, fully covered by both.
QRgb centre(QImage const& image)
{
    // Reads the stored 32-bit word of row 12, column 12, so the image must be a 32-bit one of at
    // least 13 by 13 pixels. Red at half opacity reads as about 128 in both red and alpha.
    return reinterpret_cast<QRgb const*>(image.constScanLine(12))[12];
}

class SvgIconTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp. Icons local to a test body are already
        // destroyed by now.
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    // Made anew with the fixture for each test and released only after TearDown, so it outlives
    // the icons that use it.
    std::shared_ptr<ui::common::theme::Theme> theme = primaryTheme();
};

TEST_F(SvgIconTest, ThemeKeysAndOlderIconsGiveTheirRenderers)
{
    SvgIcon const play(QStringLiteral("common_play"), theme);
    EXPECT_TRUE(play.isValid());
    EXPECT_EQ(play.availableStateCount(), 2);
    EXPECT_EQ(play.defaultSize(), QSize(24, 24));
    // The test runs at 96 DPI: 24 points are 32 pixels.
    EXPECT_EQ(play.recomendedSize(), QSize(32, 32));
    EXPECT_EQ(play.state(), State(0, VisualState::normal));
    EXPECT_EQ(centre(drawn(play)), qRgb(255, 0, 0));

    SvgIcon const active(QStringLiteral("common_play"), State(1, VisualState::normal), theme);
    EXPECT_EQ(active.state(), State(1, VisualState::normal));
    test_support::keepPicture(drawn(active), QStringLiteral("svg_icon_common_play_1_normal"));

    // Older icons are shared: one icon going away leaves the other's renderer alone.
    auto first = std::make_unique<SvgIcon>(QStringLiteral(":/images/im/close"), theme);
    // Given no theme, and no application exists here to supply one, yet an icon named by a path
    // still has to draw.
    SvgIcon const second(QStringLiteral(":/images/im/close"));
    ASSERT_TRUE(first->isValid());
    EXPECT_EQ(second.availableStateCount(), first->availableStateCount());
    QImage const before = drawn(second);
    first.reset();
    EXPECT_EQ(drawn(second), before);
    // Without this, the comparison above would also pass for two empty pictures.
    EXPECT_FALSE(blank(before));
    test_support::keepPicture(before, QStringLiteral("svg_icon_im_close_normal"));

    // Braces are needed: with parentheses this line would declare a function instead of an icon.
    SvgIcon const none{QString()};
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.availableStateCount(), 0);
    EXPECT_EQ(none.defaultSize(), QSize(-1, -1));
    EXPECT_TRUE(blank(drawn(none)));
    // An icon with nothing to show must return without touching the painter, even a null one.
    none.draw(nullptr, QRect(0, 0, 24, 24));
}

TEST_F(SvgIconTest, WithoutAThemeOfItsOwnTheIconFollowsTheApplicationsCurrentTheme)
{
    // Made before the application, so there is no theme to look the key up in. It is also
    // destroyed after the application, being declared first.
    SvgIcon lonely(QStringLiteral("common_play"));
    EXPECT_FALSE(lonely.isValid());

    ui::Application application;
    SvgIcon const followed(QStringLiteral("common_play"));
    ASSERT_TRUE(followed.isValid());
    // The night theme's normal icon colour.
    EXPECT_EQ(centre(drawn(followed)), qRgb(0xD5, 0xD5, 0xD5));
    // Setting the same key again must not be skipped as unchanged: this call is what looks the
    // icon up in the theme that now exists.
    lonely.setIcon(QStringLiteral("common_play"));
    EXPECT_TRUE(lonely.isValid());
}

// A missing or unusable older icon file must not throw out of a control's construction or painting.
TEST_F(SvgIconTest, AnOlderIconThatCannotBeLoadedIsLoggedAndDrawsNothing)
{
    // Three kinds of failure: a path with nothing behind it, the folder that holds the close icon,
    // and a file that is JSON, not an icon.
    for (char const* path : {":/images/missing", ":/images/im", ":/themes/standard-night.json"}) {
        SCOPED_TRACE(path);
        std::unique_ptr<SvgIcon> icon;
        std::string const logged = test_support::textLoggedBy([&] {
            ASSERT_NO_THROW(icon = std::make_unique<SvgIcon>(QString(path), State(1, VisualState::hover), theme));
        });
        EXPECT_NE(logged.find("cannot be shown"), std::string::npos) << logged;
        EXPECT_FALSE(icon->isValid());
        EXPECT_EQ(icon->availableStateCount(), 0);
        EXPECT_EQ(icon->defaultSize(), QSize(-1, -1));
        QImage const image = drawn(*icon);
        EXPECT_TRUE(blank(image));
        test_support::keepPicture(image, QStringLiteral("svg_icon_unloadable_%1").arg(QString(path).section('/', -1)));

        // Replacing a good icon with it, as a control does while it runs, is just as harmless.
        SvgIcon good(QStringLiteral("common_play"), State(1, VisualState::hover), theme);
        ASSERT_NO_THROW(good.setIcon(QString(path)));
        EXPECT_FALSE(good.isValid());
        // The logical id drops to 0 because the failed icon offers no states, while the visual
        // state is kept.
        EXPECT_EQ(good.state(), State(0, VisualState::hover));
        EXPECT_TRUE(blank(drawn(good)));
        // Also without a theme of its own, as the text-and-icon element makes its icons.
        EXPECT_NO_THROW(SvgIcon{QString(path)});
    }
}

TEST_F(SvgIconTest, ANewIconWithoutTheLogicalStateFallsBackToIdZero)
{
    SvgIcon icon(QStringLiteral("common_play"), theme);
    icon.setState(State(1, VisualState::hover));
    icon.setIcon(QStringLiteral("common_play"));
    // The new icon also has two logical states, so id 1 remains valid and is kept.
    EXPECT_EQ(icon.state(), State(1, VisualState::hover));
    icon.setIcon(QStringLiteral("common_back"));
    EXPECT_EQ(icon.availableStateCount(), 1);
    EXPECT_EQ(icon.state(), State(0, VisualState::hover));
}

TEST_F(SvgIconTest, JumpsAndStepsAskForRepaints)
{
    SvgIcon icon(QStringLiteral("common_play"), theme);
    int repaints = 0;
    QObject::connect(&icon, &SvgIcon::repaintNeeded, [&] { ++repaints; });
    icon.setState(State(0, VisualState::normal));
    EXPECT_EQ(repaints, 0);
    icon.setState(State(0, VisualState::pressed));
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(centre(drawn(icon)), qRgb(0, 255, 0));

    icon.transToState(State(0, VisualState::pressed));
    // Already in the pressed state, so no animation may start; letting time pass shows that no
    // late repaint follows.
    stepAt(m_now + 100);
    EXPECT_EQ(repaints, 1);

    // The start of a change repaints at once (the look back at the state left), then every step.
    icon.transToState(State(0, VisualState::normal));
    EXPECT_EQ(repaints, 2);
    stepAt(m_now + 100);
    stepAt(m_now + 100);
    EXPECT_EQ(repaints, 4);
    stepAt(m_now + 100);
    EXPECT_EQ(repaints, 5);
    // The steps at 100, 200 and 300 ms each repainted, the last one finishing the change, so the
    // one at 400 ms must add nothing.
    stepAt(m_now + 100);
    EXPECT_EQ(repaints, 5);
    EXPECT_EQ(centre(drawn(icon)), qRgb(255, 0, 0));

    icon.transToState(State(0, VisualState::hover));
    stepAt(m_now + 20);
    icon.finishAnimation();
    // Three more than before: the start, the step at 20 ms and the jump to the end.
    EXPECT_EQ(repaints, 8);
    EXPECT_EQ(centre(drawn(icon)), qRgb(0, 0, 255));
}

// The fade from normal (red) to hover (blue) at the crossing of the strokes: the new state is drawn over the old
// one, so blue is the new state's opacity and red what is left of the old one's.
TEST_F(SvgIconTest, FadesDrawBothStatesWithTheirOpacities)
{
    // The opacities expected of the old state (from) and the new one (to) after elapsedMs. The
    // staggered fade takes 300 ms: the new state appears in the first half over a full old one,
    // which then goes in the second, so 225 ms gives 0.5 and 1.0. The cross fade takes 220 ms and
    // moves both together, so 55 ms gives 0.75 and 0.25.
    struct Case
    {
        SVGIconAnimationType type;
        int elapsedMs;
        double from;
        double to;
        char const* name;
    } const cases[] = {
        {SVGIconAnimationType::StaggeredFade, 75, 1.0, 0.5, "staggered_0.25"},
        {SVGIconAnimationType::StaggeredFade, 150, 1.0, 1.0, "staggered_0.50"},
        {SVGIconAnimationType::StaggeredFade, 225, 0.5, 1.0, "staggered_0.75"},
        {SVGIconAnimationType::CrossFade, 55, 0.75, 0.25, "cross_0.25"},
        {SVGIconAnimationType::CrossFade, 165, 0.25, 0.75, "cross_0.75"},
        // Done: only the new state.
        {SVGIconAnimationType::StaggeredFade, 300, 0.0, 1.0, "staggered_done"},
        {SVGIconAnimationType::CrossFade, 220, 0.0, 1.0, "cross_done"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        SvgIcon icon(QStringLiteral("common_play"), theme);
        icon.setSvgAnimationType(c.type);
        EXPECT_EQ(icon.svgAnimationType(), c.type);
        qint64 const start = m_now;
        icon.transToState(State(0, VisualState::hover));
        // The target is reported at once, before the first step of the fade.
        EXPECT_EQ(icon.state(), State(0, VisualState::hover));
        stepAt(start + c.elapsedMs);
        QImage const image = drawn(icon);
        test_support::keepPicture(image, QStringLiteral("svg_icon_fade_%1").arg(c.name));
        QRgb const pixel = centre(image);
        EXPECT_NEAR(qBlue(pixel), c.to * 255, 2);
        // The new state covers part of the old one. For cross_0.25 red is 0.75 * 0.75 * 255, about
        // 143, and blue 0.25 * 255, about 64; the tolerance of 2 absorbs 8-bit rounding.
        EXPECT_NEAR(qRed(pixel), (1 - c.to) * c.from * 255, 2);
        EXPECT_NEAR(qAlpha(pixel), (c.to + (1 - c.to) * c.from) * 255, 2);
        // Puts the next case's start well past the end of this fade.
        m_now += 1000;
    }
}

TEST_F(SvgIconTest, TheOwnersOpacityScalesTheFades)
{
    SvgIcon icon(QStringLiteral("common_play"), theme);
    icon.setSvgAnimationType(SVGIconAnimationType::CrossFade);
    icon.transToState(State(0, VisualState::hover));
    // Half of the 220 ms, where both states stand at 0.5.
    stepAt(m_now + 110);
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.5);
    icon.draw(&painter, QRect(0, 0, 24, 24));
    // Drawing must leave the owner's painter with the opacity it came with.
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
    painter.end();
    QRgb const pixel = centre(image);
    EXPECT_NEAR(qBlue(pixel), 0.25 * 255, 2);
    // The owner's 0.5 scales each state before they are combined, giving 0.25 for both and red of
    // about 48. Scaling the finished blend instead would give about 32.
    EXPECT_NEAR(qRed(pixel), 0.75 * 0.25 * 255, 2);
}

} // namespace
