#include "core/facade/facades.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "ui/main/scenes_view.h"
#include "ui/main/scenes_widget_presenter.h"

#include <QSharedPointer>
#include <QStringList>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using layouts_fixture::LayoutsTest;
using ui::main::ScenesWidgetPresenter;
using ui::main::VideoBoxState;

// The scenes page as the presenter sees it: every call written down in order.
class FakeScenesView : public ui::main::IScenesView
{
public:
    void showVideoBox(VideoBoxState const& state) override
    {
        calls << QStringLiteral("box %1%2%3")
                     .arg(state.scene)
                     .arg(state.isLive ? QStringLiteral(" live") : QString())
                     .arg(state.isEmpty ? QStringLiteral(" empty") : QString());
        states.push_back(state);
    }
    void showAudioSources(core::facade::Facades* core) override
    {
        calls << QStringLiteral("audio");
        audioCore = core;
    }
    void showProperties() override { calls << QStringLiteral("properties"); }
    void showScenes() override { calls << QStringLiteral("scenes"); }

    QStringList take() { return std::exchange(calls, {}); }

    QStringList calls;
    std::vector<VideoBoxState> states;
    core::facade::Facades* audioCore = nullptr;
};

class ScenesPresenter : public LayoutsTest
{
protected:
    static bool addSource(core::video::box::IBox* box)
    {
        if (box->layerCount() == 0)
            box->createLayer();
        return box->layers().front()->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::blue)));
    }

    QString boxLine(core::video::box::IBox* box, char const* flags) const
    {
        return QStringLiteral("box %1%2").arg(box->id()).arg(QString::fromLatin1(flags));
    }
};

// Built, the presenter shows the scene being edited (at first the live one, still without a source), the scenes
// page, and the audio sources once.
TEST_F(ScenesPresenter, ShowsTheEditedSceneTheScenesAndTheAudioSourcesWhenBuilt)
{
    FakeScenesView view;
    ScenesWidgetPresenter presenter(&view, core());
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(view.take(),
              (QStringList{boxLine(live, " live empty"), QStringLiteral("scenes"), QStringLiteral("audio")}));
    EXPECT_EQ(view.audioCore, core());
    EXPECT_EQ(view.states.back().scene, live->id());
    settle();
    EXPECT_TRUE(view.take().isEmpty()) << "nothing changed";
}

// Editing another scene and cutting it live each change one field, so each rebuilds the scene widget once; the
// signals that follow with nothing new rebuild nothing.
TEST_F(ScenesPresenter, RebuildsOnlyWhenTheSceneOrItsLiveStateChanged)
{
    core::video::box::IBox* const second = secondScene();
    ASSERT_NE(second, nullptr);
    FakeScenesView view;
    ScenesWidgetPresenter presenter(&view, core());
    view.take();

    collection()->editBoxWithID(second->id());
    settle();
    EXPECT_EQ(view.take(), QStringList{boxLine(second, " empty")});

    collection()->cutTo(second->id());
    settle();
    EXPECT_EQ(view.take(), QStringList{boxLine(second, " live empty")});

    emit collection()->previewBoxChanged(second->id());
    emit collection()->liveBoxChanged(second->id());
    settle();
    EXPECT_TRUE(view.take().isEmpty());
}

// The first source of the edited scene replaces the prompt by the scene widget; taking it away brings the prompt
// back.
TEST_F(ScenesPresenter, FollowsTheSceneFillingAndEmptying)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    FakeScenesView view;
    ScenesWidgetPresenter presenter(&view, core());
    view.take();

    ASSERT_TRUE(addSource(live));
    settle();
    EXPECT_EQ(view.take(), QStringList{boxLine(live, " live")});

    live->layers().front()->player()->playlist()->clear();
    settle();
    EXPECT_EQ(view.take(), QStringList{boxLine(live, " live empty")});
}

// The object controller's edit mode shows the properties panel, after the change returned; leaving it the scenes.
// Stopping the editing through the presenter ends the mode.
TEST_F(ScenesPresenter, ShowsThePropertiesWhileEditing)
{
    FakeScenesView view;
    ScenesWidgetPresenter presenter(&view, core());
    view.take();
    core::video::ObjectController* const controller = collection()->objectController();

    controller->setMode(core::video::ObjectController::ObjectEditing);
    EXPECT_TRUE(view.calls.isEmpty()) << "queued";
    settle();
    EXPECT_EQ(view.take(), QStringList{QStringLiteral("properties")});

    presenter.stopEditing();
    settle();
    EXPECT_EQ(controller->mode(), core::video::ObjectController::NoObjectEditing);
    EXPECT_EQ(view.take(), QStringList{QStringLiteral("scenes")});
}

// Removing the selected layer takes it out of its box.
TEST_F(ScenesPresenter, RemovesTheSelectedLayer)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    ASSERT_NE(live, nullptr);
    while (live->layerCount() < 2)
        live->createLayer();
    int const before = live->layerCount();
    auto const layer = live->layers().back();
    core::video::ObjectController* const controller = collection()->objectController();
    controller->selectLayer(layer);
    ASSERT_EQ(controller->selectedLayer(), layer);

    FakeScenesView view;
    ScenesWidgetPresenter presenter(&view, core());
    presenter.removeSelectedLayer();
    settle();
    EXPECT_EQ(live->layerCount(), before - 1);
    EXPECT_FALSE(live->layers().contains(layer));
}

} // namespace
