#include "core/core/core.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/live_renderer_mode.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/lite_layout_fixture.h"
#include "ui/video/lite_bottom_bar.h"
#include "ui/video/video_panel.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layouts_fixture::LiteLayout;

// The smaller minimum lets the window shrink to 555 points wide over a 290 high picture; without it 710 over 413.
// The setting applies as it changes, both ways.
TEST_F(LiteLayout, MinimumSizeFollowsTheSmallerMinimumSetting)
{
    struct Case
    {
        bool smaller;
        int width;
        int liveHeight;
    };
    for (Case const& step : {Case{false, 710, 413}, Case{true, 555, 290}, Case{false, 710, 413}}) {
        SCOPED_TRACE(step.smaller);
        ui::settings::uiSettings()->setEnableSmallerMinimumWindowSize(step.smaller);
        settle();
        EXPECT_EQ(content->minimumWidth(), step.width);
        EXPECT_EQ(content->liveRendererWidget()->minimumHeight(), step.liveHeight);
        EXPECT_EQ(content->scenesPanel()->minimumHeight(), 95);
        content->resize(300, content->height());
        settle();
        EXPECT_EQ(content->width(), step.width);
    }
    EXPECT_EQ(content->topBar()->height(), 46);
    EXPECT_EQ(content->bottomBar()->height(), 46);
}

// With the usual build the bottom row holds the bar at its left and the video panel at its right end.
TEST_F(LiteLayout, TheBottomRowHoldsTheBarAndTheVideoPanel)
{
    QWidget* const panel = content->videoPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->y(), content->bottomBar()->y());
    EXPECT_EQ(panel->x() + panel->width(), content->width());
    EXPECT_EQ(content->bottomBar()->x(), 0);

    auto* const videoPanel = qobject_cast<ui::video::VideoPanel*>(panel);
    ASSERT_NE(videoPanel, nullptr);
    layouts_fixture::expectSnapshotStartedBy([&] { emit videoPanel->snapshotButtonClicked(); });
}

// Another scene being edited shows the edit box over the live preview, which stays visible but disabled; a new
// preview after a renderer switch comes with the edit box hidden again.
TEST_F(LiteLayout, EditingAnotherSceneShowsTheEditBoxOverADisabledPreview)
{
    core::video::box::IBox* const second = secondScene();
    ASSERT_NE(second, nullptr);
    collection()->editBoxWithID(second->id());
    settle();
    EXPECT_TRUE(content->editBox()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isVisible());
    EXPECT_FALSE(content->liveRendererWidget()->isEnabled());

    core()->settings()->video()->setLiveRendererMode(core::video::LiveRendererMode::OpenGL);
    settle();
    EXPECT_FALSE(content->editBox()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isEnabled());

    collection()->editBoxWithID(collection()->liveBoxID());
    settle();
    EXPECT_FALSE(content->editBox()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isEnabled());
}

// The bottom bar's scenes-panel button turns the stored choice over; the panel and the button follow the choice.
TEST_F(LiteLayout, TheBottomBarTogglesTheScenesPanel)
{
    auto* const bar = qobject_cast<ui::video::LiteBottomBar*>(content->bottomBar());
    ASSERT_NE(bar, nullptr);
    auto* const panels = ui::settings::uiSettings()->mainWidgetSettings();
    ASSERT_TRUE(panels->scenePanelShown());
    for (bool const shown : {false, true}) {
        emit bar->changeScenePanelVisibility();
        settle();
        EXPECT_EQ(panels->scenePanelShown(), shown);
        EXPECT_EQ(content->scenesPanel()->isVisible(), shown);
    }
}

// The lite layout has no settings page: asking for one changes nothing.
TEST_F(LiteLayout, IgnoresSettingsPageRequests)
{
    QSize const size = content->size();
    content->openSettingsPage(ui::settings::ViewId::audio);
    settle();
    EXPECT_EQ(content->size(), size);
    EXPECT_TRUE(content->isVisible());
}

} // namespace
