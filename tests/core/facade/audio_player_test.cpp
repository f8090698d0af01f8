// The audio player facade on a real engine root over a private PipeWire server: what it adds, plays, moves and
// removes is heard in the virtual microphone as another application records it, its reports come queued, and list
// files that are damaged, huge or hostile change nothing.

#include "core/facade/audio.h"
#include "core/facade/audio_player.h"
#include "core/facade/facades.h"
#include "tests/core/facade/audio_player_sounds.h"
#include "tests/support/engine_root.h"
#include "tests/support/http_servers.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

VZ_USE_TEST_MAIN(gui_application);

namespace audio_player_facade_test {

using audio_player_sounds::heardFrequency;
using audio_player_sounds::makeTone;
using audio_player_sounds::near;
using audio_player_sounds::qpath;
using core::facade::AudioPlayer;
using core::facade::AudioPlaylistItem;
namespace fs = std::filesystem;

bool waitUntil(std::function<bool()> const& condition, int ms = 10000)
{
    return QTest::qWaitFor(condition, ms);
}

class AudioPlayerFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
        folder = fs::path(capture_test::scratchFolder());
        // What an earlier test of the program left in the store comes back with the engine. Only the player sounds:
        // a microphone a first run put in the mix would hear the speakers.
        for (core::facade::MicrophoneInfo const& microphone : facades->audio().microphones())
            facades->audio().removeMicrophone(microphone.id);
        player().removeAll();
        player().setMuted(false);
        player().setShuffled(false);
        player().setEqualizer(0);
        while (player().looping() != AudioPlayer::Looping::Once)
            player().stepLooping();
        QTest::qWait(50);
    }

    void TearDown() override
    {
        if (facades)
            player().removeAll();
        facades.reset();
        root.reset();
        stack.reset();
    }

    AudioPlayer& player() const { return facades->audioPlayer(); }

    // Three long tones, so that none ends while a test listens.
    QStringList tones()
    {
        QStringList paths;
        for (double const frequency : {440.0, 660.0, 880.0}) {
            fs::path const path = folder / ("tone-" + std::to_string(int(frequency)) + ".wav");
            if (!fs::exists(path))
                makeTone(path, frequency, 40);
            paths << qpath(path);
        }
        return paths;
    }

    QStringList titles() const
    {
        QStringList shown;
        for (AudioPlaylistItem const& item : player().items())
            shown << item.title;
        return shown;
    }

    int idOf(QString const& title) const
    {
        for (AudioPlaylistItem const& item : player().items())
            if (item.title == title)
                return item.id;
        return -1;
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
    fs::path folder;
};

// The tests that listen longest, in an entry of their own so that each entry stays well within its time.
class AudioPlayerPlaybackTest : public AudioPlayerFacadeTest
{
};

// Files, then play, next, previous and mute, as the virtual microphone carries them.
TEST_F(AudioPlayerPlaybackTest, PlaysTheListIntoTheVirtualMicrophone)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    ASSERT_EQ(titles(), (QStringList{"tone-440", "tone-660", "tone-880"}));
    AudioPlaylistItem const first = player().items().front();
    EXPECT_EQ(first.kind, AudioPlaylistItem::Kind::File);
    EXPECT_NEAR(double(first.durationMs), 40000.0, 50.0);

    QSignalSpy active(&player(), &AudioPlayer::activeItemChanged);
    QSignalSpy playing(&player(), &AudioPlayer::playingChanged);
    ASSERT_TRUE(player().playItem(first.id));
    // Queued: nothing reaches the interface before the call has returned.
    EXPECT_EQ(active.count(), 0);
    ASSERT_TRUE(waitUntil([&] { return active.count() == 1; }));
    EXPECT_EQ(active.front().front().toInt(), first.id);
    EXPECT_TRUE(waitUntil([&] { return playing.count() >= 1; }));
    EXPECT_TRUE(player().isPlaying());
    double const at440 = heardFrequency();
    EXPECT_TRUE(near(at440, 440)) << at440;

    player().next();
    EXPECT_EQ(player().activeItem(), idOf("tone-660"));
    double const at660 = heardFrequency();
    EXPECT_TRUE(near(at660, 660)) << at660;
    player().previous();
    player().previous();
    // Round the start to the last.
    EXPECT_EQ(player().activeItem(), idOf("tone-880"));

    QSignalSpy muted(&player(), &AudioPlayer::mutedChanged);
    player().setMuted(true);
    EXPECT_EQ(heardFrequency(), 0.0);
    player().setMuted(false);
    double const back = heardFrequency();
    EXPECT_TRUE(near(back, 880)) << back;
    EXPECT_EQ(muted.count(), 2);

    QSignalSpy positions(&player(), &AudioPlayer::positionChanged);
    ASSERT_TRUE(waitUntil([&] { return positions.count() >= 2; }));
    player().pause();
    EXPECT_FALSE(player().isPlaying());
    EXPECT_EQ(heardFrequency(), 0.0);
}

// A folder gives its audio files in name order, a subfolder's at its place; other files, pipes and capitals.
TEST_F(AudioPlayerFacadeTest, FolderAddsItsAudioFilesInNameOrder)
{
    fs::path const music = folder / "music";
    fs::create_directories(music / "a-sub");
    makeTone(music / "a-sub" / "first.wav", 440, 0.5);
    makeTone(music / "b-second.wav", 440, 0.5);
    makeTone(music / "c-third.WAV", 440, 0.5);
    std::ofstream(music / "d-notes.txt") << "not sound";
    // A pipe named like a sound file: opening it would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((music / "e-pipe.mp3").c_str(), 0600), 0);

    QSignalSpy added(&player(), &AudioPlayer::itemAdded);
    EXPECT_EQ(player().addFolder(qpath(music)), 3);
    EXPECT_EQ(titles(), (QStringList{"first", "b-second", "c-third"}));
    ASSERT_TRUE(waitUntil([&] { return added.count() == 3; }));

    struct Row
    {
        char const* name;
        std::function<int()> add;
    };
    Row const refused[] = {
        {"an empty folder name", [&] { return player().addFolder(QString()); }},
        {"a folder that does not exist", [&] { return player().addFolder(qpath(folder / "none")); }},
        {"a text file", [&] { return player().addFiles({qpath(music / "d-notes.txt")}); }},
        {"a file that is not there", [&] { return player().addFiles({qpath(folder / "gone.mp3")}); }},
        {"a pipe", [&] { return player().addFiles({qpath(music / "e-pipe.mp3")}); }},
        {"an empty link", [&] { return player().addLink(QString()) ? 1 : 0; }},
    };
    for (Row const& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.add(), 0);
        EXPECT_EQ(player().count(), 3);
    }

    // The same file twice is two items.
    EXPECT_EQ(player().addFiles({qpath(music / "b-second.wav")}), 1);
    EXPECT_EQ(player().count(), 4);
}

// A link of the local server is kept with its address; a text that is no link gets "http://" in front; playing a
// link moves on to the next item, which plays.
TEST_F(AudioPlayerFacadeTest, LinksAreKeptAndPlayingOneMovesOn)
{
    test_support::NginxServer server("");
    makeTone(server.root() / "stream.mp3", 440, 2);
    QString const link = QString::fromStdString(server.url("/stream.mp3"));
    ASSERT_TRUE(player().addLink(link));
    ASSERT_TRUE(player().addLink(QStringLiteral("radio.example/live")));
    ASSERT_TRUE(player().addLink(QStringLiteral("   ")));
    QStringList const tonePaths = tones();
    ASSERT_EQ(player().addFiles({tonePaths[1]}), 1);
    QVector<AudioPlaylistItem> const items = player().items();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].kind, AudioPlaylistItem::Kind::Link);
    EXPECT_EQ(items[0].location, link);
    EXPECT_EQ(items[0].title, link);
    EXPECT_EQ(items[1].location, QStringLiteral("http://radio.example/live"));
    EXPECT_EQ(items[2].location, QStringLiteral("http://   "));

    while (player().looping() != AudioPlayer::Looping::List)
        player().stepLooping();
    ASSERT_TRUE(player().playItem(items[0].id));
    EXPECT_TRUE(waitUntil([&] { return player().activeItem() == items[3].id; }));
    double const tone = heardFrequency();
    EXPECT_TRUE(near(tone, 660)) << tone;
}

// Files whose sound cannot be decoded are taken by their name and skipped when their turn comes, without a hang.
TEST_F(AudioPlayerFacadeTest, UndecodableFilesAreSkippedWithoutAHang)
{
    fs::path const broken = folder / "broken.mp3";
    std::ofstream(broken, std::ios::binary) << std::string(4096, '\x5a');
    fs::path const empty = folder / "empty.wav";
    std::ofstream(empty, std::ios::binary).flush();
    QStringList const tonePaths = tones();
    ASSERT_EQ(player().addFiles({qpath(broken), qpath(empty), tonePaths[2]}), 3);
    EXPECT_EQ(player().items()[0].durationMs, 0);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(player().playItem(player().items()[0].id));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(waitUntil([&] { return player().activeItem() == idOf("tone-880"); }));
    double const tone = heardFrequency();
    EXPECT_TRUE(near(tone, 880)) << tone;
}

// Repeat steps through its three modes, shuffle reports, and removing the current item hands over to the next.
TEST_F(AudioPlayerFacadeTest, RepeatShuffleAndRemoving)
{
    QSignalSpy looping(&player(), &AudioPlayer::loopingChanged);
    for (AudioPlayer::Looping const expected :
         {AudioPlayer::Looping::List, AudioPlayer::Looping::Item, AudioPlayer::Looping::Once}) {
        player().stepLooping();
        EXPECT_EQ(player().looping(), expected);
    }
    ASSERT_TRUE(waitUntil([&] { return looping.count() == 3; }));
    EXPECT_EQ(looping.at(0).at(0).value<AudioPlayer::Looping>(), AudioPlayer::Looping::List);

    QSignalSpy shuffled(&player(), &AudioPlayer::shuffledChanged);
    player().setShuffled(true);
    player().setShuffled(true);
    EXPECT_TRUE(player().isShuffled());
    ASSERT_TRUE(waitUntil([&] { return shuffled.count() == 1; }));
    player().setShuffled(false);

    ASSERT_EQ(player().addFiles(tones()), 3);
    ASSERT_TRUE(player().playItem(idOf("tone-440")));
    QSignalSpy removed(&player(), &AudioPlayer::itemRemoved);
    ASSERT_TRUE(player().removeItem(idOf("tone-440")));
    EXPECT_EQ(titles(), (QStringList{"tone-660", "tone-880"}));
    EXPECT_EQ(player().activeItem(), idOf("tone-660"));
    EXPECT_TRUE(player().isPlaying());
    ASSERT_TRUE(waitUntil([&] { return removed.count() == 1; }));
    double const next = heardFrequency();
    EXPECT_TRUE(near(next, 660)) << next;
    EXPECT_FALSE(player().removeItem(12345));

    player().removeAll();
    EXPECT_TRUE(player().isEmpty());
    EXPECT_EQ(player().activeItem(), -1);
    EXPECT_EQ(heardFrequency(), 0.0);
    // Play on an empty list starts nothing.
    player().play();
    EXPECT_EQ(player().activeItem(), -1);
}

// What each looping mode does when an item ends: once stops after the last, the list goes round to the first, the
// item starts again; with shuffle on, next plays another item of the list.
TEST_F(AudioPlayerPlaybackTest, LoopingAndShuffleAtTheEndOfAnItem)
{
    fs::path const first = folder / "short-440.wav";
    fs::path const last = folder / "short-880.wav";
    makeTone(first, 440, 1.0);
    makeTone(last, 880, 1.0);
    ASSERT_EQ(player().addFiles({qpath(first), qpath(last)}), 2);
    int const firstId = idOf("short-440");
    int const lastId = idOf("short-880");

    ASSERT_TRUE(player().playItem(lastId));
    EXPECT_TRUE(waitUntil([&] { return !player().isPlaying(); }, 8000)) << "once: play stops after the last";

    player().stepLooping();
    ASSERT_EQ(player().looping(), AudioPlayer::Looping::List);
    ASSERT_TRUE(player().playItem(lastId));
    EXPECT_TRUE(waitUntil([&] { return player().activeItem() == firstId; }, 8000)) << "list: round to the first";
    EXPECT_TRUE(player().isPlaying());

    player().stepLooping();
    ASSERT_EQ(player().looping(), AudioPlayer::Looping::Item);
    ASSERT_TRUE(player().playItem(firstId));
    QSignalSpy active(&player(), &AudioPlayer::activeItemChanged);
    QTest::qWait(2500);
    EXPECT_EQ(player().activeItem(), firstId) << "item: the same again";
    EXPECT_TRUE(player().isPlaying());
    double const again = heardFrequency();
    EXPECT_TRUE(near(again, 440)) << again;

    player().setShuffled(true);
    player().next();
    EXPECT_EQ(player().activeItem(), lastId);
}

// A moved item plays in its new place and is saved there; the saved text loads back the same list.
TEST_F(AudioPlayerFacadeTest, MovesReachThePlayOrderAndTheSavedList)
{
    ASSERT_EQ(player().addFiles(tones()), 3);
    QSignalSpy moved(&player(), &AudioPlayer::itemMoved);
    ASSERT_TRUE(player().moveItem(idOf("tone-880"), 0));
    EXPECT_EQ(titles(), (QStringList{"tone-880", "tone-440", "tone-660"}));
    ASSERT_TRUE(waitUntil([&] { return moved.count() == 1; }));

    struct Row
    {
        char const* name;
        int id;
        int gap;
        bool accepted;
    };
    Row const rows[] = {
        {"its own place", idOf("tone-440"), 1, true},    {"the gap after itself", idOf("tone-440"), 2, true},
        {"a negative gap", idOf("tone-440"), -1, false}, {"past the end", idOf("tone-440"), 4, false},
        {"an ID not in the list", 999, 0, false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(player().moveItem(row.id, row.gap), row.accepted);
        EXPECT_EQ(titles(), (QStringList{"tone-880", "tone-440", "tone-660"}));
    }
    ASSERT_TRUE(player().moveItem(idOf("tone-880"), 3));
    EXPECT_EQ(titles(), (QStringList{"tone-440", "tone-660", "tone-880"}));
    ASSERT_TRUE(player().moveItem(idOf("tone-880"), 0));

    // Play goes on from the first of the new order, and next follows it.
    player().play();
    EXPECT_EQ(player().activeItem(), idOf("tone-880"));
    double const first = heardFrequency();
    EXPECT_TRUE(near(first, 880)) << first;
    player().next();
    EXPECT_EQ(player().activeItem(), idOf("tone-440"));

    QByteArray const saved = player().playlistText();
    QList<QByteArray> const lines = saved.split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "#EXTM3U");
    EXPECT_TRUE(lines[2].endsWith("tone-880.wav")) << saved.toStdString();

    player().removeAll();
    EXPECT_EQ(player().loadPlaylist(saved), QString());
    EXPECT_EQ(titles(), (QStringList{"tone-880", "tone-440", "tone-660"}));
    EXPECT_EQ(player().playlistText(), saved);
}

// Damaged, huge and hostile list texts are refused whole: a reason, and the list as it was.
TEST_F(AudioPlayerFacadeTest, HostileListFilesChangeNothing)
{
    QStringList const tonePaths = tones();
    ASSERT_EQ(player().addFiles(tonePaths), 3);
    QByteArray const before = player().playlistText();
    QByteArray const good = "#EXTM3U\n#EXTINF:40,tone\n" + tonePaths[0].toUtf8() + "\n";

    QByteArray binary(64 * 1024, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) & 0xff);
    QByteArray manyLines = "#EXTM3U\n";
    for (int i = 0; i < 100000; ++i)
        manyLines += "/music/track" + QByteArray::number(i) + ".mp3\n";
    QByteArray tooLarge = good;
    tooLarge += QByteArray(int(AudioPlayer::kMaxPlaylistFileBytes), '#');

    struct Row
    {
        char const* name;
        QByteArray text;
    };
    Row const rows[] = {
        {"binary bytes", binary},
        {"bad UTF-8", good + "\xff\xfe/music/x.mp3\n"},
        {"a control character", good + "/music/a\x01.mp3\n"},
        {"100,000 lines", manyLines},
        {"over the size limit", tooLarge},
        {"a relative path", good + "music/track.mp3\n"},
        {"a path leading up", good + "../../etc/passwd.mp3\n"},
        {"a file link", good + "file:///music/track.mp3\n"},
        {"a share link", good + "smb://host/share/track.mp3\n"},
        {"a script", good + "javascript:alert(1)//.mp3\n"},
        {"a concatenation", good + "concat:/music/a.mp3|/music/b.mp3\n"},
        {"a line that is no entry", good + "just some words\n"},
    };
    // The reports of the additions above come first.
    QTest::qWait(50);
    QSignalSpy added(&player(), &AudioPlayer::itemAdded);
    QSignalSpy removed(&player(), &AudioPlayer::itemRemoved);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        QString const reason = player().loadPlaylist(row.text);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(player().playlistText(), before);
    }
    QTest::qWait(50);
    EXPECT_EQ(added.count() + removed.count(), 0);

    // The limits leave room for what people make: comments, blank lines, links and Windows line ends.
    QByteArray const plain = "# my list\r\n\r\n" + tonePaths[1].toUtf8() + "\r\nhttps://radio.example/a.mp3\r\n";
    EXPECT_EQ(player().loadPlaylist(plain), QString());
    EXPECT_EQ(titles(), (QStringList{"tone-660", "https://radio.example/a.mp3"}));
}

// Thousands of files in a folder: all of them in, and out again, within a test's time, each stored once.
TEST_F(AudioPlayerFacadeTest, FoldersOfThousandsOfFiles)
{
    fs::path const many = folder / "many";
    fs::create_directories(many);
    fs::path const sample = folder / "short.wav";
    makeTone(sample, 440, 0.1);
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04d.wav", i);
        fs::copy_file(sample, many / name);
        std::snprintf(name, sizeof name, "%04d.txt", i);
        std::ofstream(many / name) << i;
    }
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(player().addFolder(qpath(many)), 2000);
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(player().items().front().title, QStringLiteral("0000"));
    EXPECT_EQ(player().items().back().title, QStringLiteral("1999"));
    clock.restart();
    player().removeAll();
    EXPECT_TRUE(player().isEmpty());
    EXPECT_LT(clock.elapsed(), 10000);
}

// The presets without the one that leaves the sound alone; a number that is no preset changes nothing; the rows
// are kept with the player, numbers that are no preset dropped.
TEST_F(AudioPlayerFacadeTest, EqualiserPresetsAndRows)
{
    QVector<core::facade::EqualizerPreset> const presets = player().equalizerPresets();
    ASSERT_EQ(presets.size(), 17);
    EXPECT_EQ(presets.front().type, 1);
    EXPECT_EQ(presets.front().name, QStringLiteral("Rock"));
    EXPECT_EQ(presets.back().name, QStringLiteral("Speech"));

    QSignalSpy changed(&player(), &AudioPlayer::equalizerChanged);
    player().setEqualizer(5);
    EXPECT_EQ(player().equalizer(), 5);
    for (int const bad : {-1, 18, 1000})
        player().setEqualizer(bad);
    EXPECT_EQ(player().equalizer(), 5);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.front().front().toInt(), 5);

    player().setEqualizerRows({3, 0, 99, 17, -2});
    EXPECT_EQ(player().equalizerRows(), (QVector<int>{3, 0, 17}));
}

// The equaliser shapes what the virtual microphone carries: Rock lifts 6 kHz against 660 Hz, Speech lowers it.
TEST_F(AudioPlayerPlaybackTest, EqualiserChangesTheHeardSpectrum)
{
    fs::path const pair = folder / "pair.wav";
    audio_player_sounds::makeTones(pair, {660, 6000}, 40, 0.1);
    ASSERT_EQ(player().addFiles({qpath(pair)}), 1);
    ASSERT_TRUE(player().playItem(player().items().front().id));
    auto balance = [] {
        std::vector<float> const samples = audio_player_sounds::heard(1.0);
        return audio_player_sounds::decibels(audio_player_sounds::toneLevel(samples, 6000) /
                                             audio_player_sounds::toneLevel(samples, 660));
    };
    // The first second after the start is left out: the equaliser's and the sound server's buffers fill.
    balance();
    double const flat = balance();
    EXPECT_NEAR(flat, 0.0, 3.0);
    // Each change is heard once what was mixed before it has passed the capture: the first second after it is let
    // go, as on a loaded machine the sound server may still hand over what it held.
    player().setEqualizer(1);
    balance();
    double const rock = balance();
    // Rock: +12 dB from 4 kHz up, -3 dB between 500 Hz and 1 kHz.
    EXPECT_NEAR(rock - flat, 15.0, 3.0);
    player().setEqualizer(17);
    balance();
    double const speech = balance();
    // Speech: -6 dB between 4 and 8 kHz, nothing at 660 Hz.
    EXPECT_NEAR(speech - flat, -6.0, 3.0);
    player().setEqualizer(0);
    balance();
    EXPECT_NEAR(balance(), flat, 3.0);
}

} // namespace audio_player_facade_test
