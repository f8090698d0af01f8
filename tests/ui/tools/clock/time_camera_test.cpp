// The clock seen where every other program sees the scene: the engine root's own virtual device runs the
// camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's pipewiresrc reads the
// camera's node. The clock switched on from the time panel by the pointer shows in the camera's frames and changes
// there each second while it shows seconds; switched off, the plain layer comes back.

#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/time/time.h"
#include "tests/support/eventually.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/check_box.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/clock/time_widgets.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cstdlib>

namespace time_camera_test {

namespace {

QColor const layerColour(40, 60, 90);

// How many pixels lie clearly off the layer's colour: what the overlays draw.
int drawnPixels(QImage const& frame)
{
    // RGB32 holds one 32-bit QRgb per pixel, which the cast below relies on. Every second row and
    // column is read, so a count of 100 stands for about 400 pixels of the frame.
    QImage const pixels = frame.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < pixels.height(); y += 2) {
        auto const* const line = reinterpret_cast<QRgb const*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); x += 2) {
            // The distance is summed over the three channels. White lies 215 + 195 + 165 = 575
            // from the layer's colour and black 40 + 60 + 90 = 190, so both pass the bar of 120,
            // while small shifts from a colour conversion stay below it.
            int const distance = std::abs(qRed(line[x]) - layerColour.red()) +
                                 std::abs(qGreen(line[x]) - layerColour.green()) +
                                 std::abs(qBlue(line[x]) - layerColour.blue());
            if (distance > 120)
                ++count;
        }
    }
    return count;
}

// Compares two frames on the same half grid as drawnPixels. A null first frame or unequal sizes
// give -1, which fails a "> 10" check, so a caller that polls goes on to the next frame.
int differing(QImage const& a, QImage const& b)
{
    if (a.isNull() || a.size() != b.size())
        return -1;
    QImage const one = a.convertToFormat(QImage::Format_RGB32);
    QImage const two = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < one.height(); y += 2)
        for (int x = 0; x < one.width(); x += 2) {
            QRgb const p = one.pixel(x, y), q = two.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90)
                ++count;
        }
    return count;
}

} // namespace

class TimeCamera : public camera_session::CameraSession
{
protected:
    TimeCamera() : CameraSession("time") {}

    void SetUp() override
    {
        CameraSession::SetUp();
        root->onMainWindowShown();
        auto* const collection = root->videoCore()->boxCollection();
        live = collection->boxByID(collection->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(live->setPipMode(core::video::pip::FreePip));
        // Layers go from the back until one is left, so the front one is kept and reused; a scene
        // without layers gets a new one.
        while (live->layerCount() > 1)
            live->removeLayer(live->layers().back());
        layer = live->layerCount() > 0 ? live->layers().front() : live->createLayer();
        ASSERT_TRUE(layer);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        // The facade knows layers by ID, so the layer's position in the scene is looked up in the
        // facade's order. A position not found there gives 0, which the next check turns down.
        int const layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer), 0);
        ASSERT_GT(layerId, 0);
        auto const item = QSharedPointer<core::video::source::info::BlankInfo>::create(layerColour);
        // Ten minutes outlast the waits of this test, so the colour does not run out while frames
        // are compared.
        item->setDuration(std::chrono::seconds(600));
        // Clearing first makes the new item the only one, so index 0 below names it.
        layer->player()->playlist()->clear();
        layer->player()->playlist()->pushSource(item);
        ASSERT_TRUE(facades->layers().activateItem(layerId, layer->player()->playlist()->orderedIdentifiers()[0]));

        timeObject = QSharedPointer<core::video::IObjectItem>(
            live->createObjectItem(core::video::IObjectItem::Type::Time, true));
        ASSERT_TRUE(timeObject);
        live->objectList()->appendObject(timeObject);
        // The ID is that of the scene's last time object, so it can be asked for only after the
        // append above.
        int const timeId = facades->objects().lastObject(live->id(), core::facade::SelectedKind::Time);
        ASSERT_GT(timeId, 0);

        host = std::make_unique<QWidget>();
        host->setGeometry(900, 20, 300, 760);
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; the layout hands it to the host, which deletes it. The view
        // pointer is therefore valid only as long as the host.
        view = new ui::tools::clock::TimeView(facades.get(), timeId, nullptr);
        column->addWidget(view);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));

        // The reader is started by the node's name, so the node has to be there first.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return nodePublished(); }, 30000))
            << "the camera's node never appeared";
        reader =
            std::make_unique<camera_reader::CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/time-reader"));
        ASSERT_GT(reader->pid(), 0);
        // More than two frames must have arrived before a test starts, which shows that the stream
        // runs and did not stop at its first picture.
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return reader->frames() > 2; }, 20000))
            << reader->log();
    }

    // GoogleTest calls this even when an assertion ended SetUp early, hence the null checks. The
    // reader and the panel go first, then the time object leaves the scene, and the base class
    // takes down the session last, while nothing here uses it any more.
    void TearDown() override
    {
        reader.reset();
        host.reset();
        if (timeObject && live)
            live->objectList()->deleteObject(timeObject);
        timeObject.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    // Moves the real X pointer to the widget's centre, so the widget must be visible on the
    // screen. A failed assertion here ends only this helper; the calling test runs on.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        QTest::qWait(300);
    }

    // A camera frame written after this call.
    QImage nextFrame()
    {
        // The first frame counted after the call may have been composed before it, so two are
        // awaited: with 7 seen, the wait ends at 9. If they do not come within 5 seconds, the
        // latest frame at hand is returned.
        int const seen = reader->frames();
        test_support::eventuallyRunningEvents([&] { return reader->frames() >= seen + 2; }, 5000);
        return reader->latest();
    }

    // Null when there is no time object or it is of another kind.
    QSharedPointer<core::video::time::Time> engineTime() const
    {
        auto* const item = dynamic_cast<core::video::TimeObjectItem*>(timeObject.data());
        return item ? item->timeInterface() : nullptr;
    }

    // Borrowed from the box collection; never deleted here.
    core::video::box::IBox* live = nullptr;
    QSharedPointer<core::video::layer::ILayer> layer;
    QSharedPointer<core::video::IObjectItem> timeObject;
    std::unique_ptr<QWidget> host;
    ui::tools::clock::TimeView* view = nullptr;
    std::unique_ptr<camera_reader::CameraReader> reader;
};

TEST_F(TimeCamera, TheClockSwitchedOnShowsInTheCameraAndTicks)
{
    QImage const plain = nextFrame();
    ASSERT_FALSE(plain.isNull()) << reader->log();
    // A few stray samples are allowed, here and after switching off, so the check does not hang on
    // an exact match of the colour.
    EXPECT_LT(drawnPixels(plain), 20) << "nothing drawn over the layer yet";

    ui::tools::clock::ClockWidget* const page = view->clockPage();
    click(page->findChild<ui::controls::CheckBox*>(QStringLiteral("timePageSwitch")));
    ASSERT_FALSE(engineTime()->clock()->isDisabled());
    // A click toggles the box, so it is made only when seconds are off; otherwise it would hide
    // them.
    if (!engineTime()->clock()->format().showSeconds)
        click(page->findChild<ui::controls::CheckBox*>(QStringLiteral("clockSeconds")));
    ASSERT_TRUE(engineTime()->clock()->format().showSeconds);

    // Keeps the last frame polled, the first one with the clock in it, as the reference for the
    // ticking check below.
    QImage shown;
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] {
            shown = nextFrame();
            return drawnPixels(shown) > 100;
        },
        10000))
        << "the clock never reached the camera";
    // The seconds move: a later frame differs where the clock draws.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return differing(shown, nextFrame()) > 10; }, 6000))
        << "the clock does not tick in the camera";

    // The same switch as before: the second click turns the clock off.
    click(page->findChild<ui::controls::CheckBox*>(QStringLiteral("timePageSwitch")));
    ASSERT_TRUE(engineTime()->clock()->isDisabled());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return drawnPixels(nextFrame()) < 20; }, 10000))
        << "switched off, the plain layer comes back";
}

} // namespace time_camera_test
