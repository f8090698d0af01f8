#include "libcore/feature/config.h"
#include "libcore/feature/config_factory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <set>
#include <string>

using namespace core::feature;

namespace {

// The run-test wrapper points VEZMORA_SHARED_HOME into the test's own temporary home.
QString sharedFolder()
{
    return qEnvironmentVariable("VEZMORA_SHARED_HOME");
}

QString factoryConfigPath()
{
    return sharedFolder() + "/hidden-features.cfg";
}

// Writes the fixture with the shell's printf, so escapes such as \r, \n and \000 become the raw bytes an
// administrator's editor might leave behind.
void writeFixture(std::string const& printfFormat)
{
    ASSERT_TRUE(QDir().mkpath(sharedFolder()));
    std::string const command = "printf '" + printfFormat + "' > '" + factoryConfigPath().toStdString() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::set<std::size_t> setFlags(UIHiddenConfig const& flags)
{
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            result.insert(i);
    return result;
}

std::set<std::size_t> setFlags(DisabledFeaturesConfig const& flags)
{
    std::set<std::size_t> result;
    for (std::size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            result.insert(i);
    return result;
}

class HiddenFeaturesFileTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        QFile::remove(factoryConfigPath());
        QDir(factoryConfigPath()).removeRecursively();
    }
};

struct FileCase
{
    char const* name;
    char const* printfFormat;
    std::set<std::size_t> uiHidden;
    std::set<std::size_t> disabled;
};

FileCase const fileCases[] = {
    {"mixed case between blanks, CRLF", "  HIDE-Record-Button \\t\\r\\n", {HideRecordButton}, {}},
    {"entry in both tables", "disable-chromakey\\n", {DisableChromakey}, {DisabledChromakey}},
    {"disabled table only, no final line end", "disable-effects", {}, {DisabledEffects}},
    {"hidden table only", "hide-effect-panel\\n", {HideEffectPanel}, {}},
    {"empty file", "", {}, {}},
    {"blank lines only", "\\n\\r\\n   \\n\\t\\n\\r", {}, {}},
    {"line cut at NUL, reading goes on",
     "hide-audio-panel\\000junk\\nhide-rtmp-button\\n",
     {HideAudioPanel, HideRtmpButton},
     {}},
    {"line that starts with NUL is empty", "\\000hide-gallery-panel\\nhide-social-login\\r\\n", {HideSocialLogin}, {}},
    {"unknown entries and build-only flags ignored",
     "hide-everything\\nhide-cursor-tool\\nhide-record-button-x\\n",
     {},
     {}},
    {"blank inside an entry is no match", "hide-record button\\n", {}, {}},
    {"messaging and telemetry",
     "DISABLE-INSTANT-MESSAGING\\r\\ndisable-telemetry\\r\\n",
     {DisableInstantMessaging},
     {DisabledInstantMessaging, DisabledTelemetry}},
    {"repeated entry", "hide-clock-panel\\nHide-Clock-Panel\\n", {HideClockPanel}, {}},
};

} // namespace

TEST_F(HiddenFeaturesFileTest, EntriesOfTheFileSetTheirFlags)
{
    for (FileCase const& c : fileCases) {
        SCOPED_TRACE(c.name);
        writeFixture(c.printfFormat);
        DisabledConfigFactoryFile const file(createFromDefines());
        EXPECT_EQ(setFlags(file.createUIHiddenConfig()), c.uiHidden);
        EXPECT_EQ(setFlags(file.createDisabledFeaturesConfig()), c.disabled);
    }
}

TEST_F(HiddenFeaturesFileTest, EveryDocumentedEntryIsRecognised)
{
    writeFixture("hide-audio-panel\\nhide-audio-settings-tab\\ndisable-microphones\\ndisable-mute-video-layer\\n"
                 "disable-mute-video-preset\\ndisable-global-mute\\ndisable-chromakey\\nhide-clock-panel\\n"
                 "hide-color-adjustment\\nhide-effect-panel\\nhide-gallery-panel\\nhide-lower-third-panel\\n"
                 "hide-network-settings-tab\\nhide-rtmp-streaming-settings-tab\\nhide-ip-camera-settings-tab\\n"
                 "hide-rtmp-button\\nhide-record-button\\nhide-screenshot-button\\nhide-video-playlist\\n"
                 "disable-instant-messaging\\nhide-social-login\\nhide-video-quality-settings\\n"
                 "disable-telemetry\\ndisable-effects\\n");
    DisabledConfigFactoryFile const file(createFromDefines());

    std::set<std::size_t> const withoutEntry = {HideCursorTool,
                                                HideVirtualWebcamsSection,
                                                HideFullScreenButton,
                                                HideVideoOverlay,
                                                HideAutoStartOption,
                                                HideSmallerMinimumWindowSizeOption,
                                                HideHtmlNotificationOption,
                                                HideUpdateNotificationOption};
    UIHiddenConfig const hidden = file.createUIHiddenConfig();
    for (std::size_t i = 0; i < hidden.size(); ++i)
        EXPECT_EQ(hidden[i], withoutEntry.count(i) == 0) << "UI-hidden flag " << i;

    DisabledFeaturesConfig const disabled = file.createDisabledFeaturesConfig();
    for (std::size_t i = 0; i < disabled.size(); ++i)
        EXPECT_EQ(disabled[i], i != DisabledErrorsNotification) << "disabled flag " << i;
}

TEST_F(HiddenFeaturesFileTest, MissingOrUnreadableFileHidesNothing)
{
    {
        DisabledConfigFactoryFile const missing(createFromDefines());
        EXPECT_TRUE(setFlags(missing.createUIHiddenConfig()).empty());
        EXPECT_TRUE(setFlags(missing.createDisabledFeaturesConfig()).empty());
    }
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir().mkpath(factoryConfigPath()));
    DisabledConfigFactoryFile const folder(createFromDefines());
    EXPECT_TRUE(setFlags(folder.createUIHiddenConfig()).empty());
    EXPECT_TRUE(setFlags(folder.createDisabledFeaturesConfig()).empty());
}

TEST_F(HiddenFeaturesFileTest, DefaultFactoryAnswersThroughTheFile)
{
    writeFixture("hide-gallery-panel\\ndisable-global-mute\\n");
    DefaultDisabledConfigFactory const factory(createFromDefines());
    EXPECT_EQ(setFlags(factory.createUIHiddenConfig()), (std::set<std::size_t>{HideGalleryPanel, DisableGlobalMute}));
    EXPECT_EQ(setFlags(factory.createDisabledFeaturesConfig()), (std::set<std::size_t>{DisabledGlobalMute}));
}

TEST_F(HiddenFeaturesFileTest, WithoutFileOnlyTheBuildFlagsAreSet)
{
    Config const config = DefinesConfigFactory().createConfig();
    EXPECT_EQ(setFlags(config.uiHidden), (std::set<std::size_t>{HideCursorTool}));
    EXPECT_TRUE(setFlags(config.disabled).empty());
}

TEST_F(HiddenFeaturesFileTest, FileAddsToTheBuildFlags)
{
    writeFixture("Hide-Record-Button\\r\\ndisable-effects\\n");
    Config const config = DefinesConfigFactory().createConfig();
    EXPECT_EQ(setFlags(config.uiHidden),
              (std::set<std::size_t>{HideCursorTool, HideRecordButton}));
    EXPECT_EQ(setFlags(config.disabled), (std::set<std::size_t>{DisabledEffects}));
}

TEST(HiddenFeaturesPath, SharedFolderRule)
{
    Config const config = createFromDefines();
    QByteArray const saved = qgetenv("VEZMORA_SHARED_HOME");

    qputenv("VEZMORA_SHARED_HOME", "/tmp/vz-shared/");
    EXPECT_EQ(DisabledConfigFactoryFile::filePath(config), "/tmp/vz-shared/hidden-features.cfg");
    qputenv("VEZMORA_SHARED_HOME", "/tmp/vz-shared");
    EXPECT_EQ(DisabledConfigFactoryFile::filePath(config), "/tmp/vz-shared/hidden-features.cfg");

    qunsetenv("VEZMORA_SHARED_HOME");
    EXPECT_EQ(DisabledConfigFactoryFile::filePath(config),
              qEnvironmentVariable("VZ_SHARED_DATA_ROOT").toStdString() + "/Vezmora/Vezmora/hidden-features.cfg");

    // A "%" in a name is taken as it stands.
    Config odd = config;
    odd.companyNameSystem = L"A%2B";
    odd.applicationName = L"C%1";
    EXPECT_EQ(DisabledConfigFactoryFile::filePath(odd),
              qEnvironmentVariable("VZ_SHARED_DATA_ROOT").toStdString() + "/A%2B/C%1/hidden-features.cfg");

    qputenv("VEZMORA_SHARED_HOME", saved);
}
