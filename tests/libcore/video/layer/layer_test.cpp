/*
 * Drives a real Layer against a test core and checks it through its getters, its signals and the
 * values found in the settings store. Layer rectangles, crops and mouse points are fractions, and
 * the expected values assume a frame of 1920 x 1080 pixels. The in-process tests share a fixture
 * that resets process-wide settings. trackNativeSize plays the part of a draw: the sizes passed to
 * it feed the native flag, the automatic fit, the aspect correction and panning. The restart tests
 * run disabled tests in child processes on one temporary data folder, so the reader knows only
 * what the writer stored.
 */
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/palette.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/libcore/video/layer/layer_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"
#include "tests/support/transaction_elsewhere.h"

#include <QDataStream>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>

VZ_USE_TEST_MAIN(core_application);

using core::video::LayerTransform;
using core::video::Palette;
using core::video::Rotation;
using core::video::ScaleBehavior;
using core::video::layer::Layer;
using core::video::mouse::Portion;
using layer_test::giveSource;
using layer_test::TestCore;

namespace {

// Tolerance in fractions of the frame. On a 1920 pixel axis it is about 0.19 of a pixel, small
// enough to notice a width of 426.24 pixels that should have been truncated to 426: the difference
// is 0.24 / 1920 = 0.000125.
constexpr double kEps = 1e-4;

// Compares the components one by one, so a failure tells which of them is off. Meant for expected
// values that come out of divisions, such as 1280.0 / 1920.
void expectRectNear(QRectF const& actual, QRectF const& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), kEps);
    EXPECT_NEAR(actual.y(), expected.y(), kEps);
    EXPECT_NEAR(actual.width(), expected.width(), kEps);
    EXPECT_NEAR(actual.height(), expected.height(), kEps);
}

// The settings object is global to the process, so a switch changed through this reference stays
// changed for the tests that run after it.
core::settings::Video& videoSettings()
{
    return *core::settings::globalSettings()->video();
}

// The native-size switches of the video settings as on a first start, so that a test does not inherit them.
class LayerFixture : public ::testing::Test
{
protected:
    // Runs after the core member is constructed and before the test body, so layers made in a body
    // start with these switches off. A test that needs one turns it on itself.
    void SetUp() override
    {
        videoSettings().enableSourceNativeSize(false);
        videoSettings().enableNativeSizeWarning(false);
        videoSettings().enableNativeSizeWarningForType(core::video::source::info::Type::Camera, false);
    }

    // New for each test. Layers keep working with a pointer to it, and as locals of the test body
    // they are destroyed before this member.
    TestCore core;
};

// qFuzzyCompare is relative and useless against zero, so each position coordinate is shifted by 1
// before comparing: 0 and 1e-17 would count as different, 1 and 1 + 1e-17 do not. The scale needs
// no shift, as the layer keeps it between 1 and 4.
bool sameTransform(LayerTransform const& a, LayerTransform const& b)
{
    return a.rotation == b.rotation && a.flipVertical == b.flipVertical && a.flipHorizontal == b.flipHorizontal &&
           qFuzzyCompare(a.scale, b.scale) && qFuzzyCompare(a.position.x() + 1, b.position.x() + 1) &&
           qFuzzyCompare(a.position.y() + 1, b.position.y() + 1) && a.scaleBehavior == b.scaleBehavior;
}

// ---- State and signals -------------------------------------------------------------------------------------------

using LayerState = LayerFixture;

TEST_F(LayerState, NewLayerDefaults)
{
    Layer layer(&core, false);
    EXPECT_EQ(layer.opacity(), 100);
    EXPECT_EQ(layer.cornerRadius(), 0.0f);
    EXPECT_FALSE(layer.isLocked());
    EXPECT_FALSE(layer.isHidden());
    EXPECT_FALSE(layer.isPlaylist());
    EXPECT_EQ(layer.geometry(), QRectF(0, 0, 0, 0));
    EXPECT_TRUE(sameTransform(layer.layerTransform(), LayerTransform()));
    EXPECT_EQ(layer.palette(), Palette());
    EXPECT_FALSE(layer.isNativeSize());
    EXPECT_FALSE(layer.showNativeSizeWarning());
    EXPECT_EQ(layer.sourceType(), 1);
    // An ID of -1 means the layer has no object in the store yet. Other tests rely on this to show
    // that a refused call wrote nothing.
    EXPECT_EQ(layer.ID(), -1) << "construction wrote to the store";
    // The second constructor argument is the initial playlist flag; it is also covered by the
    // default checks above with false.
    EXPECT_TRUE(Layer(&core, true).isPlaylist());
}

// The accepted range is 0 to 100 with both ends included. A value outside it is dropped rather
// than clamped: 101 leaves the old opacity in place and produces neither a signal nor a write.
TEST_F(LayerState, OpacityKeepsItsBoundsAndSignalsOnlyChanges)
{
    Layer layer(&core, false);
    QSignalSpy spy(&layer, &Layer::opacityChanged);
    for (int refused : {101, -1, 1000, -100}) {
        layer.setOpacity(refused);
        EXPECT_EQ(layer.opacity(), 100) << refused;
    }
    layer.setOpacity(100);
    layer.resetOpacity();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(layer.ID(), -1) << "a refused or equal value was written";

    // Starting from 100, each of the three values differs from the one before it, which gives
    // three signals. The last one returns to 100, so the next setOpacity(0) is a change again.
    for (int accepted : {0, 55, 100}) {
        layer.setOpacity(accepted);
        EXPECT_EQ(layer.opacity(), accepted);
    }
    EXPECT_EQ(spy.count(), 3);
    layer.setOpacity(0);
    layer.setOpacity(0);
    layer.resetOpacity();
    // Two more than before: the first 0 and the reset to 100. The repeated 0 adds nothing.
    EXPECT_EQ(spy.count(), 5);
    // The ID may be used here because an accepted value has been written by now. The reset is
    // stored like any other change, so 100 is found and not the earlier 0.
    EXPECT_EQ(test_support::StoredVariants(layer.ID()).stored("opacity"), QVariant(100));
}

// Scalar setters compare with the old value first and stay silent when it is equal, while the
// palette and transform setters signal on each call. The spies are attached before the first call,
// so the counts cover the whole test.
TEST_F(LayerState, SettersSignalOnceAndWrite)
{
    Layer layer(&core, false);
    QSignalSpy radius(&layer, &Layer::cornerRadiusChanged);
    QSignalSpy hidden(&layer, &Layer::hiddenChanged);
    QSignalSpy playlist(&layer, &Layer::playlistTypeChanged);
    QSignalSpy lock(&layer, &Layer::lockChanged);
    QSignalSpy palette(&layer, &Layer::paletteChanged);
    QSignalSpy transform(&layer, &Layer::transformChanged);

    layer.setCornerRadius(0.5f);
    layer.setCornerRadius(0.5f);
    layer.setCornerRadius(-3.0f); // no range check
    EXPECT_EQ(layer.cornerRadius(), -3.0f);
    layer.resetCornerRadius();
    // The three changes are 0 to 0.5, 0.5 to -3 and the reset to 0; the repeated 0.5 is not
    // counted.
    EXPECT_EQ(radius.count(), 3);

    layer.setHidden(true);
    layer.setHidden(true);
    EXPECT_TRUE(layer.isHidden());
    EXPECT_EQ(hidden.count(), 1);

    // The layer was built with the flag false, so the first call is a change and the second is
    // not.
    layer.setAsPlaylist(true);
    layer.setAsPlaylist(true);
    EXPECT_EQ(playlist.count(), 1);

    layer.setLock(true);
    layer.setLock(true);
    EXPECT_EQ(lock.count(), 1);

    // Palette and transform are stored made valid, and signal even when nothing changed.
    Palette wild;
    // Both values lie outside the range of -255 to 255, one on each side, so both clamps are
    // exercised: 999 becomes 255 and -999 becomes -255.
    wild.brightness = 999;
    wild.blueIntensity = -999;
    layer.setPalette(wild);
    layer.setPalette(wild);
    EXPECT_EQ(layer.palette().brightness, 255);
    EXPECT_EQ(layer.palette().blueIntensity, -255);
    EXPECT_EQ(palette.count(), 2);

    LayerTransform t;
    // The scale is cut to its maximum of 4, and each position coordinate is brought into 0 to 1,
    // so (-1, 2) becomes (0, 1).
    t.scale = 9.0f;
    t.position = QPointF(-1, 2);
    layer.setLayerTransform(t);
    layer.setLayerTransform(t);
    EXPECT_EQ(layer.layerTransform().scale, 4.0f);
    EXPECT_EQ(layer.layerTransform().position, QPointF(0, 1));
    EXPECT_EQ(transform.count(), 2);

    // Reads the store by the layer's ID instead of asking the layer, so a setter that only changed
    // memory would fail here. The stored palette and transform must be the corrected ones, not the
    // values passed in.
    test_support::StoredVariants stored(layer.ID());
    EXPECT_EQ(stored.stored("corners_radius"), QVariant(0.0f));
    EXPECT_EQ(stored.stored("is_playlist"), QVariant(true));
    EXPECT_EQ(stored.stored("lock"), QVariant(true));
    EXPECT_EQ(stored.stored("palette").value<Palette>().brightness, 255);
    EXPECT_EQ(stored.stored("transform").value<LayerTransform>().scale, 4.0f);
    EXPECT_FALSE(stored.stored("hidden").isValid()) << "hidden is not persisted";
}

// clear does two things: it removes the playlist's items and puts the transform back to its
// default. Scale and rotation are both set beforehand so that a partial reset would show.
TEST_F(LayerState, ClearEmptiesThePlaylistAndResetsTheTransform)
{
    Layer layer(&core, true);
    giveSource(layer, QSize(640, 480));
    LayerTransform t;
    t.scale = 2.0f;
    t.rotation = Rotation::Rotate180;
    layer.setLayerTransform(t);
    layer.clear();
    EXPECT_EQ(layer.player()->playlist()->count(), 0);
    EXPECT_TRUE(sameTransform(layer.layerTransform(), LayerTransform()));
}

// ---- Geometry rules --------------------------------------------------------------------------------------------

using LayerGeometry = LayerFixture;

TEST_F(LayerGeometry, LockKeepsTheGeometry)
{
    Layer layer(&core, false);
    QSignalSpy spy(&layer, &Layer::geometryChanged);
    layer.setGeometry(QRectF(-0.5, 0.2, 1.5, 0.4)); // beyond the frame is allowed
    EXPECT_EQ(layer.geometry(), QRectF(-0.5, 0.2, 1.5, 0.4));
    // Setting the same rectangle again signals a second time, so a listener cannot take
    // geometryChanged as proof that the value differs.
    layer.setGeometry(QRectF(-0.5, 0.2, 1.5, 0.4)); // no comparison with the old value
    EXPECT_EQ(spy.count(), 2);

    // From here on the lock must hold against three ways of changing the geometry: the plain
    // setter, the conditional one and the crop update. That crop change would halve the rectangle
    // of an unlocked layer, so an unchanged result shows the lock at work.
    layer.setLock(true);
    layer.setGeometry(QRectF(0, 0, 1, 1));
    layer.setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    layer.updateGeometryForNewCropRect(QSizeF(-1, -1), QRectF(0, 0, 1, 1), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(layer.geometry(), QRectF(-0.5, 0.2, 1.5, 0.4));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(test_support::StoredVariants(layer.ID()).stored("geometry"), QVariant(QRectF(-0.5, 0.2, 1.5, 0.4)));
}

// The fitted size is source pixels times crop, cut to whole pixels, divided by the frame: 1280 /
// 1920 = 0.6667 wide. The top-left corner stays unless the result is larger than the frame on
// either axis, in which case the layer moves to the origin. A size equal to the frame is not
// larger, so 1920 x 1080 stays at (0.1, 0.2) although it then reaches past the frame's edge.
TEST_F(LayerGeometry, FitToNativeSizeInAFullHdFrame)
{
    struct Case
    {
        char const* name;
        QSize source;
        // Part of the source that is shown, as x, y, width and height in fractions of the source.
        QRectF crop;
        QRectF expected; // from a layer at (0.1, 0.2, 0.5, 0.5)
    };
    Case const cases[] = {
        {"720p keeps its top-left", {1280, 720}, {0, 0, 1, 1}, {0.1, 0.2, 1280.0 / 1920, 720.0 / 1080}},
        {"4K is wider than the frame: at the origin", {3840, 2160}, {0, 0, 1, 1}, {0, 0, 2, 2}},
        {"a quarter crop of 720p", {1280, 720}, {0.5, 0.5, 0.5, 0.5}, {0.1, 0.2, 640.0 / 1920, 360.0 / 1080}},
        // 0.333 x 1280 = 426.24 and 0.333 x 720 = 239.76 pixels, truncated.
        {"a crop in fractions of a pixel", {1280, 720}, {0, 0, 0.333, 0.333}, {0.1, 0.2, 426.0 / 1920, 239.0 / 1080}},
        {"exactly the frame", {1920, 1080}, {0, 0, 1, 1}, {0.1, 0.2, 1, 1}},
        {"one pixel taller than the frame", {1920, 1081}, {0, 0, 1, 1}, {0, 0, 1, 1081.0 / 1080}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(&core, false);
        giveSource(layer, c.source, c.crop);
        layer.setGeometry(QRectF(0.1, 0.2, 0.5, 0.5));
        // Zoom and rotation must not enter the fitted size: a quarter turn would swap the sides of
        // the expected rectangle. The fit resets the transform instead.
        LayerTransform zoomed;
        zoomed.scale = 3.0f;
        zoomed.rotation = Rotation::Rotate90;
        layer.setLayerTransform(zoomed);
        // Locked last, because a locked layer would ignore the setGeometry above.
        layer.setLock(true);

        // Attached after the preparation, so each spy counts just what the fit itself sends: one
        // unlock and one new geometry.
        QSignalSpy lock(&layer, &Layer::lockChanged);
        QSignalSpy geometry(&layer, &Layer::geometryChanged);
        ASSERT_TRUE(layer.fitToNativeSize());
        expectRectNear(layer.geometry(), c.expected);
        EXPECT_FALSE(layer.isLocked()) << "the fit unlocks the layer";
        EXPECT_TRUE(sameTransform(layer.layerTransform(), LayerTransform()));
        EXPECT_EQ(lock.count(), 1);
        EXPECT_EQ(geometry.count(), 1);
    }
}

// A fit that cannot be computed must return false and change nothing. Unlocking the layer or
// resetting the transform before the sizes are checked would break this.
TEST_F(LayerGeometry, FitToNativeSizeNeedsAKnownSize)
{
    struct Case
    {
        char const* name;
        QSize source; // empty: no source at all
        QSize frame;
    };
    Case const cases[] = {
        {"no source", {}, {1920, 1080}},
        {"a source of unknown size", {0, 0}, {1920, 1080}},
        {"a source without height", {640, 0}, {1920, 1080}},
        {"an engine without an output size", {640, 480}, {0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs its own frame size, so the fixture's core is not used here. The engine is
        // declared before the layer and therefore outlives it.
        TestCore engine;
        engine.m_frameSize = c.frame;
        Layer layer(&engine, false);
        // A default QSize is (-1, -1) and invalid, so that row gets no source. QSize(0, 0) and
        // QSize(640, 0) do count as valid in Qt, so those rows get a source whose size cannot be
        // used.
        if (c.source.isValid())
            giveSource(layer, c.source);
        layer.setGeometry(QRectF(0.1, 0.2, 0.5, 0.5));
        LayerTransform zoomed;
        zoomed.scale = 2.0f;
        layer.setLayerTransform(zoomed);
        layer.setLock(true);
        EXPECT_FALSE(layer.fitToNativeSize());
        EXPECT_EQ(layer.geometry(), QRectF(0.1, 0.2, 0.5, 0.5));
        EXPECT_TRUE(layer.isLocked());
        EXPECT_EQ(layer.layerTransform().scale, 2.0f);
    }
}

TEST_F(LayerGeometry, NewCropRect)
{
    struct Case
    {
        char const* name;
        QRectF geometry;
        // Picture size in pixels; (-1, -1) means unknown, and then the layer's whole rectangle is
        // taken as the picture.
        QSizeF source;
        QRectF oldCrop;
        QRectF newCrop;
        QRectF expected;
    };
    // Tall layer: (0.5, 1) is 960 x 1080 pixels, in which a 16:9 picture covers 960 x 540, so the
    // result is 0.5 high and starts at 0.25. Growing: 0.6 x 0.4 doubles to 1.2 x 0.8, and dividing
    // both by 1.2 gives 1 x 0.6667 about the centre (0.5, 0.4). Minimum: 0.4 x 0.01 = 0.004 is
    // raised to 0.2.
    Case const cases[] = {
        {"unknown size: the layer's own size, about its centre",
         {0.2, 0.2, 0.4, 0.4},
         {-1, -1},
         {0, 0, 1, 1},
         {0, 0, 0.5, 0.5},
         {0.3, 0.3, 0.2, 0.2}},
        {"known size, same aspect as the layer",
         {0.2, 0.2, 0.4, 0.4},
         {1280, 720},
         {0, 0, 1, 1},
         {0, 0, 0.5, 1},
         {0.3, 0.2, 0.2, 0.4}},
        {"known size: the picture's extent inside a tall layer",
         {0, 0, 0.5, 1},
         {1280, 720},
         {0, 0, 1, 1},
         {0, 0, 1, 1},
         {0, 0.25, 0.5, 0.5}},
        {"growing past the frame scales both down",
         {0.2, 0.2, 0.6, 0.4},
         {-1, -1},
         {0.25, 0.25, 0.5, 0.5},
         {0, 0, 1, 1},
         {0, 0.4 - 1.0 / 3, 1, 2.0 / 3}},
        {"top-left clamped into the frame",
         {-0.5, -0.5, 0.4, 0.4},
         {-1, -1},
         {0, 0, 1, 1},
         {0, 0, 1, 1},
         {0, 0, 0.4, 0.4}},
        {"at least 0.2 on each axis",
         {0.2, 0.2, 0.4, 0.4},
         {-1, -1},
         {0, 0, 1, 1},
         {0, 0, 0.01, 0.01},
         {0.3, 0.3, 0.2, 0.2}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(&core, false);
        layer.setGeometry(c.geometry);
        // Attached after setGeometry, so the one expected signal belongs to the crop update.
        QSignalSpy spy(&layer, &Layer::geometryChanged);
        layer.updateGeometryForNewCropRect(c.source, c.oldCrop, c.newCrop);
        expectRectNear(layer.geometry(), c.expected);
        EXPECT_EQ(spy.count(), 1);
    }

    // An empty old crop gives no ratio to scale by: nothing changes.
    Layer layer(&core, false);
    layer.setGeometry(QRectF(0.2, 0.2, 0.4, 0.4));
    // The old crop is 0 wide, so the ratio new / old would divide by zero. The call must return
    // early even though the height alone could be scaled.
    layer.updateGeometryForNewCropRect(QSizeF(-1, -1), QRectF(0, 0, 0, 1), QRectF(0, 0, 1, 1));
    EXPECT_EQ(layer.geometry(), QRectF(0.2, 0.2, 0.4, 0.4));
}

// Corrects a rectangle being resized so that it matches the shape of the picture. A side edge
// keeps the width and adapts the height, the top or bottom edge keeps the height and adapts the
// width, and a corner enlarges whichever side is too short. The method only returns the rectangle;
// the layer itself is not changed.
TEST_F(LayerGeometry, AspectRatioCorrection)
{
    // Its right and bottom edges are at 0.5. A left corner therefore gives x = 0.5 - 0.8 = -0.3
    // for a wide picture, and a top corner gives y = -0.3 for a tall one. The result is not
    // clamped into the frame.
    QRectF const r(0.1, 0.1, 0.4, 0.4);
    struct Case
    {
        char const* name;
        QSizeF source; // pixels, in a 1920 x 1080 frame
        Rotation rotation;
        // Zoom enlarges the fitted picture before its shape is taken, but no further than the
        // rectangle. Wide at zoom 2: (0.4, 0.2) becomes (0.8, 0.4), is cut to (0.4, 0.4), and so
        // already fills r.
        float scale;
        Portion portion;
        QRectF expected;
    };
    // 960 x 1080 is (0.5, 1) of the frame: fitted into r, (0.2, 0.4). 1920 x 540 is (1, 0.5): (0.4, 0.2).
    Case const cases[] = {
        {"tall, right edge: the height follows", {960, 1080}, Rotation::None, 1, Portion::Right, {0.1, 0.1, 0.4, 0.8}},
        {"tall, left edge", {960, 1080}, Rotation::None, 1, Portion::Left, {0.1, 0.1, 0.4, 0.8}},
        {"tall, bottom edge: the width follows", {960, 1080}, Rotation::None, 1, Portion::Bottom, {0.1, 0.1, 0.2, 0.4}},
        {"tall, top edge", {960, 1080}, Rotation::None, 1, Portion::Top, {0.1, 0.1, 0.2, 0.4}},
        {"tall, bottom-right corner", {960, 1080}, Rotation::None, 1, Portion::BottomRight, {0.1, 0.1, 0.4, 0.8}},
        {"tall, bottom-left corner", {960, 1080}, Rotation::None, 1, Portion::BottomLeft, {0.1, 0.1, 0.4, 0.8}},
        {"tall, top-left corner: the bottom stays",
         {960, 1080},
         Rotation::None,
         1,
         Portion::TopLeft,
         {0.1, -0.3, 0.4, 0.8}},
        {"tall, top-right corner: the bottom stays",
         {960, 1080},
         Rotation::None,
         1,
         Portion::TopRight,
         {0.1, -0.3, 0.4, 0.8}},
        {"tall, inside", {960, 1080}, Rotation::None, 1, Portion::Inside, r},
        {"wide, bottom-right corner: the width follows",
         {1920, 540},
         Rotation::None,
         1,
         Portion::BottomRight,
         {0.1, 0.1, 0.8, 0.4}},
        {"wide, top-right corner", {1920, 540}, Rotation::None, 1, Portion::TopRight, {0.1, 0.1, 0.8, 0.4}},
        {"wide, bottom-left corner: the right edge stays",
         {1920, 540},
         Rotation::None,
         1,
         Portion::BottomLeft,
         {-0.3, 0.1, 0.8, 0.4}},
        {"wide, top-left corner: the right edge stays",
         {1920, 540},
         Rotation::None,
         1,
         Portion::TopLeft,
         {-0.3, 0.1, 0.8, 0.4}},
        {"wide, inside", {1920, 540}, Rotation::None, 1, Portion::Inside, r},
        {"tall turned a quarter is wide",
         {540, 1920},
         Rotation::Rotate90,
         1,
         Portion::BottomRight,
         {0.1, 0.1, 0.8, 0.4}},
        {"tall turned three quarters is wide",
         {540, 1920},
         Rotation::Rotate270,
         1,
         Portion::TopLeft,
         {-0.3, 0.1, 0.8, 0.4}},
        {"tall turned a half stays tall", {960, 1080}, Rotation::Rotate180, 1, Portion::Right, {0.1, 0.1, 0.4, 0.8}},
        {"zoomed wide: its width is cut to the rectangle's", {1920, 540}, Rotation::None, 2, Portion::Right, r},
        {"zoomed past both sides: unchanged", {1280, 720}, Rotation::None, 3, Portion::BottomRight, r},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(&core, false);
        // The layer's own rectangle has nothing in common with r, so a result computed from it
        // instead of from the argument would not match.
        layer.setGeometry(QRectF(0.6, 0.6, 0.1, 0.1));
        LayerTransform t;
        t.rotation = c.rotation;
        t.scale = c.scale;
        layer.setLayerTransform(t);
        // The correction takes the picture's size from here, so this call has to come first; the
        // undrawn layer below shows that r comes back unchanged without it. No expected value
        // depends on the drawn size of 100 x 100.
        layer.trackNativeSize(c.source, QSizeF(100, 100));
        expectRectNear(layer.correctGeometryWithAspectRatio(r, c.portion), c.expected);
        EXPECT_EQ(layer.geometry(), QRectF(0.6, 0.6, 0.1, 0.1)) << "the layer's own geometry changed";
    }

    Layer undrawn(&core, false);
    EXPECT_EQ(undrawn.correctGeometryWithAspectRatio(r, Portion::BottomRight), r) << "before the first draw";
    Layer empty(&core, false);
    empty.trackNativeSize(QSizeF(0, 0), QSizeF(100, 100));
    EXPECT_EQ(empty.correctGeometryWithAspectRatio(r, Portion::BottomRight), r) << "a picture without extent";
}

// A swap bypasses the normal setter: it ignores the lock, writes both layers to the store and
// sends no geometryChanged. Code that follows a layer through that signal has to be told of a swap
// in some other way.
TEST_F(LayerGeometry, SwapExchangesAndStoresBothWithoutSignals)
{
    Layer a(&core, false);
    Layer b(&core, false);
    a.setGeometry(QRectF(0, 0, 0.5, 0.5));
    b.setGeometry(QRectF(0.5, 0.5, 0.25, 0.25));
    b.setLock(true); // a swap is no placement by the user: the lock does not hold it
    QSignalSpy spyA(&a, &Layer::geometryChanged);
    QSignalSpy spyB(&b, &Layer::geometryChanged);
    a.swapGeometry(b);
    EXPECT_EQ(a.geometry(), QRectF(0.5, 0.5, 0.25, 0.25));
    EXPECT_EQ(b.geometry(), QRectF(0, 0, 0.5, 0.5));
    EXPECT_EQ(test_support::StoredVariants(a.ID()).stored("geometry"), QVariant(QRectF(0.5, 0.5, 0.25, 0.25)));
    EXPECT_EQ(test_support::StoredVariants(b.ID()).stored("geometry"), QVariant(QRectF(0, 0, 0.5, 0.5)));
    EXPECT_EQ(spyA.count() + spyB.count(), 0);

    // Swapping a layer with itself must leave its rectangle as it was.
    a.swapGeometry(a);
    EXPECT_EQ(a.geometry(), QRectF(0.5, 0.5, 0.25, 0.25));
}

// ---- Native size -------------------------------------------------------------------------------------------------

using LayerNativeSize = LayerFixture;

// Both sizes are rounded to whole pixels before they are compared, and both axes must agree.
// 1280.4 and 1279.6 both round to 1280 and match, while 1280.5 rounds to 1281 and does not. A
// source size of (-1, -1) counts as native, but only if both axes are unknown.
TEST_F(LayerNativeSize, TrackingComparesRoundedSizes)
{
    struct Case
    {
        char const* name;
        QSizeF source;
        QSizeF drawn;
        bool native;
    };
    Case const cases[] = {
        {"same size", {1280, 720}, {1280, 720}, true},
        {"same once rounded", {1280.4, 719.6}, {1279.6, 720.4}, true},
        {"half a pixel off rounds away", {1280, 720}, {1280.5, 720}, false},
        {"scaled", {1280, 720}, {1920, 1080}, false},
        {"only one axis equal", {1280, 720}, {1280, 1080}, false},
        {"no size reported counts as native", {-1, -1}, {1920, 1080}, true},
        {"one unknown axis is not enough", {-1, 720}, {1920, 720}, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(&core, false);
        QSignalSpy spy(&layer, &Layer::nativeSizeChanged);
        layer.trackNativeSize(c.source, c.drawn);
        EXPECT_EQ(layer.isNativeSize(), c.native);
        // A new layer is not native, so a row that stays false sends nothing. This is an ASSERT
        // because the next check reads the first signal, which must exist.
        ASSERT_EQ(spy.count(), c.native ? 1 : 0) << "announced only when it changes from false";
        if (c.native) {
            EXPECT_EQ(spy.at(0).at(0), QVariant(true));
        }
    }

    Layer layer(&core, false);
    QSignalSpy spy(&layer, &Layer::nativeSizeChanged);
    layer.trackNativeSize(QSizeF(640, 480), QSizeF(640, 480));
    // Same sizes as the call before, so the flag stays true and no second signal is sent. Only the
    // switch to true and the later one to false are counted.
    layer.trackNativeSize(QSizeF(640, 480), QSizeF(640, 480));
    layer.trackNativeSize(QSizeF(640, 480), QSizeF(320, 240));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0), QVariant(false));
}

// The warning needs three things at once: the global switch, the switch for the kind of the
// source, and a picture that is not drawn at its native size. A change to one of them must reach
// the layer and be announced only if the outcome changes.
TEST_F(LayerNativeSize, WarningFollowsTheSettingsAndTheNativeFlag)
{
    using core::video::source::info::Type;
    videoSettings().enableNativeSizeWarning(true);
    videoSettings().enableNativeSizeWarningForType(Type::Camera, true);
    Layer layer(&core, false);
    giveSource(layer, QSize(800, 600));
    EXPECT_TRUE(layer.showNativeSizeWarning()) << "not drawn at native size yet";

    // Attached once the warning is already on, so the first announcement recorded is the change to
    // false.
    QSignalSpy spy(&layer, &Layer::showNativeSizeWarningChanged);
    layer.trackNativeSize(QSizeF(800, 600), QSizeF(800, 600));
    EXPECT_FALSE(layer.showNativeSizeWarning());
    layer.trackNativeSize(QSizeF(800, 600), QSizeF(800, 600));
    layer.trackNativeSize(QSizeF(800, 600), QSizeF(400, 300));
    EXPECT_TRUE(layer.showNativeSizeWarning());

    // The global switch, then the switch of the source's own kind; another kind's switch does not count.
    videoSettings().enableNativeSizeWarning(false);
    // No trackNativeSize call comes between the setting and this check, so the layer has to follow
    // the setting without waiting for another draw.
    EXPECT_FALSE(layer.showNativeSizeWarning());
    videoSettings().enableNativeSizeWarning(true);
    videoSettings().enableNativeSizeWarningForType(Type::Camera, false);
    EXPECT_FALSE(layer.showNativeSizeWarning());
    videoSettings().enableNativeSizeWarningForType(Type::Movie, true);

    QList<bool> announced;
    for (auto const& arguments : spy)
        announced << arguments.at(0).toBool();
    // In order: drawn at native size, drawn scaled, global switch off, global switch on, camera
    // switch off. The repeated draw and the movie switch left the outcome alone and add no entry.
    EXPECT_EQ(announced, (QList<bool>{false, true, false, true, false}));

    // The warning is off while the global switch is, whatever the kind's switch says.
    videoSettings().enableNativeSizeWarningForType(Type::Camera, true);
    videoSettings().enableNativeSizeWarning(false);
    Layer other(&core, false);
    giveSource(other, QSize(800, 600));
    EXPECT_FALSE(other.showNativeSizeWarning());
}

// The fit is carried out from trackNativeSize, once the source is ready and the option is on, and
// then not again for that source. This keeps later draws from undoing a placement made by the
// user.
TEST_F(LayerNativeSize, AutomaticFitOncePerReadySource)
{
    videoSettings().enableSourceNativeSize(true);
    Layer layer(&core, false);
    layer.setGeometry(QRectF(0.25, 0.25, 0.5, 0.5));
    // The returned handle changes the state of the source the layer already has, so it can become
    // ready later without being replaced.
    auto const state = giveSource(layer, QSize(1280, 720), QRectF(0, 0, 1, 1), core::video::source::Source::Loading);

    // A source still loading is not fitted yet.
    layer.trackNativeSize(QSizeF(-1, -1), QSizeF(960, 540));
    EXPECT_EQ(layer.geometry(), QRectF(0.25, 0.25, 0.5, 0.5));

    // The draw during loading must not have used up the single fit, since the next draw is
    // expected to perform it.
    state->store(core::video::source::Source::Ready);
    // The automatic fit unlocks the layer just as a direct fitToNativeSize does, so a lock does
    // not prevent it.
    layer.setLock(true);
    layer.trackNativeSize(QSizeF(1280, 720), QSizeF(960, 540));
    expectRectNear(layer.geometry(), QRectF(0.25, 0.25, 1280.0 / 1920, 720.0 / 1080));
    EXPECT_FALSE(layer.isLocked());

    // Fitted once: the user may place it elsewhere afterwards.
    layer.setGeometry(QRectF(0, 0, 0.3, 0.3));
    // The drawn size of 576 x 324 is 0.3 of the frame on each axis, so the picture is not native
    // and yet is not fitted again.
    layer.trackNativeSize(QSizeF(1280, 720), QSizeF(576, 324));
    EXPECT_EQ(layer.geometry(), QRectF(0, 0, 0.3, 0.3));

    // Switching the option on again asks for a new fit.
    videoSettings().enableSourceNativeSize(false);
    videoSettings().enableSourceNativeSize(true);
    layer.trackNativeSize(QSizeF(1280, 720), QSizeF(576, 324));
    expectRectNear(layer.geometry(), QRectF(0, 0, 1280.0 / 1920, 720.0 / 1080));

    // With the option off, a new source is not fitted.
    videoSettings().enableSourceNativeSize(false);
    layer.setGeometry(QRectF(0, 0, 0.3, 0.3));
    // Fitted, this source would measure 640 / 1920 = 0.3333 on each axis, so the rectangle of 0.3
    // below proves that no fit took place.
    giveSource(layer, QSize(640, 360));
    layer.trackNativeSize(QSizeF(640, 360), QSizeF(576, 324));
    EXPECT_EQ(layer.geometry(), QRectF(0, 0, 0.3, 0.3));
}

// ---- Mouse -------------------------------------------------------------------------------------------------------

using LayerMouse = LayerFixture;

// Which picture point (fraction of the picture) lies under a layer-relative point at a zoom and pan.
QPointF pictureUnder(QPointF const& point, LayerTransform const& t)
{
    // At scale s the layer shows 1 / s of the picture, and position tells how far that window has
    // moved across the rest, from 0 to 1. At scale 2 and position 0.5 the window starts at 0.25,
    // so the layer's centre shows 0.25 + 0.5 / 2 = 0.5, the centre of the picture.
    qreal const s = t.scale;
    return QPointF(t.position.x() * (1 - 1 / s) + point.x() / s, t.position.y() * (1 - 1 / s) + point.y() / s);
}

// mouseWheel works only with Control held and a mouse point known from an earlier move, and
// returns whether the zoom changed. The scale moves by 0.005 per wheel unit: 120 takes it from 1
// to 1.6, and 60 on to 1.9. It is kept between 1 and 4.
TEST_F(LayerMouse, WheelZoomsAboutTheMousePoint)
{
    Layer layer(&core, false);
    QPointF const mouse(0.25, 0.75);
    EXPECT_FALSE(layer.mouseWheel(120, Qt::ControlModifier)) << "no mouse point yet";
    layer.mouseMoveEvent(mouse, false);
    EXPECT_FALSE(layer.mouseWheel(120, Qt::NoModifier));
    EXPECT_FALSE(layer.mouseWheel(120, Qt::ShiftModifier));
    EXPECT_FALSE(layer.mouseWheel(-120, Qt::ControlModifier)) << "already at the smallest zoom";
    EXPECT_EQ(layer.layerTransform().scale, 1.0f);

    QSignalSpy spy(&layer, &Layer::transformChanged);
    // Control counts even when another modifier is held with it. Starting from scale 1, keeping
    // the picture point under the mouse makes the new position equal to the mouse point, here
    // (0.25, 0.75).
    EXPECT_TRUE(layer.mouseWheel(120, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FLOAT_EQ(layer.layerTransform().scale, 1.6f);
    EXPECT_NEAR(layer.layerTransform().position.x(), 0.25, kEps);
    EXPECT_NEAR(layer.layerTransform().position.y(), 0.75, kEps);

    // Zooming further keeps the picture point under the mouse where it is.
    layer.mouseMoveEvent(QPointF(0.6, 0.4), false);
    // x is 0.25 x 0.375 + 0.6 / 1.6 = 0.46875. To keep that point under the mouse at scale 1.9,
    // the position's x has to move from 0.25 to about 0.323.
    QPointF const before = pictureUnder(QPointF(0.6, 0.4), layer.layerTransform());
    EXPECT_TRUE(layer.mouseWheel(60, Qt::ControlModifier));
    EXPECT_FLOAT_EQ(layer.layerTransform().scale, 1.9f);
    QPointF const after = pictureUnder(QPointF(0.6, 0.4), layer.layerTransform());
    EXPECT_NEAR(after.x(), before.x(), kEps);
    EXPECT_NEAR(after.y(), before.y(), kEps);

    // Zooming out keeps the pan position.
    QPointF const position = layer.layerTransform().position;
    // -1000 units would lower the scale by 5; it stops at 1. The position has no visible effect at
    // that scale but is kept.
    EXPECT_TRUE(layer.mouseWheel(-1000, Qt::ControlModifier));
    EXPECT_EQ(layer.layerTransform().scale, 1.0f);
    EXPECT_EQ(layer.layerTransform().position, position);
    // One signal for each of the three wheel turns that changed the zoom.
    EXPECT_EQ(spy.count(), 3);

    LayerTransform most;
    most.scale = 4.0f;
    layer.setLayerTransform(most);
    EXPECT_FALSE(layer.mouseWheel(120, Qt::ControlModifier)) << "already at the largest zoom";
}

// A drag moves the position against the mouse by distance / overflow, where overflow is the
// picture's size over the layer's size, minus 1. At zoom 2 the overflow is 1, so dragging 0.1 to
// the right takes 0.5 to 0.4. An axis without overflow does not move, which also avoids dividing
// by zero.
TEST_F(LayerMouse, ControlDragPansAZoomedPicture)
{
    struct Case
    {
        char const* name;
        QSizeF source;
        // Pixel rectangle of the layer that the picture is fitted into or fills.
        QSizeF drawn;
        Rotation rotation;
        ScaleBehavior behavior;
        float scale;
        QPointF to; // dragged with Control from (0.5, 0.5)
        QPointF position;
    };
    // In the fill rows a 1920 x 1080 picture covers 540 x 540 as 960 x 540, so a drag of 0.1 moves
    // the position by 0.1 / 0.7778 = 0.1286, to about 0.371. The turned 540 x 960 picture gives
    // the same numbers only if its sides are swapped before the overflow is computed. In the
    // clamped row, 0.5 - 1 is held at 0.
    Case const cases[] = {
        // Twice the rectangle: the window moves by the whole overflow across the layer.
        {"zoom 2, right", {1920, 1080}, {960, 540}, Rotation::None, ScaleBehavior::Fit, 2, {0.6, 0.5}, {0.4, 0.5}},
        {"zoom 2, up and left",
         {1920, 1080},
         {960, 540},
         Rotation::None,
         ScaleBehavior::Fit,
         2,
         {0.45, 0.3},
         {0.55, 0.7}},
        {"zoom 2, clamped", {1920, 1080}, {960, 540}, Rotation::None, ScaleBehavior::Fit, 2, {1.5, 0.5}, {0, 0.5}},
        {"zoom 1, fit: nothing overflows",
         {1920, 1080},
         {960, 540},
         Rotation::None,
         ScaleBehavior::Fit,
         1,
         {0.9, 0.1},
         {0.5, 0.5}},
        // Filling a square with a 16:9 picture overflows across only: 960/540 - 1 = 0.7778.
        {"fill: only across",
         {1920, 1080},
         {540, 540},
         Rotation::None,
         ScaleBehavior::Fill,
         1,
         {0.6, 0.9},
         {0.5 - 0.1 / (960.0 / 540 - 1), 0.5}},
        {"a quarter turn swaps the picture's sides",
         {540, 960},
         {540, 540},
         Rotation::Rotate90,
         ScaleBehavior::Fill,
         1,
         {0.6, 0.9},
         {0.5 - 0.1 / (960.0 / 540 - 1), 0.5}},
        {"not drawn yet", {-1, -1}, {-1, -1}, Rotation::None, ScaleBehavior::Fit, 2, {0.9, 0.9}, {0.5, 0.5}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer(&core, false);
        LayerTransform t;
        t.rotation = c.rotation;
        t.scaleBehavior = c.behavior;
        t.scale = c.scale;
        layer.setLayerTransform(t);
        // A negative width marks the row that is not drawn: the layer then knows no sizes and must
        // ignore the drag even at zoom 2.
        if (c.source.width() >= 0)
            layer.trackNativeSize(c.source, c.drawn);
        // The press returns false and still records the point the drag is measured from.
        EXPECT_FALSE(layer.mouseLeftButtonPressEvent(QPointF(0.5, 0.5)));
        layer.mouseMoveEvent(c.to, true);
        EXPECT_NEAR(layer.layerTransform().position.x(), c.position.x(), kEps);
        EXPECT_NEAR(layer.layerTransform().position.y(), c.position.y(), kEps);
        layer.mouseLeftButtonReleaseEvent(c.to);
    }
}

TEST_F(LayerMouse, PanNeedsADragInsideWithControl)
{
    // Makes a fresh layer for each block, so that drag state left by one block cannot affect the
    // next. At zoom 2 with these sizes, a drag of 0.1 moves the position by 0.1.
    auto zoomedLayer = [this] {
        auto layer = std::make_unique<Layer>(&core, false);
        LayerTransform t;
        t.scale = 2.0f;
        layer->setLayerTransform(t);
        layer->trackNativeSize(QSizeF(1920, 1080), QSizeF(960, 540));
        return layer;
    };
    {
        // A move without Control only carries the drag point along.
        auto layer = zoomedLayer();
        layer->mouseLeftButtonPressEvent(QPointF(0.5, 0.5));
        layer->mouseMoveEvent(QPointF(0.7, 0.5), false);
        EXPECT_EQ(layer->layerTransform().position, QPointF(0.5, 0.5));
        // Measured from 0.7, where the move without Control ended, this is a drag of 0.1 and gives
        // 0.4. Measured from the press at 0.5 it would give 0.2.
        layer->mouseMoveEvent(QPointF(0.8, 0.5), true);
        EXPECT_NEAR(layer->layerTransform().position.x(), 0.4, kEps);
    }
    {
        // A press on the layer's edge band starts no drag.
        auto layer = zoomedLayer();
        layer->mouseLeftButtonPressEvent(QPointF(0.998, 0.5));
        // If the press had started a drag, this move of about -0.5 would have pushed the position
        // to almost 1.
        layer->mouseMoveEvent(QPointF(0.5, 0.5), true);
        EXPECT_EQ(layer->layerTransform().position, QPointF(0.5, 0.5));
    }
    {
        // After the release the drag is over.
        auto layer = zoomedLayer();
        layer->mouseLeftButtonPressEvent(QPointF(0.5, 0.5));
        layer->mouseLeftButtonReleaseEvent(QPointF(0.5, 0.5));
        layer->mouseMoveEvent(QPointF(0.6, 0.5), true);
        EXPECT_EQ(layer->layerTransform().position, QPointF(0.5, 0.5));
    }
}

// ---- Persistence -------------------------------------------------------------------------------------------------

using LayerStore = LayerFixture;

// Saving is all or nothing: while another thread holds a transaction, saveToSettings returns false
// and leaves none of the layer's values behind.
TEST_F(LayerStore, SaveWhileAnotherThreadsTransactionIsOpenFails)
{
    Layer layer(&core, false);
    // Gives the layer an object, and so an ID, without storing its values; the check for missing
    // keys below depends on that.
    layer.initIntoSettings();
    ASSERT_NE(layer.ID(), -1);
    {
        // Committed: the objects of the layer's children made inside it stay, as they would in the program.
        test_support::TransactionElsewhere elsewhere(true);
        // Without an open transaction the save would succeed and the test would say nothing, so it
        // stops here.
        ASSERT_TRUE(elsewhere.isOpen());
        EXPECT_FALSE(layer.saveToSettings(true));
    }
    // Read only after the block has ended the other transaction, so an open transaction cannot
    // hide values that were written.
    test_support::StoredVariants stored(layer.ID());
    for (char const* key : {"geometry", "palette", "transform", "lock", "corners_radius", "opacity", "is_playlist"})
        EXPECT_FALSE(stored.stored(key).isValid()) << key;

    // The same save on its own goes through.
    EXPECT_TRUE(layer.saveToSettings(true));
    EXPECT_EQ(stored.stored("opacity"), QVariant(100));
}

// Values of the wrong type give the default of their field and do not make the load fail or
// disturb other fields. Opacity differs: 250 is a readable number, but the setter refuses it, so
// the value the layer had before stays.
TEST_F(LayerStore, UnreadableValuesLoadAsDefaults)
{
    // A separate object that stands for a damaged layer; load gets its ID, so the layer reads
    // these values and not its own.
    test_support::StoredValues node(QStringLiteral("broken_layer"));
    node.setValue("palette", QStringLiteral("not a palette"));
    node.setValue("transform", 42);
    node.setValue("geometry", QStringLiteral("wide"));
    node.setValue("opacity", 250);
    node.setValue("corners_radius", QStringLiteral("round"));
    Layer layer(&core, false);
    // Set to something other than the default of 100, so that keeping the old value can be told
    // apart from falling back to the default.
    layer.setOpacity(30);
    layer.load(node.ID());
    EXPECT_EQ(layer.palette(), Palette());
    EXPECT_TRUE(sameTransform(layer.layerTransform(), LayerTransform()));
    EXPECT_EQ(layer.geometry(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(layer.opacity(), 30) << "an opacity the setter refuses";
    EXPECT_EQ(layer.cornerRadius(), 0.0f);
}

// The settings file of a data folder that a child wrote.
std::filesystem::path settingsFileIn(test_support::TempFolder const& home)
{
    // Searches the whole tree, because the folder below the data folder is chosen by the program.
    // The first regular file named exactly "settings" is taken.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (entry.is_regular_file() && entry.path().filename() == "settings")
            return entry.path();
    }
    // ADD_FAILURE is used because gtest's fatal macros return without a value and cannot be used
    // in a function that returns a path. The test is marked as failed but goes on with an empty
    // path.
    ADD_FAILURE() << "no settings file under " << home.str();
    return {};
}

// Written in parentheses so that it can be put into other statements as a single value. It matches
// the top-level object that initFromRoot("layer") creates in the child, and leaves out a row whose
// id is 0.
std::string const kLayerObject = "(SELECT id FROM object WHERE field_name = 'layer' AND parent_id = 0 AND id <> 0)";

// Used by both the writing and the reading process, so the two cannot drift apart. Each number is
// different, which exposes fields stored or read in the wrong order, and each lies within -255 to
// 255, so setPalette does not alter it.
Palette writtenPalette()
{
    Palette p;
    p.grayscale = true;
    p.brightness = 10;
    p.contrast = -20;
    p.saturation = 30;
    p.redIntensity = -40;
    p.greenIntensity = 50;
    p.blueIntensity = -60;
    return p;
}

// Scale and position lie within the limits that setLayerTransform applies, so the stored value
// equals this one. Only one of the two flips is set, so mixing them up would show.
LayerTransform writtenTransform()
{
    LayerTransform t;
    t.rotation = Rotation::Rotate90;
    t.flipHorizontal = true;
    t.scale = 2.5f;
    t.position = QPointF(0.2, 0.8);
    t.scaleBehavior = ScaleBehavior::Fill;
    return t;
}

// Writer and reader are separate processes that share only the data folder, so a value kept in
// memory cannot make the reader pass. In between, the file is opened directly to pin down the
// names of the stored values and child objects; changing one of these names would lose the
// settings users already have.
TEST(LayerRestart, EveryValueSurvivesANewProcess)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("LayerChild.DISABLED_WriteLayer", dataHome);

    std::filesystem::path const file = settingsFileIn(home);
    // The list must match exactly. The writer also hides its layer, so a stored "hidden" would
    // appear here as an extra name.
    EXPECT_EQ(test_support::sqliteQuery(QString::fromStdString(file.string()),
                                        QString::fromStdString("SELECT name FROM value WHERE object_id = " +
                                                               kLayerObject + " ORDER BY name;")),
              "corners_radius\ngeometry\nis_playlist\nlock\nopacity\npalette\ntransform");
    EXPECT_EQ(test_support::sqliteQuery(QString::fromStdString(file.string()),
                                        QString::fromStdString("SELECT field_name FROM object WHERE parent_id = " +
                                                               kLayerObject + " ORDER BY field_name;")),
              "chromakey\nplayer\nportrait_matting_effect\nvirtual_background");

    test_support::runChild("LayerChild.DISABLED_ReadLayer", dataHome);
}

// The DISABLED_ prefix keeps gtest from running this in a normal pass; the restart tests start it
// by name in a child process. It does not use the fixture, so no video settings are reset in it.
TEST(LayerChild, DISABLED_WriteLayer)
{
    TestCore core;
    Layer layer(&core, false);
    // Ties the layer to the object named "layer" at the root of the store. The reader uses the
    // same name to find it again.
    layer.initFromRoot("layer");
    layer.setPalette(writtenPalette());
    layer.setLayerTransform(writtenTransform());
    layer.setGeometry(QRectF(0.1, 0.2, 0.3, 0.4));
    layer.setCornerRadius(0.25f);
    layer.setOpacity(40);
    layer.setAsPlaylist(true);
    // Has to follow setGeometry, which a locked layer ignores.
    layer.setLock(true);
    layer.setHidden(true);
    ASSERT_TRUE(layer.save(true));
}

// Expects exactly what DISABLED_WriteLayer stored, and is also run after the stored type names
// have been replaced, so it must hold for both forms.
TEST(LayerChild, DISABLED_ReadLayer)
{
    TestCore core;
    Layer layer(&core, false);
    layer.initFromRoot("layer");
    EXPECT_EQ(layer.palette(), writtenPalette());
    EXPECT_TRUE(sameTransform(layer.layerTransform(), writtenTransform()));
    EXPECT_EQ(layer.geometry(), QRectF(0.1, 0.2, 0.3, 0.4));
    EXPECT_EQ(layer.cornerRadius(), 0.25f);
    EXPECT_EQ(layer.opacity(), 40);
    // The layer was built with false, so true can only come from the store.
    EXPECT_TRUE(layer.isPlaylist());
    EXPECT_TRUE(layer.isLocked());
    EXPECT_FALSE(layer.isHidden()) << "hidden is not persisted";
}

// A stored variant as older settings wrote it: the value's stream form under the type name given.
QByteArray variantUnderName(char const* typeName, std::function<void(QDataStream&)> const& writeValue)
{
    // Follows the layout in which QDataStream reads a QVariant of a custom type: type id, null
    // flag, type name, then the value itself. The name is what decides which type is created on
    // loading.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Set before anything is written, because the version determines how the value's own fields
    // are encoded.
    out.setVersion(QDataStream::Qt_5_15);
    out << quint32(QMetaType::User) << qint8(0) << typeName;
    writeValue(out);
    return bytes;
}

// Settings that hold the palette and the transform under the names "video_palette" and
// "video_transform" must still load. The file is first written normally, then those two values are
// replaced in it, and the usual reader has to find the same contents.
TEST(LayerRestart, OlderTypeNamesLoad)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("LayerChild.DISABLED_WriteLayer", dataHome);

    QByteArray const palette = variantUnderName("video_palette", [](QDataStream& s) { s << writtenPalette(); });
    QByteArray const transform = variantUnderName("video_transform", [](QDataStream& s) { s << writtenTransform(); });
    std::filesystem::path const file = settingsFileIn(home);
    // The bytes are passed as hexadecimal blob literals, so the zero bytes in them survive the
    // command text.
    test_support::sqlite3Cli(file, "UPDATE value SET data = X'" + palette.toHex().toStdString() +
                                       "' WHERE name = 'palette' AND object_id = " + kLayerObject + ";" +
                                       "UPDATE value SET data = X'" + transform.toHex().toStdString() +
                                       "' WHERE name = 'transform' AND object_id = " + kLayerObject + ";");
    // Makes sure that both updates reached their rows. Had they matched nothing, the reader would
    // find the values as the writer left them and pass without testing the old names.
    EXPECT_EQ(test_support::sqliteQuery(
                  QString::fromStdString(file.string()),
                  QString::fromStdString("SELECT count(*) FROM value WHERE object_id = " + kLayerObject +
                                         " AND (instr(data, X'" + QByteArray("video_palette").toHex().toStdString() +
                                         "') > 0 OR instr(data, X'" +
                                         QByteArray("video_transform").toHex().toStdString() + "') > 0);")),
              "2");

    test_support::runChild("LayerChild.DISABLED_ReadLayer", dataHome);
}

// The number of items outweighs the stored flag: a layer saved with is_playlist false and two
// items comes back as a playlist.
TEST(LayerRestart, TwoPlaylistItemsMakeAPlaylistLayer)
{
    test_support::TempFolder home;
    QString const dataHome = QString::fromStdString(home.str());
    test_support::runChild("LayerChild.DISABLED_WriteTwoItems", dataHome);
    test_support::runChild("LayerChild.DISABLED_ReadTwoItems", dataHome);
}

TEST(LayerChild, DISABLED_WriteTwoItems)
{
    TestCore core;
    Layer layer(&core, false);
    layer.initFromRoot("layer");
    // Adding a second item does not turn the flag on in the running layer, as the stored false
    // below shows. The change happens on loading.
    for (char const* name : {"First camera", "Second camera"})
        layer.player()->playlist()->pushSource(QSharedPointer<core::video::source::info::CameraInfo>::create(name));
    ASSERT_TRUE(layer.save(true));
    EXPECT_EQ(test_support::StoredVariants(layer.ID()).stored("is_playlist"), QVariant(false));
}

TEST(LayerChild, DISABLED_ReadTwoItems)
{
    TestCore core;
    Layer layer(&core, false);
    layer.initFromRoot("layer");
    EXPECT_EQ(layer.player()->playlist()->count(), 2);
    // The constructor argument and the stored flag are both false, so true can only follow from
    // the two items loaded.
    EXPECT_TRUE(layer.isPlaylist());
}

} // namespace
