/*
 * Builds small project packages on disk, reads them back with core::data::loadProject and checks
 * the filled record together with what was logged. A test describes "project.json" as text, adds
 * nested preset packages as entries where it needs them, and calls the loader directly or through
 * load(), which pairs the result with the captured log. The fixture points TMPDIR at a folder of
 * its own before the test body runs and expects that folder to hold no files afterwards. The tests
 * cover how presets are merged by index, how absent, null and empty keys differ, and which
 * documents are refused.
 */
#include "libcore/data/import/deserializer.h"
#include "libcore/info/records.h"

#include "tests/libcore/data/import/reader_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace project_reader_test {

using core::info::ProjectInfo;
using reader_fixtures::Entry;

class ProjectReader : public testing::Test
{
protected:
    void SetUp() override
    {
        // Nested presets go through temporary files: a folder of the test's own shows that none is left.
        hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        // qgetenv() gives an empty array both for an unset and for an empty variable, so hadTemp
        // is taken separately; TearDown() needs it to choose between restoring and unsetting.
        savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QByteArray::fromStdString(temp.str()));
        // Stops the test when the redirection did not take effect, because the leftover check in
        // TearDown() would then look at some other folder.
        ASSERT_EQ(QDir::tempPath(), QDir(QString::fromStdString(temp.str())).absolutePath());
    }

    void TearDown() override
    {
        // Must come before TMPDIR is put back: temporaryFiles() lists whatever folder
        // QDir::tempPath() names at the time of the call.
        EXPECT_TRUE(reader_fixtures::temporaryFiles().empty());
        if (hadTemp)
            qputenv("TMPDIR", savedTemp);
        else
            qunsetenv("TMPDIR");
    }

    QString path(char const* name) const { return QString::fromStdString(folder.str()) + "/" + name; }

    // A nested preset package's bytes, deflated throughout as the writer leaves them.
    QByteArray nested(QByteArray const& presetJson, std::vector<Entry> more = {})
    {
        // One scratch name serves all calls, since the bytes are read back before the function
        // returns. It lies in folder and not in temp, so it does not count as a leftover of the
        // reader.
        QString const file = path("nested.tmp");
        QFile::remove(file);
        // The parameter is taken by value, so putting "preset.json" in front of the further
        // entries does not touch the caller's list.
        more.insert(more.begin(), Entry{"preset.json", presetJson, true});
        reader_fixtures::writePackage(file, more);
        return reader_fixtures::fileBytes(file);
    }

    std::pair<bool, std::string> load(QString const& file, ProjectInfo& out)
    {
        bool result = false;
        // textLoggedBy() hands back the text alone, so the loader's result leaves the lambda
        // through the captured variable.
        std::string const logged = test_support::textLoggedBy([&] { result = core::data::loadProject(file, out); });
        return {result, logged};
    }

    // Holds the packages the tests write; kept apart from temp, which has to stay empty.
    test_support::TempFolder folder;
    test_support::TempFolder temp;
    bool hadTemp = false;
    QByteArray savedTemp;
};

// Presets by their own index, the later of two with one index kept; entries that are missing, fail or are not
// presets are left out; a nested package's own entries (pictures) are read from it.
TEST_F(ProjectReader, PresetsByTheirOwnIndex)
{
    QString const file = path("show.vzpro");
    reader_fixtures::writePackage(
        file, {{"preset_0.vzbox", nested(R"({"index": 2, "name": "first"})")},
               {"preset_1.vzbox", nested(R"({"index": 2, "name": "second"})")},
               {"preset_3.vzbox", nested(R"({"index": "3"})")},
               {"preset_4.vzbox", "no zip"},
               {"preset_5.vzbox", nested(R"({"index": -1, "draw_object": [{"draw_picture": "files/p"}]})",
                                         {{"files/p", reader_fixtures::pngBytes(2, 2, 0xffffffff), true}})},
               {"project.json", R"({"presets": [
                    {"index": 0, "path": "preset_0.vzbox"}, {"index": 1, "path": "preset_1.vzbox"},
                    {"path": "preset_9.vzbox"}, {"path": "preset_3.vzbox"}, {"path": "preset_4.vzbox"},
                    {"path": "../preset_0.vzbox"}, {}, {"index": 5, "path": "preset_5.vzbox"}]})"}});
    ProjectInfo project;
    // Seeds a preset the document does not mention, to show that loading adds to the map instead
    // of clearing it.
    project.presets[7].name = "kept";
    auto const [ok, logged] = load(file, project);
    ASSERT_TRUE(ok);
    EXPECT_EQ(project.filePath, file);
    // Eight list items leave two presets: preset_0 and preset_1 both carry index 2, preset_9 is
    // not in the package, preset_3 has a text as index, preset_4 is no archive,
    // "../preset_0.vzbox" and {} give nothing, and preset_5 carries -1. With the seeded 7 that
    // makes three.
    ASSERT_EQ(project.presets.size(), 3u);
    EXPECT_EQ(project.presets.at(2).name, "second");
    // The record keeps the entry name from the project's list, not the path of the temporary file
    // the nested package was read through.
    EXPECT_EQ(project.presets.at(2).filePath, "preset_1.vzbox");
    EXPECT_EQ(project.presets.at(-1).filePath, "preset_5.vzbox");
    ASSERT_EQ(project.presets.at(-1).objects.draws.size(), 1u);
    EXPECT_EQ(project.presets.at(-1).objects.draws[0].picture.size(), QSize(2, 2));
    EXPECT_EQ(project.presets.at(7).name, "kept");
    // The nested preset of the wrong kind is logged by its own read.
    EXPECT_NE(logged.find("Unable to read the preset file at path"), std::string::npos);
    // A nested preset that fails is dropped without failing the project, so the project's own
    // message must be absent.
    EXPECT_EQ(logged.find("Unable to read the project file"), std::string::npos);
    // No microphones or playlist in the document.
    EXPECT_FALSE(project.hasMicrophones);
    EXPECT_FALSE(project.hasAudioPlaylist);
}

TEST_F(ProjectReader, MicrophonesAndPlaylist)
{
    struct Case
    {
        char const* json;
        bool hasMicrophones;
        // Expected size of a list that held one element before loading: 1 means it was left alone,
        // 0 that it was emptied, 2 that it was replaced.
        std::size_t microphones;
        bool hasPlaylist;
        std::size_t items;
    };
    // A key that is present counts even when it is null or an empty object, and the seeded element
    // goes. In the third case "have_playlist" is false, so the listed item is dropped; in the
    // fourth an item without any fields still counts, giving 2.
    Case const cases[] = {
        {R"({})", false, 1, false, 1},
        {R"({"microphones": null, "audio_playlist": {}})", true, 0, true, 0},
        {R"({"microphones": [{}, {"name": "USB"}], "audio_playlist": {"have_playlist": false,
            "items": [{"filename": "a.mp3", "type": "File"}]}})",
         true, 2, true, 0},
        {R"({"audio_playlist": {"items": [{"filename": "a.mp3", "type": "File"}, {}]}})", false, 1, true, 2},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.json);
        QString const file = path("audio.vzpro");
        QFile::remove(file);
        reader_fixtures::writePackage(file, {{"project.json", c.json}});
        ProjectInfo project;
        // One element in either list beforehand makes "not touched" distinguishable from "read as
        // empty".
        project.microphones.resize(1);
        project.audioPlaylist.items.resize(1);
        ASSERT_TRUE(core::data::loadProject(file, project));
        EXPECT_EQ(project.hasMicrophones, c.hasMicrophones);
        EXPECT_EQ(project.microphones.size(), c.microphones);
        EXPECT_EQ(project.hasAudioPlaylist, c.hasPlaylist);
        EXPECT_EQ(project.audioPlaylist.items.size(), c.items);
    }

    QString const file = path("full.vzpro");
    reader_fixtures::writePackage(file, {{"project.json", R"({
        "microphones": [{}, {"name": "USB", "is_system_sound": true, "muted": true, "mix_channels": true,
                             "volume": 0.75, "effect_name": "Echo", "delay_ms": 40}],
        "audio_playlist": {"muted": true, "shuffle": true, "paused": true, "volume": 0.2, "loop_mode": "all",
                           "equalizer_type": "jazz", "activated_item_index": 1,
                           "items": [{"filename": "http://radio/x", "type": "Radio"}]}})"}});
    ProjectInfo project;
    ASSERT_TRUE(core::data::loadProject(file, project));
    ASSERT_EQ(project.microphones.size(), 2u);
    // The first microphone is an empty object, so these values are the record's defaults.
    EXPECT_FLOAT_EQ(project.microphones[0].volume, 0.5f);
    EXPECT_TRUE(project.microphones[0].name.isEmpty());
    auto const& usb = project.microphones[1];
    EXPECT_EQ(usb.name, "USB");
    EXPECT_TRUE(usb.systemSound && usb.muted && usb.mixChannels);
    EXPECT_FLOAT_EQ(usb.volume, 0.75f);
    EXPECT_EQ(usb.effectName, "Echo");
    EXPECT_EQ(usb.delayMs, 40);
    auto const& playlist = project.audioPlaylist;
    // The document does not name "have_playlist", so havePlaylist being true here shows that its
    // absence counts as having one.
    EXPECT_TRUE(playlist.muted && playlist.shuffle && playlist.paused && playlist.havePlaylist);
    EXPECT_FLOAT_EQ(playlist.volume, 0.2f);
    // The texts are checked against the numeric enum values: "all" has to become 1 and "jazz" 8.
    EXPECT_EQ(playlist.loopMode, core::audio::player::IPlayer::LoopingMode(1));
    EXPECT_EQ(playlist.equalizerType, core::audio::effects::EqualizerType(8));
    EXPECT_EQ(playlist.activatedItemIndex, 1);
    ASSERT_EQ(playlist.items.size(), 1u);
    EXPECT_EQ(playlist.items[0].fileName, "http://radio/x");
    EXPECT_EQ(playlist.items[0].type, "Radio");
}

TEST_F(ProjectReader, DocumentsThatFail)
{
    struct Case
    {
        char const* label;
        std::vector<Entry> entries;
        // Whether the project-level message is expected. A package without "project.json" and a
        // text that does not parse are refused without it.
        bool logged;
    };
    // The loop runs up to and including the limit, so the list has one item more than allowed; a
    // limit of 2 would give {},{},{}.
    std::string const manyPresets = [] {
        std::string json = "{\"presets\": [";
        for (int i = 0; i <= core::data::maxProjectPresets; ++i)
            json += i ? ",{}" : "{}";
        return json + "]}";
    }();
    // In the last case the padding alone fills the bound and "{}" puts the document two bytes over
    // it. It is still valid JSON, so its size is what gets it refused.
    Case const cases[] = {
        {"no project.json", {{"preset.json", "{}"}}, false},
        {"not JSON", {{"project.json", "[ nothing"}}, false},
        {"presets of the wrong kind", {{"project.json", R"({"presets": [{"path": 3.5e300}, 7]})"}}, true},
        {"microphone volume a text", {{"project.json", R"({"microphones": [{"volume": "loud"}]})"}}, true},
        {"playlist an array", {{"project.json", R"({"audio_playlist": [1]})"}}, true},
        {"more presets than slots", {{"project.json", QByteArray::fromStdString(manyPresets)}}, true},
        {"document beyond the bound",
         {{"project.json", QByteArray(int(core::data::maxPackageDocumentBytes), ' ') + "{}"}},
         true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        QString const file = path("bad.vzpro");
        QFile::remove(file);
        reader_fixtures::writePackage(file, c.entries);
        // A fresh record for every case, so that an empty filePath afterwards shows that the
        // failed load did not set it.
        ProjectInfo project;
        auto const [ok, logged] = load(file, project);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(project.filePath.isEmpty());
        EXPECT_EQ(logged.find("Unable to read the project file at path " + file.toStdString()) != std::string::npos,
                  c.logged)
            << logged;
    }
    ProjectInfo project;
    EXPECT_FALSE(load(path("absent.vzpro"), project).first);
    // A folder given in place of a file has to fail as well, with the message.
    auto const [ok, logged] = load(QString::fromStdString(folder.str()), project);
    EXPECT_FALSE(ok);
    EXPECT_NE(logged.find("Unable to read the project file at path"), std::string::npos);
}

} // namespace project_reader_test
