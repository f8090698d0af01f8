// The preview's facade over a real engine root: the live frame it hands out is the engine's, its frame notices
// arrive on the interface thread, scene commands reach the collection and unknown or removed scenes are refused
// without effect, and the pointer it is handed reaches the engine's mouse manager (selection, context menu). A
// transition type's preview frames are the engine's drawing of that type at the progress asked for.

#include "core/facade/facades.h"
#include "core/facade/preview.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/pip/type.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QThread>

#include <cstdlib>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace preview_facade_test {

using core::facade::Preview;
using core::video::box::IBox;

class PreviewFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        // A second scene to edit and take live.
        while (collection->count() < 3)
            ASSERT_GE(collection->createBoxAtIndex(collection->count() - 1), 0);
        for (int const id : collection->allBoxIDs())
            if (id != live->id()) {
                other = collection->boxByID(id);
                break;
            }
        ASSERT_NE(other, nullptr);
        collection->editBoxWithID(live->id());
    }

    Preview& preview() { return facades.preview(); }

    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::box::ICollection* collection = nullptr;
    IBox* live = nullptr;
    IBox* other = nullptr;
};

TEST_F(PreviewFacade, HandsOutTheEnginesLiveFrameAndAnnouncesFramesOnItsThread)
{
    EXPECT_EQ(preview().frameSize(), root.video()->frameSize());
    EXPECT_FALSE(preview().frameSize().isEmpty());

    QThread* announcedOn = nullptr;
    int announced = 0;
    QObject::connect(&preview(), &Preview::liveFrameRendered, &preview(), [&] {
        announcedOn = QThread::currentThread();
        ++announced;
    });
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return announced >= 2; }))
        << "no composed frame reached the facade";
    EXPECT_EQ(announcedOn, preview().thread());
    std::shared_ptr<core::media::ImageSample> const frame = preview().liveFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->image().size(), root.video()->frameSize());
}

// Each scene command reaches the collection and its signal carries the scene's ID; a scene that is not there is
// refused and nothing changes.
TEST_F(PreviewFacade, EditsAndTakesScenesLiveByTheirIds)
{
    QSignalSpy edited(&preview(), &Preview::editedSceneChanged);
    QSignalSpy taken(&preview(), &Preview::liveSceneChanged);
    EXPECT_EQ(preview().liveScene(), live->id());
    EXPECT_EQ(preview().editedScene(), live->id());

    ASSERT_TRUE(preview().editScene(other->id()));
    EXPECT_EQ(collection->previewBoxID(), other->id());
    EXPECT_EQ(preview().editedScene(), other->id());
    ASSERT_FALSE(edited.isEmpty());
    EXPECT_EQ(edited.last().at(0).toInt(), other->id());

    ASSERT_TRUE(preview().endSceneEditing());
    EXPECT_EQ(collection->previewBoxID(), live->id());
    EXPECT_EQ(edited.last().at(0).toInt(), live->id());

    int const otherId = other->id();
    ASSERT_TRUE(preview().takeLive(otherId));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection->liveBoxID() == otherId; }));
    EXPECT_EQ(preview().liveScene(), otherId);
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_EQ(taken.last().at(0).toInt(), otherId);
}

TEST_F(PreviewFacade, RefusesScenesThatAreNotThere)
{
    int const liveId = live->id();
    int const goneId = other->id();
    collection->removeBoxByID(goneId);
    ASSERT_EQ(collection->boxByID(goneId), nullptr);
    QSignalSpy edited(&preview(), &Preview::editedSceneChanged);
    QSignalSpy taken(&preview(), &Preview::liveSceneChanged);

    struct Case
    {
        char const* name;
        int sceneId;
    };
    Case const cases[] = {{"none", -1}, {"never made", 1 << 20}, {"removed", goneId}};
    for (Case const& c : cases) {
        EXPECT_FALSE(preview().editScene(c.sceneId)) << c.name;
        EXPECT_FALSE(preview().takeLive(c.sceneId)) << c.name;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(collection->previewBoxID(), liveId);
    EXPECT_EQ(collection->liveBoxID(), liveId);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(taken.isEmpty());
}

// A right click on a layer selects it and asks for its menu; a left click on an empty layer offers its menu too, a
// middle click nothing; ending the editing leaves no object edited.
TEST_F(PreviewFacade, PointerReachesTheMouseManager)
{
    live->setPipMode(core::video::pip::FreePip);
    while (live->layerCount() > 1)
        live->removeLayer(live->layers().last());
    auto const layer = live->layerCount() ? live->layers().first() : live->createLayer();
    ASSERT_TRUE(layer);
    layer->setLock(false);
    layer->setHidden(false);
    layer->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
    core::video::ObjectController* const objects = collection->objectController();
    ASSERT_NE(objects, nullptr);
    QSignalSpy menus(&preview(), &Preview::contextMenuRequested);

    QPointF const onLayer(0.75, 0.75);
    preview().pointerEntered();
    preview().pointerMoved(onLayer, Qt::NoModifier);
    preview().pointerPressed(onLayer, Qt::RightButton);
    preview().pointerReleased(onLayer, Qt::RightButton);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(objects->selectedLayer(), layer);

    // The middle button reaches nothing; a left click on a layer with nothing to play selects it and offers the
    // menu that adds a source.
    preview().pointerPressed(onLayer, Qt::MiddleButton);
    preview().pointerReleased(onLayer, Qt::MiddleButton);
    EXPECT_EQ(menus.count(), 1);
    preview().pointerPressed(onLayer, Qt::LeftButton);
    preview().pointerReleased(onLayer, Qt::LeftButton);
    EXPECT_EQ(menus.count(), 2);
    EXPECT_EQ(objects->selectedLayer(), layer);

    objects->startEdit();
    preview().endObjectEditing();
    EXPECT_EQ(objects->mode(), core::video::ObjectController::NoObjectEditing);
    preview().wheelTurned(onLayer, 15, Qt::NoModifier);
    preview().pointerLeft();
}

// A solid picture of a size other than the frame's, so that the frame shows it scaled.
QImage solidPicture(QColor const& colour)
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

bool near(QRgb pixel, QColor const& expected, int tolerance)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance &&
           std::abs(qGreen(pixel) - expected.green()) <= tolerance &&
           std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

// Each row: a type at a progress, and the colours of the frame's left and right quarter: blue is the incoming
// picture, orange the outgoing one, white the background.
TEST_F(PreviewFacade, TransitionFramesShowTheTypeAtTheProgressAskedFor)
{
    using core::video::transition::Type;
    QColor const blue(0, 0, 255);
    QColor const orange(255, 128, 0);
    QColor const white(Qt::white);
    QColor const black(Qt::black);
    QColor const half(128, 64, 128);
    struct Case
    {
        char const* name;
        Type type;
        double progress;
        QColor left;
        QColor right;
    } const cases[] = {
        {"a cut shows the incoming picture at once", Type::Cut, 0.2, blue, blue},
        {"a crossfade starts on the outgoing picture", Type::Crossfade, 0.0, orange, orange},
        {"a crossfade half way mixes both", Type::Crossfade, 0.5, half, half},
        {"a crossfade ends on the incoming picture", Type::Crossfade, 1.0, blue, blue},
        {"a wipe half way shows each picture on its side", Type::WipeHorizontal, 0.5, blue, orange},
        {"a pass through black is dark before its middle", Type::ThroughBlack, 0.45, black, black},
        {"progress below 0 counts as 0", Type::Crossfade, -3.0, orange, orange},
        {"progress above 1 counts as 1", Type::WipeHorizontal, 7.0, blue, blue},
        {"Random draws the background only", Type::Random, 0.5, white, white},
        {"a value of no type draws the background only", Type(99), 0.5, white, white},
    };
    QImage const incoming = solidPicture(blue);
    QImage const outgoing = solidPicture(orange);
    for (Case const& c : cases) {
        QImage const frame = Preview::transitionFrame(c.type, c.progress, incoming, outgoing, QSize(40, 20), white);
        ASSERT_EQ(frame.size(), QSize(40, 20)) << c.name;
        EXPECT_TRUE(near(frame.pixel(5, 10), c.left, 40)) << c.name << ": " << std::hex << frame.pixel(5, 10);
        EXPECT_TRUE(near(frame.pixel(34, 10), c.right, 40)) << c.name << ": " << std::hex << frame.pixel(34, 10);
    }
}

TEST_F(PreviewFacade, ATransitionFrameOfNoSizeIsNullAndMissingPicturesLeaveTheBackground)
{
    using core::video::transition::Type;
    QImage const picture = solidPicture(Qt::blue);
    EXPECT_TRUE(Preview::transitionFrame(Type::Cut, 0.5, picture, picture, QSize(), Qt::white).isNull());
    EXPECT_TRUE(Preview::transitionFrame(Type::Cut, 0.5, picture, picture, QSize(0, 10), Qt::white).isNull());
    QImage const frame = Preview::transitionFrame(Type::Crossfade, 0.5, QImage(), QImage(), QSize(6, 4), Qt::green);
    ASSERT_EQ(frame.size(), QSize(6, 4));
    EXPECT_EQ(frame.pixel(3, 2), QColor(Qt::green).rgb());
}

} // namespace preview_facade_test

namespace preview_facade_test {

// The scene's decorations as the large views play them: what the scene draws for the user (here the frame of the
// selected layer) comes out pixel for pixel as drawn straight onto the view; an unknown or removed scene, or an
// empty target, gives an empty picture.
TEST_F(PreviewFacade, RecordsWhatTheSceneDrawsForTheUser)
{
    live->setPipMode(core::video::pip::FreePip);
    auto const layer = live->layerCount() ? live->layers().first() : live->createLayer();
    ASSERT_TRUE(layer);
    layer->setHidden(false);
    layer->setGeometryIfAllowed(QRectF(0.25, 0.25, 0.5, 0.5));
    collection->objectController()->selectLayer(layer);
    QRectF const target(10, 20, 320, 180);
    auto const blank = [] {
        QImage image(340, 210, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    };

    QImage straight = blank();
    QPainter onStraight(&straight);
    live->drawForUser(&onStraight, target);
    onStraight.end();
    QImage played = blank();
    QPainter onPlayed(&played);
    onPlayed.drawPicture(0, 0, preview().sceneDecorations(live->id(), target));
    onPlayed.end();
    ASSERT_NE(straight, blank()) << "the selected layer's frame is drawn";
    EXPECT_EQ(played, straight);

    int const goneId = other->id();
    collection->removeBoxByID(goneId);
    EXPECT_TRUE(preview().sceneDecorations(goneId, target).isNull());
    EXPECT_TRUE(preview().sceneDecorations(-1, target).isNull());
    EXPECT_TRUE(preview().sceneDecorations(1 << 20, target).isNull());
    EXPECT_TRUE(preview().sceneDecorations(live->id(), QRectF()).isNull());
}

} // namespace preview_facade_test
