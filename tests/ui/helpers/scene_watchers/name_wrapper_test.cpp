// The display name of a layer named by the layers' facade, on a real engine root: the name of the item the layer
// plays, "Empty layer" in the user's language while it plays nothing, nothing once the layer is gone.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/helpers/video_layer_name_wrapper.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

#include <vector>

// Drives VideoLayerNameWrapper against a real engine and checks both the name it returns and how
// often it emits nameChanged. The fixture empties the playlists of the live scene's layers, so the
// tests decide what can play; addItem() queues a named item and the player's activateItem() starts
// it. The wrapper is given a layer by its facade ID, while the tests change that same layer
// through the engine's objects, which is how following is proved. Signal counts are compared
// straight after each call with no event loop in between, so the signal has to arrive during the
// call.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::video::layer::ILayer;
using LayerPtr = QSharedPointer<ILayer>;
using ui::helpers::VideoLayerNameWrapper;

// The user's language, as an installed translation gives it.
class German : public QTranslator
{
public:
    // A QTranslator with no file loaded reports itself empty, and installTranslator() then returns
    // false and sends no LanguageChange event.
    bool isEmpty() const override { return false; }
    // Answers for one context and source pair only. The null string returned otherwise makes Qt go
    // on to the next translator and at last to the source text.
    QString translate(char const* context, char const* source, char const*, int) const override
    {
        if (QByteArray(context) == "PresetsTab" && QByteArray(source) == "Empty layer")
            return QStringLiteral("Leere Ebene");
        return QString();
    }
};

// The live scene with two layers, each with an empty playlist, and their IDs.
class LayerNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::video::box::ICollection* const collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        while (scene->layerCount() < 2)
            scene->createLayer();
        // Whatever the layers started with is dropped, so an item found later was put there by the
        // test.
        for (LayerPtr const& layer : scene->layers())
            layer->player()->playlist()->clear();
        // Tests pair ids[i] with layer(i), so the facade's order has to match the order of
        // scene->layers().
        ids = layers().order(scene->id());
        ASSERT_EQ(ids.size(), scene->layerCount());
    }

    core::facade::Layers& layers() { return root.facades.layers(); }
    LayerPtr layer(int index) const { return scene->layers().at(index); }

    // Puts a named item into the layer's playlist; returns the item's id.
    static int addItem(ILayer& layer, QString const& name)
    {
        auto const info = QSharedPointer<core::video::source::info::BlankInfo>::create(Qt::black);
        info->setName(name);
        auto const playlist = layer.player()->playlist();
        // EXPECT, not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the id.
        EXPECT_TRUE(playlist->pushSource(info));
        return playlist->orderedIdentifiers().back();
    }

    test_support::FacadedRoot root;
    // Not owned: it points into the collection held by root.
    core::video::box::IBox* scene = nullptr;
    QList<int> ids;
};

TEST_F(LayerNames, TheNameIsTheActiveItemsAndFollowsThePlayer)
{
    LayerPtr const first = layer(0);
    int const card = addItem(*first, QStringLiteral("Title card"));
    int const interval = addItem(*first, QStringLiteral("Intermission"));

    VideoLayerNameWrapper wrapper(&layers());
    // With no layer set the name is empty, which differs from the "Empty layer" of a layer that
    // plays nothing.
    EXPECT_TRUE(wrapper.nameForLayer().isEmpty());
    QSignalSpy names(&wrapper, &VideoLayerNameWrapper::nameChanged);
    wrapper.setLayer(ids[0]);
    EXPECT_EQ(names.count(), 1);
    wrapper.setLayer(ids[0]);
    EXPECT_EQ(names.count(), 1) << "the layer already followed";

    first->player()->activateItem(card);
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Title card"));
    first->player()->activateItem(interval);
    EXPECT_EQ(names.count(), 3);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Intermission"));
}

TEST_F(LayerNames, ALayerThatPlaysNothingIsAnEmptyLayerInTheUsersLanguage)
{
    LayerPtr const first = layer(0);
    auto const playlist = first->player()->playlist();
    VideoLayerNameWrapper wrapper(&layers());
    wrapper.setLayer(ids[0]);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Empty layer"));

    German german;
    QCoreApplication::installTranslator(&german);
    // The layer was set before the translator was installed, so a text kept from that moment would
    // still be the English one.
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Leere Ebene")) << "empty playlist";
    int const item = addItem(*first, QStringLiteral("Slides"));
    // Queuing an item does not activate it: the playlist is filled, yet the active id is negative.
    EXPECT_LT(first->player()->activatedItem(), 0);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Leere Ebene")) << "no active item";
    first->player()->activateItem(item);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Slides"));
    playlist->clear();
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Leere Ebene")) << "the active item is gone";
    // The translator acts on the whole application, so it is taken out before the local object
    // ends.
    QCoreApplication::removeTranslator(&german);
}

TEST_F(LayerNames, ALayerLeftBehindNoLongerReports)
{
    LayerPtr const first = layer(0);
    LayerPtr const second = layer(1);
    std::vector<int> firstItems;
    std::vector<int> secondItems;
    // Two items per layer let the last activation below pick a different item from the one before,
    // so the silence there comes from letting go and not from a repeat.
    for (QString const& name : {QStringLiteral("One"), QStringLiteral("Two")}) {
        firstItems.push_back(addItem(*first, name));
        secondItems.push_back(addItem(*second, name));
    }

    VideoLayerNameWrapper wrapper(&layers());
    wrapper.setLayer(ids[0]);
    QSignalSpy names(&wrapper, &VideoLayerNameWrapper::nameChanged);
    wrapper.setLayer(ids[1]);
    EXPECT_EQ(names.count(), 1);
    first->player()->activateItem(firstItems[1]);
    EXPECT_EQ(names.count(), 1) << "the first layer's player is no longer followed";
    second->player()->activateItem(secondItems[1]);
    EXPECT_EQ(names.count(), 2);

    // ID 0 stands for no layer; setting it a second time changes nothing and emits nothing.
    wrapper.setLayer(0);
    EXPECT_EQ(names.count(), 3) << "letting go is a change of name too";
    EXPECT_TRUE(wrapper.nameForLayer().isEmpty());
    second->player()->activateItem(secondItems[0]);
    EXPECT_EQ(names.count(), 3);
    wrapper.setLayer(0);
    EXPECT_EQ(names.count(), 3);
}

// A layer the engine removes while the wrapper still names it has no name, and its ID is not taken again.
TEST_F(LayerNames, ALayerGoneHasNoName)
{
    int const added = layers().addLayer(scene->id());
    ASSERT_GT(added, 0);
    LayerPtr gone = scene->layers().back();
    int const item = addItem(*gone, QStringLiteral("Gone"));
    gone->player()->activateItem(item);
    VideoLayerNameWrapper wrapper(&layers());
    wrapper.setLayer(added);
    EXPECT_EQ(wrapper.nameForLayer(), QStringLiteral("Gone"));
    scene->removeLayer(gone);
    // The test's own shared pointer would keep the removed layer alive, so it goes before the
    // posted events are delivered.
    gone.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(wrapper.nameForLayer().isEmpty());
    // The wrapper still holds the old ID; if the new layer received it, the wrapper would start
    // naming a layer nobody chose.
    EXPECT_NE(layers().addLayer(scene->id()), added);
    EXPECT_TRUE(wrapper.nameForLayer().isEmpty());
}

// Without the facade the wrapper names nothing.
TEST_F(LayerNames, WithoutTheFacadeThereIsNoName)
{
    VideoLayerNameWrapper wrapper(nullptr);
    // The ID belongs to an existing layer, so the empty name is due to the absent facade.
    wrapper.setLayer(ids[0]);
    EXPECT_TRUE(wrapper.nameForLayer().isEmpty());
}

} // namespace
