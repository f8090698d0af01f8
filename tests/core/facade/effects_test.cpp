// The effects facade on a real engine root: its commands reach the scene's blur, the layer's virtual background and
// chroma key and the effects catalogue; its signals carry what changed; scenes and layers it does not know, or that
// went while named, are refused without effect. Layers are named by the layers facade's IDs.

#include "core/facade/effects.h"

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(gui_application);

namespace effects_facade_test {

using core::facade::BackgroundMode;
using core::facade::BlurState;
using core::facade::VirtualBackgroundState;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class EffectsFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        sceneId = boxes->createBoxAtIndex(boxes->count() - 1);
        ASSERT_GE(sceneId, 0);
        scene = boxes->boxByID(sceneId);
        ASSERT_NE(scene, nullptr);
        // Two layers, named by the layers facade's IDs.
        while (scene->layerCount() < 2)
            ASSERT_TRUE(scene->createLayer());
        ASSERT_EQ(scene->layerCount(), 2);
        first = scene->layers().at(0);
        second = scene->layers().at(1);
        QList<int> const ids = facades.layers().order(sceneId);
        ASSERT_EQ(ids.size(), 2);
        firstId = ids.at(0);
        secondId = ids.at(1);
    }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Effects& effects = facades.effects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* scene = nullptr;
    int sceneId = -1;
    LayerPtr first;
    LayerPtr second;
    int firstId = 0;
    int secondId = 0;
};

// Each blur command reaches the scene's own blur, and blurChanged reports the new state for that scene.
TEST_F(EffectsFacade, BlurCommandsReachTheScene)
{
    QSignalSpy changes(&effects, &core::facade::Effects::blurChanged);
    ASSERT_TRUE(effects.blur(sceneId).valid);

    ASSERT_TRUE(effects.setBlurEditing(sceneId, true));
    EXPECT_TRUE(scene->blurInterface()->isEnabled());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).toInt(), sceneId);
    EXPECT_TRUE(changes.last().at(1).value<BlurState>().editing);

    changes.clear();
    ASSERT_TRUE(effects.setBlurVisible(sceneId, true));
    EXPECT_TRUE(scene->blurInterface()->isVisible());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_TRUE(changes.last().at(1).value<BlurState>().visible);
    EXPECT_TRUE(effects.blur(sceneId).visible);

    scene->blurInterface()->setVertices({{QPointF(0.1, 0.1), QPointF(0.4, 0.4)}});
    ASSERT_TRUE(effects.blur(sceneId).hasAreas);
    ASSERT_TRUE(effects.clearBlur(sceneId));
    EXPECT_FALSE(scene->blurInterface()->existBlur());
    EXPECT_FALSE(effects.blur(sceneId).hasAreas);
}

// Scenes that do not exist: every command answers false, the scene that does exist is left as it was.
TEST_F(EffectsFacade, BlurOfUnknownScenesIsRefused)
{
    struct Row
    {
        char const* name;
        std::function<int(EffectsFacade&)> id;
    };
    int removed = boxes->createBoxAtIndex(boxes->count() - 1);
    ASSERT_GE(removed, 0);
    boxes->removeBoxByID(removed);
    Row const rows[] = {
        {"negative", [](EffectsFacade&) { return -1; }},
        {"never made", [](EffectsFacade&) { return 1 << 20; }},
        {"removed", [removed](EffectsFacade&) { return removed; }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        int const id = row.id(*this);
        EXPECT_FALSE(effects.blur(id).valid);
        EXPECT_FALSE(effects.setBlurEditing(id, true));
        EXPECT_FALSE(effects.setBlurVisible(id, true));
        EXPECT_FALSE(effects.clearBlur(id));
    }
    EXPECT_FALSE(scene->blurInterface()->isEnabled());
    EXPECT_FALSE(scene->blurInterface()->isVisible());
}

// Each virtual-background command reaches the named layer's own background and leaves the other layer alone.
TEST_F(EffectsFacade, VirtualBackgroundCommandsReachTheLayer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const picture = dir.filePath(QStringLiteral("beach.png"));
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 200));
    ASSERT_TRUE(image.save(picture));

    using core::video::virtual_background::VirtualBackground;
    struct Row
    {
        char const* name;
        std::function<bool(core::facade::Effects&, int)> apply;
        std::function<bool(VirtualBackground const&)> engineSees;
        std::function<bool(VirtualBackgroundState const&)> facadeSees;
    };
    // Without matting weights the engine refuses to switch on what the matting would separate: the layer goes on keyed
    // by colour.
    Row const rows[] = {
        {"replace", [](auto& f, int l) { return f.setVirtualBackgroundMode(l, BackgroundMode::Replace).done(); },
         [](VirtualBackground const& b) { return b.mode() == core::video::virtual_background::Replace; },
         [](auto const& s) { return s.mode == BackgroundMode::Replace; }},
        {"colour keying", [](auto& f, int l) { return f.setVirtualBackgroundUseChromaKey(l, true).done(); },
         [](VirtualBackground const& b) { return b.isUseChromakey(); }, [](auto const& s) { return s.useChromaKey; }},
        {"enable", [](auto& f, int l) { return f.setVirtualBackgroundEnabled(l, true).done(); },
         [](VirtualBackground const& b) { return b.isEnabled(); }, [](auto const& s) { return s.enabled; }},
        {"disable", [](auto& f, int l) { return f.setVirtualBackgroundEnabled(l, false).done(); },
         [](VirtualBackground const& b) { return !b.isEnabled(); }, [](auto const& s) { return !s.enabled; }},
        {"picture", [&](auto& f, int l) { return f.setVirtualBackgroundImage(l, picture).done(); },
         [&](VirtualBackground const& b) { return b.background() == picture; },
         [&](auto const& s) { return s.backgroundPath == picture; }},
        {"sharp picture", [](auto& f, int l) { return f.setVirtualBackgroundImageBlurred(l, false).done(); },
         [](VirtualBackground const& b) { return !b.isBackgroundImageBlurred(); },
         [](auto const& s) { return !s.backgroundBlurred; }},
    };
    int const named = secondId;
    ASSERT_TRUE(effects.virtualBackground(named).valid);
    VirtualBackgroundState const before = effects.virtualBackground(firstId);
    ASSERT_TRUE(before.backgroundBlurred) << "a picture starts blurred, so the row that sharpens it changes it";
    QSignalSpy changes(&effects, &core::facade::Effects::virtualBackgroundChanged);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        changes.clear();
        ASSERT_TRUE(row.apply(effects, named));
        EXPECT_TRUE(row.engineSees(*second->virtualBackground()));
        EXPECT_TRUE(row.facadeSees(effects.virtualBackground(named)));
        ASSERT_TRUE(changes.wait(5000));
        EXPECT_EQ(changes.last().at(0).toInt(), named);
        EXPECT_TRUE(row.facadeSees(changes.last().at(1).value<VirtualBackgroundState>()));
    }
    VirtualBackground const& untouched = *first->virtualBackground();
    EXPECT_EQ(untouched.isUseChromakey(), before.useChromaKey);
    EXPECT_EQ(untouched.isBackgroundImageBlurred(), before.backgroundBlurred);
    EXPECT_EQ(untouched.background(), before.backgroundPath);
    EXPECT_EQ(untouched.mode(), core::video::virtual_background::Blur);
}

// Layers that are not there: every command answers false and no layer of the scene changes. A layer taken out of
// its scene is refused although something still holds it.
TEST_F(EffectsFacade, UnknownLayersAreRefused)
{
    ASSERT_TRUE(scene->createLayer());
    int const removedId = facades.layers().order(sceneId).value(2);
    ASSERT_GT(removedId, 0);
    LayerPtr const held = scene->layers().at(2);
    scene->removeLayer(held);
    ASSERT_EQ(scene->layerCount(), 2);
    struct Row
    {
        char const* name;
        int layerId;
    };
    Row const rows[] = {
        {"no layer", 0},
        {"negative", -1},
        {"never handed out", 1 << 20},
        {"taken out of its scene", removedId},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(effects.virtualBackground(row.layerId).valid);
        EXPECT_FALSE(effects.setVirtualBackgroundEnabled(row.layerId, true));
        EXPECT_FALSE(effects.setVirtualBackgroundMode(row.layerId, BackgroundMode::Replace));
        EXPECT_FALSE(effects.setVirtualBackgroundImageBlurred(row.layerId, true));
        EXPECT_FALSE(effects.setChromaKeyEnabled(row.layerId, true));
        EXPECT_FALSE(effects.isChromaKeyEnabled(row.layerId));
    }
    for (LayerPtr const& layer : scene->layers() + QList<LayerPtr>{held}) {
        EXPECT_FALSE(layer->virtualBackground()->isEnabled());
        EXPECT_FALSE(layer->chromakey()->isEnabled());
    }
}

// A layer keeps its ID when the scene's list changes around it: after a reorder the command reaches the layer the
// ID was handed out for, not the one now at its old place, and the report names the same ID.
TEST_F(EffectsFacade, ReorderedLayerKeepsItsName)
{
    QSignalSpy changes(&effects, &core::facade::Effects::virtualBackgroundChanged);
    ASSERT_TRUE(facades.layers().setOrder(sceneId, {secondId, firstId}));
    ASSERT_EQ(scene->layers().at(0), second);
    // Blurring nothing needs no matting engine, which has no weights here.
    ASSERT_EQ(first->virtualBackground()->setBackgroundImageBlurred(false), 0);
    ASSERT_TRUE(effects.setVirtualBackgroundEnabled(firstId, true).done());
    EXPECT_TRUE(first->virtualBackground()->isEnabled());
    EXPECT_FALSE(second->virtualBackground()->isEnabled());
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).toInt(), firstId);
    ASSERT_TRUE(effects.setChromaKeyEnabled(secondId, true));
    EXPECT_TRUE(second->chromakey()->isEnabled());
    EXPECT_FALSE(first->chromakey()->isEnabled());
}

// A watched layer is reported under its ID after the layer before it goes; once it is gone itself, nothing more is
// told of it and its ID is refused. (A scene keeps one layer at least, so a third one stays behind.)
TEST_F(EffectsFacade, RemovedLayerIsNoLongerNamed)
{
    ASSERT_TRUE(scene->createLayer());
    ASSERT_EQ(scene->layerCount(), 3);
    LayerPtr const before = scene->layers().at(0);
    QWeakPointer<core::video::layer::ILayer> watched = scene->layers().at(1).toWeakRef();
    int const watchedId = secondId;
    first.reset();
    second.reset();
    ASSERT_TRUE(effects.virtualBackground(watchedId).valid);
    scene->removeLayer(before);
    ASSERT_EQ(scene->layerCount(), 2);
    ASSERT_EQ(watched.toStrongRef()->virtualBackground()->setBackgroundImageBlurred(false), 0);
    QCoreApplication::processEvents();
    QSignalSpy changes(&effects, &core::facade::Effects::virtualBackgroundChanged);
    // The watched layer changes behind the facade's back: its report names its ID.
    ASSERT_EQ(watched.toStrongRef()->virtualBackground()->enable(), 0);
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(changes.last().at(0).toInt(), watchedId);
    EXPECT_TRUE(changes.last().at(1).value<VirtualBackgroundState>().enabled);

    // The layer goes while a report of it is queued: nothing is told of a layer that is gone.
    changes.clear();
    watched.toStrongRef()->virtualBackground()->disable();
    scene->removeLayer(watched.toStrongRef());
    ASSERT_EQ(scene->layerCount(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(effects.virtualBackground(watchedId).valid);
    EXPECT_FALSE(effects.setVirtualBackgroundEnabled(watchedId, true));
}

// A scene removed while its blur is watched: later commands are refused, no report comes for it.
TEST_F(EffectsFacade, RemovedSceneIsNoLongerNamed)
{
    ASSERT_TRUE(effects.setBlurEditing(sceneId, true));
    QSignalSpy changes(&effects, &core::facade::Effects::blurChanged);
    first.reset();
    second.reset();
    boxes->removeBoxByID(sceneId);
    QCoreApplication::processEvents();
    EXPECT_FALSE(effects.blur(sceneId).valid);
    EXPECT_FALSE(effects.setBlurVisible(sceneId, true));
    EXPECT_FALSE(effects.virtualBackground(firstId).valid);
}

TEST_F(EffectsFacade, ChromaKeySwitchReachesTheLayer)
{
    ASSERT_TRUE(effects.setChromaKeyEnabled(firstId, true));
    EXPECT_TRUE(first->chromakey()->isEnabled());
    EXPECT_FALSE(second->chromakey()->isEnabled());
    EXPECT_TRUE(effects.isChromaKeyEnabled(firstId));
    ASSERT_TRUE(effects.setChromaKeyEnabled(firstId, false));
    EXPECT_FALSE(first->chromakey()->isEnabled());
}

// Files reach the effects catalogue: a picture becomes an effect whose path the facade answers, a file of no
// effect kind is reported unsupported with its path.
TEST_F(EffectsFacade, EffectFilesReachTheCatalogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString const picture = dir.filePath(QStringLiteral("glow.png"));
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 40));
    ASSERT_TRUE(image.save(picture));
    QString const text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no effect");
    }

    QSignalSpy added(&effects, &core::facade::Effects::effectAdded);
    int const before = effects.effectCount();
    effects.addEffect(picture);
    ASSERT_TRUE(added.wait(10000));
    auto const hash = added.last().at(0).value<core::video::effects::EffectHash>();
    EXPECT_FALSE(effects.effectPath(hash).isEmpty());
    EXPECT_EQ(effects.effectCount(), before + 1);

    QSignalSpy unsupported(&effects, &core::facade::Effects::unsupportedEffect);
    effects.addEffect(text);
    ASSERT_TRUE(unsupported.wait(10000));
    EXPECT_EQ(unsupported.last().at(0).toString(), text);
    EXPECT_EQ(effects.effectCount(), before + 1);

    EXPECT_TRUE(effects.effectPath(core::video::effects::EffectHash()).isEmpty());
}

// A downloaded package reaches the catalogue whole, which stores it; an empty body and one beyond the bound are
// refused before the catalogue, and bytes that are no package are refused by it.
TEST_F(EffectsFacade, DownloadedPackagesReachTheCatalogueWithinTheBound)
{
    QSignalSpy added(&effects, &core::facade::Effects::effectAdded);
    QSignalSpy unsupported(&effects, &core::facade::Effects::unsupportedEffect);
    int const before = effects.effectCount();

    EXPECT_FALSE(effects.addEffectPackageToStack(QByteArray(), true));
    EXPECT_FALSE(effects.addEffectPackageToStack(QByteArray(core::facade::Effects::maxPackageBytes + 1, '\0'), true));
    EXPECT_TRUE(effects.addEffectPackageToStack(QByteArrayLiteral("PK\x03\x04 not a whole archive"), true));
    ASSERT_TRUE(unsupported.wait(10000));
    EXPECT_EQ(unsupported.size(), 1) << "only the last one reached the catalogue";
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(effects.effectCount(), before);
}

} // namespace effects_facade_test
