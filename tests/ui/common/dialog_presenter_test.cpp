/*
 * Checks how ui::common::DialogPresenter shows dialogs in FloatingWidget windows, how it nests
 * them and what it leaves behind. showModal blocks in an event loop of its own, so a test first
 * queues a step with whileWaiting; the step looks at the live windows, answers the dialog and so
 * ends the wait. What the step saw comes out through locals captured by reference and is checked
 * after showModal returns. Windows are deleted later than they close, so a test flushes the
 * pending deletions before it expects them gone.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/common/dialog_presenter.h"
#include "ui/controls/floating_widget.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace dialog_test;
using ui::common::DialogPresenter;
using ui::controls::FloatingWidget;

// The standalone windows that exist now.
QList<FloatingWidget*> floatingWindows()
{
    QList<FloatingWidget*> windows;
    // The cast gives null for other top-level widgets, such as the test's parent window. A window
    // whose deletion is still pending is counted.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* const window = qobject_cast<FloatingWidget*>(widget))
            windows.append(window);
    return windows;
}

// Naming the event type delivers the pending deletions and leaves other posted events queued.
void flushDeletes()
{
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class DialogPresenterTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        parent.setGeometry(100, 80, 400, 300);
        parent.show();
    }

    QWidget parent;
};

TEST_F(DialogPresenterTest, ADialogWaitsInAWindowOfItsOwnCentredOnTheParent)
{
    DialogPresenter presenter(nullptr, &parent);
    SwatchDialog dialog(Qt::darkGreen, QSize(201, 101));
    QRect frame;
    QMargins paddings;
    Qt::WindowModality modality = Qt::NonModal;
    bool visible = false;
    whileWaiting([&] {
        ASSERT_EQ(floatingWindows().size(), 1);
        FloatingWidget* const window = floatingWindows().front();
        // Copied out during the wait, since the window is on its way to deletion once showModal
        // has returned.
        frame = window->geometry();
        paddings = window->contentPaddings();
        modality = window->windowModality();
        visible = window->isVisible() && dialog.isVisible();
        test_support::keepPicture(picture(*window), "dialog_presenter_window");
        dialog.accept();
    });
    presenter.showModal(&dialog);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(visible);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    // Centre (299, 229) of the parent's window; the hint's odd sizes halve down. The window is the dialog with the
    // margin of its shadow round it.
    QRect const parentFrame = parent.window()->geometry();
    int const cx = (parentFrame.left() + parentFrame.right()) / 2;
    int const cy = (parentFrame.top() + parentFrame.bottom()) / 2;
    int const width = 201 + paddings.left() + paddings.right();
    int const height = 101 + paddings.top() + paddings.bottom();
    // With no shadow paddings the left edge would be 299 - (201 - 1) / 2 = 199 and the top edge
    // 229 - (101 - 1) / 2 = 179.
    EXPECT_EQ(frame.topLeft(), QPoint(cx - (width - 1) / 2, cy - (height - 1) / 2));
    EXPECT_EQ(frame.size(), QSize(width, height));
    flushDeletes();
    EXPECT_TRUE(floatingWindows().isEmpty());
    // The dialog lives on the stack: had it stayed a child of the window, the window's deletion
    // would have tried to delete it too.
    EXPECT_EQ(dialog.parentWidget(), nullptr);
}

TEST_F(DialogPresenterTest, ANonModalDialogGetsANonModalWindow)
{
    DialogPresenter presenter(nullptr, &parent);
    SwatchDialog dialog(Qt::darkGreen);
    dialog.setModal(false);
    // Starts as the opposite of the expected value, so the check also proves that the step ran
    // before showModal returned.
    Qt::WindowModality modality = Qt::ApplicationModal;
    whileWaiting([&] {
        modality = floatingWindows().front()->windowModality();
        dialog.reject();
    });
    presenter.showModal(&dialog);
    EXPECT_EQ(modality, Qt::NonModal);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(DialogPresenterTest, ShowingAListedDialogAgainReturnsAtOnceWithoutASecondWindow)
{
    DialogPresenter presenter(nullptr, &parent);
    // Null must return without a wait: no step is queued yet that could end one.
    presenter.showModal(nullptr);
    SwatchDialog dialog(Qt::darkGreen);
    bool secondReturned = false;
    int windows = 0;
    whileWaiting([&] {
        // The dialog already waits in the outer call, so this call must not start a second loop;
        // the accept that ends the wait comes only after it.
        presenter.showModal(&dialog);
        secondReturned = true;
        windows = floatingWindows().size();
        dialog.accept();
    });
    presenter.showModal(&dialog);
    EXPECT_TRUE(secondReturned);
    EXPECT_EQ(windows, 1);
}

TEST_F(DialogPresenterTest, WithTheParentHiddenTheDialogWaitsUnseenUntilShowAllModals)
{
    DialogPresenter presenter(nullptr, &parent);
    parent.hide();
    SwatchDialog dialog(Qt::darkGreen);
    bool seenWhileHidden = true;
    bool seenAfterShow = false;
    whileWaiting([&] {
        // The window exists and the wait runs although nothing is on the screen yet.
        seenWhileHidden = floatingWindows().front()->isVisible();
        parent.show();
        presenter.showAllModals();
        seenAfterShow = floatingWindows().front()->isVisible() && dialog.isVisible();
        dialog.accept();
    });
    presenter.showModal(&dialog);
    EXPECT_FALSE(seenWhileHidden);
    EXPECT_TRUE(seenAfterShow);
}

TEST_F(DialogPresenterTest, ADialogOpenedOverAnotherHidesItUntilItCloses)
{
    DialogPresenter presenter(nullptr, &parent);
    SwatchDialog first(Qt::darkGreen);
    SwatchDialog second(Qt::darkRed);
    bool firstHiddenMeanwhile = false;
    bool firstBack = false;
    whileWaiting([&] {
        // Queued before the second showModal, this step runs in the second dialog's loop. Its
        // accept ends that loop alone, and the outer step goes on while the first dialog still
        // waits.
        whileWaiting([&] {
            firstHiddenMeanwhile = !first.window()->isVisible() && second.window()->isVisible();
            second.accept();
        });
        presenter.showModal(&second);
        firstBack = first.window()->isVisible();
        // A round trip of hiding and showing: firstBack stays true only if the window was back
        // after the nested dialog, then hid, then came back again.
        presenter.hideAllModals();
        bool const hidden = !first.window()->isVisible();
        presenter.showAllModals();
        firstBack = firstBack && hidden && first.window()->isVisible();
        first.reject();
    });
    presenter.showModal(&first);
    EXPECT_TRUE(firstHiddenMeanwhile);
    EXPECT_TRUE(firstBack);
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_EQ(first.result(), QDialog::Rejected);
}

TEST_F(DialogPresenterTest, ADialogThatDeletesItselfOnCloseIsDeletedAfterItsWait)
{
    DialogPresenter presenter(nullptr, &parent);
    auto* const dialog = new SwatchDialog(Qt::darkGreen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Turns null when the dialog is destroyed; the raw pointer may dangle after the wait.
    QPointer<SwatchDialog> alive(dialog);
    whileWaiting([dialog] { dialog->accept(); });
    presenter.showModal(dialog);
    flushDeletes();
    EXPECT_TRUE(alive.isNull());
}

TEST_F(DialogPresenterTest, ClosingTheWindowFromTheDesktopRejectsTheDialogUnlessMandatory)
{
    DialogPresenter presenter(nullptr, &parent);
    SwatchDialog dialog(Qt::darkGreen);
    // Set beforehand so that the Rejected expected at the end must come from the close and not
    // from the initial result.
    dialog.setResult(QDialog::Accepted);
    dialog.setMandatory(true);
    bool stayedOpen = false;
    whileWaiting([&] {
        FloatingWidget* const window = floatingWindows().front();
        window->close();
        // The mandatory dialog has turned the first close down, so the window is still there for
        // the second close, which rejects and ends the wait.
        stayedOpen = window->isVisible() && dialog.isVisible();
        dialog.setMandatory(false);
        window->close();
    });
    presenter.showModal(&dialog);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    flushDeletes();
    EXPECT_TRUE(floatingWindows().isEmpty());
}

} // namespace
