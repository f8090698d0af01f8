// The source picture of the source properties dialog on the OpenGL back-end (Mesa, on the test's X display): the
// frame lives in a texture and is read back, a call behind, into the picture the dialog paints.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/source_picture.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/interfaces/render/i_context.h"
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

// Runs the source picture through a real engine root twice over: a throwaway root sets the render
// type, and a second one then draws with OpenGL. A red PNG goes onto a new layer of the live
// scene, and the layers' facade hands out the picture by layer ID. The test keeps asking for that
// picture while events run, then checks the size and colour that came back.
VZ_USE_TEST_MAIN(gui_application);

namespace {

TEST(LayersCropFacadeGl, TheFrameIsReadBackFromItsTexture)
{
    // The back-end is chosen when the engine starts: a first start stores it for the second.
    {
        test_support::Root first;
        first.root->settings()->general()->setVideoRenderType(core::video::RenderType::OpenGL);
    }
    // Built only after the block above has destroyed the first root, so two engines never live
    // side by side here.
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    core::video::render::IContext* const context = root.video()->uiContext();
    // A machine without an accelerated context fails the test here; it is not skipped.
    ASSERT_TRUE(context && context->isGpuAccelerated()) << "no OpenGL here";

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage stripes(300, 100, QImage::Format_RGB32);
    stripes.fill(QColor(200, 40, 40));
    QString const path = folder.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(stripes.save(path));

    auto* const scene = root.video()->boxCollection()->boxByID(root.video()->boxCollection()->liveBoxID());
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->setPipMode(core::video::pip::FreePip));
    QSharedPointer<core::video::layer::ILayer> const layer = scene->createLayer();
    ASSERT_TRUE(layer);
    // The facade's order runs parallel to the scene's layers, so the layer's index there finds its
    // ID.
    int const id = facades.layers().order(scene->id()).value(scene->layers().indexOf(layer));
    core::video::player::Player& player = *layer->player();
    auto const image = QSharedPointer<core::video::source::info::ImageInfo>::create(path);
    ASSERT_TRUE(test_support::showSource(
        player, image,
        [&] {
            // Ready matters as well as the match: the item can be current before its image is
            // loaded.
            return player.currentSource() && player.currentSource()->info() == image &&
                   player.currentSource()->state() == core::video::source::Source::Ready;
        },
        250, std::chrono::milliseconds(20)));

    std::unique_ptr<core::facade::SourcePicture> const picture = facades.layers().sourcePicture(id);
    ASSERT_TRUE(picture);
    // An impossible size, so the check below passes only if the call wrote it.
    QSizeF size(-1, -1);
    QImage shown;
    // Early calls may return a null image, so each round asks again.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        shown = picture->picture(QSize(608, 342), &size);
        return !shown.isNull();
    })) << "nothing was read back";
    // The source's own size, not the 608 by 342 asked for.
    EXPECT_EQ(size, QSizeF(300, 100));
    QColor const centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // The tolerance allows red from 192 to 208; swapped red and blue channels would put about 40
    // here and fail.
    EXPECT_NEAR(centre.red(), 200, 8);
    EXPECT_NEAR(centre.green(), 40, 8);
    EXPECT_NEAR(centre.blue(), 40, 8);
}

} // namespace
