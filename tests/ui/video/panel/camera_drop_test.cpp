// A picture dropped on the live preview reaches the virtual camera's readers: the engine root's own virtual device
// activates the camera-extension program on a PipeWire session of the test's own, gst-launch-1.0 reads the camera,
// and the drop comes by XDND from a second X client of the test's own under xdotool's real pointer.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/overlays/drag_source.h"
#include "tests/ui/video/panel/camera_reader.h"
#include "tests/ui/video/panel/camera_session.h"
#include "tests/ui/video/panel/video_panel_fixture.h"
#include "ui/video/live_geometry.h"
#include "ui/video/live_renderer.h"
#include "tests/support/ui_services.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <string>

VZ_USE_TEST_MAIN(interface_application);

namespace camera_drop_test {

using namespace video_panel_fixture;
using camera_reader::CameraReader;

// The share of the frame's pixels that are the dropped magenta (within what the camera's colour conversion moves).
double magentaShare(QImage const& frame)
{
    if (frame.isNull())
        return 0;
    int hits = 0;
    int total = 0;
    for (int y = 0; y < frame.height(); y += 4)
        for (int x = 0; x < frame.width(); x += 4) {
            QRgb const p = frame.pixel(x, y);
            hits += qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) > 200;
            ++total;
        }
    return double(hits) / total;
}

class CameraDrop : public camera_session::CameraSession
{
protected:
    CameraDrop() : CameraSession("drop") {}

    void TearDown() override
    {
        reader.reset();
        preview.reset();
        CameraSession::TearDown();
    }

    core::video::box::IBox* live() const
    {
        auto* const collection = root->videoCore()->boxCollection();
        return collection->boxByID(collection->liveBoxID());
    }

    std::unique_ptr<ui::video::LiveRenderer> preview;
    std::unique_ptr<CameraReader> reader;
};

// The scene starts as one full, empty layer; a magenta picture dropped on it by a real drag and added to it from
// the drop menu fills most of what the camera's reader gets, which it did not before.
TEST_F(CameraDrop, ADroppedPictureReachesTheCameraReader)
{
    QTemporaryDir files;
    QString const picturePath = files.filePath(QStringLiteral("magenta.png"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {"-size", "320x180", "xc:#ff00ff", picturePath}), 0);

    ASSERT_GE(live()->layerCount(), 1);
    while (live()->layerCount() > 1)
        live()->removeLayer(live()->layers().back());
    auto const layer = live()->layers().front();
    layer->player()->playlist()->clear();
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));

    preview = std::make_unique<ui::video::LiveRenderer>(facades.get(), test_support::uiServices());
    preview->setWindowFlags(Qt::FramelessWindowHint);
    preview->setGeometry(200, 100, 640, 400);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    QTest::qWait(100);
    QRect const picture = ui::video::livePictureRect(preview->rect(), root->videoCore()->frameSize());

    ASSERT_TRUE(waitUntil([&] { return nodePublished(); }, 30000)) << "the camera's node never appeared";
    reader = std::make_unique<CameraReader>(nodeName, QDir::homePath() + QStringLiteral("/drop-reader"));
    ASSERT_GT(reader->pid(), 0);
    ASSERT_TRUE(waitUntil([&] { return reader->frames() > 3; }, 20000)) << reader->log();
    QImage const before = reader->latest();
    test_support::keepPicture(before, QStringLiteral("camera_drop_before"));
    EXPECT_LT(magentaShare(before), 0.05) << "the empty scene is not magenta yet";

    bool offered = false;
    MenuWatch const watch([&](QMenu* menu) {
        QTest::qWait(150);
        offered = choose(menu, QStringLiteral("Add to selected layer"));
        if (!offered)
            menu->close();
    });
    QPoint const target = preview->mapToGlobal(picture.center());
    ASSERT_TRUE(
        overlays_test::dragAndDrop({{QUrl::fromLocalFile(picturePath).toString(QUrl::FullyEncoded)}, {}, {}}, target));
    EXPECT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }, 10000));
    EXPECT_TRUE(offered) << "the drop menu offered no way onto the layer";

    // Two frames a second reach the reader's folder: the picture shows within a few seconds of the drop.
    double share = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            share = magentaShare(reader->latest());
            return share > 0.6;
        },
        15000))
        << "magenta over " << share << " of the reader's frame; " << reader->log();
    test_support::keepPicture(reader->latest(), QStringLiteral("camera_drop_after"));
}

} // namespace camera_drop_test
