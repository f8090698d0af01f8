/*
 * Drives an autofill field in a shown, focused window and checks which entries its popup lists,
 * which one is lit, and where the popup lies on the screen. The fixture builds the window and
 * field; the tests set the entries, send keys or pointer moves, and read the result back from the
 * AutofillItem children of the popup's window. A list shows when the field has the focus and its
 * text passes the filter for some entry, so tests arrange all of that before they look at the
 * popup. Pictures and scroll positions also depend on the animation clock, which the tests move by
 * hand with stepAt.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/controls/line_edit/key_recording_window.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/autofill/autofill_item.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/controls/autofill/autofill_line_edit_popup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Focus and the placement of top-level windows on the screen are the widget application's.
VZ_TEST_MAIN(widgets_application)
{
    // QApplication keeps a reference to argc and goes first; InitGoogleTest then takes its own
    // flags out of the same argc and argv.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::controls::AutofillItem;
using ui::controls::AutofillLineEdit;

// Makes two hooks of the field observable: the texts taken from the list, in order, and the number
// of text change events. Tests compare these with the field's text to tell taking an entry from
// editing.
class Field : public AutofillLineEdit
{
public:
    QStringList accepted;
    int edits = 0;

protected:
    void onItemSAccepted(QString const& text) override { accepted << text; }
    void textChangedEvent() override
    {
        // The count goes up before the base class handles the change; the base call must stay,
        // since this override stands in for the field's own handling.
        ++edits;
        AutofillLineEdit::textChangedEvent();
    }
};

using Window = test_support::KeyRecordingWindow;

class AutofillLineEditTest : public test_support::SteppedAnimations
{
protected:
    // The order matters: the application object exists before the widgets, and the window is shown
    // and activated before the field asks for the focus, because hasFocus() holds only in an
    // active window. If the closing assertion fails, GoogleTest skips the test body.
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        // A pointer resting where the popup opens could light an entry by itself and upset the
        // highlight checks.
        test_support::moveCursorAway();
        application = std::make_unique<ui::Application>();
        screen = QGuiApplication::primaryScreen()->geometry();
        window = std::make_unique<Window>();
        // Without a frame and without layout margins the field's top-left corner is exactly the
        // point given to placeWindowAt, which the placement tests count on to the pixel.
        window->setWindowFlags(Qt::FramelessWindowHint);
        auto* const layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        field = new Field();
        layout->addWidget(field);
        field->setFixedSize(200, 30);
        placeWindowAt(screen.topLeft() + QPoint(100, 100));
        window->show();
        QApplication::setActiveWindow(window.get());
        field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(field->hasFocus());
    }

    void TearDown() override
    {
        // The window goes before the application object its widgets were created under. It owns
        // the field through the layout's parent, so the raw field pointer dangles from here on.
        window.reset();
        application.reset();
        SteppedAnimations::TearDown();
    }

    // Uses the field's fixed size, so the field fills the window wherever it is put, and handles
    // pending events so that the move has arrived before anything is measured.
    void placeWindowAt(QPoint const& topLeft)
    {
        window->setGeometry(QRect(topLeft, QSize(200, 30)));
        QCoreApplication::processEvents();
    }

    // The top-level window round the list carries the shadow margins and the entries, so geometry
    // and child searches go through it and not through popup() itself.
    QWidget* popupWindow() const { return field->popup()->window(); }
    bool popupShown() const { return field->popup()->isVisible(); }

    // Returns the entries in list order, including those the filter keeps from view: isHidden()
    // tells of an explicit hide on the item itself, unlike isVisible(). With "o" typed, "Other" is
    // therefore still at index 3, its place in names.
    QList<AutofillItem*> entries() const
    {
        QList<AutofillItem*> all = popupWindow()->findChildren<AutofillItem*>();
        // Entries waiting for their deferred deletion are out of the list already.
        all.erase(std::remove_if(all.begin(), all.end(), [](AutofillItem* item) { return item->isHidden(); }),
                  all.end());
        return all;
    }

    QStringList shown() const
    {
        // isVisible() also needs every ancestor to be shown, so a closed popup gives an empty list
        // here whatever its entries are.
        QStringList texts;
        for (AutofillItem* const item : entries()) {
            if (item->isVisible())
                texts << item->text();
        }
        return texts;
    }

    QString highlighted() const
    {
        QStringList lit;
        // Searches all items, also those waiting for deletion, so that a highlight left on a
        // discarded entry would be counted too.
        for (AutofillItem* const item : popupWindow()->findChildren<AutofillItem*>()) {
            if (item->isHover())
                lit << item->text();
        }
        EXPECT_LE(lit.size(), 1) << "at most one entry is lit";
        // Gives an empty string when nothing is lit, which compares equal to the "" in the
        // expected steps.
        return lit.value(0);
    }

    // Sends the keys straight to the field widget, whatever window the system holds active.
    void type(QString const& text) { QTest::keyClicks(field, text); }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(field, Qt::Key(k), modifiers); }

    // The list's own rectangle on the screen: the window without its shadow margins and the edge.
    QRect listRect() const
    {
        // Window geometry is in screen coordinates, so the result can be compared directly with
        // mapToGlobal positions and the screen rectangle.
        QRect const geometry = popupWindow()->geometry();
        QMargins const margins = popupWindow()->contentsMargins();
        return geometry.marginsRemoved(margins);
    }

    // The list with the theme's edge round it (a point wide, a pixel at 72 DPI): what hangs under the field.
    QRect bodyRect() const { return listRect().adjusted(-1, -1, 1, 1); }

    std::unique_ptr<ui::Application> application;
    QRect screen;
    std::unique_ptr<Window> window;
    Field* field = nullptr;
};

// Chosen to tell the filters apart: "ab" begins "ABC", "abd" and "abe" when case is ignored, sits
// inside "xab", and is missing from "Other". The passing entries are thus at 0, 2 and 4, with gaps
// the arrow keys must skip.
QStringList const names = {QStringLiteral("ABC"), QStringLiteral("xab"), QStringLiteral("abd"), QStringLiteral("Other"),
                           QStringLiteral("abe")};

TEST_F(AutofillLineEditTest, TypingListsTheEntriesThatStartWithTheText)
{
    field->setAutofillItems(names);
    EXPECT_FALSE(popupShown()) << "nothing is typed yet";
    type(QStringLiteral("ab"));
    ASSERT_TRUE(popupShown());
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("ABC"), QStringLiteral("abd"), QStringLiteral("abe")}));
    stepAt(m_now + 100);
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("autofill_listed"));

    type(QStringLiteral("d"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("abd")});
    type(QStringLiteral("q"));
    EXPECT_FALSE(popupShown()) << "no entry starts with abdq";
    // Takes the text from "abdq" back to "abd", so the closed list has to open again by an edit
    // that removes text.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(popupShown());
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    EXPECT_FALSE(popupShown()) << "an empty field lists nothing";
}

TEST_F(AutofillLineEditTest, AFieldWithoutTheFocusNeverShowsTheList)
{
    // The text "a" passes for three of the names, so in the checks below the focus alone decides
    // whether the list may show.
    type(QStringLiteral("a"));
    field->clearFocus();
    field->setAutofillItems(names);
    EXPECT_FALSE(popupShown());
    field->setFocus();
    field->setAutofillItems(names);
    EXPECT_TRUE(popupShown());
    field->clearFocus();
    EXPECT_FALSE(popupShown()) << "losing the focus hides it";
    field->setFocus();
    field->setAutofillItems(names);
    window->hide();
    EXPECT_FALSE(popupShown()) << "hiding the field hides it";
}

TEST_F(AutofillLineEditTest, UpAndDownWalkThePassingEntries)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    // One key press with the entry lit afterwards. The unused flag says whether the field leaves
    // the key alone, in which case Qt passes it to the parent window, where it is recorded.
    struct Step
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        char const* highlight;
        bool unused;
    };
    struct Case
    {
        char const* what;
        std::vector<Step> steps;
    } const cases[] = {
        {"Down from nothing takes the first", {{Qt::Key_Down, {}, "ABC", false}, {Qt::Key_Down, {}, "abd", false}}},
        {"Up from nothing takes the last", {{Qt::Key_Up, {}, "abe", false}, {Qt::Key_Up, {}, "abd", false}}},
        {"Down on the last stays and goes on", {{Qt::Key_Up, {}, "abe", false}, {Qt::Key_Down, {}, "abe", true}}},
        {"Up on the first stays and goes on", {{Qt::Key_Down, {}, "ABC", false}, {Qt::Key_Up, {}, "ABC", true}}},
        {"an arrow with a modifier goes on", {{Qt::Key_Down, Qt::ShiftModifier, "", true}}},
    };
    for (Case const& c : cases) {
        field->setAutofillItems(names);
        // Setting entries again keeps a highlighted text, so the highlight from the case before is
        // cleared by hand; otherwise "from nothing" would start at an entry.
        for (AutofillItem* const item : entries())
            item->setHover(false);
        for (Step const& s : c.steps) {
            // Emptied before each key, so the size afterwards is 1 or 0 for this step alone. In
            // the third case Up lights "abe" and leaves 0; Down then stays on "abe" and leaves 1.
            window->unusedKeys.clear();
            key(s.key, s.modifiers);
            EXPECT_EQ(highlighted(), QString::fromLatin1(s.highlight)) << c.what;
            EXPECT_EQ(window->unusedKeys.size(), s.unused ? 1u : 0u) << c.what;
        }
    }
    stepAt(m_now + 100);
    key(Qt::Key_Down);
    stepAt(m_now + 100);
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("autofill_highlighted"));
}

TEST_F(AutofillLineEditTest, ReturnTakesTheHighlightedEntry)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    // Read after the typing, so that any rise by the end comes from taking the entry.
    int const edits = field->edits;
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("abd"));
    EXPECT_EQ(field->accepted, QStringList{QStringLiteral("abd")});
    // The cursor stands after the last of the three letters of "abd".
    EXPECT_EQ(field->textCursorPosition(), 3);
    EXPECT_FALSE(popupShown());
    EXPECT_EQ(field->edits, edits) << "taking an entry is no edit and lists nothing again";
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(AutofillLineEditTest, ReturnWithoutAHighlightIsTheFieldsOwn)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    QSignalSpy enter(field, &AutofillLineEdit::enterPressed);
    key(Qt::Key_Return);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // Three entries still pass for "ab", so the list closes because of the focus and not for want
    // of matches.
    EXPECT_FALSE(popupShown()) << "the field lost its focus";
    EXPECT_TRUE(field->accepted.isEmpty());
}

TEST_F(AutofillLineEditTest, ClickingAnEntryTakesIt)
{
    field->setAutofillItems(names);
    type(QStringLiteral("o"));
    ASSERT_EQ(shown(), QStringList{QStringLiteral("Other")});
    // The index is the place in names, not among the shown entries, of which there is one.
    AutofillItem* const other = entries().at(3);
    test_support::pointerClick(other);
    EXPECT_EQ(field->text(), QStringLiteral("Other"));
    EXPECT_EQ(field->accepted, QStringList{QStringLiteral("Other")});
    EXPECT_EQ(field->textCursorPosition(), 5);
    EXPECT_FALSE(popupShown());
}

TEST_F(AutofillLineEditTest, PointerAndKeyboardShareOneHighlight)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    key(Qt::Key_Down);
    AutofillItem* const abe = entries().at(4);
    test_support::moveCursorTo(abe);
    EXPECT_EQ(highlighted(), QStringLiteral("abe")) << "the pointer takes the highlight from the keyboard";
    // Up starts from the entry the pointer lit: from "abe" at 4 it passes over the filtered
    // "Other" at 3 to "abd" at 2. Counted from the keyboard's earlier "ABC", it would have stayed
    // on "ABC".
    key(Qt::Key_Up);
    EXPECT_EQ(highlighted(), QStringLiteral("abd"));
}

TEST_F(AutofillLineEditTest, ANewListKeepsTheHighlightedText)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    key(Qt::Key_Up);
    ASSERT_EQ(highlighted(), QStringLiteral("abe"));
    QList<AutofillItem*> const before = entries();
    // Fewer entries than before, with "abe" twice: the highlight has to follow the text from index
    // 4 to index 2, and the first widget, which held "ABC", now holds an "abe" that must not be
    // lit.
    field->setAutofillItems({QStringLiteral("abe"), QStringLiteral("abz"), QStringLiteral("abe")});
    QList<AutofillItem*> const after = entries();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after.at(0), before.at(0)) << "entries are reused in order";
    EXPECT_FALSE(after.at(0)->isHover());
    EXPECT_TRUE(after.at(2)->isHover()) << "the last entry with the text";
    // Deferred deletions are delivered explicitly, since the raw child search below would
    // otherwise still find the two surplus items that entries() leaves out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popupWindow()->findChildren<AutofillItem*>().size(), 3) << "the rest are deleted";
}

TEST_F(AutofillLineEditTest, AFilterOfTheCallersChoice)
{
    field->setAutofillItems(names);
    type(QStringLiteral("b"));
    EXPECT_FALSE(popupShown());
    // The new filter applies at once, without another key. It is case-sensitive, so "ABC" drops
    // out for "b" while "xab" comes in.
    field->setFilter([](QString const& item, QString const& typed) { return item.contains(typed); });
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("xab"), QStringLiteral("abd"), QStringLiteral("abe")}));
    field->setFilter({});
    EXPECT_FALSE(popupShown()) << "an empty filter is the default one";
}

TEST_F(AutofillLineEditTest, TypingGoesOnInTheFieldWhileTheListIsShown)
{
    field->setAutofillItems(names);
    type(QStringLiteral("a"));
    ASSERT_TRUE(popupShown());
    // Through the window system, as a user's key arrives, so that a window the list blocked would show.
    QTest::keyClick(window->windowHandle(), Qt::Key_B);
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(popupShown());
}

TEST_F(AutofillLineEditTest, ALongListScrollsInsideThreeHundredPoints)
{
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("item %1").arg(i);
    // Still begins with "item", so it passes the filter and is laid out with the others.
    many[1] = QStringLiteral("item with a name far too long for the field, which is cut short and shown in full "
                             "in its tool tip");
    field->setAutofillItems(many);
    type(QStringLiteral("item"));
    AutofillItem* const longOne = entries().at(1);
    EXPECT_EQ(longOne->toolTip(), many.at(1));
    ASSERT_TRUE(popupShown());
    QRect const list = listRect();
    EXPECT_EQ(longOne->width(), list.width()) << "a long entry does not widen the list";
    EXPECT_EQ(list.height(), 300);
    // The body is the list plus one pixel of edge on either side, so under a field 200 wide the
    // list itself is 198 wide.
    EXPECT_EQ(bodyRect().width(), field->width());
    auto* const area = popupWindow()->findChild<ui::containers::scrolling::ScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->width(), list.width());
    EXPECT_GT(area->insideWidgetLength(), 300);

    // Up from nothing goes to the last entry and scrolls to it; the area moves its content from queued calls.
    key(Qt::Key_Up);
    stepAt(m_now + 1000);
    // Runs the calls queued by the scroll animation; before that the viewed position could still
    // be the old one.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(highlighted(), QStringLiteral("item 39"));
    // The content's length less the visible height is the furthest the area can scroll, where the
    // last entry meets the lower end.
    EXPECT_EQ(area->viewedPos(), area->insideWidgetLength() - area->height());
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("autofill_scrolled"));
}

TEST_F(AutofillLineEditTest, TheListHangsBelowOrAboveTheField)
{
    QStringList three = {QStringLiteral("a1"), QStringLiteral("a2"), QStringLiteral("a3")};
    field->setAutofillItems(three);
    type(QStringLiteral("a"));
    ASSERT_TRUE(popupShown());
    int const h = bodyRect().height();
    // The body's height includes two pixels of edge, so more than 2 means the list itself has some
    // height.
    ASSERT_GT(h, 2);

    // Expected positions count from the field's top row, and QRect::bottom() is the last row
    // inside. Below a field 30 high the body runs from 30 to 30 + h - 1; above it, from -h to -1,
    // touching the field without overlap.
    struct Case
    {
        char const* what;
        QPoint fieldAt;          // from the screen's top-left; negative y from its bottom
        int listTop, listBottom; // expected, relative to the field's top
    };
    int const fieldHeight = field->height();
    Case const cases[] = {
        {"room below", QPoint(100, 100), fieldHeight, fieldHeight + h - 1},
        {"no room below: just above", QPoint(100, -(fieldHeight + h / 2)), -h, -1},
        {"no room below, just enough above", QPoint(100, -(fieldHeight + 1)), -h, -1},
    };
    for (Case const& c : cases) {
        QPoint at = screen.topLeft() + c.fieldAt;
        // On a screen with rows 0 to 1079 and a field 30 high, y = -31 gives 1049: the field
        // covers rows 1049 to 1078 and one row is left below it.
        if (c.fieldAt.y() < 0)
            at.setY(screen.top() + screen.height() + c.fieldAt.y());
        placeWindowAt(at);
        // Has the open popup work out its place from the field's new position before it is
        // measured.
        field->popup()->updatePos();
        int const fieldTop = field->mapToGlobal(QPoint(0, 0)).y();
        EXPECT_EQ(bodyRect().top() - fieldTop, c.listTop) << c.what;
        EXPECT_EQ(bodyRect().bottom() - fieldTop, c.listBottom) << c.what;
        EXPECT_EQ(bodyRect().left(), field->mapToGlobal(QPoint(0, 0)).x()) << c.what;
        EXPECT_EQ(bodyRect().width(), field->width()) << c.what;
    }

    // Room on neither side: a screen barely taller than the field and the list together is left out by a list of
    // more entries; the list then hangs below down to the screen's bottom edge.
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("a%1").arg(i);
    // The text is still "a", so all forty entries pass and the list has far more to show than the
    // 200 pixels above the field could hold.
    field->setAutofillItems(many);
    placeWindowAt(QPoint(screen.left() + 100, screen.top() + 200));
    // Lifts the usual height limit to the screen's height, so that the screen's bottom edge is
    // what cuts the list short.
    field->popup()->setMaxHeight(screen.height());
    int const fieldBottom = field->mapToGlobal(QPoint(0, fieldHeight - 1)).y();
    EXPECT_EQ(bodyRect().top(), fieldBottom + 1);
    EXPECT_EQ(bodyRect().bottom(), screen.top() + screen.height() - 1);
}

TEST_F(AutofillLineEditTest, ShadowMarginsAroundTheList)
{
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    QMargins const margins = popupWindow()->contentsMargins();
    EXPECT_EQ(margins.top(), 1) << "the edge alone above the list";
    EXPECT_GT(margins.left(), 1);
    EXPECT_EQ(margins.right(), margins.left()) << "no sideways offset";
    EXPECT_EQ(margins.bottom(), margins.left() + 2) << "the shadow falls two points lower";
    EXPECT_EQ(bodyRect().top(), field->mapToGlobal(QPoint(0, field->height())).y()) << "no gap under the field";

    QImage const picture = popupWindow()->grab().toImage();
    // The grabbed picture counts from the window's corner, so the screen position is brought back
    // to it; the same column serves both shadow checks.
    QPoint const inside = listRect().center() - popupWindow()->geometry().topLeft();
    EXPECT_EQ(picture.pixelColor(inside.x(), popupWindow()->height() - 1).alpha() < 80, true);
    // With a top margin of 1 the body starts at row 0 of the picture, so row height + 1 is the
    // second row beneath it. The check before this one reads the window's last row, where the
    // shadow must have mostly faded.
    EXPECT_GT(picture.pixelColor(inside.x(), bodyRect().height() + 1).alpha(), 0) << "the shadow under the list";
}

// The list lies on a ground of the theme it is shown in, on which the theme's own text reads, so that the day
// theme's dark entries do not sink into a black list; plain and lit entries read in both themes, also when the
// theme changes while the list is open.
TEST_F(AutofillLineEditTest, EntriesReadInBothThemes)
{
    using ui::common::theme::StandardTheme;
    test_support::StandardThemeCase const themes[] = {{StandardTheme::day, "day"}, {StandardTheme::night, "night"}};
    field->setAutofillItems(names);
    type(QStringLiteral("ab"));
    // Leaves one lit entry among the plain ones, so each theme's picture holds both kinds.
    key(Qt::Key_Down);
    ASSERT_EQ(highlighted(), QStringLiteral("ABC"));
    for (auto const& c : themes) {
        SCOPED_TRACE(c.name);
        // Loaded while the popup is open, so the entries already made must take on the new
        // colours.
        application->themeManager()->load(ui::common::theme::standardThemePath(c.theme));
        stepAt(m_now + 100);
        ASSERT_TRUE(popupShown());
        QImage const picture = test_support::widgetPicture(*popupWindow());
        test_support::keepPicture(picture, QStringLiteral("autofill_listed_%1").arg(c.name));

        QRect const list = listRect().translated(-popupWindow()->geometry().topLeft());
        // Two pixels in from the lower right corner, far from the lit "ABC" at the top, this reads
        // the ground of the list and serves as the reference for the lit entry below.
        QColor const ground = picture.pixelColor(list.right() - 2, list.bottom() - 2);
        EXPECT_GE(test_support::contrastRatio(ui::common::currentTheme()->text().hover(0), ground), 4.5)
            << ground.name().toStdString();
        for (AutofillItem* const item : entries()) {
            // entries() also holds those the filter keeps from view, which have no ink in the
            // picture to measure.
            if (!item->isVisible())
                continue;
            SCOPED_TRACE(item->text().toStdString());
            QRect const area(item->mapTo(popupWindow(), QPoint(0, 0)), item->size());
            test_support::InkOnGround const text = test_support::inkOnGround(picture, area);
            EXPECT_GE(text.ratio, 4.5) << text.describe();
            if (item->isHover()) {
                EXPECT_NE(text.ground, ground) << "the lit entry stands out";
            }
        }
    }
}

} // namespace
