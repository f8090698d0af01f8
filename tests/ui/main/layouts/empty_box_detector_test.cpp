#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/menu_keys.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/main/empty_state_detector.h"
#include "ui/main/empty_video_preset.h"
#include "ui/tools/presets/video_preset_header.h"
#include "tests/support/ui_services.h"

#include <QSharedPointer>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::video::IObjectItem;
using layouts_fixture::LayoutsTest;
using ui::main::EmptyVideoBoxDetector;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class EmptyBoxDetector : public LayoutsTest
{
protected:
    // A new scene in the slot with exactly `layers` plain layers, each with an empty playlist. A scene keeps at
    // least one layer.
    core::video::box::IBox* sceneWithLayers(std::size_t slot, int layers)
    {
        collection()->createBoxAtIndex(slot);
        core::video::box::IBox* const box = collection()->boxAtIndex(slot);
        EXPECT_NE(box, nullptr);
        if (!box)
            return nullptr;
        while (box->layerCount() > layers && box->canRemoveLayers())
            box->removeLayer(box->layers().back());
        while (box->layerCount() < layers)
            box->createLayer();
        EXPECT_EQ(box->layerCount(), layers);
        for (LayerPtr const& layer : box->layers())
            EXPECT_TRUE(layer->player()->playlist()->empty());
        settle();
        return box;
    }

    static bool addSource(LayerPtr const& layer)
    {
        return layer->player()->playlist()->pushSource(
            QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)));
    }

    QSharedPointer<IObjectItem> addText(core::video::box::IBox* box)
    {
        QSharedPointer<IObjectItem> const text(box->createObjectItem(IObjectItem::Type::Text, true));
        EXPECT_FALSE(text.isNull());
        if (text)
            box->objectList()->appendObject(text);
        objects << text;
        return text;
    }

    void TearDown() override
    {
        objects.clear();
        LayoutsTest::TearDown();
    }

    QList<QSharedPointer<IObjectItem>> objects;
};

// Empty is at most one layer that is no playlist layer and plays nothing, and no overlay object.
TEST_F(EmptyBoxDetector, DecidesEmptinessFromLayersPlaylistsAndObjects)
{
    struct Case
    {
        char const* name;
        int layers;
        bool source;
        bool playlistLayer;
        bool text;
        bool empty;
    };
    Case const cases[] = {
        {"one layer playing nothing", 1, false, false, false, true},
        {"one layer with a source", 1, true, false, false, false},
        {"two layers playing nothing", 2, false, false, false, false},
        {"only a playlist layer, playing nothing", 1, false, true, false, false},
        {"one layer playing nothing and a text", 1, false, false, true, false},
    };
    std::size_t slot = 1;
    for (Case const& scene : cases) {
        SCOPED_TRACE(scene.name);
        core::video::box::IBox* const box = sceneWithLayers(slot++, scene.layers);
        ASSERT_NE(box, nullptr);
        if (scene.source)
            ASSERT_TRUE(addSource(box->layers().front()));
        if (scene.playlistLayer) {
            LayerPtr const plain = box->layers().front();
            LayerPtr const playlist = box->createPlaylist();
            ASSERT_FALSE(playlist.isNull());
            ASSERT_TRUE(playlist->isPlaylist());
            ASSERT_TRUE(playlist->player()->playlist()->empty());
            box->removeLayer(plain);
            ASSERT_EQ(box->layerCount(), 1);
            ASSERT_TRUE(box->layers().front()->isPlaylist());
        }
        if (scene.text)
            addText(box);
        settle();

        EmptyVideoBoxDetector detector(core());
        QSignalSpy changes(&detector, &EmptyVideoBoxDetector::changed);
        detector.setScene(box->id());
        EXPECT_EQ(detector.isEmpty(), scene.empty);
        // The answer starts as empty, so only a box that is not says so.
        EXPECT_EQ(changes.count(), scene.empty ? 0 : 1);
    }
}

// Without a box the answer is empty, and a null box changes nothing.
TEST_F(EmptyBoxDetector, WithoutABoxIsEmpty)
{
    EmptyVideoBoxDetector detector(core());
    QSignalSpy changes(&detector, &EmptyVideoBoxDetector::changed);
    EXPECT_TRUE(detector.isEmpty());
    detector.setScene(-1);
    detector.updateState();
    EXPECT_TRUE(detector.isEmpty());
    EXPECT_EQ(detector.scene(), -1);
    EXPECT_EQ(changes.count(), 0);
}

// An overlay object added and removed turns the answer over and back, each once, after the change was processed.
TEST_F(EmptyBoxDetector, FollowsOverlayObjects)
{
    core::video::box::IBox* const box = sceneWithLayers(1, 1);
    ASSERT_NE(box, nullptr);
    EmptyVideoBoxDetector detector(core());
    detector.setScene(box->id());
    ASSERT_TRUE(detector.isEmpty());
    QSignalSpy changes(&detector, &EmptyVideoBoxDetector::changed);

    QSharedPointer<IObjectItem> const text = addText(box);
    EXPECT_TRUE(detector.isEmpty()) << "queued: nothing is answered inside the change";
    settle();
    EXPECT_FALSE(detector.isEmpty());
    EXPECT_EQ(changes.count(), 1);

    box->objectList()->deleteObject(text);
    settle();
    EXPECT_TRUE(detector.isEmpty());
    EXPECT_EQ(changes.count(), 2);
}

// A layer added later is watched too: once it is the scene's only layer, a source put into its playlist is
// noticed. Handing over the watched box again neither signals nor doubles the watching.
TEST_F(EmptyBoxDetector, WatchesLayersAddedLaterAndIgnoresTheSameBoxAgain)
{
    core::video::box::IBox* const box = sceneWithLayers(1, 1);
    ASSERT_NE(box, nullptr);
    LayerPtr const first = box->layers().front();
    EmptyVideoBoxDetector detector(core());
    detector.setScene(box->id());
    ASSERT_TRUE(detector.isEmpty());
    QSignalSpy changes(&detector, &EmptyVideoBoxDetector::changed);

    LayerPtr const added = box->createLayer();
    ASSERT_FALSE(added.isNull());
    settle();
    EXPECT_FALSE(detector.isEmpty()) << "two layers";
    box->removeLayer(first);
    ASSERT_EQ(box->layerCount(), 1);
    settle();
    EXPECT_TRUE(detector.isEmpty());
    EXPECT_EQ(changes.count(), 2);

    detector.setScene(box->id());
    settle();
    EXPECT_EQ(changes.count(), 2);

    ASSERT_TRUE(addSource(added));
    settle();
    EXPECT_FALSE(detector.isEmpty());
    EXPECT_EQ(changes.count(), 3);

    added->player()->playlist()->clear();
    settle();
    EXPECT_TRUE(detector.isEmpty());
    EXPECT_EQ(changes.count(), 4);
}

// The prompt's header shows the scene's name, and a new name once the rename has been processed; it has no
// add-source button of its own, the prompt's "Add Source" stands in for it.
TEST_F(EmptyBoxDetector, ThePromptsHeaderFollowsTheScenesName)
{
    core::video::box::IBox* const box = sceneWithLayers(1, 1);
    ASSERT_NE(box, nullptr);
    ui::main::EmptyVideoPreset prompt(core(), box->id(), test_support::uiServices());
    ASSERT_NE(qobject_cast<ui::tools::presets::VideoPresetHeader*>(prompt.header()), nullptr);
    auto* const name = prompt.header()->findChild<ui::controls::LineEdit*>(QStringLiteral("presetName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), box->name());
    EXPECT_EQ(prompt.header()->findChild<QWidget*>(QStringLiteral("presetAddSource")), nullptr);
    EXPECT_GE(prompt.minimumHeight(), 160);

    box->setName(QStringLiteral("Interview"));
    EXPECT_NE(name->text(), QStringLiteral("Interview")) << "queued";
    settle();
    EXPECT_EQ(name->text(), QStringLiteral("Interview"));
}

// A prompt made without facades reads nothing of the engine, though the application holds one: its header names no
// scene, and "Add Source" opens no menu.
TEST_F(EmptyBoxDetector, APromptWithoutFacadesNamesNoSceneAndOpensNoMenu)
{
    core::video::box::IBox* const box = sceneWithLayers(1, 1);
    ASSERT_NE(box, nullptr);
    box->setName(QStringLiteral("Interview"));
    ui::main::EmptyVideoPreset prompt(nullptr, box->id(), test_support::uiServices());
    auto* const name = prompt.header()->findChild<ui::controls::LineEdit*>(QStringLiteral("presetName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(name->text().isEmpty());

    EXPECT_FALSE(test_support::popupOpenedWhile([&] {
        emit prompt.addSourceButton()->clicked(Qt::NoModifier);
        settle();
    }));
    box->setName(QStringLiteral("Another"));
    settle();
    EXPECT_TRUE(name->text().isEmpty()) << "no rename reaches it";
}

} // namespace
