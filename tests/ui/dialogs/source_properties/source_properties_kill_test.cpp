// The crop editor's choices kept through a kill -9: a child process shows the synthetic camera on a layer, applies a
// crop, stores a camera format, leaves a second rectangle unapplied in the crop preview and drags the camera's
// delay until it is killed. A later start of the engine on the same data folder finds the applied crop and the
// format, not the unapplied rectangle, a delay the drag passed shortly before the kill, and sound SQLite files.

#include "core/facade/cameras.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/source.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/dialogs/camera_preview_widget.h"

#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace {

namespace info = core::video::source::info;

QRectF const kApplied(0.125, 0.25, 0.5, 0.5);
QRectF const kUnapplied(0.375, 0.375, 0.25, 0.25);
QSize const kStoredSize(640, 480);
constexpr int kStoredRate = 30;

QString cameraName()
{
    return QString::fromLatin1(platform::capture::synthetic::defaultDeviceName);
}

// The live box's first layer, made when there is none, showing the synthetic camera with a frame arrived; its ID.
int showCamera(test_support::FacadedRoot& root, QSharedPointer<core::video::layer::ILayer>& layer)
{
    core::video::box::ICollection* const collection = root.video()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    if (!live)
        return 0;
    live->setPipMode(core::video::pip::FreePip);
    layer = live->layers().empty() ? live->createLayer() : live->layers().first();
    core::video::player::Player& player = *layer->player();
    auto const camera = QSharedPointer<info::CameraInfo>::create(cameraName());
    bool const shown = test_support::showSource(
        player, camera,
        [&] {
            auto const source = player.currentSource();
            return source && source->type() == info::Type::Camera && source->currentFrame() != nullptr;
        },
        250, std::chrono::milliseconds(20));
    if (!shown)
        return 0;
    return root.facades.layers().order(live->id()).value(live->layers().indexOf(layer));
}

TEST(Child, DISABLED_CropEditorUntilKilled)
{
    test_support::FacadedRoot root;
    QSharedPointer<core::video::layer::ILayer> layer;
    int const layerId = showCamera(root, layer);
    ASSERT_GT(layerId, 0);
    ASSERT_TRUE(root.facades.layers().setLocked(layerId, false));
    QSizeF const frameSize(layer->player()->currentSource()->currentFrame()->size());
    ASSERT_TRUE(root.facades.layers().applyCrop(layerId, kApplied, frameSize));

    core::facade::Cameras& cameras = root.facades.cameras();
    bool stored = false;
    for (core::facade::CameraOffer const& offer : cameras.offers(cameraName())) {
        if (stored || offer.resolution != kStoredSize || !offer.rates.contains(kStoredRate))
            continue;
        core::facade::CameraFormat format;
        format.resolution = kStoredSize;
        format.fps = kStoredRate;
        format.pixelFormat = offer.pixelFormat;
        stored = cameras.storeFormat(cameraName(), format);
    }
    ASSERT_TRUE(stored);

    // The crop editor open, its rectangle moved and not applied.
    ui::dialogs::CameraPreviewWidget preview(&root.facades, layerId);
    preview.show();
    preview.setCroppedRect(kUnapplied);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    std::printf("ready\n");
    std::fflush(stdout);

    // The delay slider dragged up and down: each value is announced before it is set, so that the parent's time of
    // hearing it is no later than the value's passing.
    std::int64_t const highest = core::facade::Cameras::maximalDelayMs();
    for (int step = 0;; ++step) {
        std::int64_t const delay = 10 + (step * 7) % (highest - 10);
        std::printf("delay %lld\n", static_cast<long long>(delay));
        std::fflush(stdout);
        cameras.setDelayMs(cameraName(), delay);
        QTest::qWait(5);
    }
}

TEST(SourcePropertiesKill, AppliedChoicesSurviveAKillAndTheUnappliedRectangleDoesNot)
{
    QProcess child;
    test_support::startChild(child, "CropEditorUntilKilled");
    ASSERT_TRUE(child.waitForStarted(10000));

    // When each announced delay was heard, by value: the latest hearing.
    QMap<long long, qint64> heard;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    bool ready = false;
    qint64 dragStarted = -1;
    while (child.state() == QProcess::Running && (dragStarted < 0 || clock.elapsed() - dragStarted < 1500)) {
        if (!child.waitForReadyRead(20000))
            break;
        pending += child.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray const line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "ready")
                ready = true;
            else if (ready && line.startsWith("delay ")) {
                heard[line.mid(6).toLongLong()] = clock.elapsed();
                if (dragStarted < 0)
                    dragStarted = clock.elapsed();
            }
        }
    }
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    qint64 const killedAt = clock.elapsed();
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(ready) << child.readAllStandardError().toStdString();
    ASSERT_FALSE(heard.isEmpty());

    for (QString const& file : test_support::sqliteFilesUnder(core::misc::dataLocation())) {
        auto const result = test_support::sqlite3CliResult(file.toStdString(), "PRAGMA integrity_check;");
        EXPECT_EQ(QString::fromStdString(result.output).trimmed(), QStringLiteral("ok")) << file.toStdString();
    }

    test_support::FacadedRoot root;
    // The stored scene comes back with the camera on its first layer.
    core::video::box::ICollection* const collection = root.video()->boxCollection();
    core::video::box::IBox* const live = collection->boxByID(collection->liveBoxID());
    ASSERT_NE(live, nullptr);
    ASSERT_FALSE(live->layers().empty());
    QSharedPointer<core::video::layer::ILayer> layer = live->layers().first();
    int const layerId = root.facades.layers().order(live->id()).value(0);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
        auto const source = layer->player()->currentSource();
        return source && source->type() == info::Type::Camera && source->currentFrame() != nullptr;
    })) << "the stored scene does not show the camera";
    auto const crop = root.facades.layers().cropSource(layerId);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->crop, kApplied);

    core::facade::CameraFormat const format = root.facades.cameras().storedFormat(cameraName());
    EXPECT_EQ(format.resolution, kStoredSize);
    EXPECT_EQ(int(format.fps), kStoredRate);

    long long const delay = root.facades.cameras().delayMs(cameraName());
    ASSERT_TRUE(heard.contains(delay)) << "stored delay " << delay << " was never passed";
    EXPECT_LE(killedAt - heard.value(delay), 600) << "stored delay " << delay;
    layer.reset();
}

} // namespace
