#include "tests/support/test_main.h"
#include "tests/ui/tools/expander/expander_fixture.h"

#include <QPointer>

VZ_USE_TEST_MAIN(interface_application);

namespace tool_expander_test {

namespace {

using ui::common::State;
using ui::common::VisualState;

// The arrow's picture: 0 folds an open body, 1 opens a closed one.
int const foldsPicture = 0;
int const opensPicture = 1;

} // namespace

// A new section with the switch shows its title, no arrow and the switch off; a click on its header asks for a
// body and for nothing else.
TEST_F(ToolExpanderTest, AFreshSectionAsksForABodyOnAHeaderClick)
{
    makeExpander(true);
    ASSERT_NE(contentSwitch(), nullptr);
    EXPECT_TRUE(title()->isVisible());
    EXPECT_EQ(title()->text(), "Playlist");
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_FALSE(contentSwitch()->isChecked());
    EXPECT_FALSE(expander->haveContent());
    QSignalSpy created(expander, &ToolExpander::createContent);
    QSignalSpy removed(expander, &ToolExpander::removeContent);
    QSignalSpy expanded(expander, &ToolExpander::changeExpand);

    clickHeader();
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_FALSE(expander->haveContent());
}

// A section built without the switch has none, and none comes with a body.
TEST_F(ToolExpanderTest, WithoutTheSwitchThereIsNone)
{
    makeExpander(false);
    EXPECT_EQ(contentSwitch(), nullptr);
    QPointer<QWidget> const content = makeBody();
    expander->setContent(content, true);
    settle();
    EXPECT_EQ(contentSwitch(), nullptr);
    EXPECT_TRUE(body()->isRolledOut());
    expander->clearContent();
    settle();
    delete content.data();
}

// A body handed over folded stays in, with the opening arrow and its header content hidden; a header click opens it
// (reported at once), and only at the end of the roll the arrow turns and the header content shows. A second click
// folds it again.
TEST_F(ToolExpanderTest, AHeaderClickOpensAndFoldsTheBody)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody();
    QPointer<QWidget> const extra = makeHeaderContent();
    QSignalSpy expanded(expander, &ToolExpander::changeExpand);
    expander->setContent(content, false, extra);
    settle();
    EXPECT_TRUE(expander->haveContent());
    EXPECT_TRUE(body()->isRolledIn());
    // A frame never rolled yet stands at one pixel.
    EXPECT_LE(body()->height(), 1);
    EXPECT_FALSE(content->isVisible());
    EXPECT_TRUE(arrow()->isVisible());
    EXPECT_EQ(arrow()->state().id(), opensPicture);
    EXPECT_TRUE(inHeaderRow(extra));
    EXPECT_FALSE(extra->isVisible());
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_EQ(expanded.count(), 0);

    clickHeader();
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_TRUE(expanded.at(0).at(0).toBool());
    EXPECT_TRUE(body()->isRolling());
    // Mid-roll the arrow and the header content still show where the roll began.
    EXPECT_EQ(arrow()->state().id(), opensPicture);
    EXPECT_FALSE(extra->isVisible());
    settle();
    EXPECT_TRUE(body()->isRolledOut());
    EXPECT_EQ(body()->height(), content->height());
    EXPECT_EQ(content->width(), body()->width()) << "the body spans the section";
    EXPECT_EQ(arrow()->state().id(), foldsPicture);
    EXPECT_TRUE(extra->isVisible());

    clickHeader();
    ASSERT_EQ(expanded.count(), 2);
    EXPECT_FALSE(expanded.at(1).at(0).toBool());
    settle();
    EXPECT_TRUE(body()->isRolledIn());
    EXPECT_EQ(arrow()->state().id(), opensPicture);
    EXPECT_FALSE(extra->isVisible());

    expander->clearContent();
    settle();
    delete content.data();
    delete extra.data();
}

// A body handed over to be opened rolls out and says so; the switch turns on.
TEST_F(ToolExpanderTest, ABodyHandedOverOpenRollsOut)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody(80);
    QSignalSpy expanded(expander, &ToolExpander::changeExpand);
    expander->setContent(content, true);
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_TRUE(expanded.at(0).at(0).toBool());
    settle();
    EXPECT_TRUE(body()->isRolledOut());
    EXPECT_EQ(body()->height(), 80);
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_EQ(arrow()->state().id(), foldsPicture);
    expander->clearContent();
    settle();
    delete content.data();
}

// The arrow lights up while the pointer is over the header.
TEST_F(ToolExpanderTest, TheArrowFollowsThePointer)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody();
    expander->setContent(content, false);
    settle();
    EXPECT_EQ(arrow()->state(), State(opensPicture, VisualState::normal));
    test_support::moveCursorTo(header(), QPoint(4, header()->height() / 2));
    settle();
    EXPECT_EQ(arrow()->state(), State(opensPicture, VisualState::hover));
    test_support::moveCursorAway();
    settle();
    EXPECT_EQ(arrow()->state(), State(opensPicture, VisualState::normal));
    expander->clearContent();
    settle();
    delete content.data();
}

// Header content that is not to hide shows whether the body is in, rolling or out.
TEST_F(ToolExpanderTest, HeaderContentThatIsNotToHideStaysInAllStates)
{
    makeExpander(true);
    expander->setTitleContentIsHideable(false);
    QPointer<QWidget> const content = makeBody();
    QPointer<QWidget> const extra = makeHeaderContent();
    expander->setContent(content, false, extra);
    settle();
    EXPECT_TRUE(extra->isVisible()) << "folded";
    clickHeader();
    EXPECT_TRUE(extra->isVisible()) << "rolling out";
    settle();
    EXPECT_TRUE(extra->isVisible()) << "open";
    clickHeader();
    settle();
    EXPECT_TRUE(extra->isVisible()) << "folded again";
    expander->clearContent();
    settle();
    delete content.data();
    delete extra.data();
}

// Clearing an open section folds it, takes the header content out of the header, hides the arrow and turns the
// switch off; the owner's widgets are still there for it to delete. The section then asks for a body again.
TEST_F(ToolExpanderTest, ClearingAnOpenSectionFoldsItAndLetsTheWidgetsGo)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody();
    QPointer<QWidget> const extra = makeHeaderContent();
    expander->setContent(content, true, extra);
    settle();
    ASSERT_TRUE(body()->isRolledOut());
    ASSERT_TRUE(inHeaderRow(extra));

    expander->clearContent();
    EXPECT_FALSE(expander->haveContent());
    EXPECT_FALSE(inHeaderRow(extra));
    EXPECT_FALSE(contentSwitch()->isChecked());
    settle();
    EXPECT_TRUE(body()->isRolledIn());
    EXPECT_EQ(body()->height(), 0);
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_FALSE(content.isNull());
    EXPECT_FALSE(extra.isNull());

    QSignalSpy created(expander, &ToolExpander::createContent);
    clickHeader();
    EXPECT_EQ(created.count(), 1);
    delete content.data();
    delete extra.data();
}

// A body cleared while it still rolls out is folded too: the section does not finish opening round nothing.
TEST_F(ToolExpanderTest, ClearingMidRollFoldsTheSection)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody();
    expander->setContent(content, true);
    stepAt(m_now + 30);
    turn();
    ASSERT_TRUE(body()->isRolling());
    expander->clearContent();
    settle();
    EXPECT_TRUE(body()->isRolledIn());
    EXPECT_EQ(body()->height(), 0);
    delete content.data();
}

// A new body replaces the old one folded, whatever the old one was; the old one stays the owner's.
TEST_F(ToolExpanderTest, ANewBodyReplacesAnOpenOneFolded)
{
    makeExpander(true);
    QPointer<QWidget> const first = makeBody();
    QPointer<QWidget> const second = makeBody(60);
    expander->setContent(first, true);
    settle();
    expander->setContent(second, false);
    settle();
    EXPECT_TRUE(expander->haveContent());
    EXPECT_TRUE(body()->isRolledIn());
    EXPECT_TRUE(contentSwitch()->isChecked());
    EXPECT_FALSE(first.isNull());
    clickHeader();
    settle();
    EXPECT_EQ(body()->height(), 60);
    expander->clearContent();
    settle();
    delete first.data();
    delete second.data();
}

// The switch asks for a body when there is none and for its removal when there is one; it shows what the section
// holds once the owner has answered, so an owner that does nothing leaves it as it was.
TEST_F(ToolExpanderTest, TheSwitchAsksAndShowsTheAnswer)
{
    struct Case
    {
        char const* name;
        bool withBody;
        // The owner answers the request by giving or taking the body.
        bool ownerAnswers;
        int created;
        int removed;
        bool checkedAfter;
    };
    for (Case const& c :
         {Case{"on, answered", false, true, 1, 0, true}, Case{"on, refused", false, false, 1, 0, false},
          Case{"off, answered", true, true, 0, 1, false}, Case{"off, refused", true, false, 0, 1, true}}) {
        makeExpander(true);
        QPointer<QWidget> const content = makeBody();
        if (c.withBody) {
            expander->setContent(content, true);
            settle();
        }
        QSignalSpy created(expander, &ToolExpander::createContent);
        QSignalSpy removed(expander, &ToolExpander::removeContent);
        if (c.ownerAnswers) {
            QObject::connect(expander, &ToolExpander::createContent, expander,
                             [&] { expander->setContent(content, true); });
            QObject::connect(expander, &ToolExpander::removeContent, expander, [&] { expander->clearContent(); });
        }
        clickSwitch();
        settle();
        EXPECT_EQ(created.count(), c.created) << c.name;
        EXPECT_EQ(removed.count(), c.removed) << c.name;
        EXPECT_EQ(contentSwitch()->isChecked(), c.checkedAfter) << c.name;
        EXPECT_EQ(expander->haveContent(), c.checkedAfter) << c.name;
        expander->clearContent();
        settle();
        delete content.data();
        host.reset();
    }
}

// An editable title turns into its editor under the pointer and back once the pointer has left both and the editor
// has no focus; a finished edit is reported, getTitle() gives the new text while the label keeps the old one until
// the owner sets it.
TEST_F(ToolExpanderTest, AnEditableTitleIsEditedInPlace)
{
    makeExpander(false);
    expander->setHeaderTitle(QStringLiteral("Lower third"));
    expander->setHeaderTitleEditable(true);
    QSignalSpy changed(expander, &ToolExpander::changedTitle);
    EXPECT_EQ(titleFace(), 0);

    test_support::moveCursorTo(title());
    turn();
    EXPECT_EQ(titleFace(), 1);
    test_support::moveCursorAway();
    turn();
    EXPECT_EQ(titleFace(), 0) << "the pointer left and the editor has no focus";

    test_support::moveCursorTo(title());
    turn();
    ASSERT_EQ(titleFace(), 1);
    test_support::pointerClick(titleEditor());
    turn();
    ASSERT_TRUE(titleEditor()->hasFocus());
    test_support::moveCursorAway();
    turn();
    EXPECT_EQ(titleFace(), 1) << "the editor keeps its face while it has the focus";
    titleEditor()->selectAll();
    QTest::keyClicks(titleEditor(), QStringLiteral("Guest"));
    QTest::keyClick(titleEditor(), Qt::Key_Return);
    turn();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(titleFace(), 0);
    EXPECT_EQ(expander->getTitle(), "Guest");
    EXPECT_EQ(title()->text(), "Lower third");
    expander->setHeaderTitle(expander->getTitle());
    EXPECT_EQ(title()->text(), "Guest");
}

// A title that is not editable never shows the editor, and a click on it is the header's.
TEST_F(ToolExpanderTest, AFixedTitleStaysALabel)
{
    makeExpander(true);
    QSignalSpy created(expander, &ToolExpander::createContent);
    test_support::pointerClick(title());
    turn();
    EXPECT_EQ(titleFace(), 0);
    EXPECT_EQ(created.count(), 1);
}

// The editor's fixed size is taken in pixels as given.
TEST_F(ToolExpanderTest, TheEditorTakesItsFixedSizeAsGiven)
{
    makeExpander(false);
    expander->setHeaderTitleEditFixedSize(173, 27);
    EXPECT_EQ(titleEditor()->size(), QSize(173, 27));
}

// Null arguments: no body but a header content is added; clearing an empty section changes nothing.
TEST_F(ToolExpanderTest, NullArgumentsAreTaken)
{
    makeExpander(true);
    QSignalSpy expanded(expander, &ToolExpander::changeExpand);
    QPointer<QWidget> const extra = makeHeaderContent();
    expander->setContent(nullptr, true, extra);
    settle();
    EXPECT_FALSE(expander->haveContent());
    EXPECT_EQ(expanded.count(), 0);
    EXPECT_TRUE(inHeaderRow(extra));
    EXPECT_FALSE(contentSwitch()->isChecked());
    expander->clearContent();
    expander->clearContent();
    settle();
    EXPECT_FALSE(inHeaderRow(extra));
    EXPECT_FALSE(arrow()->isVisible());
    EXPECT_EQ(expander->expansionDuration(), std::chrono::milliseconds(120));
    delete extra.data();
}

// A header content deleted by its owner while the section lists it leaves the section working.
TEST_F(ToolExpanderTest, AHeaderContentDeletedByItsOwnerIsForgotten)
{
    makeExpander(true);
    QPointer<QWidget> const content = makeBody();
    auto* const extra = makeHeaderContent();
    expander->setContent(content, false, extra);
    settle();
    delete extra;
    clickHeader();
    settle();
    EXPECT_TRUE(body()->isRolledOut());
    expander->clearContent();
    settle();
    delete content.data();
}

} // namespace tool_expander_test
