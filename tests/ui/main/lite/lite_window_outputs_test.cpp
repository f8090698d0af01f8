// The outputs of the lite window's bottom bar as a user meets them, clicked with the real pointer: a snapshot and a
// recording each told in a notice beside the bar with the file's name and a button that opens its folder, the REC
// mark beside the running time while recording, a recording that cannot start and a snapshot that cannot be saved
// told with their causes (the notice alone, no message box), the snapshot countdown over the live view, and a
// folder that no program opens named in the notice. The notices and the mark are pictured in both themes. At 72
// DPI a design point is a pixel.

#include "core/media/recorder/state.h"
#include "core/video/recorder/recorder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/snapshots.h"
#include "tests/support/fake_browser.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/main/window/window_fixture.h"
#include "tests/ui/video/panel/x_pointer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/tabs/context_button.h"
#include "ui/main/content_widget.h"
#include "ui/main/main_widget.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace window_test {

using core::media::recorder::State;
using ui::controls::FlatButton;
using video_panel_fixture::clickAt;
using video_panel_fixture::waitUntil;

constexpr int generousMs = 15000;

QString quoted(QString const& text)
{
    return QStringLiteral("“%1”").arg(text);
}

class LiteWindowOutputs : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        QString const root = QString::fromStdString(temp.str());
        snapshotFolder = root + QStringLiteral("/Snapshots");
        recordingFolder = root + QStringLiteral("/Recordings");
        ASSERT_TRUE(QDir().mkpath(snapshotFolder));
        ASSERT_TRUE(QDir().mkpath(recordingFolder));
        core::settings::Settings* const settings = engine->root->settings();
        settings->snapshots()->setFolder(snapshotFolder);
        settings->snapshots()->setFileNamePattern(QStringLiteral("Bar Snapshot"));
        settings->snapshots()->setDelay(0);
        settings->recordings()->setFolder(recordingFolder);
        settings->recordings()->setFileNamePattern(QStringLiteral("Bar Recording"));
        settings->recordings()->setDuplicateEnabled(false);
        settings->recordings()->setType(core::settings::RecordingType::Mp4);
    }

    void TearDown() override
    {
        core::video::Recorder* const recorder = engine->root->recorder();
        if (recorder->state() != State::Stopped) {
            recorder->stop();
            waitUntil([&] { return recorder->state() == State::Stopped; }, generousMs);
        }
        WindowTest::TearDown();
    }

    void open(QString const& theme)
    {
        test_support::useTheme(*application, theme);
        build();
        ASSERT_NO_FATAL_FAILURE(showAndSettle());
        ASSERT_TRUE(content() && panel());
        // The window at a size a user keeps it, its buttons where the pointer can reach them.
        window->setGeometry(QRect(QPoint(60, 40), widget().minimumSizeHint().expandedTo(QSize(900, 640))));
        QTest::qWait(300);
    }

    ui::main::ContentWidget* content() const
    {
        return dynamic_cast<ui::main::ContentWidget*>(window->widget()->content());
    }
    QWidget* panel() const { return content()->videoPanel(); }

    // The panel's own buttons are the stream button and the snapshot button.
    FlatButton* snapshotButton() const
    {
        for (auto* const button : panel()->findChildren<FlatButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (button->text() != QStringLiteral("Stream"))
                return button;
        return nullptr;
    }
    FlatButton* recordPart(char const* name) const { return panel()->findChild<FlatButton*>(QLatin1String(name)); }
    QWidget* indicator() const { return panel()->findChild<QWidget*>(QStringLiteral("recordingIndicator")); }

    // The notice the window shows now, or null.
    QWidget* notice() const
    {
        for (QWidget* const candidate : widget().findChildren<QWidget*>(QStringLiteral("outputNotice")))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    }
    QString noticeText() const
    {
        QWidget* const shown = notice();
        QLabel* const label = shown ? shown->findChild<QLabel*>(QStringLiteral("outputNoticeText")) : nullptr;
        return label ? label->text() : QString();
    }
    FlatButton* folderButton() const
    {
        QWidget* const shown = notice();
        auto* const button =
            shown ? shown->findChild<FlatButton*>(QStringLiteral("outputNoticeFolderButton")) : nullptr;
        return button && button->isVisible() ? button : nullptr;
    }

    QRect inWindow(QWidget* part) const { return QRect(part->mapTo(&widget(), QPoint(0, 0)), part->size()); }

    bool click(QWidget* part) const
    {
        return part && part->isVisible() && clickAt(part->mapToGlobal(part->rect().center()));
    }

    QStringList filesIn(QString const& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    // The notice stands beside the bar: above it (the bar lies low in the window), its right edge at the panel's,
    // inside the window.
    void expectBesideTheBar() const
    {
        QWidget* const shown = notice();
        ASSERT_TRUE(shown);
        QRect const place = inWindow(shown);
        QRect const bar = inWindow(panel());
        EXPECT_LE(place.bottom(), bar.top()) << "above the bar";
        EXPECT_GE(place.bottom(), bar.top() - 20) << "next to the bar";
        // The window's edge keeps a margin.
        EXPECT_LE(place.right(), bar.right());
        EXPECT_GE(place.right(), bar.right() - 8);
        EXPECT_TRUE(widget().rect().contains(place));
    }

    test_support::TempFolder temp;
    QString snapshotFolder;
    QString recordingFolder;
};

// Snapshot, then three seconds of recording, from the bar's own buttons in each theme: each is told with its file's
// name, the folder button opens the right folder through the desktop, and the recording shows its mark and its
// running time while it runs.
TEST_F(LiteWindowOutputs, ASnapshotAndARecordingAreToldWithTheirFilesAndTheRecordingIsMarked)
{
    test_support::FakeBrowser const opener;
    int opened = 0;
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(theme));
        QString const tag = theme.mid(theme.indexOf(QLatin1Char('-')) + 1);

        // The snapshot.
        QStringList const before = filesIn(snapshotFolder);
        ASSERT_TRUE(click(snapshotButton()));
        ASSERT_TRUE(waitUntil([&] { return filesIn(snapshotFolder).size() == before.size() + 1; }, generousMs));
        QString snapshot;
        for (QString const& name : filesIn(snapshotFolder))
            if (!before.contains(name))
                snapshot = name;
        ASSERT_TRUE(waitUntil([&] { return noticeText().contains(snapshot); }))
            << "no notice names " << snapshot.toStdString() << "; shown: " << noticeText().toStdString();
        EXPECT_EQ(noticeText(), QStringLiteral("Snapshot saved as ") + quoted(snapshot));
        ASSERT_NO_FATAL_FAILURE(expectBesideTheBar());
        QTest::qWait(100);
        test_support::keepWidgetPicture(*notice(), QStringLiteral("lite_window_snapshot_notice_") + tag);
        ASSERT_TRUE(click(folderButton())) << "no folder button";
        ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == opened + 1; }));
        EXPECT_EQ(QUrl(opener.opened().last()).toLocalFile(), snapshotFolder);
        ++opened;
        EXPECT_TRUE(waitUntil([&] { return !notice(); })) << "an opened folder ends the notice";

        // Three seconds of recording: the mark and the running time show beside each other in the bar.
        EXPECT_FALSE(indicator() && indicator()->isVisible()) << "no mark before the recording";
        QStringList const recordedBefore = filesIn(recordingFolder);
        ASSERT_TRUE(click(recordPart("recordStartButton")));
        FlatButton* const stop = recordPart("recordStopButton");
        ASSERT_TRUE(stop);
        ASSERT_TRUE(waitUntil([&] { return stop->text() == QStringLiteral("00:03"); }, generousMs))
            << stop->text().toStdString();
        QWidget* const mark = indicator();
        ASSERT_TRUE(mark && mark->isVisible()) << "no recording mark while recording";
        EXPECT_EQ(mark->toolTip(), QStringLiteral("Recording"));
        QRect const markPlace = inWindow(mark);
        QRect const pausePlace = inWindow(recordPart("recordPauseButton"));
        EXPECT_LE(markPlace.right(), pausePlace.left()) << "the mark stands before the pause and stop buttons";
        EXPECT_GE(markPlace.right(), pausePlace.left() - 12);
        EXPECT_TRUE(inWindow(panel()).contains(markPlace)) << "in the bar";
        EXPECT_GT(markPlace.width(), 20);
        test_support::keepWidgetPicture(*panel(), QStringLiteral("lite_window_recording_mark_") + tag);

        ASSERT_TRUE(click(stop));
        ASSERT_TRUE(
            waitUntil([&] { return noticeText().startsWith(QStringLiteral("Recording saved as")); }, generousMs))
            << noticeText().toStdString();
        EXPECT_FALSE(mark->isVisible()) << "the mark goes with the recording";
        QStringList const recorded = filesIn(recordingFolder);
        ASSERT_EQ(recorded.size(), recordedBefore.size() + 1);
        QString recording;
        for (QString const& name : recorded)
            if (!recordedBefore.contains(name))
                recording = name;
        EXPECT_EQ(noticeText(), QStringLiteral("Recording saved as ") + quoted(recording));
        EXPECT_GT(QFileInfo(QDir(recordingFolder).filePath(recording)).size(), 0);
        ASSERT_NO_FATAL_FAILURE(expectBesideTheBar());
        QTest::qWait(100);
        test_support::keepWidgetPicture(*notice(), QStringLiteral("lite_window_recording_notice_") + tag);
        ASSERT_TRUE(click(folderButton()));
        ASSERT_TRUE(waitUntil([&] { return opener.opened().size() == opened + 1; }));
        EXPECT_EQ(QUrl(opener.opened().last()).toLocalFile(), recordingFolder);
        ++opened;
        window.reset();
    }
}

// A recording whose folder has gone cannot start: the bar's notice gives the cause, and offers no folder, since
// nothing was kept. It is the one report: no message box comes besides.
TEST_F(LiteWindowOutputs, ARecordingThatCannotStartIsToldWithItsCause)
{
    ASSERT_NO_FATAL_FAILURE(open(test_support::nightTheme()));
    ASSERT_TRUE(QDir(recordingFolder).removeRecursively());
    ASSERT_TRUE(test_support::writeFile(recordingFolder, "not a folder"));
    QString const cause =
        QStringLiteral("Unable to start recording: the folder “%1” does not exist. Please choose another folder for "
                       "recordings at settings.")
            .arg(recordingFolder);

    // A box would run its own loop; a timer of this loop's would find it there, and closes it.
    QString boxText;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* const box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxText = box->text();
        box->close();
    });
    poll.start();
    ASSERT_TRUE(click(recordPart("recordStartButton")));
    ASSERT_TRUE(waitUntil([&] { return noticeText() == cause; }, generousMs)) << noticeText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return engine->root->recorder()->state() == State::Stopped; }));
    QTest::qWait(300);
    poll.stop();
    EXPECT_EQ(boxText.toStdString(), "") << "a message box besides the notice";
    ASSERT_TRUE(notice()) << "no notice of the failure";
    EXPECT_EQ(noticeText().toStdString(), cause.toStdString()) << "a failure stays until closed";
    EXPECT_EQ(folderButton(), nullptr);
    test_support::keepWidgetPicture(*notice(), QStringLiteral("lite_window_recording_failed_notice_night"));

    auto* const close = notice()->findChild<FlatButton*>(QStringLiteral("outputNoticeCloseButton"));
    ASSERT_TRUE(click(close));
    EXPECT_TRUE(waitUntil([&] { return !notice(); }));
}

// A snapshot whose folder cannot be written is told in the notice with the file it was to be and the system's
// cause, in each theme; it offers no folder and stays until closed. Once the folder is back, the next click saves.
TEST_F(LiteWindowOutputs, ASnapshotThatCannotBeSavedIsToldWithItsFileAndCause)
{
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(theme));
        QString const tag = theme.mid(theme.indexOf(QLatin1Char('-')) + 1);
        // The snapshot folder has become a file.
        ASSERT_TRUE(QDir(snapshotFolder).removeRecursively());
        ASSERT_TRUE(test_support::writeFile(snapshotFolder, "not a folder"));
        QString const told =
            QStringLiteral("The snapshot could not be saved as “%1/Bar Snapshot.jpg”: Not a directory.")
                .arg(snapshotFolder);

        ASSERT_TRUE(click(snapshotButton()));
        ASSERT_TRUE(waitUntil([&] { return noticeText() == told; }, generousMs)) << noticeText().toStdString();
        ASSERT_NO_FATAL_FAILURE(expectBesideTheBar());
        EXPECT_EQ(folderButton(), nullptr) << "nothing was saved to show";
        QTest::qWait(100);
        test_support::keepWidgetPicture(*notice(), QStringLiteral("lite_window_snapshot_failed_notice_") + tag);
        // Unlike a saved file's notice, no timer takes it away.
        auto* const lifetime = notice()->findChild<QTimer*>(QStringLiteral("noticeTimer"));
        ASSERT_TRUE(lifetime);
        EXPECT_FALSE(lifetime->isActive());

        auto* const close = notice()->findChild<FlatButton*>(QStringLiteral("outputNoticeCloseButton"));
        ASSERT_TRUE(click(close));
        ASSERT_TRUE(waitUntil([&] { return !notice(); }));

        ASSERT_TRUE(QFile::remove(snapshotFolder));
        ASSERT_TRUE(QDir().mkpath(snapshotFolder));
        ASSERT_TRUE(click(snapshotButton()));
        ASSERT_TRUE(waitUntil([&] { return noticeText() == QStringLiteral("Snapshot saved as “Bar Snapshot.jpg”"); },
                              generousMs))
            << noticeText().toStdString();
        window.reset();
    }
}

// With a countdown set, the live view counts down over the picture after the click; the notice follows the
// snapshot that ends it.
TEST_F(LiteWindowOutputs, TheSnapshotCountdownPaintsOverTheLiveView)
{
    engine->root->settings()->snapshots()->setDelay(3000);
    ASSERT_NO_FATAL_FAILURE(open(test_support::nightTheme()));
    QWidget* const live = content()->liveRendererWidget();
    ASSERT_TRUE(live);
    // Bright pixels about the centre of the live view, where the countdown's numbers stand.
    auto const brightInTheMiddle = [live] {
        QImage const picture = live->grab().toImage();
        QRect const middle(picture.width() / 2 - 80, picture.height() / 2 - 80, 160, 160);
        int bright = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                bright += qGray(picture.pixel(x, y)) > 200;
        return bright;
    };
    int const still = brightInTheMiddle();
    ASSERT_TRUE(click(snapshotButton()));
    int counted = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            counted = std::max(counted, brightInTheMiddle());
            return counted > still + 2000;
        },
        2500))
        << "the countdown's number did not paint: " << counted << " bright pixels, " << still << " before";
    EXPECT_TRUE(filesIn(snapshotFolder).isEmpty()) << "taken before the countdown ended";
    ASSERT_TRUE(waitUntil([&] { return noticeText().startsWith(QStringLiteral("Snapshot saved as")); }, generousMs));
    EXPECT_EQ(filesIn(snapshotFolder), QStringList{QStringLiteral("Bar Snapshot.jpg")});
}

// Without a program that opens folders, the folder button leaves the folder named in the notice, in text a user
// can select; the folders menu of the bar does the same. Its own suite, so that no earlier test of the program has
// given Qt an opener, which it keeps once found.
class LiteWindowWithoutOpener : public LiteWindowOutputs
{
protected:
    void SetUp() override
    {
        LiteWindowOutputs::SetUp();
        path = qEnvironmentVariable("PATH");
        if (path.contains(QStringLiteral("/fake-browser")))
            GTEST_SKIP() << "an opener was given to this process before; run this suite on its own";
        // Only the pointer's tool stays within reach.
        QString const xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        ASSERT_FALSE(xdotool.isEmpty());
        QString const tools = QString::fromStdString(temp.str()) + QStringLiteral("/tools");
        ASSERT_TRUE(QDir().mkpath(tools));
        ASSERT_TRUE(QFile::link(xdotool, tools + QStringLiteral("/xdotool")));
        qputenv("PATH", tools.toUtf8());
    }
    void TearDown() override
    {
        if (!path.isEmpty())
            qputenv("PATH", path.toUtf8());
        LiteWindowOutputs::TearDown();
    }

    QString path;
};

TEST_F(LiteWindowWithoutOpener, TheNoticeNamesTheFolderThatNoProgramOpens)
{
    for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        ASSERT_NO_FATAL_FAILURE(open(theme));
        ASSERT_TRUE(click(snapshotButton()));
        ASSERT_TRUE(waitUntil([&] { return folderButton() != nullptr; }, generousMs));
        ASSERT_TRUE(click(folderButton()));
        QString const told =
            QStringLiteral("No program opens folders on this desktop. The folder is “%1”.").arg(snapshotFolder);
        ASSERT_TRUE(waitUntil([&] { return noticeText() == told; })) << noticeText().toStdString();
        EXPECT_EQ(folderButton(), nullptr);
        auto* const label = notice()->findChild<QLabel*>(QStringLiteral("outputNoticeText"));
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QTest::qWait(100);
        test_support::keepWidgetPicture(*notice(), QStringLiteral("lite_window_folder_not_opened_") +
                                                       theme.mid(theme.indexOf('-') + 1));
        window.reset();
    }

    // The folders menu's entry.
    ASSERT_NO_FATAL_FAILURE(open(test_support::nightTheme()));
    video_panel_fixture::MenuWatch const watch([](QMenu* menu) {
        QTest::qWait(150);
        for (QAction* const action : menu->actions())
            if (action->text() == QStringLiteral("Open recordings folder")) {
                clickAt(menu->mapToGlobal(menu->actionGeometry(action).center()));
                return;
            }
        ADD_FAILURE() << "no entry for the recordings folder";
        menu->close();
    });
    ASSERT_TRUE(click(panel()->findChild<ui::controls::tabs::ContextButton*>()));
    ASSERT_TRUE(waitUntil([&] { return watch.seen() && !QApplication::activePopupWidget(); }));
    QString const told =
        QStringLiteral("No program opens folders on this desktop. The folder is “%1”.").arg(recordingFolder);
    EXPECT_TRUE(waitUntil([&] { return noticeText() == told; })) << noticeText().toStdString();
}

} // namespace window_test
