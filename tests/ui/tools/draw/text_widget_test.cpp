// The text tool panel over a real text object: what it shows on opening, each control reaching the text, the
// scrolling section coming and going with the text's ticker, and the text leaving its scene while the panel is open.
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/tools/draw/text_widget_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/controls/fonts_combo_box.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QFontDatabase>

namespace text_widget_test {

using core::video::text::Alignment;
using core::video::text::ScrollingType;
using text_widget_fixture::TextWidgetTest;

// Adds a look into the settings store to the shared fixture. The tests here mostly read the text
// in memory, which does not tell whether a change was also written out; stored() answers that.
// SetUp leaves the panel closed, so a test can prepare the text first or change it under an open
// panel.
class TextPanel : public TextWidgetTest
{
protected:
    // A value of the text as the settings store holds it, read by the sqlite3 program; the store keeps each
    // value as a serialised QVariant.
    QVariant stored(QString const& name) const
    {
        // The blob has to pass through the program's text output, so it is asked for as hex digits
        // and turned back into bytes below. The first arg fills %1 with the number, the second %2
        // with the name.
        QString const hex = test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(data) FROM value WHERE object_id = %1 AND name = '%2';")
                .arg(text->ID())
                .arg(name));
        QByteArray const bytes = QByteArray::fromHex(hex.toLatin1());
        QDataStream in(bytes);
        QVariant value;
        in >> value;
        return value;
    }
};

// A scalable family offers the standard sizes; a size between two shows the first of the nearest.
TEST_F(TextPanel, TheSizeBoxShowsTheTextsSizeOrTheFirstOfTheNearest)
{
    // The table below rests on the standard sizes being offered. With the family absent or not
    // scalable the box could hold other rows, so the test stops here.
    ASSERT_TRUE(QFontDatabase().isSmoothlyScalable(QStringLiteral("DejaVu Sans")));
    struct Case
    {
        int points;
        QString shown;
    };
    // Qt's standard sizes include 12, 14, 16 and, at the top, 28, 36, 48, 72. So 13 lies one from
    // both 12 and 14 and takes 12; 32 lies four from both 28 and 36 and takes 28; 33 is five from
    // 28 but three from 36 and takes 36. 100 and 2 lie outside the range and take its ends.
    Case const cases[] = {
        {20, QStringLiteral("20")}, {13, QStringLiteral("12")}, {15, QStringLiteral("14")},  {30, QStringLiteral("28")},
        {32, QStringLiteral("28")}, {33, QStringLiteral("36")}, {100, QStringLiteral("72")}, {2, QStringLiteral("6")},
    };
    open();
    auto* const sizes = part<ui::controls::ComboBox>("textFontSize");
    EXPECT_EQ(part<ui::controls::ComboBox>("textFontStyles")->currentText(), QStringLiteral("Book"));
    for (Case const& c : cases) {
        SCOPED_TRACE(c.points);
        QFont font(QStringLiteral("DejaVu Sans"), c.points);
        // Even sizes are underlined and odd ones are not, so the button has to change both ways
        // under the open panel: on at 20, off at 13 and 15, on again at 30.
        font.setUnderline(c.points % 2 == 0);
        text->setFont(font);
        settle();
        EXPECT_EQ(sizes->currentText(), c.shown);
        EXPECT_EQ(active("textUnderline"), font.underline());
        EXPECT_FALSE(active("textStrikethrough"));
    }
    // Sizes such as 13 or 100 were matched to an existing row and added none of their own.
    EXPECT_EQ(sizes->count(), QFontDatabase::standardSizes().size());

    // Picking a size changes only the size.
    QFont bold(QStringLiteral("DejaVu Sans"), 20);
    bold.setBold(true);
    bold.setUnderline(true);
    text->setFont(bold);
    settle();
    // The rows carry the point size as their data, so the row is found without counting positions.
    int const row36 = sizes->findData(36);
    ASSERT_GE(row36, 0);
    // Stands in for a pick from the list: the row picked, then the row shown until now. The test
    // never sets the current row itself, so the 36 read at the end comes from the panel's answer
    // to the pick.
    emit sizes->activated(row36, sizes->currentIndex());
    settle();
    EXPECT_EQ(text->font().pointSize(), 36);
    EXPECT_TRUE(text->font().bold());
    EXPECT_TRUE(text->font().underline());
    EXPECT_EQ(sizes->currentText(), QStringLiteral("36"));
}

// A family picked in the font box keeps the size shown and the decorations that are on.
TEST_F(TextPanel, AFamilyPickedKeepsTheSizeAndTheDecorations)
{
    QFont font(QStringLiteral("DejaVu Sans"), 28);
    font.setStrikeOut(true);
    text->setFont(font);
    settle();
    open();
    auto* const families = part<ui::controls::FontsComboBox>("textFontFamily");
    // This font names only a family. The 28 points and the strike-out expected below are not in it
    // and have to be carried over by the panel.
    families->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
    emit families->fontChanged();
    settle();
    EXPECT_EQ(text->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(text->font().pointSize(), 28);
    EXPECT_TRUE(text->font().strikeOut());
    EXPECT_FALSE(text->font().underline());
    EXPECT_FALSE(text->font().bold());
    EXPECT_EQ(part<ui::controls::ComboBox>("textFontSize")->currentText(), QStringLiteral("28"));
}

TEST_F(TextPanel, TypingReachesTheTextAtEveryKeyAndTheEchoLeavesTheCursor)
{
    open();
    auto* const box = part<ui::controls::TextEdit>("textText");
    ASSERT_TRUE(clickOn(box));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("On air")}));
    settle(50);
    EXPECT_EQ(text->text(), QStringLiteral("On air"));
    // Back to the start: a key typed there lands there, though each key's echo comes back after it.
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(test_support::runXdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("We are ")}));
    settle(50);
    // An echo that moved the cursor would show here. Thrown to the end after the first key, the
    // cursor would turn "WOn air" into "WOn aire" at the second; thrown to the start each time, it
    // would put the new letters in reverse.
    EXPECT_EQ(text->text(), QStringLiteral("We are On air"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("We are On air"));

    // Written elsewhere: the box shows it.
    text->setText(QStringLiteral("From elsewhere"));
    settle();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("From elsewhere"));
}

TEST_F(TextPanel, APastedPageOfTextIsKeptWhole)
{
    open();
    QString page;
    // The numbered lines make a lost, doubled or swapped piece visible in the comparison. The loop
    // ends at or just past 100000 characters and the cut below makes the length exact.
    for (int line = 0; page.size() < 100000; ++line)
        page += QStringLiteral("Line %1 of a long pasted page. ").arg(line);
    page.truncate(100000);
    QApplication::clipboard()->setText(page);
    auto* const box = part<ui::controls::TextEdit>("textText");
    ASSERT_TRUE(clickOn(box));
    ASSERT_TRUE(test_support::pressKeys({QStringLiteral("ctrl+v")}));
    // Only the length is polled, which is cheap to ask again and again; the content is compared
    // once, after the length is right.
    ASSERT_TRUE(video_panel_fixture::waitUntil([&] { return text->text().size() == page.size(); }, 20000))
        << "the text holds " << text->text().size() << " characters";
    EXPECT_EQ(text->text(), page);
    EXPECT_EQ(box->toPlainText(), page);
}

TEST_F(TextPanel, OpacityFieldsShowAndSetTheAlphaInPerCent)
{
    text->setTextColor(QColor(255, 0, 0));
    QColor halfBlue(0, 0, 255);
    // Kept in eight bits, half becomes 128 of 255, about 0.502, which is still 50 in whole per
    // cent.
    halfBlue.setAlphaF(0.5);
    text->setBackgroundColor(halfBlue);
    settle();
    open();
    auto* const textOpacity = part<ui::controls::NumberEdit>("textColorOpacity");
    auto* const backgroundOpacity = part<ui::controls::NumberEdit>("textBackgroundOpacity");
    EXPECT_EQ(textOpacity->value(), 100);
    EXPECT_EQ(backgroundOpacity->value(), 50);

    typeInto(textOpacity, QStringLiteral("35"));
    // The tolerance is one step of an eight-bit alpha: 0.35 * 255 is 89.25, and 89 / 255 reads
    // back as about 0.349.
    EXPECT_NEAR(text->textColor().alphaF(), 0.35, 1.0 / 255);
    // rgb() leaves the alpha out, so this compares red, green and blue alone.
    EXPECT_EQ(text->textColor().rgb(), QColor(255, 0, 0).rgb()) << "the colour itself stays";
    // Zero is a value like the others: a field that took it for no entry would leave the
    // background at 50.
    typeInto(backgroundOpacity, QStringLiteral("0"));
    EXPECT_EQ(text->backgroundColor().alpha(), 0);
    EXPECT_EQ(backgroundOpacity->value(), 0);
}

TEST_F(TextPanel, FormatButtonsShowAndSetAlignmentAndDecorations)
{
    // Zero is none of the three alignments, so no button may claim it. It also makes the first
    // click below a real change, whatever alignment the text had before.
    text->setAlignment(Alignment(0));
    settle();
    open();
    char const* const buttons[] = {"textAlignLeft", "textAlignCenter", "textAlignRight"};
    for (char const* const button : buttons)
        EXPECT_FALSE(active(button)) << button << " with no alignment";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttons[i]);
        ASSERT_TRUE(clickOn(part<QWidget>(buttons[i])));
        settle();
        // The buttons stand in the order of the alignment values, which begin at 1: the button at
        // index 0 sets 1, the one at index 2 sets 3. The inner loop then checks that the button
        // lit before has gone out.
        EXPECT_EQ(int(text->alignment()), i + 1);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(active(buttons[j]), i == j) << buttons[j];
    }

    struct Decoration
    {
        char const* button;
        bool (QFont::*flag)() const;
    };
    for (Decoration const d :
         {Decoration{"textUnderline", &QFont::underline}, Decoration{"textStrikethrough", &QFont::strikeOut}}) {
        SCOPED_TRACE(d.button);
        // The order matters: SetUp's font has neither decoration, so the first click turns it on
        // and the second off.
        for (bool const expected : {true, false}) {
            ASSERT_TRUE(clickOn(part<QWidget>(d.button)));
            settle();
            EXPECT_EQ((text->font().*d.flag)(), expected);
            EXPECT_EQ(active(d.button), expected);
        }
    }
    EXPECT_EQ(text->font().pointSize(), 20) << "the size stays";
}

TEST_F(TextPanel, TheScrollingSectionFollowsTheTicker)
{
    text->setScrollingType(ScrollingType::VerticalTopToBottom);
    text->setScrollingSpeed(0.45f);
    settle();
    open();
    ASSERT_NE(scrollingControls(), nullptr);
    // These look the control up at each call. Switching the ticker off takes the section's
    // controls out of the panel and switching it on brings new ones, so a pointer kept from before
    // would be stale.
    auto type = [&] { return part<ui::controls::ComboBox>("textScrollingType"); };
    auto slider = [&] { return part<ui::controls::Slider>("textScrollingSpeedSlider"); };
    auto field = [&] { return part<ui::controls::NumberEdit>("textScrollingSpeedField"); };
    EXPECT_EQ(type()->currentText(), QStringLiteral("Top to bottom"));
    EXPECT_EQ(slider()->sliderPosition(), 45);
    EXPECT_EQ(field()->value(), 45);
    EXPECT_TRUE(scrolling()->haveContent());

    // A language change fills the type box again and keeps its row.
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(panel.get(), &change);
    settle();
    // Four rows, not eight: the box is emptied before it is filled again. The event goes straight
    // to the panel and no translator is changed, so the words stay the same.
    EXPECT_EQ(type()->count(), 4);
    EXPECT_EQ(type()->currentText(), QStringLiteral("Top to bottom"));
    EXPECT_EQ(part<ui::controls::PlainText>("textTitle")->text(), QStringLiteral("Text"));

    // The section's switch, off and on again.
    auto* const onOff = scrolling()->findChild<ui::controls::CheckBox*>();
    ASSERT_NE(onOff, nullptr);
    ASSERT_TRUE(clickOn(onOff));
    settle(100);
    EXPECT_EQ(scrollingControls(), nullptr);
    EXPECT_FALSE(scrolling()->haveContent());
    EXPECT_EQ(text->scrollingType(), ScrollingType::None);
    // Switching off also puts the speed back from 0.45 to 0.2, which is why the slider stands at
    // 20 when the section returns.
    EXPECT_FLOAT_EQ(text->scrollingSpeed(), 0.2f);
    EXPECT_EQ(stored(QStringLiteral("scrolling_type")), QVariant(0)) << "as stored";
    // The speed is a float, and 0.2f widened to double is not exactly 0.2, hence the tolerance.
    EXPECT_NEAR(stored(QStringLiteral("scrolling_speed")).toDouble(), 0.2, 1e-6) << "as stored";
    ASSERT_TRUE(clickOn(onOff));
    settle(100);
    ASSERT_NE(scrollingControls(), nullptr);
    EXPECT_EQ(text->scrollingType(), ScrollingType::HorizontalLeftToRight);
    EXPECT_EQ(type()->currentText(), QStringLiteral("Left to right"));
    EXPECT_EQ(slider()->sliderPosition(), 20);

    // Each row of the type box picks its direction.
    struct Row
    {
        QString text;
        ScrollingType type;
    };
    // The section has just come back as left to right, so that row is last: each pick is then a
    // real change.
    for (Row const& row : {Row{QStringLiteral("Right to left"), ScrollingType::HorizontalRightToLeft},
                           Row{QStringLiteral("Bottom to top"), ScrollingType::VerticalBottomToTop},
                           Row{QStringLiteral("Top to bottom"), ScrollingType::VerticalTopToBottom},
                           Row{QStringLiteral("Left to right"), ScrollingType::HorizontalLeftToRight}}) {
        SCOPED_TRACE(row.text.toStdString());
        int const index = type()->findText(row.text);
        ASSERT_GE(index, 0);
        emit type()->activated(index, type()->currentIndex());
        settle();
        EXPECT_EQ(text->scrollingType(), row.type);
        EXPECT_EQ(type()->currentIndex(), index);
    }

    // The slider dragged to 73, the field typed to 100.
    slider()->setSliderDown(true);
    slider()->setSliderPosition(73);
    slider()->setSliderDown(false);
    settle();
    EXPECT_FLOAT_EQ(text->scrollingSpeed(), 0.73f);
    EXPECT_EQ(field()->value(), 73);
    EXPECT_NEAR(stored(QStringLiteral("scrolling_speed")).toDouble(), 0.73, 1e-6) << "as stored";
    // The last row picked was left to right, stored as 3; moving the speed must leave it alone.
    EXPECT_EQ(stored(QStringLiteral("scrolling_type")), QVariant(3));
    typeInto(field(), QStringLiteral("100"));
    EXPECT_FLOAT_EQ(text->scrollingSpeed(), 1.0f);
    EXPECT_EQ(slider()->sliderPosition(), 100);

    // Stopped from elsewhere: the controls go.
    text->setScrollingType(ScrollingType::None);
    settle();
    EXPECT_EQ(scrollingControls(), nullptr);
}

TEST_F(TextPanel, VisibilityAndEnablingFollowTheText)
{
    // The settings outlive a test, so the start is set rather than assumed.
    text->setVisible(true);
    settle();
    open();
    auto* const visible = part<ui::controls::CheckBox>("textVisible");
    EXPECT_TRUE(visible->isChecked());
    ASSERT_TRUE(clickOn(visible));
    settle();
    EXPECT_FALSE(text->isVisible());
    EXPECT_FALSE(visible->isChecked());
    // The other direction: the text changes and the box has to follow without a click.
    text->setVisible(true);
    settle();
    EXPECT_TRUE(visible->isChecked());

    EXPECT_TRUE(panel->isEnabled());
    text->setEnabled(false);
    settle();
    EXPECT_FALSE(panel->isEnabled());
    text->setEnabled(true);
    settle();
    EXPECT_TRUE(panel->isEnabled());
}

TEST_F(TextPanel, TheTextRemovedWhileThePanelIsOpenLeavesItEmpty)
{
    // Words and a running ticker give the panel something to lose; otherwise the emptiness checked
    // below would prove nothing.
    text->setText(QStringLiteral("Going"));
    text->setScrollingType(ScrollingType::HorizontalRightToLeft);
    settle();
    open();
    ASSERT_NE(scrollingControls(), nullptr);
    ASSERT_TRUE(core()->objects().removeObject(id));
    settle(50);
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(part<ui::controls::TextEdit>("textText")->toPlainText().isEmpty());
    EXPECT_EQ(scrollingControls(), nullptr);
    // The engine's object lives on here (the test holds it); the panel no longer reaches it.
    text->setText(QStringLiteral("Changed after"));
    settle();
    EXPECT_TRUE(part<ui::controls::TextEdit>("textText")->toPlainText().isEmpty());
    // Closed here, while the removed text is still held, so that the panel's destruction after the
    // loss is tested too.
    panel.reset();
    settle();
}

TEST_F(TextPanel, WithoutFacadesThePanelIsEmptyAndDisabled)
{
    // The id is a real one, so only the null facades can account for the empty panel. The
    // fixture's own panel stays null here, and part() cannot be used because it searches that one.
    ui::tools::draw::TextWidget alone(nullptr, id);
    alone.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&alone));
    EXPECT_FALSE(alone.isEnabled());
    EXPECT_EQ(alone.findChild<QWidget*>(QStringLiteral("textScrollingControls")), nullptr);
}

} // namespace text_widget_test
