/*
 * Draws a Pip with two one-colour picture layers into a 200 x 100 frame on the CPU context and
 * compares every pixel with rectangles written down for each layout mode. Each case builds its own
 * folder, core and Pip, brings the Pip to at least two layers, and then loads a picture into each
 * layer through its player. Loading runs on a clock that the test moves by hand, so no switch
 * depends on real time passing. The same scene is drawn a second time with the upper layer hidden.
 */
#include "libcore/media/image_sample.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/pip.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/render/cpu_context.h"
#include "libcore/video/source/factory_queue.h"
#include "libcore/video/source/image_source.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/transition/transition.h"
#include "tests/libcore/video/pip/pip_test_support.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QCoreApplication>
#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

using core::video::layer::ILayer;
using core::video::layer::Layer;
using core::video::pip::Pip;
using core::video::pip::Type;
using pip_test::TestCore;

namespace {

// qRgb gives full opacity, so comparing whole pixels checks the alpha of the ARGB32 frame too.
QRgb const kBackground = qRgb(0, 0, 0);
QRgb const kRed = qRgb(255, 0, 0);
QRgb const kBlue = qRgb(0, 0, 255);

// A picture file of one colour, shown by the layer's player as its current source (a real image source, decoded
// on Qt's pool), stretched over the layer's rectangle so that the rectangle's pixels are exactly its colour.
void showPicture(Layer& layer, test_support::TempFolder const& folder, QRgb colour)
{
    QImage picture(64, 36, QImage::Format_ARGB32);
    picture.fill(colour);
    // The colour in hexadecimal is the file name, so red (ffff0000.png) and blue (ff0000ff.png) do
    // not overwrite each other in the shared folder.
    QString const path =
        QString::fromStdString((folder.path() / (QString::number(colour, 16).toStdString() + ".png")).string());
    ASSERT_TRUE(picture.save(path));

    core::video::LayerTransform transform;
    transform.scaleBehavior = core::video::ScaleBehavior::Stretch;
    layer.setLayerTransform(transform);

    // The lambdas hold the counter by value of the shared pointer, because the player keeps them
    // after this function returns. The player and its factory queue read the same counter, and it
    // stands still once the function ends.
    auto now = std::make_shared<std::int64_t>(0);
    core::video::player::Player& player = *layer.player();
    player.setClock([now] { return *now; });
    player.factoryQueue().setClock([now] { return *now; });
    // The picture shows at once, with no blend from the nothing-source before it.
    player.transition().setDuration(std::chrono::milliseconds(0));
    // The push comes first, so that the last identifier in the playlist's order is that of the new
    // picture.
    player.playlist()->pushSource(QSharedPointer<core::video::source::info::ImageInfo>::create(path));
    player.activateItem(player.playlist()->orderedIdentifiers().back());
    // At most 100 passes, each moving the clock by 600 and waiting up to 20 ms for the pool, so a
    // picture that never loads costs about two seconds of pool waiting rather than hanging the
    // test.
    for (int tick = 0; tick < 100; ++tick) {
        // The cast gives null while the current source is of another kind, which counts as not
        // loaded yet.
        auto const source = player.currentSource().dynamicCast<core::video::source::Image>();
        if (source && source->state() == core::video::source::Source::Ready)
            break;
        *now += 600;
        player.onSwitchTimerTick();
        player.factoryQueue().onTimerTick();
        QThreadPool::globalInstance()->waitForDone(20);
        // Results that the pool posts to this thread arrive only when its events are handled.
        QCoreApplication::processEvents();
    }
    // Looked up again, because the loop also ends when its passes run out.
    auto const source = player.currentSource().dynamicCast<core::video::source::Image>();
    ASSERT_TRUE(source && source->state() == core::video::source::Source::Ready) << "the picture did not load";
    // Past any switch transition of the player.
    *now += 10000;
    player.onSwitchTimerTick();
}

// One layout with its expected picture. Geometries are fractions of the frame, pixel rectangles
// are in the 200 x 100 frame; a null geometry keeps the place the layout gave the layer.
struct DrawCase
{
    char const* name;
    Type mode;
    QRectF redGeometry;  // only where the layout leaves the place to the layer
    QRectF blueGeometry; // the same
    QRect redPixels;
    QRect bluePixels;
    // The layers without a source (the lower quarters of the cross) show grey noise where no picture is.
    bool noiseElsewhere = false;
};

bool isGrey(QRgb pixel)
{
    // Black passes as well, its three channels being equal.
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}

class PipDrawing : public ::testing::TestWithParam<DrawCase>
{
};

// A 200 x 100 frame: red is the bottom layer, blue the one above it.
TEST_P(PipDrawing, TwoPictureLayers)
{
    DrawCase const c = GetParam();
    test_support::TempFolder folder;
    TestCore core;
    core.m_frameSize = QSize(200, 100);
    // The global layout is chosen at construction; the others start free and are switched below if
    // needed.
    Type const defaultMode = c.mode == Type::Global ? Type::Global : Type::FreePip;
    Pip pip(&core, false, defaultMode);
    if (defaultMode == Type::Global) {
        ASSERT_TRUE(pip.createLayer());
        ASSERT_TRUE(pip.createLayer());
    } else if (c.mode == Type::FreePip) {
        // A free Pip already has one layer, so a single new one makes two. A split mode fills its
        // own cells.
        ASSERT_TRUE(pip.createLayer());
    } else {
        ASSERT_TRUE(pip.setPipMode(c.mode));
    }
    auto const layers = pip.layers();
    ASSERT_GE(layers.size(), 2);
    Layer& red = *layers[0].dynamicCast<Layer>();
    Layer& blue = *layers[1].dynamicCast<Layer>();
    red.setLock(false);
    if (!c.redGeometry.isNull())
        red.setGeometry(c.redGeometry);
    if (!c.blueGeometry.isNull())
        blue.setGeometry(c.blueGeometry);
    // An ASSERT inside the helper only leaves the helper; this wrapper makes it end the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(showPicture(red, folder, kRed));
    ASSERT_NO_FATAL_FAILURE(showPicture(blue, folder, kBlue));

    core::video::render::CpuContext context;
    // A fresh target for each call, so the second frame carries nothing over from the first.
    auto draw = [&] {
        QImage background(200, 100, QImage::Format_ARGB32);
        background.fill(kBackground);
        auto target = std::make_shared<core::media::ImageSample>(background);
        pip.draw(nullptr, target, &context);
        return target->image();
    };

    QImage const frame = draw();
    // Every pixel: blue inside the blue rectangle, else red inside the red one, else the background.
    int wrong = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            // Blue is asked first because it lies on top: in the global case pixel (60, 50) is
            // inside both rectangles and must be blue.
            QRgb const expected = c.bluePixels.contains(x, y) ? kBlue : c.redPixels.contains(x, y) ? kRed : kBackground;
            QRgb const pixel = frame.pixel(x, y);
            bool const right = expected == kBackground && c.noiseElsewhere ? isGrey(pixel) : pixel == expected;
            // The count goes on past five, but only the first five wrong pixels are reported.
            if (!right && ++wrong <= 5)
                ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") is " << std::hex << frame.pixel(x, y)
                              << ", expected " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);

    // A hidden layer is not drawn.
    blue.setHidden(true);
    QImage const withoutBlue = draw();
    // Only the free case has red under blue's centre, (124, 62). Elsewhere the plain background
    // must show, even in the cross, where the allowance for grey does not apply here.
    EXPECT_EQ(withoutBlue.pixel(c.bluePixels.center()),
              c.redPixels.contains(c.bluePixels.center()) ? kRed : kBackground);
    EXPECT_EQ(withoutBlue.pixel(c.redPixels.center()), kRed);
}

// The global case by numbers: red at (0.1, 0.2) sized 0.3 x 0.4 gives x 20, y 20, 60 x 40 pixels;
// blue gives x 50, y 40, 100 x 50, overlapping red's lower right corner.
INSTANTIATE_TEST_SUITE_P(
    Modes, PipDrawing,
    ::testing::Values(DrawCase{"free", Type::FreePip, QRectF(0, 0, 1, 1), QRectF(0.5, 0.5, 0.25, 0.25),
                               QRect(0, 0, 200, 100), QRect(100, 50, 50, 25)},
                      DrawCase{"vertical", Type::VerticallySplitted, QRectF(), QRectF(), QRect(0, 0, 100, 100),
                               QRect(100, 0, 100, 100)},
                      DrawCase{"horizontal", Type::HorizontallySplitted, QRectF(), QRectF(), QRect(0, 0, 200, 50),
                               QRect(0, 50, 200, 50)},
                      DrawCase{"cross", Type::CrossSplitted, QRectF(), QRectF(), QRect(0, 0, 100, 50),
                               QRect(100, 0, 100, 50), true},
                      DrawCase{"global", Type::Global, QRectF(0.1, 0.2, 0.3, 0.4), QRectF(0.25, 0.4, 0.5, 0.5),
                               QRect(20, 20, 60, 40), QRect(50, 40, 100, 50)}),
    [](::testing::TestParamInfo<DrawCase> const& info) { return std::string(info.param.name); });

} // namespace
