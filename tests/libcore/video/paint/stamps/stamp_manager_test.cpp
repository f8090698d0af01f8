/*
 * Checks how StampManager loads stamps from single SVG files and from ZIP packages named .mbr,
 * copies them into the stamp folder and lists that folder. The tests build their input in a
 * temporary folder, plain files through writeBytes and packages through writePackage, and then
 * look at the StampSettings that come back. The stamp folder is shared by all tests through the
 * one manager instance, so the fixture empties it before and after each test. The later tests feed
 * broken and oversized packages and expect the listing to go on past them, within a bound on
 * memory.
 */
#include "libcore/video/paint/stamp_manager.h"

#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/peak_memory.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

VZ_USE_TEST_MAIN(core_application);

using core::video::StampManager;
using core::video::paint::StampSettings;

namespace stamp_manager_test {

QByteArray const starSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><path d="M5 0L10 10H0z"/></svg>)";

// Missing parent folders are made first, since QFile does not create them. The assertions leave
// only this helper, so after a failed write the calling test still runs on.
void writeBytes(QString const& path, QByteArray const& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Writes a ZIP archive with python3's zipfile; entries are (name, content) in archive order, a name ending in "/"
// being a folder entry.
void writePackage(QString const& path, std::vector<std::pair<std::string, std::string>> const& entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // With -c, sys.argv[0] is "-c" itself, so the target path is argument 1 and the pairs start at
    // 2. Two entries fill arguments 2 to 5, and the loop visits 2 and 4. Names and contents travel
    // as command-line arguments and so cannot hold a zero byte.
    std::vector<std::string> arguments{"python3", "-c",
                                       "import sys, zipfile\n"
                                       "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                       "    for i in range(2, len(sys.argv), 2):\n"
                                       "        z.writestr(sys.argv[i], sys.argv[i + 1])\n",
                                       path.toStdString()};
    for (auto const& [name, content] : entries) {
        arguments.push_back(name);
        arguments.push_back(content);
    }
    auto const result = test_support::runCommand(arguments);
    ASSERT_EQ(result.status, 0) << result.output;
}

// The size sits inside Options while the scatter is a direct child of Stamp, so a reader has to
// find ranges at both depths. The texts are inserted without escaping, so markup in an argument
// becomes part of the document.
std::string settingsXml(std::string const& size, std::string const& scatter, std::string const& version = "2")
{
    return "<?xml version=\"1.0\"?><Stamp version=\"" + version + "\"><Options><SizeRange>" + size +
           "</SizeRange></Options><ScatterRange>" + scatter + "</ScatterRange></Stamp>";
}

// The order is part of the fixture: icons are numbered as they stand in the archive. The preview
// is recognised only in a package whose name begins with "Hearts", because its folder has to match
// that name.
std::vector<std::pair<std::string, std::string>> heartsEntries()
{
    return {{"Hearts/", ""},
            {"Hearts/preview.svg", "<svg id='preview'/>"},
            {"Hearts/1.svg", "<svg id='one'/>"},
            {"Hearts/2.svg", "<svg id='two'/>"},
            {"Hearts/settings.xml", settingsXml("1.5", "0.02")}};
}

// The path ends in a separator, which the tests rely on when they append a file name directly, as
// in folder + "A.svg".
QString stampFolder()
{
    return QDir::fromNativeSeparators(core::misc::stampPath());
}

// Each test starts from a data folder without stamps.
class StampLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        core::misc::removeFileOrDirectory(stampFolder());
        ASSERT_FALSE(QFileInfo::exists(stampFolder()));
    }
    void TearDown() override { core::misc::removeFileOrDirectory(stampFolder()); }

    // Input is prepared here, outside the stamp folder, so a listing sees only what a test copied
    // or wrote there on purpose.
    test_support::TempFolder source;
    QString sourcePath(char const* name) const { return QString::fromStdString(source.str()) + "/" + name; }
};

TEST_F(StampLibrary, SvgFileIsItsOnlyIconAndItsPreview)
{
    QString const path = sourcePath("Stars.svg");
    writeBytes(path, starSvg);

    StampSettings const stamp = StampManager::instance().stamp(path);
    ASSERT_EQ(stamp.iconsCount(), 1);
    EXPECT_EQ(stamp.icon(0), starSvg);
    EXPECT_EQ(stamp.previewIcon(), starSvg);
    // An index past the end or below zero gives empty bytes instead of failing.
    EXPECT_TRUE(stamp.icon(1).isEmpty());
    EXPECT_TRUE(stamp.icon(-1).isEmpty());
    EXPECT_EQ(stamp.sizeRange(), 0.0);
    EXPECT_EQ(stamp.scatterRange(), 0.0);
    EXPECT_TRUE(stamp.version().isEmpty());
    EXPECT_TRUE(stamp.isValid());

    // Bytes that are no XML are no picture the guard lets through: the file does not load.
    QByteArray const garbage("\x00\xff not a picture", 17);
    // The explicit length given to the garbage bytes matters: measured as a C string, they would
    // end at their leading zero byte and leave an empty file.
    writeBytes(path, garbage);
    StampSettings other;
    EXPECT_FALSE(StampManager::loadStamp(path, other));
    EXPECT_FALSE(other.isValid());
}

TEST_F(StampLibrary, OtherSuffixesAndUnreadableFilesAreNoStamps)
{
    // The content is a good SVG in each of these files, so only the name can be the ground for
    // refusal. Suffixes are matched by case: "Stars.SVG" is no stamp although "Stars.svg" is.
    for (char const* name : {"Stars.SVG", "Stars.png", "Stars.MBR", "Stars"})
        writeBytes(sourcePath(name), starSvg);
    // A folder may carry the right suffix too, and must not be taken for a file.
    QDir().mkpath(sourcePath("Folder.svg"));

    for (QString const& path :
         {sourcePath("Stars.SVG"), sourcePath("Stars.png"), sourcePath("Stars.MBR"), sourcePath("Stars"),
          sourcePath("Missing.svg"), sourcePath("Folder.svg"), QStringLiteral("/dev/zero.svg")}) {
        StampSettings settings;
        // The settings are filled beforehand to show that a refused path leaves the caller's
        // object as it was, with its one icon and its version.
        settings.setVersion("kept");
        settings.addIcon("kept");
        EXPECT_FALSE(StampManager::loadStamp(path, settings)) << path.toStdString();
        EXPECT_EQ(settings.iconsCount(), 1) << path.toStdString();
        EXPECT_EQ(settings.version(), "kept");
    }

    // A device that never ends is not read, whatever it is called.
    QString const link = sourcePath("zero.svg");
    ASSERT_TRUE(QFile::link("/dev/zero", link));
    StampSettings settings;
    EXPECT_FALSE(StampManager::loadStamp(link, settings));

    // The spy has to be in place before the copies are tried, or a signal sent for a refused file
    // would go unseen.
    QSignalSpy added(&StampManager::instance(), &StampManager::stampAdd);
    EXPECT_FALSE(StampManager::instance().copyStamp(sourcePath("Stars.SVG")));
    EXPECT_FALSE(StampManager::instance().copyStamp(sourcePath("Missing.svg")));
    EXPECT_FALSE(StampManager::instance().copyStamp(sourcePath("Folder.svg")));
    EXPECT_TRUE(added.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(stampFolder())) << "a refused copy makes no folder";
}

TEST_F(StampLibrary, PackageGivesIconsPreviewRangesAndVersion)
{
    QString const path = sourcePath("Hearts.mbr");
    writePackage(path, heartsEntries());

    StampSettings stamp;
    ASSERT_TRUE(StampManager::loadStamp(path, stamp));
    // Five entries give two icons: the folder entry, the preview and the settings document are not
    // counted.
    ASSERT_EQ(stamp.iconsCount(), 2);
    EXPECT_EQ(stamp.icon(0), "<svg id='one'/>");
    EXPECT_EQ(stamp.icon(1), "<svg id='two'/>");
    EXPECT_EQ(stamp.previewIcon(), "<svg id='preview'/>");
    EXPECT_DOUBLE_EQ(stamp.sizeRange(), 1.5);
    EXPECT_DOUBLE_EQ(stamp.scatterRange(), 0.02);
    EXPECT_EQ(stamp.version(), "2");
    EXPECT_TRUE(stamp.previewIconPath().isEmpty());

    // The preview is named after the package's name up to its first dot, and empty entries are no icons.
    QString const dotted = sourcePath("Hearts.big.mbr");
    auto entries = heartsEntries();
    entries.push_back({"Hearts/empty.svg", ""});
    writePackage(dotted, entries);
    StampSettings fromDotted;
    ASSERT_TRUE(StampManager::loadStamp(dotted, fromDotted));
    EXPECT_EQ(fromDotted.iconsCount(), 2);
    EXPECT_EQ(fromDotted.previewIcon(), "<svg id='preview'/>");
}

// What the settings document of a package holds, and what comes of it.
struct SettingsCase
{
    char const* name;
    std::string document;
    // The expected result of loadStamp. The two ranges below are checked whether it is true or
    // false.
    bool loads;
    double size;
    double scatter;
};

TEST_F(StampLibrary, SettingsDocumentsAreReadTolerantlyAndBounded)
{
    double const maxSize = core::video::paint::maxStampSizeRange;
    double const maxScatter = core::video::paint::maxStampScatterRange;
    // Finite values beyond a bound are cut to it, so 1e300 becomes the maximum, and -5 stays a
    // size of -5 but becomes -maxScatter as a scatter. Values that are not finite, or no number at
    // all, give 0 and not the bound. White space around a number is ignored. Element names are
    // matched by case, so the lower-case document loads with both ranges left at 0. Only a
    // document that is not well formed, or a range holding a child element, makes the load fail.
    SettingsCase const cases[] = {
        {"plain", settingsXml("1.5", "0.02"), true, 1.5, 0.02},
        {"huge", settingsXml("1e300", "1e300"), true, maxSize, maxScatter},
        {"negative", settingsXml("-5", "-5"), true, -5.0, -maxScatter},
        {"nan", settingsXml("NaN", "nan"), true, 0.0, 0.0},
        {"infinite", settingsXml("inf", "-inf"), true, 0.0, 0.0},
        {"text", settingsXml("large", ""), true, 0.0, 0.0},
        {"spaces", settingsXml(" 2 ", "\n0.5\n"), true, 2.0, 0.5},
        {"other case", "<stamp><sizerange>3</sizerange><SCATTERRANGE>1</SCATTERRANGE></stamp>", true, 0.0, 0.0},
        {"malformed", "<Stamp version='2'><SizeRange>1.5</Stamp>", false, 0.0, 0.0},
        {"child element", "<Stamp><SizeRange><b>1</b></SizeRange></Stamp>", false, 0.0, 0.0},
        {"no xml", "not xml at all", false, 0.0, 0.0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const path = sourcePath("Case.mbr");
        writePackage(path, {{"Case/1.svg", "<svg/>"}, {"Case/settings.xml", c.document}, {"Case/2.svg", "<svg/>"}});
        StampSettings stamp;
        // The malformed document gives a size of 1.5 before it breaks, yet the size must still be
        // 0.0 after the failed load.
        EXPECT_EQ(StampManager::loadStamp(path, stamp), c.loads);
        EXPECT_DOUBLE_EQ(stamp.sizeRange(), c.size);
        EXPECT_DOUBLE_EQ(stamp.scatterRange(), c.scatter);
        // A broken document stops the load where it stood: the icon before it stays, the one after is not read.
        EXPECT_EQ(stamp.iconsCount(), c.loads ? 2 : 1);
    }

    // Ranges set by anyone else are held to the same bounds.
    StampSettings settings;
    // The setters apply the same rules as the reader: NaN becomes 0 and a huge negative scatter
    // becomes the negative bound.
    settings.setSizeRange(std::nan(""));
    settings.setScatterRange(-1e300);
    EXPECT_EQ(settings.sizeRange(), 0.0);
    EXPECT_EQ(settings.scatterRange(), -maxScatter);
}

// A package's pictures are kept in their guarded form: one the guard refuses is left out, and a reference to a file
// is taken out of the preview as of any picture.
TEST_F(StampLibrary, PackagePicturesAreKeptOnlyInTheirGuardedForm)
{
    QString const path = sourcePath("Mixed.mbr");
    // Well-formed XML that declares an entity of its own. The guard refuses the whole picture and
    // does not merely drop the declaration.
    std::string const entities = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaa'>]><svg>&a;</svg>";
    std::string const namesAFile = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                   "<image width='9' height='9' xlink:href='/etc/hostname'/></svg>";
    // The first icon is refused, so the numbering closes up: 2.svg becomes icon 0 and 3.svg
    // becomes icon 1.
    writePackage(path, {{"Mixed/preview.svg", namesAFile},
                        {"Mixed/1.svg", entities},
                        {"Mixed/2.svg", "<svg id='kept'/>"},
                        {"Mixed/3.svg", namesAFile}});
    StampSettings stamp;
    ASSERT_TRUE(StampManager::loadStamp(path, stamp));
    ASSERT_EQ(stamp.iconsCount(), 2);
    EXPECT_EQ(stamp.icon(0), "<svg id='kept'/>");
    EXPECT_FALSE(stamp.icon(1).contains("/etc/hostname"));
    // Only the reference goes; the image element that held it stays in the picture.
    EXPECT_TRUE(stamp.icon(1).contains("<image"));
    EXPECT_FALSE(stamp.previewIcon().contains("/etc/hostname"));

    // A plain stamp whose picture is refused does not load.
    QString const plain = sourcePath("Entities.svg");
    writeBytes(plain, QByteArray::fromStdString(entities));
    StampSettings refused;
    EXPECT_FALSE(StampManager::loadStamp(plain, refused));
    EXPECT_FALSE(refused.isValid());
}

TEST_F(StampLibrary, PackageWithOnlySettingsLoadsButIsNotValid)
{
    QString const path = sourcePath("Bare.mbr");
    writePackage(path, {{"Bare/settings.xml", settingsXml("1", "0.1", "3")}});
    StampSettings stamp;
    // Loading and validity are separate answers: the package is read and its version is kept, but
    // with neither icon nor preview it is no usable stamp. Callers that need a picture have to ask
    // isValid as well.
    ASSERT_TRUE(StampManager::loadStamp(path, stamp));
    EXPECT_FALSE(stamp.isValid());
    EXPECT_TRUE(stamp.previewIcon().isEmpty());
    EXPECT_EQ(stamp.version(), "3");
}

TEST_F(StampLibrary, CopiesKeepTheirNamesUntilTakenAndAreListed)
{
    StampManager& manager = StampManager::instance();
    QSignalSpy added(&manager, &StampManager::stampAdd);
    EXPECT_TRUE(manager.allStampSettings().isEmpty()) << "no folder: no stamps";

    writePackage(sourcePath("Hearts.mbr"), heartsEntries());
    writeBytes(sourcePath("My.Stamp.svg"), starSvg);
    // Copying the same file twice is no error. The second copy gets "_1" before its suffix, while
    // the inner dot of My.Stamp.svg is left alone.
    ASSERT_TRUE(manager.copyStamp(sourcePath("Hearts.mbr")));
    ASSERT_TRUE(manager.copyStamp(sourcePath("Hearts.mbr")));
    ASSERT_TRUE(manager.copyStamp(sourcePath("My.Stamp.svg")));

    // absolutePath drops the trailing separator, so the expected names below add their own.
    QString const folder = QDir(stampFolder()).absolutePath();
    ASSERT_EQ(added.size(), 3);
    EXPECT_EQ(added.at(0).at(0).toString(), folder + "/Hearts.mbr");
    EXPECT_EQ(added.at(1).at(0).toString(), folder + "/Hearts_1.mbr");
    EXPECT_EQ(added.at(2).at(0).toString(), folder + "/My.Stamp.svg");
    EXPECT_EQ(test_support::fileBytes((folder + "/Hearts_1.mbr").toStdString()),
              test_support::fileBytes(sourcePath("Hearts.mbr").toStdString()));

    // The second copy's preview no longer matches its name: it is one more icon.
    StampSettings const copy = manager.stamp(folder + "/Hearts_1.mbr");
    // The entries still lie under "Hearts/" while the package is now called Hearts_1. All three
    // pictures therefore count as icons in archive order, with preview.svg first.
    EXPECT_EQ(copy.iconsCount(), 3);
    EXPECT_EQ(copy.icon(0), "<svg id='preview'/>");

    // Sorted by name: Hearts.mbr, Hearts_1.mbr, My.Stamp.svg.
    auto const stamps = manager.allStampSettings();
    ASSERT_EQ(stamps.size(), 3);
    EXPECT_EQ(stamps[0].iconsCount(), 2);
    EXPECT_EQ(stamps[1].iconsCount(), 3);
    EXPECT_EQ(stamps[2].icon(0), starSvg);
}

TEST_F(StampLibrary, ListingLeavesOutWhatFailsAndGoesOn)
{
    QString const folder = stampFolder();
    writeBytes(folder + "A.svg", starSvg);
    // These bytes begin like a PNG file, so the .mbr suffix alone must not be enough to make a
    // package.
    writeBytes(folder + "B.mbr", QByteArray("\x89PNG\r\n\x1a\n not an archive", 23));
    writeBytes(folder + "C.mbr", "plain text");
    // The good icon comes before the broken settings, so the load has already gathered one icon
    // when it fails. The listing must still leave the stamp out.
    writePackage(folder + "D.mbr", {{"D/1.svg", "<svg/>"}, {"D/settings.xml", "<Stamp><SizeRange>"}});
    writePackage(folder + "E.mbr", {{"E/settings.xml", settingsXml("1", "1")}});
    writeBytes(folder + "F.png", starSvg);
    writeBytes(folder + "G.SVG", starSvg);
    writeBytes(folder + ".hidden.svg", starSvg);
    writePackage(folder + "sub/H.mbr", heartsEntries());
    writeBytes(folder + "sub/I.svg", "<svg id='deep'/>");
    writeBytes(folder + "Z.svg", "<svg id='last'/>");

    auto const stamps = StampManager::instance().allStampSettings();
    ASSERT_EQ(stamps.size(), 5);
    EXPECT_EQ(stamps[0].icon(0), starSvg);
    EXPECT_FALSE(stamps[1].isValid()) << "E.mbr loads without icons";
    EXPECT_EQ(stamps[2].icon(0), "<svg id='last'/>");
    EXPECT_EQ(stamps[3].iconsCount(), 3) << "sub/H.mbr: its preview would be sub/H/preview.svg";
    EXPECT_EQ(stamps[4].icon(0), "<svg id='deep'/>");
}

TEST_F(StampLibrary, HostileArchivesAreRefusedWithinBoundedMemory)
{
    test_support::TempFolder archives;
    QString const archiveFolder = QString::fromStdString(archives.str());
    test_support::makeHostileArchives(archiveFolder);

    // Archives that would inflate beyond what a stamp may, or whose directory cannot be trusted.
    QStringList const refused{"bomb",           "many-small", "near-ratio",     "large-declared",
                              "large-total",    "overlap",    "zip64-too-many", "zip64-hidden",
                              "zip64-disagree", "zip64-huge", "hidden-record"};
    QString const folder = stampFolder();
    // QFile::copy does not create folders, and SetUp has removed this one.
    QDir().mkpath(folder);
    // All generated archives go into the folder, not just those in the refused list. Any that do
    // load are held to the size limit further down.
    for (QString const& name : QDir(archiveFolder).entryList({"*.zip"}, QDir::Files)) {
        QString const target = folder + QFileInfo(name).completeBaseName() + ".mbr";
        ASSERT_TRUE(QFile::copy(archiveFolder + "/" + name, target));
    }
    // The name is chosen to sort behind the archives, so finding this stamp last shows that the
    // listing reached the end.
    writeBytes(folder + "zzz.svg", starSvg);

    // The peak is reset only after the archives are made, so the cost of making them is not
    // counted.
    test_support::resetPeakResident();
    long long const before = test_support::peakResidentKiB();
    for (QString const& name : refused) {
        StampSettings settings;
        EXPECT_FALSE(StampManager::loadStamp(folder + name + ".mbr", settings)) << name.toStdString();
    }
    auto const stamps = StampManager::instance().allStampSettings();
    long long const after = test_support::peakResidentKiB();

    ASSERT_FALSE(stamps.isEmpty());
    EXPECT_EQ(stamps.last().icon(0), starSvg) << "the listing goes on past the hostile packages";
    for (auto const& stamp : stamps) {
        // The limit applies to a stamp as a whole, so preview and icons are added up before the
        // comparison.
        qint64 bytes = stamp.previewIcon().size();
        for (int i = 0; i < stamp.iconsCount(); ++i)
            bytes += stamp.icon(i).size();
        EXPECT_LE(bytes, StampManager::maxStampInflated);
    }
    // A reading of zero or less is taken as no measurement and skips the check. Both values are in
    // KiB, so 400 * 1024 allows a growth of 400 MiB.
    if (before > 0 && after > 0) {
        // The stamps of a listing are held together; none may come near the bombs' hundreds of megabytes.
        EXPECT_LT(after - before, 400 * 1024) << "peak grew by " << (after - before) << " KiB";
    }
}

} // namespace stamp_manager_test
