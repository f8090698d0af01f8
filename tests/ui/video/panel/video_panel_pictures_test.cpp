// Pictures of the video panel, its menus and the lite bottom bar in both themes, for the scale the entry's font
// DPI gives (the entry at 144 DPI: 200 %).

#include "tests/support/test_main.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/video/lite_bottom_bar.h"
#include "tests/support/ui_services.h"

VZ_USE_TEST_MAIN(interface_application);

namespace video_panel_pictures_test {

using namespace video_panel_fixture;

class VideoPanelPictures : public VideoPanelTest
{
protected:
    // Multiplies before dividing, so the integer division loses less: 144 * 100 / 72 gives "_200",
    // and 100 DPI gives "_138". The suffix keeps pictures of different scales apart.
    static QString scale() { return QStringLiteral("_%1").arg(qEnvironmentVariable("QT_FONT_DPI").toInt() * 100 / 72); }
};

TEST_F(VideoPanelPictures, ThePanelItsMenusAndTheBottomBar)
{
    auto* const themes = application->themeManager();
    for (QString const theme : {QStringLiteral("night"), QStringLiteral("day")}) {
        // Loaded before showPanel, which takes the panel's colour from the theme that is current
        // at that moment.
        themes->load(QStringLiteral(":/themes/standard-%1.json").arg(theme));
        QTest::qWait(100);
        showPanel();
        // The cast cuts the fraction off: 144 DPI gives 60, 100 DPI gives 41.
        EXPECT_EQ(streamButton()->height(), int(30 * qEnvironmentVariable("QT_FONT_DPI").toInt() / 72.0))
            << "the panel follows the scale";
        test_support::keepWidgetPicture(*panel, QStringLiteral("video_panel_%1%2").arg(theme, scale()));
        openStreamMenu(dismiss, QStringLiteral("stream_menu_idle_%1%2").arg(theme, scale()));
        openMenu(foldersButton(), 1, dismiss, QStringLiteral("video_panel_folders_menu_%1%2").arg(theme, scale()));
        // The panel goes before the host it was built on, as in TearDown. A parent widget deletes
        // its children, so the other order would leave the panel's pointer dangling.
        panel.reset();
        host.reset();

        QWidget bottomHost;
        // Declared after its host, so it is destroyed first when the loop's pass ends.
        ui::video::LiteBottomBar bar(core(), test_support::uiServices().hiddenFeatures, &bottomHost);
        // At 144 DPI the bar is 92 high and 552 wide.
        int const height = int(46 * qEnvironmentVariable("QT_FONT_DPI").toInt() / 72.0);
        bottomHost.setGeometry(200, 400, height * 6, height);
        bar.setGeometry(0, 0, height * 6, height);
        bar.setVisibilityScenePanel(true);
        bottomHost.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bottomHost));
        QTest::qWait(300);
        test_support::keepWidgetPicture(bar, QStringLiteral("lite_bottom_bar_%1%2").arg(theme, scale()));
    }
    themes->load(QStringLiteral(":/themes/standard-night.json"));
}

} // namespace video_panel_pictures_test
