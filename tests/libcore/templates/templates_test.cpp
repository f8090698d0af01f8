// Template presets on packages that Python's zipfile writes: which files are templates, their order and groups,
// damaged packages left out with a log record, and the manager's one discovery per run on a worker thread.

#include "libcore/misc/storage_location.h"
#include "libcore/templates/templates.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace templates_test {

using core::templates::Template;
using core::templates::TemplatesManager;

// One file for the script to write. The path is taken from the folder given to writePackages and
// may lead through subfolders, as Talk/Studio/Deep.vzbox does.
struct Package
{
    QString relativePath;
    // Empty for a damaged file.
    QString name;
};

// Writes the packages under the folder with the test's Python script.
void writePackages(QString const& folder, std::vector<Package> const& packages)
{
    // The whole list goes to the script as one JSON array on its standard input. Each entry has a
    // full path and either a name or the damaged flag, never both.
    QJsonArray spec;
    for (Package const& package : packages) {
        QJsonObject entry{{"path", QDir(folder).filePath(package.relativePath)}};
        if (package.name.isEmpty())
            entry["damaged"] = true;
        else
            entry["name"] = package.name;
        spec.append(entry);
    }
    QProcess python;
    // The script is found through VZ_SOURCE_DIR, so the variable must be set for these tests.
    // Unset, it reads as an empty string and the path would start at /tests.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("VZ_SOURCE_DIR") + "/tests/libcore/templates/make_templates.py"});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(spec).toJson());
    // This gives the script the end of its input; a reader that waits for the end would otherwise
    // hang until the timeout below.
    python.closeWriteChannel();
    if (!python.waitForFinished(20000))
        python.kill();
    // After a kill this waits for the process to be gone; after a normal finish it returns at
    // once.
    python.waitForFinished();
    // An ASSERT leaves only this function, so the callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // to end the test as well.
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

// Alpha, Beta's two packages and Gamma at the top, one deeper in Talk/Studio, and files that only look like
// templates: the extension in capitals, a further extension, another kind of file.
std::vector<Package> const kTree = {
    {"Gamma.vzbox", "Gamma"},           {"Beta/Two.vzbox", "Two"}, {"Beta/One.vzbox", "One"}, {"Alpha.vzbox", "Alpha"},
    {"Talk/Studio/Deep.vzbox", "Deep"}, {"Upper.VZBOX", "Upper"},  {"Old.vzbox.bak", "Old"},  {"notes.txt", "Notes"},
};

// Takes the temporary folder out of the results, so that they can be compared with fixed text:
// <folder>/Beta/One.vzbox becomes Beta/One.vzbox. The order is kept, because the test checks it
// too.
QStringList relative(QString const& folder, QStringList const& paths)
{
    QStringList result;
    for (QString const& path : paths)
        result.append(QDir(folder).relativeFilePath(path));
    return result;
}

// The kernel's id of the calling thread, as text so that it can be compared with the thread field
// of a log record.
std::string gettidText()
{
    return std::to_string(::syscall(SYS_gettid));
}

TEST(TemplateDiscovery, ListsPackagesByNameWithSubfoldersInPlaceAndSkipsLookAlikes)
{
    test_support::TempFolder temp;
    QString const folder = QString::fromStdString(temp.str()) + "/Templates";
    ASSERT_NO_FATAL_FAILURE(writePackages(folder, kTree));

    QStringList const found = core::templates::discoveryTemplatesInDirectory(folder);
    // Files and folders share one order by name: Beta's packages stand between Alpha and Gamma.
    // The tree lists Gamma first and Two before One, so the order of writing would not pass.
    EXPECT_EQ(relative(folder, found), (QStringList{"Alpha.vzbox", "Beta/One.vzbox", "Beta/Two.vzbox", "Gamma.vzbox",
                                                    "Talk/Studio/Deep.vzbox"}));
    for (QString const& path : found)
        EXPECT_TRUE(QFileInfo(path).isAbsolute()) << path.toStdString();

    // A path naming a package gives that package; a missing folder gives nothing.
    QString const alpha = folder + "/Alpha.vzbox";
    EXPECT_EQ(core::templates::discoveryTemplatesInDirectory(alpha), QStringList{alpha});
    // A path that names a file directly is held to the same extension rule as a folder's entries,
    // capitals included.
    EXPECT_TRUE(core::templates::discoveryTemplatesInDirectory(folder + "/Upper.VZBOX").isEmpty());
    EXPECT_TRUE(core::templates::discoveryTemplatesInDirectory(folder + "/missing").isEmpty());
}

TEST(TemplateDiscovery, ReadsNamesPreviewsAndTheImmediateParentFolderAsGroup)
{
    test_support::TempFolder temp;
    QString const folder = QString::fromStdString(temp.str()) + "/Templates";
    ASSERT_NO_FATAL_FAILURE(writePackages(folder, kTree));

    core::templates::DiscoveryResult const result = core::templates::findAllTemplatesAndParse(folder);
    std::vector<std::pair<QString, QString>> namesAndGroups;
    for (Template const& found : result)
        namesAndGroups.emplace_back(found.name, found.group);
    // The group is the last folder on the way only: Deep lies in Talk/Studio and gets Studio.
    // Packages at the top get the name of the searched folder itself, Templates.
    std::vector<std::pair<QString, QString>> const expected = {
        {"Alpha", "Templates"}, {"One", "Beta"}, {"Two", "Beta"}, {"Gamma", "Templates"}, {"Deep", "Studio"}};
    EXPECT_EQ(namesAndGroups, expected);
    // Ends the test before result[4] is read from a shorter list.
    ASSERT_EQ(result.size(), 5u);
    EXPECT_EQ(result[4].path, folder + "/Talk/Studio/Deep.vzbox");
    for (Template const& found : result) {
        EXPECT_EQ(found.preview.size(), QSize(8, 6)) << found.name.toStdString();
        EXPECT_EQ(found.preview.pixelColor(3, 3), QColor(200, 40, 10)) << found.name.toStdString();
    }
}

TEST(TemplateDiscovery, LeavesADamagedPackageOutAndLogsItsPath)
{
    test_support::TempFolder temp;
    QString const folder = QString::fromStdString(temp.str()) + "/Templates";
    ASSERT_NO_FATAL_FAILURE(
        writePackages(folder, {{"A.vzbox", "First"}, {"B.vzbox", QString()}, {"C/D.vzbox", "Second"}}));

    // The result is declared outside the lambda because discovery has to run inside it for its log
    // records to be collected, while the list is checked afterwards.
    core::templates::DiscoveryResult result;
    auto const records =
        test_support::recordsLoggedBy([&] { result = core::templates::findAllTemplatesAndParse(folder); });
    // The damaged B stands between two good packages, so finding both shows that one failure does
    // not end the discovery.
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].name, "First");
    EXPECT_EQ(result[1].name, "Second");

    std::string const wanted = "Failed to obtain information from preset: " + (folder + "/B.vzbox").toStdString();
    // The record is searched for by its full text, path included, so other records logged during
    // the discovery do not matter.
    auto const logged = std::find_if(records.begin(), records.end(),
                                     [&](test_support::LogRecord const& record) { return record.text == wanted; });
    ASSERT_NE(logged, records.end()) << "no record \"" << wanted << "\"";
    EXPECT_EQ(logged->module, "data");
    EXPECT_EQ(logged->level, "ERROR");
}

// The manager is given no folder, so these tests put their packages in Templates under
// dataLocation(). The folder is removed before each test, in case an earlier run left one, and
// again after it. SetUp does not create it, which is the very case that the missing folder test
// needs.
class TemplatesManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = core::misc::dataLocation() + "/Templates";
        QDir(m_folder).removeRecursively();
    }
    void TearDown() override { QDir(m_folder).removeRecursively(); }

    QString m_folder;
};

TEST_F(TemplatesManagerTest, DiscoversOnceOnAWorkerAndAnnouncesEachStateOnce)
{
    ASSERT_NO_FATAL_FAILURE(writePackages(m_folder, {{"Alpha.vzbox", "Alpha"}, {"Broken.vzbox", QString()}}));
    std::string const uiThread = gettidText();

    TemplatesManager manager;
    EXPECT_EQ(manager.state(), TemplatesManager::NotStarted);
    // The spy has to be there before start(), because the change to Discovering is emitted inside
    // that call.
    QSignalSpy changes(&manager, &TemplatesManager::stateChanged);
    std::vector<test_support::LogRecord> records;
    // The capture covers the wait as well as the start: the damaged package is read on the worker
    // while events run here, so its record may come at any time until the state is Ready.
    records = test_support::recordsLoggedBy([&] {
        manager.start();
        EXPECT_EQ(manager.state(), TemplatesManager::Discovering);
        EXPECT_EQ(changes.count(), 1);
        // The list arrives through the event loop only, so it is empty until then.
        EXPECT_TRUE(manager.templates().empty());
        // A second start while the discovery runs starts nothing and says nothing.
        manager.start();
        EXPECT_EQ(changes.count(), 1);
        EXPECT_TRUE(
            test_support::eventuallyRunningEvents([&] { return manager.state() == TemplatesManager::Ready; }, 20000));
    });
    // One change to Discovering and one to Ready; the second start added none.
    EXPECT_EQ(changes.count(), 2);
    ASSERT_EQ(manager.templates().size(), 1u);
    EXPECT_EQ(manager.templates()[0].name, "Alpha");
    EXPECT_EQ(manager.templates()[0].group, "Templates");

    // The damaged package was read, and logged, on another thread than this one.
    auto const logged = std::find_if(records.begin(), records.end(), [](test_support::LogRecord const& record) {
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for a prefix. The path that follows is not compared.
        return record.text.rfind("Failed to obtain information from preset: ", 0) == 0;
    });
    ASSERT_NE(logged, records.end());
    EXPECT_NE(logged->thread, uiThread);

    // Packages added later are not seen, and a start after the discovery does nothing.
    ASSERT_NO_FATAL_FAILURE(writePackages(m_folder, {{"Later.vzbox", "Later"}}));
    manager.start();
    // Gives a change that the extra start might have queued the chance to arrive before the counts
    // are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(manager.state(), TemplatesManager::Ready);
    EXPECT_EQ(manager.templates().size(), 1u);
}

TEST_F(TemplatesManagerTest, AMissingFolderEndsReadyWithNoTemplates)
{
    TemplatesManager manager;
    QSignalSpy changes(&manager, &TemplatesManager::stateChanged);
    manager.start();
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return manager.state() == TemplatesManager::Ready; }));
    // The same two changes as with packages present: a missing folder is an empty result and not a
    // state of its own.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(manager.templates().empty());
}

} // namespace templates_test
