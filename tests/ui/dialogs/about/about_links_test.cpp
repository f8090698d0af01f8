/*
 * Opens the about and after-update dialogs, clicks their links and compares the addresses that
 * reach a recording browser with the expected ones. Each test hands its clicks to whileWaiting
 * first and then makes the blocking call that shows the dialog; the clicks end with reject(),
 * which lets that call return. The about dialog learns of the newer version from a local
 * VersionServer, so the update host and the site are set before it is shown.
 */
#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/after_update_dialog.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <iterator>

VZ_USE_TEST_MAIN(interface_application);

namespace about_links_test {

using namespace about_test;
using namespace dialog_test;
using ui::dialogs::about::Dialog;

// Qt hands addresses to the desktop's opener only on a real display; the opener here is the fake browser.
class AboutLinksX11 : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(800, 600);
        timeouts.emplace();
        engine.emplace(*application);
    }

    void TearDown() override
    {
        // The reverse of SetUp: the engine's destructor still calls the application to take its
        // facades back, and the end of the timeouts then waits for request workers, both before
        // the base fixture is torn down.
        engine.reset();
        timeouts.reset();
        DialogTest::TearDown();
    }

    // showAboutDialog makes its dialog itself, so the test finds it among all widgets of the
    // program; an empty list later shows that it was deleted.
    static QList<Dialog*> aboutDialogs()
    {
        QList<Dialog*> dialogs;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const dialog = qobject_cast<Dialog*>(widget))
                dialogs.append(dialog);
        return dialogs;
    }

    std::optional<ShortRequestTimeouts> timeouts;
    std::optional<DialogEngine> engine;
    FakeBrowser browser;
};

// The newer version's button opens the download page tagged as opened from here; the links open their pages.
TEST_F(AboutLinksX11, TheAboutButtonsOpenTheirPagesInTheBrowser)
{
    VersionServer server(200, R"({"version":"99.0"})");
    core::settings::globalSettings()->general()->setUpdateHost(server.host());
    core::settings::globalSettings()->general()->setSite(core::settings::General::Site::WebSite,
                                                         QStringLiteral("https://www.example.org"));
    struct Click
    {
        char const* button;
        char const* opens;
    } const clicks[] = {
        {"New version: 99.0", "utm_term=download_about"},
        {"Terms of Service", "https://www.example.org/tos"},
        {"Privacy Policy", "https://www.example.org/privacy_policy"},
        {"vezmora.com", "https://www.example.org"},
        {"Submit Feedback", "https://www.example.org/feedback/"},
    };
    QStringList opened;
    whileWaiting([&] {
        ASSERT_TRUE(eventually([] { return aboutDialogs().size() == 1 && aboutDialogs()[0]->isVisible(); }));
        Dialog* const dialog = aboutDialogs()[0];
        ASSERT_TRUE(eventually([&] { return buttonWithText(*dialog, QStringLiteral("New version: 99.0")); }));
        // Each click waits for its own address before the next is made, so opened[i] belongs to
        // clicks[i]: the third click, i = 2, waits until 3 addresses are noted.
        for (int i = 0; i < int(std::size(clicks)); ++i) {
            auto* const button = buttonWithText(*dialog, QString::fromLatin1(clicks[i].button));
            ASSERT_NE(button, nullptr) << clicks[i].button;
            click(button);
            ASSERT_TRUE(browser.waitForOpened(i + 1)) << clicks[i].button;
        }
        opened = browser.opened();
        dialog->reject();
    });
    ui::dialogs::about::showAboutDialog(application->core());
    // A failed ASSERT in the steps above leaves only the lambda and keeps opened empty; this check
    // then ends the test before opened[0] is read.
    ASSERT_EQ(opened.size(), int(std::size(clicks)));
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://download.vezmora.com"))) << opened[0].toStdString();
    for (int i = 0; i < int(std::size(clicks)); ++i)
        EXPECT_TRUE(opened[i].contains(QString::fromLatin1(clicks[i].opens))) << opened[i].toStdString();
    EXPECT_TRUE(aboutDialogs().isEmpty()) << "the dialog is deleted once closed";
}

TEST_F(AboutLinksX11, TheAfterUpdateLinkOpensThePageOfAllChanges)
{
    ui::dialogs::AfterUpdateDialog dialog(QByteArray(R"({"features":["A new clock"]})"));
    whileWaiting([&] {
        ASSERT_TRUE(eventually([&] { return dialog.isVisible(); }));
        auto* const link = buttonWithText(dialog, QStringLiteral("See previous changes"));
        ASSERT_NE(link, nullptr);
        click(link);
        // EXPECT rather than ASSERT, so that a failure still reaches reject() and the modal call
        // below can return.
        EXPECT_TRUE(browser.waitForOpened(1));
        EXPECT_TRUE(dialog.isVisible()) << "the link leaves the dialog open";
        dialog.reject();
    });
    dialog.showDialog(-1);
    ASSERT_EQ(browser.opened().size(), 1);
    EXPECT_TRUE(browser.opened()[0].startsWith(QStringLiteral("https://download.vezmora.com/win_changes")))
        << browser.opened()[0].toStdString();
}

} // namespace about_links_test
