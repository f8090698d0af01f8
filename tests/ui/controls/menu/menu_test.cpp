#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/separator_action.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::controls::menu::Action;
using ui::controls::menu::Menu;
using ui::controls::menu::TextAction;

// The row widget of an entry and its parts, in the order the row makes them. A row makes its icons and pictures when
// its menu is about to show it, that is when it is polished: a row looked at before is polished first. A picture
// that never showed is not there.
struct Row
{
    explicit Row(QAction* action)
        : frame(polished(static_cast<QWidgetAction*>(action)->defaultWidget())),
          leftPicture(frame->findChild<QLabel*>(QStringLiteral("leftPicture"))),
          rightPicture(frame->findChild<QLabel*>(QStringLiteral("rightPicture"))),
          leftIcon(frame->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("leftIcon"))),
          rightIcon(frame->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("rightIcon"))),
          text(frame->findChild<ui::controls::PlainText*>(QStringLiteral("text"))),
          rightText(frame->findChild<ui::controls::PlainText*>(QStringLiteral("rightText")))
    {}

    static QWidget* polished(QWidget* row)
    {
        row->ensurePolished();
        return row;
    }

    bool shown(QWidget* part) const { return part && part->isVisibleTo(frame); }
    // The highlight fills the row's corner, where no text or icon is.
    QColor corner() const { return QColor::fromRgba(test_support::paintedAlone(*frame).pixel(1, 1)); }

    QWidget* frame;
    QLabel* leftPicture;
    QLabel* rightPicture;
    ui::controls::SvgIconWidget* leftIcon;
    ui::controls::SvgIconWidget* rightIcon;
    ui::controls::PlainText* text;
    ui::controls::PlainText* rightText;
};

// A real application object gives the theme of the colours and icons; the offscreen screen is 800 by 600 and at
// 72 DPI a design point is a pixel.
class MenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<QAction*>();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        test_support::moveCursorAway();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    // Runs the check inside the menu's own loop once its window is on the screen, then closes it with Escape
    // unless the check closed it.
    static void whileOpen(Menu& menu, std::function<void(QMenu*)> check, std::function<void()> open)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* const window = static_cast<QMenu*>(menu.qMenu());
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            check(window);
            ran = true;
            if (window->isVisible())
                QTest::keyClick(window, Qt::Key_Escape);
        });
        open();
        EXPECT_TRUE(ran);
    }

    // Where an entry's row is on the screen.
    static QPoint rowCentre(QMenu* window, QAction* action)
    {
        return window->mapToGlobal(window->actionGeometry(action).center());
    }

    // A pointer coming in from the left in small steps, as a hand moves it: QMenu follows the pointer only once it
    // has really moved since the menu opened.
    static void pointAt(QPoint const& global)
    {
        for (int step = 8; step >= 0; --step) {
            QCursor::setPos(global - QPoint(2 * step, 0));
            QCoreApplication::processEvents();
        }
    }

    static void clickAt(QMenu* window, QPoint const& global)
    {
        pointAt(global);
        QPoint const local = window->mapFromGlobal(global);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, local);
    }

    std::unique_ptr<ui::Application> application;
};

TEST_F(MenuTest, ExecOpensAtThePointAndLeavesNoActiveEntry)
{
    Menu menu;
    TextAction* const copy = menu.addAction(QStringLiteral("Copy"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Paste"));
    EXPECT_FALSE(menu.isEmpty());
    QSignalSpy shown(&menu, &Menu::shown);
    QSignalSpy byClick(&menu, &Menu::hidenByMouseClick);

    whileOpen(
        menu,
        [&](QMenu* window) {
            EXPECT_EQ(window->pos(), QPoint(200, 150));
            EXPECT_EQ(window->contentsMargins(), QMargins(2, 5, 2, 5));
            // Over the entry's text.
            pointAt(rowCentre(window, copy));
            EXPECT_EQ(window->activeAction(), copy);
            test_support::keepWidgetPicture(*window, QStringLiteral("menu_copy_hovered"));
        },
        [&] { menu.exec(QPoint(200, 150)); });

    EXPECT_EQ(shown.count(), 1);
    // Closed by the keyboard, not by a click.
    EXPECT_EQ(byClick.count(), 0);
    EXPECT_EQ(static_cast<QMenu*>(menu.qMenu())->activeAction(), nullptr);
    EXPECT_NE(Row(copy).corner(), theme()->accent().normal(0));
}

TEST_F(MenuTest, ExecNearTheScreensCornerIsKeptOnTheScreen)
{
    Menu menu;
    for (int i = 0; i < 5; ++i)
        menu.addAction(QStringLiteral("Entry %1").arg(i));
    whileOpen(
        menu,
        [&](QMenu* window) {
            QRect const screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_TRUE(screen.contains(window->geometry())) << window->geometry().x() << "," << window->geometry().y();
        },
        [&] { menu.exec(QPoint(790, 590)); });
}

TEST_F(MenuTest, ExecWithOriginDrawsTheArrowBelowThePointWhereItFits)
{
    Menu menu;
    menu.addAction(QStringLiteral("Rename"));
    menu.addAction(QStringLiteral("Delete"));
    QPoint const point(300, 200);
    whileOpen(
        menu,
        [&](QMenu* window) {
            // The window's top edge is two pixels above the point; the body begins 7 lower.
            EXPECT_EQ(window->pos(), QPoint(300, 198));
            EXPECT_EQ(window->contentsMargins().top(), 7);
            QImage const image = test_support::paintedAlone(*window);
            QColor const body = theme()->backgroundDark();
            // Inside the arrow, just above the body, under the tip at 30 pixels from the left edge.
            EXPECT_EQ(QColor::fromRgb(image.pixel(30, 5)), body);
            // Beside it the same distance above the body: no arrow.
            EXPECT_LT(qAlpha(image.pixel(50, 5)), 128);
            test_support::keepPicture(image, QStringLiteral("menu_with_origin"));
        },
        [&] { menu.execWithOrigin(point, 30); });

    // The next plain opening goes back to the plain margins.
    whileOpen(
        menu, [&](QMenu* window) { EXPECT_EQ(window->contentsMargins().top(), 5); }, [&] { menu.exec(point); });
}

TEST_F(MenuTest, ExecWithOriginFallsBackToAPlainOpeningAtTheScreensEdges)
{
    struct Case
    {
        char const* name;
        QPoint point;
        int offset;
    };
    Case const cases[] = {
        // Not enough room below the point.
        {"near the bottom", QPoint(300, 590), 30},
        // The arrow would pass the rounded corner by the screen's left edge (7 + 6 pixels).
        {"near the left edge", QPoint(0, 200), 12},
        // ...or by its right edge.
        {"near the right edge", QPoint(700, 200), 90},
        // No screen holds the point at all.
        {"off every screen", QPoint(-3000, 200), 30},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        menu.addAction(QStringLiteral("Rename"));
        menu.addAction(QStringLiteral("Delete"));
        whileOpen(
            menu,
            [&](QMenu* window) {
                EXPECT_EQ(window->contentsMargins().top(), 5);
                // Opened at the point itself where it stays on the screen.
                if (c.point.y() < 500 && c.point.x() >= 0 && c.point.x() < 600) {
                    EXPECT_EQ(window->pos(), c.point);
                }
                QImage const image = test_support::paintedAlone(*window);
                // No arrow stands above the body.
                for (int x = 0; x < image.width(); ++x)
                    ASSERT_LT(qAlpha(image.pixel(x, 1)), 128) << x;
            },
            [&] { menu.execWithOrigin(c.point, c.offset); });
    }

    // Just inside the limits the arrow is kept.
    Menu menu;
    menu.addAction(QStringLiteral("Rename"));
    whileOpen(
        menu, [&](QMenu* window) { EXPECT_EQ(window->contentsMargins().top(), 7); },
        [&] { menu.execWithOrigin(QPoint(0, 200), 13); });
}

TEST_F(MenuTest, HoverHighlightsEnabledEntriesAndReportsEveryOne)
{
    Menu menu;
    TextAction* const first = menu.addAction(QStringLiteral("First"));
    TextAction* const disabled = menu.addAction(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    TextAction* const third = menu.addAction(QStringLiteral("Third"));
    QList<QAction*> reported;
    // QMenu reports the entry again on every move over it; the changes are what counts here.
    QObject::connect(&menu, &Menu::hovered, [&](QAction* action) {
        if (reported.isEmpty() || reported.last() != action)
            reported << action;
    });
    // The accent's normal shade carries the highlighted row's white text at barely three to one; the row takes
    // the accent's pressed shade, the first one on which it reads.
    QColor const accent = theme()->accent().pressed(0);

    whileOpen(
        menu,
        [&](QMenu* window) {
            pointAt(rowCentre(window, first));
            EXPECT_EQ(Row(first).corner(), accent);
            EXPECT_EQ(Row(first).text->textColor(), theme()->textAccent().color(State(0, VisualState::hover)));

            pointAt(rowCentre(window, third));
            EXPECT_NE(Row(first).corner(), accent);
            EXPECT_EQ(Row(first).text->textColor(), theme()->text().color(State(0, VisualState::hover)));
            EXPECT_EQ(Row(third).corner(), accent);
        },
        [&] { menu.exec(QPoint(200, 150)); });
    EXPECT_EQ(reported, (QList<QAction*>{first, third}));

    // QMenu itself may report a disabled entry as hovered: it becomes the hovered one, unlit, and the one before
    // goes back to normal.
    reported.clear();
    whileOpen(
        menu,
        [&](QMenu* window) {
            pointAt(rowCentre(window, first));
            ASSERT_EQ(Row(first).corner(), accent);
            emit window->hovered(disabled);
            EXPECT_NE(Row(first).corner(), accent);
            EXPECT_NE(Row(disabled).corner(), accent);
            test_support::keepWidgetPicture(*window, QStringLiteral("menu_disabled_hovered"));
        },
        [&] { menu.exec(QPoint(200, 150)); });
    EXPECT_EQ(reported, (QList<QAction*>{first, disabled}));
    // Closing took the highlight away.
    EXPECT_NE(Row(first).corner(), accent);
}

TEST_F(MenuTest, SubMenusReportTriggersToTheParentButNotTheirHovers)
{
    Menu menu;
    menu.addAction(QStringLiteral("Open"));
    Menu* const recent = menu.addMenu(QStringLiteral("pin"), QStringLiteral("Recent"));
    EXPECT_EQ(recent->parent(), &menu);
    TextAction* const project = recent->addAction(QStringLiteral("project.vzpro"));
    recent->addAction(QStringLiteral("show.vzpro"));
    QAction* const opener = static_cast<QMenu*>(menu.qMenu())->actions().value(1);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->menu(), recent->qMenu());
    // The entry that opens a sub-menu shows the arrow on its right.
    Row const openerRow(opener);
    EXPECT_TRUE(openerRow.shown(openerRow.rightIcon));

    QList<QAction*> parentHovers;
    QObject::connect(&menu, &Menu::hovered, [&](QAction* action) {
        if (parentHovers.isEmpty() || parentHovers.last() != action)
            parentHovers << action;
    });
    QSignalSpy subHovers(recent, &Menu::hovered);
    QSignalSpy triggered(&menu, &Menu::triggered);
    QSignalSpy byClick(&menu, &Menu::hidenByMouseClick);

    whileOpen(
        menu,
        [&](QMenu* window) {
            pointAt(rowCentre(window, opener));
            auto* const sub = static_cast<QMenu*>(recent->qMenu());
            // QMenu opens the sub-menu after a short delay of its own.
            ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 2000));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
            pointAt(rowCentre(sub, project));
            // The sub-menu reports its own entry.
            ASSERT_FALSE(subHovers.isEmpty());
            EXPECT_EQ(subHovers.last().at(0).value<QAction*>(), project);
            test_support::keepWidgetPicture(*sub, QStringLiteral("menu_sub_menu"));
            clickAt(sub, rowCentre(sub, project));
        },
        [&] { menu.exec(QPoint(200, 150)); });

    EXPECT_EQ(parentHovers, QList<QAction*>{opener});
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).value<QAction*>(), project);
    EXPECT_EQ(byClick.count(), 1);
}

TEST_F(MenuTest, AMenuDeletedWhileItRunsEndsItsExecQuietly)
{
    for (bool withOrigin : {false, true}) {
        auto* menu = new Menu;
        menu->addAction(QStringLiteral("Close the panel"));
        QPointer<Menu> const watch(menu);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(menu->qMenu()));
            // As the owner of a panel deleted by what the menu started would delete it.
            delete menu;
            menu = nullptr;
        });
        if (withOrigin)
            watch->execWithOrigin(QPoint(200, 150), 10);
        else
            watch->exec(QPoint(200, 150));
        EXPECT_TRUE(watch.isNull());
    }
}

TEST_F(MenuTest, AClickOnAnEntryOrOutsideClosesAsAClick)
{
    Menu menu;
    TextAction* const entry = menu.addAction(QStringLiteral("Duplicate"));
    QSignalSpy entryTriggered(entry, &QAction::triggered);
    QSignalSpy byClick(&menu, &Menu::hidenByMouseClick);
    whileOpen(
        menu,
        [&](QMenu* window) {
            pointAt(rowCentre(window, entry) + QPoint(5, 0));
            clickAt(window, rowCentre(window, entry));
            EXPECT_FALSE(window->isVisible());
        },
        [&] { menu.exec(QPoint(200, 150)); });
    EXPECT_EQ(entryTriggered.count(), 1);
    EXPECT_EQ(byClick.count(), 1);

    QWidget elsewhere(nullptr, Qt::FramelessWindowHint);
    elsewhere.setGeometry(500, 400, 100, 100);
    elsewhere.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&elsewhere));
    whileOpen(
        menu,
        [&](QMenu* window) {
            QTest::mousePress(elsewhere.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
            EXPECT_FALSE(window->isVisible());
            QTest::mouseRelease(elsewhere.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        },
        [&] { menu.exec(QPoint(200, 150)); });
    EXPECT_EQ(byClick.count(), 2);
    EXPECT_EQ(entryTriggered.count(), 1);
}

TEST_F(MenuTest, RowsKeepTheirColumnsForIconsChecksAndRightTexts)
{
    Menu menu;
    TextAction* const plain = menu.addAction(QStringLiteral("Plain"));
    TextAction* const keyed = menu.addAction(QStringLiteral("Save"), QKeySequence(Qt::CTRL + Qt::Key_S));
    TextAction* const tight = menu.addActionTightOffset(QStringLiteral("Tight"));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    TextAction* const pictured = menu.addAction(pixmap, QStringLiteral("Pictured"));
    TextAction* const checkable = menu.addAction(QStringLiteral("Snap to grid"));
    checkable->setCheckable(true);

    Row const plainRow(plain);
    EXPECT_EQ(plainRow.text->text(), QStringLiteral("Plain"));
    // No right text: the right icon holds its place, empty; the left icon keeps the column without a path.
    EXPECT_EQ(plainRow.rightText, nullptr);
    EXPECT_TRUE(plainRow.shown(plainRow.rightIcon));
    EXPECT_TRUE(plainRow.shown(plainRow.leftIcon));
    EXPECT_FALSE(plainRow.shown(plainRow.leftPicture));

    // A key sequence is shown as text only, and takes the right icon's place.
    Row const keyedRow(keyed);
    ASSERT_NE(keyedRow.rightText, nullptr);
    EXPECT_EQ(keyedRow.rightText->text(), QKeySequence(Qt::CTRL + Qt::Key_S).toString(QKeySequence::NativeText));
    EXPECT_FALSE(keyedRow.shown(keyedRow.rightIcon));
    EXPECT_TRUE(keyed->shortcut().isEmpty());

    Row const tightRow(tight);
    EXPECT_FALSE(tightRow.shown(tightRow.leftIcon));
    EXPECT_FALSE(tightRow.shown(tightRow.leftPicture));

    Row const picturedRow(pictured);
    EXPECT_TRUE(picturedRow.shown(picturedRow.leftPicture));
    EXPECT_FALSE(picturedRow.shown(picturedRow.leftIcon));
    EXPECT_EQ(picturedRow.leftPicture->pixmap(Qt::ReturnByValue).toImage().pixel(3, 3), QColor(Qt::red).rgb());

    // Unchecked: an empty picture as wide as the mark; checked: the mark.
    Row const checkRow(checkable);
    EXPECT_TRUE(checkRow.shown(checkRow.leftPicture));
    EXPECT_FALSE(checkRow.shown(checkRow.leftIcon));
    EXPECT_EQ(checkRow.leftPicture->width(), checkRow.leftIcon->width());
    EXPECT_EQ(checkRow.leftPicture->width(), 16);
    checkable->setChecked(true);
    EXPECT_TRUE(checkRow.shown(checkRow.leftIcon));
    EXPECT_FALSE(checkRow.shown(checkRow.leftPicture));
    EXPECT_GE(checkRow.leftIcon->availableStateCount(), 2);

    // Disabled rows show their icons disabled, keeping the ids.
    checkable->setEnabled(false);
    EXPECT_EQ(checkRow.leftIcon->state(), State(0, VisualState::disabled));
    checkable->setText(QStringLiteral("Snap"));
    EXPECT_EQ(checkRow.text->text(), QStringLiteral("Snap"));

    auto* const window = menu.qMenu();
    window->adjustSize();
    test_support::keepPicture(test_support::paintedAlone(*window), QStringLiteral("menu_rows"));
}

// A row makes its icons, pictures and layout only when its menu is about to show; until then its texts are there to
// read. What was asked of the entry in between comes out as on a row made at once: the same menu with every row
// polished as soon as it is added paints the same picture.
TEST_F(MenuTest, RowsMadeWhenTheirMenuFirstShowsMatchRowsMadeAtOnce)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    auto fill = [&](Menu& menu, bool atOnce) {
        auto made = [atOnce](TextAction* entry) {
            if (atOnce)
                entry->defaultWidget()->ensurePolished();
            return entry;
        };
        made(menu.addAction(QStringLiteral("menu_plus"), QStringLiteral("Add new")))->setEnabled(false);
        TextAction* const snap = made(menu.addAction(QStringLiteral("Snap to grid")));
        snap->setCheckable(true);
        snap->setChecked(true);
        TextAction* const grid = made(menu.addAction(QStringLiteral("Grid")));
        grid->setCheckable(true);
        grid->setText(QStringLiteral("Grid lines"));
        TextAction* const marked = made(menu.addAction(QStringLiteral("Marked")));
        marked->setCheckable(true);
        marked->setChecked(true);
        marked->setChecked(false);
        made(menu.addAction(pixmap, QStringLiteral("Red")));
        made(menu.addActionTightOffset(QStringLiteral("Tight"), QKeySequence(Qt::CTRL + Qt::Key_T)));
        TextAction* const wide = made(menu.addAction(QStringLiteral("pin"), QStringLiteral("Wide")));
        wide->setWideOffset();
        TextAction* const pictured = made(menu.addAction(QStringLiteral("Right picture")));
        pictured->setRightIcon(pixmap);
        pictured->setEnabled(false);
        pictured->setEnabled(true);
        TextAction* const hovered = made(menu.addAction(QStringLiteral("pin"), QStringLiteral("Hovered once")));
        hovered->onHover();
        hovered->onNormal();
        made(menu.addAction(QStringLiteral("pin"), 1, QStringLiteral("Pinned")))->setIconPath(QStringLiteral("pin"), 0);
        made(menu.addMenu(new Menu, QStringLiteral("pin"), QStringLiteral("More")));
    };

    Menu late;
    fill(late, false);
    QAction* const first = static_cast<QMenu*>(late.qMenu())->actions().front();
    QWidget* const row = static_cast<QWidgetAction*>(first)->defaultWidget();
    EXPECT_EQ(row->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("leftIcon")), nullptr);
    auto* const text = row->findChild<ui::controls::PlainText*>(QStringLiteral("text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Add new"));
    Menu atOnce;
    fill(atOnce, true);

    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        Menu& menu = i == 0 ? late : atOnce;
        whileOpen(
            menu, [&](QMenu* window) { pictures[i] = test_support::widgetPicture(*window); },
            [&] { menu.exec(QPoint(200, 100)); });
    }
    EXPECT_NE(row->findChild<ui::controls::SvgIconWidget*>(QStringLiteral("leftIcon")), nullptr);
    ASSERT_FALSE(pictures[0].isNull());
    EXPECT_EQ(pictures[0].size(), pictures[1].size());
    EXPECT_TRUE(pictures[0] == pictures[1]);
    test_support::keepPicture(pictures[0], QStringLiteral("menu_rows_made_late"));
}

TEST_F(MenuTest, IconsWithoutAStateIdSwitchWithTheHover)
{
    Menu menu;
    // Shown through the icon path: the row keeps its own state id, -1, so the icon follows the hover.
    TextAction* const viaPath =
        menu.addAction(QStringLiteral("pin"), QStringLiteral("Pin"), QKeySequence(Qt::CTRL + Qt::Key_P));
    EXPECT_EQ(viaPath->iconPath(), QStringLiteral("pin"));
    EXPECT_EQ(viaPath->stateId(), 0);
    // A fixed state id keeps the icon as it is.
    TextAction* const fixed = menu.addAction(QStringLiteral("pin"), 1, QStringLiteral("Pinned"));

    Row const pathRow(viaPath);
    Row const fixedRow(fixed);
    ASSERT_TRUE(pathRow.shown(pathRow.leftIcon));
    ASSERT_GE(pathRow.leftIcon->availableStateCount(), 2);
    EXPECT_EQ(pathRow.leftIcon->state().id(), 0);
    EXPECT_EQ(fixedRow.leftIcon->state().id(), 1);

    QMenu* const window = static_cast<QMenu*>(menu.qMenu());
    whileOpen(
        menu,
        [&](QMenu* open) {
            pointAt(rowCentre(open, viaPath));
            EXPECT_EQ(pathRow.leftIcon->state().id(), 1);
            pointAt(rowCentre(open, fixed));
            EXPECT_EQ(pathRow.leftIcon->state().id(), 0);
            EXPECT_EQ(fixedRow.leftIcon->state().id(), 1);
        },
        [&] { menu.exec(QPoint(200, 150)); });
    EXPECT_EQ(window->activeAction(), nullptr);
}

TEST_F(MenuTest, ClearEmptiesEveryLevelAndDeletesOnTheNextTurn)
{
    Menu menu;
    QPointer<QAction> const top = menu.addAction(QStringLiteral("Top"));
    Menu* const level1 = menu.addMenu(QStringLiteral("Level 1"));
    QPointer<QAction> const inner = level1->addAction(QStringLiteral("Inner"));
    Menu* const level2 = level1->addMenu(QStringLiteral("Level 2"));
    QPointer<QAction> const deepest = level2->addAction(QStringLiteral("Deepest"));
    QPointer<Menu> const level1Alive = level1;
    QPointer<Menu> const level2Alive = level2;
    QPointer<QWidget> const level2Window = level2->qMenu();

    menu.clear();
    EXPECT_TRUE(menu.isEmpty());
    EXPECT_TRUE(level1->qMenu()->actions().isEmpty());
    EXPECT_TRUE(level2->qMenu()->actions().isEmpty());
    // Still there until the event loop runs.
    EXPECT_FALSE(top.isNull());
    EXPECT_FALSE(inner.isNull());
    EXPECT_FALSE(deepest.isNull());
    EXPECT_FALSE(level1Alive.isNull());

    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(inner.isNull());
    EXPECT_TRUE(deepest.isNull());
    EXPECT_TRUE(level1Alive.isNull());
    EXPECT_TRUE(level2Alive.isNull());
    EXPECT_TRUE(level2Window.isNull());

    // The menu takes new entries after it.
    menu.addAction(QStringLiteral("Again"));
    EXPECT_FALSE(menu.isEmpty());
}

TEST_F(MenuTest, AGivenSubMenuIsAdoptedAndSeparatorsAloneLeaveTheMenuEmpty)
{
    QObject other;
    auto* const given = new Menu(&other);
    Menu menu;
    TextAction* const entry = menu.addMenu(given, QStringLiteral("Given"));
    EXPECT_EQ(given->parent(), &menu);
    EXPECT_EQ(entry->menu(), given->qMenu());
    EXPECT_EQ(entry->parent(), &menu);

    Menu separatorsOnly;
    Action* const separator = separatorsOnly.addSeparator();
    EXPECT_TRUE(separator->isSeparator());
    EXPECT_TRUE(separatorsOnly.isEmpty());

    // A widget parent is also the QMenu's parent.
    QWidget owner;
    Menu owned(&owner);
    EXPECT_EQ(owned.parentWidget(), &owner);
    EXPECT_EQ(owned.qMenu()->parentWidget(), &owner);
    EXPECT_EQ(separatorsOnly.parentWidget(), nullptr);
}

TEST_F(MenuTest, MarginsFollowThePaddings)
{
    EXPECT_EQ(Menu::shadowMargins(), QMargins(2, 5, 2, 5));
    Menu menu;
    menu.addAction(QStringLiteral("Entry"));
    QSize const before = menu.qMenu()->sizeHint();
    menu.setContentPaddings(QMargins(4, 6, 8, 10));
    EXPECT_EQ(menu.qMenu()->contentsMargins(), QMargins(6, 11, 10, 15));
    EXPECT_EQ(menu.qMenu()->sizeHint(), before + QSize(12, 16));
}

TEST_F(MenuTest, ThemeChangesRecolourRowsButNotSeparatorsAlreadyPainted)
{
    Menu menu;
    TextAction* const entry = menu.addAction(QStringLiteral("Entry"), QKeySequence(Qt::Key_F2));
    Action* const separator = menu.addSeparator();
    QWidget* const line = separator->defaultWidget();
    EXPECT_EQ(line->height(), 11);
    line->resize(100, 11);
    QColor const before = QColor::fromRgba(test_support::paintedAlone(*line).pixel(50, 5));
    EXPECT_EQ(qAlpha(test_support::paintedAlone(*line).pixel(50, 2)), 0);

    ui::common::theme::ThemeManager* const themes = application->themeManager();
    for (QString const& path :
         {QStringLiteral(":/themes/standard-day.json"), QStringLiteral(":/themes/standard-night.json")}) {
        themes->load(path);
        QCoreApplication::processEvents();
        Row const row(entry);
        EXPECT_EQ(row.text->textColor(), theme()->text().color(State(0, VisualState::hover))) << path.toStdString();
        // The quiet disabled text stays for the right text where it reads on the menu's body (the night theme's
        // black); on the day theme's blue-grey the entry's own text colour takes its place.
        bool const day = path.contains(QStringLiteral("day"));
        EXPECT_EQ(row.rightText->textColor(), day ? theme()->text().hover(0) : theme()->text().disabled(0));
        EXPECT_EQ(row.text->font().family(), theme()->textFont().family());
        entry->onHover();
        EXPECT_EQ(row.corner(), theme()->accent().pressed(0));
        entry->onNormal();
        // The separators keep the colour of their first painting.
        EXPECT_EQ(QColor::fromRgba(test_support::paintedAlone(*line).pixel(50, 5)), before);
    }
}

} // namespace
