// The text presenter between a recording view and a real text object of the live scene: what it pushes on
// opening, the actions reaching the text, the text's reports coming back whoever made the change, and the text
// leaving its scene while the presenter lives.
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/text/text.h"
#include "tests/ui/interface_engine.h"
#include "ui/tools/draw/text_presenter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace text_presenter_test {

using core::video::IObjectItem;
using ui::tools::draw::AlignmentType;
using ui::tools::draw::ScrollingType;

// Writes down each call as a short line, and holds the scrolling controls' presence as the panel does.
class RecordingView : public ui::tools::draw::ITextView
{
public:
    // A bool is written as 1 or 0, so the expected lists say "enabled 1".
    void setEnabled(bool enabled) override { calls << QStringLiteral("enabled %1").arg(enabled); }
    void setTextVisible(bool visible) override { calls << QStringLiteral("visible %1").arg(visible); }
    // The line records only that a font came; the value is kept apart for the tests to compare.
    // setText does the same.
    void setFont(QFont const& f) override
    {
        font = f;
        calls << QStringLiteral("font");
    }
    // Enums are logged as the integers of the panel's own types, so the numbers in the expected
    // lists depend on the order of their values.
    void setAlignment(AlignmentType a) override { calls << QStringLiteral("alignment %1").arg(int(a)); }
    void setText(QString const& t) override
    {
        text = t;
        calls << QStringLiteral("text");
    }
    // HexArgb puts the alpha first: QColor(255, 0, 0, 89) becomes #59ff0000.
    void setTextColor(QColor const& c) override { calls << QStringLiteral("color ") + c.name(QColor::HexArgb); }
    void setBackgroundColor(QColor const& c) override
    {
        calls << QStringLiteral("background ") + c.name(QColor::HexArgb);
    }
    // Two fixed decimals keep float noise out of the comparison: 0.45f is written as 0.45.
    void setScrolling(ScrollingType type, float speed) override
    {
        calls << QStringLiteral("scrolling %1 %2").arg(int(type)).arg(double(speed), 0, 'f', 2);
    }
    void setFloatingToolsMode(bool floating) override { calls << QStringLiteral("floating %1").arg(floating); }
    void enableScrolling() override
    {
        scrolling = true;
        calls << QStringLiteral("enableScrolling");
    }
    void disableScrolling() override
    {
        scrolling = false;
        calls << QStringLiteral("disableScrolling");
    }
    // Answers from the flag that enableScrolling and disableScrolling set, so whoever asks sees
    // the outcome of the last of those calls.
    bool isScrollingEnabled() const override { return scrolling; }

    QStringList calls;
    QFont font;
    QString text;
    bool scrolling = false;
};

class TextPresenterTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        box = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(box, nullptr);
        object = QSharedPointer<IObjectItem>(box->createObjectItem(IObjectItem::Type::Text, true));
        ASSERT_TRUE(object);
        box->objectList()->appendObject(object);
        text = dynamic_cast<core::video::TextObjectItem*>(object.data())->textInterface();
        ASSERT_TRUE(text);
        // Later tests look for this word to show that the text was left untouched.
        text->setText(QStringLiteral("Hello"));
        text->setScrollingType(core::video::text::ScrollingType::None);
        // The lookup takes the box's last text, so the object must already be in the list.
        id = core()->objects().lastObject(box->id(), core::facade::SelectedKind::Text);
        ASSERT_GT(id, 0);
        // Reports of the changes above run out here, before a presenter exists to pass them to the
        // view.
        settle();
    }

    // Also runs when SetUp stopped early, hence the check for null. The presenter goes first, and
    // the references to the text and its object are dropped before the engine stops.
    void TearDown() override
    {
        presenter.reset();
        if (box && object)
            box->objectList()->deleteObject(object);
        text.reset();
        object.reset();
        stopInterface();
    }

    void open()
    {
        presenter = std::make_unique<ui::tools::draw::TextPresenter>(&view, core(), id);
        settle();
    }

    core::video::box::IBox* box = nullptr;
    QSharedPointer<IObjectItem> object;
    QSharedPointer<core::video::text::Text> text;
    int id = 0;
    // Declared before the presenter, which keeps its address, so that it is destroyed after it.
    RecordingView view;
    std::unique_ptr<ui::tools::draw::TextPresenter> presenter;
};

TEST_F(TextPresenterTest, OpeningPushesTheWholeTextWithTheScrollingStepBeforeEnabling)
{
    struct Case
    {
        char const* name;
        core::video::text::ScrollingType type;
        float speed;
        QStringList scrollingCalls;
    };
    Case const cases[] = {
        // No controls exist yet: the view takes the removal as nothing to do.
        {"still", core::video::text::ScrollingType::None, 0.2f, {QStringLiteral("disableScrolling")}},
        {"top to bottom at 0.45",
         core::video::text::ScrollingType::VerticalTopToBottom,
         0.45f,
         {QStringLiteral("enableScrolling"), QStringLiteral("scrolling 2 0.45")}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // open() builds the new presenter before it drops the old one. Without this reset the old
        // one would also pass the changes below to the fresh view.
        presenter.reset();
        view = RecordingView();
        text->setScrollingType(c.type);
        text->setScrollingSpeed(c.speed);
        text->setAlignment(core::video::text::Alignment::Center);
        text->setTextColor(QColor(10, 20, 30, 128));
        text->setBackgroundColor(QColor(1, 2, 3));
        // Lets the reports of these changes pass before opening, so the recorded calls are those
        // of the opening alone.
        settle();
        open();
        // Alignment 2 is the centre. The colour's alpha 128 is 80 in hex and comes first, followed
        // by 0a, 14 and 1e for 10, 20 and 30; the background was given no alpha, so it is opaque,
        // ff.
        QStringList expected{QStringLiteral("visible 1"),
                             QStringLiteral("font"),
                             QStringLiteral("alignment 2"),
                             QStringLiteral("color #800a141e"),
                             QStringLiteral("background #ff010203"),
                             QStringLiteral("text")};
        expected << c.scrollingCalls << QStringLiteral("enabled 1") << QStringLiteral("floating 0");
        // The whole list is compared, so a missing, repeated or misplaced call fails: nine lines
        // for the still text, ten for the scrolling one.
        EXPECT_EQ(view.calls, expected);
        EXPECT_EQ(view.text, QStringLiteral("Hello"));
        EXPECT_EQ(view.font, text->font());
    }
}

TEST_F(TextPresenterTest, FontActionsChangeOnlyWhatTheyName)
{
    // Bold and underline are set beforehand so that a size change which rebuilt the font from
    // scratch would show.
    QFont start(QStringLiteral("DejaVu Sans"), 20);
    start.setBold(true);
    start.setUnderline(true);
    text->setFont(start);
    open();

    presenter->selectFontSize(36);
    settle();
    EXPECT_EQ(text->font().pointSize(), 36);
    EXPECT_TRUE(text->font().bold());
    EXPECT_TRUE(text->font().underline());
    EXPECT_EQ(text->font().family(), start.family());
    EXPECT_EQ(view.font, text->font());

    // Twice over: back as it was, one report each.
    view.calls.clear();
    // The action takes no value and flips the current state: underlined at the start, then off,
    // then on again. Settling after each call lets its report arrive before the next.
    presenter->selectTextUnderline();
    settle();
    EXPECT_FALSE(text->font().underline());
    presenter->selectTextUnderline();
    settle();
    EXPECT_TRUE(text->font().underline());
    // Counts lines that are exactly "font", one for each flip.
    EXPECT_EQ(view.calls.count(QStringLiteral("font")), 2);

    presenter->selectTextStrikethrough();
    settle();
    EXPECT_TRUE(text->font().strikeOut());
    EXPECT_TRUE(view.font.strikeOut());
    EXPECT_EQ(text->font().pointSize(), 36);
}

TEST_F(TextPresenterTest, ActionsReachTheTextAndComeBackThroughItsReports)
{
    open();
    view.calls.clear();
    // Five actions in a row without settling, so their reports are still waiting when the view is
    // checked.
    presenter->selectTextAlignment(AlignmentType::Right);
    presenter->selectTextColor(QColor(255, 0, 0, 89));
    presenter->selectBackgroundColor(QColor(0, 0, 255, 51));
    presenter->changeText(QStringLiteral("Live"));
    presenter->setTextVisible(false);
    // Nothing reaches the view before the text's reports arrive.
    EXPECT_TRUE(view.calls.isEmpty());
    settle();
    EXPECT_EQ(text->alignment(), core::video::text::Alignment::Right);
    EXPECT_EQ(text->textColor(), QColor(255, 0, 0, 89));
    EXPECT_EQ(text->backgroundColor(), QColor(0, 0, 255, 51));
    EXPECT_EQ(text->text(), QStringLiteral("Live"));
    EXPECT_FALSE(text->isVisible());
    // The lines come in the order of the actions. Alphas 89 and 51 are 59 and 33 in hex, and
    // alignment 3 is the right.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("alignment 3"), QStringLiteral("color #59ff0000"),
                                       QStringLiteral("background #330000ff"), QStringLiteral("text"),
                                       QStringLiteral("visible 0")}));

    // A change made elsewhere takes the same road.
    view.calls.clear();
    // Set on the text directly, past the presenter, which learns of it only through the report.
    text->setText(QStringLiteral("From the hot key"));
    text->setEnabled(false);
    settle();
    EXPECT_EQ(view.text, QStringLiteral("From the hot key"));
    EXPECT_TRUE(view.calls.contains(QStringLiteral("enabled 0")));
}

TEST_F(TextPresenterTest, ScrollingOnAndOffAndTheSpeedKeptInRange)
{
    // Both the direction and the speed differ from what switching off and on again leaves, so the
    // test shows that neither is remembered.
    text->setScrollingType(core::video::text::ScrollingType::HorizontalRightToLeft);
    text->setScrollingSpeed(0.7f);
    settle();
    open();
    ASSERT_TRUE(view.scrolling);

    view.calls.clear();
    presenter->setScrollingEnabled(false);
    settle();
    EXPECT_EQ(text->scrollingType(), core::video::text::ScrollingType::None);
    EXPECT_FLOAT_EQ(text->scrollingSpeed(), 0.2f);
    // Switching off also puts the speed back to 0.2, and the view drops its controls before it
    // hears of type 0.
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("disableScrolling"), QStringLiteral("scrolling 0 0.20")}));

    view.calls.clear();
    presenter->setScrollingEnabled(true);
    settle();
    // Switching on picks left to right, not the right to left from before.
    EXPECT_EQ(text->scrollingType(), core::video::text::ScrollingType::HorizontalLeftToRight);
    EXPECT_FLOAT_EQ(text->scrollingSpeed(), 0.2f);
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("enableScrolling"), QStringLiteral("scrolling 3 0.20")}));

    // Another direction while the controls exist: they are not built again.
    view.calls.clear();
    presenter->selectScrollingType(ScrollingType::VerticalBottomToTop);
    settle();
    EXPECT_EQ(view.calls, (QStringList{QStringLiteral("scrolling 4 0.20")}));

    struct Speed
    {
        float asked;
        float stored;
    };
    // The range runs from 0.2 to 1.0: 0.73 passes unchanged, 1.5 is cut to 1.0, and -0.5 is raised
    // to 0.2, not to zero.
    for (Speed const s : {Speed{0.73f, 0.73f}, Speed{1.5f, 1.0f}, Speed{-0.5f, 0.2f}}) {
        SCOPED_TRACE(s.asked);
        presenter->selectScrollingSpeed(s.asked);
        settle();
        EXPECT_FLOAT_EQ(text->scrollingSpeed(), s.stored);
    }
}

TEST_F(TextPresenterTest, TheTextLeavingItsSceneEmptiesTheViewAndEndsTheActions)
{
    text->setScrollingType(core::video::text::ScrollingType::HorizontalLeftToRight);
    settle();
    open();
    ASSERT_TRUE(view.scrolling);
    // Removed through the facade, as if from elsewhere, while the presenter still lives.
    ASSERT_TRUE(core()->objects().removeObject(id));
    settle();
    EXPECT_FALSE(presenter->hasText());
    EXPECT_FALSE(view.scrolling);
    EXPECT_TRUE(view.text.isEmpty());
    // Disabling comes last, after the view has been emptied.
    EXPECT_EQ(view.calls.last(), QStringLiteral("enabled 0"));

    // The engine may still hold the object a moment; nothing of the panel reaches it any more.
    view.calls.clear();
    presenter->changeText(QStringLiteral("after"));
    presenter->selectFontSize(50);
    presenter->setScrollingEnabled(false);
    settle();
    // The fixture's own reference keeps the text alive, so it can still be asked. Removal emptied
    // the view but not the text itself.
    EXPECT_EQ(text->text(), QStringLiteral("Hello"));
    EXPECT_TRUE(view.calls.isEmpty());
    presenter.reset();
}

TEST_F(TextPresenterTest, WithoutFacadesOrWithAnIdOfNoTextThePanelIsEmptyAndDisabled)
{
    // Two cases: no facades with a real id, and real facades with an id that belongs to no text.
    // The cast gives both list entries the same type, which the loop needs.
    for (core::facade::Facades* const facades : {static_cast<core::facade::Facades*>(nullptr), core()}) {
        RecordingView alone;
        ui::tools::draw::TextPresenter p(&alone, facades, facades ? 999999 : id);
        // Checked without settling first, so the disabled state must be pushed during
        // construction.
        EXPECT_TRUE(alone.calls.contains(QStringLiteral("enabled 0")));
        EXPECT_TRUE(alone.text.isEmpty());
        // With no text behind the presenter each action must do nothing, and the real text keeps
        // its word.
        p.changeText(QStringLiteral("x"));
        p.selectTextUnderline();
        p.stopEdit();
        settle();
        EXPECT_EQ(text->text(), QStringLiteral("Hello"));
    }
}

} // namespace text_presenter_test
