// An open IP camera editor through a kill -9: a child process opens the stored camera in the tab's editor, changes
// every field and goes on typing into the name until it is killed. The editor stores only on Done, so a later
// start on the same data folder finds the old record whole, and sound SQLite files.

#include "core/facade/facades.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/settings/ip_camera/ip_camera_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace ip_camera_kill_test {

using core::settings::IPCameraDescriptor;

// Both processes build the record from here, the child to store it and the parent to compare. Its
// address, buffering time of 750 and unset TCP flag differ from what the child enters, so a leaked
// edit would show.
IPCameraDescriptor storedPorch()
{
    IPCameraDescriptor porch(QStringLiteral("Porch"), QStringLiteral("rtsp://10.0.0.5/live"), 750,
                             QStringLiteral("anna"), QStringLiteral("old-secret"), true, QRectF(0.25, 0.125, 0.5, 0.5),
                             false);
    return porch;
}

// GoogleTest skips a DISABLED_ test unless asked to run it, which keeps the endless loop below out
// of an ordinary run.
TEST(Child, DISABLED_IpCameraEditorUntilKilled)
{
    test_support::InterfaceEngine engine;
    engine.startInterface();
    core::settings::IPCamera& group = *engine.root->root->settings()->ipcamera();
    // Leaves exactly one record, which the parent counts on after the kill.
    group.setCameras({});
    ASSERT_TRUE(group.addCamera(storedPorch()));

    ui::settings::tab_bar::View frame(true);
    auto* const view = new ui::settings::view::IpCamera(frame.header(), &engine.root->facades.sources());
    frame.setWidget(view);
    frame.resize(420, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* const row = frame.findChild<ui::settings::view::ip_camera::Item*>();
    ASSERT_NE(row, nullptr);
    emit row->transToEditRequired();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return view->isEditorOpen(); }, 3000));
    auto* const tcp = frame.findChild<ui::controls::CheckBox*>(QStringLiteral("useTcp"));
    ASSERT_NE(tcp, nullptr);
    // The editor has slid in.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tcp->isVisible(); }, 3000));
    // The box's position is used for a click below, so the layout gets a little more time to come
    // to rest.
    test_support::InterfaceEngine::settle(100);

    auto field = [&](char const* name) { return frame.findChild<ui::controls::LineEdit*>(QString::fromLatin1(name)); };
    for (auto const& [name, text] :
         {std::pair{"cameraUrl", "rtsp://10.9.9.9/other"}, std::pair{"cameraBuffering", "5"}}) {
        field(name)->setFocus(Qt::MouseFocusReason);
        field(name)->selectAll();
        QTest::keyClick(field(name), Qt::Key_Backspace);
        QTest::keyClicks(field(name), QString::fromLatin1(text));
    }
    QCursor::setPos(tcp->mapToGlobal(tcp->rect().center()));
    QTest::mouseClick(tcp, Qt::LeftButton, Qt::NoModifier, tcp->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(tcp->isChecked());
    ui::controls::LineEdit* const name = field("cameraName");
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    // Output to a pipe is buffered, so each line is flushed; otherwise the parent would wait for
    // it and the kill would lose it.
    std::printf("ready\n");
    std::fflush(stdout);
    // Cycles through a to z: key 25 types z and key 26 types a again. Only the kill ends the loop.
    for (int key = 0;; ++key) {
        QTest::keyClicks(name, QString(QChar('a' + key % 26)));
        std::printf("typed %d\n", key);
        std::fflush(stdout);
        QTest::qWait(5);
    }
}

QStringList sqliteFilesUnder(QString const& folder)
{
    QStringList files;
    QDir const dir(folder);
    for (QFileInfo const& entry : dir.entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        // The header is 15 characters and a closing zero byte, hence 16. Shorter files and files
        // with another header are passed over.
        if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16))
            files << entry.filePath();
    }
    // Leaving out the dot entries keeps the recursion from going back into the same or the parent
    // folder.
    for (QString const& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        files << sqliteFilesUnder(dir.filePath(sub));
    return files;
}

TEST(IpCameraKill, AnOpenEditorStoresNothingAndTheOldRecordStaysWhole)
{
    QProcess child;
    test_support::startChild(child, "IpCameraEditorUntilKilled");
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray seen;
    int typed = 0;
    while (child.state() == QProcess::Running && typed < 40) {
        if (!child.waitForReadyRead(20000))
            break;
        seen += child.readAllStandardOutput();
        typed = seen.count("typed ");
    }
    // A child that ended on its own has no process to kill (and a pid of 0 would name this process's group).
    ASSERT_EQ(child.state(), QProcess::Running)
        << seen.right(2000).toStdString() << child.readAllStandardError().right(2000).toStdString();
    ASSERT_GT(child.processId(), 0);
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    // Checked after the kill, so a child that typed too slowly is ended before the test fails.
    ASSERT_GE(typed, 40) << child.readAllStandardError().right(2000).toStdString();

    // Runs before this process starts its own engine on the folder. A sound database answers with
    // the single word ok.
    for (QString const& file : sqliteFilesUnder(core::misc::dataLocation())) {
        auto const result = test_support::sqlite3CliResult(file.toStdString(), "PRAGMA integrity_check;");
        EXPECT_EQ(QString::fromStdString(result.output).trimmed(), QStringLiteral("ok")) << file.toStdString();
    }

    // The engine is started directly because the SetUp() of IpCameraWidgets clears the cameras and
    // would wipe the record under test.
    test_support::InterfaceEngine engine;
    engine.startInterface();
    QList<IPCameraDescriptor> const cameras = engine.root->facades.sources().ipCameraRecords();
    // Catches a lost record as well as a second one added by the edit.
    ASSERT_EQ(cameras.size(), 1);
    IPCameraDescriptor const expected = storedPorch();
    IPCameraDescriptor const stored = cameras.first();
    EXPECT_EQ(stored.name, expected.name);
    EXPECT_EQ(stored.url, expected.url);
    EXPECT_EQ(stored.timeBufferMs, expected.timeBufferMs);
    EXPECT_EQ(stored.login, expected.login);
    EXPECT_EQ(stored.password, expected.password);
    EXPECT_TRUE(stored.authorization);
    // The child had checked this box on screen, so false here shows that the edit was not stored.
    EXPECT_FALSE(stored.streamUsingTCP);
    EXPECT_EQ(stored.croppedRect, expected.croppedRect);
}

} // namespace ip_camera_kill_test
