// A layer's colour adjustment, corner radius and opacity through the layers' facade over a real engine root: what
// is written reaches the engine's layer as the layer keeps it, the reports carry the layer's values (also for a
// change made on the engine's layer directly), values outside the ranges are clamped or refused, and an ID that
// names no living layer is refused without a report.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/palette.h"
#include "tests/support/engine_root.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// Writes looks through the facade and reads them back from the engine's layer, then does the
// reverse. The fixture builds an engine root with facades over it, adds one layer to the live
// scene and keeps both its ID and a shared pointer to it. Signal spies are created before the
// writes they watch, and their counts are read without waiting, so a report has to arrive before
// the setter returns.
VZ_USE_TEST_MAIN(gui_application);

namespace core::facade {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayerPalette. A grey palette with saturation -100 prints as "grey 0/0/-100/0/0/0" in a failure
// message.
inline void PrintTo(LayerPalette const& palette, std::ostream* out)
{
    *out << (palette.greyscale ? "grey " : "") << palette.brightness << '/' << palette.contrast << '/'
         << palette.saturation << '/' << palette.red << '/' << palette.green << '/' << palette.blue;
}

} // namespace core::facade

namespace {

using core::facade::LayerPalette;
using core::facade::Layers;
using core::video::layer::ILayer;

class LayersFacadeLooks : public ::testing::Test
{
protected:
    // A fatal assertion here makes GoogleTest skip the test body, so the tests use scene, id and
    // layer without checking them again.
    void SetUp() override
    {
        core::video::box::ICollection* const collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        scene = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(scene, nullptr);
        id = layers().addLayer(scene->id());
        ASSERT_NE(id, 0);
        // A new layer goes on top, which is the end of the scene's list, so back() is the layer
        // that id names.
        layer = scene->layers().back();
    }

    Layers& layers() { return facades.layers(); }

    test_support::Root root;
    // Declared after root, so it is built on a living engine and destroyed before it.
    core::facade::Facades facades{*root.root};
    core::video::box::IBox* scene = nullptr;
    int id = 0;
    QSharedPointer<ILayer> layer;
};

LayerPalette paletteOf(bool greyscale, int brightness, int contrast, int saturation, int red, int green, int blue)
{
    LayerPalette palette;
    palette.greyscale = greyscale;
    palette.brightness = brightness;
    palette.contrast = contrast;
    palette.saturation = saturation;
    palette.red = red;
    palette.green = green;
    palette.blue = blue;
    return palette;
}

TEST_F(LayersFacadeLooks, APaletteReachesTheLayerClampedAndEveryWriteIsReported)
{
    struct Case
    {
        char const* name;
        LayerPalette written;
        LayerPalette kept;
    };
    // The rows share one layer and run in order: "the same again" writes just what the clamped row
    // before it left. The first row gives each channel its own number, so two channels swapped on
    // the way would show.
    Case const cases[] = {
        {"each value its own", paletteOf(false, 1, -2, 3, -4, 5, -6), paletteOf(false, 1, -2, 3, -4, 5, -6)},
        {"the range's ends", paletteOf(true, -255, 255, -255, 255, -255, 255),
         paletteOf(true, -255, 255, -255, 255, -255, 255)},
        {"beyond the range", paletteOf(false, 300, -300, 256, -256, 1000, -1000),
         paletteOf(false, 255, -255, 255, -255, 255, -255)},
        // The layer reports a write that changes nothing too.
        {"the same again", paletteOf(false, 255, -255, 255, -255, 255, -255),
         paletteOf(false, 255, -255, 255, -255, 255, -255)},
        {"the default", LayerPalette(), LayerPalette()},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy reports(&layers(), &Layers::paletteChanged);
        ASSERT_TRUE(layers().setPalette(id, c.written));
        EXPECT_EQ(layers().palette(id), c.kept);
        // The engine's palette has field names of its own, so the mapping is checked field by
        // field.
        core::video::Palette const engine = layer->palette();
        EXPECT_EQ(engine.grayscale, c.kept.greyscale);
        EXPECT_EQ(engine.brightness, c.kept.brightness);
        EXPECT_EQ(engine.contrast, c.kept.contrast);
        EXPECT_EQ(engine.saturation, c.kept.saturation);
        EXPECT_EQ(engine.redIntensity, c.kept.red);
        EXPECT_EQ(engine.greenIntensity, c.kept.green);
        EXPECT_EQ(engine.blueIntensity, c.kept.blue);
        // Fatal, because at(0) below needs a report to read. Writing brightness 300 must give one
        // report, and it carries 255.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.at(0).at(0).toInt(), id);
        EXPECT_EQ(reports.at(0).at(1).value<LayerPalette>(), c.kept);
    }
}

TEST_F(LayersFacadeLooks, CornerRadiusAndOpacityTakeTheirRangesOnlyAndReportChanges)
{
    // Known starting values make the first rows, 0.25 and 40, real changes whatever the layer held
    // before.
    layers().setCornerRadius(id, 0.0f);
    layers().setOpacity(id, 100);
    struct Case
    {
        char const* name;
        float radius;
        bool taken;
        // Whether the layer reports it: an unchanged value is not.
        bool reported;
    };
    // Whether a row is reported depends on the row before it. The refused rows come last and must
    // leave the radius at 0.
    Case const cases[] = {
        {"a quarter", 0.25f, true, true},
        {"the same again", 0.25f, true, false},
        {"one", 1.0f, true, true},
        {"zero", 0.0f, true, true},
        {"below", -0.01f, false, false},
        {"above", 1.01f, false, false},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), false, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        float const before = layer->cornerRadius();
        QSignalSpy reports(&layers(), &Layers::cornerRadiusChanged);
        EXPECT_EQ(layers().setCornerRadius(id, c.radius), c.taken);
        EXPECT_EQ(layer->cornerRadius(), c.taken ? c.radius : before);
        EXPECT_EQ(layers().cornerRadius(id), layer->cornerRadius());
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported)
            EXPECT_EQ(reports.at(0).at(1).toFloat(), c.radius);
    }

    struct OpacityCase
    {
        int opacity;
        bool taken;
        bool reported;
    };
    // From 100: 40 is a change, 40 again is silent, 0 is a change, -1 and 101 are refused and
    // leave 0, so the final 100 is a change again.
    OpacityCase const opacities[] = {{40, true, true},   {40, true, false},   {0, true, true},
                                     {-1, false, false}, {101, false, false}, {100, true, true}};
    for (OpacityCase const& c : opacities) {
        SCOPED_TRACE(c.opacity);
        int const before = layer->opacity();
        QSignalSpy reports(&layers(), &Layers::opacityChanged);
        EXPECT_EQ(layers().setOpacity(id, c.opacity), c.taken);
        EXPECT_EQ(layer->opacity(), c.taken ? c.opacity : before);
        EXPECT_EQ(layers().opacity(id), layer->opacity());
        ASSERT_EQ(reports.size(), c.reported ? 1 : 0);
        if (c.reported)
            EXPECT_EQ(reports.at(0).at(1).toInt(), c.opacity);
    }
}

// What another part of the program changes on the engine's layer reaches the interface too.
TEST_F(LayersFacadeLooks, ChangesMadeOnTheEngineLayerAreReportedWithItsValues)
{
    QSignalSpy palettes(&layers(), &Layers::paletteChanged);
    QSignalSpy radii(&layers(), &Layers::cornerRadiusChanged);
    QSignalSpy opacities(&layers(), &Layers::opacityChanged);
    core::video::Palette palette;
    palette.saturation = -100;
    palette.grayscale = true;
    layer->setPalette(palette);
    layer->setCornerRadius(0.5f);
    layer->setOpacity(30);

    ASSERT_EQ(palettes.size(), 1);
    // The five values not set above are expected as 0, the engine palette's defaults.
    EXPECT_EQ(palettes.at(0).at(1).value<LayerPalette>(), paletteOf(true, 0, 0, -100, 0, 0, 0));
    ASSERT_EQ(radii.size(), 1);
    EXPECT_EQ(radii.at(0).at(0).toInt(), id);
    EXPECT_EQ(radii.at(0).at(1).toFloat(), 0.5f);
    ASSERT_EQ(opacities.size(), 1);
    EXPECT_EQ(opacities.at(0).at(1).toInt(), 30);
}

TEST_F(LayersFacadeLooks, ALayerGoneIsRefusedWithoutReports)
{
    scene->removeLayer(layer);
    // The weak pointer proves that the layer is destroyed and not merely out of the scene. The
    // fixture's own shared pointer would keep it alive, hence the reset first.
    QWeakPointer<ILayer> const weak = layer;
    layer.reset();
    ASSERT_TRUE(weak.isNull()) << "the test still holds the layer";

    QSignalSpy palettes(&layers(), &Layers::paletteChanged);
    QSignalSpy radii(&layers(), &Layers::cornerRadiusChanged);
    QSignalSpy opacities(&layers(), &Layers::opacityChanged);
    // The ID of the layer just destroyed is tried along with zero, a negative number and a number
    // that no layer has.
    for (int const gone : {id, 0, -3, 987654}) {
        SCOPED_TRACE(gone);
        EXPECT_FALSE(layers().palette(gone).has_value());
        EXPECT_FALSE(layers().setPalette(gone, paletteOf(false, 10, 0, 0, 0, 0, 0)));
        EXPECT_FALSE(layers().cornerRadius(gone).has_value());
        EXPECT_FALSE(layers().setCornerRadius(gone, 0.5f));
        EXPECT_FALSE(layers().opacity(gone).has_value());
        EXPECT_FALSE(layers().setOpacity(gone, 50));
    }
    EXPECT_TRUE(palettes.isEmpty());
    EXPECT_TRUE(radii.isEmpty());
    EXPECT_TRUE(opacities.isEmpty());
}

} // namespace
