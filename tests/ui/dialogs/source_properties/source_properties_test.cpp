// The source properties dialog on a real engine: the crop editor driven with the mouse, applied to the layer and
// seen in the composed frame, reset, refused when empty; what stored crops it opens with; a layer or scene gone
// while it is open; the player held on its item.

#include "core/facade/scenes.h"
#include "libcore/video/source/info/crop_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/source_properties/source_properties_fixture.h"
#include "ui/dialogs/crop_area.h"

#include <algorithm>
#include <limits>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace source_properties_test {

// The colour of the composed frame at fractions of the layer's rectangle.
QColor composedAt(core::facade::Facades& facades, int layerId, QPointF const& fraction)
{
    std::shared_ptr<core::media::ImageSample> const frame = facades.preview().liveFrame();
    std::optional<core::facade::LayerInfo> const shown = facades.layers().layer(layerId);
    if (!frame || !shown)
        return {};
    QImage const& image = frame->image();
    QRectF const g = shown->geometry;
    QPoint const p(int((g.x() + fraction.x() * g.width()) * image.width()),
                   int((g.y() + fraction.y() * g.height()) * image.height()));
    return image.rect().contains(p) ? image.pixelColor(p) : QColor();
}

TEST_F(SourcePropertiesTest, TheLeftEdgeDraggedToAQuarterAndAppliedCropsTheLayersPicture)
{
    ASSERT_TRUE(playStripes(*layer));
    open(layerId);
    EXPECT_EQ(dialog->title(), QStringLiteral("Crop Area"));
    EXPECT_TRUE(dialog->isEmpty());
    ui::controls::FlatButton* const reset = button("Reset Crop");
    ui::controls::FlatButton* const apply = button("Apply Crop");
    ASSERT_NE(reset, nullptr);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(reset->isHidden()) << "the whole frame needs no reset";
    EXPECT_FALSE(apply->isEnabled());

    QRectF const before = facades.layers().layer(layerId)->geometry;
    drag({0.0, 0.5}, {0.25, 0.5});
    QRectF const proposed = preview()->croppedRect();
    EXPECT_NEAR(proposed.x(), 0.25, 0.002);
    EXPECT_NEAR(proposed.width(), 0.75, 0.002);
    EXPECT_FALSE(reset->isHidden());
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_EQ(source()->croppedRect(), Source::defaultCroppedRect()) << "nothing is applied before Apply";

    click(apply);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(source()->croppedRect(), proposed);
    // The descriptor, which is what the layer's playlist stores, keeps it.
    ASSERT_NE(source()->info()->cropInfo(), nullptr);
    EXPECT_EQ(source()->info()->cropInfo()->croppedRect(), proposed);
    // The layer takes the crop's shape: three quarters as wide for the same height.
    QRectF const after = facades.layers().layer(layerId)->geometry;
    QSize const frameSize = facades.preview().frameSize();
    double const aspectBefore = before.width() * frameSize.width() / (before.height() * frameSize.height());
    double const aspectAfter = after.width() * frameSize.width() / (after.height() * frameSize.height());
    EXPECT_NEAR(aspectAfter, 2.0 * 0.75, 0.02)
        << "before " << aspectBefore << " " << before.x() << " " << before.y() << " " << before.width() << " "
        << before.height() << " after " << after.x() << " " << after.y() << " " << after.width() << " "
        << after.height();

    // The composed frame shows only the right three quarters: green, blue and white in thirds of the layer.
    bool const shown = test_support::eventuallyRunningEvents([&] {
        return nearColour(composedAt(facades, layerId, {1.0 / 6, 0.5}), kStripes[1]) &&
               nearColour(composedAt(facades, layerId, {0.5, 0.5}), kStripes[2]) &&
               nearColour(composedAt(facades, layerId, {5.0 / 6, 0.5}), kStripes[3]);
    });
    EXPECT_TRUE(shown) << qPrintable(composedAt(facades, layerId, {1.0 / 6, 0.5}).name()) << " "
                       << qPrintable(composedAt(facades, layerId, {0.5, 0.5}).name()) << " "
                       << qPrintable(composedAt(facades, layerId, {5.0 / 6, 0.5}).name());

    // Reset gives the whole frame back at once and hides itself.
    click(reset);
    EXPECT_EQ(source()->croppedRect(), Source::defaultCroppedRect());
    EXPECT_EQ(preview()->croppedRect(), Source::defaultCroppedRect());
    EXPECT_TRUE(reset->isHidden());
}

TEST_F(SourcePropertiesTest, ARectangleOfNoWidthIsNotApplied)
{
    ASSERT_TRUE(playStripes(*layer));
    // Quarters of the frame (608 x 304 pixels) lie on whole pixels.
    source()->setCroppedRect(QRectF(0.25, 0.25, 0.5, 0.5));
    open(layerId);
    EXPECT_FALSE(button("Reset Crop")->isHidden()) << "a cropped source can be reset";
    // The right edge dragged onto the left one.
    drag({0.75, 0.5}, {0.25, 0.5});
    ASSERT_EQ(preview()->croppedRect().width(), 0.0);
    EXPECT_FALSE(preview()->applyCropRect());
    click(button("Apply Crop"));
    EXPECT_EQ(source()->croppedRect(), QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_TRUE(button("Apply Crop")->isEnabled());
    // Refused by the facade too, for any rectangle the frame cannot show.
    EXPECT_FALSE(facades.layers().applyCrop(layerId, QRectF(0.5, 0, 0.6, 1), QSizeF(400, 200)));
    EXPECT_FALSE(facades.layers().applyCrop(layerId, QRectF(0, 0, std::nan(""), 1), QSizeF(400, 200)));
    EXPECT_EQ(source()->croppedRect(), QRectF(0.25, 0.25, 0.5, 0.5));
}

TEST_F(SourcePropertiesTest, AStoredCropTheFrameCannotShowOpensAsTheWholeFrame)
{
    ASSERT_TRUE(playStripes(*layer));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        char const* name;
        QRectF stored;
    } const cases[] = {
        {"NaN", {nan, 0, 0.5, 0.5}},
        {"infinite", {0, 0, inf, 1}},
        {"negative position", {-0.2, 0, 0.5, 0.5}},
        {"negative size", {0.5, 0.5, -0.3, 0.2}},
        {"beyond 1", {0.5, 0, 0.8, 1}},
        {"empty", {0.5, 0.5, 0, 0}},
    };
    for (Case const& c : cases) {
        source()->setCroppedRect(c.stored);
        open(layerId);
        EXPECT_EQ(preview()->croppedRect(), Source::defaultCroppedRect()) << c.name;
        EXPECT_TRUE(button("Reset Crop")->isHidden()) << c.name;
        // A drag from there and Apply: the layer's shape follows from the whole frame, not from the stored values.
        drag({0.0, 0.5}, {0.5, 0.5});
        click(button("Apply Crop"));
        QRectF const applied = source()->croppedRect();
        EXPECT_NEAR(applied.x(), 0.5, 0.002) << c.name;
        QRectF const geometry = facades.layers().layer(layerId)->geometry;
        EXPECT_TRUE(std::isfinite(geometry.width()) && geometry.width() > 0) << c.name;
        dialog.reset();
    }
}

TEST_F(SourcePropertiesTest, NoFrameYetShowsNoiseInsideTheRectangleOnBlack)
{
    ASSERT_TRUE(playFrameless(*layer));
    open(layerId, QSizeF());
    ASSERT_NE(preview(), nullptr);
    // The rectangle the user is editing, over the lower right quarter.
    preview()->setCroppedRect(QRectF(0.5, 0.5, 0.5, 0.5));
    QImage const picture = preview()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRectF const frame = preview()->frameRect();
    // Outside the rectangle (its upper left quarter) the preview is black; inside, grey noise of more than one
    // shade.
    QRect const outside =
        QRectF(frame.x() + 10, frame.y() + 10, frame.width() / 2 - 20, frame.height() / 2 - 20).toRect();
    QRect const inside =
        QRectF(frame.center().x() + 10, frame.center().y() + 10, frame.width() / 2 - 20, frame.height() / 2 - 20)
            .toRect();
    bool allBlack = true;
    for (int y = outside.top(); y <= outside.bottom(); y += 3)
        for (int x = outside.left(); x <= outside.right(); x += 3)
            allBlack = allBlack && picture.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(allBlack) << "frame " << frame.x() << " " << frame.y() << " " << frame.width() << " " << frame.height()
                          << " size " << preview()->sourceSize().width() << "x" << preview()->sourceSize().height();
    QSet<int> shades;
    for (int y = inside.top(); y <= inside.bottom(); y += 3)
        for (int x = inside.left(); x <= inside.right(); x += 3)
            shades.insert(qGray(picture.pixel(x, y)));
    EXPECT_GT(shades.size(), 4) << "no noise inside the rectangle";
}

TEST_F(SourcePropertiesTest, ALayerOrItsSceneGoneWhileOpenBreaksNothing)
{
    struct Case
    {
        char const* name;
        bool wholeScene;
    } const cases[] = {{"layer removed", false}, {"scene removed", true}};
    for (Case const& c : cases) {
        std::vector<int> const slotIds = facades.scenes().slotIDs();
        int const empty = int(std::find(slotIds.begin(), slotIds.end(), -1) - slotIds.begin());
        int const sceneId = facades.scenes().add(empty);
        ASSERT_GE(sceneId, 0) << c.name;
        int const id = facades.layers().addLayer(sceneId);
        ASSERT_GT(id, 0) << c.name;
        core::video::box::IBox* const scene = collection->boxByID(sceneId);
        ASSERT_NE(scene, nullptr);
        // The facade hands out IDs in the scene's order, so the layer added last is the scene's last.
        QSharedPointer<ILayer> target = scene->layers().isEmpty() ? nullptr : scene->layers().last();
        ASSERT_TRUE(target && playStripes(*target)) << c.name;
        open(id);
        drag({0.0, 0.5}, {0.3, 0.5});
        if (c.wholeScene) {
            ASSERT_TRUE(facades.scenes().remove(sceneId)) << c.name;
        } else {
            ASSERT_GT(facades.layers().addLayer(sceneId), 0);
            ASSERT_TRUE(facades.layers().removeLayer(id)) << c.name;
        }
        target.reset();
        QApplication::processEvents();
        preview()->repaint();
        drag({0.3, 0.5}, {0.4, 0.5});
        click(button("Apply Crop"));
        EXPECT_TRUE(button("Apply Crop")->isEnabled()) << c.name << ": nothing was applied";
        dialog.reset();
        if (!c.wholeScene)
            facades.scenes().remove(sceneId);
    }
}

TEST_F(SourcePropertiesTest, ThePlayerHoldsItsItemWhileTheDialogIsOpenAndTheOpenersGetNoPageWithoutASource)
{
    core::video::player::Player& player = *layer->player();
    // A layer that plays nothing: no page, empty, no crash.
    {
        int const bare = facades.layers().addLayer(live->id());
        ASSERT_GT(bare, 0);
        ui::dialogs::SourcePropertiesDialog empty(&facades, bare);
        EXPECT_EQ(empty.page(), nullptr);
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_EQ(empty.title(), QStringLiteral("Crop Area"));
    }
    {
        ui::dialogs::SourcePropertiesDialog gone(&facades, layerId + 1000);
        EXPECT_EQ(gone.page(), nullptr);
        EXPECT_TRUE(gone.isEmpty());
        ui::dialogs::SourcePropertiesDialog none(nullptr, layerId);
        EXPECT_TRUE(none.isEmpty());
    }

    ASSERT_TRUE(playStripes(*layer));
    EXPECT_FALSE(player.loopCurrentItem());
    open(layerId);
    EXPECT_TRUE(player.loopCurrentItem());
    dialog.reset();
    EXPECT_FALSE(player.loopCurrentItem());
}

} // namespace source_properties_test
