/*
 * Drives a number field as a user does, with keys, paste, wheel and focus, and checks the text
 * shown, the value held and the signals sent. Text and value are checked apart because they may
 * differ on purpose: digits on the way to a number stay visible while the value is already clamped
 * into the range. The fixture creates the field, places it in a window with another widget that
 * can take the focus, and counts valueChanged from then on. Further tests cover the prefix and
 * postfix labels, including their contrast after a switch of theme.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/text_edits/text_edits_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QClipboard>
#include <QLocale>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

VZ_TEST_MAIN(widgets_application)
{
    // Widgets need a QApplication that exists before the first of them and outlives the tests, so
    // it is a local of main.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::VisualState;
using ui::controls::NumberEdit;
using ui::controls::NumberEditMode;
using ui::controls::PlainText;
using ui::controls::SvgIconWidget;

QString const numberEditIconPath = QStringLiteral(":images/controls/drop_down_button/arrow");

class NumberEditTest : public test_support::TextEditsFixture
{
protected:
    void SetUp() override
    {
        TextEditsFixture::SetUp();
        edit = new NumberEdit();
        edit->setFixedSize(120, 30);
        place(edit);
        // Created last, so nothing reported while the field is set up is counted.
        valueChanged = std::make_unique<QSignalSpy>(edit, &NumberEdit::valueChanged);
    }

    void TearDown() override
    {
        // Dropped before the base class tears down, so reports made on the way down are not
        // recorded.
        valueChanged.reset();
        TextEditsFixture::TearDown();
    }

    // The text exactly as shown, with the unit while the field rests; the number itself comes from
    // value().
    QString text() const { return edit->lineEdit()->text(); }

    // The assertion at the end returns only from this helper. A test that calls it goes on, with
    // the failure recorded.
    void focusField()
    {
        edit->lineEdit()->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(edit->lineEdit()->hasFocus());
    }

    // The focus has to move to another widget for the field to lose it; the processed events then
    // let the field put its unit back.
    void unfocusField()
    {
        other->setFocus();
        QApplication::processEvents();
    }

    // Replaces the whole text by typing, as a user who selects everything first.
    void typeOver(QString const& keys)
    {
        // With everything selected, the first key replaces the old text. The keys arrive one by
        // one, so the field judges each step on the way, not just the final text.
        QTest::keyClick(edit->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit->lineEdit(), keys);
    }

    NumberEdit* edit = nullptr;
    std::unique_ptr<QSignalSpy> valueChanged;
};

TEST_F(NumberEditTest, UnitShowsOnlyWhileTheFieldRests)
{
    struct
    {
        NumberEditMode mode;
        int min;
        int max;
        char const* rest;
    } const cases[] = {
        {NumberEditMode::Degrees, 0, 360, "90\u00B0"},
        {NumberEditMode::Percent, 0, 100, "90%"},
        {NumberEditMode::Plain, 0, 100, "90"}, // plain keeps the range the percent mode set
    };
    QSignalSpy got(edit, &NumberEdit::focusGot);
    QSignalSpy lost(edit, &NumberEdit::focusLost);
    EXPECT_EQ(text(), QStringLiteral("0")) << "a new field shows 0";
    // 90 lies inside each range of the table, so a change of mode has no reason to clamp it, and
    // the count of reports stays 0.
    edit->setValue(90);
    for (auto const& c : cases) {
        // The rows run on one field and build on each other, so their order matters: the plain row
        // expects the range left by the percent row.
        edit->setNumberMode(c.mode, true);
        EXPECT_EQ(edit->numberMode(), c.mode);
        EXPECT_EQ(edit->minValue(), c.min);
        EXPECT_EQ(edit->maxValue(), c.max);
        EXPECT_EQ(text(), QString::fromUtf8(c.rest));
        focusField();
        EXPECT_EQ(text(), QStringLiteral("90")) << "edited without the unit";
        if (c.mode == NumberEditMode::Degrees)
            test_support::keepWidgetPicture(*edit, QStringLiteral("number_edit_focused"));
        unfocusField();
        EXPECT_EQ(text(), QString::fromUtf8(c.rest));
        if (c.mode == NumberEditMode::Degrees)
            test_support::keepWidgetPicture(*edit, QStringLiteral("number_edit_degrees"));
    }
    // One focus and one blur for each of the three rows.
    EXPECT_EQ(got.count(), 3);
    EXPECT_EQ(lost.count(), 3);
    EXPECT_EQ(valueChanged->count(), 0) << "neither the mode nor setValue reports";

    // With true, this mode would bring back a maximum of 360.
    edit->setNumberMode(NumberEditMode::Degrees, false);
    EXPECT_EQ(edit->maxValue(), 100) << "without the default range the range stays";
}

TEST_F(NumberEditTest, TypedNumbersAreClampedIntoTheRange)
{
    edit->setNumberMode(NumberEditMode::Degrees, true);
    focusField();
    typeOver(QStringLiteral("50"));
    EXPECT_EQ(edit->value(), 50);
    // Typing 50 passes through 5 and may have reported on the way, so only the growth from here on
    // is checked.
    int const before = valueChanged->count();
    // The text becomes 500, past the maximum of 360.
    QTest::keyClick(edit->lineEdit(), Qt::Key_0);
    EXPECT_EQ(edit->value(), 360);
    EXPECT_EQ(valueChanged->count(), before + 1) << "one report for the clamped value";
    EXPECT_EQ(text(), QStringLiteral("360")) << "a number past the range is replaced by the value";

    QTest::keyClick(edit->lineEdit(), Qt::Key_X);
    QTest::keyClick(edit->lineEdit(), Qt::Key_Period);
    QTest::keyClick(edit->lineEdit(), Qt::Key_Minus);
    EXPECT_EQ(text(), QStringLiteral("360")) << "only whole numbers are typed";

    // On the way to a number of a range that does not start at 0, the digits typed stay.
    edit->setRange(10, 100);
    // 5 lies below the minimum of 10 but can still grow into 50, so the text stays while the value
    // is held at 10.
    typeOver(QStringLiteral("5"));
    EXPECT_EQ(text(), QStringLiteral("5"));
    EXPECT_EQ(edit->value(), 10);
    QTest::keyClick(edit->lineEdit(), Qt::Key_0);
    EXPECT_EQ(text(), QStringLiteral("50"));
    EXPECT_EQ(edit->value(), 50);

    // Deleting every digit leaves an empty field, read as 0 and so as the bottom of the range.
    QTest::keyClick(edit->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(edit->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(text().isEmpty());
    EXPECT_EQ(edit->value(), 10);

    // A range of negative numbers: 0 lies outside it, so an emptied field shows the value again.
    edit->setRange(-50, -10);
    edit->setValue(-20);
    // Losing and regaining the focus brings the text back from the value, so the field now shows
    // -20 without the unit.
    unfocusField();
    focusField();
    // The next digit must land behind the 20: -20 followed by 5 makes -205.
    edit->lineEdit()->moveCursorToEnd();
    QTest::keyClick(edit->lineEdit(), Qt::Key_5);
    EXPECT_EQ(edit->value(), -50) << "-205 is clamped";
    EXPECT_EQ(text(), QStringLiteral("-50"));

    unfocusField();
    // Setting a range by hand leaves the mode alone, so the degree sign is still added at rest.
    EXPECT_EQ(text(), QStringLiteral("-50\u00B0"));
    edit->setError(true);
    EXPECT_TRUE(edit->lineEdit()->isError());
}

TEST_F(NumberEditTest, PastedNumbersAreTakenOnlyAsTheValueReadsThem)
{
    // The value is read from plain digits: a number with the group separators of the user's language would be
    // read as 0, so the field refuses it instead of showing one number and holding another.
    struct
    {
        QLocale::Language language;
        char const* pasted;
        char const* expectedText;
        int expectedValue;
    } const cases[] = {
        {QLocale::English, "1,000", "90", 90},   {QLocale::German, "1.000", "90", 90},
        {QLocale::German, "1000", "1000", 1000}, {QLocale::English, "-7", "0", 0},
        {QLocale::English, "+12", "+12", 12},
    };
    // Holds the default locale of this moment. The default counts for the whole process, so it is
    // put back after the loop for the tests that follow.
    QLocale const before;
    for (auto const& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        // A widget takes the default locale when it is created, so each case needs a new field
        // made after the switch.
        auto* const field = new NumberEdit();
        field->setRange(0, 5000);
        field->setValue(90);
        place(field);
        field->lineEdit()->setFocus();
        QApplication::processEvents();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        // Selecting everything makes the paste replace the 90 if it is accepted; a refused paste
        // leaves the 90 standing.
        QTest::keyClick(field->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        // Refusing and clamping give different results: 1,000 is turned away whole and leaves 90,
        // while -7 is read as a number below the range and ends as 0 in both text and value.
        EXPECT_EQ(field->lineEdit()->text(), QString::fromUtf8(c.expectedText)) << c.pasted;
        EXPECT_EQ(field->value(), c.expectedValue) << c.pasted;
        delete field;
    }
    QLocale::setDefault(before);
}

TEST_F(NumberEditTest, APopupOverTheFieldDoesNotEndTheEdit)
{
    // While a popup is up over the focused field (its own clipboard menu, say) the field keeps the focus and is
    // only told that the popup has the keyboard: the number on its way stays, and nothing reports a lost focus.
    edit->setNumberMode(NumberEditMode::Percent, true);
    // A minimum of 10 lets the text 5 and the value 10 differ, so a text rewritten from the value
    // would be noticed.
    edit->setRange(10, 100);
    focusField();
    // The spies start after the field has the focus, so that first gain is not counted.
    QSignalSpy got(edit, &NumberEdit::focusGot);
    QSignalSpy lost(edit, &NumberEdit::focusLost);
    typeOver(QStringLiteral("5"));
    ASSERT_EQ(edit->value(), 10);

    // Sent straight to the line edit, which tells it about the popup without moving the focus; the
    // assertion after it confirms that.
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit->lineEdit(), &out);
    ASSERT_TRUE(edit->lineEdit()->hasFocus());
    EXPECT_EQ(text(), QStringLiteral("5")) << "no unit while the field has the focus";
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(edit->lineEdit(), &in);
    EXPECT_EQ(text(), QStringLiteral("5")) << "the digits typed so far stay";
    EXPECT_EQ(lost.count(), 0);
    EXPECT_EQ(got.count(), 0);

    // The digit joins the 5 that stayed, so 50 also shows that neither the text nor the cursor was
    // reset.
    QTest::keyClick(edit->lineEdit(), Qt::Key_0);
    EXPECT_EQ(edit->value(), 50);
    QTest::keyClick(edit->lineEdit(), Qt::Key_Percent, Qt::NoModifier);
    EXPECT_EQ(text(), QStringLiteral("50")) << "the validator still judges";
    unfocusField();
    // A real loss of focus is still reported, once, and brings the unit back.
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(text(), QStringLiteral("50%"));
}

TEST_F(NumberEditTest, WheelStepsTheValueWithinTheRange)
{
    // No mode or range is set here, so the limits of 0 and 1000 checked below are those of a new
    // field.
    edit->setValue(5000);
    EXPECT_EQ(text(), QStringLiteral("5000")) << "setValue does not clamp";
    // One notch is a delta of 120. The sum 5000 + 15 = 5015 is then clamped to 1000.
    EXPECT_TRUE(sendWheel(edit->lineEdit(), 120));
    EXPECT_EQ(edit->value(), 1000) << "the next step clamps";
    EXPECT_EQ(text(), QStringLiteral("1000"));
    EXPECT_TRUE(sendWheel(edit->lineEdit(), -120));
    EXPECT_EQ(edit->value(), 985) << "a notch is 15";
    // A step is the delta divided by 8: -60 / 8 = -7.5 becomes -7, and 985 - 7 = 978. Rounding
    // down would give 977.
    EXPECT_TRUE(sendWheel(edit->lineEdit(), -60));
    EXPECT_EQ(edit->value(), 978) << "half a notch, truncated toward zero";
    // One report for each of the three steps; the call to setValue adds none.
    EXPECT_EQ(valueChanged->count(), 3);
    // A step that changes the value is used up by the field, so the window behind it sees no wheel
    // event.
    EXPECT_TRUE(window->wheelDeltas.empty());

    edit->setValue(1000);
    sendWheel(edit->lineEdit(), 120);
    EXPECT_EQ(edit->value(), 1000);
    EXPECT_EQ(window->wheelDeltas, std::vector<int>{120}) << "a step that changes nothing goes to the parent";

    // A value set at the ends of the integers still steps into the range instead of wrapping round.
    struct
    {
        int start;
        int delta;
        // Adding 15 to the largest int, or taking 15 from the smallest, does not fit into an int.
        // Wrapped round, the first would end at 0 and the second at 1000, the opposite ends of the
        // range.
        int expected;
    } const farOut[] = {{std::numeric_limits<int>::max(), 120, 1000}, {std::numeric_limits<int>::min(), -120, 0}};
    for (auto const& c : farOut) {
        edit->setValue(c.start);
        EXPECT_TRUE(sendWheel(edit->lineEdit(), c.delta)) << c.start;
        EXPECT_EQ(edit->value(), c.expected) << c.start;
    }
    // Two more than before, one for each far-out value. The step at 1000 that changed nothing was
    // not reported.
    EXPECT_EQ(valueChanged->count(), 5);

    // From 1000 a step down would reach 985, so a value that stays shows the effect of the ignore
    // flag and not of the limit.
    edit->setValue(1000);
    edit->setIgnoreWheelEvent(true);
    sendWheel(edit->lineEdit(), -120);
    EXPECT_EQ(edit->value(), 1000);
    EXPECT_EQ(window->wheelDeltas, (std::vector<int>{120, -120}));
    EXPECT_EQ(valueChanged->count(), 5);
}

TEST_F(NumberEditTest, PrefixIconAndPrefixTextReplaceEachOther)
{
    edit->setPrefixIcon(numberEditIconPath);
    // A QPointer becomes null when its object is deleted, so the test can later see that the icon
    // is gone without touching freed memory.
    QPointer<SvgIconWidget> const icon = test_support::descendantOfType<SvgIconWidget>(edit);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->state().visualState(), VisualState::normal);
    sendEnter(edit->lineEdit());
    EXPECT_EQ(icon->state().visualState(), VisualState::hover) << "the icon lights with the pointer";
    sendLeave(edit->lineEdit());
    EXPECT_EQ(icon->state().visualState(), VisualState::normal);
    focusField();
    EXPECT_EQ(icon->state().visualState(), VisualState::hover) << "and with the focus";
    test_support::keepWidgetPicture(*edit, QStringLiteral("number_edit_prefix_icon"));
    unfocusField();
    EXPECT_EQ(icon->state().visualState(), VisualState::normal);

    edit->setPrefixIcon(numberEditIconPath);
    EXPECT_EQ(descendantsOfType<SvgIconWidget>(edit).size(), 1u) << "a second icon only changes the path";

    // The colour is set before any prefix text exists; the field has to remember it for the label
    // made next.
    edit->setPrefixTextColors(QColor(QStringLiteral("#336699")));
    edit->setPrefixText(QStringLiteral("W"));
    // Runs the deletions asked for with deleteLater, which otherwise wait for the event loop.
    // Without this the replaced icon could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(icon.isNull()) << "the text replaces the icon";
    QPointer<PlainText> const prefix = test_support::descendantOfType<PlainText>(edit);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(prefix->text(), QStringLiteral("W"));
    EXPECT_EQ(prefix->textColor(), QColor(QStringLiteral("#336699")));
    EXPECT_EQ(prefix->alignment(), Qt::AlignCenter);

    edit->setPrefixText(QStringLiteral("H"));
    // Setting a new text makes a new label, so the pointer to the old one becomes null and exactly
    // one label is left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prefix.isNull());
    ASSERT_EQ(descendantsOfType<PlainText>(edit).size(), 1u);
    EXPECT_EQ(descendantsOfType<PlainText>(edit).front()->text(), QStringLiteral("H"));

    edit->setPrefixIcon(numberEditIconPath);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(descendantsOfType<PlainText>(edit).empty()) << "the icon replaces the text";
    edit->setPrefixTextColors(Qt::red);
    EXPECT_TRUE(descendantsOfType<PlainText>(edit).empty()) << "a colour alone makes no text";

    edit->setPostfixTextColors(QColor(QStringLiteral("#884422")));
    edit->setPostfixText(QStringLiteral("px"));
    // Set twice on purpose: the second text must take the place of the first, not stand beside it.
    edit->setPostfixText(QStringLiteral("pt"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Lets the layout run, since the position of the postfix is checked below.
    QApplication::processEvents();
    std::vector<PlainText*> const postfixes = descendantsOfType<PlainText>(edit);
    ASSERT_EQ(postfixes.size(), 1u);
    EXPECT_EQ(postfixes.front()->text(), QStringLiteral("pt"));
    EXPECT_EQ(postfixes.front()->textColor(), QColor(QStringLiteral("#884422")));
    EXPECT_GT(postfixes.front()->x(), edit->width() / 2) << "the postfix sits at the right";
    test_support::keepWidgetPicture(*edit, QStringLiteral("number_edit_prefix_postfix"));
}

// A prefix or postfix text without a colour of its own is drawn in the theme's text colour, so that it reads on
// the field in either theme, also after a switch of the theme while it is shown.
TEST_F(NumberEditTest, PrefixAndPostfixTextsReadInBothThemes)
{
    using ui::common::theme::StandardTheme;
    edit->setFixedSize(160, 30);
    edit->setValue(42);
    edit->setPrefixText(QStringLiteral("W"));
    edit->setPostfixText(QStringLiteral("px"));
    QApplication::processEvents();
    // The labels are looked up once and used for all themes, so a switch has to recolour these
    // same widgets instead of replacing them.
    std::vector<PlainText*> const labels = descendantsOfType<PlainText>(edit);
    ASSERT_EQ(labels.size(), 2u);
    // Night comes again at the end, so the labels go through the switch to day and the switch back
    // while shown.
    test_support::StandardThemeCase const themes[] = {
        {StandardTheme::night, "night"}, {StandardTheme::day, "day"}, {StandardTheme::night, "night"}};
    for (auto const& theme : themes) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
        // The whole field is grabbed, not the label alone, because the contrast is measured
        // against the ground the field paints behind it.
        QImage const picture = edit->grab().toImage();
        test_support::keepPicture(picture, QStringLiteral("number_edit_prefix_postfix_%1").arg(theme.name));
        for (PlainText* const label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            // Translates the label's place into the field's coordinates, which are those of the
            // picture.
            QRect const area(label->mapTo(edit, QPoint(0, 0)), label->size());
            test_support::InkOnGround const ink = test_support::inkOnGround(picture, area);
            // A label that drew nothing would leave no ink to judge, so its presence is checked
            // before the ratio.
            EXPECT_GT(ink.inkPixels, 0) << "the label is drawn";
            EXPECT_GE(ink.ratio, 4.5) << ink.describe();
        }
    }
}

// A field whose range reaches below zero takes a leading minus, on its own on the way to a number and as the start
// of one; a field that cannot hold a negative value refuses it.
TEST_F(NumberEditTest, MinusIsTypedOnlyWhereTheRangeAllowsIt)
{
    struct
    {
        int min;
        int max;
        char const* keys;
        char const* text;
        int value;
    } const cases[] = {
        {-100, 100, "-", "-", 0}, // nothing but the sign counts as 0, within the range
        {-100, 100, "-42", "-42", -42},
        {-100, 100, "-500", "-100", -100}, // clamped like any number that leaves the range
        {-100, -10, "-", "-", -10},        // on the way to a number of the range
        {-100, -10, "-5", "-5", -10},      // more digits may still reach it
        {0, 100, "-", "", 0},
        {0, 100, "-5", "5", 5},
        {5, 100, "-", "", 5},
    };
    // The rows share one field, so each one sets its own range and value and starts from an
    // emptied text.
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " typing " << c.keys);
        edit->setRange(c.min, c.max);
        // Begins at 0, or at the minimum where that is higher, so 5 to 100 begins at 5. For -100
        // to -10 the 0 lies outside and is taken as it is, because setValue does not clamp.
        edit->setValue(c.min > 0 ? c.min : 0);
        focusField();
        QTest::keyClick(edit->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        // Removes the selected text, so that the minus arrives in an empty field and not over a
        // selection.
        QTest::keyClick(edit->lineEdit(), Qt::Key_Delete);
        // The keys are judged one at a time. With 0 to 100, the minus of -5 is refused and the 5
        // after it is taken, which leaves 5. With -100 to 100, -500 passes through -5 and -50
        // before the last digit makes it clamp to -100.
        QTest::keyClicks(edit->lineEdit(), QString::fromLatin1(c.keys));
        EXPECT_EQ(text(), QString::fromLatin1(c.text));
        EXPECT_EQ(edit->value(), c.value);
        // Ends the edit, so the next row begins with a new gain of focus and a text taken from its
        // own value.
        unfocusField();
    }
}

} // namespace
