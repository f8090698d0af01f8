/*
 * Checks the state of a text overlay without comparing any pictures: what its setters accept,
 * signal and store, how pointer events reshape its rectangle, and how it loads from a store. Most
 * tests pair a text with a view on the same store object, so that a getter, a signal and the
 * written field can be compared after one call. Loading is tried the other way round, with a store
 * object seeded by hand and then read by a text through its ID. The restart test runs two further
 * tests in child processes over one data folder, the writer before the reader. The last test reads
 * the usage metrics, which are shared by the process, and therefore clears them before and after.
 */
#include "libcore/metrics/action_storage.h"
#include "libcore/misc/cursor.h"
#include "libcore/video/text/text.h"
#include "tests/support/child_process.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QThread>

#include <json/value.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

VZ_USE_TEST_MAIN(gui_application);

namespace text_test {

using core::misc::CursorShape;
using core::video::text::Alignment;
using core::video::text::ScrollingType;
using core::video::text::Text;
using test_support::StoredValues;

// Fractions of the frame: x runs from 0.01 to 0.99 and y from 0.9 to 0.999. Both a reset of the
// formatting and a load without a usable rectangle end here.
QRectF const kBottomBand(0.01, 0.9, 0.98, 0.099);
// White at alpha 50 of 255, so the picture behind stays about four fifths visible.
QColor const kDefaultBackground(255, 255, 255, 50);

// A text bound to a store object of its own, and a view of what it wrote there.
struct StoredText
{
    // The text enters the settings first and the view then takes its ID, so both address the same
    // store object. A test that needs an untouched store has to build a new instance.
    StoredText() : text(QPointF(0.285, 0.375))
    {
        text.initIntoSettings();
        values.setID(text.ID());
    }
    Text text;
    StoredValues values;
};

// Dragged edges come from sums and differences of doubles, such as 0.7 - 0.098, so they are
// compared with a tolerance. A NaN in any of the four numbers fails as well, since no comparison
// with NaN holds.
void expectRectNear(QRectF const& actual, QRectF const& expected, char const* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
}

} // namespace text_test

using namespace text_test;

// The constructor's point becomes the top left corner and the size is fixed at 0.43 x 0.25. These
// are not the values a load falls back to: with nothing stored, a load gives speed 0.3 and scale
// factor 240 instead of 0.2 and 360.
TEST(TextSettersTest, ANewTextHasTheLookOfAFreshOverlay)
{
    Text text(QPointF(0.2, 0.3));
    EXPECT_EQ(text.rect(), QRectF(0.2, 0.3, 0.43, 0.25));
    EXPECT_TRUE(text.isEnabled());
    EXPECT_TRUE(text.isVisible());
    EXPECT_EQ(text.scrollingType(), ScrollingType::None);
    EXPECT_FLOAT_EQ(text.scrollingSpeed(), 0.2f);
    EXPECT_EQ(text.fontScaleFactor(), 360);
    EXPECT_EQ(text.alignment(), Alignment::Center);
    EXPECT_EQ(text.textColor(), QColor(Qt::black));
    EXPECT_EQ(text.backgroundColor(), kDefaultBackground);
    EXPECT_EQ(text.font(), QFont());
}

// The speed is bounded to 0..1 and the stored value is what is written and signalled.
TEST(TextSettersTest, ScrollingSpeedIsBoundedStoredAndSignalled)
{
    // One text serves all cases, so each starts from the speed the previous one left. The first is
    // the equal-value check: a new text already runs at 0.2, -1 gives 0.2 again, and one signal is
    // still expected.
    StoredText stored;
    // The two bounds behave differently. Too large a value is cut to 1, infinity included, but a
    // negative one is not cut to 0: like NaN it becomes the default 0.2. Zero itself is valid and
    // stays.
    struct Case
    {
        float given;
        float expected;
    } const cases[] = {{-1.0f, 0.2f},
                       {5.0f, 1.0f},
                       {0.0f, 0.0f},
                       {0.75f, 0.75f},
                       {1.0f, 1.0f},
                       {std::numeric_limits<float>::quiet_NaN(), 0.2f},
                       {std::numeric_limits<float>::infinity(), 1.0f}};
    for (auto const& c : cases) {
        // A new spy per case starts counting at zero, so the count of 1 belongs to this one call.
        QSignalSpy changed(&stored.text, &Text::scrollingSpeedChanged);
        stored.text.setScrollingSpeed(c.given);
        EXPECT_FLOAT_EQ(stored.text.scrollingSpeed(), c.expected) << c.given;
        ASSERT_EQ(changed.count(), 1) << "signalled also when equal: " << c.given;
        EXPECT_FLOAT_EQ(changed.at(0).at(0).toFloat(), c.expected) << c.given;
        EXPECT_FLOAT_EQ(stored.values.stored(QStringLiteral("scrolling_speed"))->toFloat(), c.expected) << c.given;
    }
}

// The font and its scale factor share one signal: setting either emits fontChanged. An empty
// factor means 240, while choosing a font sets 360, so a caller who wants both must set the font
// first and the factor after it.
TEST(TextSettersTest, FontAndScaleFactorWriteBothFields)
{
    StoredText stored;
    QSignalSpy fonts(&stored.text, &Text::fontChanged);
    stored.text.setFontScaleFactor(500);
    EXPECT_EQ(stored.values.stored(QStringLiteral("font_scale_factor"))->toInt(), 500);
    stored.text.setFontScaleFactor(std::nullopt);
    EXPECT_EQ(stored.text.fontScaleFactor(), 240);
    EXPECT_EQ(stored.values.stored(QStringLiteral("font_scale_factor"))->toInt(), 240);

    // The same font again still takes the reference size back to 360 and writes both fields.
    QFont const font = stored.text.font();
    stored.text.setFont(font);
    EXPECT_EQ(stored.text.fontScaleFactor(), 360);
    EXPECT_EQ(stored.values.stored(QStringLiteral("font_scale_factor"))->toInt(), 360);
    EXPECT_EQ(stored.values.stored(QStringLiteral("font"))->value<QFont>(), font);
    // One signal for each call: 500, the empty factor, then the font. Index 1 is therefore the
    // call with the empty factor, which carries the font although only the factor changed.
    ASSERT_EQ(fonts.count(), 3);
    EXPECT_EQ(fonts.at(1).at(0).value<QFont>(), font) << "the factor signals the current font";
}

// Setters that stop at an equal value signal and write only changes; the others signal every call.
TEST(TextSettersTest, EqualValuesAreSignalledOnlyWhereTheSetterSaysSo)
{
    StoredText stored;
    Text& text = stored.text;
    QSignalSpy texts(&text, &Text::textChanged);
    QSignalSpy types(&text, &Text::scrollingTypeChanged);
    QSignalSpy colours(&text, &Text::textColorChanged);
    QSignalSpy backgrounds(&text, &Text::backgroundColorChanged);
    QSignalSpy alignments(&text, &Text::alignmentChanged);
    QSignalSpy enables(&text, &Text::enableChanged);
    // The second pass repeats the values of the first. A count of 1 below means that the setter
    // returned early on an equal value, a count of 2 that it went through again, as for the
    // alignment.
    for (int i = 0; i < 2; ++i) {
        text.setText(QStringLiteral("Hello"));
        text.setScrollingType(ScrollingType::VerticalBottomToTop);
        text.setTextColor(Qt::red);
        text.setBackgroundColor(Qt::blue);
        text.setAlignment(Alignment::Right);
        text.setEnabled(false);
    }
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(types.count(), 1);
    EXPECT_EQ(types.at(0).at(0).value<ScrollingType>(), ScrollingType::VerticalBottomToTop);
    EXPECT_EQ(colours.count(), 1);
    EXPECT_EQ(backgrounds.count(), 1);
    EXPECT_EQ(alignments.count(), 2);
    EXPECT_EQ(enables.count(), 1);

    StoredValues const& values = stored.values;
    EXPECT_EQ(values.stored(QStringLiteral("text"))->toString(), QStringLiteral("Hello"));
    // Enumerations are stored as plain integers, here 4 for bottom to top and 3 for right
    // alignment. Renumbering them would change the meaning of settings already saved.
    EXPECT_EQ(values.stored(QStringLiteral("scrolling_type"))->toInt(), 4);
    EXPECT_EQ(values.stored(QStringLiteral("text_color"))->value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(values.stored(QStringLiteral("background_color"))->value<QColor>(), QColor(Qt::blue));
    EXPECT_EQ(values.stored(QStringLiteral("alignment"))->toInt(), 3);
    EXPECT_EQ(values.stored(QStringLiteral("enabled"))->toBool(), false);
}

TEST(TextSettersTest, ResetFormattingKeepsTheTextItsStateAndMovesItToTheBottomBand)
{
    StoredText stored;
    Text& text = stored.text;
    // Everything the reset should take back is first moved off its default, otherwise a field the
    // reset forgot would pass unnoticed. The scale factor follows the font because setFont puts it
    // to 360 and would wipe out the 100.
    text.setText(QStringLiteral("Breaking news"));
    text.setScrollingSpeed(0.9f);
    text.setScrollingType(ScrollingType::HorizontalLeftToRight);
    text.setTextColor(Qt::yellow);
    text.setBackgroundColor(Qt::darkGreen);
    text.setAlignment(Alignment::Left);
    QFont big(QStringLiteral("Roboto"));
    big.setPointSize(40);
    text.setFont(big);
    text.setFontScaleFactor(100);
    text.setRect(QRectF(0.5, 0.1, 0.2, 0.2));
    text.setVisible(false);

    text.resetFormatting();
    EXPECT_EQ(text.text(), QStringLiteral("Breaking news"));
    EXPECT_TRUE(text.isEnabled());
    EXPECT_FALSE(text.isVisible());
    EXPECT_FLOAT_EQ(text.scrollingSpeed(), 0.2f);
    EXPECT_EQ(text.scrollingType(), ScrollingType::None);
    EXPECT_EQ(text.textColor(), QColor(Qt::black));
    EXPECT_EQ(text.backgroundColor(), kDefaultBackground);
    EXPECT_EQ(text.alignment(), Alignment::Center);
    EXPECT_EQ(text.font(), QFont());
    EXPECT_EQ(text.fontScaleFactor(), 360);
    EXPECT_EQ(text.rect(), kBottomBand);
    // setRect alone writes nothing to the store, so the value found here was written by the reset
    // itself.
    expectRectNear(stored.values.stored(QStringLiteral("rect"))->toRectF(), kBottomBand, "stored rect");
    EXPECT_EQ(stored.values.stored(QStringLiteral("scrolling_type"))->toInt(), 0);
}

// Edges and moves as the user drags them: a press on a portion, moves, and a release that stores the rectangle.
TEST(TextMouseTest, DragsResizeAndMoveWithinTheirBounds)
{
    QRectF const start(0.3, 0.3, 0.4, 0.3); // right edge 0.7, bottom 0.6
    // The smallest side is 0.098 and the largest width 1.0. The edge opposite the dragged one
    // stays put: pulling the left edge past the right gives x = 0.7 - 0.098 = 0.602. A move may
    // leave the frame but keeps 0.098 of the text inside it: x goes down to 0.098 - 0.4 = -0.302
    // and up to 1 - 0.098 = 0.902.
    struct Case
    {
        char const* name;
        QPointF press;
        QPointF to;
        QRectF expected;
    } const cases[] = {
        {"right edge past the left edge", {0.7, 0.45}, {0.1, 0.45}, {0.3, 0.3, 0.098, 0.3}},
        {"right edge beyond the frame", {0.7, 0.45}, {1.8, 0.45}, {0.3, 0.3, 1.0, 0.3}},
        {"left edge past the right edge", {0.3, 0.45}, {0.95, 0.45}, {0.602, 0.3, 0.098, 0.3}},
        {"top edge past the bottom edge", {0.5, 0.3}, {0.5, 0.9}, {0.3, 0.502, 0.4, 0.098}},
        {"bottom edge past the top edge", {0.5, 0.6}, {0.5, 0.0}, {0.3, 0.3, 0.4, 0.098}},
        {"bottom-right corner", {0.7, 0.6}, {0.8, 0.7}, {0.3, 0.3, 0.5, 0.4}},
        {"move within the frame", {0.5, 0.45}, {0.6, 0.5}, {0.4, 0.35, 0.4, 0.3}},
        {"move far to the left and up", {0.5, 0.45}, {-2.0, -2.0}, {-0.302, -0.202, 0.4, 0.3}},
        {"move far to the right and down", {0.5, 0.45}, {3.0, 3.0}, {0.902, 0.902, 0.4, 0.3}},
    };
    for (auto const& c : cases) {
        StoredText stored;
        Text& text = stored.text;
        text.setRect(start);
        ASSERT_TRUE(text.mouseMoveEvent(c.press, Qt::NoModifier)) << c.name;
        ASSERT_TRUE(text.mouseLeftButtonPressEvent(c.press)) << c.name;
        // The stop halfway shows that offsets are not added up twice. In the corner case the
        // pointer is 0.05 and then 0.1 from the press, and the width must end at 0.4 + 0.1 = 0.5,
        // not at 0.55.
        EXPECT_TRUE(text.mouseMoveEvent((c.press + c.to) / 2, Qt::NoModifier)) << c.name;
        EXPECT_TRUE(text.mouseMoveEvent(c.to, Qt::NoModifier)) << c.name;
        expectRectNear(text.rect(), c.expected, c.name);
        // Neither setRect nor the moves may have written the field. This holds because each case
        // has its own store object, with no rectangle left from an earlier release.
        EXPECT_FALSE(stored.values.stored(QStringLiteral("rect"))) << c.name << ": not stored while dragging";
        text.mouseLeftButtonReleaseEvent(c.to);
        expectRectNear(stored.values.stored(QStringLiteral("rect"))->toRectF(), c.expected, c.name);
        // After the release a move only hovers again.
        text.mouseMoveEvent(QPointF(0.05, 0.05), Qt::NoModifier);
        // In the case moved far left and up this point lies inside the text, in the others
        // outside. So the rectangle is compared here, not what the move returns.
        expectRectNear(text.rect(), c.expected, c.name);
    }
}

TEST(TextMouseTest, HoverPressAndReleaseWithoutADrag)
{
    StoredText stored;
    Text& text = stored.text;
    text.setRect(QRectF(0.3, 0.3, 0.4, 0.3));
    EXPECT_FALSE(text.mouseMoveEvent(QPointF(0.1, 0.1), Qt::NoModifier));
    EXPECT_FALSE(text.isFocused());
    EXPECT_FALSE(text.mouseLeftButtonPressEvent(QPointF(0.1, 0.1))) << "a press outside is not taken";

    // x = 0.3 + 0.4 = 0.7 is exactly the right edge, which still counts as a hit and gives focus.
    EXPECT_TRUE(text.mouseMoveEvent(QPointF(0.7, 0.45), Qt::NoModifier));
    EXPECT_TRUE(text.isFocused());
    EXPECT_NE(text.cursorShape(), CursorShape::Arrow) << "a resize cursor on the right edge";
    text.setSelect(true);
    ASSERT_TRUE(text.mouseLeftButtonPressEvent(QPointF(0.5, 0.45)));
    text.mouseLeftButtonReleaseEvent(QPointF(0.5, 0.45));
    expectRectNear(stored.values.stored(QStringLiteral("rect"))->toRectF(), QRectF(0.3, 0.3, 0.4, 0.3),
                   "a release without a drag still stores the rectangle");
    text.mouseLeaveEvent();
    EXPECT_FALSE(text.isFocused());
}

// A visible but disabled text takes no pointer and shows the arrow; hidden ones neither.
TEST(TextMouseTest, DisabledOrHiddenTextsIgnoreThePointer)
{
    for (bool hide : {false, true}) {
        Text text(QPointF(0.3, 0.3));
        // The new text spans 0.3 to 0.73 across and 0.3 to 0.55 down, so the point is inside. This
        // first hover succeeds and gives the text a focus that disabling must take away again.
        ASSERT_TRUE(text.mouseMoveEvent(QPointF(0.5, 0.4), Qt::NoModifier));
        if (hide)
            text.setVisible(false);
        else
            text.setEnabled(false);
        EXPECT_FALSE(text.mouseMoveEvent(QPointF(0.5, 0.4), Qt::NoModifier)) << hide;
        EXPECT_FALSE(text.mouseLeftButtonPressEvent(QPointF(0.5, 0.4))) << hide;
        if (!hide) {
            EXPECT_EQ(text.cursorShape(), CursorShape::Arrow);
            EXPECT_FALSE(text.isFocused());
        }
        EXPECT_EQ(text.rect().topLeft(), QPointF(0.3, 0.3)) << hide;
    }
}

// Values of other types or out of range in the store load as defaults or within bounds.
TEST(TextLoadTest, BrokenStoredValuesLoadAsDefaultsOrClamps)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // A missing field or one of the wrong type gives the load defaults: speed 0.3, factor 240,
    // bottom band. A speed that is a number but out of range goes by the setter's rule instead:
    // NaN and -3 give 0.2, 1e30 gives 1. Scale factors of zero or below count as missing, and so
    // does a rectangle without width or with NaN.
    struct Case
    {
        char const* name;
        QList<QPair<QString, QVariant>> stored;
        ScrollingType type;
        float speed;
        int scaleFactor;
        QRectF rect;
    } const cases[] = {
        {"nothing stored", {}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scrolling type 7", {{"scrolling_type", 7}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scrolling type -1", {{"scrolling_type", -1}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scrolling type as text", {{"scrolling_type", "fast"}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scrolling type 3", {{"scrolling_type", 3}}, ScrollingType::HorizontalLeftToRight, 0.3f, 240, kBottomBand},
        {"speed NaN", {{"scrolling_speed", nan}}, ScrollingType::None, 0.2f, 240, kBottomBand},
        {"speed 1e30", {{"scrolling_speed", 1e30}}, ScrollingType::None, 1.0f, 240, kBottomBand},
        {"speed -3", {{"scrolling_speed", -3.0}}, ScrollingType::None, 0.2f, 240, kBottomBand},
        {"speed as text", {{"scrolling_speed", "quick"}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"speed 0.6", {{"scrolling_speed", 0.6}}, ScrollingType::None, 0.6f, 240, kBottomBand},
        {"scale factor 0", {{"font_scale_factor", 0}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scale factor -50", {{"font_scale_factor", -50}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scale factor as text", {{"font_scale_factor", "big"}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"scale factor 500", {{"font_scale_factor", 500}}, ScrollingType::None, 0.3f, 500, kBottomBand},
        {"rect as text", {{"rect", "wide"}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"rect of no width", {{"rect", QRectF(0.1, 0.1, 0, 0.2)}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"rect of NaN", {{"rect", QRectF(nan, 0.1, 0.2, 0.2)}}, ScrollingType::None, 0.3f, 240, kBottomBand},
        {"rect", {{"rect", QRectF(0.1, 0.2, 0.3, 0.4)}}, ScrollingType::None, 0.3f, 240, {0.1, 0.2, 0.3, 0.4}},
    };
    for (auto const& c : cases) {
        StoredValues seed;
        seed.initIntoSettings();
        for (auto const& value : c.stored)
            ASSERT_TRUE(seed.setValue(value.first, value.second)) << c.name;
        // Starts away from the bottom band, so a rectangle found there was put there by the load
        // and not left over from the constructor.
        Text text(QPointF(0.5, 0.5));
        text.load(seed.ID());
        EXPECT_EQ(text.scrollingType(), c.type) << c.name;
        EXPECT_FLOAT_EQ(text.scrollingSpeed(), c.speed) << c.name;
        EXPECT_EQ(text.fontScaleFactor(), c.scaleFactor) << c.name;
        expectRectNear(text.rect(), c.rect, c.name);
        EXPECT_FALSE(text.isEnabled()) << c.name << ": a stored text without the field is off";

        // Whatever was stored, a frame draws without trouble.
        text.setEnabled(true);
        // The load has switched the text off, and a disabled text draws nothing, so without
        // enabling it first the frames below would test nothing. The second draw also runs with
        // the frame time and layout kept from the first.
        QImage frame(320, 180, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        text.setText(QStringLiteral("Loaded"));
        text.draw(&frame);
        text.draw(&frame);
    }
}

// The three fields differ in how they take foreign values: a colour name converts to its colour,
// an integer has no conversion to a colour and yields an invalid one rather than the default
// background, and an alignment number is taken as it is.
TEST(TextLoadTest, ColoursAndFontsOfAnotherTypeConvertOrFail)
{
    StoredValues seed;
    seed.initIntoSettings();
    ASSERT_TRUE(seed.setValue(QStringLiteral("text_color"), QStringLiteral("#ff0000")));
    ASSERT_TRUE(seed.setValue(QStringLiteral("background_color"), 17));
    ASSERT_TRUE(seed.setValue(QStringLiteral("alignment"), 9));
    Text text(QPointF(0.5, 0.5));
    text.load(seed.ID());
    EXPECT_EQ(text.textColor(), QColor(Qt::red));
    EXPECT_FALSE(text.backgroundColor().isValid());
    EXPECT_EQ(static_cast<int>(text.alignment()), 9) << "an unknown alignment stays and draws with no flag";
}

// Everything the user set comes back in a second start of the program.
TEST(TextRestartTest, ASavedTextComesBackInASecondProcess)
{
    // Both children get the same data folder, and the second reads what the first saved, so their
    // order matters. The folder object has to live until the second child is done.
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("TextRestartChild.DISABLED_SetAndSave", dataHome);
    test_support::runChild("TextRestartChild.DISABLED_Reopen", dataHome);
}

// The DISABLED_ prefix keeps googletest from running this in an ordinary pass, where it would have
// no data folder of its own. The name is repeated as a string in the parent test and must change
// with it.
TEST(TextRestartChild, DISABLED_SetAndSave)
{
    Text text(QPointF(0.2, 0.2));
    text.initFromRoot(QStringLiteral("text_restart"));
    text.setEnabled(true);
    text.setText(QStringLiteral("Second start"));
    text.setScrollingType(ScrollingType::VerticalTopToBottom);
    text.setScrollingSpeed(0.7f);
    QFont font(QStringLiteral("Roboto"));
    font.setPointSize(21);
    font.setItalic(true);
    text.setFont(font);
    // Has to come after setFont, which would replace the 300 by 360.
    text.setFontScaleFactor(300);
    text.setAlignment(Alignment::Right);
    text.setTextColor(QColor(10, 20, 30));
    text.setBackgroundColor(QColor(40, 50, 60, 70));
    text.setRect(QRectF(0.15, 0.25, 0.35, 0.45));
    // setRect does not store the rectangle but a mouse release does. With no drag under way, the
    // release leaves the rectangle as it was set.
    text.mouseLeftButtonReleaseEvent(QPointF());
    text.setVisible(false); // saves everything
}

TEST(TextRestartChild, DISABLED_Reopen)
{
    // Constructed at another point than in the first child, so the rectangle compared at the end
    // can only come from the saved settings.
    Text text(QPointF(0.5, 0.5));
    text.initFromRoot(QStringLiteral("text_restart"));
    EXPECT_EQ(text.text(), QStringLiteral("Second start"));
    EXPECT_TRUE(text.isEnabled());
    EXPECT_FALSE(text.isVisible());
    EXPECT_EQ(text.scrollingType(), ScrollingType::VerticalTopToBottom);
    EXPECT_FLOAT_EQ(text.scrollingSpeed(), 0.7f);
    EXPECT_EQ(text.font().pointSize(), 21);
    EXPECT_TRUE(text.font().italic());
    EXPECT_EQ(text.fontScaleFactor(), 300);
    EXPECT_EQ(text.alignment(), Alignment::Right);
    EXPECT_EQ(text.textColor(), QColor(10, 20, 30));
    EXPECT_EQ(text.backgroundColor(), QColor(40, 50, 60, 70));
    expectRectNear(text.rect(), QRectF(0.15, 0.25, 0.35, 0.45), "rect");
}

// The use of the overlay is counted for as long as a text is on.
TEST(TextUsageTest, AnEnabledTextRecordsHowLongItWasOn)
{
    // Spans recorded by earlier tests in this process would add to the count, which must be
    // exactly 1.
    core::metrics::ActionStorage::deleteMetricsData();
    {
        Text text(QPointF(0.5, 0.5));
        // A new text is already on. Switching it off and on again begins a fresh span, and the
        // moment before it is too short to be stored.
        text.setEnabled(false);
        text.setEnabled(true);
        // A span below a second is not stored: this is the one wait of these tests.
        QThread::msleep(1100);
        text.setEnabled(false);
        // Switching off a text that is already off must not record a second span. The block then
        // destroys the text before the data is read, so the count also covers its destructor.
        text.setEnabled(false);
    }
    Json::Value const actions = core::metrics::ActionStorage::generateJson();
    Json::Value const& spans = actions["duration"]["common"]["videoText"];
    // Reading a missing key from a const Json::Value yields a null value of size 0. Unrecorded
    // usage therefore stops the test here, before the first element is read.
    ASSERT_EQ(spans.size(), 1u) << actions.toStyledString();
    EXPECT_GE(spans[0]["duration"].asInt(), 1);
    core::metrics::ActionStorage::deleteMetricsData();
}
