#include "tests/support/pointer.h"
#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/tabs/rotate_tab_button.h"
#include "ui/controls/tabs/searchable_tab_bar.h"
#include "ui/controls/tabs/tab_button.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::controls::LineEdit;
using ui::controls::tabs::RotateTabButton;
using ui::controls::tabs::SearchableTabBar;
using ui::controls::tabs::TabButton;

class GalleryLikeBar : public SearchableTabBar
{
public:
    int began = 0;

protected:
    void searchingBeganEvent() override { ++began; }
};

TabButton* fixedTab()
{
    auto* const button = new TabButton(QStringLiteral("microphone"), Qt::BottomEdge);
    button->setFixedSize(36, 36);
    return button;
}

// The gallery's bar: three tabs of 36 by 36 and a search button of the same size, 300 by 38, in an active window.
class SearchableTabBarTest : public test_support::TabsTest
{
protected:
    void SetUp() override
    {
        TabsTest::SetUp();
        bar = std::make_unique<GalleryLikeBar>();
        for (int i = 0; i < 3; ++i) {
            tabs.push_back(fixedTab());
            bar->addTab(tabs.back());
        }
        bar->setSearchTabButtonSize(QSize(36, 36));
        bar->resize(300, 38);
        bar->move(100, 100);
        bar->show();
        QApplication::setActiveWindow(bar.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
        field = test_support::descendantOfType<LineEdit>(bar.get());
        ASSERT_NE(field, nullptr);
        for (TabButton* const button : bar->tabButtons())
            if (!tabs.contains(button))
                searchButton = button;
        closeButton = test_support::descendantOfType<RotateTabButton>(bar.get());
        ASSERT_NE(searchButton, nullptr);
        ASSERT_NE(closeButton, nullptr);
        // The field's frame settles into its rolled-in place first.
        settle();
    }

    void TearDown() override
    {
        bar.reset();
        TabsTest::TearDown();
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(bar.get(), Qt::Key(key), modifiers);
        QCoreApplication::sendPostedEvents();
    }

    void click(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QCoreApplication::sendPostedEvents();
    }

    // Runs the mode animation and the field's roll to their ends.
    void settle()
    {
        for (int i = 0; i < 10; ++i)
            advance(100);
    }

    bool drawsUnderline()
    {
        QImage const image = test_support::paintedAlone(*bar);
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, image.height() - 1) & 0xFFFFFF) == (underlineColor() & 0xFFFFFF))
                return true;
        return false;
    }

    std::unique_ptr<GalleryLikeBar> bar;
    QVector<TabButton*> tabs;
    TabButton* searchButton = nullptr;
    RotateTabButton* closeButton = nullptr;
    LineEdit* field = nullptr;
};

TEST_F(SearchableTabBarTest, CtrlFEntersSearchModeAndEscapeLeavesIt)
{
    QSignalSpy began(bar.get(), &SearchableTabBar::searchingBegan);
    QSignalSpy finished(bar.get(), &SearchableTabBar::searchingFinished);
    EXPECT_EQ(searchButton->geometry(), QRect(264, 0, 36, 36));
    EXPECT_FALSE(closeButton->isVisible());
    EXPECT_EQ(searchButton->toolTip(), QStringLiteral("Search"));

    // Escape in normal mode does nothing.
    key(Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 0);

    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->searchModeIsActivated());
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(bar->began, 1);
    EXPECT_TRUE(searchButton->isSelected());
    for (TabButton* const tab : tabs)
        EXPECT_FALSE(tab->isVisible());
    EXPECT_TRUE(closeButton->isVisible());
    EXPECT_TRUE(closeButton->isSelected());
    EXPECT_EQ(closeButton->geometry(), QRect(264, 0, 36, 36));

    // A quarter of the way the search button's left edge has gone half-way to the bar's start. The gallery's
    // search button has a fixed size, so it slides rather than stretches.
    advance(75);
    EXPECT_EQ(searchButton->geometry(), QRect(132, 0, 36, 36));
    test_support::keepWidgetPicture(*bar, QStringLiteral("searchable_entering"));
    advance(80);
    EXPECT_EQ(searchButton->geometry(), QRect(0, 0, 36, 36));

    // Ctrl+F in search mode does nothing.
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(began.count(), 1);

    settle();
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    test_support::keepWidgetPicture(*bar, QStringLiteral("searchable_searching"));

    key(Qt::Key_Escape);
    EXPECT_FALSE(bar->searchModeIsActivated());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(searchButton->isSelected());
    EXPECT_FALSE(closeButton->isSelected());
    settle();
    for (TabButton* const tab : tabs)
        EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(closeButton->isVisible());
    EXPECT_EQ(searchButton->geometry(), QRect(264, 0, 36, 36));
    EXPECT_EQ(tabs[2]->geometry(), QRect(72, 0, 36, 36));
    test_support::keepWidgetPicture(*bar, QStringLiteral("searchable_back"));
}

TEST_F(SearchableTabBarTest, TypingReportsEveryChangeAndLeavingClearsTheFieldSilently)
{
    QSignalSpy texts(bar.get(), &SearchableTabBar::searchingTextChanged);
    click(searchButton);
    settle();
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Backspace);
    ASSERT_EQ(texts.count(), 3);
    EXPECT_EQ(texts.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(texts.at(1).at(0).toString(), QStringLiteral("ab"));
    EXPECT_EQ(texts.at(2).at(0).toString(), QStringLiteral("a"));

    // The close button leaves; the field rolls in and is emptied without a report.
    click(closeButton);
    EXPECT_FALSE(bar->searchModeIsActivated());
    settle();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(texts.count(), 3);
}

TEST_F(SearchableTabBarTest, ClicksWhileTheModeAnimatesAreIgnoredButStillReported)
{
    QSignalSpy pushed(bar.get(), &SearchableTabBar::pushTabClicked);
    click(searchButton);
    ASSERT_TRUE(bar->searchModeIsActivated());
    advance(100);
    click(searchButton);
    EXPECT_TRUE(bar->searchModeIsActivated());
    EXPECT_EQ(pushed.count(), 2);

    // At rest the search button switches back.
    settle();
    click(searchButton);
    EXPECT_FALSE(bar->searchModeIsActivated());

    // A reversal mid-way by the keyboard turns back from where the animation stands.
    settle();
    key(Qt::Key_F, Qt::ControlModifier);
    advance(75);
    key(Qt::Key_Escape);
    // From a quarter of the way, a quarter of the way back in 75 ms: 0.1875 of the mode, 0.375 of the stretch.
    advance(75);
    EXPECT_EQ(searchButton->geometry(), QRect(165, 0, 36, 36));
    settle();
    EXPECT_EQ(searchButton->geometry(), QRect(264, 0, 36, 36));
    for (TabButton* const tab : tabs)
        EXPECT_TRUE(tab->isVisible());
}

TEST_F(SearchableTabBarTest, HidingTheBarLeavesSearchMode)
{
    QSignalSpy finished(bar.get(), &SearchableTabBar::searchingFinished);
    bar->finishSearching();
    EXPECT_EQ(finished.count(), 0);
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    bar->hide();
    EXPECT_FALSE(bar->searchModeIsActivated());
    EXPECT_EQ(finished.count(), 1);
    settle();
    bar->show();
    for (TabButton* const tab : tabs)
        EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(closeButton->isVisible());
}

TEST_F(SearchableTabBarTest, TabsAddedWhileSearchingAreLaidOutAfterwards)
{
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    TabButton* const late = fixedTab();
    bar->addTab(late);
    EXPECT_FALSE(late->isVisible());
    EXPECT_NE(late->geometry(), QRect(108, 0, 36, 36));
    key(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(late->isVisible());
    EXPECT_EQ(late->geometry(), QRect(108, 0, 36, 36));
}

TEST_F(SearchableTabBarTest, TabTheOwnerHidStaysHiddenAfterASearch)
{
    tabs[1]->hide();
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    key(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(tabs[0]->isVisible());
    EXPECT_FALSE(tabs[1]->isVisible());
    EXPECT_TRUE(tabs[2]->isVisible());
}

TEST_F(SearchableTabBarTest, UnderlineIsDrawnOnlyWhenItFollowsTheMode)
{
    // The search button was added first: the tabs are 1, 2 and 3.
    bar->selectTab(1);
    ASSERT_TRUE(tabs[0]->isSelected());
    settle();
    EXPECT_FALSE(drawsUnderline());
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(drawsUnderline());
    key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(drawsUnderline());

    bar->enableUnderlineElements(true);
    EXPECT_TRUE(drawsUnderline());
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(drawsUnderline());
    key(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(drawsUnderline());
    bar->enableUnderlineElements(false);
    EXPECT_FALSE(drawsUnderline());
}

// Counts the Escape presses that reach it.
class EscapeWatcher : public QWidget
{
public:
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            ++escapes;
    }
};

TEST_F(SearchableTabBarTest, EscapeOutsideASearchStaysTheWindowsOwn)
{
    EscapeWatcher window;
    window.resize(320, 80);
    window.setFocusPolicy(Qt::StrongFocus);
    bar->setParent(&window);
    // The fixture owns the bar: it leaves the window before the window goes, however the test ends.
    struct GiveBack
    {
        QWidget* bar;
        ~GiveBack() { bar->setParent(nullptr); }
    } const giveBack{bar.get()};
    bar->move(0, 0);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus();
    settle();

    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.escapes, 1);

    // During a search Escape ends it instead.
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(bar->searchModeIsActivated());
    QTest::keyClick(&window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(bar->searchModeIsActivated());
    EXPECT_EQ(window.escapes, 1);
    settle();
}

TEST_F(SearchableTabBarTest, PressAndReleaseOnTheBarGiveTheFieldTheFocus)
{
    key(Qt::Key_F, Qt::ControlModifier);
    settle();
    closeButton->setFocus();
    ASSERT_FALSE(field->hasFocus());
    QTest::mouseClick(bar.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 37));
    EXPECT_TRUE(field->hasFocus());
}

// Two searchable bars in one window: Ctrl+F, pressed as a person presses it, opens the search of the bar the user
// works in, the one holding the focus or else the one under the pointer, and Escape closes that one.
TEST_F(SearchableTabBarTest, TwoBarsInAWindowOpenTheSearchOfTheBarInUse)
{
    QWidget window;
    window.resize(320, 120);
    window.setFocusPolicy(Qt::StrongFocus);
    auto* const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    bar->setParent(&window);
    struct GiveBack
    {
        QWidget* bar;
        ~GiveBack() { bar->setParent(nullptr); }
    } const giveBack{bar.get()};
    layout->addWidget(bar.get());
    auto* const other = new GalleryLikeBar;
    TabButton* const otherTab = fixedTab();
    other->addTab(otherTab);
    other->setSearchTabButtonSize(QSize(36, 36));
    other->setFixedHeight(38);
    layout->addWidget(other);
    bar->setFixedHeight(38);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
    auto pressIn = [&](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
        // Through the window system's path, where Qt matches shortcuts.
        QTest::keyClick(target->window()->windowHandle(), Qt::Key(key), modifiers);
        QCoreApplication::sendPostedEvents();
    };

    // The focus in the second bar: its search opens, the first stays as it is.
    test_support::moveCursorAway();
    otherTab->setFocusPolicy(Qt::StrongFocus);
    otherTab->setFocus();
    ASSERT_TRUE(otherTab->hasFocus());
    pressIn(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(other->searchModeIsActivated());
    EXPECT_FALSE(bar->searchModeIsActivated());
    settle();
    pressIn(&window, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(other->searchModeIsActivated());
    settle();

    // The focus in neither bar, the pointer over the first: the first bar's search opens.
    window.setFocus();
    ASSERT_TRUE(window.hasFocus());
    test_support::moveCursorTo(bar.get(), QPoint(10, 10));
    pressIn(&window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(bar->searchModeIsActivated());
    EXPECT_FALSE(other->searchModeIsActivated());
    settle();
    test_support::keepWidgetPicture(window, QStringLiteral("searchable_tab_bars_two"));

    // Both searching: Escape closes the one the user works in, the one whose field has the focus.
    window.setFocus();
    test_support::moveCursorTo(other, QPoint(10, 10));
    pressIn(&window, Qt::Key_F, Qt::ControlModifier);
    settle();
    ASSERT_TRUE(other->searchModeIsActivated());
    ASSERT_TRUE(bar->searchModeIsActivated());
    test_support::moveCursorAway();
    field->setFocus();
    pressIn(&window, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(bar->searchModeIsActivated());
    EXPECT_TRUE(other->searchModeIsActivated());
    settle();
    window.hide();
}

} // namespace
