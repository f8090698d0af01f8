/*
 * Measures on rendered pictures whether menus can be read in both themes. The fixtures open a real
 * menu, paint it into an image and have readWidget turn a part's area into a Reading, whose ratio
 * is held against a minimum and whose ground is compared with the row's colour. MenuLegibility
 * opens its menu with popup, which returns at once, so the test bodies work on an open menu.
 * BalloonMenuLegibility has to work inside the blocking exec, from a timer, and lays the balloon's
 * picture over the window's colour before measuring.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/base_button.h"
#include "ui/controls/menu/balloon_menu.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using test_support::Reading;
using ui::controls::menu::Menu;
using ui::controls::menu::TextAction;

// A menu as context menus are made: an entry with a shortcut, a checked one, a disabled one and one that opens a
// sub-menu, opened for real on the offscreen screen in one of the two themes.
class MenuLegibility : public test_support::InEachTheme
{
protected:
    void SetUp() override
    {
        InEachTheme::SetUp();

        copy = menu.addAction(QStringLiteral("Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
        mirrored = menu.addAction(QStringLiteral("Mirrored"));
        mirrored->setCheckable(true);
        mirrored->setChecked(true);
        locked = menu.addAction(QStringLiteral("Locked"), QKeySequence(QStringLiteral("Ctrl+L")));
        locked->setEnabled(false);
        Menu* const arrange = menu.addMenu(QStringLiteral("Arrange"));
        arrange->addAction(QStringLiteral("To front"));
        // This addMenu returns the sub-menu, not the entry that opens it, so the entry is fetched
        // as the last action. That holds only while nothing else has been added after it.
        arrangeEntry = static_cast<TextAction*>(window()->actions().last());

        window()->popup(QPoint(100, 100));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
        QApplication::processEvents();
    }

    void TearDown() override
    {
        // The menu is a member and outlives TearDown, so its window is taken off the screen before
        // the base class tears down.
        window()->hide();
        InEachTheme::TearDown();
    }

    QMenu* window() { return static_cast<QMenu*>(menu.qMenu()); }

    // The menu's picture with one entry hovered (or none), kept for a person to look at.
    QImage pictureHovering(TextAction* entry, QString const& name)
    {
        // Sets the highlight without the pointer; null clears it. Events are processed before
        // painting so that changes queued by the switch are in the picture.
        window()->setActiveAction(entry);
        QApplication::processEvents();
        QImage const picture = test_support::widgetPicture(*window());
        test_support::keepPicture(picture, QStringLiteral("menu_%1_%2").arg(name, GetParam()));
        return picture;
    }

    static QWidget* row(TextAction* entry) { return entry->defaultWidget(); }
    template <class Part> static Part* part(TextAction* entry, char const* name)
    {
        // Finds a part by both type and object name, at any depth in the row. The result is null
        // when either does not match.
        return row(entry)->findChild<Part*>(QLatin1String(name));
    }

    Reading readPart(QImage const& picture, QWidget* widget)
    {
        return test_support::readWidget(picture, window(), widget);
    }

    // The row's own ground, read where neither text nor icon lies: its right end.
    QColor rowGround(QImage const& picture, TextAction* entry)
    {
        QWidget* const frame = row(entry);
        // The picture covers the whole menu window, so the point is mapped from the row to the
        // window first. In a row 100 by 20 it is (98, 10).
        return picture.pixelColor(frame->mapTo(window(), QPoint(frame->width() - 2, frame->height() / 2)));
    }

    Menu menu;
    TextAction* copy = nullptr;
    TextAction* mirrored = nullptr;
    TextAction* locked = nullptr;
    TextAction* arrangeEntry = nullptr;
};

TEST_P(MenuLegibility, EveryEnabledRowReadsOnItsGroundHoveredOrNot)
{
    // Taken before any entry is made active; it also serves as the baseline for the hovered
    // pictures below.
    QImage const resting = pictureHovering(nullptr, QStringLiteral("resting"));
    for (TextAction* const entry : {copy, mirrored, arrangeEntry}) {
        SCOPED_TRACE(entry->text().toStdString());
        Reading const text = readPart(resting, part<ui::controls::PlainText>(entry, "text"));
        EXPECT_GE(text.ratio, 4.5) << "text: " << text;
    }
    Reading const shortcut = readPart(resting, part<ui::controls::PlainText>(copy, "rightText"));
    EXPECT_GE(shortcut.ratio, 4.5) << "shortcut: " << shortcut;
    Reading const check = readPart(resting, part<ui::controls::SvgIconWidget>(mirrored, "leftIcon"));
    EXPECT_GE(check.ratio, 3.0) << "check mark: " << check;
    Reading const arrow = readPart(resting, part<ui::controls::SvgIconWidget>(arrangeEntry, "rightIcon"));
    EXPECT_GE(arrow.ratio, 3.0) << "sub-menu arrow: " << arrow;

    for (TextAction* const entry : {copy, mirrored}) {
        SCOPED_TRACE(entry->text().toStdString());
        QImage const hovered = pictureHovering(entry, QStringLiteral("hover_") + entry->text().toLower());
        QColor const highlight = rowGround(hovered, entry);
        // The same pixel is compared in both pictures, so only the hover can account for the
        // difference.
        EXPECT_GE(test_support::contrastRatio(highlight, rowGround(resting, entry)), 1.5)
            << "the hovered row stands out: " << highlight.name().toStdString() << " against "
            << rowGround(resting, entry).name().toStdString();
        Reading const text = readPart(hovered, part<ui::controls::PlainText>(entry, "text"));
        EXPECT_GE(text.ratio, 4.5) << "hovered text: " << text;
        // Equal only if the label leaves the highlight showing behind its text instead of painting
        // a ground of its own.
        EXPECT_EQ(text.ground, highlight) << "the text stands on the highlight";
    }
    // The loop left the mirrored entry active, so copy is made active again before its shortcut is
    // read.
    QImage const hovered = pictureHovering(copy, QStringLiteral("hover_copy"));
    Reading const hoveredShortcut = readPart(hovered, part<ui::controls::PlainText>(copy, "rightText"));
    EXPECT_GE(hoveredShortcut.ratio, 4.5) << "hovered shortcut: " << hoveredShortcut;
}

TEST_P(MenuLegibility, ADisabledRowIsDimmerThanAnEnabledOneYetStillThere)
{
    QImage const picture = pictureHovering(locked, QStringLiteral("hover_disabled"));
    // The locked entry is the active one here and copy is not, so equal grounds mean that the
    // locked row got no highlight.
    EXPECT_EQ(rowGround(picture, locked), rowGround(picture, copy)) << "a disabled entry is not highlighted";
    // The entry's name stays there to read; its shortcut, quieter already when enabled, at least to see.
    struct Part
    {
        char const* name;
        double least;
    };
    // Both rows come from one picture and lie on equal grounds, so a lower ratio comes from the
    // text itself. With the enabled name at 7, for example, the disabled one passes from 3.0 up to
    // just under 7.
    for (Part const& piece : {Part{"text", 3.0}, Part{"rightText", 2.0}}) {
        SCOPED_TRACE(piece.name);
        Reading const enabled = readPart(picture, part<ui::controls::PlainText>(copy, piece.name));
        Reading const disabled = readPart(picture, part<ui::controls::PlainText>(locked, piece.name));
        EXPECT_LT(disabled.ratio, enabled.ratio) << disabled << " against the enabled " << enabled;
        EXPECT_GE(disabled.ratio, piece.least) << disabled;
    }
}

// Under the pointer a row lies on the highlight, and the icons on it turn to their second picture: the check mark,
// the sub-menu arrow and an entry's own two-state icon (as the add-source menus give their entries) must read on
// the highlight, not only on the menu's body.
TEST_P(MenuLegibility, IconsOfTheHoveredRowReadOnTheHighlight)
{
    // A row makes its icons only when its menu is about to show, so the menu is closed, extended
    // and opened again before the new entries' icons are looked up.
    window()->hide();
    TextAction* const addNew = menu.addAction(QStringLiteral("menu_plus"), QStringLiteral("Add new"));
    // This addMenu takes a ready sub-menu, becomes its parent and returns the entry that opens it,
    // so the new Menu needs no other owner.
    TextAction* const cameras = menu.addMenu(new Menu, QStringLiteral("source_menu/webcam"), QStringLiteral("Cameras"));
    window()->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window()));
    QApplication::processEvents();

    struct Case
    {
        TextAction* entry;
        // The object name of the icon inside the row; cameras is listed twice because it has an
        // icon at either end.
        char const* icon;
        char const* what;
    };
    for (Case const& item : {Case{mirrored, "leftIcon", "check_mark"}, Case{arrangeEntry, "rightIcon", "arrow"},
                             Case{addNew, "leftIcon", "own_icon"}, Case{cameras, "leftIcon", "sub_menu_icon"},
                             Case{cameras, "rightIcon", "sub_menu_arrow"}}) {
        SCOPED_TRACE(item.what);
        QImage const hovered = pictureHovering(item.entry, QStringLiteral("hover_") + QLatin1String(item.what));
        auto* const icon = part<ui::controls::SvgIconWidget>(item.entry, item.icon);
        // An icon can exist and yet be hidden, as the left one of an unchecked checkable row is;
        // reading its area would then measure something else.
        ASSERT_TRUE(icon && icon->isVisible());
        Reading const reading = readPart(hovered, icon);
        EXPECT_EQ(reading.ground, rowGround(hovered, item.entry)) << "the icon lies on the highlight";
        EXPECT_GE(reading.ratio, 3.0) << reading;
    }
}

// The tests above run only through this line, once for each parameter that bothThemes gives.
INSTANTIATE_TEST_SUITE_P(BothThemes, MenuLegibility, test_support::bothThemes(), test_support::themeParameterName);

// The balloon menu over a window in the theme's own ground, as the program's windows are.
class BalloonMenuLegibility : public test_support::InEachTheme
{
protected:
    void SetUp() override
    {
        // Must come first: application, used on the next line, is ready only after the base class
        // has set up.
        InEachTheme::SetUp();
        ground = application->themeManager()->currentTheme()->backgroundMiddle();
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        QPalette palette = host->palette();
        // The host is filled with the same colour that onGround later puts behind the balloon's
        // picture, so measurements match what stands on the screen.
        palette.setColor(QPalette::Window, ground);
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        host->setGeometry(50, 50, 600, 450);
        target = new QWidget(host.get());
        target->setGeometry(250, 100, 60, 30);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    void TearDown() override
    {
        // Deletes the window and its child target while the base class's set-up still stands.
        host.reset();
        InEachTheme::TearDown();
    }

    // Runs the step inside exec once the balloon is on the screen, then closes it.
    void whileOpen(ui::controls::menu::BalloonMenu& menu, std::function<void(QWidget*)> const& step)
    {
        // Fires once exec runs its event loop; queued after exec it would come too late, since
        // exec returns only when the balloon has closed.
        QTimer::singleShot(0, [&] {
            QWidget* balloon = nullptr;
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowType() == Qt::Popup)
                    balloon = window;
            ASSERT_NE(balloon, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(balloon));
            step(balloon);
            // Ends exec. A failed ASSERT inside the step leaves only the step, so this line is
            // still reached.
            balloon->hide();
        });
        menu.exec(target, Qt::BottomEdge, host.get());
    }

    // The balloon's picture laid over the window's ground, as a person sees it.
    QImage onGround(QWidget* balloon) const
    {
        // Transparent and half-transparent pixels, such as a shadow's, get a colour that can be
        // compared only once something lies behind them.
        return test_support::overGround(test_support::widgetPicture(*balloon), ground);
    }

    QColor ground;
    std::unique_ptr<QWidget> host;
    QWidget* target = nullptr;
};

TEST_P(BalloonMenuLegibility, RowsReadRestingAndHoveredAndTheBodyStandsOffTheWindow)
{
    ui::controls::menu::BalloonMenu menu;
    menu.addAction(QStringLiteral("Fit to screen"));
    menu.addAction(QStringLiteral("Original size"));
    whileOpen(menu, [&](QWidget* balloon) {
        QList<ui::controls::BaseButton*> const rows = balloon->findChildren<ui::controls::BaseButton*>();
        ASSERT_EQ(rows.size(), 2);
        // The pointer is moved before the picture is taken, so one picture holds both a resting
        // and a hovered row.
        test_support::moveCursorTo(rows[1]);
        QImage const seen = onGround(balloon);
        test_support::keepPicture(seen, QStringLiteral("balloon_menu_hover_%1").arg(GetParam()));

        Reading const resting = test_support::readWidget(seen, balloon, rows[0]);
        Reading const hovered = test_support::readWidget(seen, balloon, rows[1]);
        EXPECT_GE(resting.ratio, 4.5) << "resting row: " << resting;
        EXPECT_GE(hovered.ratio, 4.5) << "hovered row: " << hovered;
        EXPECT_NE(hovered.ground, resting.ground) << "the hovered row is highlighted";

        // The body's edge shows against the window: by its own colour, or by its shadow just outside it.
        QRect const body(rows[0]->parentWidget()->mapTo(balloon, QPoint(0, 0)), rows[0]->parentWidget()->size());
        // Starts from the body's own contrast with the window and is only ever raised by the
        // pixels below it. A body at 1.05 with one shadow pixel at 1.2 gives 1.2 and passes.
        double edge = test_support::contrastRatio(resting.ground, ground);
        // Scans the three pixel rows just under the body, keeping 10 pixels away from its left and
        // right ends. QRect's bottom() is the last row inside: a body with top 5 and height 40 has
        // bottom 44, so rows 45 to 47 are read.
        for (int x = body.left() + 10; x < body.right() - 10; ++x)
            for (int y : {body.bottom() + 1, body.bottom() + 2, body.bottom() + 3})
                if (seen.rect().contains(x, y)) // beyond the window lies the window's ground
                    edge = std::max(edge, test_support::contrastRatio(seen.pixelColor(x, y), ground));
        EXPECT_GE(edge, 1.15) << "the body on " << ground.name().toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(BothThemes, BalloonMenuLegibility, test_support::bothThemes(),
                         test_support::themeParameterName);

} // namespace
