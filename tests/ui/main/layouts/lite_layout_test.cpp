#include "core/core/core.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/video.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/lite_layout_fixture.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/settings/view_id.h"

#include "ui/video/lite_bottom_bar.h"
#include "ui/video/video_panel.h"
#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layouts_fixture::LiteLayout;

// The minimum is what must stay in sight whichever way the smaller-minimum setting stands, a live view 120 points
// high among it; the setting picks the size a first start opens at, 710 points wide over a 413 high live view or
// 555 (as far as the minimum allows) over 290, as it changes, both ways.
TEST_F(LiteLayout, TheSmallerMinimumSettingPicksTheStartSize)
{
    struct Case
    {
        bool smaller;
        int width;
        int liveHeight;
    };
    int const least = content->minimumSizeHint().width();
    for (Case const& step : {Case{false, 710, 413}, Case{true, 555, 290}, Case{false, 710, 413}}) {
        SCOPED_TRACE(step.smaller);
        interfaceSettings()->setEnableSmallerMinimumWindowSize(step.smaller);
        settle();
        EXPECT_EQ(content->liveRendererWidget()->minimumHeight(), 120);
        EXPECT_EQ(content->scenesPanel()->minimumHeight(), 95);
        EXPECT_EQ(content->minimumSizeHint().width(), least);
        EXPECT_EQ(content->startSize(),
                  QSize(std::max(step.width, least), content->minimumSizeHint().height() + step.liveHeight - 120));
        content->resize(300, content->height());
        settle();
        EXPECT_EQ(content->width(), least);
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
    EXPECT_TRUE(content->editor()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isVisible());
    EXPECT_FALSE(content->liveRendererWidget()->isEnabled());

    core()->engine()->settings()->video()->setLiveRendererMode(core::video::LiveRendererMode::OpenGL);
    settle();
    EXPECT_FALSE(content->editor()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isEnabled());

    collection()->editBoxWithID(collection()->liveBoxID());
    settle();
    EXPECT_FALSE(content->editor()->isVisible());
    EXPECT_TRUE(content->liveRendererWidget()->isEnabled());
}

// The bottom bar's scenes-panel button turns the stored choice over; the panel and the button follow the choice.
TEST_F(LiteLayout, TheBottomBarTogglesTheScenesPanel)
{
    auto* const bar = qobject_cast<ui::video::LiteBottomBar*>(content->bottomBar());
    ASSERT_NE(bar, nullptr);
    auto* const panels = interfaceSettings()->mainWidgetSettings();
    ASSERT_TRUE(panels->scenePanelShown());
    for (bool const shown : {false, true}) {
        emit bar->changeScenePanelVisibility();
        settle();
        EXPECT_EQ(panels->scenePanelShown(), shown);
        EXPECT_EQ(content->scenesPanel()->isVisible(), shown);
    }
}

// The lite layout has the top and bottom bars around the live cell, and none of the regular layout's parts.
TEST_F(LiteLayout, HasItsOwnPartsOnly)
{
    EXPECT_EQ(content->contentLayout(), ui::main::ContentLayout::lite);
    for (QWidget* const part : {content->topBar(), content->bottomBar(), content->liveRendererWidget(),
                                content->editor(), content->scenesPanel()})
        EXPECT_NE(part, nullptr);
    EXPECT_EQ(content->leftPanel(), nullptr);
    EXPECT_EQ(content->tabSelector(), nullptr);
    EXPECT_EQ(content->topToolBar(), nullptr);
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
