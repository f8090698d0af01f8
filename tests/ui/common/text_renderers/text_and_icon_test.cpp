/*
 * Draws the text renderers and the combined text and icon element into transparent off-screen
 * images, then checks sampled pixels, whole crops and the number of repaint requests. Solid block
 * glyphs give flat colour to sample, so the expected values can be worked out by hand. The
 * animated tests use the clock of their base fixture: transToState starts a change, stepAt moves
 * the time on, and the next picture shows the result. The text and icon tests also set up the icon
 * cacher and an application before they choose an icon.
 */
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/text_renderers/active_text_renderer.h"
#include "ui/common/text_renderers/plain_text_renderer.h"
#include "ui/common/text_renderers/running_text_renderer.h"
#include "ui/common/text_renderers/text_and_icon.h"

#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/text_renderers/text_pictures.h"
#include "tests/ui/helpers/animation/stepped_animations.h"

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using test_support::alphaAt;
using test_support::blockFont;
using test_support::blocks;
using test_support::pictureOf;
using ui::common::ColorTable;
using ui::common::State;
using ui::common::VisualState;

namespace {

State const normal(0, VisualState::normal);
State const hover(0, VisualState::hover);
State const pressed(0, VisualState::pressed);
State const disabled(0, VisualState::disabled);

// Normal is red, hover blue and pressed green. Each uses a channel of its own, so a blend shows
// how far a glide has come.
ColorTable const stateColours(QColor(200, 0, 0), QColor(0, 0, 200), QColor(0, 200, 0), QColor(100, 100, 100));

// ---- Active text -----------------------------------------------------------------------------------------------

class ActiveTextTest : public test_support::SteppedAnimations
{
protected:
    // Needs blockFont and block text set beforehand: (4, 12) then falls inside a solid glyph, away
    // from blended edges, and the pixel is the pure text colour.
    QColor colourDrawn()
    {
        QImage const image = pictureOf(QSize(60, 30), [&](QPainter* p) { text.draw(p, QRect(0, 0, 60, 30)); });
        return image.pixelColor(4, 12);
    }

    ui::common::ActiveTextRenderer text;
};

TEST_F(ActiveTextTest, TheColourJumpsOnSetStateAndGlidesOnTransToState)
{
    text.setFont(blockFont());
    text.setText(blocks(2));
    int repaints = 0;
    // Connected after the font and text are set, so their requests are not counted and setColors
    // alone accounts for the first one.
    QObject::connect(&text, &ui::common::ActiveTextRenderer::repaintNeeded, [&] { ++repaints; });
    text.setColors(stateColours);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(colourDrawn(), QColor(200, 0, 0));
    text.setState(pressed);
    EXPECT_EQ(text.state(), pressed);
    EXPECT_EQ(colourDrawn(), QColor(0, 200, 0));
    EXPECT_EQ(repaints, 2);

    // The glide lasts 200 ms. Half way from (0, 200, 0) to (0, 0, 200) is (0, 100, 100).
    text.transToState(hover);
    stepAt(m_now + 100);
    EXPECT_EQ(colourDrawn(), QColor(0, 100, 100));
    stepAt(m_now + 100);
    EXPECT_EQ(colourDrawn(), QColor(0, 0, 200));
    // The number of repaints during the glide is left open; what matters is that a step after its
    // end adds none.
    int const afterGlide = repaints;
    stepAt(m_now + 100);
    EXPECT_EQ(repaints, afterGlide);
}

TEST_F(ActiveTextTest, OnlyChangesAskForRepaints)
{
    int repaints = 0;
    QObject::connect(&text, &ui::common::ActiveTextRenderer::repaintNeeded, [&] { ++repaints; });
    // Each setter runs twice with one value and only the first call may count, which makes four.
    // These values must differ from the renderer's defaults, or a pair would add nothing.
    text.setText(QStringLiteral("a"));
    text.setText(QStringLiteral("a"));
    text.setWordWrap(true);
    text.setWordWrap(true);
    text.setFont(blockFont());
    text.setFont(blockFont());
    text.setAlignment(Qt::AlignRight | Qt::AlignTop);
    text.setAlignment(Qt::AlignRight | Qt::AlignTop);
    EXPECT_EQ(repaints, 4);
    EXPECT_EQ(text.alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_TRUE(text.wordWrap());
}

// ---- Running text ----------------------------------------------------------------------------------------------

TEST(RunningText, TheValueMovesAWindowAlongAWideText)
{
    ui::common::RunningTextRenderer running;
    running.setFont(blockFont());
    running.setTextColor(Qt::darkBlue);
    // Glyphs that differ along the text, so that a shifted window shows.
    running.setText(QStringLiteral("0123456789 abcdefghij ABCDEFGHIJ 0123456789"));
    QSize const size = running.boundingSize();
    // The text must be far wider than the 100 pixel window, or the shifts below would be too small
    // to tell apart.
    ASSERT_GT(size.width(), 300);
    // The reference is drawn in a rectangle as wide as the text, so nothing is cut off and every
    // window can be compared with a crop of it.
    QImage const whole = pictureOf(size, [&](QPainter* p) { running.render(*p, QRect(QPoint(0, 0), size)); });

    int const width = 100;
    for (double const value : {0.0, 0.5, 1.0, 1.5}) {
        SCOPED_TRACE(value);
        running.setValue(value);
        QImage const window = pictureOf(QSize(width, size.height()),
                                        [&](QPainter* p) { running.render(*p, QRect(0, 0, width, size.height())); });
        test_support::keepPicture(window, QStringLiteral("running_%1").arg(value));
        // The value is the share of the hidden width that is scrolled past, cut to whole pixels.
        // For a text 340 wide, 0.5 shifts by 120 and 1.0 by 240, where the text's end meets the
        // window's right edge. 1.5 must look the same as 1.0.
        int const shift = int((size.width() - width) * std::min(value, 1.0));
        EXPECT_EQ(window, whole.copy(shift, 0, width, size.height()));
    }
}

TEST(RunningText, ANarrowTextShowsWholeAtTheLeftEdgeAndCentredInATallPlace)
{
    ui::common::RunningTextRenderer running;
    running.setFont(blockFont());
    running.setText(blocks(2));
    QSize const size = running.boundingSize();
    QImage const whole = pictureOf(size, [&](QPainter* p) { running.render(*p, QRect(QPoint(0, 0), size)); });
    // With nothing hidden there is nothing to scroll, so 0.7 must give the same picture as 0.0.
    for (double const value : {0.0, 0.7}) {
        running.setValue(value);
        // Ten spare pixels of height leave five above the text, hence the crop from y = 5.
        QImage const image = pictureOf(QSize(200, size.height() + 10),
                                       [&](QPainter* p) { running.render(*p, QRect(0, 0, 200, size.height() + 10)); });
        EXPECT_EQ(image.copy(0, 5, size.width(), size.height()), whole) << value;
        EXPECT_EQ(alphaAt(image, size.width() + 2, 5 + size.height() / 2), 0);
        EXPECT_EQ(alphaAt(image, 2, 2), 0);
    }
}

// ---- Text and icon ---------------------------------------------------------------------------------------------

// The icons come from the current theme of an application made for each test, on a stepped animation clock.
class TextAndIconTest : public test_support::SteppedAnimations
{
protected:
    // The cacher exists before the application, and TearDown undoes the steps in reverse. The
    // element is a member, so it is built before SetUp and destroyed after TearDown.
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        element.setTextFont(blockFont());
        element.setTextColors(stateColours);
    }
    void TearDown() override
    {
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    QImage drawn(QSize const& size)
    {
        return pictureOf(size, [&](QPainter* p) { element.draw(p, QRect(QPoint(0, 0), size)); });
    }

    std::unique_ptr<ui::Application> application;
    ui::common::TextAndIcon element;
};

TEST_F(TextAndIconTest, RecommendedSizeAddsTheIconTheGapAndTheText)
{
    element.setText(blocks(3));
    element.setIcon(QStringLiteral("common_play"));
    element.setSpacing(6);
    ASSERT_EQ(element.minimumSize(), QSize(24, 24));

    // A separate renderer with the same font and text supplies the expected sizes, so no font
    // metrics are written into the test.
    ui::common::ActiveTextRenderer measure;
    measure.setFont(blockFont());
    measure.setText(blocks(3));
    QSize const words = measure.boundingSize(4800 - 24 - 6);
    EXPECT_EQ(element.recomendedSize(-1), QSize(24 + 6 + words.width(), std::max(24, words.height())));
    // Less room than the icon takes: the icon alone.
    EXPECT_EQ(element.recomendedSize(20), QSize(24, 24));

    // Without text the gap goes too: 24, not 24 + 6.
    element.setText(QString());
    EXPECT_EQ(element.recomendedSize(-1).width(), 24);

    element.setText(blocks(3));
    element.setOrientation(Qt::Vertical);
    // Stacked, the text wraps at the full 100 and the heights add up. A width below the icon's, as
    // in the next check, still gives 24.
    EXPECT_EQ(element.recomendedSize(100), QSize(100, 24 + 6 + measure.boundingSize(100).height()));
    EXPECT_EQ(element.recomendedSize(10).width(), 24);
}

TEST_F(TextAndIconTest, HorizontalLayoutPutsTheIconFirstAndVerticalAbove)
{
    element.setText(blocks(2));
    element.setIcon(QStringLiteral("common_play"));
    element.setSpacing(6);
    ui::common::ActiveTextRenderer measure;
    measure.setFont(blockFont());
    measure.setText(blocks(2));
    int const textWidth = measure.boundingSize(-1).width();

    QImage const row = drawn(QSize(120, 40));
    test_support::keepPicture(row, QStringLiteral("text_and_icon_horizontal"));
    // The icon's cross at the left, centred vertically; the text from 24 + 6 on.
    EXPECT_GT(alphaAt(row, 12, 20), 0);
    // x = 27 lies in the gap, which covers 24 to 29.
    EXPECT_EQ(alphaAt(row, 27, 20), 0);
    EXPECT_EQ(row.pixelColor(30 + 3, 20), QColor(200, 0, 0));
    EXPECT_EQ(alphaAt(row, 30 + textWidth + 2, 20), 0);

    element.setOrientation(Qt::Vertical);
    QImage const column = drawn(QSize(60, 80));
    test_support::keepPicture(column, QStringLiteral("text_and_icon_vertical"));
    int const textHeight = measure.boundingSize(60).height();
    // Icon, gap and text are centred as one block. A text 24 high gives top = (80 - 54) / 2 = 13,
    // so the icon's middle is at 25 and the text's at 55.
    int const top = (80 - 24 - textHeight - 6) / 2;
    EXPECT_GT(alphaAt(column, 30, top + 12), 0);
    EXPECT_EQ(column.pixelColor(30, top + 24 + 6 + textHeight / 2), QColor(200, 0, 0));

    // No room for the text: the icon alone, centred.
    element.setOrientation(Qt::Horizontal);
    // Icon and gap need 30, more than the 28 given. The centred icon covers x = 2 to 25, so two
    // columns on each side stay empty.
    QImage const tight = drawn(QSize(28, 40));
    test_support::keepPicture(tight, QStringLiteral("text_and_icon_no_room"));
    EXPECT_GT(alphaAt(tight, 14, 20), 0);
    for (int x : {0, 1, 26, 27})
        for (int y = 0; y < 40; ++y)
            EXPECT_EQ(alphaAt(tight, x, y), 0) << x << ", " << y;
}

TEST_F(TextAndIconTest, StatesReachBothAndTheTextGlidesWhileTheIconFadesLonger)
{
    element.setText(blocks(2));
    element.setIcon(QStringLiteral("common_play"));
    element.setState(pressed);
    EXPECT_EQ(element.state(), pressed);
    QSize const size(120, 40);
    test_support::keepPicture(drawn(size), QStringLiteral("text_and_icon_pressed"));
    // These states are only kept as pictures; no pixel is checked here.
    for (auto const& [state, name] : {std::pair{normal, "normal"}, {hover, "hover"}, {disabled, "disabled"}}) {
        element.setState(state);
        test_support::keepPicture(drawn(size), QStringLiteral("text_and_icon_%1").arg(name));
    }
    // Back to normal without a glide and before the counter is connected, so the fade starts from
    // red and this change is not counted.
    element.setState(normal);

    int repaints = 0;
    QObject::connect(&element, &ui::common::TextAndIcon::repaintNeeded, [&] { ++repaints; });
    qint64 const start = m_now;
    element.transToState(hover);
    // The state is the target at once, while the colours are still on their way.
    EXPECT_EQ(element.state(), hover);
    stepAt(start + 100);
    EXPECT_EQ(drawn(size).pixelColor(33, 20), QColor(100, 0, 100));
    stepAt(start + 200);
    EXPECT_EQ(drawn(size).pixelColor(33, 20), QColor(0, 0, 200));
    // The icon's staggered fade takes 300 ms and still asks for repaints after the text is done.
    int const atTextEnd = repaints;
    stepAt(start + 250);
    EXPECT_GT(repaints, atTextEnd);
    stepAt(start + 300);
    int const atIconEnd = repaints;
    stepAt(start + 350);
    EXPECT_EQ(repaints, atIconEnd);
    test_support::keepPicture(drawn(size), QStringLiteral("text_and_icon_hover_after_fade"));
}

TEST_F(TextAndIconTest, AnIconThatCannotBeLoadedLeavesNoIcon)
{
    element.setText(blocks(2));
    element.setIcon(QStringLiteral(":/images/im/close"));
    // Confirms that an icon was loaded, so the failure below has something to remove.
    ASSERT_EQ(element.minimumSize(), QSize(24, 24));
    int repaints = 0;
    QObject::connect(&element, &ui::common::TextAndIcon::repaintNeeded, [&] { ++repaints; });
    std::string const logged =
        test_support::textLoggedBy([&] { EXPECT_NO_THROW(element.setIcon(QStringLiteral(":/images/missing"))); });
    EXPECT_NE(logged.find("cannot be shown"), std::string::npos);
    EXPECT_EQ(repaints, 1);
    // An invalid size shows that the old icon was dropped rather than kept.
    EXPECT_EQ(element.minimumSize(), QSize(-1, -1));
    // Without an icon the text starts at the left, with no gap.
    EXPECT_EQ(drawn(QSize(120, 40)).pixelColor(3, 20), QColor(200, 0, 0));

    // Asking for the same missing icon again changes nothing, so no further repaint is requested.
    element.setIcon(QStringLiteral(":/images/missing"));
    EXPECT_EQ(repaints, 1);
}

} // namespace
