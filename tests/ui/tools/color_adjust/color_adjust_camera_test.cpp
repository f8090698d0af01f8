// The colour adjustment seen where every other program sees the scene: the engine root's own virtual device runs the
// camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's pipewiresrc reads the
// camera's node as any application would. A slider moved by the pointer recolours the camera's frames; switching the
// adjustment off brings the layer's own colour back.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/controls/slider.h"
#include "ui/tools/color_adjust_widget.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>
#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace color_adjust_camera_test {

namespace {

// Blue is the lowest channel, so a raised blue cannot be mistaken for this colour: near() accepts
// blue from 70 to 130, while the test's raised blue must exceed 160.
QColor const layerColour(120, 110, 100);

// A null picture gives an invalid colour, which every condition in this test rejects, so polling
// simply goes on. The layer fills the whole scene, so the centre pixel is enough.
QColor centreOf(QImage const& picture)
{
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Within a tolerance per channel for the camera's colour conversion.
bool near(QColor const& seen, QColor const& wanted)
{
    return seen.isValid() && std::abs(seen.red() - wanted.red()) <= 30 &&
           std::abs(seen.green() - wanted.green()) <= 30 && std::abs(seen.blue() - wanted.blue()) <= 30;
}

} // namespace

// Prepares the whole chain from panel to camera: one plain layer, selected, then the panel editing
// it, then the reader. The reader comes last because it needs the published node.
class ColorAdjustCamera : public camera_session::CameraSession
{
protected:
    ColorAdjustCamera() : CameraSession("colour") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        root->onMainWindowShown();
        auto* const collection = root->videoCore()->boxCollection();
        core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->setPipMode(core::video::pip::FreePip));
        // The live scene keeps one layer.
        while (live->layerCount() > 1)
            live->removeLayer(live->layers().back());
        layer = live->layerCount() > 0 ? live->layers().front() : live->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        // The layer's position in layers() picks its ID from order(). A layer that is not found
        // has index -1, for which value() gives 0, and the next check stops there.
        layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer), 0);
        ASSERT_GT(layerId, 0);
        auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(layerColour);
        // Longer than the timed waits that follow, 80 seconds in all (30 for the node, 20 for
        // frames, three of 10 for colours), so the colour does not run out midway.
        item->setDuration(std::chrono::seconds(600));
        // Cleared first so that the pushed item is the one at index 0, which is activated below.
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSource(item);
        ASSERT_TRUE(facades->layers().activateItem(layerId, layer->player()->playlist()->orderedIdentifiers()[0]));
        ASSERT_TRUE(facades->layers().setPalette(layerId, core::facade::LayerPalette()));
        ASSERT_TRUE(facades->layers().selectLayer(layerId));

        host = std::make_unique<QWidget>();
        host->setGeometry(900, 60, 300, 420);
        auto* const column = new QVBoxLayout(host.get());
        // The layout hands the widget to the host, so resetting the host deletes the panel too.
        column->addWidget(new ui::tools::ColorAdjustWidget(facades.get(), test_support::uiServices()));
        column->addStretch(1);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader = std::make_unique<camera_reader::CameraReader>(nodeName,
                                                               QDir::homePath() + QStringLiteral("/colour-reader"));
        ASSERT_GT(reader->pid(), 0);
        // Frames must be arriving before the test judges colours, so a dead reader fails here with
        // its log.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    // Releases in reverse order of creation and before the base class tears down; left to the
    // destructor, the members would outlive that. It also runs after a failed SetUp, when some
    // pointers are still null, which reset() accepts.
    void TearDown() override
    {
        reader.reset();
        host.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    // A failed assertion here leaves only this function; the calling test runs on.
    static void click(QWidget* widget, QPoint at)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const global = widget->mapToGlobal(at);
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        QTest::qWait(400);
    }

    // Whether the camera's frames come to show a centre the condition accepts within a few seconds.
    bool cameraShows(std::function<bool(QColor const&)> const& condition, QColor* seen)
    {
        // The picture is read again after the wait, so the reported colour may be from a later
        // frame than the accepted one. On a timeout it shows what the camera last gave.
        bool const shown =
            test_support::eventuallyRunningEvents([&] { return condition(centreOf(reader->latest())); }, 10000);
        *seen = centreOf(reader->latest());
        return shown;
    }

    QSharedPointer<core::video::layer::ILayer> layer;
    int layerId = 0;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<camera_reader::CameraReader> reader;
};

TEST_F(ColorAdjustCamera, ASliderRecoloursTheCameraAndSwitchingOffRestoresIt)
{
    QColor seen;
    ASSERT_TRUE(cameraShows([](QColor const& c) { return near(c, layerColour); }, &seen))
        << seen.name().toStdString() << reader->log();

    auto* const onOff = host->findChild<ui::controls::CheckBox*>(QStringLiteral("toolExpanderSwitch"));
    ASSERT_NE(onOff, nullptr);
    // The rows exist only while the adjustment is on, so the slider is looked up after this click.
    // The switch sits in the header and stays usable for switching off.
    click(onOff, onOff->rect().center());
    auto* const blue = host->findChild<ui::controls::Slider*>(QStringLiteral("colorAdjustBlue"));
    ASSERT_NE(blue, nullptr);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return blue->isVisible() && blue->height() > 0; }));
    // The slider can be visible while the body is still rolling out; the click position is
    // computed once, so the movement must have ended.
    QTest::qWait(300);
    click(blue, QPoint(blue->width() - 2, blue->height() / 2));
    // Checked before the camera, so that a missed click is told apart from a frame that was not
    // recoloured.
    ASSERT_GT(facades->layers().palette(layerId)->blue, 200);
    EXPECT_TRUE(cameraShows(
        [](QColor const& c) { return c.isValid() && c.blue() > layerColour.blue() + 60 && c.blue() > c.red() + 40; },
        &seen))
        << "after blue up: " << seen.name().toStdString();

    click(onOff, onOff->rect().center());
    EXPECT_EQ(facades->layers().palette(layerId), core::facade::LayerPalette());
    EXPECT_TRUE(cameraShows([](QColor const& c) { return near(c, layerColour); }, &seen))
        << "after switching off: " << seen.name().toStdString();
}

} // namespace color_adjust_camera_test
