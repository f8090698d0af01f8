/*
 * Starts a test engine, shows the bar in a 300 by 46 host window, and checks the count and place
 * of its tab buttons before keeping a picture; the engine stops last.
 */
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/video/lite_bottom_bar.h"
#include "tests/support/ui_services.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace lite_bottom_bar_no_microphones_test {

// A build without microphones: the bar holds the scenes-panel button alone.
TEST(LiteBottomBarWithoutMicrophones, HoldsOnlyTheScenePanelButton)
{
    test_support::InterfaceEngine engine;
    engine.startInterface();
    {
        // Declared after its parent, the bar is destroyed first, so the host never deletes a stack
        // object; the block ends both before the engine stops.
        QWidget host;
        host.setGeometry(100, 100, 300, 46);
        ui::video::LiteBottomBar bar(engine.core(), test_support::uiServices().hiddenFeatures, &host);
        bar.setGeometry(0, 0, 300, 46);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QTest::qWait(100);
        auto const buttons = bar.findChildren<ui::controls::tabs::ComboTabButtonIcon*>();
        // Fatal on a mismatch, because first() below needs a non-empty list.
        ASSERT_EQ(buttons.size(), 1);
        EXPECT_EQ(buttons.first()->geometry(), QRect(0, 0, 56, 46));
        test_support::keepWidgetPicture(bar, QStringLiteral("lite_bottom_bar_without_microphones"));
    }
    engine.stopInterface();
}

} // namespace lite_bottom_bar_no_microphones_test
