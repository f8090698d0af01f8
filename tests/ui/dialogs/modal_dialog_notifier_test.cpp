#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/dialog_presenter.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace modal_dialog_notifier_test {

using namespace dialog_kit;
using ui::common::ModalDialogNotifier;

class ModalDialogNotifierTest : public DialogKitTest
{
};

// A dialog opened from within another: the menu bar sees one stretch of "a modal dialog runs", from the first
// start to the last finish, through both ways of showing.
TEST_F(ModalDialogNotifierTest, NestedRunsReportOneStretchOfModality)
{
    ModalDialogNotifier* const notifier = ModalDialogNotifier::instance();
    ASSERT_FALSE(notifier->isModalRunning());
    QSignalSpy running(notifier, &ModalDialogNotifier::modalRunning);
    QSignalSpy started(notifier, &ModalDialogNotifier::modalDialogStarted);
    QSignalSpy finished(notifier, &ModalDialogNotifier::modalDialogFinished);

    SwatchDialog outer(Qt::red);
    SwatchDialog inner(Qt::blue);
    int countInside = -1;
    bool runningInside = false;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([&] { return outer.isVisible(); }));
        runningInside = notifier->isModalRunning();
        whileWaiting([&] {
            ASSERT_TRUE(waitFor([&] { return inner.isVisible(); }));
            countInside = notifier->runningCount();
            inner.reject();
        });
        inner.showInMainWindow(-1);
        outer.accept();
    });
    EXPECT_EQ(outer.showDialog(-1), QDialog::Accepted);

    EXPECT_TRUE(runningInside);
    EXPECT_EQ(countInside, 2);
    EXPECT_EQ(started.count(), 2);
    EXPECT_EQ(finished.count(), 2);
    ASSERT_EQ(running.count(), 2) << "on with the first, off with the last";
    EXPECT_TRUE(running[0][0].toBool());
    EXPECT_FALSE(running[1][0].toBool());
    EXPECT_FALSE(notifier->isModalRunning());

    // An auto-closed dialog finishes its run too.
    SwatchDialog timed(Qt::green);
    timed.showDialog(1);
    EXPECT_EQ(running.count(), 4);
    EXPECT_FALSE(notifier->isModalRunning());
}

// Without a main window nothing is shown, and nothing is reported.
TEST_F(ModalDialogNotifierTest, NoMainWindowNoReport)
{
    window = nullptr;
    mainWindowHost.reset();
    QSignalSpy running(ModalDialogNotifier::instance(), &ModalDialogNotifier::modalRunning);
    SwatchDialog dialog(Qt::red);
    EXPECT_EQ(dialog.showDialog(-1), QDialog::Rejected);
    EXPECT_EQ(running.count(), 0);
}

} // namespace modal_dialog_notifier_test
