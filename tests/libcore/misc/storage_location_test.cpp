/*
 * Checks the functions that name the application's folders and files by steering them through
 * environment variables and comparing the returned strings exactly. One table pairs path functions
 * with a root and a suffix, and two tests run that table under different roots. The remaining
 * tests cover the home fallback, agreement with the feature configuration, the export folders and
 * the temporary folder. Variables changed through the guard object return to their old values at
 * scope end, but folders and files made below the home folder do not, so those tests clean up or
 * depend on a fresh home.
 */
#include "libcore/feature/config.h"
#include "libcore/feature/config_factory.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/log/logger.h"
#include "libcore/misc/storage_location.h"

#include "tests/support/log_reader.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fstream>
#include <map>
#include <optional>

using namespace core::misc;

namespace {

// Sets or clears environment variables for one test and puts the old values back afterwards.
class Environment
{
public:
    ~Environment()
    {
        // An empty optional marks a variable that did not exist before. It is removed, not set to
        // an empty string, because a presence check tells the two apart.
        for (auto const& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }
    void set(char const* name, QString const& value)
    {
        // The old value must be saved before the write, or the override itself would be put back
        // at the end.
        remember(name);
        qputenv(name, value.toUtf8());
    }
    void unset(char const* name)
    {
        remember(name);
        qunsetenv(name);
    }

private:
    void remember(char const* name)
    {
        // The first save wins. A test that sets one variable twice and then unsets it still gets
        // back the value from before its first change.
        if (saved_.count(name))
            return;
        // qgetenv() gives an empty array both for an unset and for an empty variable, so presence
        // is asked for separately.
        saved_[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
    }
    std::map<std::string, std::optional<QByteArray>> saved_;
};

QString home()
{
    return QDir::homePath();
}

enum class Root
{
    Data,
    Shared,
    Company,
};

// One row of the table: the expected result is the chosen root followed directly by the suffix,
// with no separator added.
struct LocationCase
{
    char const* name;
    // Called anew under each set of roots, so a function that kept its first answer would fail on
    // the next set.
    QString (*location)();
    Root root;
    // Starts with "/" for Data and Company, whose roots end without one, but not for Shared, whose
    // root already ends in "/".
    char const* rest;
};

// Final slashes count, as the strings are compared exactly: "UserAppData/" has one,
// "UserAppData/Backgrounds" has none. A new row must copy what its function really returns.
LocationCase const locationCases[] = {
    {"dataLocation", dataLocation, Root::Data, ""},
    {"appData", appData, Root::Data, ""},
    {"logFolder", logFolder, Root::Data, "/Logs/"},
    {"effectFolder", effectFolder, Root::Data, "/effects/"},
    {"videoEffectFolder", videoEffectFolder, Root::Data, "/effects/Video/"},
    {"groupEffectFolder", groupEffectFolder, Root::Data, "/effects/Video/Groups/"},
    {"effectPackFolder", effectPackFolder, Root::Data, "/effects/Effect Packs/"},
    {"tempEffectFolder", tempEffectFolder, Root::Data, "/effects/Temp/"},
    {"shapePredictorPath", shapePredictorPath, Root::Data, "/effects/shape_predictor.dat"},
    {"backgroundsFolder", backgroundsFolder, Root::Data, "/Backgrounds/"},
    {"lowerThirdStorage", lowerThirdStorage, Root::Data, "/lowers/"},
    {"stampPath", stampPath, Root::Data, "/stamps/"},
    {"commonTemplatesFolder", commonTemplatesFolder, Root::Data, "/Templates/"},
    {"effectThumbnailsCacheFolder", effectThumbnailsCacheFolder, Root::Data, "/cache/effects/"},
    {"galleryThumbnailsCacheFolder", galleryThumbnailsCacheFolder, Root::Data, "/cache/gallery/"},
    {"lowerThirdThumbnailsCacheFolder", lowerThirdThumbnailsCacheFolder, Root::Data, "/cache/lower_thirds/"},
    {"backgroundThumbnailsCacheFolder", backgroundThumbnailsCacheFolder, Root::Data, "/cache/backgrounds/"},
    {"downloadedBackgroundThumbnailsCacheFolder", downloadedBackgroundThumbnailsCacheFolder, Root::Data,
     "/cache/backgrounds/downloaded/"},
    {"openCvCascadesFolder", openCvCascadesFolder, Root::Data, "/cv/"},
    {"gameCaptureLogsFolder", gameCaptureLogsFolder, Root::Data, "/game_capture/"},
    {"messageDatabasePath", messageDatabasePath, Root::Data, "/messages"},
    {"settingsPath", settingsPath, Root::Data, "/Vezmora/settings"},
    {"metricsPath", metricsPath, Root::Data, "/Vezmora/metrics"},
    {"commonAppData", commonAppData, Root::Shared, ""},
    {"autologinCredentialsLocation", autologinCredentialsLocation, Root::Shared, "autologin.bin"},
    {"hiddenFeaturesConfigLocation", hiddenFeaturesConfigLocation, Root::Shared, "hidden-features.cfg"},
    {"commonUserAppData", commonUserAppData, Root::Shared, "UserAppData/"},
    {"commonBackgroundFolder", commonBackgroundFolder, Root::Shared, "UserAppData/Backgrounds"},
    {"commonEffectPackFolder", commonEffectPackFolder, Root::Shared, "UserAppData/Effects/Effect Packs"},
    {"commonStampFolder", commonStampFolder, Root::Shared, "UserAppData/Stamps"},
    {"commonLowerThirdFolder", commonLowerThirdFolder, Root::Shared, "UserAppData/lowers"},
    {"sharedTemplatesFolder", sharedTemplatesFolder, Root::Shared, "UserAppData/Templates"},
    {"autologinSharedTokenLocation", autologinSharedTokenLocation, Root::Company, "/autologin.bin"},
};

// Expected roots for one environment. Only shared carries a final "/"; a slash on either of the
// others would double up with the suffixes.
struct Roots
{
    QString data;
    QString shared;
    QString company;
};

void expectTable(Roots const& roots)
{
    for (LocationCase const& c : locationCases) {
        // With shared = "/s/" the suffix "autologin.bin" gives "/s/autologin.bin"; with data =
        // "/d" the suffix "/Logs/" gives "/d/Logs/".
        QString const root = c.root == Root::Data ? roots.data : c.root == Root::Shared ? roots.shared : roots.company;
        EXPECT_EQ(c.location(), root + c.rest) << c.name;
    }
}

} // namespace

// Overridden roots given in untidy forms: the user's folder is normalised, the shared one only gets its "/".
TEST(StorageLocation, TableUnderOverriddenRoots)
{
    test_support::TempFolder temp;
    QString const base = QString::fromStdString(temp.str());
    // The first two members are inputs, the last two the results. "/./x/../data/" must become
    // "/data", while "/./shared" keeps its dot and "/shared/" gets no second slash. The "%1" and
    // "%2" in the last row would be replaced if a path holding them were used as a QString::arg()
    // pattern.
    struct RootCase
    {
        QString dataHome;
        QString sharedHome;
        QString data;
        QString shared;
    } const rootCases[] = {
        {base + "/data", base + "/shared", base + "/data", base + "/shared/"},
        {base + "/./x/../data/", base + "/shared/", base + "/data", base + "/shared/"},
        {base + "//data//", base + "/./shared", base + "/data", base + "/./shared/"},
        {base + "/100%1 data", base + "/shared %2", base + "/100%1 data", base + "/shared %2/"},
    };
    for (RootCase const& r : rootCases) {
        SCOPED_TRACE(r.dataHome.toStdString() + " | " + r.sharedHome.toStdString());
        // Created inside the loop, so each row starts from the original environment.
        Environment env;
        env.set("VEZMORA_DATA_HOME", r.dataHome);
        env.set("VEZMORA_SHARED_HOME", r.sharedHome);
        // The company root has no override of its own here: it follows XDG_DATA_HOME even while
        // the other two roots are overridden.
        env.set("XDG_DATA_HOME", base + "/xdg");
        expectTable({r.data, r.shared, base + "/xdg/Vezmora"});
    }
    // Computing paths creates none of them.
    EXPECT_TRUE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(StorageLocation, TableUnderTheXdgAndInstallationRoots)
{
    test_support::TempFolder temp;
    QString const base = QString::fromStdString(temp.str());
    Environment env;
    // Both overrides win over the defaults, so values inherited from the calling shell would hide
    // the roots tested here.
    env.unset("VEZMORA_DATA_HOME");
    env.unset("VEZMORA_SHARED_HOME");
    env.set("XDG_DATA_HOME", base + "/share/");

    // The data root holds the name twice and the company root is its parent. The shared root
    // ignores XDG_DATA_HOME and is built from VZ_SHARED_DATA_ROOT, which the test reads from its
    // own environment.
    expectTable({base + "/share/Vezmora/Vezmora", qEnvironmentVariable("VZ_SHARED_DATA_ROOT") + "/Vezmora/Vezmora/",
                 base + "/share/Vezmora"});
    // The settings folder repeats the application name one level below the user's data folder.
    EXPECT_EQ(settingsPath(), base + "/share/Vezmora/Vezmora/Vezmora/settings");
    EXPECT_FALSE(QFileInfo::exists(base + "/share"));
}

TEST(StorageLocation, WithoutXdgDataHomeTheHomeFolderIsUsed)
{
    test_support::TempFolder temp;
    QString const base = QString::fromStdString(temp.str());
    // An empty and a relative XDG_DATA_HOME must both count as not set, so the results are the
    // same for the two.
    for (char const* xdg : {"", "relative/share"}) {
        SCOPED_TRACE(xdg);
        Environment env;
        env.unset("VEZMORA_DATA_HOME");
        env.set("XDG_DATA_HOME", xdg);
        env.set("HOME", base + "/./home/");
        EXPECT_EQ(dataLocation(), base + "/home/.local/share/Vezmora/Vezmora");
        EXPECT_EQ(logFolder(), base + "/home/.local/share/Vezmora/Vezmora/Logs/");
        EXPECT_EQ(autologinSharedTokenLocation(), base + "/home/.local/share/Vezmora/autologin.bin");
    }
}

TEST(StorageLocation, FeatureFileIsWhereTheStorageLocationsSay)
{
    Environment env;
    // One root lacks the final slash and the other has it, so both sides must join the file name
    // in the same way.
    for (char const* shared : {"/tmp/vz-shared-a", "/tmp/vz-shared-b/"}) {
        env.set("VEZMORA_SHARED_HOME", shared);
        EXPECT_EQ(hiddenFeaturesConfigLocation().toStdString(),
                  core::feature::DisabledConfigFactoryFile::filePath(core::feature::createFromDefines()));
    }
    // This removes the variable and does not restore it, so the last comparison covers the default
    // root even if the caller had set an override.
    env.unset("VEZMORA_SHARED_HOME");
    EXPECT_EQ(hiddenFeaturesConfigLocation().toStdString(),
              core::feature::DisabledConfigFactoryFile::filePath(core::feature::createFromDefines()));
}

// Leaves its folders in the home folder, so a repeat in the same home stops at the first
// assertion.
TEST(StorageLocation, ExportFoldersAreCreatedTheDrawingFolderIsNot)
{
    // The run-test wrapper gives a fresh home without any standard folders.
    ASSERT_FALSE(QFileInfo::exists(home() + "/Pictures"));

    struct ExportCase
    {
        char const* name;
        QString (*location)();
        QString expected;
    } const cases[] = {
        {"exportPath", exportPath, home() + "/Documents/Vezmora Projects"},
        {"imagesExportPath", imagesExportPath, home() + "/Pictures/Vezmora"},
        {"moviesExportPath", moviesExportPath, home() + "/Videos/Vezmora"},
        {"pdfExportPath", pdfExportPath, home() + "/Documents/Vezmora"},
        {"pptExportPath", pptExportPath, home() + "/Documents/Vezmora"},
    };
    for (auto const& c : cases) {
        // The call has to come before the folder check, since the call is what creates the folder.
        // The PDF and PPT rows share one folder, so the latter already finds it made.
        EXPECT_EQ(c.location(), c.expected) << c.name;
        EXPECT_TRUE(QFileInfo(c.expected).isDir()) << c.name;
        // A second call finds the folder there and keeps it.
        EXPECT_EQ(c.location(), c.expected) << c.name;
    }

    // The parent folder exists by now through the images row, so only the last level shows that
    // this function creates nothing.
    EXPECT_EQ(drawOverlayPath(), home() + "/Pictures/Vezmora/Draw");
    EXPECT_FALSE(QFileInfo::exists(home() + "/Pictures/Vezmora/Draw"));
}

TEST(StorageLocation, ExportFoldersFollowTheUserDirs)
{
    QDir().mkpath(home() + "/.config");
    {
        // The inner scope closes the stream, so the text is on disk before a path function looks
        // for it.
        std::ofstream dirs((home() + "/.config/user-dirs.dirs").toStdString());
        dirs << "XDG_PICTURES_DIR=\"$HOME/My Pictures\"\n"
                "XDG_VIDEOS_DIR=\"$HOME/Films\"\n"
                "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    }
    Environment env;
    // An inherited XDG_CONFIG_HOME could lead to another user-dirs.dirs than the one just written.
    env.set("XDG_CONFIG_HOME", home() + "/.config");

    EXPECT_EQ(imagesExportPath(), home() + "/My Pictures/Vezmora");
    EXPECT_EQ(moviesExportPath(), home() + "/Films/Vezmora");
    EXPECT_EQ(exportPath(), home() + "/Papers/Vezmora Projects");
    EXPECT_EQ(drawOverlayPath(), home() + "/My Pictures/Vezmora/Draw");
    EXPECT_TRUE(QFileInfo(home() + "/My Pictures/Vezmora").isDir());
    EXPECT_TRUE(QFileInfo(home() + "/Films/Vezmora").isDir());
    EXPECT_TRUE(QFileInfo(home() + "/Papers/Vezmora Projects").isDir());
    // The environment guard does not cover files; left behind, this one would redirect the folders
    // of later tests. Failed EXPECT checks do not leave the test, so this line is still reached.
    QFile::remove(home() + "/.config/user-dirs.dirs");
}

TEST(StorageLocation, AnExportFolderThatCannotBeMadeIsLoggedAndStillReturned)
{
    test_support::TempFolder temp;
    // No folder can be created below a regular file, whatever the user's permissions, which makes
    // the failure dependable.
    std::ofstream(temp.path() / "afile") << "in the way";
    QString const blocked = QString::fromStdString((temp.path() / "afile").string()) + "/Pictures";
    QDir().mkpath(home() + "/.config");
    {
        std::ofstream dirs((home() + "/.config/user-dirs.dirs").toStdString());
        dirs << "XDG_PICTURES_DIR=\"" << blocked.toStdString() << "\"\n";
    }
    Environment env;
    env.set("XDG_CONFIG_HOME", home() + "/.config");

    auto const logs = temp.path() / "logs";
    {
        // The logger lives in its own scope, so it is destroyed before its records are read back.
        P7::Logger logger({{"/P7.Dir", logs.string()}});
        P7::Logger::registerThread("UI");
        EXPECT_EQ(imagesExportPath(), blocked + "/Vezmora");
        P7::Logger::unregisterThread();
    }
    // Done ahead of the ASSERT below, which would return early and leave the file in place.
    QFile::remove(home() + "/.config/user-dirs.dirs");

    auto const records = test_support::readRecords(logs);
    // Must stop the test on failure, since the next lines index the first record. It also requires
    // that the failure is logged just once.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, "WARNING");
    EXPECT_EQ(records[0].module, "app");
    EXPECT_EQ(records[0].text, "Can't create path: " + (blocked + "/Vezmora").toStdString());
}

TEST(StorageLocation, TemporaryFolderAndEmptyLocations)
{
    test_support::TempFolder temp;
    Environment env;
    env.set("TMPDIR", QString::fromStdString(temp.str()));
    EXPECT_EQ(tempLocation(), QString::fromStdString(temp.str()) + "/");
    // Qt's own temporary path comes without a final slash, so this ties the result to Qt's answer
    // plus exactly one "/".
    EXPECT_EQ(tempLocation(), QDir::tempPath() + "/");

    for (auto const location : {roaming, local, allUsers, defaultTemplateNewProjectFilePath, youtubeDllPath})
        EXPECT_TRUE(location().isEmpty());
}
