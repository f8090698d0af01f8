/*
 * Drives the audio facade against a real engine root and checks each step twice: through the
 * facade's own answers, and in the engine's mixer or settings store, which the tests reach
 * directly. Changes go both ways, made through the facade and looked up in the engine, or made in
 * the engine and looked up in the facade, with signal spies counting the reports. The fixture
 * starts the sound server, then the engine, then the facades, and takes them down in reverse.
 * Tests that need a microphone plug in a fake one first and empty the mix, so that counts start
 * from a known state.
 */
#include "core/facade/audio.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/libcore/media/microphones/sound_fixtures.h"
#include "tests/support/engine_root.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

VZ_USE_TEST_MAIN(gui_application);

namespace {

// The fake device is made with this name, and the facade and the mix know it by the same text as
// its ID, so one string serves for both comparisons.
char const kMicrophone[] = "Vezmora Facade Microphone";

// Turns the event loop while it waits, so queued signals and device reports can arrive. Returns as
// soon as the condition holds, or false after ten seconds.
bool waitUntil(std::function<bool()> const& condition)
{
    return QTest::qWaitFor(condition, 10000);
}

// Gives each test a sound server, engine and facades of its own. A test body reaches the engine
// through mixer or root->root, past the facade, to confirm that a change really got there.
class AudioFacadeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sound server first: the engine finds it as it starts.
        stack = std::make_unique<test_support::PulseStack>();
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
        mixer = root->root->audioCore()->microphoneMixer();
        // A fatal failure here skips the test body, but TearDown still runs; that is why TearDown
        // asks for the mixer before emptying it.
        ASSERT_TRUE(mixer);
    }

    void TearDown() override
    {
        if (mixer)
            mixer->removeAll();
        // The shared pointer into the engine is let go before the engine itself. The facades were
        // built on the root and go before it; the fake microphone outlives the engine that may be
        // capturing from it, and the server they all use goes last.
        mixer.reset();
        facades.reset();
        root.reset();
        feed.reset();
        stack.reset();
    }

    // The fake microphone, present to the engine and kept out of the mix (a first run puts the default device in).
    QString plugMicrophone()
    {
        feed = std::make_unique<capture_test::FakeMicrophone>(kMicrophone);
        QString const name = QString::fromLatin1(kMicrophone);
        // EXPECT, because ASSERT can only return from a void function and this one returns the
        // name. If the device never appears, the failure is recorded and the test runs on.
        EXPECT_TRUE(waitUntil([&] { return audio().availableMicrophones().contains(name); }));
        mixer->removeAll();
        return name;
    }

    core::facade::Audio& audio() const { return facades->audio(); }

    // Declared so that implicit destruction, which runs from the last member to the first, gives
    // the same order as TearDown: mixer, facades, root, feed, stack.
    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<capture_test::FakeMicrophone> feed;
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
    QSharedPointer<core::audio::microphone::IMixer> mixer;
};

// Follows one microphone into the mix, through mute and unmute, and out again, comparing the
// facade's answer, the mixer's state and the signal's arguments at each step.
TEST_F(AudioFacadeTest, ChoosingAndMutingAMicrophoneReachTheMix)
{
    QString const name = plugMicrophone();
    // The spies are made after plugMicrophone, whose emptying of the mix could otherwise be
    // counted as a removal.
    QSignalSpy added(&audio(), &core::facade::Audio::microphoneAdded);
    QSignalSpy removed(&audio(), &core::facade::Audio::microphoneRemoved);
    QSignalSpy muted(&audio(), &core::facade::Audio::microphoneMutedChanged);

    ASSERT_TRUE(audio().addMicrophone(name));
    ASSERT_TRUE(mixer->exists(name));
    // Counted without a wait: the report must have arrived by the time addMicrophone returns. The
    // counts for muting and removing below rely on the same.
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toString(), name);
    EXPECT_TRUE(audio().isInMix(name));
    QVector<core::facade::MicrophoneInfo> const inMix = audio().microphones();
    ASSERT_EQ(inMix.size(), 1);
    EXPECT_EQ(inMix.front().id, name);
    EXPECT_EQ(inMix.front().name, name);
    EXPECT_FALSE(inMix.front().systemSound);
    EXPECT_FALSE(inMix.front().muted);

    ASSERT_TRUE(audio().setMicrophoneMuted(name, true));
    EXPECT_TRUE(mixer->microphoneInterface(name)->isMuted());
    ASSERT_EQ(muted.count(), 1);
    EXPECT_EQ(muted.at(0).at(0).toString(), name);
    EXPECT_TRUE(muted.at(0).at(1).toBool());
    EXPECT_TRUE(audio().microphone(name)->muted);

    // Muted in the engine itself (the properties panel, the remote API): the facade's signal says so too.
    mixer->microphoneInterface(name)->unmute();
    // One report for the facade's mute and one for the engine's unmute. A facade that signalled
    // its own call and also passed on the engine's report would give three.
    ASSERT_EQ(muted.count(), 2);
    EXPECT_FALSE(muted.at(1).at(1).toBool());

    ASSERT_TRUE(audio().removeMicrophone(name));
    EXPECT_FALSE(mixer->exists(name));
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toString(), name);
    EXPECT_TRUE(audio().microphones().isEmpty());
}

// Runs a table of calls that must all answer false, and after each one checks that the mix still
// holds just the one unmuted microphone.
TEST_F(AudioFacadeTest, BadIdentitiesAreRefusedWithoutEffect)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    // Made after the valid addition, so its report is not counted and the total at the end can be
    // zero.
    QSignalSpy added(&audio(), &core::facade::Audio::microphoneAdded);
    QSignalSpy removed(&audio(), &core::facade::Audio::microphoneRemoved);
    QSignalSpy muted(&audio(), &core::facade::Audio::microphoneMutedChanged);
    struct Row
    {
        char const* name;
        std::function<bool()> call;
    };
    QString const unknown = QStringLiteral("No Such Microphone");
    Row const rows[] = {
        {"adding an empty ID", [&] { return audio().addMicrophone(QString()); }},
        {"adding a device the system does not offer", [&] { return audio().addMicrophone(unknown); }},
        {"adding one already in the mix", [&] { return audio().addMicrophone(name); }},
        {"removing an empty ID", [&] { return audio().removeMicrophone(QString()); }},
        {"removing one not in the mix", [&] { return audio().removeMicrophone(unknown); }},
        {"muting an empty ID", [&] { return audio().setMicrophoneMuted(QString(), true); }},
        {"muting one not in the mix", [&] { return audio().setMicrophoneMuted(unknown, true); }},
        {"asking for one not in the mix", [&] { return audio().microphone(unknown).has_value(); }},
        {"asking whether an empty ID is in the mix", [&] { return audio().isInMix(QString()); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.call());
        ASSERT_EQ(mixer->microphones().size(), 1);
        EXPECT_TRUE(mixer->exists(name));
        EXPECT_FALSE(mixer->microphoneInterface(name)->isMuted());
    }
    // Counts are never negative, so a sum of zero means that none of the three signals came.
    EXPECT_EQ(added.count() + removed.count() + muted.count(), 0);
}

// The interface still names a microphone that was unplugged, and then one the mix let go: asking and muting stay
// safe, and the ID is refused once the mix no longer holds it.
TEST_F(AudioFacadeTest, AMicrophoneGoneWhileNamedIsSafe)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    feed->unplug();
    ASSERT_TRUE(waitUntil([&] { return !audio().availableMicrophones().contains(name); }));
    // Whether the mix keeps an unplugged device is the mix's choice; the facade answers either way.
    audio().setMicrophoneMuted(name, true);
    (void)audio().microphone(name);
    (void)audio().microphones();

    // Removed in the mixer, behind the facade's back: the four refusals below hold only if the
    // facade goes by what the mix holds now.
    mixer->remove(name);
    EXPECT_FALSE(audio().isInMix(name));
    EXPECT_FALSE(audio().microphone(name).has_value());
    EXPECT_FALSE(audio().setMicrophoneMuted(name, false));
    EXPECT_FALSE(audio().removeMicrophone(name));
}

// Checks that the facade's mix mute and the stored setting are one state, whichever side changes
// it.
TEST_F(AudioFacadeTest, TheMixMuteIsTheStoredSoundSwitch)
{
    core::settings::Audio* const store = root->root->settings()->audio();
    // Set before the spy exists, so the two changes counted later are known to be false to true
    // and back to false.
    store->setSoundMuted(false);
    QSignalSpy changed(&audio(), &core::facade::Audio::mixMutedChanged);

    audio().setMixMuted(true);
    EXPECT_TRUE(store->isSoundMuted());
    EXPECT_TRUE(audio().isMixMuted());
    // Switched back in the engine (the remote API, the hot key): the facade follows.
    store->setSoundMuted(false);
    EXPECT_FALSE(audio().isMixMuted());
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed.at(0).at(0).toBool());
    EXPECT_FALSE(changed.at(1).at(0).toBool());
}

// The playback output reports its stop from a thread of its own; the facade's signal comes on the interface
// thread.
TEST_F(AudioFacadeTest, ThePlaybackDevicesStopArrivesOnTheInterfaceThread)
{
    // Stays null until the lambda has run, which is what the wait below looks for. The lambda has
    // audio() as its context, so Qt runs it in that object's thread and the variable needs no
    // lock.
    QThread* heardOn = nullptr;
    QObject::connect(&audio(), &core::facade::Audio::playbackStoppedUnexpectedly, &audio(),
                     [&] { heardOn = QThread::currentThread(); });
    core::audio::ICore* const engineAudio = root->root->audioCore();
    std::thread output([engineAudio] { emit engineAudio->audioOutputUnexpectedStopped(); });
    // The join ends the emitting thread but turns no event loop; a queued report stays pending
    // until waitUntil lets it through.
    output.join();

    ASSERT_TRUE(waitUntil([&] { return heardOn != nullptr; }));
    EXPECT_EQ(heardOn, QThread::currentThread());
}

// The sources panel's rows: a microphone's volume both ways, its level resting once its capture stops, and its
// choice as the selected sound; unknown IDs are refused without effect.
TEST_F(AudioFacadeTest, TheRowsSetVolumeReadLevelsAndSelectMicrophones)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    QSignalSpy volumes(&audio(), &core::facade::Audio::microphoneVolumeChanged);

    ASSERT_TRUE(audio().setMicrophoneVolume(name, 0.5f));
    EXPECT_FLOAT_EQ(mixer->microphoneInterface(name)->volume(), 0.5f);
    EXPECT_FLOAT_EQ(audio().microphone(name)->volume, 0.5f);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_EQ(volumes.at(0).at(0).toString(), name);
    EXPECT_FLOAT_EQ(volumes.at(0).at(1).toFloat(), 0.5f);
    // Set in the engine (the remote API): the signal says so too.
    mixer->microphoneInterface(name)->setVolume(0.75f);
    ASSERT_EQ(volumes.count(), 2);
    EXPECT_FLOAT_EQ(volumes.at(1).at(1).toFloat(), 0.75f);
    // Kept to the range.
    ASSERT_TRUE(audio().setMicrophoneVolume(name, 3.0f));
    // The volume asked for was 3.0 and the call still succeeds: a value out of range is brought to
    // the nearest end, here 1.0, and not refused.
    EXPECT_FLOAT_EQ(audio().microphone(name)->volume, 1.0f);

    // A tone lights the level; the device unplugged, it rests at 0 rather than at its last value.
    std::string const tone = capture_test::scratchFolder() + "/tone-1000.wav";
    capture_test::writeToneWav(tone, 1000.0, 120.0, 48000, 2);
    feed->play(tone);
    // The level depends on sound passing through the server and the engine's capture, so it is
    // polled; 0.05 tells the tone from a level at rest.
    ASSERT_TRUE(waitUntil([&] { return audio().microphoneLevel(name) > 0.05f; }));
    EXPECT_LE(audio().microphoneLevel(name), 1.0f);
    feed->unplug();
    // An exact comparison on purpose: a level that merely faded towards zero, or held its last
    // value, would not pass.
    EXPECT_TRUE(waitUntil([&] { return audio().microphoneLevel(name) == 0.0f; }));

    core::facade::Objects& objects = facades->objects();
    ASSERT_TRUE(audio().selectMicrophone(name, false));
    EXPECT_EQ(objects.selection().kind, core::facade::SelectedKind::Microphone);
    EXPECT_EQ(objects.selection().microphoneId, name);
    // The selection holds one thing at a time, so choosing the player replaces the microphone
    // chosen just before.
    ASSERT_TRUE(audio().selectAudioPlayer(false));
    EXPECT_EQ(objects.selection().kind, core::facade::SelectedKind::AudioPlayer);
    audio().clearSoundSelection(true);
    EXPECT_NE(objects.selection().kind, core::facade::SelectedKind::AudioPlayer);
    EXPECT_NE(objects.selection().kind, core::facade::SelectedKind::Microphone);

    QString const unknown = QStringLiteral("No Such Microphone");
    // Empties the spy, so the refused calls below are counted from zero and not on top of the
    // changes above.
    volumes.clear();
    EXPECT_FALSE(audio().setMicrophoneVolume(unknown, 0.5f));
    EXPECT_FALSE(audio().setMicrophoneVolume(QString(), 0.5f));
    EXPECT_FLOAT_EQ(audio().microphoneLevel(unknown), 0.0f);
    EXPECT_FALSE(audio().selectMicrophone(unknown, true));
    EXPECT_EQ(volumes.count(), 0);
    EXPECT_NE(objects.selection().kind, core::facade::SelectedKind::Microphone);
}

} // namespace

// A microphone's own settings reach it, the engine's reports come back as the facade's signals, and what the
// microphone cannot take is refused without effect.
TEST_F(AudioFacadeTest, AMicrophonesSyncOffsetAndVoiceEffectReachIt)
{
    QString const name = plugMicrophone();
    ASSERT_TRUE(audio().addMicrophone(name));
    QSharedPointer<core::audio::microphone::IMicrophone> const microphone = mixer->microphoneInterface(name);
    QSignalSpy offsets(&audio(), &core::facade::Audio::microphoneSyncOffsetChanged);
    QSignalSpy effects(&audio(), &core::facade::Audio::microphoneEffectChanged);

    struct Offset
    {
        int asked;
        int kept;
    };
    // The pairs show a range of 0 to 10000: 500 and 15 are kept as they are, 20000 becomes 10000
    // and -5 becomes 0. A value out of range still counts as accepted.
    for (Offset const o : {Offset{500, 500}, Offset{15, 15}, Offset{20000, 10000}, Offset{-5, 0}}) {
        SCOPED_TRACE(o.asked);
        ASSERT_TRUE(audio().setMicrophoneSyncOffset(name, o.asked));
        EXPECT_EQ(audio().microphoneSyncOffset(name), o.kept);
        EXPECT_EQ(microphone->syntheticAudioDelay().count(), o.kept);
        // Guards the calls to last(), which must not be made on an empty list. Only the latest
        // report is read, as the number of reports is not at issue here.
        ASSERT_FALSE(offsets.isEmpty());
        EXPECT_EQ(offsets.last().at(0).toString(), name);
        EXPECT_EQ(offsets.last().at(1).toInt(), o.kept);
    }

    QStringList const offered = audio().voiceEffects();
    EXPECT_EQ(offered.size(), 35);
    EXPECT_FALSE(offered.contains(QStringLiteral("None")));
    // value(0) gives an empty string for an empty list where an index would be out of range, so a
    // missing list fails the comparison and does not stop the program.
    EXPECT_EQ(offered.value(0), QStringLiteral("Helium Soft"));

    ASSERT_TRUE(audio().setMicrophoneEffect(name, QStringLiteral("Bird")));
    EXPECT_EQ(microphone->effectName(), QStringLiteral("Bird"));
    EXPECT_EQ(audio().microphoneEffect(name), QStringLiteral("Bird"));
    EXPECT_FALSE(audio().setMicrophoneEffect(name, QStringLiteral("No Such Effect")));
    EXPECT_EQ(microphone->effectName(), QStringLiteral("Bird")) << "a refused name leaves the effect";
    // Set in the engine itself; "no effect" is an empty name here.
    microphone->setEffect(QString());
    // Two reports for three calls: setting Bird and clearing the effect each gave one, the refused
    // name in between gave none.
    ASSERT_EQ(effects.count(), 2);
    EXPECT_EQ(effects.at(0).at(1).toString(), QStringLiteral("Bird"));
    EXPECT_EQ(effects.at(1).at(0).toString(), name);
    EXPECT_TRUE(effects.at(1).at(1).toString().isEmpty());
    EXPECT_TRUE(audio().microphoneEffect(name).isEmpty());

    // The rows come back exactly as given, in order and with the repeated name still there twice.
    QStringList const rows = {"Bird", "Bird", "Retired Effect"};
    ASSERT_TRUE(audio().setMicrophoneEffectRows(name, rows));
    EXPECT_EQ(audio().microphoneEffectRows(name), rows);

    // An ID not in the mix answers nothing and changes nothing.
    QString const unknown = QStringLiteral("No Such Microphone");
    // -1 cannot be mistaken for a real offset, since offsets are kept at 0 or above.
    EXPECT_EQ(audio().microphoneSyncOffset(unknown), -1);
    EXPECT_FALSE(audio().setMicrophoneSyncOffset(unknown, 100));
    EXPECT_FALSE(audio().setMicrophoneEffect(unknown, QStringLiteral("Bird")));
    EXPECT_FALSE(audio().setMicrophoneEffectRows(unknown, rows));
    EXPECT_TRUE(audio().microphoneEffect(unknown).isEmpty());
    EXPECT_TRUE(audio().microphoneEffectRows(unknown).isEmpty());
}

// The playback and monitoring settings are the stored ones, clamped as the store keeps them, and every change,
// wherever it was made, comes as a signal; a new playback device is told as it appears.
TEST_F(AudioFacadeTest, PlaybackAndMonitoringAreTheStoredSettings)
{
    core::settings::Audio* const store = root->root->settings()->audio();
    QSignalSpy suppression(&audio(), &core::facade::Audio::noiseSuppressionChanged);
    // What is asked for, what the facade and the store then hold, and whether the store counts
    // suppression as on.
    struct Suppression
    {
        int asked;
        int kept;
        bool enabled;
    };
    // The kept range is -50 to 0: -80 becomes -50 and 10 becomes 0. At 0 the suppressor is off;
    // below it, on.
    for (Suppression const s : {Suppression{-30, -30, true}, Suppression{-80, -50, true}, Suppression{10, 0, false},
                                Suppression{0, 0, false}}) {
        SCOPED_TRACE(s.asked);
        audio().setNoiseSuppression(s.asked);
        EXPECT_EQ(audio().noiseSuppression(), s.kept);
        EXPECT_EQ(int(store->noiseSuppressorValue()), s.kept);
        EXPECT_EQ(store->noiseSuppressorEnabled(), s.enabled);
    }
    // Four calls but three reports, -30, -50 and 0: the last call asks for the 0 already in force.
    // The count relies on the store not starting at -30. The report at index 1 carries the kept
    // -50, not the -80 asked for.
    ASSERT_EQ(suppression.count(), 3);
    EXPECT_EQ(suppression.at(1).at(0).toInt(), -50);

    // Pairs the facade's setter and getter with the store's, so one loop can test the three
    // switches. The spy is held by pointer because a QSignalSpy cannot be copied.
    struct Switch
    {
        char const* name;
        std::function<void(bool)> set;
        std::function<bool()> get;
        std::function<bool()> stored;
        std::function<void(bool)> setInStore;
        QSignalSpy* spy;
    };
    QSignalSpy microphones(&audio(), &core::facade::Audio::monitoringMicrophonesChanged);
    QSignalSpy playlist(&audio(), &core::facade::Audio::monitoringAudioPlaylistChanged);
    QSignalSpy video(&audio(), &core::facade::Audio::monitoringVideoSourcesChanged);
    Switch const switches[] = {
        {"microphones", [&](bool on) { audio().setMonitoringMicrophones(on); },
         [&] { return audio().isMonitoringMicrophones(); }, [&] { return store->isListenMicrophones(); },
         [&](bool on) { store->setListenMicrophones(on); }, &microphones},
        {"playlist", [&](bool on) { audio().setMonitoringAudioPlaylist(on); },
         [&] { return audio().isMonitoringAudioPlaylist(); }, [&] { return store->isListenAudioPlaylist(); },
         [&](bool on) { store->setListenAudioPlaylist(on); }, &playlist},
        {"video sources", [&](bool on) { audio().setMonitoringVideoSources(on); },
         [&] { return audio().isMonitoringVideoSources(); }, [&] { return store->isListenLiveVideoSource(); },
         [&](bool on) { store->setListenLiveVideoSource(on); }, &video},
    };
    for (Switch const& s : switches) {
        SCOPED_TRACE(s.name);
        // Starts from whatever is stored, so no default is assumed. With false stored, the facade
        // sets true and the store must say true; the store then sets false, the facade must say
        // false, and the second report carries false. The setting ends as it was found.
        bool const before = s.get();
        s.set(!before);
        EXPECT_EQ(s.stored(), !before);
        s.setInStore(before);
        EXPECT_EQ(s.get(), before);
        ASSERT_EQ(s.spy->count(), 2);
        EXPECT_EQ(s.spy->at(1).at(0).toBool(), before);
    }

    audio().setPlaybackVolume(2.0f);
    EXPECT_FLOAT_EQ(audio().playbackVolume(), 1.0f);
    audio().setPlaybackVolume(0.5f);
    EXPECT_FLOAT_EQ(store->playbackVolume(), 0.5f);

    QString const speakers = QString::fromLatin1(test_support::PulseStack::kSpeakersDescription);
    // The speakers must be listed before the devices spy is made, or their own arrival could pass
    // for that of the headphones.
    EXPECT_TRUE(waitUntil([&] { return audio().playbackDevices().contains(speakers); }))
        << audio().playbackDevices().join(QStringLiteral(", ")).toStdString();
    QSignalSpy devices(&audio(), &core::facade::Audio::playbackDevicesChanged);
    QSignalSpy chosen(&audio(), &core::facade::Audio::playbackDeviceChanged);
    stack->addSink("vz-facade-headphones", "Vezmora Facade Headphones");
    // At least one report is enough, as the server may announce a new sink in more than one step;
    // the list itself is checked next.
    ASSERT_TRUE(waitUntil([&] { return devices.count() > 0; }));
    EXPECT_TRUE(audio().playbackDevices().contains(QStringLiteral("Vezmora Facade Headphones")));
    // The device is chosen by its description, the second argument of addSink, and not by the
    // sink's node name.
    audio().setPlaybackDevice(QStringLiteral("Vezmora Facade Headphones"));
    EXPECT_EQ(store->playbackDevice(), QStringLiteral("Vezmora Facade Headphones"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(audio().playbackDevice(), QStringLiteral("Vezmora Facade Headphones"));
    // The choice is undone because it is a stored setting, while the headphones go away with this
    // test's sound server.
    audio().setPlaybackDevice(QString());
}
