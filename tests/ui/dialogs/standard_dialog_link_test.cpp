/*
 * Clicks the link in a dialog's message twice, once with external links on and once with them off,
 * and checks that the click reaches just one side. A fake browser made anew for each pass lists
 * the opened addresses, and a signal spy counts linkActivated. Both are in place before the modal
 * run, because the click happens inside it.
 */
#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/standard_dialog.h"

#include <QLabel>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

// On an X display of its own: the offscreen platform opens no addresses at all.
namespace standard_dialog_link_test {

using namespace dialog_kit;
using ui::dialogs::StandardDialog;

class StandardDialogLinks : public DialogKitTest
{
};

// A click on the message's link opens the browser, or, with external links off, reaches linkActivated instead.
TEST_F(StandardDialogLinks, AClickedLinkOpensTheBrowserUnlessTheCallerTakesIt)
{
    QString const address = QStringLiteral("https://help.example.org/cameras");
    for (bool external : {true, false}) {
        SCOPED_TRACE(external ? "browser" : "caller");
        test_support::FakeBrowser const browser;
        StandardDialog dialog(QStringLiteral("dialogs/warning"));
        dialog.setMessage(QStringLiteral("<a href=\"%1\">Read the whole guide to the cameras</a>").arg(address));
        if (!external)
            dialog.setOpenExternalLinks(false);
        QSignalSpy links(&dialog, &StandardDialog::linkActivated);
        runModal<StandardDialog>(dialog, [](StandardDialog& d) {
            // The click goes to the centre of the label, so the link text makes up the whole
            // message.
            for (QLabel* label : d.findChildren<QLabel*>())
                if (label->isVisible())
                    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
            QApplication::processEvents();
            d.reject();
        });
        if (external) {
            EXPECT_TRUE(waitFor([&] { return !browser.opened().isEmpty(); }));
            EXPECT_EQ(browser.opened(), QStringList{address});
            EXPECT_EQ(links.count(), 0);
        } else {
            ASSERT_EQ(links.count(), 1);
            EXPECT_EQ(links[0][0].toString(), address);
            // An address could still be opened a moment after the click, so the list is read only
            // after 300 ms.
            QTest::qWait(300);
            EXPECT_TRUE(browser.opened().isEmpty()) << "the browser stays closed";
        }
    }
}

} // namespace standard_dialog_link_test
