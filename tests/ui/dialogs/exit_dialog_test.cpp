#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/controls/check_box.h"
#include "ui/dialogs/exit_dialog.h"
#include "ui/settings/settings.h"

#include <QCoreApplication>

VZ_USE_TEST_MAIN(interface_application);

namespace exit_dialog_test {

using namespace dialog_kit;
using ui::dialogs::ExitDialog;

// The stored value as the store writes a bool (QDataStream of the QVariant), or "" when no row holds it.
QString storedSkip()
{
    return test_support::sqliteQuery(core::misc::settingsPath(),
                                     QStringLiteral("SELECT hex(data) FROM value WHERE name = 'skip_exit_dialog';"));
}

QString const storedTrue = QStringLiteral("000000010001");
QString const storedFalse = QStringLiteral("000000010000");

// The dialog on interface settings of the test's own, made again from the store where the next run would read them.
class ExitDialogTest : public DialogKitTest
{
protected:
    void SetUp() override
    {
        DialogKitTest::SetUp();
        settings = std::make_unique<ui::settings::Settings>();
    }

    void TearDown() override
    {
        settings.reset();
        DialogKitTest::TearDown();
    }

    // Without saving first: the answer must be in the store already.
    void reloadSettings()
    {
        settings.reset();
        settings = std::make_unique<ui::settings::Settings>();
    }

    std::unique_ptr<ui::settings::Settings> settings;
};

class ExitDialogQuits : public ExitDialogTest
{
protected:
    // Clicks "Exit" with the box as given inside the application's own loop, which the click must end. Returns
    // what the store held the moment the click had been handled, while the application still ran: the answer is
    // written by the click itself, the quit only follows from the event loop.
    QString exitWith(bool tick)
    {
        QString afterClick = QStringLiteral("<no click>");
        bool runningAfterClick = false;
        ExitDialog dialog(settings.get(), application.get());
        whileWaiting([&] {
            whileWaiting([&] {
                if (!waitFor([&] { return dialog.isVisible(); }))
                    return;
                dialog.findChild<ui::controls::CheckBox*>()->setChecked(tick);
                click(buttonWithText(dialog, QStringLiteral("Exit")));
                afterClick = storedSkip();
                runningAfterClick = dialog.isVisible();
            });
            dialog.showDialog(-1);
        });
        // A stuck dialog must not hang the test.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        limit.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 0) << "the click quit the application, not the time limit";
        EXPECT_TRUE(runningAfterClick) << "the quit waits for the event loop";
        return afterClick;
    }
};

// The choice is on disk before the application quits, and the next run reads it back.
TEST_F(ExitDialogQuits, ExitStoresTheBoxFirstAndThenQuits)
{
    EXPECT_EQ(exitWith(true), storedTrue);
    EXPECT_TRUE(settings->skipExitDialog());
    reloadSettings();
    EXPECT_TRUE(settings->skipExitDialog()) << "loaded again from the store";

    EXPECT_EQ(exitWith(false), storedFalse) << "an unticked box is stored too";
    reloadSettings();
    EXPECT_FALSE(settings->skipExitDialog());
}

class ExitDialogStays : public ExitDialogTest
{
};

// Cancel, Escape and Return neither store nor quit; the dialog has no close cross.
TEST_F(ExitDialogStays, CancelEscapeAndReturnLeaveTheSettingAlone)
{
    ASSERT_FALSE(settings->skipExitDialog()) << "the store is open, and holds no answer yet";
    struct Case
    {
        char const* name;
        std::function<void(ExitDialog&)> answer;
        bool closes;
    } const cases[] = {
        {"Cancel", [](ExitDialog& d) { click(buttonWithText(d, QStringLiteral("Cancel"))); }, true},
        {"Escape", [](ExitDialog& d) { press(&d, Qt::Key_Escape); }, true},
        {"Return on the button that has the focus at first",
         [](ExitDialog& d) {
             EXPECT_EQ(QApplication::focusWidget(), buttonWithText(d, QStringLiteral("Cancel")));
             press(&d, Qt::Key_Return);
         },
         true},
        {"Return with no button focused",
         [](ExitDialog& d) {
             d.setFocus();
             press(&d, Qt::Key_Return);
         },
         false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ExitDialog dialog(settings.get(), application.get());
        EXPECT_EQ(dialog.findChildren<ui::controls::FlatButton*>().size(), 2) << "Exit and Cancel, no cross";
        EXPECT_EQ(textlessButton(dialog), nullptr);
        bool closed = false;
        int const result = runModal<ExitDialog>(
            dialog,
            [&](ExitDialog& d) {
                d.findChild<ui::controls::CheckBox*>()->setChecked(true);
                c.answer(d);
            },
            &closed);
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(storedSkip(), QString()) << "nothing stored";
        EXPECT_FALSE(settings->skipExitDialog());
    }
}

} // namespace exit_dialog_test
