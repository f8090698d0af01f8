// The settings pages' edits through a kill -9: a child process shows the Hotkeys and Video views on a real engine
// root and, over and over, gives the focused "Take snapshot:" field a new chord and clicks the 1600x1200 size,
// announcing each before it is given, until it is killed. A later start on the same data folder finds sound SQLite
// files, a chord and a size flag the child gave last or just before, and nothing else.

#include "core/facade/settings.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/check_box.h"
#include "ui/platform/keyboard/native_keyboard_sequence_controller.h"
#include "ui/settings/hotkeys/shortcut_edit_widget.h"
#include "ui/settings/hotkeys/shortcut_field.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/hotkeys_view.h"
#include "ui/settings/view/video_view.h"
#include "ui/shortcuts/shortcut.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using namespace ui::shortcuts;
using core::video::resolution::Type;

// The chord of a step: Ctrl+Alt and a letter, which no other shortcut holds.
int killedChord(int step)
{
    return int(Qt::CTRL | Qt::ALT) | (Qt::Key_A + step % 26);
}

TEST(Child, DISABLED_SettingsEditsUntilKilled)
{
    ui::common::initSvgIconRendererChacher();
    ui::Application application;
    test_support::FacadedRoot root;
    AppShortcutManager manager;
    QWidget window;
    auto* const layout = new QHBoxLayout(&window);
    auto* const hotkeysFrame = new ui::settings::tab_bar::View(true);
    auto* const hotkeys = new ui::settings::view::Hotkeys(hotkeysFrame->header(), manager, nullptr);
    hotkeysFrame->setWidget(hotkeys);
    layout->addWidget(hotkeysFrame);
    auto* const videoFrame = new ui::settings::tab_bar::View(false);
    auto* const video = new ui::settings::view::Video(videoFrame->header(), &root.facades.settings());
    videoFrame->setWidget(video);
    layout->addWidget(videoFrame);
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    ui::settings::view::hotkeys::ShortcutField* field = nullptr;
    for (auto* const row : hotkeys->rows())
        if (row->shortcut() == take_snapshot)
            field = row->field();
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return field->hasFocus(); }, 5000));
    auto* const size = video->findChild<ui::controls::CheckBox*>(QStringLiteral("resolution_13"));
    ASSERT_NE(size, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);

    for (int step = 0;; ++step) {
        // The click on the size took the focus: the user clicks the field again.
        field->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        std::printf("chord %d\n", killedChord(step));
        std::fflush(stdout);
        manager.nativeSequenceController()->offerKeySequence(QKeySequence(killedChord(step)));
        std::printf("size %d\n", size->isChecked() ? 0 : 1);
        std::fflush(stdout);
        QCursor::setPos(size->mapToGlobal(size->rect().center()));
        QTest::mouseClick(size, Qt::LeftButton, Qt::NoModifier, size->rect().center());
        QTest::qWait(3);
    }
}

TEST(SettingsEditsKill, EachStoredEditIsOneTheUserGaveLast)
{
    QProcess child;
    test_support::startChild(child, "SettingsEditsUntilKilled");
    ASSERT_TRUE(child.waitForStarted(10000));
    QList<int> chords;
    QList<int> sizes;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    bool ready = false;
    qint64 started = -1;
    while (child.state() == QProcess::Running && (started < 0 || clock.elapsed() - started < 1500)) {
        if (!child.waitForReadyRead(30000))
            break;
        pending += child.readAllStandardOutput();
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            QByteArray const line = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            if (line == "ready") {
                ready = true;
                started = clock.elapsed();
            } else if (ready && line.startsWith("chord ")) {
                chords.append(line.mid(6).toInt());
            } else if (ready && line.startsWith("size ")) {
                sizes.append(line.mid(5).toInt());
            }
        }
    }
    // A child that already ended has no process id: 0 would name this whole process group.
    qint64 const pid = child.processId();
    ASSERT_GT(pid, 0) << "the child ended by itself: " << pending.toStdString()
                      << child.readAllStandardOutput().toStdString() << child.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(ready) << child.readAllStandardError().toStdString();
    ASSERT_GE(chords.size(), 3);
    ASSERT_GE(sizes.size(), 3);
    // What was announced after the last line read may have reached the store as well.
    pending += child.readAllStandardOutput();
    for (QByteArray const& line : pending.split('\n')) {
        if (line.startsWith("chord "))
            chords.append(line.mid(6).toInt());
        else if (line.startsWith("size "))
            sizes.append(line.mid(5).toInt());
    }

    for (QString const& file : test_support::sqliteFilesUnder(core::misc::dataLocation())) {
        auto const result = test_support::sqlite3CliResult(file.toStdString(), "PRAGMA integrity_check;");
        EXPECT_EQ(QString::fromStdString(result.output).trimmed(), QStringLiteral("ok")) << file.toStdString();
    }

    AppShortcutManager manager;
    QKeySequence const stored = manager.sequenceOfShortcut(take_snapshot);
    ASSERT_FALSE(stored.isEmpty());
    // The chord being given at the kill, or the one before it.
    EXPECT_TRUE(stored[0] == chords.last() || stored[0] == chords.value(chords.size() - 2))
        << "stored " << stored.toString().toStdString();

    test_support::FacadedRoot root;
    bool const enabled = root.facades.settings().isResolutionEnabled(Type::P1200);
    EXPECT_TRUE(int(enabled) == sizes.last() || int(enabled) == sizes.value(sizes.size() - 2))
        << "stored " << enabled << " after " << sizes.size() << " clicks";
    EXPECT_TRUE(sizes.contains(0) && sizes.contains(1)) << "the clicks switched the size on and off";
}

} // namespace
