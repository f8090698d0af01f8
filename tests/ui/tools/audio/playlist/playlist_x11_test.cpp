#include "tests/support/http_servers.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/playlist/playlist_fixture.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/audio/new_url_dialog.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <fstream>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_playlist_test {

// A double click plays the row's item into the virtual microphone; the rows follow what the player plays, next
// included, and only the playing row carries the slider and the time.
TEST_F(PlaylistPanelTest, DoubleClickPlaysTheRow)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    Playlist* const list = show();
    ASSERT_EQ(rowTitles(list), (QStringList{"tone-440", "tone-660", "tone-880"}));
    EXPECT_FALSE(list->empty());

    doubleClick(rowOf(list, "tone-440"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rowOf(list, "tone-440")->isSelected(); }));
    double const first = heardFrequency();
    EXPECT_TRUE(near(first, 440)) << first;
    for (PlaylistItem* const row : rows(list)) {
        bool const playing = row->audioId() == idOf("tone-440");
        EXPECT_EQ(row->isSelected(), playing);
        EXPECT_EQ(row->isFocusedItem(), playing);
        EXPECT_EQ(row->findChild<QWidget*>(QStringLiteral("audioItemPosition"))->isVisible(), playing);
    }
    QString const time = rowOf(list, "tone-440")->findChild<ui::controls::PlainText*>("audioItemTime")->text();
    EXPECT_TRUE(time.startsWith(QStringLiteral("00:0"))) << time.toStdString();

    player().next();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rowOf(list, "tone-660")->isSelected(); }));
    EXPECT_FALSE(rowOf(list, "tone-440")->isSelected());
    double const second = heardFrequency();
    EXPECT_TRUE(near(second, 660)) << second;

    // Over the playing row: the remove button instead of the time; the slider stays.
    PlaylistItem* const playing = rowOf(list, "tone-660");
    hover(playing);
    EXPECT_TRUE(playing->findChild<QWidget*>(QStringLiteral("audioItemRemove"))->isVisible());
    EXPECT_FALSE(playing->findChild<QWidget*>(QStringLiteral("audioItemTime"))->isVisible());
    EXPECT_TRUE(playing->findChild<QWidget*>(QStringLiteral("audioItemPosition"))->isVisible());
    EXPECT_EQ(playing->tooltipFromPos(0.5), QStringLiteral("00:20"));
}

// A row dragged to the top moves the item in the player: it plays first, it is first in the saved file, and the
// file loads back in the same order.
TEST_F(PlaylistPanelTest, ADraggedRowMovesThePlayOrderAndTheSavedFile)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    Playlist* const list = show();
    pointerDrag(middleOf(rowOf(list, "tone-880")), topOf(rowOf(list, "tone-440")));
    EXPECT_EQ(titles(), (QStringList{"tone-880", "tone-440", "tone-660"}));
    EXPECT_EQ(rowTitles(list), titles());

    player().play();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rowOf(list, "tone-880")->isSelected(); }));
    double const first = heardFrequency();
    EXPECT_TRUE(near(first, 880)) << first;

    QString const saved = qpath(folder / "moved.m3u");
    EXPECT_EQ(warningOf([&] { EXPECT_TRUE(list->saveToFile(saved)); }), QString());
    test_support::CommandResult const cat = test_support::runCommand({"cat", saved.toStdString()});
    QStringList const lines = QString::fromStdString(cat.output).split('\n');
    ASSERT_GE(lines.size(), 7) << cat.output;
    EXPECT_EQ(lines[0], QStringLiteral("#EXTM3U"));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("tone-880.wav"))) << cat.output;
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("tone-440.wav"))) << cat.output;

    // Dropped into its own gaps, a row stays.
    pointerDrag(middleOf(rowOf(list, "tone-440")), bottomOf(rowOf(list, "tone-440")));
    EXPECT_EQ(titles(), (QStringList{"tone-880", "tone-440", "tone-660"}));

    list->removeAllItems();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->empty(); }));
    EXPECT_EQ(warningOf([&] { EXPECT_TRUE(list->loadFromFile(saved)); }), QString());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 3; }));
    EXPECT_EQ(rowTitles(list), (QStringList{"tone-880", "tone-440", "tone-660"}));
}

// "Add Audio File": files, a folder in name order and a link, each through its dialog; the remembered folder.
TEST_F(PlaylistPanelTest, TheAddMenuTakesFilesAFolderAndALink)
{
    QStringList const paths = tones();
    fs::path const music = folder / "music";
    fs::create_directories(music / "a-sub");
    audio_player_sounds::makeTone(music / "a-sub" / "first.wav", 440, 0.5);
    audio_player_sounds::makeTone(music / "b-second.WAV", 440, 0.5);
    std::ofstream(music / "c-notes.txt") << "not sound";

    Playlist* const list = show();
    EXPECT_TRUE(list->empty());
    QSignalSpy counted(list, &Playlist::countChanged);

    // The dialog starts in the remembered folder, where the typed names are found.
    QSettings().setValue(QStringLiteral("ui/open_audio_folder"), qpath(folder));
    test_support::FileDialogAnswer answer;
    {
        auto const typing = test_support::answerFileDialog(
            QStringLiteral("\"%1\" \"%2\"").arg(QFileInfo(paths[1]).fileName(), QFileInfo(paths[0]).fileName()),
            answer);
        QStringList const entries = chooseFromAddMenu(list, QStringLiteral("Files"));
        EXPECT_EQ(entries, (QStringList{"Files", "Folder", "URL"}));
    }
    EXPECT_TRUE(answer.answered);
    EXPECT_EQ(answer.openedIn, qpath(folder));
    ASSERT_EQ(answer.nameFilters.size(), 1);
    EXPECT_TRUE(answer.nameFilters.front().startsWith(QStringLiteral("*.mp3 *.aiff *.flac ")))
        << answer.nameFilters.front().toStdString();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 2; }));
    QStringList added = titles();
    added.sort();
    EXPECT_EQ(added, (QStringList{"tone-440", "tone-660"}));
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_audio_folder")).toString(), qpath(folder));

    int const before = player().count();
    {
        auto const typing = test_support::answerFileDialog(qpath(music), answer);
        chooseFromAddMenu(list, QStringLiteral("Folder"));
    }
    // The first in name order is the subfolder's file; the text file is left out; capitals are taken.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return player().count() == before + 2; }));
    QStringList const all = titles();
    EXPECT_EQ(all.mid(before), (QStringList{"first", "b-second"}));
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_audio_folder")).toString(), qpath(music / "a-sub"));

    test_support::NginxServer server("");
    QString const link = QString::fromStdString(server.url("/live.mp3"));
    test_support::WhenReady const typing(
        [] { return shownDialog<ui::tools::audio::NewUrlDialog>() != nullptr; },
        [&] {
            auto* const dialog = shownDialog<ui::tools::audio::NewUrlDialog>();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
            auto* const edit = dialog->findChild<QWidget*>(QStringLiteral("audioNewUrlEdit"));
            clickAt(middleOf(edit));
            dialog->activateWindow();
            test_support::runXdotool({"type", "--delay", "5", link});
            clickAt(middleOf(dialog->findChild<QWidget*>(QStringLiteral("audioNewUrlOk"))));
        });
    chooseFromAddMenu(list, QStringLiteral("URL"));
    EXPECT_TRUE(typing.ran());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == player().count(); }));
    EXPECT_EQ(player().items().back().location, link);
    EXPECT_EQ(rowTitles(list).back(), link);
    EXPECT_GE(counted.count(), 3);

    // A cancelled dialog changes nothing, the remembered folder included.
    int const count = player().count();
    {
        auto const cancel = test_support::answerFileDialog(QString(), answer);
        chooseFromAddMenu(list, QStringLiteral("Folder"));
    }
    settle(100);
    EXPECT_EQ(player().count(), count);
    EXPECT_EQ(QSettings().value(QStringLiteral("ui/open_audio_folder")).toString(), qpath(music / "a-sub"));
}

// The row's remove button, and the focused item: none before anything was played while the list was shown.
TEST_F(PlaylistPanelTest, RemovingRows)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    ASSERT_TRUE(player().playItem(idOf("tone-440")));
    settle(50);
    Playlist* const list = show();
    list->removeFocusedItems();
    settle(50);
    EXPECT_EQ(player().count(), 3);

    PlaylistItem* const last = rowOf(list, "tone-880");
    hover(last);
    auto* const remove = last->findChild<QWidget*>(QStringLiteral("audioItemRemove"));
    ASSERT_TRUE(remove->isVisible());
    clickAt(middleOf(remove));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 2; }));
    EXPECT_EQ(titles(), (QStringList{"tone-440", "tone-660"}));

    // Played while shown: the playing row is the focused one, and it goes; the next plays on.
    doubleClick(rowOf(list, "tone-440"));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rowOf(list, "tone-440")->isFocusedItem(); }));
    list->removeFocusedItems();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 1; }));
    EXPECT_EQ(titles(), (QStringList{"tone-660"}));
    double const next = heardFrequency();
    EXPECT_TRUE(near(next, 660)) << next;

    list->removeAllItems();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->empty(); }));
    EXPECT_EQ(heardFrequency(), 0.0);
}

// A list file that cannot be read, is no plain list or cannot be written is told in a warning, and the list stays;
// a huge file is not read into memory.
TEST_F(PlaylistPanelTest, ListFilesThatFailWarnAndChangeNothing)
{
    QStringList const paths = tones();
    ASSERT_EQ(player().addFiles(paths), 3);
    Playlist* const list = show();
    QByteArray const before = player().playlistText();

    fs::path const binary = folder / "binary.m3u";
    {
        std::ofstream out(binary, std::ios::binary);
        for (int i = 0; i < 65536; ++i)
            out.put(char((i * 7919) & 0xff));
    }
    fs::path const hostile = folder / "hostile.m3u";
    std::ofstream(hostile) << "#EXTM3U\n" << paths[0].toStdString() << "\nfile:///etc/passwd.mp3\n";
    fs::path const relative = folder / "relative.m3u";
    std::ofstream(relative) << "#EXTM3U\ntone-440.wav\n";
    fs::path const lines = folder / "lines.m3u";
    {
        std::ofstream out(lines);
        out << "#EXTM3U\n";
        for (int i = 0; i < 100000; ++i)
            out << "/music/track" << i << ".mp3\n";
    }
    fs::path const huge = folder / "huge.m3u";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "#EXTM3U\n";
        // Sparse: 200 MB the file system does not have to hold.
        out.seekp(200LL << 20);
        out << paths[0].toStdString() << "\n";
    }

    struct Row
    {
        char const* name;
        QString path;
    };
    Row const rows[] = {
        {"a file that is not there", qpath(folder / "missing.m3u")},
        {"a folder", qpath(folder)},
        {"binary bytes", qpath(binary)},
        {"an odd scheme", qpath(hostile)},
        {"a relative path", qpath(relative)},
        {"100,000 lines", qpath(lines)},
        {"a huge file", qpath(huge)},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        test_support::resetPeakResident();
        long long const start = test_support::peakResidentKiB();
        bool loaded = true;
        QString const warning = warningOf([&] { loaded = list->loadFromFile(row.path); });
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("The playlist could not be opened"))) << warning.toStdString();
        EXPECT_EQ(player().playlistText(), before);
        EXPECT_EQ(this->rows(list).size(), 3);
        // Far less than the huge file: it was not read whole.
        EXPECT_LT(test_support::peakResidentKiB() - start, 64 * 1024);
    }

    // A save that cannot be done leaves an earlier file of that name whole.
    fs::path const earlier = folder / "earlier.m3u";
    std::ofstream(earlier) << "#EXTM3U\nkept\n";
    Row const saves[] = {
        {"into a folder that is not there", qpath(folder / "none" / "list.m3u")},
        {"onto a folder", qpath(folder)},
    };
    for (Row const& row : saves) {
        SCOPED_TRACE(row.name);
        bool saved = true;
        QString const warning = warningOf([&] { saved = list->saveToFile(row.path); });
        EXPECT_FALSE(saved);
        EXPECT_TRUE(warning.startsWith(QStringLiteral("The playlist could not be saved"))) << warning.toStdString();
    }
    QFile kept(qpath(earlier));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("#EXTM3U\nkept\n"));
}

// A folder of thousands of files gives a row for each of its sound files, without a hang.
TEST_F(PlaylistPanelTest, AFolderOfThousandsOfFiles)
{
    fs::path const many = folder / "many";
    fs::create_directories(many);
    fs::path const sample = folder / "short.wav";
    audio_player_sounds::makeTone(sample, 440, 0.1);
    for (int i = 0; i < 1500; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.wav", i);
        fs::copy_file(sample, many / name);
        std::snprintf(name, sizeof name, "%04d.txt", i);
        std::ofstream(many / name) << i;
    }
    Playlist* const list = show();
    EXPECT_EQ(player().addFolder(qpath(many)), 1500);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return rows(list).size() == 1500; }, 30000));
    list->removeAllItems();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return list->empty(); }, 30000));
}

// Built alone, the list shows only its add bar and drives nothing.
TEST_F(PlaylistPanelTest, WithoutFacadesNothingIsDriven)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    host = std::make_unique<QWidget>();
    auto* const list = new Playlist(nullptr, Playlist::ControlsBackground, host.get());
    host->show();
    settle(20);
    EXPECT_TRUE(list->empty());
    list->removeAllItems();
    list->removeFocusedItems();
    EXPECT_EQ(player().count(), 3);
}

} // namespace audio_playlist_test
