// The source properties of a layer showing the whole X screen: the preview shows what is on the screen, a window of
// a known colour beside the dialog.

#include "libcore/video/source/info/full_screen_info.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/source_properties/source_properties_fixture.h"

#include <QPalette>

VZ_USE_TEST_MAIN(interface_application);

namespace source_properties_test {

class SourcePropertiesScreen : public SourcePropertiesTest
{
};

TEST_F(SourcePropertiesScreen, AScreenSourceShowsTheWindowOnTheScreen)
{
    QColor const colour(200, 40, 160);
    QWidget painted;
    painted.setAutoFillBackground(true);
    QPalette palette = painted.palette();
    palette.setColor(QPalette::Window, colour);
    painted.setPalette(palette);
    painted.setGeometry(0, 0, 600, 500);
    painted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&painted));

    core::video::player::Player& player = *layer->player();
    auto const screen = QSharedPointer<info::FullScreenInfo>::create();
    ASSERT_TRUE(test_support::showSource(
        player, screen, [&] { return player.currentSource() && player.currentSource()->info() == screen; }, 50));
    open(layerId, QSizeF());
    dialog->move(620, 0);
    ASSERT_NE(preview(), nullptr);

    // Part of the preview shows the window's colour once the screen has been captured.
    auto const share = [&] {
        QImage const shown = preview()->grab().toImage();
        int near = 0;
        for (int y = 0; y < shown.height(); y += 2)
            for (int x = 0; x < shown.width(); x += 2)
                near += nearColour(shown.pixelColor(x, y), colour, 12) ? 1 : 0;
        return double(near) / double((shown.width() / 2) * (shown.height() / 2));
    };
    bool const seen = dialog_test::waitFor([&] { return share() > 0.05; });
    test_support::keepPicture(preview()->grab().toImage(), QStringLiteral("source_properties_screen"));
    EXPECT_TRUE(seen) << "the window's colour covers " << share() * 100 << " % of the preview";
}

} // namespace source_properties_test
