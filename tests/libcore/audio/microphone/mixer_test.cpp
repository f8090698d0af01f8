#include "libcore/audio/microphone/mixer.h"

#include "libcore/audio/microphone/microphone.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/audio.h"
#include "libcore/settings/settings.h"
#include "tests/support/child_process.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/stored_values.h"
#include "tests/support/test_main.h"

#include <QPointer>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace mixer_test {

using core::audio::microphone::IMicrophone;
using core::audio::microphone::IMixer;
using core::audio::microphone::Mixer;
using test_support::StoredValues;
using namespace std::chrono_literals;

QString const kSystemSound = QStringLiteral("System sound");

QStringList names(QSignalSpy const& spy)
{
    QStringList out;
    for (auto const& arguments : spy)
        out.append(arguments.at(0).toString());
    return out;
}

// The mixer's list as stored: the names of its entries in order, and the entries' links.
struct StoredList
{
    QStringList names;
    QVector<int> links;
};

StoredList storedList()
{
    StoredList list;
    for (int const id : StoredValues(QStringLiteral("audio")).getObjectsID(QStringLiteral("microphones"))) {
        StoredValues const entry(id);
        list.names.append(entry.stored(QStringLiteral("microphone_name")).value_or(QVariant()).toString());
        list.links.append(entry.getObjectID(QStringLiteral("microphone")));
    }
    return list;
}

// Without a sound server the capture manager lists no devices and has no default: a first start adds nothing, and
// stores nothing until something is added.
TEST(MixerList, AFirstStartWithoutDevicesAddsAndStoresNothing)
{
    Mixer mixer;
    EXPECT_TRUE(mixer.microphones().isEmpty());
    EXPECT_TRUE(mixer.enumerateAvailableMicrophones().isEmpty());
    StoredValues const audio(QStringLiteral("audio"));
    EXPECT_FALSE(audio.stored(QStringLiteral("first_launched")));
    EXPECT_TRUE(storedList().names.isEmpty());
}

TEST(MixerList, AddAndRemoveSignalOnlyForWhatChanges)
{
    Mixer mixer;
    QSignalSpy added(&mixer, &IMixer::microphoneAdded);
    QSignalSpy removed(&mixer, &IMixer::microphoneRemoved);

    mixer.add(kSystemSound);
    EXPECT_EQ(names(added), QStringList{kSystemSound});
    ASSERT_TRUE(mixer.exists(kSystemSound));
    QSharedPointer<IMicrophone> system = mixer.microphoneInterface(kSystemSound);
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->isSystemSound());
    EXPECT_EQ(mixer.microphones(), (QList<QSharedPointer<IMicrophone>>{system}));
    // Each add stores the list at once.
    StoredList stored = storedList();
    EXPECT_EQ(stored.names, QStringList{kSystemSound});
    EXPECT_EQ(stored.links, QVector<int>{dynamic_cast<core::audio::microphone::Microphone&>(*system).ID()});
    EXPECT_EQ(StoredValues(QStringLiteral("audio")).stored(QStringLiteral("first_launched")), QVariant(false));

    // A present name, and a name the capture manager does not list, change nothing.
    for (QString const& name : {kSystemSound, QStringLiteral("USB Audio Device"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        mixer.add(name);
        EXPECT_EQ(added.count(), 1);
        EXPECT_EQ(mixer.microphones().size(), 1);
        EXPECT_EQ(storedList().names, QStringList{kSystemSound});
    }
    EXPECT_FALSE(mixer.exists(QStringLiteral("USB Audio Device")));
    EXPECT_FALSE(mixer.microphoneInterface(QStringLiteral("USB Audio Device")));

    mixer.remove(QStringLiteral("USB Audio Device"));
    EXPECT_EQ(removed.count(), 0);

    QPointer<IMicrophone> const watched = system.data();
    mixer.remove(kSystemSound);
    EXPECT_EQ(names(removed), QStringList{kSystemSound});
    EXPECT_FALSE(mixer.exists(kSystemSound));
    EXPECT_TRUE(storedList().names.isEmpty());
    // The UI's pointer keeps the microphone; the mixer no longer does.
    EXPECT_TRUE(watched);
    system.reset();
    EXPECT_FALSE(watched);

    mixer.remove(kSystemSound);
    EXPECT_EQ(removed.count(), 1);
}

TEST(MixerList, RemoveAllRemovesEachWithItsSignal)
{
    Mixer mixer;
    QSignalSpy removed(&mixer, &IMixer::microphoneRemoved);
    mixer.removeAll();
    EXPECT_EQ(removed.count(), 0);
    mixer.add(kSystemSound);
    mixer.removeAll();
    EXPECT_EQ(names(removed), QStringList{kSystemSound});
    EXPECT_TRUE(mixer.microphones().isEmpty());
    EXPECT_TRUE(storedList().names.isEmpty());
}

// A save the store refuses part of the way leaves the stored list as it was; the next save that goes through
// stores the list as it is then.
TEST(MixerList, ARefusedSaveKeepsTheStoredList)
{
    Mixer mixer;
    mixer.add(kSystemSound);
    mixer.remove(kSystemSound);
    ASSERT_TRUE(storedList().names.isEmpty());
    int const entriesBefore = StoredValues(QStringLiteral("audio")).getObjectsID(QStringLiteral("microphones")).size();

    std::string const path = core::misc::settingsPath().toStdString();
    test_support::sqlite3Cli(path, "CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'microphone_name' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    QSignalSpy added(&mixer, &IMixer::microphoneAdded);
    mixer.add(kSystemSound);
    test_support::sqlite3Cli(path, "DROP TRIGGER refuse;");
    // The microphone is there for this run; the store did not take it.
    EXPECT_EQ(added.count(), 1);
    EXPECT_TRUE(mixer.exists(kSystemSound));
    EXPECT_TRUE(storedList().names.isEmpty());
    EXPECT_EQ(StoredValues(QStringLiteral("audio")).getObjectsID(QStringLiteral("microphones")).size(), entriesBefore);

    mixer.add(QStringLiteral("USB Audio Device"));
    EXPECT_TRUE(storedList().names.isEmpty()) << "an add that adds nothing saves nothing";
    mixer.remove(kSystemSound);
    mixer.add(kSystemSound);
    EXPECT_EQ(storedList().names, QStringList{kSystemSound});
}

TEST(MixerList, TheMixIsSilenceWithoutSoundAlsoWhenSuppressed)
{
    core::settings::Audio& settings = *core::settings::globalSettings()->audio();
    Mixer mixer;
    for (bool const withMicrophone : {false, true}) {
        if (withMicrophone)
            mixer.add(kSystemSound);
        for (bool const suppressed : {false, true}) {
            SCOPED_TRACE(testing::Message() << withMicrophone << suppressed);
            settings.setNoiseSuppressorEnabled(suppressed);
            settings.setNoiseSuppressorValue(-30);
            for (int block = 0; block < 5; ++block) {
                std::vector<float> mix(2 * 882, 0.5f);
                mixer.readAudio(mix.data(), 882);
                for (float const v : mix)
                    ASSERT_EQ(v, 0.0f);
            }
        }
    }
    settings.setNoiseSuppressorEnabled(false);
}

// The list and each microphone's own values come back on another start of the program.
TEST(MixerStore, TheListSurvivesAReload)
{
    {
        Mixer mixer;
        mixer.add(kSystemSound);
        QSharedPointer<IMicrophone> const system = mixer.microphoneInterface(kSystemSound);
        ASSERT_TRUE(system);
        system->setVolume(0.3f);
        system->setEffect(QStringLiteral("Helium Soft"));
        system->setSyntheticAudioDelay(200ms);
    }
    test_support::runChild("MixerReadsItsListBack");
}

TEST(Child, DISABLED_MixerReadsItsListBack)
{
    Mixer mixer;
    ASSERT_EQ(mixer.microphones().size(), 1);
    QSharedPointer<IMicrophone> const system = mixer.microphones().front();
    EXPECT_TRUE(system->isSystemSound());
    EXPECT_FLOAT_EQ(system->volume(), 0.3f);
    EXPECT_EQ(system->effectName(), QStringLiteral("Helium Soft"));
    EXPECT_EQ(system->syntheticAudioDelay(), 200ms);
}

// Builds the stored list of the mixer from entries, each with a name (none when null) and a link to a microphone
// object with the given values (none when empty).
class StoredMixer
{
public:
    struct Entry
    {
        char const* name;
        std::vector<std::pair<char const*, QVariant>> values;
        bool linked = true;
    };

    static void write(std::vector<Entry> const& entries)
    {
        QVector<int> ids;
        for (Entry const& e : entries) {
            StoredValues entry;
            entry.initIntoSettings();
            if (e.name) {
                ASSERT_TRUE(entry.setValue(QStringLiteral("microphone_name"), QString::fromLatin1(e.name)));
            }
            if (e.linked) {
                StoredValues microphone;
                microphone.initIntoSettings();
                for (auto const& [key, value] : e.values)
                    ASSERT_TRUE(microphone.setValue(QString::fromLatin1(key), value));
                ASSERT_TRUE(entry.setObjectID(QStringLiteral("microphone"), microphone.ID(), false));
            }
            ids.append(entry.ID());
        }
        ids.append(-1);
        StoredValues audio(QStringLiteral("audio"));
        ASSERT_TRUE(audio.setObjectsID(QStringLiteral("microphones"), ids, true));
        ASSERT_TRUE(audio.setValue(QStringLiteral("first_launched"), false));
    }
};

TEST(MixerStore, StoredEntriesThatCannotBeStartedAreLeftOut)
{
    using Entry = StoredMixer::Entry;
    QVariant const kept = 0.2f;
    struct Case
    {
        char const* what;
        std::vector<Entry> entries;
        int microphones;
    };
    std::vector<Case> const cases = {
        {"an empty name, or no name",
         {Entry{"", {{"volume", 0.9f}}}, Entry{nullptr, {{"volume", 0.9f}}}, Entry{"System sound", {{"volume", kept}}}},
         1},
        // Taken, it would add the system sound at the default volume and turn the real entry away as a duplicate.
        {"no link", {Entry{"System sound", {}, false}, Entry{"System sound", {{"volume", kept}}}}, 1},
        {"an effect the catalogue does not know",
         {Entry{"System sound", {{"effect_name", QStringLiteral("Bogus Voice")}}},
          Entry{"System sound", {{"volume", kept}}}},
         1},
        {"a device the capture manager does not list", {Entry{"Unplugged USB Microphone", {{"volume", 0.9f}}}}, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StoredMixer::write(c.entries));
        Mixer mixer;
        ASSERT_EQ(mixer.microphones().size(), c.microphones);
        if (c.microphones == 0)
            continue;
        EXPECT_FLOAT_EQ(mixer.microphones().front()->volume(), 0.2f);
        // The next save keeps only what was started.
        mixer.remove(kSystemSound);
        mixer.add(kSystemSound);
        EXPECT_EQ(storedList().names, QStringList{kSystemSound});
    }
}

} // namespace mixer_test

VZ_USE_TEST_MAIN(core_application);
