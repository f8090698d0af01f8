/*
 * Drives a balloon menu through its blocking exec the way a user would. Each test fills a
 * BalloonMenu and hands whileOpen a step, which a zero timer starts from the event loop inside
 * exec. The step gets the popup found among the application's top-level windows, then clicks a
 * row, presses outside or sends Escape, and that lets exec return. The fixture's host window and
 * its child target give the balloon its place, and counts of the triggered signal tell what was
 * chosen.
 */
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "ui/controls/base_button.h"
#include "ui/controls/menu/balloon_menu.h"
#include "ui/controls/plain_text.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(widgets_application);

namespace {

using ui::controls::BaseButton;
using ui::controls::menu::BalloonMenu;

// The balloon's window while it is open: the top-level popup that holds the rows.
QWidget* openBalloon()
{
    // Hidden windows are passed over, so after exec a null result tells whileOpen that the balloon
    // has closed, even if its window still exists.
    for (QWidget* const window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::Popup && window->findChild<BaseButton*>())
            return window;
    return nullptr;
}

class BalloonMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test_support::moveCursorAway();
        host = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        host->setGeometry(50, 50, 600, 450);
        target = new QWidget(host.get());
        target->setGeometry(250, 200, 60, 30);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // Runs the step inside exec once the balloon is on the screen; exec must have returned by the end.
    void whileOpen(BalloonMenu& menu, Qt::Edge edge, std::function<void(QWidget*)> step)
    {
        bool ran = false;
        // Queued before exec, because exec blocks until the balloon closes. A failed ASSERT leaves
        // only this lambda: with no balloon found, ran stays false and the check after exec
        // reports it.
        QTimer::singleShot(0, [&] {
            QWidget* const balloon = openBalloon();
            ASSERT_NE(balloon, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(balloon));
            step(balloon);
            ran = true;
        });
        menu.exec(target, edge, host.get());
        EXPECT_TRUE(ran);
        EXPECT_EQ(openBalloon(), nullptr);
    }

    // Direct and deeper children both count. The tests take index 0 as the first action added.
    static QList<BaseButton*> rows(QWidget* balloon) { return balloon->findChildren<BaseButton*>(); }

    std::unique_ptr<QWidget> host;
    // Owned by host as its child and deleted with it.
    QWidget* target = nullptr;
};

TEST_F(BalloonMenuTest, ClickingARowClosesTheBalloonAndTriggersItOnce)
{
    BalloonMenu menu;
    QAction* const first = menu.addAction(QStringLiteral("Fit to screen"));
    QAction* const second = menu.addAction(QStringLiteral("Original size"));
    QSignalSpy firstTriggered(first, &QAction::triggered);
    int secondTriggered = 0;
    bool returned = false;
    // The caller's slot runs before exec returns.
    QObject::connect(second, &QAction::triggered, [&] {
        ++secondTriggered;
        EXPECT_FALSE(returned);
    });

    whileOpen(menu, Qt::BottomEdge, [&](QWidget* balloon) {
        QList<BaseButton*> const buttons = rows(balloon);
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[1]->findChild<ui::controls::PlainText*>()->text(), QStringLiteral("Original size"));
        // Below the target, inside the host.
        QRect const targetOnScreen(target->mapToGlobal(QPoint(0, 0)), target->size());
        // The target starts at 50 + 200 = 250 on the screen and is 30 high, so its bottom() is 279
        // and the balloon's top must be 280 or more.
        EXPECT_GT(balloon->geometry().top(), targetOnScreen.bottom());
        EXPECT_GE(buttons[0]->width(), 200);
        test_support::moveCursorTo(buttons[1]);
        test_support::keepWidgetPicture(*balloon, QStringLiteral("balloon_menu_hovered"));
        test_support::pointerClick(buttons[1]);
    });
    returned = true;
    EXPECT_EQ(secondTriggered, 1);
    EXPECT_EQ(firstTriggered.count(), 0);
}

TEST_F(BalloonMenuTest, AClickOutsideEndsExecWithoutAChoice)
{
    BalloonMenu menu;
    QSignalSpy triggered(menu.addAction(QStringLiteral("Remove")), &QAction::triggered);
    whileOpen(menu, Qt::TopEdge, [&](QWidget* balloon) {
        // Sent to the window, not the widget, so that it passes through Qt's popup handling; an
        // event given straight to the widget would go round it. The press alone must close the
        // balloon, before the release.
        QTest::mousePress(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_FALSE(balloon->isVisible());
        QTest::mouseRelease(host->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    });
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(BalloonMenuTest, OpeningAgainShowsTheSameRows)
{
    BalloonMenu menu;
    QAction* const only = menu.addAction(QStringLiteral("Rename"));
    QSignalSpy triggered(only, &QAction::triggered);
    QList<BaseButton*> firstRows;
    whileOpen(menu, Qt::BottomEdge, [&](QWidget* balloon) {
        firstRows = rows(balloon);
        QTest::keyClick(balloon, Qt::Key_Escape);
        // A popup window that does not close on Escape is closed here so that exec can end.
        if (balloon->isVisible())
            balloon->hide();
    });
    whileOpen(menu, Qt::BottomEdge, [&](QWidget* balloon) {
        // Compares pointers, so the second opening must show the same button objects, not new ones
        // with equal texts.
        EXPECT_EQ(rows(balloon), firstRows);
        test_support::pointerClick(rows(balloon).value(0));
    });
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace
