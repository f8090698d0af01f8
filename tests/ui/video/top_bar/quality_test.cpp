#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"
#include "ui/controls/tabs/combo_tab_button.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using top_bar_fixture::TopBarTest;

// The quality item at the right end of the bar, its readout and its menu by the keyboard.
class TopBarQuality : public TopBarTest
{
protected:
    ui::controls::tabs::ComboTabButtonText* item() const
    {
        return bar->findChild<ui::controls::tabs::ComboTabButtonText*>();
    }
};

TEST_F(TopBarQuality, TheItemStandsRightOfTheTabsAndChoosesTheFrameRateByKeys)
{
    auto* const quality = item();
    ASSERT_NE(quality, nullptr);
    EXPECT_GT(quality->x(), tabs->geometry().right());
    core::settings::Video* const video = core::settings::globalSettings()->video();
    video->setFps(30);
    settle();
    QList<std::uint8_t> const rates = video->allowedFPSList();
    int const sixty = rates.indexOf(60);
    ASSERT_GE(sixty, 0);

    // "FPS" is the first entry; Right opens its list on its first rate, and 60 is the last.
    QStringList keys{QStringLiteral("Down"), QStringLiteral("Right")};
    for (int i = 0; i < sixty; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    EXPECT_TRUE(
        top_bar_fixture::whileMenuOpen([&](QWidget*) { EXPECT_TRUE(top_bar_fixture::pressKeys(keys)); }, quality));
    settle();
    EXPECT_EQ(video->fps(), 60);
}

} // namespace
