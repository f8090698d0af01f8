// The sound sources panel on a real engine: the add menu's devices and the rows they make, the titles and the hint,
// the meter of a microphone fed a tone, mute and volume heard in the virtual microphone as another application
// records it, the overall button, the selection, and devices, the sound server and microphones going away under the
// panel.

#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/ffmpeg_frames.h"
#include "tests/support/player_source.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/tools/audio/audio_sources_fixture.h"
#include "tests/ui/tools/audio/meter_reading.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/slider.h"
#include "ui/dialogs/warning_dialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace audio_sources_test {

namespace {

using ui::tools::audio::AudioSource;
using ui::tools::audio::DeviceSource;

QString const kSystemSound = core::audio::microphone::IMicrophone::systemSoundName();

bool hasEntry(QList<Entry> const& entries, QString const& text, QString const& data, bool enabled)
{
    for (Entry const& entry : entries)
        if (entry.text == text && entry.data == data && entry.enabled == enabled)
            return true;
    return false;
}

// The add menu lists the capture devices and the system sound, by its translated name, then the audio playlist's
// entries; a device chosen gets its row, and is listed disabled from then on. The title counts the rows, and the
// hint shows while there are none.
TEST_F(AudioSourcesTest, TheAddMenuPutsDevicesIntoTheMixAndTheTitleCountsThem)
{
    QString const name = plugMicrophone();
    showPanel();
    EXPECT_TRUE(panel->showsHint());
    EXPECT_EQ(panel->title(), QStringLiteral("Audio Sources"));
    EXPECT_EQ(panel->overallMuteButton()->activatedStateId(), 1) << "no source";
    EXPECT_TRUE(panel->hint()->text().startsWith(QStringLiteral("Add an audio source")));

    QList<Entry> const first = openMenu(panel->addButton(), [&](QMenu* menu) { choose(menu, name); });
    EXPECT_TRUE(hasEntry(first, name, name, true));
    EXPECT_TRUE(hasEntry(first, QStringLiteral("System sound"), kSystemSound, true))
        << "shown by its translated name, chosen by its own";
    ASSERT_GE(first.size(), 4);
    EXPECT_TRUE(first.at(first.size() - 2).separator);
    Entry const& playlist = first.back();
    EXPECT_EQ(playlist.text, QStringLiteral("Audio Playlist"));
    ASSERT_EQ(playlist.submenu.size(), 2);
    bool const hadPlaylist = audio().hasAudioPlaylist();
    EXPECT_EQ(playlist.submenu.at(0).text, hadPlaylist ? QStringLiteral("Delete") : QStringLiteral("New Playlist"));
    EXPECT_EQ(playlist.submenu.at(1).text, QStringLiteral("Open Playlist"));

    ASSERT_TRUE(waitUntil([&] { return rowOf(name) != nullptr; }));
    EXPECT_TRUE(mixer->exists(name));
    EXPECT_FALSE(panel->showsHint());
    EXPECT_EQ(panel->title(), QStringLiteral("1 Audio Source"));
    EXPECT_EQ(rowOf(name)->nameControl()->text(), name);
    EXPECT_EQ(panel->overallMuteButton()->activatedStateId(), 2) << "a source sounds";

    QList<Entry> const second = openMenu(panel->addButton(), [&](QMenu* menu) { choose(menu, kSystemSound); });
    EXPECT_TRUE(hasEntry(second, name, name, false)) << "in the mix already";
    ASSERT_TRUE(waitUntil([&] { return rowOf(kSystemSound) != nullptr; }));
    EXPECT_EQ(rowOf(kSystemSound)->nameControl()->text(), QStringLiteral("System sound"));
    EXPECT_EQ(panel->title(), QStringLiteral("2 Audio Sources"));
    ASSERT_EQ(deviceRows().size(), 2);
    EXPECT_EQ(deviceRows().at(0), rowOf(name)) << "rows stand in the order they came";

    QList<Entry> const third = openMenu(panel->addButton(), dismiss);
    EXPECT_TRUE(hasEntry(third, QStringLiteral("System sound"), kSystemSound, false));
    EXPECT_EQ(deviceRows().size(), 2) << "a disabled entry adds nothing";

    // The other way round once the player has, or has not, a playlist.
    if (hadPlaylist)
        ASSERT_TRUE(audio().deleteAudioPlaylist());
    else
        ASSERT_TRUE(audio().createAudioPlaylist());
    ASSERT_TRUE(waitUntil([&] { return audio().hasAudioPlaylist() != hadPlaylist; }));
    QList<Entry> const fourth = openMenu(panel->addButton(), dismiss);
    ASSERT_FALSE(fourth.isEmpty());
    ASSERT_EQ(fourth.back().submenu.size(), 2);
    EXPECT_EQ(fourth.back().submenu.at(0).text,
              hadPlaylist ? QStringLiteral("New Playlist") : QStringLiteral("Delete"));
}

// A tone lights the steps its reported level gives by the meter's table within 100 ms of the level being there;
// silence lights none.
TEST_F(AudioSourcesTest, AMicrophonesMeterLightsWhatItsLevelGives)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    showPanel();
    DeviceSource* const row = rowOf(name);
    ASSERT_TRUE(row);
    ui::tools::audio::EnergyBar* const meter = row->energyBar();
    ASSERT_GT(meter->stepCount(), 20);

    // Silence: the microphone delivers, nothing is lit.
    QTest::qWait(500);
    EXPECT_LT(audio().microphoneLevel(name), 0.001f);
    EXPECT_EQ(meter->value(), 0);
    EXPECT_EQ(litInPicture(*meter), 0);
    test_support::keepWidgetPicture(*row, QStringLiteral("audio_source_silent"));

    playTone();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneLevel(name) > 0.05f; }, 20000));
    qint64 const reported = clock.elapsed();
    ASSERT_TRUE(waitUntil([&] { return meter->value() > 0; }, 2000));
    EXPECT_LE(clock.elapsed() - reported, 100) << "the meter follows within two of its ticks";

    // A steady tone: what the meter shows is the level the engine reports, and the picture lights what the table
    // gives for it.
    QTest::qWait(300);
    for (int look = 0; look < 5; ++look) {
        SCOPED_TRACE(look);
        float const level = audio().microphoneLevel(name);
        int const shown = meter->value();
        EXPECT_NEAR(shown, level * 10000, 500) << "the last tick's level";
        int const lit = litInPicture(*meter);
        EXPECT_EQ(lit, litByTable(shown, 0, 10000, meter->stepCount()));
        EXPECT_NEAR(lit, litByTable(int(level * 10000), 0, 10000, meter->stepCount()), 1);
        EXPECT_GT(lit, 0);
        QTest::qWait(60);
    }
    test_support::keepWidgetPicture(*row, QStringLiteral("audio_source_tone"));
}

// Muting the row silences the microphone in what another application records from the virtual microphone, and
// unmuting brings the tone back; the bar at half takes 6 dB off.
TEST_F(AudioSourcesTest, MuteAndVolumeAreHeardInTheVirtualMicrophone)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    playTone();
    showPanel();
    DeviceSource* const row = rowOf(name);
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneLevel(name) > 0.05f; }, 20000));
    // The bar at its end: the microphone's full volume (a new microphone starts below it).
    ui::controls::Slider* const bar = row->volumeBar();
    bar->setValue(bar->maximum());
    EXPECT_FLOAT_EQ(audio().microphone(name)->volume, 1.0f);

    std::vector<float> const full = recordVirtualMicrophone();
    ASSERT_FALSE(full.empty());
    EXPECT_NEAR(capture_test::dominantFrequency(full, 2, 0, 48000), 1000.0, capture_test::toneTolerance(1000.0));
    double const fullRms = capture_test::typicalRms(full, 2, 48000);
    ASSERT_GT(dbfs(fullRms), -30.0);

    ASSERT_TRUE(click(row->stateIcon()));
    ASSERT_TRUE(waitUntil([&] { return row->isMuted(); }));
    EXPECT_TRUE(audio().microphone(name)->muted);
    EXPECT_EQ(row->stateIcon()->activatedStateId(), 0);
    EXPECT_TRUE(row->energyBar()->isMuted());
    EXPECT_EQ(panel->overallMuteButton()->activatedStateId(), 0) << "every source muted";
    std::vector<float> const muted = recordVirtualMicrophone();
    ASSERT_FALSE(muted.empty());
    EXPECT_LT(dbfs(capture_test::rms(muted)), -60.0);

    ASSERT_TRUE(click(row->stateIcon()));
    ASSERT_TRUE(waitUntil([&] { return !row->isMuted(); }));
    std::vector<float> const back = recordVirtualMicrophone();
    EXPECT_NEAR(capture_test::dominantFrequency(back, 2, 0, 48000), 1000.0, capture_test::toneTolerance(1000.0));
    EXPECT_NEAR(dbfs(capture_test::typicalRms(back, 2, 48000)), dbfs(fullRms), 1.0);

    // The bar at half its length: half the amplitude.
    bar->setValue((bar->minimum() + bar->maximum()) / 2);
    EXPECT_FLOAT_EQ(audio().microphone(name)->volume, 0.5f);
    EXPECT_EQ(bar->toolTip(), QStringLiteral("Volume 50%"));
    std::vector<float> const half = recordVirtualMicrophone();
    EXPECT_NEAR(dbfs(capture_test::typicalRms(half, 2, 48000)) - dbfs(fullRms), -6.02, 0.5);

    // Set elsewhere (the properties panel): the bar follows.
    ASSERT_TRUE(audio().setMicrophoneVolume(name, 0.25f));
    EXPECT_NEAR(bar->valueF(), 0.25, 0.001);
}

// The overall button mutes every source while one sounds and unmutes them all once every one is muted; with no
// source it only turns its own picture.
TEST_F(AudioSourcesTest, TheOverallButtonMutesAndUnmutesEverySource)
{
    QString const name = plugMicrophone();
    showPanel();
    ui::controls::IconedButton* const overall = panel->overallMuteButton();
    ASSERT_TRUE(overall);
    ASSERT_TRUE(click(overall));
    EXPECT_TRUE(waitUntil([&] { return overall->activatedStateId() == 0; }));
    ASSERT_TRUE(click(overall));
    EXPECT_TRUE(waitUntil([&] { return overall->activatedStateId() == 1; }));

    ASSERT_TRUE(audio().addMicrophone(name));
    ASSERT_TRUE(audio().addMicrophone(kSystemSound));
    ASSERT_EQ(deviceRows().size(), 2);
    ASSERT_TRUE(audio().setMicrophoneMuted(kSystemSound, true));
    EXPECT_EQ(overall->activatedStateId(), 2) << "one still sounds";

    ASSERT_TRUE(click(overall));
    ASSERT_TRUE(waitUntil([&] { return overall->activatedStateId() == 0; }));
    for (core::facade::MicrophoneInfo const& microphone : audio().microphones())
        EXPECT_TRUE(microphone.muted) << microphone.id.toStdString();
    for (AudioSource* const row : deviceRows())
        EXPECT_TRUE(row->isMuted());

    ASSERT_TRUE(click(overall));
    ASSERT_TRUE(waitUntil([&] { return overall->activatedStateId() == 2; }));
    for (core::facade::MicrophoneInfo const& microphone : audio().microphones())
        EXPECT_FALSE(microphone.muted) << microphone.id.toStdString();
}

// A click on a row makes its microphone the selected sound, the properties button opens it for editing, and the
// highlight follows a selection made elsewhere.
TEST_F(AudioSourcesTest, ARowSelectsItsMicrophone)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    ASSERT_TRUE(audio().addMicrophone(kSystemSound));
    showPanel();
    DeviceSource* const first = rowOf(name);
    DeviceSource* const second = rowOf(kSystemSound);
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(click(first->nameControl()));
    ASSERT_TRUE(waitUntil([&] { return first->isSelected(); }));
    core::facade::Selection const selected = core()->objects().selection();
    EXPECT_EQ(selected.kind, core::facade::SelectedKind::Microphone);
    EXPECT_EQ(selected.microphoneId, name);
    EXPECT_FALSE(second->isSelected());
    EXPECT_EQ(first->stateIcon()->activatedStateId(), 2);

    QSignalSpy edited(panel.get(), &ui::tools::audio::AudioSources::audioSourceSelectedToEdit);
    test_support::moveCursorTo(second);
    ASSERT_TRUE(waitUntil([&] { return second->propertiesButton()->isVisible(); })) << "shown under the pointer";
    ASSERT_TRUE(click(second->propertiesButton()));
    ASSERT_TRUE(waitUntil([&] { return edited.count() == 1; }));
    EXPECT_EQ(core()->objects().selection().microphoneId, kSystemSound);
    EXPECT_TRUE(second->isSelected());
    EXPECT_FALSE(first->isSelected());

    audio().clearSoundSelection(true);
    ASSERT_TRUE(waitUntil([&] { return !second->isSelected(); }));
}

// A microphone taken out of the mix while its row shows and is selected: the row goes and the selection with it;
// the row's own "Delete" does the same through the mix.
TEST_F(AudioSourcesTest, AMicrophoneRemovedUnderItsRow)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    ASSERT_TRUE(audio().addMicrophone(kSystemSound));
    showPanel();
    ASSERT_TRUE(audio().selectMicrophone(name, false));
    ASSERT_TRUE(waitUntil([&] { return rowOf(name) && rowOf(name)->isSelected(); }));

    mixer->remove(name);
    ASSERT_TRUE(waitUntil([&] { return rowOf(name) == nullptr; }));
    EXPECT_NE(core()->objects().selection().kind, core::facade::SelectedKind::Microphone);
    EXPECT_EQ(panel->title(), QStringLiteral("1 Audio Source"));

    DeviceSource* const system = rowOf(kSystemSound);
    ASSERT_TRUE(system);
    // The list lays the rows out again first: the pointer goes where the row stands then.
    ASSERT_TRUE(waitUntil([&] { return system->mapTo(panel.get(), QPoint()).y() < 100; }));
    test_support::moveCursorTo(system);
    ASSERT_TRUE(waitUntil([&] { return system->moreButton()->isVisible(); }));
    QList<Entry> const entries = openMenu(system->moreButton(), [&](QMenu* menu) {
        for (QAction* const action : menu->actions())
            if (action->text() == QStringLiteral("Delete"))
                ASSERT_TRUE(clickAt(menu->mapToGlobal(menu->actionGeometry(action).center())));
    });
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).text, QStringLiteral("Mute"));
    EXPECT_TRUE(entries.at(1).separator);
    EXPECT_EQ(entries.at(2).text, QStringLiteral("Delete"));
    ASSERT_TRUE(waitUntil([&] { return deviceRows().isEmpty(); }));
    EXPECT_FALSE(mixer->exists(kSystemSound));
    EXPECT_TRUE(panel->showsHint());
    EXPECT_EQ(panel->title(), QStringLiteral("Audio Sources"));
}

// Devices that come and go while the add menu is open: an entry whose device went away adds no row, and a device
// that came is in the next menu.
TEST_F(AudioSourcesTest, DevicesComingAndGoingWhileTheMenuIsOpen)
{
    QString const name = plugMicrophone();
    showPanel();
    std::unique_ptr<capture_test::FakeMicrophone> second;
    QString const secondName = QStringLiteral("Vezmora Second Microphone");
    openMenu(panel->addButton(), [&](QMenu* menu) {
        feed->unplug();
        second = std::make_unique<capture_test::FakeMicrophone>("Vezmora Second Microphone", "vz-test-mic-2");
        EXPECT_TRUE(waitUntil([&] { return !audio().availableMicrophones().contains(name); }));
        choose(menu, name);
    });
    QTest::qWait(300);
    EXPECT_TRUE(deviceRows().isEmpty());
    EXPECT_FALSE(mixer->exists(name));
    EXPECT_TRUE(panel->showsHint());

    ASSERT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(secondName); }));
    QList<Entry> const later = openMenu(panel->addButton(), [&](QMenu* menu) { choose(menu, secondName); });
    EXPECT_FALSE(hasEntry(later, name, name, true));
    EXPECT_TRUE(hasEntry(later, secondName, secondName, true));
    ASSERT_TRUE(waitUntil([&] { return rowOf(secondName) != nullptr; }));
    second.reset();
}

// The sound server stopped and started under the panel: the rows stay, the meters rest while nothing is captured,
// and the interface keeps turning.
TEST_F(AudioSourcesTest, TheSoundServerGoingAwayLeavesTheRowsAndRestsTheMeters)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    playTone();
    showPanel();
    DeviceSource* const row = rowOf(name);
    ASSERT_TRUE(row);
    ASSERT_TRUE(waitUntil([&] { return row->energyBar()->value() > 0; }, 20000));

    // The event loop must keep turning: a timer counts its turns meanwhile.
    int turns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++turns; });
    ticker.start(20);
    stack->stopServer();
    EXPECT_TRUE(waitUntil([&] { return row->energyBar()->value() == 0; }, 15000)) << "the meter rests";
    EXPECT_GT(turns, 0);
    EXPECT_EQ(deviceRows().size(), 1);
    EXPECT_EQ(rowOf(name), row);
    test_support::keepWidgetPicture(*panel, QStringLiteral("audio_sources_server_gone"));

    int const before = turns;
    stack->startServer();
    QTest::qWait(500);
    EXPECT_GT(turns, before);
    EXPECT_EQ(deviceRows().size(), 1);
    EXPECT_EQ(panel->title(), QStringLiteral("1 Audio Source"));
    ASSERT_TRUE(click(row->stateIcon())) << "the row still drives its microphone";
    EXPECT_TRUE(waitUntil([&] { return audio().microphone(name) && audio().microphone(name)->muted; }));
}

// A movie of 64 by 48 pixels and 30 seconds, with a 440 Hz tone or without sound.
QString writeMovie(QString const& name, bool withSound)
{
    QString const path = QDir(QString::fromStdString(capture_test::scratchFolder())).filePath(name);
    QStringList arguments{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=30"};
    if (withSound)
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << "sine=f=440:d=30"
                  << "-c:a"
                  << "aac";
    arguments << "-pix_fmt"
              << "yuv420p"
              << "-c:v"
              << "libx264" << path;
    test_support::runProgram(test_support::ffmpegProgram(), arguments);
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    return path;
}

bool playMovie(core::video::layer::ILayer& layer, QString const& path)
{
    auto const info = QSharedPointer<core::video::source::info::MovieInfo>::create(path);
    core::video::player::Player& player = *layer.player();
    return test_support::showSource(
        player, info, [&] { return player.currentSource() && player.currentSource()->info() == info; }, 40,
        std::chrono::milliseconds(20));
}

// The layers of the scene the panels work on, then those of the global scene: a movie with sound has a row, one
// without has a hidden one that the title does not count, and the global scene's row is marked. A layer row mutes
// its layer and selects its sound.
TEST_F(AudioSourcesTest, LayersWithSoundHaveRowsAndTheGlobalOnesAreMarked)
{
    int const sceneId = core()->scenes().previewID();
    core::video::box::IBox* const scene = collection()->boxByID(sceneId);
    ASSERT_TRUE(scene);
    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_TRUE(global);
    QString const sounding = writeMovie(QStringLiteral("with-sound.mp4"), true);
    QString const silent = writeMovie(QStringLiteral("silent.mp4"), false);
    showPanel(QSize(300, 500));
    EXPECT_TRUE(panel->showsHint());

    auto const withSound = scene->createLayer();
    auto const withoutSound = scene->createLayer();
    auto const overAll = global->createLayer();
    ASSERT_TRUE(withSound && withoutSound && overAll);
    ASSERT_TRUE(playMovie(*withSound, sounding));
    ASSERT_TRUE(playMovie(*withoutSound, silent));
    ASSERT_TRUE(playMovie(*overAll, sounding));

    QList<int> const sceneIds = core()->layers().order(sceneId);
    QList<int> const globalIds = core()->layers().order(global->id());
    ASSERT_GE(sceneIds.size(), 2);
    ASSERT_GE(globalIds.size(), 1);
    int const soundId = sceneIds.at(sceneIds.size() - 2);
    int const silentId = sceneIds.back();
    int const globalId = globalIds.back();
    // The panels work on the scene of the selection.
    ASSERT_TRUE(core()->layers().selectLayer(silentId));
    ASSERT_TRUE(waitUntil(
        [&] {
            return layerRowOf(soundId) && layerRowOf(soundId)->isActive() && layerRowOf(globalId) &&
                   layerRowOf(globalId)->isActive();
        },
        20000));
    ui::tools::audio::PresetLayerAudioSource* const soundRow = layerRowOf(soundId);
    ui::tools::audio::PresetLayerAudioSource* const silentRow = layerRowOf(silentId);
    ui::tools::audio::PresetLayerAudioSource* const globalRow = layerRowOf(globalId);
    ASSERT_TRUE(silentRow);
    EXPECT_TRUE(soundRow->isVisible());
    EXPECT_FALSE(silentRow->isVisible()) << "no sound, no row";
    EXPECT_FALSE(silentRow->isActive());
    EXPECT_TRUE(globalRow->isVisible());
    EXPECT_FALSE(soundRow->isGlobal());
    EXPECT_TRUE(globalRow->isGlobal()) << "the global scene's layer";
    QList<AudioSource*> const all = rows();
    EXPECT_LT(all.indexOf(soundRow), all.indexOf(globalRow)) << "the scene's layers first";
    EXPECT_EQ(activeRows(), 2);
    EXPECT_EQ(panel->title(), QStringLiteral("2 Audio Sources"));
    EXPECT_FALSE(panel->showsHint());
    EXPECT_FALSE(soundRow->nameControl()->text().isEmpty());
    test_support::keepWidgetPicture(*panel, QStringLiteral("audio_sources_layers"));

    // The row's state icon mutes the layer's player; the layer's own mute shows in the row.
    ASSERT_TRUE(click(soundRow->stateIcon()));
    ASSERT_TRUE(waitUntil([&] { return withSound->player()->isMuted(); }));
    EXPECT_TRUE(waitUntil([&] { return soundRow->isMuted(); }));
    withSound->player()->unmute();
    EXPECT_TRUE(waitUntil([&] { return !soundRow->isMuted(); }));

    // A click selects the layer's sound.
    ASSERT_TRUE(click(globalRow->nameControl()));
    ASSERT_TRUE(waitUntil([&] { return globalRow->isSelected(); }));
    EXPECT_EQ(core()->layers().selectedSoundLayer(), globalId);
    EXPECT_FALSE(soundRow->isSelected());

    // The layer goes: its row goes with it.
    scene->removeLayer(withSound);
    ASSERT_TRUE(waitUntil([&] { return activeRows() == 1; }));
    EXPECT_EQ(panel->title(), QStringLiteral("1 Audio Source"));
}

// A playlist file that cannot be read is told (in a warning over the main window) and leaves the playlist as it was;
// one that reads replaces its items.
TEST_F(AudioSourcesTest, APlaylistFileThatCannotBeReadIsToldAndChangesNothing)
{
    showPanel();
    auto const player = root->root->audioCore()->player();
    ASSERT_TRUE(player);
    // The player keeps whether it has a playlist across runs.
    if (!player->playlist())
        ASSERT_TRUE(player->createPlaylist());
    QString const folder = QString::fromStdString(capture_test::scratchFolder());
    std::string const tone = capture_test::scratchFolder() + "/kept.wav";
    capture_test::writeToneWav(tone, 440.0, 1.0, 48000, 2);
    ASSERT_TRUE(player->playlist()->pushFileSource(QString::fromStdString(tone)));
    int const before = player->playlist()->count();
    ASSERT_EQ(before, 1);

    struct Case
    {
        char const* name;
        QString path;
    };
    Case const cases[] = {
        {"no such file", QDir(folder).filePath(QStringLiteral("missing.m3u"))},
        {"a folder", folder},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy refused(panel.get(), &ui::tools::audio::AudioSources::playlistFileRefused);
        EXPECT_FALSE(panel->openPlaylistFile(c.path));
        ASSERT_EQ(refused.count(), 1) << "told, not silent";
        EXPECT_EQ(refused.at(0).at(0).toString(), c.path);
        EXPECT_FALSE(refused.at(0).at(1).toString().isEmpty());
        EXPECT_EQ(player->playlist()->count(), before) << "the playlist as it was";
    }

    QString const good = QDir(folder).filePath(QStringLiteral("good.m3u"));
    {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("#EXTM3U\n") + QByteArray::fromStdString(tone) + "\n" + QByteArray::fromStdString(tone) +
                   "\n");
    }
    EXPECT_TRUE(panel->openPlaylistFile(good));
    EXPECT_EQ(player->playlist()->count(), 2);
}

// The settings button shows while the pointer is over the panel, and asks for the settings page.
TEST_F(AudioSourcesTest, TheSettingsButtonShowsUnderThePointerAndAsksForTheSettings)
{
    showPanel();
    test_support::moveCursorAway();
    EXPECT_FALSE(panel->settingsButton()->isVisible());
    QSignalSpy asked(panel.get(), &ui::tools::audio::AudioSources::audioSettingsRequested);
    test_support::moveCursorTo(panel->hint());
    ASSERT_TRUE(waitUntil([&] { return panel->settingsButton()->isVisible(); }));
    ASSERT_TRUE(click(panel->settingsButton()));
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    test_support::moveCursorAway();
    EXPECT_TRUE(waitUntil([&] { return !panel->settingsButton()->isVisible(); }));
}

} // namespace

} // namespace audio_sources_test
