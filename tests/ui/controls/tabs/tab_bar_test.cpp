#include "tests/support/contrast.h"
#include "tests/support/pointer.h"
#include "tests/ui/controls/tabs/tabs_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/tabs/tab_bar.h"
#include "ui/controls/tabs/tab_button.h"

#include <QCursor>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ui::controls::tabs::TabAlign;
using ui::controls::tabs::TabBar;
using ui::controls::tabs::TabButton;

// Records its hooks, to tell them from the signals.
class RecordingBar : public TabBar
{
public:
    using TabBar::TabBar;
    std::vector<std::pair<int, int>> changes;
    std::vector<int> selectedClicks;
    std::vector<int> pushClicks;

protected:
    void tabChangedEvent(int oldId, int newId) override { changes.emplace_back(oldId, newId); }
    void selectedTabClickedEvent(int tabId) override { selectedClicks.push_back(tabId); }
    void pushTabClickedEvent(int tabId) override { pushClicks.push_back(tabId); }
};

TabButton* fixedButton(int width, int height)
{
    auto* const button = new TabButton(Qt::BottomEdge);
    button->setFixedSize(width, height);
    return button;
}

// A horizontal bar 300 by 38 with three tabs of 36 by 36 from the left and a push button of the same size at the
// right, shown on the screen.
class TabBarTest : public test_support::TabsTest
{
protected:
    void SetUp() override
    {
        TabsTest::SetUp();
        bar = std::make_unique<RecordingBar>(Qt::Horizontal);
        for (int i = 0; i < 3; ++i) {
            tabs.push_back(fixedButton(36, 36));
            ids.push_back(bar->addTab(tabs.back()));
        }
        push = fixedButton(36, 36);
        ids.push_back(bar->addPush(push, TabAlign::BottomRight));
        bar->resize(300, 38);
        bar->move(100, 100);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }

    void TearDown() override
    {
        bar.reset();
        TabsTest::TearDown();
    }

    // A click as the user makes it: the pointer goes to the button first.
    void click(QWidget* button)
    {
        test_support::pointerClick(button);
        QCoreApplication::sendPostedEvents();
    }

    // The columns of the underline in the bar's last row, as (left, width); (0, 0) when none is drawn.
    std::pair<int, int> underline()
    {
        QImage const image = test_support::paintedAlone(*bar);
        int left = -1;
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, image.height() - 1) & 0xFFFFFF) == (underlineColor() & 0xFFFFFF)) {
                if (left < 0)
                    left = x;
                right = x;
            }
        }
        return left < 0 ? std::make_pair(0, 0) : std::make_pair(left, right - left + 1);
    }

    std::unique_ptr<RecordingBar> bar;
    std::vector<TabButton*> tabs;
    TabButton* push = nullptr;
    std::vector<int> ids;
};

TEST_F(TabBarTest, IdsFollowTheOrderOfAddingAcrossTabsAndPushes)
{
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(bar->addTab(nullptr), -1);
    EXPECT_EQ(bar->addPush(nullptr), -1);
    EXPECT_EQ(bar->tabButtons(), (QVector<TabButton*>{tabs[0], tabs[1], tabs[2], push}));
    EXPECT_EQ(bar->topLeftTabButtons(), (QVector<TabButton*>{tabs[0], tabs[1], tabs[2]}));
    EXPECT_EQ(push->parentWidget(), bar.get());

    // A push button is never selected, nor is an unknown id.
    QSignalSpy changed(bar.get(), &TabBar::changedTab);
    for (int id : {3, 4, 99}) {
        bar->selectTab(id);
        EXPECT_EQ(bar->selectedTab(), -1) << id;
    }
    EXPECT_EQ(changed.count(), 0);

    bar->setTabCheck(3, true);
    EXPECT_TRUE(bar->isTabChecked(3));
    EXPECT_TRUE(push->isChecked());
    bar->setTabCheck(42, true);
    EXPECT_FALSE(bar->isTabChecked(42));
}

TEST_F(TabBarTest, ClickingATabSelectsItAndTheUnderlineSlidesToIt)
{
    QSignalSpy changed(bar.get(), &TabBar::changedTab);
    QSignalSpy selectedClicked(bar.get(), &TabBar::selectedTabClicked);

    // The very first selection slides from the first button, since nothing was selected before.
    click(tabs[2]);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), (QList<QVariant>{-1, 2}));
    EXPECT_EQ(bar->selectedTab(), 2);
    EXPECT_TRUE(tabs[2]->isSelected());
    EXPECT_EQ(underline(), std::make_pair(0, 36));
    advance(60);
    EXPECT_EQ(underline(), std::make_pair(36, 36));
    test_support::keepWidgetPicture(*bar, QStringLiteral("tab_bar_sliding"));
    advance(80);
    EXPECT_EQ(underline(), std::make_pair(72, 36));
    test_support::keepWidgetPicture(*bar, QStringLiteral("tab_bar_selected"));

    click(tabs[0]);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), (QList<QVariant>{2, 0}));
    EXPECT_FALSE(tabs[2]->isSelected());
    EXPECT_TRUE(tabs[0]->isSelected());
    advance(30);
    EXPECT_EQ(underline(), std::make_pair(54, 36));
    advance(100);
    EXPECT_EQ(underline(), std::make_pair(0, 36));

    // The selected tab clicked again is reported as such; the underline stays put.
    click(tabs[0]);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(selectedClicked.count(), 1);
    EXPECT_EQ(selectedClicked.takeFirst(), QList<QVariant>{0});
    EXPECT_EQ(bar->selectedClicks, std::vector<int>{0});
    EXPECT_EQ(underline(), std::make_pair(0, 36));

    // The hooks came before the signals, with the same ids.
    EXPECT_EQ(bar->changes, (std::vector<std::pair<int, int>>{{-1, 2}, {2, 0}}));
}

TEST_F(TabBarTest, PushButtonsReportTheirClicksAndLeaveTheSelection)
{
    bar->selectTab(1);
    QSignalSpy pushed(bar.get(), &TabBar::pushTabClicked);
    QSignalSpy changed(bar.get(), &TabBar::changedTab);
    click(push);
    ASSERT_EQ(pushed.count(), 1);
    EXPECT_EQ(pushed.takeFirst(), QList<QVariant>{3});
    EXPECT_EQ(bar->pushClicks, std::vector<int>{3});
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar->selectedTab(), 1);
    EXPECT_FALSE(push->isSelected());
}

TEST_F(TabBarTest, SilentSelectionCallsTheHookButEmitsNothing)
{
    bar->selectTab(0);
    advance(200);
    QSignalSpy changed(bar.get(), &TabBar::changedTab);
    bar->changes.clear();

    bar->selectTab(1, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(bar->changes, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_FALSE(tabs[0]->isSelected());
    EXPECT_TRUE(tabs[1]->isSelected());
    advance(60);
    EXPECT_EQ(underline(), std::make_pair(18, 36));
    advance(100);
    EXPECT_EQ(underline(), std::make_pair(36, 36));
}

TEST_F(TabBarTest, ClearedSelectionIsRestoredBySelectingThePreviousTab)
{
    bar->selectTab(2);
    advance(200);
    QSignalSpy changed(bar.get(), &TabBar::changedTab);

    bar->selectTab(-1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), (QList<QVariant>{2, -1}));
    EXPECT_EQ(bar->selectedTab(), -1);
    EXPECT_FALSE(tabs[2]->isSelected());
    EXPECT_EQ(underline(), std::make_pair(0, 0));

    // Clearing again changes nothing.
    bar->selectTab(-1);
    EXPECT_EQ(changed.count(), 0);

    bar->selectPrevioslyTab();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), (QList<QVariant>{-1, 2}));
    EXPECT_EQ(bar->selectedTab(), 2);

    // After a plain change the previous tab is the one left.
    bar->selectTab(0);
    changed.clear();
    bar->selectPrevioslyTab();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), (QList<QVariant>{0, 2}));
}

TEST_F(TabBarTest, BackgroundFollowsTheThemeUntilTheOwnerSetsItsOwn)
{
    auto const themeBackground = [this] { return application->themeManager()->currentTheme()->backgroundMiddle(); };
    EXPECT_EQ(test_support::paintedAlone(*bar).pixel(150, 10), themeBackground().rgb());

    bar->setBackgroundColor(QColor(1, 2, 3));
    EXPECT_EQ(test_support::paintedAlone(*bar).pixel(150, 10), qRgb(1, 2, 3));

    // A theme switch reaches the bar from the event loop and replaces the owner's colour.
    application->themeManager()->load(QStringLiteral(":/themes/standard-day.json"));
    QCoreApplication::sendPostedEvents();
    ASSERT_NE(themeBackground().rgb(), qRgb(1, 2, 3));
    EXPECT_EQ(test_support::paintedAlone(*bar).pixel(150, 10), themeBackground().rgb());
    // The strip under the buttons stays unpainted for the underline.
    EXPECT_EQ(qAlpha(test_support::paintedAlone(*bar).pixel(150, 37)), 0);
    // The choice is saved: the tests after this one start from the night theme again.
    application->themeManager()->load(QStringLiteral(":/themes/standard-night.json"));
}

TEST_F(TabBarTest, VerticalBarDrawsNoUnderline)
{
    TabBar vertical(Qt::Vertical);
    TabButton* const a = fixedButton(36, 36);
    TabButton* const b = fixedButton(36, 36);
    vertical.addTab(a);
    vertical.addTab(b);
    vertical.resize(36, 100);
    vertical.selectTab(1);
    advance(200);
    EXPECT_EQ(a->geometry(), QRect(0, 0, 36, 36));
    EXPECT_EQ(b->geometry(), QRect(0, 36, 36, 36));
    EXPECT_EQ(vertical.rectForContent(), QRect(0, 0, 36, 100));
    QImage const image = test_support::paintedAlone(vertical);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, y) & 0xFFFFFF, underlineColor() & 0xFFFFFF) << x << "," << y;
}

// Placement without showing anything: the rule of the layout alone.
class TabBarLayoutTest : public test_support::TabsTest
{
};

TEST_F(TabBarLayoutTest, ButtonsStandFromBothEndsInTheOrderOfAdding)
{
    struct Case
    {
        Qt::Orientation orientation;
        QSize barSize;
        QRect a, b, c, d; // a and b from the start, c and d from the far end
    };
    Case const cases[] = {
        {Qt::Horizontal, QSize(300, 40), QRect(0, 0, 30, 36), QRect(30, 0, 40, 30), QRect(228, 0, 36, 36),
         QRect(264, 0, 36, 36)},
        {Qt::Vertical, QSize(40, 300), QRect(0, 0, 36, 30), QRect(0, 30, 30, 40), QRect(0, 228, 36, 36),
         QRect(0, 264, 36, 36)},
    };
    for (Case const& test : cases) {
        TabBar bar(test.orientation);
        bar.resize(test.barSize);
        TabButton* const a = fixedButton(test.a.width(), test.a.height());
        TabButton* const c = fixedButton(36, 36);
        TabButton* const b = fixedButton(test.b.width(), test.b.height());
        TabButton* const d = fixedButton(36, 36);
        // Mixed order of adding: the far end still shows c before d.
        bar.addTab(a);
        bar.addTab(c, TabAlign::BottomRight);
        bar.addPush(b);
        bar.addPush(d, TabAlign::BottomRight);
        EXPECT_EQ(a->geometry(), test.a);
        EXPECT_EQ(b->geometry(), test.b);
        EXPECT_EQ(c->geometry(), test.c);
        EXPECT_EQ(d->geometry(), test.d);
        for (TabButton* button : {a, b, c, d})
            EXPECT_EQ(bar.geometryForTab(button), button->geometry());
        TabButton stranger(Qt::TopEdge);
        EXPECT_TRUE(bar.geometryForTab(&stranger).isEmpty());
    }
}

TEST_F(TabBarLayoutTest, SuspendedLayoutLeavesButtonsWhereTheyAre)
{
    TabBar bar(Qt::Horizontal);
    bar.resize(300, 40);
    TabButton* const right = fixedButton(36, 36);
    bar.addTab(right, TabAlign::BottomRight);
    EXPECT_EQ(right->x(), 264);

    bar.setActiveGeometryManagment(false);
    bar.resize(400, 40);
    TabButton* const left = fixedButton(36, 36);
    bar.addTab(left);
    EXPECT_EQ(right->x(), 264);
    // The rule still answers where the buttons belong.
    EXPECT_EQ(bar.geometryForTab(right), QRect(364, 0, 36, 36));

    bar.setActiveGeometryManagment(true);
    EXPECT_EQ(right->geometry(), QRect(364, 0, 36, 36));
    EXPECT_EQ(left->geometry(), QRect(0, 0, 36, 36));
}

TEST_F(TabBarLayoutTest, SizeHintsSumAlongTheBarAndSkipHiddenButtons)
{
    TabBar empty(Qt::Horizontal);
    EXPECT_EQ(empty.sizeHint(), QSize(0, 2));
    EXPECT_EQ(empty.minimumSizeHint(), QSize(0, 2));
    EXPECT_EQ(empty.rectForContent(), QRect(0, 0, empty.width(), empty.height() - 2));

    TabBar bar(Qt::Horizontal);
    bar.resize(300, 40);
    TabButton* const a = fixedButton(36, 30);
    TabButton* const b = fixedButton(40, 36);
    auto* const shrinking = new TabButton(Qt::TopEdge);
    shrinking->setMinimumSize(10, 12);
    shrinking->setMaximumSize(20, 20);
    // Without a size or a layout of its own a button gets nothing.
    auto* const sizeless = new TabButton(Qt::TopEdge);
    bar.addTab(a);
    bar.addTab(b);
    bar.addTab(shrinking);
    bar.addTab(sizeless);
    EXPECT_EQ(sizeless->geometry(), QRect(86, 0, 0, 0));
    EXPECT_EQ(shrinking->geometry(), QRect(76, 0, 10, 12));
    EXPECT_EQ(bar.sizeHint(), QSize(86, 38));
    EXPECT_EQ(bar.minimumSizeHint(), QSize(86, 38));

    // A hidden button keeps its slot but no longer counts for the hints.
    b->hide();
    bar.resize(301, 40);
    EXPECT_EQ(shrinking->x(), 76);
    EXPECT_EQ(bar.sizeHint(), QSize(46, 32));

    TabBar vertical(Qt::Vertical);
    vertical.addTab(fixedButton(36, 30));
    vertical.addTab(fixedButton(40, 36));
    EXPECT_EQ(vertical.sizeHint(), QSize(40, 66));
}

// The selected tab's underline is the theme's accent in both themes, not a fixed cyan, and follows a theme change.
TEST_F(TabBarTest, UnderlineTakesTheThemesAccent)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        themes->load(standardThemePath(which));
        bar->selectTab(1);
        advance(200);
        QColor const accent = themes->currentTheme()->accent().normal(0);
        EXPECT_EQ(underlineColor(), accent.rgb());
        EXPECT_GT(underline().second, 0) << "drawn in the accent";
        QImage const image = test_support::paintedAlone(*bar);
        for (int x = 0; x < image.width(); ++x)
            ASSERT_NE(image.pixel(x, image.height() - 1) & 0xFFFFFF, 0x17C0FFu) << "no cyan left";
        test_support::keepWidgetPicture(*bar, QStringLiteral("tab_bar_underline_%1").arg(int(which)));
    }
}

// A disabled bar does not mark its selection at full strength: the underline fades into the window with the tabs.
TEST_F(TabBarTest, DisabledBarFadesItsUnderline)
{
    auto* const themes = application->themeManager();
    for (auto const which : {ui::common::theme::StandardTheme::day, ui::common::theme::StandardTheme::night}) {
        SCOPED_TRACE(int(which));
        themes->load(standardThemePath(which));
        QCoreApplication::sendPostedEvents();
        bar->setEnabled(true);
        bar->selectTab(1);
        advance(200);
        QColor const ground = themes->currentTheme()->backgroundMiddle();
        auto const underlineContrast = [&] {
            QImage image(bar->size(), QImage::Format_ARGB32);
            image.fill(ground);
            QPainter painter(&image);
            painter.drawImage(0, 0, test_support::paintedAlone(*bar));
            painter.end();
            return test_support::contrastRatio(image.pixelColor(tabs[1]->x() + 18, image.height() - 1), ground);
        };
        double const enabled = underlineContrast();
        bar->setEnabled(false);
        double const disabled = underlineContrast();
        EXPECT_GT(enabled, 1.5) << "the underline shows";
        EXPECT_GT(disabled, 1.0) << "and still shows when disabled";
        EXPECT_LT(disabled, enabled * 0.95) << enabled << " -> " << disabled;
        test_support::keepWidgetPicture(*bar, QStringLiteral("tab_bar_disabled_%1").arg(int(which)));
    }
}

} // namespace
