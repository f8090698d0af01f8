#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/youtube/youtube_fixture.h"

#include "libcore/misc/urls.h"
#include "ui/controls/flat_button.h"

VZ_USE_TEST_MAIN(interface_application);

namespace youtube_test {

// On a real display, where the desktop's opener is asked for the page.
using YoutubeHelpLink = YoutubeDialogBase;

TEST_F(YoutubeHelpLink, OpensTheWebVideoHelpPageInTheBrowser)
{
    // Declared before the dialog, so it is destroyed after it and can record during the whole
    // modal run.
    test_support::FakeBrowser const browser;
    Dialog dialog;
    runModal<Dialog>(dialog, [&](Dialog& shown) {
        ui::controls::FlatButton* const help = buttonWithText(shown, QStringLiteral("Help"));
        ASSERT_NE(help, nullptr);
        test_support::pointerClick(help);
        EXPECT_TRUE(waitFor([&] { return !browser.opened().isEmpty(); }));
        EXPECT_EQ(browser.opened(), QStringList{core::misc::urls::youtubeHelpPage()});
        EXPECT_TRUE(shown.isVisible()) << "the link leaves the dialog open";
        shown.reject();
    });
}

} // namespace youtube_test
