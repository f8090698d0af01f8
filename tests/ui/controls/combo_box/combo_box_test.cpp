/*
 * Drives a combo box as a user would, with pointer moves, presses and keys, and checks what it
 * then shows and reports: its rows, its popup, the current row, the signals, pinning, search,
 * tooltip and colours. The fixture builds an application, then a host window, and makeCombo() puts
 * a new combo box into that host. The pointer to the combo box is null until then, so a test calls
 * makeCombo() before any other helper. click() and key() end in settle(), which delivers events
 * and moves the animation clock on, so that a check made afterwards sees a finished state. Several
 * tests also save pictures of the popup or the host.
 */
#include "tests/support/contrast.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/support/wheel_counter.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/containers/scrolling/scroll_bar.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_item_delegate.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/tabs/context_button.h"

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(combo_list_widgets);

namespace {

using ui::controls::ComboBox;
using ui::controls::ComboBoxModel;
using ui::controls::ComboBoxView;
using ui::controls::LineEdit;

// A parent that records the wheel events that reach it.
using Host = test_support::WheelCounter;

// A combo box 200 by 30 at (20, 20) in a window of its own, driven through the window system as a user would: the
// pointer is moved first (the offscreen cursor sends the move), then presses and releases go to the window, which
// hands them to the open popup first. At 72 DPI a design point is a pixel.
class ComboBoxTest : public test_support::SteppedAnimations
{
protected:
    // The base goes first here and last in TearDown(). The 400 by 500 host leaves free space
    // around the combo box, which covers x 20 to 219 and y 20 to 49, so a click at (300, 400)
    // lands on the host itself.
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        application = std::make_unique<ui::Application>();
        host = std::make_unique<Host>();
        host->resize(400, 500);
        host->move(100, 50);
    }

    // Undoes SetUp() in reverse. The pointer leaves while the widgets still exist, deleting the
    // host deletes the combo box as its child, and the events this leaves behind are delivered
    // before the application goes.
    void TearDown() override
    {
        test_support::moveCursorAway();
        host.reset();
        QCoreApplication::processEvents();
        application.reset();
        SteppedAnimations::TearDown();
    }

    // May be called several times in one test: each call deletes the combo box before it, so spies
    // and pointers taken from the old one must not be used afterwards. The data of a row is its
    // text in lower case, "alpha" for "Alpha", which the lookup test relies on. The pointer is
    // moved away first so that the new combo box does not start out hovered.
    void makeCombo(QStringList const& rows, bool pinning = false)
    {
        test_support::moveCursorAway();
        delete combo;
        combo = new ComboBox(pinning, host.get());
        combo->setGeometry(20, 20, 200, 30);
        for (QString const& row : rows)
            combo->addItem(row, row.toLower());
        host->show();
        // From the second call on the host is already visible, and Qt keeps a child added to a
        // visible parent hidden until it is shown itself.
        combo->show();
        settle();
    }

    // Counts from zero: numbered(3) gives "Row 0", "Row 1" and "Row 2", so the number in the text
    // is also the row's index.
    static QStringList numbered(int count)
    {
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows << QStringLiteral("Row %1").arg(i);
        return rows;
    }

    // The first pass delivers what is already posted, which may start animations. The clock then
    // jumps 400 past m_now, and the second pass delivers what that step posted in turn.
    void settle()
    {
        QCoreApplication::processEvents();
        stepAt(m_now + 400);
        QCoreApplication::processEvents();
    }

    // Looked up on each call and not stored, so they follow the combo box that makeCombo() made
    // last. The list is found as a descendant of the combo box although it is shown in a window of
    // its own; popupWindow() gives that window, or null when there is no list.
    LineEdit* head() const { return combo->findChild<LineEdit*>(); }
    ComboBoxView* view() const { return combo->findChild<ComboBoxView*>(); }
    QWidget* popupWindow() const { return view() ? view()->window() : nullptr; }

    // The rows as the open list shows them, top to bottom.
    QStringList shownRows() const
    {
        // Reads the model through the view and not through itemText(), so position 0 is the top
        // row on the screen. With pinned rows that position and the combo box's own index differ.
        QStringList rows;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            rows << view()->model()->index(row, 0).data().toString();
        return rows;
    }

    // The rectangle is in the coordinates of the list's viewport, which is why clicks on rows are
    // sent to view()->viewport() and not to the view.
    QRect shownRowRect(int shownRow) const { return view()->visualRect(view()->model()->index(shownRow, 0)); }

    void pointAt(QWidget* widget, QPoint pos) { test_support::moveCursorTo(widget, pos); }

    // A left press and release at the point of the widget, through the widget's window.
    void click(QWidget* widget, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
    {
        pointAt(widget, pos);
        // Window and position are settled before the press, because the press may open or close a
        // popup. The release then goes to the same window and point whatever the press did.
        QWidget* const window = widget->window();
        QPoint const inWindow = widget->mapTo(window, pos);
        QTest::mousePress(window->windowHandle(), button, Qt::NoModifier, inWindow);
        QCoreApplication::processEvents();
        // A press that closed a popup is handed again to the widget under the pointer, posted.
        QCoreApplication::processEvents();
        QTest::mouseRelease(window->windowHandle(), button, Qt::NoModifier, inWindow);
        settle();
    }

    void clickHead() { click(combo, QPoint(60, 15)); }
    // The x comes to 186, which is 14 from the right edge of the 200 wide combo box; clickHead()
    // uses x 60, well to the left of it. Both take y 15, half the height, and depend on the size
    // set in makeCombo().
    void clickArrow() { click(combo, QPoint(200 - 6 - 8, 15)); }
    void clickShownRow(int shownRow) { click(view()->viewport(), shownRowRect(shownRow).center()); }

    // Whether a balloon with the text is on the screen.
    static bool tooltipShown(QString const& text)
    {
        // Looks through every visible top-level window, since a balloon need not be a child of the
        // host. The text has to match exactly.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (ui::controls::PlainText const* label : window->findChildren<ui::controls::PlainText*>())
                    if (label->text() == text)
                        return true;
        return false;
    }

    // Sends the key to the combo box itself, whichever widget has the focus. Tests that mean the
    // field or the popup call QTest::keyClick() with that widget instead.
    void key(int key)
    {
        QTest::keyClick(combo, Qt::Key(key));
        settle();
    }

    // The host is declared after the application, so it is destroyed before it even where the
    // resets in TearDown() do not run. The host owns the combo box as its child; the QPointer only
    // watches it and turns null when a test or the host deletes it.
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<Host> host;
    QPointer<ComboBox> combo;
};

TEST_F(ComboBoxTest, KeepsItsRowsByInsertionIndex)
{
    makeCombo({"Alpha", "Beta"});
    // "Zero" at 0 moves "Alpha" to 1 and "Beta" to 2. Index 3 then equals the count, which is
    // still valid and appends. With four rows, -1 and 5 are outside 0 to 4 and add nothing.
    combo->insertItem(0, "Zero", 0);
    combo->insertItem(3, "Last", 3);
    combo->insertItem(-1, "Below");
    combo->insertItem(5, "Beyond");
    ASSERT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(0), "Zero");
    EXPECT_EQ(combo->itemText(3), "Last");
    EXPECT_EQ(combo->itemData(1), QVariant("alpha"));
    // Reading outside the rows gives an empty text or an invalid QVariant and does not fail.
    EXPECT_EQ(combo->itemText(4), QString());
    EXPECT_FALSE(combo->itemData(-1).isValid());
    // findText() wants the whole text in the same case, so "beta" finds nothing, while
    // findSubtext() takes a part in any case and finds "Beta" by "be". findData(3) finds "Last" by
    // the number stored with it.
    EXPECT_EQ(combo->findText("Beta"), 2);
    EXPECT_EQ(combo->findText("beta"), -1);
    EXPECT_EQ(combo->findSubtext("be"), 2);
    EXPECT_EQ(combo->findData(3), 3);

    combo->removeItem(7);
    combo->removeItem(-1);
    EXPECT_EQ(combo->count(), 4);
    combo->removeItem(0);
    EXPECT_EQ(combo->itemText(0), "Alpha");

    // The rows are now "Alpha", "Beta" and "Last". Making one of them current first shows that
    // clear() also resets the current index to -1 and empties the field.
    combo->setCurrentIndex(1);
    EXPECT_EQ(head()->text(), "Beta");
    combo->clear();
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(head()->text(), QString());
}

TEST_F(ComboBoxTest, AnEmptyComboBoxDoesNotOpen)
{
    makeCombo({});
    QSignalSpy shown(combo.data(), &ComboBox::popupShown);
    // Tries four ways to open it: a click on the field, a click on the arrow, the call and a key.
    // None may show the popup or emit popupShown.
    clickHead();
    clickArrow();
    combo->showPopup();
    key(Qt::Key_Space);
    EXPECT_FALSE(combo->isPopupVisible());
    EXPECT_EQ(shown.count(), 0);
    auto* const arrow = test_support::descendantOfType<ui::controls::tabs::ContextButton>(combo.data());
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->isPressed()) << "the arrow rests when nothing opened";
}

TEST_F(ComboBoxTest, OpensUnderItselfAsWideAsItselfAndAtMost268High)
{
    // A row is 24 high: 3 rows take 72 and 11 take 264. Twelve would need 288, so the height stops
    // at 268, and from there on the scroll bar's slider shows.
    struct Case
    {
        int rows;
        int listHeight;
    } const cases[] = {{3, 72}, {11, 264}, {12, 268}, {50, 268}};
    for (Case const& c : cases) {
        // Each case gets a new combo box and a new spy, so exactly one popupShown is expected per
        // case.
        makeCombo(numbered(c.rows));
        QSignalSpy shown(combo.data(), &ComboBox::popupShown);
        clickHead();
        ASSERT_TRUE(combo->isPopupVisible()) << c.rows;
        EXPECT_EQ(shown.count(), 1);
        EXPECT_EQ(view()->size(), QSize(200, c.listHeight)) << c.rows;
        EXPECT_EQ(view()->overlayScrollBar()->isSliderHidden(), c.rows <= 11) << c.rows;
        // Both rectangles are in global coordinates, because list and combo box are in different
        // windows. QRect::bottom() is the last row of pixels inside, top + 29 for a height of 30,
        // so the list has to start at top + 37 or lower.
        QRect const list(view()->mapToGlobal(QPoint(0, 0)), view()->size());
        QRect const anchor(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        EXPECT_GE(list.top(), anchor.bottom() + 8) << "under the combo box, 8 points below the list's top edge";
        EXPECT_EQ(list.left(), anchor.left()) << c.rows;
        if (c.rows == 12)
            test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("combo_open_twelve"));
        combo->hidePopup();
        settle();
    }
}

TEST_F(ComboBoxTest, AClickOnTheOpenComboBoxClosesItAndTheNextOneOpensIt)
{
    makeCombo({"a", "b", "c"});
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    // The press closes the popup and is then handed on to the combo box, which is under the
    // pointer. It has to be known there as the press that closed the popup; taken as a new click
    // it would open the list again at once.
    clickHead();
    EXPECT_FALSE(combo->isPopupVisible()) << "the press closed it and its release did not open it again";
    clickHead();
    EXPECT_TRUE(combo->isPopupVisible());

    clickArrow();
    EXPECT_FALSE(combo->isPopupVisible());
    clickArrow();
    EXPECT_TRUE(combo->isPopupVisible());

    // The press that closed the popup ends its own click: a key opens again at once.
    clickHead();
    ASSERT_FALSE(combo->isPopupVisible());
    key(Qt::Key_Space);
    EXPECT_TRUE(combo->isPopupVisible());

    // A click elsewhere closes it too, and does not keep the combo box from opening at once.
    click(host.get(), QPoint(300, 400));
    EXPECT_FALSE(combo->isPopupVisible());
    clickHead();
    EXPECT_TRUE(combo->isPopupVisible());
}

// Counts the double clicks a widget gets, and lets them through.
class DoubleClickCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

// Where the window system gives no release for the press that closed the popup (X11), a second press soon after is
// half of a double click: the field gets it as a double click, which is a new click like any press.
TEST_F(ComboBoxTest, AClickThatMakesADoubleClickWithTheClosingPressOpensThePopup)
{
    makeCombo({"a", "b"});
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    QWindow* const window = combo->window()->windowHandle();
    QPoint const onHead = combo->mapTo(combo->window(), QPoint(60, 15));
    pointAt(combo, QPoint(60, 15));
    // Only the press is sent, so click() cannot serve here: it sends a release as well, and the
    // next press would then start a new click.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, onHead);
    settle();
    ASSERT_FALSE(combo->isPopupVisible());

    // Watches the field, as that is the widget under the point. Qt drops an event filter by itself
    // when the filter object is destroyed, so it needs no removal at the end of the test.
    DoubleClickCounter doubleClicks;
    head()->installEventFilter(&doubleClicks);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, onHead);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, onHead);
    settle();
    ASSERT_EQ(doubleClicks.count, 1) << "the two presses made a double click";
    EXPECT_TRUE(combo->isPopupVisible());
}

TEST_F(ComboBoxTest, EscapeClosesThePopupAndTheNextClickOpensIt)
{
    makeCombo({"a", "b"});
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    // Here no press closed the popup, so there is none for the combo box to pass over. If closing
    // by key were treated like closing by press, the next real click would be lost.
    QTest::keyClick(popupWindow(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(combo->isPopupVisible());
    clickHead();
    EXPECT_TRUE(combo->isPopupVisible()) << "the pointer still over the combo box must not swallow this click";
}

TEST_F(ComboBoxTest, ChoosingARowClosesThePopupAndReportsIt)
{
    makeCombo({"Alpha", "Beta", "Gamma"});
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    QSignalSpy hidden(combo.data(), &ComboBox::popupHidden);

    clickHead();
    clickShownRow(1);
    EXPECT_FALSE(combo->isPopupVisible());
    ASSERT_EQ(activated.count(), 1);
    // activated carries the new index and then the previous one, with -1 for no row: first (1,
    // -1), later (2, 1).
    EXPECT_EQ(activated.at(0), (QList<QVariant>{1, -1}));
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(combo->currentText(), "Beta");
    EXPECT_EQ(head()->text(), "Beta");

    clickHead();
    ASSERT_TRUE(combo->isPopupVisible()) << "a choice leaves the next click free to open";
    // The row is already current, so no signal is sent and the list stays open. The click on row 2
    // below uses that same open list.
    clickShownRow(1);
    EXPECT_TRUE(combo->isPopupVisible()) << "choosing the current row again changes nothing";
    EXPECT_EQ(activated.count(), 1);
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("combo_open_with_current"));

    clickShownRow(2);
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1), (QList<QVariant>{2, 1}));
    EXPECT_EQ(head()->text(), "Gamma");
    test_support::keepWidgetPicture(*host, QStringLiteral("combo_closed_gamma"));
}

TEST_F(ComboBoxTest, ADisabledRowCannotBeChosen)
{
    makeCombo({});
    combo->addItem("On");
    // The third argument is the enabled flag. A click on this row leaves the list open, sends no
    // signal and keeps the current index at -1.
    combo->addItem("Off", {}, false);
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    clickHead();
    clickShownRow(1);
    EXPECT_TRUE(combo->isPopupVisible());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
}

// A key on the closed combo box that changes the row it shows reports it as a choice from the list does: an owner
// that stores on activated() stores what the field shows. Up and Down pass over disabled rows, as the list does not
// let them be chosen; the other navigation keys leave the row alone. The keys go to the combo box and to its field,
// which has the focus after a click on it.
TEST_F(ComboBoxTest, AKeyThatChangesTheRowWithTheListClosedReportsIt)
{
    // One key press on a closed combo box: rows, starting row, key and the row expected
    // afterwards. Where from and to are equal, no activated signal may come. For example, Down
    // from 0 in "a", "-b", "c" passes the disabled row 1 and gives 2, while with "a", "-b" there
    // is nothing below to choose and 0 stays. With no current row, Up and Down both choose row 0.
    struct Case
    {
        char const* name;
        // A leading '-' makes the row disabled.
        QStringList rows;
        // -1: no current row yet.
        int from;
        int key;
        int to;
    } const cases[] = {
        {"Up at the first row", {"a", "b", "c"}, 0, Qt::Key_Up, 0},
        {"Down at the first row", {"a", "b", "c"}, 0, Qt::Key_Down, 1},
        {"PageUp at the first row", {"a", "b", "c"}, 0, Qt::Key_PageUp, 0},
        {"PageDown at the first row", {"a", "b", "c"}, 0, Qt::Key_PageDown, 0},
        {"Home at the first row", {"a", "b", "c"}, 0, Qt::Key_Home, 0},
        {"End at the first row", {"a", "b", "c"}, 0, Qt::Key_End, 0},
        {"Up at the last row", {"a", "b", "c"}, 2, Qt::Key_Up, 1},
        {"Down at the last row", {"a", "b", "c"}, 2, Qt::Key_Down, 2},
        {"PageUp at the last row", {"a", "b", "c"}, 2, Qt::Key_PageUp, 2},
        {"PageDown at the last row", {"a", "b", "c"}, 2, Qt::Key_PageDown, 2},
        {"Home at the last row", {"a", "b", "c"}, 2, Qt::Key_Home, 2},
        {"End at the last row", {"a", "b", "c"}, 2, Qt::Key_End, 2},
        {"Down over a disabled row", {"a", "-b", "c"}, 0, Qt::Key_Down, 2},
        {"Up over a disabled row", {"a", "-b", "c"}, 2, Qt::Key_Up, 0},
        {"Down with only disabled rows below", {"a", "-b"}, 0, Qt::Key_Down, 0},
        {"Down with no current row", {"a", "b"}, -1, Qt::Key_Down, 0},
        {"Up with no current row", {"a", "b"}, -1, Qt::Key_Up, 0},
    };
    for (bool const toField : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (toField ? ", to the field" : ", to the combo box"));
            makeCombo({});
            for (QString const& row : c.rows)
                combo->addItem(row.startsWith('-') ? row.mid(1) : row, {}, !row.startsWith('-'));
            // A new combo box already has no current row, and setCurrentIndex() ignores -1, so the
            // cases that start from -1 need no call.
            if (c.from >= 0)
                combo->setCurrentIndex(c.from);
            QWidget* const target = toField ? static_cast<QWidget*>(head()) : combo.data();
            // The focus is set before the spy and the key, with the reason a mouse click would
            // give.
            target->setFocus(Qt::MouseFocusReason);
            QSignalSpy activated(combo.data(), &ComboBox::activated);

            QTest::keyClick(target, Qt::Key(c.key));
            settle();
            EXPECT_EQ(combo->currentIndex(), c.to);
            // Compared with itemText() and not with the table, since the leading '-' was cut off
            // when the row was added.
            EXPECT_EQ(head()->text(), combo->itemText(c.to));
            EXPECT_FALSE(combo->isPopupVisible());
            if (c.to == c.from) {
                EXPECT_EQ(activated.count(), 0);
            } else {
                ASSERT_EQ(activated.count(), 1);
                EXPECT_EQ(activated.at(0), (QList<QVariant>{c.to, c.from}));
            }
        }
    }
}

TEST_F(ComboBoxTest, SpaceReturnAndEnterOpenThePopup)
{
    makeCombo({"a", "b"});
    for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        key(k);
        EXPECT_TRUE(combo->isPopupVisible()) << k;
        // Without closing it here, the next key would meet an open popup and the check would say
        // nothing about that key.
        combo->hidePopup();
        settle();
    }
}

TEST_F(ComboBoxTest, TheWheelOverTheClosedComboBoxGoesToItsParent)
{
    makeCombo({"a", "b", "c"});
    // The middle row is current, so a turn taken by the combo box could move it either way and
    // would be noticed. The turn goes to the field, and both the field and the combo box have to
    // leave it unaccepted for the host to count it.
    combo->setCurrentIndex(1);
    QPoint const pos(60, 15);
    QWheelEvent wheel(pos, combo->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // Spontaneous, as the window system delivers it, so that Qt passes an unaccepted turn to the parent.
    qApp->notify(head(), &wheel);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(host->wheels, 1);
}

TEST_F(ComboBoxTest, SetCurrentIndexChangesTheRowWithoutActivating)
{
    makeCombo({"a", "b", "c"});
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    QSignalSpy selection(view(), &ComboBoxView::updateSelection);

    combo->setCurrentIndex(2);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(head()->text(), "c");
    // How many signals the first change sends is left open; what counts is that choosing the same
    // row again adds none.
    int const changes = selection.count();
    combo->setCurrentIndex(2);
    EXPECT_EQ(selection.count(), changes) << "the current row again changes nothing";
    // -1 is ignored like any other index outside the rows, so this call cannot take the choice
    // back. The current index returns to -1 through clear() or when the last row is removed.
    for (int outside : {-1, 3, 100})
        combo->setCurrentIndex(outside);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(activated.count(), 0);
}

TEST_F(ComboBoxTest, RemovingTheCurrentRowLeavesTheFieldShowingTheCurrentText)
{
    makeCombo({"a", "b", "c"});
    combo->setCurrentIndex(1);
    combo->removeItem(1);
    // Which row becomes current after the removal is left open. The rule is that the field and
    // currentText() agree, and that with no rows left the index is -1 and the field is empty.
    EXPECT_EQ(head()->text(), combo->currentText());
    combo->removeItem(0);
    combo->removeItem(0);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(head()->text(), QString());
}

TEST_F(ComboBoxTest, DisablingOrHidingTheComboBoxClosesItsPopup)
{
    makeCombo({"a", "b"});
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    combo->setEnabled(false);
    // Checked without settle(), so the popup has to count as closed as soon as setEnabled()
    // returns; the same holds for hide() below.
    EXPECT_FALSE(combo->isPopupVisible());
    combo->setEnabled(true);

    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    combo->hide();
    EXPECT_FALSE(combo->isPopupVisible());
}

TEST_F(ComboBoxTest, PinnedRowsComeFirstInTheOpenListAndKeepTheirIndex)
{
    makeCombo({"Arial", "Courier", "Roboto", "Times"}, true);
    combo->setPinnedItem(true, 2);
    combo->setPinnedItem(true, 3);
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    QSignalSpy pinChanged(combo.data(), &ComboBox::itemPinChanged);

    clickHead();
    EXPECT_EQ(shownRows(), (QStringList{"Roboto", "Times", "Arial", "Courier"}));
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("combo_pinned_first"));
    // The second row shown is "Times", whose index is 3. Signals and currentIndex() use the index
    // in the order of insertion, not the position in the open list.
    clickShownRow(1);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3) << "the model index of the row shown second";
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_EQ(shownRows(), (QStringList{"Arial", "Courier", "Roboto", "Times"})) << "closed: model order again";
    EXPECT_EQ(pinChanged.count(), 0) << "setPinnedItem reports nothing";

    // A click on a pin re-sorts the open list at once and reports the row by its model index.
    clickHead();
    // The fourth row shown is "Courier", index 1. Pinned rows keep their insertion order among
    // themselves, so with 1, 2 and 3 pinned the list reads "Courier", "Roboto", "Times" and then
    // "Arial". The second pin click hits "Roboto", index 2, which goes back behind "Arial", index
    // 0.
    click(view()->viewport(), view()->itemDelegate()->pinRect(shownRowRect(3)).center());
    EXPECT_TRUE(combo->isPopupVisible()) << "a pin click chooses nothing";
    ASSERT_EQ(pinChanged.count(), 1);
    EXPECT_EQ(pinChanged.at(0), (QList<QVariant>{1, true}));
    EXPECT_EQ(shownRows(), (QStringList{"Courier", "Roboto", "Times", "Arial"}));
    click(view()->viewport(), view()->itemDelegate()->pinRect(shownRowRect(1)).center());
    EXPECT_EQ(pinChanged.at(1), (QList<QVariant>{2, false}));
    EXPECT_EQ(shownRows(), (QStringList{"Courier", "Times", "Arial", "Roboto"}));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(combo->currentIndex(), 3);
}

TEST_F(ComboBoxTest, WithoutPinningSetPinnedItemChangesNothing)
{
    makeCombo({"a", "b"});
    combo->setPinnedItem(true, 1);
    clickHead();
    EXPECT_EQ(shownRows(), (QStringList{"a", "b"}));
    // The pin is not even stored in the item, so it is not just the order of the list that stays
    // as it was.
    EXPECT_FALSE(view()->model()->index(1, 0).data(Qt::UserRole).value<ComboBoxModel::Item>().isPinned());
}

TEST_F(ComboBoxTest, TypingInTheOpenComboBoxFindsTheFirstRowByItsStart)
{
    QStringList rows = numbered(30);
    // Rows 17 and 18 both start with "rob" when case is ignored, so finding 17 shows that the
    // first match wins.
    rows[17] = "Roboto Mono";
    rows[18] = "roboto";
    rows[25] = "Arial";
    makeCombo(rows);
    combo->setSearchEnabled(true);
    combo->setCurrentIndex(2);
    auto* const model = qobject_cast<ComboBoxModel*>(view()->model());
    ASSERT_TRUE(model);
    // Gives the first highlighted row, or -1 for none. Nothing is pinned here, so the rows of the
    // model are also the insertion indexes.
    auto highlighted = [model] {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row).data(ComboBoxModel::HighlightedRole).toBool())
                return row;
        return -1;
    };

    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    EXPECT_EQ(head()->text(), QString()) << "the field empties for typing";

    QTest::keyClicks(head(), "ROB");
    settle();
    EXPECT_EQ(highlighted(), 17);
    EXPECT_FALSE(combo->isError());
    QRect const found = shownRowRect(17);
    // Thirty rows of 24 make 720 in a list at most 268 high, so row 17 can be scrolled to the
    // middle. The tolerance of 24 is the height of one row.
    EXPECT_NEAR(found.center().y(), view()->viewport()->height() / 2, 24) << "centred in the list";
    test_support::keepWidgetPicture(*popupWindow(), QStringLiteral("combo_search_found"));

    QTest::keyClicks(head(), "x");
    settle();
    EXPECT_EQ(highlighted(), -1);
    EXPECT_TRUE(combo->isError()) << "no row starts with ROBx";
    test_support::keepWidgetPicture(*host, QStringLiteral("combo_search_not_found"));

    // Moving the pointer over the list takes over from the search.
    QTest::keyClick(head(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(highlighted(), 17);
    // The text is still "ROB", yet the highlight goes: moving the pointer is enough to end it.
    pointAt(view()->viewport(), QPoint(50, 10));
    EXPECT_EQ(highlighted(), -1);

    // Escape ends the search's highlight with the list.
    QTest::keyClick(head(), Qt::Key_Backspace);
    // The text goes from "ROB" to "RO" and back to "ROB", and the edits bring back the highlight
    // that the pointer had taken away.
    QTest::keyClicks(head(), "B");
    settle();
    ASSERT_EQ(highlighted(), 17);
    QTest::keyClick(popupWindow(), Qt::Key_Escape);
    settle();
    ASSERT_FALSE(combo->isPopupVisible());
    EXPECT_EQ(highlighted(), -1);
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());

    // The spy starts only now and so covers just the closing by hidePopup(). The index still being
    // 2 at the end shows that none of the searches before chose a row either.
    QSignalSpy activated(combo.data(), &ComboBox::activated);
    combo->hidePopup();
    settle();
    EXPECT_EQ(head()->text(), "Row 2") << "closing brings the current text back";
    EXPECT_FALSE(combo->isError());
    EXPECT_EQ(activated.count(), 0);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(ComboBoxTest, WithoutSearchTheFieldStaysReadOnly)
{
    makeCombo({"Alpha", "Beta"});
    combo->setCurrentIndex(0);
    clickHead();
    // "Be" is the start of "Beta", so a running search would have found a row. The field keeps
    // "Alpha" instead.
    QTest::keyClicks(head(), "Be");
    settle();
    EXPECT_EQ(head()->text(), "Alpha");
    EXPECT_FALSE(combo->isError());
}

TEST_F(ComboBoxTest, TheReadOnlyFieldLooksLikeOneToTypeIn)
{
    makeCombo({"a"});
    std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
    ASSERT_TRUE(theme);
    ASSERT_TRUE(head()->isReadonly());
    int const readonly = LineEdit::readonlyStateId();
    // In each of the four visual states the read-only background has to equal the theme's control
    // colour for state 0.
    for (int visual = 0; visual < 4; ++visual) {
        ui::common::State const state(readonly, ui::common::VisualState(visual));
        EXPECT_EQ(head()->backgroundColors().color(state),
                  theme->controls().color(ui::common::State(0, ui::common::VisualState(visual))))
            << visual;
    }
    // The read-only and the normal state share one text colour, the theme's pressed one, so the
    // text looks the same in either.
    EXPECT_EQ(head()->textColors().normal(readonly), theme->text().pressed(0));
    EXPECT_EQ(head()->textColors().normal(LineEdit::normalStateId()), theme->text().pressed(0));
    EXPECT_EQ(head()->textColors().disabled(readonly), theme->text().disabled(0));
}

TEST_F(ComboBoxTest, ErrorAndPlaceholderAreTheField)
{
    makeCombo({"a"});
    combo->setError(true);
    EXPECT_TRUE(combo->isError());
    EXPECT_TRUE(head()->isError());
    combo->setError(false);
    EXPECT_FALSE(combo->isError());
    combo->setPlaceholderText("Choose");
    EXPECT_EQ(head()->placeholderText(), "Choose");
}

TEST_F(ComboBoxTest, TheTooltipShowsWhileThePointerIsOverTheComboBox)
{
    makeCombo({"a", "b"});
    combo->setToolTip("Pick one", Qt::TopEdge);
    EXPECT_FALSE(tooltipShown("Pick one"));

    pointAt(combo, QPoint(60, 15));
    EXPECT_EQ(combo->currentState().visualState(), ui::common::VisualState::hover);
    EXPECT_TRUE(tooltipShown("Pick one"));
    test_support::moveCursorAway();
    EXPECT_FALSE(tooltipShown("Pick one"));

    // Opening the popup takes the balloon away with the hover; a new text keeps the edge and replaces the balloon.
    pointAt(combo, QPoint(60, 15));
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    // The pointer has not moved and is still over the combo box, but the balloon does not come
    // back when the popup closes. A new text does not bring it up either; the pointer has to leave
    // and enter again.
    combo->hidePopup();
    settle();
    EXPECT_FALSE(tooltipShown("Pick one"));
    combo->setToolTip("Pick two");
    EXPECT_FALSE(tooltipShown("Pick one"));
    combo->setToolTipMargins(QMargins(2, 2, 2, 2));
    test_support::moveCursorAway();
    pointAt(combo, QPoint(60, 15));
    EXPECT_TRUE(tooltipShown("Pick two"));
    EXPECT_FALSE(tooltipShown("Pick one")) << "the old balloon is gone";
    test_support::keepWidgetPicture(*host, QStringLiteral("combo_hovered_with_tooltip"));

    // Hidden while hovered, the combo box takes its balloon along.
    combo->hide();
    EXPECT_FALSE(tooltipShown("Pick two"));
}

TEST_F(ComboBoxTest, CanBeDestroyedUnderThePointer)
{
    makeCombo({"a", "b"});
    pointAt(combo, QPoint(60, 15));
    ASSERT_EQ(combo->currentState().visualState(), ui::common::VisualState::hover);
    // Deletes the widget through the QPointer, which is null afterwards. The combo box takes
    // itself out of the host's children, so the host does not delete it a second time.
    delete combo;
    EXPECT_TRUE(combo.isNull());

    // Also with its popup open.
    makeCombo({"a", "b"});
    clickHead();
    ASSERT_TRUE(combo->isPopupVisible());
    delete combo;
    // Delivers what is still posted after the combo box and its open popup are gone, so that
    // anything that reaches for them fails in this test.
    QCoreApplication::processEvents();
    EXPECT_TRUE(combo.isNull());
}

TEST_F(ComboBoxTest, WithoutATooltipMarginsAreIgnored)
{
    makeCombo({"a"});
    // No text has been set, so there is no balloon the margins could apply to. The hover that
    // follows has to work all the same.
    combo->setToolTipMargins(QMargins(4, 4, 4, 4));
    pointAt(combo, QPoint(60, 15));
    EXPECT_EQ(combo->currentState().visualState(), ui::common::VisualState::hover);
}

// The open popup is one ground with its list in either theme: the margins above and below the rows are the list's
// own colour, and that colour is the theme's, on which the theme's text and the rows' text read.
TEST_F(ComboBoxTest, TheOpenPopupReadsInBothThemes)
{
    for (auto const& c : test_support::standardThemes()) {
        SCOPED_TRACE(c.name);
        // The theme is loaded before makeCombo(), so the combo box is built under the theme it is
        // checked in.
        application->themeManager()->load(ui::common::theme::standardThemePath(c.theme));
        makeCombo({"Alpha", "Beta", "Gamma"});
        combo->setCurrentIndex(1);
        combo->showPopup();
        settle();
        ASSERT_TRUE(combo->isPopupVisible());
        QImage const popup = test_support::widgetPicture(*popupWindow());
        test_support::keepPicture(popup, QStringLiteral("combo_open_%1").arg(c.name));
        test_support::keepWidgetPicture(*host, QStringLiteral("combo_closed_%1").arg(c.name));

        // Places the list within the popup's picture. The ground colour is taken inside the first
        // row, which is not the current one, 60 right of the middle, and then compared with points
        // 4 above and 4 below the list.
        QRect const list(view()->mapTo(popupWindow(), QPoint(0, 0)), view()->size());
        QColor const ground = popup.pixelColor(list.center().x() + 60, list.top() + 4);
        EXPECT_EQ(popup.pixelColor(list.center().x(), list.top() - 4), ground) << "above the rows";
        EXPECT_EQ(popup.pixelColor(list.center().x(), list.bottom() + 4), ground) << "below the rows";
        EXPECT_GE(test_support::contrastRatio(ui::common::currentTheme()->text().hover(0), ground), 4.5)
            << ground.name().toStdString();
        for (int row = 0; row < 3; ++row) {
            // Moves the row from the list's coordinates into those of the picture. Leaving out 30
            // on each side, x 30 to 169 of a 200 wide row, keeps the measurement to the middle
            // part of the row.
            QRect const r = shownRowRect(row).translated(list.topLeft());
            test_support::InkOnGround const text =
                test_support::inkOnGround(popup, QRect(r.left() + 30, r.top(), r.width() - 60, r.height()));
            EXPECT_GE(text.ratio, 4.5) << row << ": " << text.describe();
        }
        combo->hidePopup();
        settle();
    }
    // Ends on the night theme whichever theme the loop loaded last. A failed ASSERT in the loop
    // returns from the test before this line.
    application->themeManager()->load(ui::common::theme::standardThemePath(ui::common::theme::StandardTheme::night));
}

} // namespace
