// What the source properties dialog reaches of a layer through the layers' facade, over a real engine root: the
// source's crop as it can be shown, a crop applied or refused, the player held on its item, the source's picture
// held weakly, and a layer gone refused.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/source_picture.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

// Checks the crop and picture calls of the layers' facade against the player's own source, so that
// what the facade answers and what the engine holds are compared directly. The fixture makes a
// layer in the live scene, looks up its facade ID and saves a 300 by 100 PNG, but shows nothing
// yet. Each test calls showPicture when it needs a source. One test then walks through good and
// bad crops, the other follows a picture until its layer is removed.
VZ_USE_TEST_MAIN(gui_application);

namespace {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using core::video::source::Source;

class LayersCropFacade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene = root.video()->boxCollection()->boxByID(root.video()->boxCollection()->liveBoxID());
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->setPipMode(core::video::pip::FreePip));
        layer = scene->createLayer();
        ASSERT_TRUE(layer);
        // An index of -1 or one past the end makes value() give 0, which the next check catches as
        // no ID.
        id = facades.layers().order(scene->id()).value(scene->layers().indexOf(layer));
        ASSERT_NE(id, 0);
        ASSERT_TRUE(folder.isValid());
        QImage picture(300, 100, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        path = folder.filePath(QStringLiteral("cyan.png"));
        ASSERT_TRUE(picture.save(path));
    }

    // Makes a new ImageInfo on each call and waits until the player's current source carries that
    // very object and is Ready, so an earlier source cannot pass for this one.
    bool showPicture()
    {
        core::video::player::Player& player = *layer->player();
        auto const image = QSharedPointer<core::video::source::info::ImageInfo>::create(path);
        return test_support::showSource(
            player, image,
            [&] {
                return player.currentSource() && player.currentSource()->info() == image &&
                       player.currentSource()->state() == Source::Ready;
            },
            250, std::chrono::milliseconds(20));
    }

    // Dereferences the current source unchecked: call it only after showPicture has succeeded.
    Source& source() { return *layer->player()->currentSource(); }
    core::facade::Layers& layers() { return facades.layers(); }

    // The order of the members matters: the facades are built from the root, and since members are
    // destroyed in reverse, the layer and then the facades go before it.
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::box::IBox* scene = nullptr;
    LayerPtr layer;
    int id = 0;
    QTemporaryDir folder;
    QString path;
};

TEST_F(LayersCropFacade, TheCropIsReadAsTheFrameCanShowItAndOnlyAUsableOneIsApplied)
{
    // Has to run before showPicture, while the new layer is still empty.
    EXPECT_FALSE(layers().cropSource(id)) << "a layer that plays nothing has no source to crop";
    ASSERT_TRUE(showPicture());
    std::optional<core::facade::CropSourceInfo> const shown = layers().cropSource(id);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->kind, core::video::source::info::Type::Image);
    EXPECT_TRUE(shown->cameraName.isEmpty());
    EXPECT_EQ(shown->crop, Source::defaultCroppedRect());
    EXPECT_FALSE(layers().setCropShared(id, true)) << "only a camera shares its crop";

    double const nan = std::numeric_limits<double>::quiet_NaN();
    // Crops are x, y, width and height as fractions of the frame. The first ends at 0.25 + 0.75 =
    // 1, exactly on the right border, and is accepted; 0.5 + 0.6 = 1.1 lies beyond it and is
    // refused.
    struct Case
    {
        char const* name;
        QRectF crop;
        bool applied;
    } const cases[] = {
        {"inside", {0.25, 0.0, 0.75, 1.0}, true},
        {"the whole frame", {0, 0, 1, 1}, true},
        {"no width", {0.5, 0, 0, 1}, false},
        {"negative height", {0, 0.5, 1, -0.25}, false},
        {"NaN", {nan, 0, 0.5, 0.5}, false},
        {"beyond the right border", {0.5, 0, 0.6, 1}, false},
        {"left of the frame", {-0.1, 0, 0.5, 1}, false},
    };
    for (Case const& c : cases) {
        // The cases build on one another: "no width" must leave the whole frame that the case
        // before it applied. Reading the crop before the call gives the value a refusal has to
        // keep.
        QRectF const before = source().croppedRect();
        EXPECT_EQ(layers().applyCrop(id, c.crop, QSizeF(300, 100)), c.applied) << c.name;
        EXPECT_EQ(source().croppedRect(), c.applied ? c.crop : before) << c.name;
        EXPECT_EQ(layers().cropSource(id)->crop, source().croppedRect()) << c.name;
    }
}

TEST_F(LayersCropFacade, ThePictureIsTheSourcesWholeFrameUntilTheSourceGoes)
{
    ASSERT_TRUE(showPicture());
    // A crop to the lower right quarter, set before the picture is made. The image has one colour,
    // so only the size can tell: a cropped picture would be 150 by 50.
    source().setCroppedRect(QRectF(0.5, 0.5, 0.5, 0.5));
    std::unique_ptr<core::facade::SourcePicture> picture = layers().sourcePicture(id);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->drawnAtPreviewSize());
    QSizeF size(-1, -1);
    QImage shown;
    // The source hands its frame out once it has made one.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        shown = picture->picture(QSize(608, 342), &size);
        return !shown.isNull();
    }));
    // Uncropped: the whole picture, at the source's own size.
    EXPECT_EQ(shown.size(), QSize(300, 100));
    EXPECT_EQ(size, QSizeF(300, 100));
    // PNG is lossless, so the colour can be compared exactly.
    EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::darkCyan));

    // Holding shows on the player as looping its current item, and letting go must clear that
    // again.
    EXPECT_TRUE(layers().holdCurrentItem(id, true));
    EXPECT_TRUE(layer->player()->loopCurrentItem());
    EXPECT_TRUE(layers().holdCurrentItem(id, false));
    EXPECT_FALSE(layer->player()->loopCurrentItem());

    // A scene keeps its last layer: another one stays.
    ASSERT_GT(layers().addLayer(scene->id()), 0);
    ASSERT_TRUE(layers().removeLayer(id));
    // Drops the test's own strong reference; while it lasted, the layer and its source could
    // outlive the removal and the refusals below would prove nothing.
    layer.reset();
    EXPECT_FALSE(layers().cropSource(id));
    EXPECT_FALSE(layers().sourcePicture(id));
    EXPECT_FALSE(layers().applyCrop(id, QRectF(0, 0, 0.5, 0.5), QSizeF(300, 100)));
    EXPECT_FALSE(layers().setCropShared(id, true));
    EXPECT_FALSE(layers().holdCurrentItem(id, true));
    // The picture made before holds the source weakly: once the layer let it go, there is none.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        // Polled, because the source may be let go only after more events have run.
        return picture->picture(QSize(608, 342), &size).isNull();
    })) << "the gone layer's source is still shown";
}

} // namespace
