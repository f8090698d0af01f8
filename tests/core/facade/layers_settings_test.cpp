// Whether a layer shows its source at the picture's own size, through the layers' facade over a real engine root that
// composes frames: the answer follows the layer as the video thread measures it, each change is reported with the
// layer's ID from the first question on, and an ID that names no living layer answers nothing.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/preview.h"
#include "libcore/settings/types/resolution.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(gui_application);

namespace {

using core::facade::Layers;

class LayersFacadeNativeSize : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root.root->onMainWindowShown();
        ASSERT_TRUE(root.video()->setResolutionType(core::video::resolution::Type::P720));
        ASSERT_TRUE(
            test_support::eventuallyRunningEvents([&] { return facades.preview().frameSize() == QSize(1280, 720); }));
        core::video::box::ICollection* const collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        scene = collection->liveBoxID();
        id = layers().addLayer(scene);
        ASSERT_NE(id, 0);
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(Qt::red);
        path = QString::fromStdString(folder.str()) + QStringLiteral("/picture.png");
        ASSERT_TRUE(picture.save(path));
    }

    Layers& layers() { return facades.layers(); }

    test_support::TempFolder folder;
    test_support::Root root;
    core::facade::Facades facades{*root.root};
    int scene = -1;
    int id = 0;
    QString path;
};

TEST_F(LayersFacadeNativeSize, FollowsTheLayerAndReportsEachChange)
{
    ASSERT_TRUE(layers().placeFiles(id, {path}));
    ASSERT_TRUE(layers().isNativeSize(id).has_value());
    QSignalSpy reports(&layers(), &Layers::nativeSizeChanged);

    // At the picture's own 64 x 36 pixels.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layers().fitToNativeSize(id); }, 10000))
        << "the picture never came";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return layers().isNativeSize(id) == true; }, 10000));

    // Twice as large: no longer the picture's size, and said so with the layer's ID.
    reports.clear();
    QRectF const geometry = layers().layer(id)->geometry;
    ASSERT_TRUE(layers().setGeometry(id, QRectF(geometry.topLeft(), geometry.size() * 2)));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return layers().isNativeSize(id) == false; }, 10000));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !reports.isEmpty(); }, 10000));
    EXPECT_EQ(reports.last().at(0).toInt(), id);
    EXPECT_FALSE(reports.last().at(1).toBool());

    reports.clear();
    ASSERT_TRUE(layers().fitToNativeSize(id));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !reports.isEmpty(); }, 10000));
    EXPECT_EQ(reports.last().at(0).toInt(), id);
    EXPECT_TRUE(reports.last().at(1).toBool());
    EXPECT_EQ(layers().isNativeSize(id), true);
}

TEST_F(LayersFacadeNativeSize, AnIdOfNoLivingLayerAnswersNothing)
{
    EXPECT_FALSE(layers().isNativeSize(0).has_value());
    EXPECT_FALSE(layers().isNativeSize(id + 1000).has_value());
}

} // namespace
