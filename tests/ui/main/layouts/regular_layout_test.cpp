#include "core/core/core.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/live_renderer_mode.h"
#include "libcore/settings/video.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/stacked_widget.h"
#include "ui/controls/tabs/tab_label.h"
#include "ui/controls/widget_splitter.h"
#include "ui/main/content_widget.h"
#include "ui/main/empty_video_preset.h"
#include "ui/main/left_panel.h"
#include "ui/main/scenes_widget.h"
#include "ui/main/settings_widget.h"
#include "ui/main/tab_selector.h"
#include "ui/main/top_tool_bar.h"
#include "ui/services.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/objects_widget_settings.h"
#include "ui/settings/page.h"
#include "ui/settings/tab_bar.h"
#include "ui/settings/view_id.h"
#include "ui/tools/audio/audio_sources.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/mouse_area.h"
#include "ui/video/video_panel.h"

#include <QPointer>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layouts_fixture::LayoutsTest;
using ui::main::ContentLayout;
using ui::main::ContentWidget;
using ui::main::TabId;

class RegularLayout : public LayoutsTest
{
protected:
    void SetUp() override
    {
        LayoutsTest::SetUp();
        content = std::make_unique<ContentWidget>(ContentLayout::regular, core(), services(), nullptr);
        content->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
        settle();
    }

    void TearDown() override
    {
        content.reset();
        LayoutsTest::TearDown();
    }

    // Lets what the step started run, then waits until every page switch under the content has ended: a stack
    // that switches with a transition shows its new page only once the transition is over.
    void settleSwitches()
    {
        settle();
        EXPECT_TRUE(test_support::eventuallyRunningEvents(
            [&] {
                for (auto* const stack : content->findChildren<ui::controls::StackedWidget*>()) {
                    QWidget* const page = stack->currentWidget();
                    if (stack->isVisible() && page && !page->isVisible())
                        return false;
                }
                return true;
            },
            5000))
            << "a page switch never ended";
        settle();
    }

    bool editorShown() const { return content->editor()->isVisible() && !content->liveRendererWidget()->isVisible(); }

    std::unique_ptr<ContentWidget> content;
};

// At 72 DPI a design point is a pixel. The content has no fixed minimum of its own: it shrinks to what must stay in
// sight, which leaves room for the header rows on a 1920 x 1080 screen at 200 % (720 x 405 points), and it opens
// at the 1067 x 600 it was designed at. The left column is 300 wide with the 46 high tab selector on top, and the
// live view starts one point right of it.
TEST_F(RegularLayout, ShrinksToWhatMustStayInSightAndKeepsItsColumnWidths)
{
    EXPECT_EQ(content->startSize(), QSize(1067, 600));
    content->resize(400, 200);
    settle();
    EXPECT_EQ(content->size(), content->minimumSizeHint());
    EXPECT_LE(content->width(), 720);
    EXPECT_LE(content->height(), 330);

    EXPECT_EQ(content->tabSelector()->size(), QSize(300, 46));
    EXPECT_EQ(content->leftPanel()->width(), 300);
    EXPECT_EQ(content->leftPanel()->y(), 47);
    EXPECT_EQ(content->topToolBar()->height(), 46);
    EXPECT_EQ(content->topToolBar()->x(), 301);
    EXPECT_EQ(content->liveRendererWidget()->minimumHeight(), 150);
    EXPECT_EQ(content->editor()->minimumHeight(), 150);
    EXPECT_EQ(content->scenesPanel()->minimumHeight(), 106);
    EXPECT_GE(content->liveRendererWidget()->mapTo(content.get(), QPoint()).x(), 301);
}

// Editing another scene than the live one swaps the live preview for the box editor and brings the Scenes tab
// forward; ending the edit swaps back. A switch to the OpenGL preview rebuilds the pair and keeps the editor up.
TEST_F(RegularLayout, EditingAnotherSceneShowsTheEditorAndTheScenesTab)
{
    content->tabSelector()->selectTab(TabId::Templates);
    settleSwitches();
    ASSERT_EQ(content->leftPanel()->selectedTabId(), TabId::Templates);
    ASSERT_FALSE(editorShown());

    core::video::box::IBox* const second = secondScene();
    ASSERT_NE(second, nullptr);
    collection()->editBoxWithID(second->id());
    settleSwitches();
    EXPECT_TRUE(editorShown());
    EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Scenes);
    EXPECT_EQ(content->tabSelector()->selectedTabId(), TabId::Scenes);

    QPointer<QWidget> const before = content->liveRendererWidget();
    core()->engine()->settings()->video()->setLiveRendererMode(core::video::LiveRendererMode::OpenGL);
    settle();
    ASSERT_NE(content->liveRendererWidget(), nullptr);
    EXPECT_TRUE(before.isNull()) << "the old preview is deleted";
    EXPECT_NE(dynamic_cast<ui::video::LiveGLRenderer*>(content->liveRendererWidget()), nullptr);
    EXPECT_TRUE(editorShown());

    collection()->editBoxWithID(collection()->liveBoxID());
    settle();
    EXPECT_FALSE(editorShown());
    EXPECT_TRUE(content->liveRendererWidget()->isVisible());
}

// Hiding the scenes panel leaves the window its size and gives the live view the room.
TEST_F(RegularLayout, HidingTheScenesPanelGivesTheLiveViewItsRoom)
{
    content->resize(1200, 800);
    settle();
    QSize const window = content->size();
    int const liveHeight = content->liveRendererWidget()->height();
    ASSERT_TRUE(content->scenesPanel()->isVisible());

    interfaceSettings()->mainWidgetSettings()->setScenePanelShown(false);
    settle();
    EXPECT_FALSE(content->scenesPanel()->isVisible());
    EXPECT_EQ(content->size(), window);
    EXPECT_GT(content->liveRendererWidget()->height(), liveHeight);

    interfaceSettings()->mainWidgetSettings()->setScenePanelShown(true);
    settle();
    EXPECT_TRUE(content->scenesPanel()->isVisible());
    EXPECT_EQ(content->liveRendererWidget()->height(), liveHeight);
}

// The tab selector and the left panel follow each other, and a settings page asked for opens the Settings tab at
// that view, also when another view was shown before.
// The regular layout has the left column and the tool bar around the live cell, and none of the lite layout's bars.
TEST_F(RegularLayout, HasItsOwnPartsOnly)
{
    EXPECT_EQ(content->contentLayout(), ContentLayout::regular);
    for (QWidget* const part :
         {static_cast<QWidget*>(content->leftPanel()), static_cast<QWidget*>(content->tabSelector()),
          static_cast<QWidget*>(content->topToolBar()), content->liveRendererWidget(), content->editor(),
          content->scenesPanel()})
        EXPECT_NE(part, nullptr);
    EXPECT_EQ(content->topBar(), nullptr);
    EXPECT_EQ(content->bottomBar(), nullptr);
    EXPECT_EQ(content->videoPanel(), nullptr);
}

TEST_F(RegularLayout, TabsStayInStepAndSettingsOpenAtTheView)
{
    for (TabId const tab : {TabId::Templates, TabId::Settings, TabId::Scenes}) {
        content->tabSelector()->selectTab(tab);
        settleSwitches();
        EXPECT_EQ(content->leftPanel()->selectedTabId(), tab) << int(tab);
    }

    content->openSettingsPage(ui::settings::ViewId::account);
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->settingsWidget()->requestedView(), ui::settings::ViewId::account);
    content->leftPanel()->selectTab(TabId::Templates);
    settleSwitches();
    EXPECT_EQ(content->tabSelector()->selectedTabId(), TabId::Templates);

    content->openSettingsPage(ui::settings::ViewId::audio);
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Settings);
    EXPECT_EQ(content->tabSelector()->selectedTabId(), TabId::Settings);
    EXPECT_EQ(content->leftPanel()->settingsWidget()->requestedView(), ui::settings::ViewId::audio);

    // An id that names no view (a gap of the numbering) shows the settings' selector, not an empty area.
    content->openSettingsPage(ui::settings::ViewId(2));
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->settingsWidget()->currentView(), ui::settings::ViewId::none);
    auto* const selector = content->leftPanel()->settingsWidget()->page()->tabBar()->selector();
    EXPECT_TRUE(selector->isVisible());
}

// Editing a layer while another tab is up brings the Scenes tab back with the properties panel on it; leaving
// the tab ends editing, which brings the scenes back.
TEST_F(RegularLayout, EditModeShowsThePropertiesOnTheScenesTab)
{
    content->tabSelector()->selectTab(TabId::Templates);
    settleSwitches();
    core::video::ObjectController* const controller = collection()->objectController();
    controller->setMode(core::video::ObjectController::ObjectEditing);
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Scenes);
    EXPECT_EQ(content->tabSelector()->selectedTabId(), TabId::Scenes);
    EXPECT_EQ(content->leftPanel()->scenesWidget()->currentPage(), 2);

    content->tabSelector()->selectTab(TabId::Settings);
    settleSwitches();
    EXPECT_EQ(controller->mode(), core::video::ObjectController::NoObjectEditing);
    EXPECT_EQ(content->leftPanel()->scenesWidget()->currentPage(), 1);
}

// A layer picked with the pointer in the live view puts its panels in place of the scenes; the way back is the
// Escape key, wherever the keyboard is, or the Scenes tab clicked again. Leaving through another tab also works.
TEST_F(RegularLayout, EscapeAndTheScenesTabLeaveTheLayersPanels)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    auto layers = live->layers();
    auto const layer = layers.isEmpty() ? live->createLayer() : layers.front();
    ASSERT_TRUE(layer);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    layer->player()->playlist()->pushSource(
        QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(20, 90, 40)));
    layer->player()->play();
    // The scenes are stored in the home the suite's tests share: the next test finds the layer empty again.
    struct Emptied
    {
        QSharedPointer<core::video::layer::ILayer> layer;
        ~Emptied()
        {
            layer->player()->playlist()->clear();
            settle();
        }
    } const emptied{layer};
    settle(100);
    core::video::ObjectController* const controller = collection()->objectController();
    ui::main::ScenesWidget* const scenes = content->leftPanel()->scenesWidget();

    auto pickTheLayer = [&] {
        auto* const area = content->liveRendererWidget()->findChild<ui::video::MouseArea*>();
        ASSERT_NE(area, nullptr);
        test_support::pointerClick(area, Qt::LeftButton, Qt::NoModifier, area->rect().center());
        settleSwitches();
        ASSERT_EQ(controller->mode(), core::video::ObjectController::ObjectEditing);
        ASSERT_EQ(scenes->currentPage(), 2) << "the layer's panels are shown";
    };

    struct Way
    {
        char const* name;
        std::function<void()> leave;
    };
    Way const ways[] = {
        {"Escape in the live view, which has the keyboard after the click",
         [&] {
             QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : content.get(), Qt::Key_Escape);
         }},
        {"Escape with the keyboard on the tab row",
         [&] {
             content->tabSelector()->setFocus(Qt::OtherFocusReason);
             QTest::keyClick(content->tabSelector(), Qt::Key_Escape);
         }},
        {"the Scenes tab clicked again",
         [&] {
             auto* const tabs = content->tabSelector()->findChild<ui::controls::tabs::TabLabelBar*>();
             ASSERT_NE(tabs, nullptr);
             test_support::pointerClick(tabs->findTabById(int(TabId::Scenes)));
         }},
        {"the Templates tab, then Scenes",
         [&] {
             content->tabSelector()->selectTab(TabId::Templates);
             settleSwitches();
             content->tabSelector()->selectTab(TabId::Scenes);
         }},
    };
    content->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(content.get()));
    for (Way const& way : ways) {
        SCOPED_TRACE(way.name);
        pickTheLayer();
        if (HasFatalFailure())
            return;
        way.leave();
        settleSwitches();
        EXPECT_EQ(controller->mode(), core::video::ObjectController::NoObjectEditing);
        EXPECT_EQ(scenes->currentPage(), 1) << "the scene is shown again";
        EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Scenes);
        EXPECT_TRUE(scenes->sceneWidget() && scenes->sceneWidget()->isVisible());
    }

    // With the scenes up, Escape belongs to the window again: it changes nothing here.
    QTest::keyClick(content.get(), Qt::Key_Escape);
    settleSwitches();
    EXPECT_EQ(scenes->currentPage(), 1);
}

// The top tool bar's snapshot button asks the live preview for a snapshot.
TEST_F(RegularLayout, TheSnapshotButtonReachesTheLivePreview)
{
    auto* const panel = qobject_cast<ui::video::VideoPanel*>(content->topToolBar()->videoPanel());
    ASSERT_NE(panel, nullptr);
    layouts_fixture::expectSnapshotStartedBy([&] { emit panel->snapshotButtonClicked(); });
    EXPECT_EQ(panel->mapTo(content->topToolBar(), QPoint()).x() + panel->width(), content->topToolBar()->width())
        << "the video panel sits at the bar's right end";
}

// The scenes page's requests lead to the other pages: the prompt's "Quickstart Template" to Templates, the audio
// sources' settings link to the audio view of Settings.
TEST_F(RegularLayout, TheScenesPageLeadsToTemplatesAndAudioSettings)
{
    auto* const prompt = qobject_cast<ui::main::EmptyVideoPreset*>(content->leftPanel()->scenesWidget()->sceneWidget());
    ASSERT_NE(prompt, nullptr) << "the first scene has no source";
    EXPECT_EQ(prompt->templateButton()->text(), QStringLiteral("Quickstart Template"));
    test_support::pointerClick(prompt->templateButton());
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Templates);
    EXPECT_EQ(content->tabSelector()->selectedTabId(), TabId::Templates);

    content->leftPanel()->selectTab(TabId::Scenes);
    settleSwitches();
    auto* const audio = content->leftPanel()->scenesWidget()->findChild<ui::tools::audio::AudioSources*>();
    ASSERT_NE(audio, nullptr);
    emit audio->settingsButton()->clicked({});
    settleSwitches();
    EXPECT_EQ(content->leftPanel()->selectedTabId(), TabId::Settings);
    EXPECT_EQ(content->leftPanel()->settingsWidget()->requestedView(), ui::settings::ViewId::audio);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        settleSwitches();
        return content->leftPanel()->settingsWidget()->currentView() == ui::settings::ViewId::audio;
    })) << "the Audio view slid in";
}

// The audio sources keep their minimum while the layer list takes the rest of the page, also as the content grows.
// Dragging the scenes page's splitter stores its state; the next scenes page comes up with the same split.
TEST_F(RegularLayout, TheScenesPageKeepsItsSplit)
{
    content->resize(1067, 600);
    settle();
    auto* const splitter = content->leftPanel()->scenesWidget()->findChild<ui::controls::WidgetSplitter*>();
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_TRUE(interfaceSettings()->objectsWidgetSettings()->mainSplitterValue().isEmpty());
    QList<int> const before = splitter->sizes();
    EXPECT_EQ(before[1], 200) << "the audio sources at their minimum";
    content->resize(1067, 800);
    settle();
    EXPECT_EQ(splitter->sizes()[1], 200);
    EXPECT_EQ(splitter->sizes()[0], before[0] + 200) << "the layer list takes the room";
    content->resize(1067, 600);
    settle();
    QSplitterHandle* const handle = splitter->handle(1);
    QPoint const grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    test_support::dragTo(handle, grip - QPoint(0, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, 40));
    settle();
    QList<int> const moved = splitter->sizes();
    ASSERT_NE(moved, before);
    EXPECT_FALSE(interfaceSettings()->objectsWidgetSettings()->mainSplitterValue().isEmpty());

    content.reset();
    content = std::make_unique<ContentWidget>(ContentLayout::regular, core(), services(), nullptr);
    content->resize(1067, 600);
    content->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
    settle();
    auto* const again = content->leftPanel()->scenesWidget()->findChild<ui::controls::WidgetSplitter*>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sizes(), moved);
}

} // namespace
