// The camera's sync offset set in the source properties dialog, seen by an application that reads the virtual
// camera: the synthetic camera (which draws its frame counter) fills the live scene, the engine root's own virtual
// device activates the camera-extension program on a PipeWire session of the test's own, and gst-launch-1.0's
// pipewiresrc reads the camera node. The reader's counter falls behind the camera's by the offset: at 30 frames a
// second, 500 ms are 15 frames.

#include "core/facade/cameras.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/source.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/player_source.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/panel/camera_session.h"
#include "ui/controls/slider.h"
#include "ui/dialogs/source_properties_dialog.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

namespace info = core::video::source::info;
namespace synthetic = platform::capture::synthetic;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFrameBytes = kWidth * kHeight * 4;

// gst-launch-1.0 reading the camera node through pipewiresrc, each frame scaled down and written raw (BGRx) to its
// standard output, where the test reads the counter of each as it arrives.
class CounterReader
{
public:
    explicit CounterReader(std::string const& node)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("gst-launch-1.0"),
                        {QStringLiteral("-q"), QStringLiteral("pipewiresrc"),
                         QStringLiteral("target-object=") + QString::fromStdString(node), QStringLiteral("!"),
                         QStringLiteral("videoscale"), QStringLiteral("!"), QStringLiteral("videoconvert"),
                         QStringLiteral("!"),
                         QStringLiteral("video/x-raw,format=BGRx,width=%1,height=%2").arg(kWidth).arg(kHeight),
                         QStringLiteral("!"), QStringLiteral("fdsink"), QStringLiteral("fd=1")});
    }
    ~CounterReader()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    // The counters of the frames that arrived since the last call, each with the camera's own count at its arrival.
    struct Seen
    {
        std::uint32_t counter;
        std::uint64_t produced;
    };
    std::vector<Seen> take()
    {
        std::vector<Seen> seen;
        m_pending += m_process.readAllStandardOutput();
        std::uint64_t const produced = synthetic::framesProduced(synthetic::defaultDeviceUniqueID);
        while (m_pending.size() >= kFrameBytes) {
            auto const* const pixels = reinterpret_cast<std::uint8_t const*>(m_pending.constData());
            if (auto const counter = synthetic::readFrameCounter(pixels, kWidth, kHeight, kWidth * 4))
                seen.push_back({*counter, produced});
            m_pending.remove(0, kFrameBytes);
        }
        return seen;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    QString errors() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    QByteArray m_pending;
};

class SourcePropertiesDelay : public camera_session::CameraSession
{
protected:
    SourcePropertiesDelay() : CameraSession("sync-offset") {}

    void TearDown() override
    {
        dialog.reset();
        reader.reset();
        layer.reset();
        CameraSession::TearDown();
    }

    // The median of how far the reader's counter lies behind the camera's over a second of frames, once the frames
    // of the second before have gone by (the pipeline settles on a new delay).
    std::optional<double> medianLag()
    {
        QElapsedTimer clock;
        clock.start();
        std::vector<double> lags;
        while (clock.elapsed() < 2000) {
            QTest::qWait(5);
            for (CounterReader::Seen const& frame : reader->take())
                if (clock.elapsed() > 1000)
                    lags.push_back(double(frame.produced) - double(frame.counter));
        }
        if (lags.size() < 10)
            return std::nullopt;
        std::sort(lags.begin(), lags.end());
        return lags[lags.size() / 2];
    }

    QString const camera = QString::fromLatin1(synthetic::defaultDeviceName);
    QSharedPointer<core::video::layer::ILayer> layer;
    std::unique_ptr<CounterReader> reader;
    std::unique_ptr<ui::dialogs::SourcePropertiesDialog> dialog;
};

TEST_F(SourcePropertiesDelay, FiveHundredMillisecondsPutTheReaderFifteenFramesFurtherBehind)
{
    core::video::box::ICollection* const collection = root->videoCore()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    ASSERT_NE(live, nullptr);
    live->setPipMode(core::video::pip::FreePip);
    layer = live->layers().empty() ? live->createLayer() : live->layers().first();
    int const layerId = facades->layers().order(live->id()).value(live->layers().indexOf(layer));
    ASSERT_GT(layerId, 0);
    ASSERT_TRUE(facades->layers().setGeometry(layerId, QRectF(0, 0, 1, 1)));
    core::video::player::Player& player = *layer->player();
    auto const info = QSharedPointer<info::CameraInfo>::create(camera);
    ASSERT_TRUE(test_support::showSource(
        player, info, [&] { return player.currentSource() && player.currentSource()->currentFrame() != nullptr; }, 250,
        std::chrono::milliseconds(20)))
        << "the synthetic camera gave no frame";
    // The camera at 30 frames a second.
    core::facade::Cameras& cameras = facades->cameras();
    bool stored = false;
    for (core::facade::CameraOffer const& offer : cameras.offers(camera)) {
        if (stored || offer.resolution != QSize(1280, 720) || !offer.rates.contains(30))
            continue;
        core::facade::CameraFormat format;
        format.resolution = offer.resolution;
        format.fps = 30;
        format.pixelFormat = offer.pixelFormat;
        stored = cameras.storeFormat(camera, format);
    }
    ASSERT_TRUE(stored) << "no 1280x720 format at 30 frames a second";
    cameras.reopen(camera);
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(cameras.actualFormat(camera).fps) == 30; }, 10000));
    cameras.setDelayMs(camera, 0);

    ASSERT_TRUE(QTest::qWaitFor([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    reader = std::make_unique<CounterReader>(nodeName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reader->take().empty(); }, 30000))
        << "no counter reached the reader: " << reader->errors().toStdString();
    std::optional<double> const atZero = medianLag();
    ASSERT_TRUE(atZero) << "too few frames at 0 ms";

    // The dialog's slider moved to 500 ms, as a drag ends there.
    dialog = std::make_unique<ui::dialogs::SourcePropertiesDialog>(facades.get(), layerId);
    dialog->resize(dialog->sizeForPresenter());
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto* const slider = dialog->findChild<ui::controls::Slider*>(QStringLiteral("syncOffsetSlider"));
    ASSERT_NE(slider, nullptr);
    slider->setValue(int(500 / (core::facade::Cameras::maximalDelayMs() / slider->maximum())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return facades->cameras().delayMs(camera) == 500; }, 5000))
        << facades->cameras().delayMs(camera);
    std::optional<double> const atFiveHundred = medianLag();
    ASSERT_TRUE(atFiveHundred) << "too few frames at 500 ms";
    std::printf("the reader's counter lies %.1f frames behind the camera's at 0 ms, %.1f at 500 ms\n", *atZero,
                *atFiveHundred);
    EXPECT_NEAR(*atFiveHundred - *atZero, 15.0, 3.0)
        << "behind by " << *atZero << " frames at 0 ms and " << *atFiveHundred << " at 500 ms";
}

} // namespace
