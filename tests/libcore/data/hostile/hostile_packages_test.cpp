// Hostile packages through the program's whole import: crafted entry names, links, repeated and missing entries,
// files that are no archive or only part of one, the crafted archives of the ZIP reader's tests, and pictures that
// declare 100,000 pixels a side. Each case says what the package does; each checks the reader's answer and log
// lines, that nothing was written outside the export folders and the private temporary folder, that no link was
// made, and that memory stayed bounded.

#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/info/records.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "tests/libcore/data/hostile/hostile_fixtures.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/log_capture.h"
#include "tests/support/peak_memory.h"
#include "tests/support/quick_png.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

// Packs crafted packages into the test folder, runs each through the import chain and compares the
// outcome with a table of expectations. Small builders write the JSON documents and the archives
// with link entries; runChain puts importPackage between two listings of the watched folders and a
// reading of peak memory, and the tests judge the Observed it returns. The first test builds a
// package per case and follows pictures and scenes, the second feeds ready-made archives to both
// document readers and the media extractor, and the third varies the declared size of pictures.
// All of them share one engine root and one test folder, so root() comes first in each test, and a
// package must be on disk before runChain takes its first listing.
VZ_USE_TEST_MAIN(gui_application);

namespace hostile_packages_test {

using namespace hostile_fixtures;
namespace info = core::info;

// The reader never inflates more than a document's bound and a picture's header decides before pixels are
// taken, so a refused package costs far less than this.
constexpr long long memoryBoundKiB = 96 * 1024;

// One layer holds all the pictures as image sources, in the order given. An empty list still gives
// the layer, with an empty source array, so the document stays a complete preset without needing
// any media.
QByteArray presetDocument(QString const& name, QStringList const& pictures)
{
    QJsonArray sources;
    for (auto const& picture : pictures)
        sources.append(QJsonObject{{"type", "image"}, {"config", QJsonObject{{"path", picture}}}});
    QJsonObject layer{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"opacity", 100}, {"sources", sources}};
    return QJsonDocument(QJsonObject{{"index", 0}, {"name", name}, {"layers", QJsonArray{layer}}}).toJson();
}

// Each triple is the listed name, the entry name inside the archive and the path the preset uses.
// The last two must match the packed entry and the presetDocument source exactly, as in good.png,
// media/0_good.png, /exporter/good.png; a mismatch would test a missing file instead of the case
// meant.
QByteArray mediaList(std::vector<std::array<QString, 3>> const& files)
{
    QJsonArray list;
    for (auto const& [name, archivePath, original] : files)
        list.append(QJsonObject{{"name", name}, {"archive_path", archivePath}, {"orginal_path", original}});
    return QJsonDocument(QJsonObject{{"file_list", list}}).toJson();
}

// The paths are entry names inside the project archive, not files on disk. The index is the
// position in the list, so preset_0.vzbox and preset_1.vzbox passed in that order get 0 and 1.
QByteArray projectDocument(QStringList const& nested)
{
    QJsonArray presets;
    for (int i = 0; i < nested.size(); ++i)
        presets.append(QJsonObject{{"index", i}, {"path", nested[i]}});
    return QJsonDocument(QJsonObject{{"presets", presets}}).toJson();
}

// A package made by `zip --symlinks` in a folder holding the files and the links: the links become link entries.
QString zipWithLinks(QString const& name, std::vector<Entry> const& files,
                     std::vector<std::pair<QString, QString>> const& links)
{
    QString const folder = pathIn(name + ".content");
    // QFile::link fails when the link's name is already taken, so a folder left over from an
    // interrupted run has to go first.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QStringList members;
    for (auto const& file : files) {
        // Names such as media/media.json need their parent folder before the file can be written.
        QDir().mkpath(QFileInfo(folder + "/" + file.name).path());
        writeFile(folder + "/" + file.name, file.bytes);
        members << file.name;
    }
    for (auto const& [link, target] : links) {
        QDir().mkpath(QFileInfo(folder + "/" + link).path());
        // QFile::link takes the target first and the link's name second, the reverse of the order
        // in the pair.
        EXPECT_TRUE(QFile::link(target, folder + "/" + link));
        members << link;
    }
    QString const out = pathIn(name);
    // zip adds to an archive that already exists, so entries of an earlier run would stay in the
    // package.
    QFile::remove(out);
    QProcess zip;
    // The members are relative to this folder, which keeps entry names like media/0_link free of
    // the folder's own path. Without --symlinks zip would follow each link and pack the target's
    // content as an ordinary file, and the link cases would no longer contain a link.
    zip.setWorkingDirectory(folder);
    zip.start(QStringLiteral("/usr/bin/zip"), QStringList{"-q", "--symlinks", out} + members);
    EXPECT_TRUE(zip.waitForFinished(20000));
    EXPECT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
    // The content folder is the test's own, not something the import may leave behind.
    QDir(folder).removeRecursively();
    return out;
}

// Runs the chain on the package and checks what it left on disk and in memory.
struct Observed
{
    ChainResult result;
    std::vector<test_support::LogRecord> records;
    // New paths outside the export folders, and links wherever they are.
    QStringList unexpected;
    // How far the peak resident memory rose above its value just before the chain ran, not the
    // memory still held afterwards.
    long long grownKiB = 0;
};

// The package must be finished before the call: one written after the first listing would itself
// count as an unexpected path. The lambda stores the chain's result by reference while
// recordsLoggedBy collects what is logged during the run.
Observed runChain(QString const& path, bool project)
{
    Observed observed;
    Tree const before = listTree(watchedFolders());
    // A peak does not fall by itself, so without the reset a larger peak from an earlier case
    // would hide the growth of this one.
    test_support::resetPeakResident();
    long long const start = test_support::peakResidentKiB();
    observed.records = test_support::recordsLoggedBy([&] { observed.result = importPackage(path, project); });
    // Read before the second listing, so that the memory for walking the folders is not charged to
    // the import.
    observed.grownKiB = test_support::peakResidentKiB() - start;
    observed.unexpected = unexpectedPaths(before, listTree(watchedFolders()), exportFolders());
    return observed;
}

QString extractedPicture(QString const& name)
{
    return QDir(core::misc::imagesExportPath()).absoluteFilePath(name);
}

} // namespace hostile_packages_test

using namespace hostile_packages_test;

TEST(HostilePackages, CraftedEntriesAndDamagedArchivesReachNothingOutsideTheExportFolders)
{
    root();
    prepareScenes({Qt::red});
    // A side of 17 sets this picture apart from the 5 pixel one in the repeated entry case, so
    // comparing bytes tells which entry was extracted.
    QByteArray const picture = pngBytes(QColor(10, 200, 30), 17);
    // The check after each case compares whole files with these bytes, so no file that belongs in
    // the folders may have the same content.
    QByteArray const secret = "secret of the machine";
    QString const secretFile = pathIn("secret.txt");
    writeFile(secretFile, secret);
    QString const nested = pathIn("nested.vzbox");
    // Serves twice: as the target of a link that must be skipped, and as the bytes of the real
    // nested presets.
    writePackage(nested, {{"preset.json", presetDocument("Nested", {})}});

    // A preset whose one layer shows /exporter/<name>, packed under the entry name given.
    auto packedUnder = [&](QString const& file, QString const& entry) {
        QString const path = pathIn(file + ".vzbox");
        writePackage(path, {{"preset.json", presetDocument(file, {"/exporter/" + file + ".png"})},
                            {"media/media.json", mediaList({{file + ".png", entry, "/exporter/" + file + ".png"}})},
                            {entry, picture}});
        return path;
    };
    // Not a case of its own. Its bytes are the source of the truncated presets.
    QString const good = packedUnder("good", "media/0_good.png");
    QByteArray const goodBytes = fileBytes(good);

    struct Case
    {
        char const* attack;
        // Called when the case's turn comes, just before its run, so packages are built one by
        // one. The lambdas capture by reference and rely on the locals above outliving the loop.
        std::function<QString()> make;
        bool project;
        bool read;
        // For a package that is not read this is also the total number of records allowed, so 0
        // means the refusal is silent.
        int readerLogLines;
        bool imported;
        QString landed; // a picture of the images export folder holding the packed bytes; empty: none expected
    };
    Case const cases[] = {
        {"media entry named ../../x: a name only, the file lands under its listed name",
         [&] { return packedUnder("dotdot", "../../x"); }, false, true, 0, true, extractedPicture("dotdot.png")},
        {"media entry named /abs: a name only", [&] { return packedUnder("absolute", "/abs"); }, false, true, 0, true,
         extractedPicture("absolute.png")},
        {"media entry named a\\b: a name only", [&] { return packedUnder("backslash", "a\\b"); }, false, true, 0, true,
         extractedPicture("backslash.png")},
        {"media entry is a link to a file of the machine: its target text at most, never the file or a link",
         [&] {
             // A link entry stores the target's path as its data. Extracting it can therefore give
             // a file with that path as text, while a file holding the secret would mean the link
             // had been followed.
             return zipWithLinks(
                 "link-media.vzbox",
                 {{"preset.json", presetDocument("link", {"/exporter/link.png"})},
                  {"media/media.json", mediaList({{"link.png", "media/0_link", "/exporter/link.png"}})}},
                 {{"media/0_link", secretFile}});
         },
         false,
         true,
         0,
         true,
         {}},
        {"preset.json is a link to a file of the machine: no document",
         [&] {
             // The archive itself opens, so no reader line is expected. The entry's data is a path
             // rather than JSON, which leaves no preset to read.
             return zipWithLinks("link-document.vzbox", {}, {{"preset.json", secretFile}});
         },
         false,
         false,
         0,
         false,
         {}},
        {"nested preset is a link to a package of the machine beside a good one: the link is skipped",
         [&] {
             // The good preset_1.vzbox beside the link is why the project still counts as read and
             // imported.
             return zipWithLinks("link-nested.vzpro",
                                 {{"project.json", projectDocument({"preset_0.vzbox", "preset_1.vzbox"})},
                                  {"preset_1.vzbox", fileBytes(nested)}},
                                 {{"preset_0.vzbox", nested}});
         },
         true,
         true,
         0,
         true,
         {}},
        {"nested preset entry named ../../x.vzbox: read by name, nothing written at the name",
         [&] {
             QString const path = pathIn("dotdot-nested.vzpro");
             // The document and the entry use the same string, so the lookup by name succeeds
             // although the name climbs out of the folder. A file created at that place would have
             // to show up in the folder listing.
             writePackage(path,
                          {{"project.json", projectDocument({"../../x.vzbox"})}, {"../../x.vzbox", fileBytes(nested)}});
             return path;
         },
         true,
         true,
         0,
         true,
         {}},
        {"preset.json twice: the first entry of the name is the document",
         [&] {
             QString const path = pathIn("twice.vzbox");
             writePackage(
                 path, {{"preset.json", presetDocument("First", {})}, {"preset.json", presetDocument("Second", {})}});
             return path;
         },
         false,
         true,
         0,
         true,
         {}},
        {"media entry twice: the first entry of the name is extracted",
         [&] {
             QString const path = pathIn("twice-media.vzbox");
             // The second media/0_t is a black 5 pixel picture. If it won, the landed file would
             // differ from the expected bytes.
             writePackage(path, {{"preset.json", presetDocument("twice", {"/exporter/twice.png"})},
                                 {"media/media.json", mediaList({{"twice.png", "media/0_t", "/exporter/twice.png"}})},
                                 {"media/0_t", picture},
                                 {"media/0_t", pngBytes(Qt::black, 5)}});
             return path;
         },
         false, true, 0, true, extractedPicture("twice.png")},
        {"no preset.json: silently no preset",
         [&] {
             QString const path = pathIn("no-document.vzbox");
             writePackage(path, {{"media/media.json", mediaList({})}});
             return path;
         },
         false,
         false,
         0,
         false,
         {}},
        {"listed media entry missing: the path is kept",
         [&] {
             QString const path = pathIn("missing-media.vzbox");
             writePackage(path, {{"preset.json", presetDocument("missing", {"/exporter/missing.png"})},
                                 {"media/media.json",
                                  mediaList({{"missing.png", "media/0_missing", "/exporter/missing.png"}})}});
             return path;
         },
         false,
         true,
         0,
         true,
         {}},
        {"no project.json: silently no project",
         [&] {
             QString const path = pathIn("no-document.vzpro");
             writePackage(path, {{"preset_0.vzbox", fileBytes(nested)}});
             return path;
         },
         true,
         false,
         0,
         false,
         {}},
        {"not a ZIP",
         [&] {
             QString const path = pathIn("text.vzbox");
             writeFile(path, "this is no archive, only text\n");
             return path;
         },
         false,
         false,
         1,
         false,
         {}},
        {"not a ZIP, as a project",
         [&] {
             QString const path = pathIn("text.vzpro");
             // Begins with the P of a ZIP signature but not the K that follows it, so it is
             // refused on opening and logged once.
             writeFile(path, QByteArray(4096, 'P'));
             return path;
         },
         true,
         false,
         1,
         false,
         {}},
        // Bytes that start like an archive but lost their directory read as an archive without entries: no
        // preset.json, so silently no preset.
        {"truncated in its directory",
         [&] {
             QString const path = pathIn("truncated.vzbox");
             // The end record of a ZIP without a comment takes 22 bytes, so cutting 30 removes all
             // of it and the last 8 bytes of the directory before it.
             writeFile(path, goodBytes.left(goodBytes.size() - 30));
             return path;
         },
         false,
         false,
         0,
         false,
         {}},
        {"truncated in its data",
         [&] {
             QString const path = pathIn("truncated-data.vzbox");
             // The directory sits at the end of an archive, so the first third keeps the opening
             // local header and loses the directory.
             writeFile(path, goodBytes.left(goodBytes.size() / 3));
             return path;
         },
         false,
         false,
         0,
         false,
         {}},
        {"a project truncated in its data",
         [&] {
             QString const path = pathIn("truncated.vzpro");
             writePackage(
                 path, {{"project.json", projectDocument({"preset_0.vzbox"})}, {"preset_0.vzbox", fileBytes(nested)}},
                 300);
             return path;
         },
         true,
         false,
         0,
         false,
         {}},
    };

    for (auto const& c : cases) {
        SCOPED_TRACE(c.attack);
        QString const path = c.make();
        // A picture left by an earlier run would satisfy the byte comparison below even if this
        // import extracted nothing.
        if (!c.landed.isEmpty())
            QFile::remove(c.landed);
        // Back to one known scene, so that imports of earlier cases do not add up. The snapshot
        // follows it, because a failed import is measured against exactly this state.
        prepareScenes({Qt::red});
        auto const before = scenes();
        Observed const observed = runChain(path, c.project);
        EXPECT_EQ(observed.result.read, c.read);
        EXPECT_EQ(observed.result.imported, c.imported);
        EXPECT_EQ(readerLines(observed.records, path, c.project), std::size_t(c.readerLogLines));
        if (!c.read) {
            std::string logged;
            for (auto const& record : observed.records)
                logged += "\n  " + record.thread + " " + record.module + ": " + record.text;
            // Counts every record, not just the reader's lines, so an extra message from elsewhere
            // in the chain fails the case too. Packages that are read may log other things.
            EXPECT_EQ(observed.records.size(), std::size_t(c.readerLogLines)) << "logged:" << logged;
        }
        EXPECT_TRUE(observed.unexpected.isEmpty()) << observed.unexpected.join("\n").toStdString();
        EXPECT_LT(observed.grownKiB, memoryBoundKiB);
        // A package that was not imported must leave the ids, names, layer counts and object
        // counts of the scenes as they were.
        if (!c.imported)
            EXPECT_EQ(scenes(), before);
        if (!c.landed.isEmpty())
            EXPECT_EQ(fileBytes(c.landed), picture);
        // The machine's file was never copied anywhere the chain writes.
        for (auto const& folder : exportFolders() + QStringList{tmpFolder()}) {
            QDir const dir(folder);
            // QDir::Files also lists links that point to files, and reading such a link yields its
            // target's content, so a link to the secret would be caught as well as a copy. Hidden
            // adds the dot files. Subfolders are not entered.
            for (auto const& name : dir.entryList(QDir::Files | QDir::Hidden))
                EXPECT_NE(fileBytes(dir.absoluteFilePath(name)), secret) << dir.absoluteFilePath(name).toStdString();
        }
    }
    // Runs once after the last case, so anything a case left in the temporary folder still shows
    // here, folders and hidden files included. Without NoDotAndDotDot the list could not be empty.
    EXPECT_TRUE(QDir(tmpFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

TEST(HostilePackages, CraftedArchivesAreRefusedByEveryReaderWithinBoundedMemory)
{
    root();
    QString const folder = pathIn("crafted");
    QDir().mkpath(folder);
    test_support::makeHostileArchives(folder);
    // The archives of the ZIP reader's tests that it refuses or reads as plain archives; none holds a document,
    // so each must end at the reader, and those the ZIP reader refuses on opening are logged by it.
    struct Case
    {
        char const* attack;
        char const* file;
        // True expects one failure line from the reader. False means the archive opens and the
        // package is turned down silently for want of a document.
        bool refusedOnOpening;
    };
    Case const cases[] = {
        {"zip bomb: 200 MB of zeros declared as they are", "bomb.zip", false},
        {"an entry declared 1 MiB that inflates to 200 MB", "undersized.zip", false},
        {"5,000 directory records over one local entry", "overlap.zip", true},
        {"8 MB of random bytes declared as 1.2 GiB", "large-declared.zip", false},
        {"entries declaring 9 GiB in all", "large-total.zip", true},
        {"a damaged deflate stream", "damaged-deflate.zip", false},
        {"a flipped byte under the checksum", "bad-crc.zip", false},
        {"a directory holding a record its end record does not count", "hidden-record.zip", true},
        {"ZIP64 counting more entries than the reader takes", "zip64-too-many.zip", true},
        {"ZIP64 counting fewer entries than there are", "zip64-hidden.zip", true},
        {"ZIP64 and classic end records that disagree", "zip64-disagree.zip", true},
        {"ZIP64 spanning two disks", "zip64-split.zip", true},
        {"bytes between the ZIP64 end record and its locator", "zip64-gap.zip", true},
        {"a ZIP64 escape without its extra field", "zip64-no-extra.zip", true},
        {"an entry of 2^63 bytes", "zip64-huge.zip", true},
        {"overlapping entries behind ZIP64 offsets", "zip64-overlap.zip", true},
        {"1.4 GB from 1.4 MB in many small entries", "many-small.zip", false},
        {"100,000 empty entries", "zip64.zip", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.attack);
        // The same file goes through both readers, as the flag and not the file's extension
        // chooses between them.
        for (bool const project : {false, true}) {
            SCOPED_TRACE(project ? "as a project" : "as a preset");
            QString const path = QDir(folder).absoluteFilePath(c.file);
            Observed const observed = runChain(path, project);
            EXPECT_FALSE(observed.result.read);
            EXPECT_EQ(readerLines(observed.records, path, project), c.refusedOnOpening ? 1u : 0u);
            EXPECT_TRUE(observed.unexpected.isEmpty()) << observed.unexpected.join("\n").toStdString();
            // The bound is 98,304 KiB, or 96 MiB, so inflating the 200 MB of the first archive
            // into memory would go well past it.
            EXPECT_LT(observed.grownKiB, memoryBoundKiB);

            // The chain stops at a package it cannot read and does not get as far as the media, so
            // the extractor is tried directly, with its own memory reading.
            core::data::MediaFilesExtractor extractor;
            test_support::resetPeakResident();
            long long const start = test_support::peakResidentKiB();
            EXPECT_FALSE(extractor.open(path));
            EXPECT_LT(test_support::peakResidentKiB() - start, memoryBoundKiB);
        }
    }
}

TEST(HostilePackages, PicturesDeclaringHundredThousandPixelsASideAreLeftOutBeforeTheirPixelsAreTaken)
{
    root();
    QByteArray const huge = test_support::pngHeaderOnly(100000, 100000);
    // At four bytes a pixel this is only about 400 kB, which the memory bound would not notice.
    // The null picture checks are what decide this case, while 100,000 x 100,000 would need about
    // 40 GB.
    QByteArray const wide = test_support::pngHeaderOnly(100000, 1);
    // Shared by all cases, so the drawing is named even where the package holds only a preview.
    // There drawing.png is absent and the draw object's picture is null for that reason.
    QByteArray const draw =
        QJsonDocument(
            QJsonObject{{"index", 0},
                        {"name", "Drawn"},
                        {"draw_object", QJsonArray{QJsonObject{{"index", 0}, {"draw_picture", "drawing.png"}}}}})
            .toJson();
    struct Case
    {
        char const* attack;
        // Empty means that the entry is left out of the package, for the preview and the drawing
        // alike.
        QByteArray preview;
        QByteArray drawing;
    };
    // JPEG stores each side in 16 bits, at most 65,535, so 100,000 cannot be declared here.
    QByteArray const jpeg = jpegDeclaring(65000, 65000);
    // An empty result would drop the entry from both JPEG cases, and they would then pass without
    // testing a picture.
    ASSERT_FALSE(jpeg.isEmpty());
    Case const cases[] = {
        {"preview of 100,000 x 100,000", huge, {}},           {"JPEG preview declaring 65,000 x 65,000", jpeg, {}},
        {"JPEG drawing declaring 65,000 x 65,000", {}, jpeg}, {"preview of 100,000 x 1", wide, {}},
        {"drawing of 100,000 x 100,000", {}, huge},           {"drawing of 100,000 x 1", {}, wide},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.attack);
        QString const path = pathIn("huge-picture.vzbox");
        std::vector<Entry> entries{{"preset.json", draw}};
        if (!c.preview.isEmpty())
            entries.push_back({"preview.png", c.preview});
        if (!c.drawing.isEmpty())
            entries.push_back({"drawing.png", c.drawing});
        writePackage(path, entries);

        // The record alone: read whole, the picture absent.
        info::PresetInfo preset;
        test_support::resetPeakResident();
        long long const start = test_support::peakResidentKiB();
        ASSERT_TRUE(core::data::loadPreset(path, preset));
        EXPECT_LT(test_support::peakResidentKiB() - start, memoryBoundKiB);
        EXPECT_TRUE(preset.preview.isNull());
        // Must hold before draws[0] is touched. It also shows that the draw object survives
        // without its picture.
        ASSERT_EQ(preset.objects.draws.size(), 1u);
        EXPECT_TRUE(preset.objects.draws[0].picture.isNull());

        // And through the import, into the engine.
        Observed const observed = runChain(path, false);
        // A refused picture costs the package only that picture; the preset itself still has to
        // reach the engine.
        EXPECT_TRUE(observed.result.imported);
        EXPECT_TRUE(observed.unexpected.isEmpty()) << observed.unexpected.join("\n").toStdString();
        EXPECT_LT(observed.grownKiB, memoryBoundKiB);
    }
}
