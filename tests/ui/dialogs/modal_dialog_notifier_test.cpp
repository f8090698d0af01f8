#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/common/dialog_presenter.h"

#include <QSignalSpy>

#include <memory>
#include <stdexcept>

VZ_USE_TEST_MAIN(interface_application);

namespace modal_dialog_notifier_test {

using namespace dialog_kit;
using ui::common::ModalDialogNotifier;

class ModalDialogNotifierTest : public DialogKitTest
{
};

// A dialog opened from within another: the menu bar sees one stretch of "a modal dialog runs", from the first
// start to the last finish, through both ways of showing, on the counter of the window that shows them.
TEST_F(ModalDialogNotifierTest, NestedRunsReportOneStretchOfModality)
{
    ModalDialogNotifier* const notifier = mainWindowHost->modalDialogs();
    ASSERT_NE(notifier, nullptr);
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

// Each window counts only the runs it performs: dialogs go through the first window, and another one made later
// stays at rest. Once the first window is gone nothing is shown, and nothing is reported anywhere.
TEST_F(ModalDialogNotifierTest, RunsAreCountedOnTheWindowThatShowsThem)
{
    std::unique_ptr<ui::main::MainWindow> other = ui::main::MainWindow::createDialogHost();
    ASSERT_NE(other->modalDialogs(), mainWindowHost->modalDialogs());
    QSignalSpy otherRunning(other->modalDialogs(), &ModalDialogNotifier::modalRunning);

    SwatchDialog dialog(Qt::red);
    int ownCount = -1;
    whileWaiting([&] {
        ASSERT_TRUE(waitFor([&] { return dialog.isVisible(); }));
        ownCount = mainWindowHost->modalDialogs()->runningCount();
        dialog.accept();
    });
    EXPECT_EQ(dialog.showDialog(-1), QDialog::Accepted);
    EXPECT_EQ(ownCount, 1);
    EXPECT_EQ(otherRunning.count(), 0);

    window = nullptr;
    mainWindowHost.reset();
    SwatchDialog unseen(Qt::blue);
    EXPECT_EQ(unseen.showDialog(-1), QDialog::Rejected);
    EXPECT_EQ(otherRunning.count(), 0);
    EXPECT_EQ(other->modalDialogs()->runningCount(), 0);
}

// A run finishes on every way out of its scope, an exception's included; a counter that went meanwhile, or none,
// is left alone; a finish without a start is ignored.
TEST(ModalDialogRunTest, FinishesOnEveryWayOutAndOnlyOnACounterThatStillExists)
{
    struct Case
    {
        char const* name;
        bool throws;
        bool counterGoes;
        int startsSeen;
        int finishesSeen;
    } const cases[] = {
        {"plain end of scope", false, false, 1, 1},
        {"an exception out of the run", true, false, 1, 1},
        {"the counter goes meanwhile", false, true, 1, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto counter = std::make_unique<ModalDialogNotifier>();
        int starts = 0;
        int finishes = 0;
        QObject::connect(counter.get(), &ModalDialogNotifier::modalDialogStarted, [&] { ++starts; });
        QObject::connect(counter.get(), &ModalDialogNotifier::modalDialogFinished, [&] { ++finishes; });
        try {
            ModalDialogNotifier::Run const run(counter.get());
            EXPECT_TRUE(counter->isModalRunning());
            if (c.counterGoes)
                counter.reset();
            if (c.throws)
                throw std::runtime_error("the dialog failed");
        } catch (std::runtime_error const&) {
        }
        EXPECT_EQ(starts, c.startsSeen);
        EXPECT_EQ(finishes, c.finishesSeen);
        if (counter)
            EXPECT_EQ(counter->runningCount(), 0);
    }

    {
        ModalDialogNotifier::Run const none(nullptr);
    }

    ModalDialogNotifier counter;
    QSignalSpy running(&counter, &ModalDialogNotifier::modalRunning);
    counter.notifyFinished();
    EXPECT_EQ(counter.runningCount(), 0);
    EXPECT_EQ(running.count(), 0);
}

} // namespace modal_dialog_notifier_test
