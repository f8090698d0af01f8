#include "tests/support/test_main.h"

#include "tests/ui/tools/presets/buttons/buttons_fixture.h"
#include "tests/support/ui_services.h"

#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace buttons_test {

namespace {

using ui::tools::presets::CommonLayerButtons;
using ui::tools::presets::PlaylistLayerButtons;

// Both strips through one set of calls.
struct AnyStrip
{
    std::function<void(int)> setScene;
    std::function<void(int)> setLayer;
    std::function<void(bool)> setLayerHovered;
    std::function<QWidget*()> remove;
    std::function<QWidget*()> lock;
    std::function<QWidget*()> visibility;
    std::function<QWidget*()> properties;
    QWidget* strip;
};

template <class Strip> AnyStrip anyStrip(Strip* strip)
{
    return {[strip](int sceneId) { strip->setScene(sceneId); },
            [strip](int layerId) { strip->setLayer(layerId); },
            [strip](bool hovered) { strip->setLayerHovered(hovered); },
            [strip] { return static_cast<QWidget*>(strip->removeButton()); },
            [strip] { return static_cast<QWidget*>(strip->lockButton()); },
            [strip] { return static_cast<QWidget*>(strip->visibilityButton()); },
            [strip] { return static_cast<QWidget*>(strip->propertiesButton()); },
            strip};
}

class LayerButtonStrips : public ButtonsTest, public ::testing::WithParamInterface<bool>
{
protected:
    // The common strip for false, the playlist strip for true, shown in a window of its own.
    AnyStrip makeStrip() { return makeStrip(core()); }

    // The same strip over the facades given.
    AnyStrip makeStrip(core::facade::Facades* facades)
    {
        if (GetParam())
            return anyStrip(shown(new PlaylistLayerButtons(facades, test_support::uiServices()), QSize(300, 40)));
        return anyStrip(shown(new CommonLayerButtons(facades, test_support::uiServices()), QSize(300, 40)));
    }

    static QString stripName(::testing::TestParamInfo<bool> const& info) { return info.param ? "Playlist" : "Common"; }
};

// The remove button exists only while the scene holds more layers than its layout needs: a second layer brings
// it, removing that layer takes it away again.
TEST_P(LayerButtonStrips, RemoveButtonOnlyWhileTheSceneCanLoseALayer)
{
    core::video::box::IBox* const scene = freshScene();
    AnyStrip strip = makeStrip();
    strip.setScene(scene->id());
    strip.setLayer(layerIdOf(scene, scene->layers().front()));
    EXPECT_EQ(strip.remove(), nullptr);

    LayerPtr const second = scene->createLayer();
    ASSERT_TRUE(second);
    settle();
    ASSERT_NE(strip.remove(), nullptr);
    EXPECT_FALSE(strip.remove()->isVisibleTo(strip.strip)) << "shown only with the row's hover";
    strip.setLayerHovered(true);
    EXPECT_TRUE(strip.remove()->isVisibleTo(strip.strip));

    QPointer<QWidget> const remove = strip.remove();
    scene->removeLayer(second);
    settle();
    EXPECT_EQ(strip.remove(), nullptr);
    EXPECT_TRUE(remove.isNull()) << "taken away is deleted, not hidden";
}

// A strip made without facades reads nothing of the engine, though the application holds one: a scene that can lose
// a layer gets no remove button, and the locked layer's lock stays out of sight.
TEST_P(LayerButtonStrips, WithoutFacadesTheStripShowsNoLayer)
{
    core::video::box::IBox* const scene = freshScene();
    ASSERT_TRUE(scene->createLayer());
    LayerPtr const layer = scene->layers().front();
    layer->setLock(true);
    settle();
    ASSERT_TRUE(core()->layers().canRemoveLayers(scene->id()));

    AnyStrip strip = makeStrip(nullptr);
    strip.setScene(scene->id());
    strip.setLayer(layerIdOf(scene, layer));
    settle();
    EXPECT_EQ(strip.remove(), nullptr);
    EXPECT_FALSE(strip.lock()->isVisibleTo(strip.strip));
    strip.setLayerHovered(true);
    settle();
    EXPECT_EQ(strip.remove(), nullptr);
    EXPECT_FALSE(strip.lock()->isVisibleTo(strip.strip));
    EXPECT_TRUE(strip.visibility()->isVisibleTo(strip.strip)) << "the eye shows under the pointer, open";
    layer->setLock(false);
}

// While the layer is locked the eye keeps its place when it hides, so the visible lock stays put; unlocked, the
// eye's place closes up.
TEST_P(LayerButtonStrips, TheEyeKeepsItsPlaceOnlyWhileTheLayerIsLocked)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    for (bool const locked : {true, false}) {
        layer->setLock(locked);
        settle();
        AnyStrip strip = makeStrip();
        strip.setScene(scene->id());
        strip.setLayer(layerIdOf(scene, layer));
        strip.setLayerHovered(true);
        settle();
        ASSERT_TRUE(strip.lock()->isVisibleTo(strip.strip));
        int const lockRightHovered = strip.lock()->geometry().right();
        strip.setLayerHovered(false);
        settle();
        EXPECT_FALSE(strip.visibility()->isVisibleTo(strip.strip));
        if (locked) {
            EXPECT_TRUE(strip.lock()->isVisibleTo(strip.strip));
            EXPECT_EQ(strip.lock()->geometry().right(), lockRightHovered) << "the lock stays where it was";
        } else if (!GetParam()) {
            // The common strip's lock keeps its own place; the eye's closing moves it on to the right.
            EXPECT_GT(strip.lock()->geometry().right(), lockRightHovered);
        }
    }
    layer->setLock(false);
}

// The common strip keeps every hidden button's place (the eye's while the layer is locked); the playlist strip
// gives up the places of properties and lock.
TEST_P(LayerButtonStrips, WhichHiddenButtonsKeepTheirPlace)
{
    AnyStrip strip = makeStrip();
    bool const common = !GetParam();
    EXPECT_EQ(strip.properties()->sizePolicy().retainSizeWhenHidden(), common);
    EXPECT_EQ(strip.lock()->sizePolicy().retainSizeWhenHidden(), common);
    EXPECT_FALSE(strip.visibility()->sizePolicy().retainSizeWhenHidden()) << "no layer is no locked layer";
}

// Entering a row whose buttons were all hidden reports once; leaving reports once when nothing stays visible for
// the layer's state, and not at all while the locked lock stays; the same flag twice reports nothing.
TEST_P(LayerButtonStrips, HasVisibleButtonsReportsOnlyChanges)
{
    core::video::box::IBox* const scene = freshScene();
    LayerPtr const layer = scene->layers().front();
    AnyStrip strip = makeStrip();
    QSignalSpy changes(strip.strip, SIGNAL(hasVisibleButtonsChanged()));
    strip.setScene(scene->id());
    strip.setLayer(layerIdOf(scene, layer));
    settle();
    EXPECT_EQ(changes.count(), 0);
    strip.setLayerHovered(true);
    EXPECT_EQ(changes.count(), 1);
    strip.setLayerHovered(true);
    EXPECT_EQ(changes.count(), 1);
    strip.setLayerHovered(false);
    EXPECT_EQ(changes.count(), 2);
    strip.setLayerHovered(false);
    EXPECT_EQ(changes.count(), 2);

    layer->setLock(true);
    settle();
    strip.setLayerHovered(true);
    strip.setLayerHovered(false);
    EXPECT_EQ(changes.count(), 3) << "the locked lock stays: leaving changes nothing";
    layer->setLock(false);
}

// The scene destroyed while the strip shows does no harm: the strip forgets it and acts no more on it.
TEST_P(LayerButtonStrips, ADestroyedSceneIsForgotten)
{
    core::video::box::IBox* const scene = freshScene(2);
    LayerPtr const layer = scene->layers().front();
    ASSERT_TRUE(scene->createLayer());
    AnyStrip strip = makeStrip();
    strip.setScene(scene->id());
    strip.setLayer(layerIdOf(scene, layer));
    strip.setLayerHovered(true);
    settle();
    ASSERT_NE(strip.remove(), nullptr);
    collection()->removeBoxByID(scene->id());
    settle();
    strip.setLayerHovered(false);
    strip.setLayerHovered(true);
    QMetaObject::invokeMethod(strip.strip, "updateRemoveButton");
    settle();
    EXPECT_EQ(strip.remove(), nullptr) << "no scene, no layer to remove";
    EXPECT_FALSE(strip.lock()->isVisibleTo(strip.strip)) << "no scene, no lock";
    strip.setScene(-1);
    strip.setLayer(0);
}

INSTANTIATE_TEST_SUITE_P(Strips, LayerButtonStrips, ::testing::Bool(), [](::testing::TestParamInfo<bool> const& info) {
    return std::string(info.param ? "Playlist" : "Common");
});

class CommonStrip : public ButtonsTest
{
};

// Made without a scene, the common strip holds a hidden remove button until a scene that cannot lose a layer is
// given; its buttons stand left to right as virtual background, properties, lock, eye, remove, menu. The clicks of
// properties and remove become the strip's own signals.
TEST_F(CommonStrip, RemoveButtonFromTheStartAndTheSignals)
{
    auto* const strip = shown(new CommonLayerButtons(core(), test_support::uiServices()), QSize(300, 40));
    ASSERT_NE(strip->removeButton(), nullptr);
    EXPECT_FALSE(strip->removeButton()->isVisibleTo(strip));
    strip->setLayerHovered(true);
    settle();
    std::vector<QWidget*> const order{strip->virtualBackgroundButton(), strip->propertiesButton(), strip->lockButton(),
                                      strip->visibilityButton(),        strip->removeButton(),     strip->menuButton()};
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;

    QSignalSpy properties(strip, &CommonLayerButtons::layerPropertiesRequired);
    QSignalSpy deletion(strip, &CommonLayerButtons::deletionRequired);
    test_support::pointerClick(strip->propertiesButton());
    test_support::pointerClick(strip->removeButton());
    settle();
    EXPECT_EQ(properties.count(), 1);
    EXPECT_EQ(deletion.count(), 1);

    strip->setScene(freshScene()->id());
    EXPECT_EQ(strip->removeButton(), nullptr);
}

} // namespace

} // namespace buttons_test
