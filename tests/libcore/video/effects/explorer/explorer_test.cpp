// The catalogue's life cycle, its start-up synchronisation with the state database, adding single effects, and
// deleting and renaming them.

#include "tests/libcore/video/effects/explorer/explorer_fixture.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/settings/types/effect_info.h"
#include "libcore/settings/types/effect_pack_info.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QFile>
#include <QFileInfo>

// Each test runs the process-wide Explorer against a real effects folder and state database, then
// compares up to three views of the outcome: the recorded signal lines, the files on disk and the
// stored rows. Packages are built as bytes whose hash identifies the effect, so a test can name an
// effect before the catalogue has seen it. Adding works in the background, which is why a test
// calls settle() before it looks at the results, while deleting, renaming and making a pack are
// checked straight after the call. What start-up is meant to find must be on disk or in the
// database before start() or startSettled().
VZ_USE_TEST_MAIN(core_application);

using namespace explorer_test;
using namespace core::video::effects;

namespace {

using Lines = std::vector<std::string>;

// Takes a plain function pointer, so a lambda passed here cannot capture anything. Only
// std::runtime_error is turned into text; an exception of another type leaves the helper and fails
// the test. The fixed text for "nothing thrown" lets a comparison with a message fail readably.
std::string failure(void (*call)())
{
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "(no error)";
}

// ---- life cycle -------------------------------------------------------------------------------------------------

class ExplorerLifeCycle : public CatalogueTest
{
};

TEST_F(ExplorerLifeCycle, OneInstanceBetweenInitializeAndDeinitialize)
{
    EXPECT_EQ(failure([] { Explorer::instance(); }), "Explorer is not initialized.");
    EXPECT_EQ(failure([] { Explorer::deinitialize(); }), "Explorer is not initialized.");

    EXPECT_FALSE(Explorer::isInitialized());
    Explorer* const first = start();
    EXPECT_TRUE(Explorer::isInitialized());
    EXPECT_EQ(Explorer::instance(), first);
    // A second initialize() has to throw without touching the running instance; the pointer
    // comparison that follows would catch a replacement made before the throw.
    EXPECT_EQ(failure([] { Explorer::initialize(); }), "Explorer is already initialized.");
    EXPECT_EQ(Explorer::instance(), first);
    EXPECT_NE(first->favorites(), nullptr);
    EXPECT_NE(first->pinnedPacks(), nullptr);

    stop();
    EXPECT_FALSE(Explorer::isInitialized());
    EXPECT_EQ(failure([] { Explorer::instance(); }), "Explorer is not initialized.");
    // Starting again in the same process shows that deinitialize() leaves nothing behind that
    // blocks a later initialize().
    start();
    EXPECT_NO_THROW(Explorer::instance());
}

TEST_F(ExplorerLifeCycle, StartUpMakesTheGifsPackOnceAndCopiesTheCascadesForItsLifetime)
{
    QString const cascades = core::misc::openCvCascadesFolder();
    // The recording spans two complete start and stop cycles, which is why "Explorer destructed"
    // is expected twice below.
    auto const records = test_support::recordsLoggedBy([&] {
        start();
        // The columns of a row are joined by bars and rows are separated by line breaks, so
        // equality with this one line also proves that the table holds a single pack.
        EXPECT_EQ(sql("SELECT name, category, foreign_id FROM effect_pack_table;"), "GIFS|12|-1");

        // The face cascade is opencv-data's; the eye cascade is the build's stand-in for the one named eye_8.
        auto const face = test_support::fileBytes(fsPath(cascades + "face.xml"));
        EXPECT_EQ(face, test_support::fileBytes("/usr/share/opencv4/haarcascades/haarcascade_frontalface_alt.xml"));
        EXPECT_NE(test_support::fileBytes(fsPath(cascades + "eye.xml")).find("<opencv_storage>"), std::string::npos);

        stop();
        // The cascade folder goes with the catalogue: its files may be relied on only between
        // start() and stop().
        EXPECT_FALSE(QFileInfo::exists(cascades));
        start();
        stop();
    });
    // Still one pack after two starts: the second start found the GIFS pack of the first instead
    // of making another.
    EXPECT_EQ(sql("SELECT count(*) FROM effect_pack_table;"), "1");
    EXPECT_EQ(test_support::countText(records, "Explorer destructed"), 2u);
}

TEST_F(ExplorerLifeCycle, TeardownDropsQueuedJobsAndLetsTheRunningOneFinish)
{
    // The packages share name and subcategory, so every file written needs its own free name, and
    // differ in the last field, so that each has a hash of its own.
    std::vector<Package> packages;
    for (int i = 0; i < 200; ++i)
        packages.push_back({"Many", "Crowd", "", "", std::to_string(i)});
    auto const bytes = packageBytes(scratch(), packages);
    Explorer* const explorer = startSettled();
    for (auto const& data : bytes)
        explorer->addEffect(data);
    // Deliberately no settle() before this: the catalogue is torn down while most of the adds are
    // expected to be waiting still.
    stop();

    // Whatever got in before the end is whole: each stored record has its file, and each file its record.
    QStringList stored = QString::fromStdString(sql("SELECT path FROM effect_info_table ORDER BY path;"))
                             .split('\n', Qt::SkipEmptyParts);
    // videoFiles() gives paths relative to the video effects folder, whereas the database holds
    // full ones, so the folder is put in front before comparing.
    QStringList files;
    for (QString const& file : videoFiles())
        files << video() + file;
    files.sort();
    // Both lists go through the same QStringList sort, so the comparison does not depend on how
    // the database orders text.
    stored.sort();
    EXPECT_EQ(stored, files);
    // How many adds get through depends on timing, so only the upper bound is fixed: all 200 files
    // would mean that stop() had worked off the queue instead of dropping it.
    EXPECT_LT(files.size(), 200);
}

// ---- start-up synchronisation -----------------------------------------------------------------------------------

class ExplorerStartUp : public CatalogueTest
{
};

TEST_F(ExplorerStartUp, DropsRecordsOfMissingFilesAndDescribesTheNewOnes)
{
    // Index 1, "Gone", is never written to disk; it appears only as a stored record further down.
    // The other four become files.
    auto const bytes = packageBytes(
        scratch(),
        std::vector<Package>{
            {"Kept", "Hats"}, {"Gone", "Hats"}, {"Cased", "Hats"}, {"Fresh", "Holidays"}, {"Near", "Holidays Extra"}});
    QString const kept = video() + "Hats/Kept.vzv";
    QString const cased = video() + "Hats/Cased.vzv";
    QString const fresh = video() + "Holidays/Fresh.vzv";
    QString const near = video() + "Holidays Extra/Near.vzv";
    writeFile(kept, bytes[0]);
    writeFile(cased, bytes[2]);
    writeFile(fresh, bytes[3]);
    writeFile(near, bytes[4]);
    writeFile(video() + "Hats/notes.txt", "not an effect");

    // Records as an earlier run left them: one whose file is there, one whose file was removed while the program
    // was closed, and one whose path differs from the file's only in letter case.
    auto const record = [](QByteArray const& data, QString const& path, QString const& name) {
        Info info;
        info.hash = hashOf(data);
        info.path = path;
        info.name = name;
        info.category = NoCategory;
        return info;
    };
    // The records go straight into the storage before start(), because start-up is what compares
    // them with the folder.
    ASSERT_TRUE(storage()->addEffect(record(bytes[0], kept, "Kept by the user")));
    ASSERT_TRUE(storage()->addEffect(record(bytes[1], video() + "Hats/Gone.vzv", "Gone")));
    ASSERT_TRUE(storage()->addEffect(record(bytes[2], video() + "hats/Cased.vzv", "Cased")));

    std::vector<test_support::LogRecord> records;
    Lines lines;
    // settle() belongs inside the recording as well, since the work that start() sets off goes on
    // after it returns and logs its own lines.
    records = test_support::recordsLoggedBy([&] {
        start();
        lines = settle();
    });
    Explorer* const explorer = Explorer::instance();

    // Start-up announces what it adds, and only that.
    std::sort(lines.begin(), lines.end());
    // The order in which start-up describes files is not part of the contract, so both lists are
    // sorted. Hats, Holidays and Holidays Extra get the ids 2 to 4, after the GIFS pack, which is
    // made without a signal. Unlike a requested add, an effect found at start-up has no "notify"
    // line.
    Lines expected{"added " + hex(hashOf(bytes[2])),
                   "added " + hex(hashOf(bytes[3])),
                   "added " + hex(hashOf(bytes[4])),
                   "packCreated 2",
                   "packCreated 3",
                   "packCreated 4"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);

    // One record is loaded, Kept. Two are removed: Gone has no file, and the path of Cased says
    // "hats" where the folder is "Hats". That leaves four files without a record: Cased, Fresh,
    // Near and notes.txt, which counts as new until it is found to be no effect.
    EXPECT_EQ(test_support::countText(records, "Loaded effect from storage: 1"), 1u);
    EXPECT_EQ(test_support::countText(records, "Removed effects from storage: 2"), 1u);
    EXPECT_EQ(test_support::countText(records, "New files found: 4"), 1u);

    // The known file was not described again: its record keeps the name the user gave it.
    EXPECT_EQ(storedRecord(hashOf(bytes[0])), "Kept by the user|" + kept.toStdString() + "|-1|-1");
    EXPECT_EQ(storedPath(hashOf(bytes[1])), "");
    EXPECT_EQ(storedPath(hashOf(bytes[2])), cased.toStdString());
    // Kept, Cased, Fresh and Near; notes.txt was among the new files but never became an effect.
    EXPECT_EQ(explorer->count(), 4);
    EXPECT_EQ(explorer->effectPath(hashOf(bytes[2])), cased);

    // Files of a subfolder join the pack named like it; a sibling whose name begins the same way has its own.
    int const holidays = std::stoi(sql("SELECT id FROM effect_pack_table WHERE name = 'Holidays';"));
    int const extra = std::stoi(sql("SELECT id FROM effect_pack_table WHERE name = 'Holidays Extra';"));
    EXPECT_EQ(explorer->info(hashOf(bytes[3]), false).effectPackId, holidays);
    EXPECT_EQ(explorer->info(hashOf(bytes[4]), false).effectPackId, extra);
    EXPECT_NE(holidays, extra);
    // Nothing was copied: every file is where it was found.
    EXPECT_EQ(videoFiles(), QStringList({"Hats/Cased.vzv", "Hats/Kept.vzv", "Hats/notes.txt", "Holidays Extra/Near.vzv",
                                         "Holidays/Fresh.vzv"}));

    // The file that is no effect is only logged, at every start.
    stop();
    records = test_support::recordsLoggedBy([&] {
        start();
        lines = settle();
    });
    // The four effects now match their records exactly, so a second start has nothing to announce.
    EXPECT_EQ(lines, Lines{});
    EXPECT_EQ(test_support::countText(records, "Effect " + video().toStdString() + "Hats/notes.txt is not supported."),
              1u);
    // notes.txt gets no record, so each start meets it as a new file again: 1 here, against 4 in
    // the first run.
    EXPECT_EQ(test_support::countText(records, "New files found: 1"), 1u);
}

// ---- adding -----------------------------------------------------------------------------------------------------

class ExplorerAdding : public CatalogueTest
{
};

TEST_F(ExplorerAdding, FilesFromOutsideAreCopiedIntoTheirSubfolderUnderTheirOwnName)
{
    // The two Frame packages differ only in the last field, which gives them different hashes.
    // They leave the subcategory empty, so their folder comes from the next field, Borders.
    auto const bytes = packageBytes(
        scratch(),
        std::vector<Package>{{"Frame", "", "Borders"}, {"Frame", "", "Borders", "", "other"}, {"Tree", "Holidays"}});
    // The extra dot in the name is intended: the number has to go behind the whole base name,
    // giving a.b_1.vzv and not a_1.b.vzv.
    QString const first = qs(scratch() / "a.b.vzv");
    QString const second = qs(scratch() / "second" / "a.b.vzv");
    QString const tree = qs(scratch() / "tree.vzv");
    writeFile(first, bytes[0]);
    writeFile(second, bytes[1]);
    writeFile(tree, bytes[2]);

    Explorer* const explorer = startSettled();
    explorer->addEffect(first);
    explorer->addEffect(second);
    explorer->addEffect(tree);
    // The same file again: its effect is there, intact, so nothing happens.
    explorer->addEffect(first);
    Lines const lines = settle();

    auto const h0 = hex(hashOf(bytes[0]));
    auto const h1 = hex(hashOf(bytes[1]));
    auto const h2 = hex(hashOf(bytes[2]));
    // Compared unsorted: the jobs run in the order of the calls, and "notify" directly follows the
    // "added" of the same effect. Four calls give three pairs, as the repeated file is silent.
    EXPECT_EQ(lines,
              Lines({"added " + h0, "notify " + h0, "added " + h1, "notify " + h1, "added " + h2, "notify " + h2}));
    EXPECT_EQ(videoFiles(), QStringList({"Borders/a.b.vzv", "Borders/a.b_1.vzv", "Holidays/tree.vzv"}));
    EXPECT_EQ(explorer->effectPath(hashOf(bytes[1])), video() + "Borders/a.b_1.vzv");
    // Borders has no pack and the file came from outside the folder: no pack. The sources stay.
    EXPECT_EQ(storedRecord(hashOf(bytes[0])), "Frame|" + video().toStdString() + "Borders/a.b.vzv|4|-1");
    EXPECT_TRUE(QFileInfo::exists(first));
    // The package names Holidays and the file lands in that subfolder, yet no pack is made for it.
    // Only a file that already lies in a subfolder brings a pack into being, as the start-up test
    // shows.
    EXPECT_EQ(explorer->info(hashOf(bytes[2]), false).effectPackId, -1);
}

TEST_F(ExplorerAdding, ToTheStackTheSignalsComeInTheirOrder)
{
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"A", "Hats"}, {"B", "Hats"}, {"C", "Hats"}});
    writeFile(qs(scratch() / "a.vzv"), bytes[0]);
    Explorer* const explorer = startSettled();

    // The three calls cover the variants: a file with the flag set gives four lines ending in
    // "showNotification", bytes with the flag clear give three, and a plain add gives two without
    // "toStack".
    explorer->addEffectToStack(qs(scratch() / "a.vzv"), true);
    explorer->addEffectToStack(bytes[1], false);
    explorer->addEffect(bytes[2]);
    auto const a = hex(hashOf(bytes[0]));
    auto const b = hex(hashOf(bytes[1]));
    auto const c = hex(hashOf(bytes[2]));
    EXPECT_EQ(settle(), Lines({"added " + a, "notify " + a, "toStack " + a, "showNotification " + a, "added " + b,
                               "notify " + b, "toStack " + b, "added " + c, "notify " + c}));
}

TEST_F(ExplorerAdding, BytesAreWrittenUnderTheEffectsNameMadeUniqueInItsSubfolder)
{
    auto const bytes = packageBytes(
        scratch(),
        std::vector<Package>{{"Party hat", "Hats"}, {"Party hat", "Hats", "", "", "2"}, {"Blob", "", "", "", ""}});
    Explorer* const explorer = startSettled();
    explorer->addEffect(bytes[0]);
    explorer->addEffect(bytes[1]);
    // Neither subcategory nor category: directly in the video effects folder.
    explorer->addEffect(bytes[2]);
    settle();

    EXPECT_EQ(videoFiles(), QStringList({"Blob.vzv", "Hats/Party hat.vzv", "Hats/Party hat_1.vzv"}));
    // Checks the content too: the second effect must be in the numbered file, not written over the
    // first one.
    EXPECT_EQ(test_support::fileBytes(fsPath(video() + "Hats/Party hat_1.vzv")), bytes[1].toStdString());
    EXPECT_EQ(storedPath(hashOf(bytes[1])), video().toStdString() + "Hats/Party hat_1.vzv");
}

TEST_F(ExplorerAdding, AFileInsideTheFolderIsTakenWhereItLies)
{
    auto const bytes = packageBytes(scratch(), Package{"Lamp", "Holidays"});
    Explorer* const explorer = startSettled();
    // Dropped into a subfolder while the program runs, and handed over with a path that goes round about.
    writeFile(video() + "Lamps/lamp.vzv", bytes);
    explorer->addEffect(video() + "Lamps/../Lamps/./lamp.vzv");
    settle();

    EXPECT_EQ(videoFiles(), QStringList({"Lamps/lamp.vzv"}));
    // The stored path is the cleaned one. Kept as given, with "Lamps/../Lamps/./", it would not
    // equal the path found when the folder is scanned, and the record would be dropped at the next
    // start.
    EXPECT_EQ(storedPath(hashOf(bytes)), video().toStdString() + "Lamps/lamp.vzv");
    // The folder decides the pack here, not the package: the package says Holidays, but the file
    // lies in Lamps and joins the pack of that name.
    int const lamps = std::stoi(sql("SELECT id FROM effect_pack_table WHERE name = 'Lamps';"));
    EXPECT_EQ(explorer->info(hashOf(bytes), false).effectPackId, lamps);
}

TEST_F(ExplorerAdding, APictureBecomesAPackageInTheFolderButOneLyingThereIsNotConvertedAtEachStart)
{
    QString const picture = qs(scratch() / "sun.png");
    ASSERT_TRUE(effects_test::filledImage(16, 12, Qt::yellow).save(picture, "PNG"));
    Explorer* explorer = startSettled();
    explorer->addEffect(picture);
    Lines const lines = settle();
    ASSERT_EQ(explorer->count(), 1);
    // The package is made by the catalogue out of the picture, so its hash cannot be worked out
    // beforehand and is read back from the only effect there is.
    EffectHash const sun = explorer->allEffects().front();
    EXPECT_EQ(lines, Lines({"added " + hex(sun), "notify " + hex(sun)}));
    EXPECT_EQ(videoFiles(), QStringList{"sun.vzv"});

    // A picture the user put into the folder stays a picture, however often the program starts.
    ASSERT_TRUE(QDir().mkpath(video() + "Hats"));
    ASSERT_TRUE(QFile::copy(picture, video() + "Hats/sun.png"));
    for (int start = 0; start < 2; ++start) {
        stop();
        explorer = startSettled();
    }
    EXPECT_EQ(explorer->count(), 1);
    EXPECT_EQ(videoFiles(), QStringList({"Hats/sun.png", "sun.vzv"}));
}

TEST_F(ExplorerAdding, ThePackIsTheGivenOneElseByForeignIdThenCategoryThenGifsIsMade)
{
    // The packages are chosen to compete. Store and Given both carry foreign id 31 and the name
    // Borders, so they could match two packs; Plain can match by Borders alone.
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"Store", "Borders", "", "31"},
                                                                    {"Plain", "Borders"},
                                                                    {"Given", "Borders", "", "31", "g"},
                                                                    {"Cat", "GIFS"}});
    Explorer* const explorer = startSettled();
    int const gifs = explorer->packOfCategory(Gifs);
    ASSERT_GE(gifs, 0);
    // These two packs are made directly in the storage, so the catalogue sends no signal for them.
    // The signal check below therefore expects only the pack made through the explorer.
    int const borders = storage()->createEffectPackForCategory(Borders, QString(), false);
    int const store = storage()->createEffectPack("From the store", QString(), QString(), true, 31);
    int const mine = explorer->createEffectPack("Mine");
    EXPECT_EQ(m_signals->take(), Lines{"packCreated " + std::to_string(mine)});

    explorer->addEffect(bytes[0]);
    explorer->addEffect(bytes[1]);
    writeFile(qs(scratch() / "given.vzv"), bytes[2]);
    // Given would match the store pack by its foreign id 31 and the Borders pack after that; the
    // pack passed in the call wins over both.
    explorer->addEffect(qs(scratch() / "given.vzv"), mine);
    settle();
    EXPECT_EQ(explorer->info(hashOf(bytes[0]), false).effectPackId, store);
    EXPECT_EQ(explorer->info(hashOf(bytes[1]), false).effectPackId, borders);
    EXPECT_EQ(explorer->info(hashOf(bytes[2]), false).effectPackId, mine);

    // The first GIF effect after the GIFS pack went makes it again.
    ASSERT_TRUE(explorer->removeEffectPack(gifs));
    // Takes the signals of the removal out of the way, so that the lines compared below come from
    // the next add alone.
    settle();
    explorer->addEffect(bytes[3]);
    Lines const lines = settle();
    int const newGifs = explorer->packOfCategory(Gifs);
    EXPECT_NE(newGifs, gifs);
    // The pack is announced before the effect that joins it, so a receiver of "added" already
    // knows the pack.
    EXPECT_EQ(lines, Lines({"packCreated " + std::to_string(newGifs), "added " + hex(hashOf(bytes[3])),
                            "notify " + hex(hashOf(bytes[3]))}));
    EXPECT_EQ(explorer->info(hashOf(bytes[3]), false).effectPackId, newGifs);
}

TEST_F(ExplorerAdding, WhatIsNoEffectIsReportedOnlyWhenItCameFromOutside)
{
    QString const outside = qs(scratch() / "photo.vzv");
    QString const inside = core::misc::effectFolder() + "junk.vzv";
    writeFile(outside, "not a package");
    writeFile(inside, "not a package");
    QString const missing = qs(scratch() / "missing.vzv");

    Explorer* const explorer = startSettled();
    explorer->addEffect(outside);
    explorer->addEffect(inside);
    explorer->addEffect(missing);
    explorer->addEffect(QByteArray("not a package"));
    explorer->addEffect(QByteArray());
    // Five adds, four lines. The file inside the effect folder is passed over silently, a missing
    // file is reported by its path like an unreadable one, and the two byte arrays have no path to
    // report, so nothing follows the word.
    EXPECT_EQ(settle(), Lines({"unsupported " + outside.toStdString(), "unsupported " + missing.toStdString(),
                               "unsupported ", "unsupported "}));
    EXPECT_EQ(explorer->count(), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM effect_info_table;"), "0");
}

TEST_F(ExplorerAdding, ACopyThatFailsLeavesNoRecord)
{
    auto const bytes = packageBytes(scratch(), Package{"Hat", "Hats"});
    QString const source = qs(scratch() / "hat.vzv");
    writeFile(source, bytes);
    Explorer* const explorer = startSettled();
    // A plain file where the subfolder should be.
    writeFile(video() + "Hats", "in the way");
    explorer->addEffect(source);
    // A failed copy sends nothing at all, not even "unsupported": the package itself was good,
    // only the place for it was blocked.
    EXPECT_EQ(settle(), Lines{});
    EXPECT_EQ(explorer->count(), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM effect_info_table;"), "0");
}

// Names and subcategories come from the package, which may come from anyone.
TEST_F(ExplorerAdding, HostileNamesInAPackageNeverPlaceAFileOutsideTheFolder)
{
    // The order of the cases matters, because they share one folder: {"..", ".."} leaves no usable
    // name and takes effect.vzv, so the empty name after it becomes effect_1.vzv. Separators are
    // removed and do not split a name: "a/b" in "c/d" gives cd/ab.vzv.
    struct Case
    {
        std::string name;
        std::string subcategory;
        QString expected; // relative to the video effects folder
    } const cases[] = {
        {"../x", "Hats", "Hats/x.vzv"},
        {"../../../../escaped", "../../..", "escaped.vzv"},
        {"a/b", "c/d", "cd/ab.vzv"},
        {"..", "..", "effect.vzv"},
        {"", "", "effect_1.vzv"},
        {".hidden", "/etc", "etc/hidden.vzv"},
        {"<n>:a\"m|e?*", "s\\u*b", "sub/name.vzv"},
        {"tab\tand\nline", "ok", "ok/tabandline.vzv"},
        {"..\\..\\win", "Hats", "Hats/win.vzv"},
        // Longer than a file name may be: cut, rather than the effect lost to a failed write.
        {std::string(300, 'x'), std::string(300, 'y'), QString(60, 'y') + "/" + QString(60, 'x') + ".vzv"},
    };
    std::vector<Package> packages;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        packages.push_back({cases[i].name, cases[i].subcategory, "", "", std::to_string(i)});
    auto const bytes = packageBytes(scratch(), packages);

    Explorer* const explorer = startSettled();
    // Listed after start-up has settled, so that files made by the start itself are not mistaken
    // for escaped ones.
    QStringList const before = homeFiles();
    for (auto const& data : bytes)
        explorer->addEffect(data);
    settle();

    EXPECT_EQ(homeFiles(), before);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Where the names alone would have led.
        QString const naive =
            QDir::cleanPath(video() + QString::fromStdString(cases[i].subcategory + "/" + cases[i].name + ".vzv"));
        // Not every hostile name leads outside: "../x" in "Hats" resolves to x.vzv, still in the
        // folder. The check applies to names that do climb out, such as "../../../../escaped" in
        // "../../..", which goes up seven levels.
        if (!naive.startsWith(video())) {
            EXPECT_FALSE(QFileInfo::exists(naive)) << naive.toStdString();
        }
        QString const path = explorer->effectPath(hashOf(bytes[i]));
        EXPECT_EQ(path, video() + cases[i].expected) << cases[i].name << " in " << cases[i].subcategory;
        // The canonical path resolves symbolic links, and it is empty for a file that does not
        // exist, so this also proves that the file was written. The slash is added because a
        // canonical path ends without one; without it a sibling folder with a longer name would
        // pass.
        EXPECT_TRUE(QFileInfo(path).canonicalFilePath().startsWith(QFileInfo(video()).canonicalFilePath() + "/"));
    }
}

// ---- deleting and renaming --------------------------------------------------------------------------------------

class ExplorerEditing : public CatalogueTest
{
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        bytes = packageBytes(scratch(), std::vector<Package>{{"Hat", "Hats"}, {"Cap", "Hats"}, {"Taken", "Hats"}});
        // The files are there before the start, so start-up describes them and puts them into the
        // Hats pack. They are called 0.vzv to 2.vzv, unlike the effects in them, so a file moved
        // by a rename is easy to tell.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            writeFile(video() + "Hats/" + QString::number(i) + ".vzv", bytes[i]);
        explorer = startSettled();
    }

    // bytes[i] is the content first written to Hats/i.vzv.
    std::vector<QByteArray> bytes;
    Explorer* explorer = nullptr;
};

TEST_F(ExplorerEditing, DeletingRemovesTheFileOnlyWhileItHoldsTheEffect)
{
    EffectHash const hat = hashOf(bytes[0]);
    EffectHash const cap = hashOf(bytes[1]);
    // A receiver connected directly may call back into the catalogue.
    int countSeen = -1;
    QObject::connect(
        explorer, &Explorer::effectDeleted, explorer, [&] { countSeen = Explorer::instance()->count(); },
        Qt::DirectConnection);

    explorer->deleteEffect(hat);
    // The receiver runs inside deleteEffect(), so 2 shows that the effect had left the catalogue
    // before the signal was sent. The initial -1 would mean that the receiver was never called.
    EXPECT_EQ(countSeen, 2);
    EXPECT_FALSE(QFileInfo::exists(video() + "Hats/0.vzv"));
    EXPECT_EQ(storedPath(hat), "");

    // The user replaced the file's content: the effect goes, the file stays.
    writeFile(video() + "Hats/1.vzv", "the user's own text");
    explorer->deleteEffect(cap);
    EXPECT_TRUE(QFileInfo::exists(video() + "Hats/1.vzv"));
    EXPECT_EQ(storedPath(cap), "");
    EXPECT_EQ(explorer->effectPath(cap), "");

    // A hash the catalogue does not hold changes nothing, even with a record in the state database.
    auto const other = packageBytes(scratch(), Package{"Other", "Hats"});
    // Stored after the start, so the record is in the database while the running catalogue knows
    // nothing of it.
    Info record;
    record.hash = hashOf(other);
    record.path = video() + "Hats/other.vzv";
    record.name = "Other";
    ASSERT_TRUE(storage()->addEffect(record));
    explorer->deleteEffect(record.hash);
    EXPECT_EQ(storedPath(record.hash), record.path.toStdString());
    EXPECT_EQ(m_signals->take(), Lines({"deleted " + hex(hat), "deleted " + hex(cap)}));
}

TEST_F(ExplorerEditing, RenamingMovesTheFileToAFreeNameAndStoresTheNameAsGiven)
{
    EffectHash const hat = hashOf(bytes[0]);
    EffectHash const cap = hashOf(bytes[1]);
    EffectHash const taken = hashOf(bytes[2]);

    explorer->renameEffect(hat, "Top: hat");
    // The colon is dropped from the file name only; the signal checked at the end carries "Top:
    // hat" in full.
    EXPECT_EQ(explorer->effectPath(hat), video() + "Hats/Top hat.vzv");
    // The name of another file of the folder: "_1".
    explorer->renameEffect(cap, "2");
    // 2.vzv belongs to the third effect, so the number is appended to the wanted name and the
    // other file is left alone.
    EXPECT_EQ(explorer->effectPath(cap), video() + "Hats/2_1.vzv");
    EXPECT_EQ(storedRecord(cap), "2|" + video().toStdString() + "Hats/2_1.vzv|-1|" +
                                     std::to_string(explorer->info(cap, false).effectPackId));
    // A name that climbs out keeps the file in its folder; one of which nothing is left leaves it where it is.
    explorer->renameEffect(hat, "../../Top");
    EXPECT_EQ(explorer->effectPath(hat), video() + "Hats/Top.vzv");
    explorer->renameEffect(hat, "/..");
    EXPECT_EQ(explorer->effectPath(hat), video() + "Hats/Top.vzv");
    EXPECT_EQ(explorer->info(hat, false).name, "/..");

    // The file's content was replaced: it stays, the effect loses its path and keeps the new name.
    writeFile(video() + "Hats/2.vzv", "the user's own text");
    explorer->renameEffect(taken, "Gone");
    EXPECT_TRUE(QFileInfo::exists(video() + "Hats/2.vzv"));
    EXPECT_EQ(explorer->effectPath(taken), "");
    EXPECT_EQ(storedPath(taken), "");
    EXPECT_EQ(explorer->info(taken, false).name, "Gone");

    // Every call is announced with the name exactly as given, including the last two, which moved
    // no file.
    EXPECT_EQ(m_signals->take(), Lines({"renamed " + hex(hat) + " Top: hat", "renamed " + hex(cap) + " 2",
                                        "renamed " + hex(hat) + " ../../Top", "renamed " + hex(hat) + " /..",
                                        "renamed " + hex(taken) + " Gone"}));
    // 0.vzv has ended up as Top.vzv and 1.vzv as 2_1.vzv, with no leftovers under the names in
    // between; 2.vzv is the user's text.
    EXPECT_EQ(videoFiles(), QStringList({"Hats/2.vzv", "Hats/2_1.vzv", "Hats/Top.vzv"}));
}

TEST_F(ExplorerEditing, QueriesAnswerFromThePathMapAndTheStateDatabase)
{
    EffectHash const hat = hashOf(bytes[0]);
    EXPECT_EQ(explorer->count(), 3);
    QVector<EffectHash> expected{hashOf(bytes[0]), hashOf(bytes[1]), hashOf(bytes[2])};
    // allEffects() answers in ascending order of hash, not in the order of adding or of file
    // names.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(explorer->allEffects(), expected);
    EXPECT_EQ(explorer->categoryOfEffect(hat), NoCategory);
    Info const info = explorer->info(hat, false);
    EXPECT_EQ(info.name, "Hat");
    EXPECT_EQ(info.subcategory, "Hats");
    EXPECT_EQ(info.path, video() + "Hats/0.vzv");
    auto const infos = explorer->allInfos(false);
    ASSERT_EQ(infos.size(), 3);
    for (Info const& each : infos)
        EXPECT_EQ(each.path, explorer->effectPath(each.hash));
    // An unknown hash is no error: the answer is an Info whose hash is zero, which is how a caller
    // recognises it.
    EXPECT_TRUE(explorer->info(hashOf("unknown"), false).hash.isZero());
}

// ---- effects switched off ---------------------------------------------------------------------------------------

// The feature configuration is read once per process, so this suite writes it before anything asks; ctest runs
// each suite in a process of its own.
class ExplorerEffectsDisabled : public CatalogueTest
{
protected:
    // Runs once, before the first SetUp() of the suite, and so before the question to the feature
    // manager there makes it read the file.
    static void SetUpTestSuite()
    {
        QString const shared = qEnvironmentVariable("VEZMORA_SHARED_HOME");
        std::filesystem::create_directories(fsPath(shared));
        test_support::writeFile(fsPath(shared + "/hidden-features.cfg"), "disable-effects\n");
    }

    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp() and keeps the test body from running, so a configuration
        // read too early shows up as a skipped test and not as misleading failures.
        if (!core::feature::manager()->isEffectsDisabled())
            GTEST_SKIP() << "the feature configuration was read before this suite wrote it";
        CatalogueTest::SetUp();
    }
};

TEST_F(ExplorerEffectsDisabled, NothingHappensAtStartUpAndTheQueriesAnswerEmptyButAddsStillWork)
{
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"Found", "Hats"}, {"Added", "Hats"}});
    writeFile(video() + "Hats/found.vzv", bytes[0]);
    Explorer* const explorer = start();
    EXPECT_EQ(settle(), Lines{});
    // Not even the GIFS pack, which an ordinary start makes in an empty database.
    EXPECT_EQ(sql("SELECT count(*) FROM effect_pack_table;"), "0");
    EXPECT_FALSE(QFileInfo::exists(core::misc::openCvCascadesFolder() + "face.xml"));

    explorer->addEffect(bytes[1]);
    EXPECT_EQ(settle(), Lines({"added " + hex(hashOf(bytes[1])), "notify " + hex(hashOf(bytes[1]))}));
    EXPECT_EQ(storedPath(hashOf(bytes[1])), video().toStdString() + "Hats/Added.vzv");
    // The add wrote the file and the record, as the stored path shows, yet the queries go on
    // answering as if the catalogue were empty.
    EXPECT_EQ(explorer->count(), 0);
    EXPECT_EQ(explorer->effectPath(hashOf(bytes[1])), "");
    EXPECT_TRUE(explorer->allEffects().isEmpty());
    EXPECT_TRUE(explorer->allInfos(false).isEmpty());
    EXPECT_TRUE(explorer->info(hashOf(bytes[1]), false).hash.isZero());

    ASSERT_GE(explorer->createEffectPack("Mine"), 0);
    EXPECT_TRUE(explorer->effectPackInfos().isEmpty());
    // The empty answer has zeros throughout, also for the foreign id, where a real pack without
    // one has -1.
    EffectPackInfo const none = explorer->effectPackInfo(1);
    EXPECT_EQ(none.id, 0);
    EXPECT_EQ(none.foreignId, 0);
    EXPECT_EQ(none.categoryType, 0);
    EXPECT_TRUE(none.name.isEmpty());
}

} // namespace
