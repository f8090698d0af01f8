// The picture a snapshot writes: the engine's snapshotter, started as the snapshot button starts it, leaves a JPEG
// of the live frame at quality 100 in the snapshot folder, which ImageMagick reads back.

#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/snapshotter.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/extras/extras_fixture.h"

#include <QDir>
#include <QSignalSpy>

// Drives one snapshot from the settings to the file on disk. The folder and a zero delay are set
// before the snapshotter is started, its signal is awaited while events run, and the file left
// behind is then described by an external program and compared with the live view's frame size.
VZ_USE_TEST_MAIN(interface_application);

namespace snapshot_file_test {

class SnapshotFile : public extras_fixture::ExtrasTest
{
};

TEST_F(SnapshotFile, IsAJpegOfTheLiveFrameAtQualityHundred)
{
    root->video()->setRenderWhileHidden(true);
    test_support::TempFolder temp;
    QString const folder = QString::fromStdString(temp.str()) + QStringLiteral("/Snapshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    core::settings::Snapshots* const snapshots = core()->engine()->settings()->snapshots();
    snapshots->setFolder(folder);
    snapshots->setDelay(0);
    settle(500);

    core::video::Snapshotter* const snapshotter = core()->engine()->snapshotter();
    ASSERT_NE(snapshotter, nullptr);
    // Connected before take(), so a signal sent at once is counted too; a spy made later could
    // miss it and the wait would run out after 10 seconds.
    QSignalSpy created(snapshotter, &core::video::Snapshotter::onCreated);
    snapshotter->take();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return created.count() > 0; }, 10000));

    QStringList const files = QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    QString const file = QDir(folder).filePath(files.first());
    // The format asks for type, quality, width and height, so a 1280 by 720 frame must read "JPEG
    // 100 1280 720" once trimmed() has dropped surrounding white space.
    QString const read =
        QString::fromUtf8(test_support::runProgram(QStringLiteral("identify"), {"-format", "%m %Q %w %h", file}))
            .trimmed();
    QSize const frame = root->video()->frameSize();
    EXPECT_EQ(read, QStringLiteral("JPEG 100 %1 %2").arg(frame.width()).arg(frame.height()));
}

} // namespace snapshot_file_test
