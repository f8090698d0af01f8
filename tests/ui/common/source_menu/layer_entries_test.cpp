// The object-tool and layer entries acting on the real scene: the order of layers, copy and paste between scenes,
// lock, fit and native size, and a scene that goes while its menu is open.

#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/source_menu/source_menu_fixture.h"

#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/ui_services.h"

#include <QImage>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace source_menu_test {

using core::video::IObjectItem;

class LayerEntries : public SourceMenuTest
{
protected:
    // A scene of its own in slot 1, in the free layout, with n unlocked layers.
    core::video::box::IBox* scene(int n)
    {
        // A negative id means the slot is empty. A scene already in slot 1 is used again, so a
        // test that wants a fresh one has to remove it first.
        if (collection()->idAtIndex(1) < 0)
            collection()->createBoxAtIndex(1);
        core::video::box::IBox* const box = collection()->boxAtIndex(1);
        layersOf(box, n);
        for (LayerPtr const& layer : box->layers())
            layer->setLock(false);
        // The tests ask for the scene again after removing slot 1 and do not go on using the
        // earlier pointer.
        return box;
    }

    // Builds a new menu for each choice, so its entries reflect the layer as it is now. The tests
    // pass force as true when they take "Paste layer" from the top level.
    void chooseFor(core::video::box::IBox* box, LayerPtr const& layer, QStringList const& path, bool force = false)
    {
        SourceMenu menu(core(), force, false, true, ids(box, layer), QVariant::fromValue(layer), services(), nullptr);
        choose(menu, path);
    }

    // Labels each layer by its place in `named`, counted from 1, and lists the labels in the
    // sequence of `order`. With A, B, C named and B, A, C as the order, the result is "L2, L1,
    // L3"; a layer that is not in `named` would read "L0".
    static QString names(QList<LayerPtr> const& order, QList<LayerPtr> const& named)
    {
        QStringList result;
        for (LayerPtr const& layer : order)
            result << QStringLiteral("L%1").arg(named.indexOf(layer) + 1);
        return result.join(QStringLiteral(", "));
    }
};

// Bottom first. An entry that would not move the layer does not ask the box to reorder at all.
TEST_F(LayerEntries, TheOrderEntriesMoveTheLayerAsTheTableSays)
{
    struct Case
    {
        char const* entry;
        // Index from the bottom, starting at 0: 0 is L1 and 2 is the top layer, L3.
        int layer;
        char const* order;
        // Whether layersChanged is expected, which is separate from whether the order ends up
        // different.
        bool reordered;
    };
    // The one-step entries expect no signal at the end of the stack, as with "Bring forward" on
    // L3. "Bring to front" on L3 and "Send to back" on L1 expect the signal although the order
    // stays L1, L2, L3.
    Case const cases[] = {
        {"Bring forward", 0, "L2, L1, L3", true},  {"Send backward", 2, "L1, L3, L2", true},
        {"Bring to front", 0, "L2, L3, L1", true}, {"Send to back", 2, "L3, L1, L2", true},
        {"Bring forward", 2, "L1, L2, L3", false}, {"Send backward", 0, "L1, L2, L3", false},
        {"Bring to front", 2, "L1, L2, L3", true}, {"Send to back", 0, "L1, L2, L3", true},
        {"Bring forward", 1, "L1, L3, L2", true},  {"Send backward", 1, "L2, L1, L3", true},
    };
    for (Case const& c : cases) {
        core::video::box::IBox* const box = scene(3);
        // Taken before the menu acts, so the labels stay with the same layers however the box
        // orders them later.
        QList<LayerPtr> const named = box->layers();
        settle();
        // Attached only after settling, so that changes from building the scene do not count as
        // the entry's own.
        QSignalSpy changes(box, &core::video::box::IBox::layersChanged);
        chooseFor(box, named.at(c.layer), {"Manage layers", c.entry});
        settle(20);
        EXPECT_EQ(names(box->layers(), named).toStdString(), c.order) << c.entry << " on L" << c.layer + 1;
        EXPECT_EQ(!changes.isEmpty(), c.reordered) << c.entry << " on L" << c.layer + 1;
        // The next case needs a new scene: in a reused one the layers would start in the order
        // this case left.
        collection()->removeBoxByID(collection()->idAtIndex(1));
        settle();
    }
}

TEST_F(LayerEntries, ALayerCopiedInOneScenePastesAsANewLayerInAnotherAsOftenAsWanted)
{
    core::video::box::IBox* const from = liveBox();
    QList<LayerPtr> const layers = layersOf(from, 2);
    LayerPtr const copied = layers.last();
    // Opacity and geometry serve as the mark by which the pasted layers are recognised in the
    // other scene.
    copied->setOpacity(40);
    copied->setGeometryIfAllowed(QRectF(0.1, 0.2, 0.3, 0.4));
    chooseFor(from, copied, {"Manage layers", "Copy layer"});
    QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QStringLiteral("application/video-layer-settings-data")));

    core::video::box::IBox* const to = scene(1);
    // Pasting twice from one copy shows that the clipboard is not used up: the scene grows from 1
    // layer to 2, then to 3, and the new layer is last, on top.
    for (int pasted = 1; pasted <= 2; ++pasted) {
        chooseFor(to, to->layers().first(), {"Paste layer"}, true);
        ASSERT_EQ(to->layerCount(), 1 + pasted);
        LayerPtr const made = to->layers().last();
        EXPECT_EQ(made->opacity(), 40);
        EXPECT_EQ(made->geometry(), QRectF(0.1, 0.2, 0.3, 0.4));
    }
    // The entry at the end of "Manage layers" does the same.
    chooseFor(to, to->layers().first(), {"Manage layers", "Paste layer"});
    // One layer at the start, two pasted in the loop and one pasted here.
    EXPECT_EQ(to->layerCount(), 4);
    EXPECT_EQ(from->layerCount(), 2) << "copying leaves the scene as it was";
}

TEST_F(LayerEntries, ForeignOrEmptyClipboardBytesAddNoLayer)
{
    core::video::box::IBox* const box = scene(2);
    // The second array needs its explicit length, because it begins with a zero byte and would
    // otherwise be taken as empty.
    for (QByteArray const& bytes : {QByteArray("not a layer at all"), QByteArray("\x00\x01\xff", 3)}) {
        putOnClipboard(bytes);
        chooseFor(box, box->layers().first(), {"Paste layer"}, true);
        EXPECT_EQ(box->layerCount(), 2);
    }
    putOnClipboard(QByteArray());
    SourceMenu menu(core(), true, false, false, ids(box, box->layers().first()), QVariant(), services(), nullptr);
    QAction* const paste = main_menu_fixture::entryAt(menu, {"Paste layer"});
    // With empty data the entry may be absent or present; either is accepted as long as no layer
    // is added.
    if (paste) {
        paste->trigger();
        settle();
    }
    EXPECT_EQ(box->layerCount(), 2);
}

TEST_F(LayerEntries, AddRemoveLockAndFitChangeTheLayerOrTheScene)
{
    core::video::box::IBox* const box = scene(2);
    LayerPtr const layer = box->layers().last();
    chooseFor(box, layer, {"Add new layer"});
    EXPECT_EQ(box->layerCount(), 3);
    chooseFor(box, layer, {"Remove layer"});
    EXPECT_EQ(box->layerCount(), 2);
    // The layer that goes is the one the menu was opened for, not the one just added.
    EXPECT_FALSE(box->layers().contains(layer));

    LayerPtr const kept = box->layers().last();
    chooseFor(box, kept, {"Manage layers", "Lock layer"});
    EXPECT_TRUE(kept->isLocked());
    // The entry's label follows the layer's state, so the second choice looks for "Unlock layer"
    // in a newly built menu.
    chooseFor(box, kept, {"Manage layers", "Unlock layer"});
    EXPECT_FALSE(kept->isLocked());

    // Geometry is in fractions of the scene. Starting from a quarter-width rectangle off the
    // origin, the fit has to change both position and size.
    kept->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.25, 0.25));
    chooseFor(box, kept, {"Manage layers", "Fit to screen"});
    EXPECT_EQ(kept->geometry(), QRectF(0, 0, 1, 1));
}

TEST_F(LayerEntries, ScaleToSourceSizeGivesThePictureItsOwnPixels)
{
    core::video::box::IBox* const box = scene(2);
    LayerPtr const layer = box->layers().last();
    QString const path = QDir::homePath() + QStringLiteral("/quarter.png");
    QSize const output = video()->frameSize();
    ASSERT_FALSE(output.isEmpty());
    // A quarter of the output on each side, so an output of 1280x720 would give a 320x180 picture
    // and an expected geometry of 0.25 by 0.25. The tolerance below absorbs rounding to whole
    // pixels.
    QImage picture(output / 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(path));
    layer->player()->playlist()->clear();
    layer->player()->playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(path));
    layer->player()->play();
    // The source's size is not there at once after play(), and scaling to it needs a size that is
    // known.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        auto const source = layer->player()->currentSource();
        return source && !source->frameSize().isEmpty();
    }));
    // Starts at the full scene, so the expected quarter can only come from the entry.
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    chooseFor(box, layer, {"Manage layers", "Scale to source size"});
    EXPECT_NEAR(layer->geometry().width(), 0.25, 0.01);
    EXPECT_NEAR(layer->geometry().height(), 0.25, 0.01);
}

// The object tools start their object in the scene being edited, whatever box the menu was opened for.
TEST_F(LayerEntries, ObjectToolsStartTheirObjectInTheEditedScene)
{
    struct Case
    {
        char const* entry;
        IObjectItem::Type type;
    };
    Case const cases[] = {
        {"Draw", IObjectItem::Type::Draw},
        {"Effects", IObjectItem::Type::EffectStack},
        {"Time", IObjectItem::Type::Time},
        {"Text", IObjectItem::Type::Text},
    };
    core::video::box::IBox* const edited = liveBox();
    // Makes the live scene the edited one, while the menus below are opened for the scene in slot
    // 1.
    collection()->editBoxWithID(collection()->liveBoxID());
    settle();
    core::video::box::IBox* const other = scene(1);
    for (Case const& c : cases) {
        chooseFor(other, other->layers().first(), {c.entry});
        bool made = false;
        // Looks through the whole list, since objects from earlier cases stay in the edited scene.
        for (auto const& object : edited->objects())
            made = made || object->type() == c.type;
        EXPECT_TRUE(made) << c.entry;
        EXPECT_TRUE(other->objects().empty()) << c.entry;
    }
}

// Every entry that needs the scene does nothing once it is gone, though the menu still shows them.
TEST_F(LayerEntries, ASceneDeletedWhileItsMenuIsOpenIsLeftAloneByEveryEntry)
{
    core::video::box::IBox* const box = scene(2);
    LayerPtr const layer = box->layers().last();
    // A real exported layer, so that the paste entries have valid data and only the missing scene
    // can stop them.
    putOnClipboard(box->exportLayer(layer));
    auto scenes = [this] {
        int count = 0;
        // Negative ids stand for empty slots and are not counted.
        for (int const id : collection()->allBoxIDs())
            count += id >= 0 ? 1 : 0;
        return count;
    };
    // Counted with slot 1 filled. After each removal the count must be one lower; an entry that
    // brought a scene back would raise it again.
    int const before = scenes();
    QStringList const entries[] = {{"Add new layer"},
                                   {"Remove layer"},
                                   {"Paste layer"},
                                   {"Manage layers", "Bring forward"},
                                   {"Manage layers", "Bring to front"},
                                   {"Manage layers", "Send backward"},
                                   {"Manage layers", "Send to back"},
                                   {"Manage layers", "Copy layer"},
                                   {"Manage layers", "Paste layer"}};
    for (QStringList const& path : entries) {
        // The previous round removed slot 1, so this creates the scene anew.
        core::video::box::IBox* const target = scene(2);
        LayerPtr const own = target->layers().last();
        SourceMenu menu(core(), true, false, false, ids(target, own), QVariant::fromValue(own), services(), nullptr);
        main_menu_fixture::whileOpen(
            [&](QMenu*) {
                // Removed only once the menu is open, so its entries were built for a scene that
                // still existed. From here on `target` must not be used.
                collection()->removeBoxByID(collection()->idAtIndex(1));
                settle();
                QAction* const entry = main_menu_fixture::entryAt(menu, path);
                ASSERT_NE(entry, nullptr) << path.join('/').toStdString();
                entry->trigger();
            },
            [&] { menu.exec(QPoint(200, 100)); });
        settle();
        EXPECT_EQ(scenes(), before - 1) << path.join('/').toStdString();
    }
    // The clipboard still holds the layer that was copied before.
    QMimeData const* const data = QGuiApplication::clipboard()->mimeData();
    // "Copy layer" was among the entries tried, and it must not have replaced the data with
    // nothing.
    EXPECT_TRUE(data && !data->data(QStringLiteral("application/video-layer-settings-data")).isEmpty());
}

} // namespace source_menu_test
