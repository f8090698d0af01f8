// The catalogue's packs: the built-in pack files read at start-up, pack files the user adds, pack content handed
// over by the downloads, and renaming, removing and moving between packs.

#include "tests/libcore/video/effects/explorer/explorer_fixture.h"

#include "libcore/settings/types/effect_pack_info.h"
#include "libcore/video/effects/info_loader.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QFileInfo>
#include <QSet>

#include <thread>

VZ_USE_TEST_MAIN(core_application);

using namespace explorer_test;
using namespace core::video::effects;

namespace {

using Lines = std::vector<std::string>;

// An empty category or foreign id leaves its key out altogether, while name, page and download are
// written even when empty. The foreign id is inserted unquoted, so "77" becomes the number 77 and
// the text passed must be valid JSON by itself.
std::string packJson(std::string const& name, std::string const& category, std::string const& foreignId,
                     std::string const& page = "", std::string const& download = "", bool downloadable = false)
{
    std::string json = "{\"name\": " + jsonString(name) + ", \"web_page_url\": " + jsonString(page) +
                       ", \"download_url\": " + jsonString(download) +
                       ", \"is_downloadable\": " + (downloadable ? "true" : "false");
    if (!category.empty())
        json += ", \"category_type_name\": " + jsonString(category);
    if (!foreignId.empty())
        json += ", \"foreign_id\": " + foreignId;
    return json + "}";
}

// Pack content as the downloads hand it over: described by the description reader, as the pack parser does.
EffectPackData packData(std::string const& name, int category, int foreignId, std::vector<QByteArray> const& effects,
                        QString const& page = {}, QString const& download = {}, bool downloadable = false)
{
    // A category of NoCategory and a foreign id of -1 stand for "none". With an empty effects list
    // the call concerns the pack alone.
    EffectPackData data;
    data.name = QString::fromStdString(name);
    data.categoryType = category;
    data.foreignId = foreignId;
    data.webPageUrl = page;
    data.downloadUrl = download;
    data.isDownloadable = downloadable;
    // Each description is paired with the bytes it was read from, in the caller's order.
    for (auto const& bytes : effects)
        data.effects.append({generateInfoFromData(bytes), bytes});
    return data;
}

// The condition goes into the statement as it is. No matching row gives empty output and so -1;
// with several rows only the first id would be read, so the condition should pick out one pack.
int packId(std::string const& where)
{
    std::string const id = stateSql("SELECT id FROM effect_pack_table WHERE " + where + ";");
    return id.empty() ? -1 : std::stoi(id);
}

// ---- built-in pack files ----------------------------------------------------------------------------------------

class ExplorerBuiltInPacks : public CatalogueTest
{
};

// Runs in three phases on one database: a first start that takes the marked packs, a second start
// after every effect was deleted, and then adds requested by the user.
TEST_F(ExplorerBuiltInPacks, EachIsAddedOnceAndNotAgainAfterItsEffectsWereDeleted)
{
    // The assertions below rely on this order: 0 and 1 belong to the groups pack, 2 to the loose
    // one and 3 to the store pack.
    auto const bytes = packageBytes(
        scratch(), std::vector<Package>{
                       {"Duo", "Groups"}, {"Trio", "Groups"}, {"Loose", "Loose"}, {"Store", "Store", "", "", "s"}});
    // Lies in a subfolder, so start-up has to search below the pack folder as well. It has a
    // category but no name.
    Pack const groups{fsPath(packFolder() + "Sub/groups.zip"),
                      packJson("", "groups", ""),
                      {{"duo.vzv", bytes[0]}, {"trio.vzv", bytes[1]}}};
    // Neither a category nor a foreign id: nothing marks it, so it is never taken at start-up.
    Pack const loose{fsPath(packFolder() + "loose.zip"), packJson("Loose pack", "", ""), {{"loose.vzv", bytes[2]}}};
    Pack const store{fsPath(packFolder() + "store.zip"), packJson("Store pack", "", "77"), {{"store.vzv", bytes[3]}}};
    makePacks({groups, loose, store});

    // start() rather than startSettled(), which would drop the very signals checked here.
    Explorer* explorer = start();
    Lines lines = settle();
    int const groupsPack = packId("category = 8");
    int const storePack = packId("foreign_id = 77");
    ASSERT_GE(groupsPack, 0);
    ASSERT_GE(storePack, 0);
    // Start-up adds without notifying; the packs are created as they are met.
    std::sort(lines.begin(), lines.end());
    // Both lists are sorted because the order in which start-up meets the pack files is not part
    // of the check.
    Lines expected{"added " + hex(hashOf(bytes[0])), "added " + hex(hashOf(bytes[1])), "added " + hex(hashOf(bytes[3])),
                   "packCreated " + std::to_string(groupsPack), "packCreated " + std::to_string(storePack)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(videoFiles(), QStringList({"Groups/Duo.vzv", "Groups/Trio.vzv", "Store/Store.vzv"}));
    // The description's name was empty, so the pack is named after its category.
    EXPECT_EQ(sql("SELECT name FROM effect_pack_table WHERE id = " + std::to_string(groupsPack) + ";"), "Groups");
    EXPECT_EQ(explorer->info(hashOf(bytes[0]), false).effectPackId, groupsPack);
    EXPECT_EQ(explorer->info(hashOf(bytes[3]), false).effectPackId, storePack);
    EXPECT_EQ(packId("name = 'Loose pack'"), -1);

    for (auto const& data : bytes)
        explorer->deleteEffect(hashOf(data));
    // Only the catalogue goes away. The database with its marks and the pack files on disk stay
    // for the next start.
    stop();
    explorer = start();
    // The effects are gone but the marks remain, and the marks decide whether start-up reads a
    // pack file.
    EXPECT_EQ(settle(), Lines{});
    EXPECT_EQ(explorer->count(), 0);

    // The user's own add of the same file is taken, and announced.
    explorer->addEffectPackFromFileAsync(qs(groups.path));
    explorer->addEffectPackFromFileAsync(qs(loose.path));
    lines = settle();
    int const loosePack = packId("name = 'Loose pack'");
    // No sorting here, as the two jobs run in the order they were queued. The groups pack outlived
    // its effects and is not created again; the loose pack is new, so its creation comes before
    // its first effect.
    EXPECT_EQ(lines, Lines({"added " + hex(hashOf(bytes[0])), "notify " + hex(hashOf(bytes[0])),
                            "added " + hex(hashOf(bytes[1])), "notify " + hex(hashOf(bytes[1])),
                            "packCreated " + std::to_string(loosePack), "added " + hex(hashOf(bytes[2])),
                            "notify " + hex(hashOf(bytes[2]))}));
}

// A pack used to be marked even when one of its effects could not be stored; being marked, it was never read
// again, so that effect never came.
TEST_F(ExplorerBuiltInPacks, APackWithAnEffectThatWasNotStoredIsReadAgainAtTheNextStart)
{
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"Blocked", "Blocked"}, {"Fine", "Fine"}});
    makePacks({{fsPath(packFolder() + "borders.zip"),
                packJson("", "Borders", ""),
                {{"blocked.vzv", bytes[0]}, {"fine.vzv", bytes[1]}}}});
    // A plain file where the first effect's subfolder should be.
    writeFile(video() + "Blocked", "in the way");

    Explorer* explorer = start();
    // The pack is created before its effects are stored, so it exists although only the second
    // effect got through.
    EXPECT_EQ(settle(), Lines({"packCreated 2", "added " + hex(hashOf(bytes[1]))}));
    // With no mark left behind, the next start will read this pack file again.
    EXPECT_EQ(sql("SELECT count(*) FROM mark_history;"), "0");
    EXPECT_EQ(explorer->effectPath(hashOf(bytes[0])), "");

    stop();
    QFile::remove(video() + "Blocked");
    explorer = start();
    // Only the effect that failed before is announced: the pack is found rather than created, and
    // the other effect is already there.
    EXPECT_EQ(settle(), Lines({"added " + hex(hashOf(bytes[0]))}));
    EXPECT_EQ(explorer->effectPath(hashOf(bytes[0])), video() + "Blocked/Blocked.vzv");
    EXPECT_EQ(explorer->info(hashOf(bytes[0]), false).effectPackId, 2);
    // The mark is written once all effects of the pack are stored; Borders is stored as 4.
    EXPECT_EQ(sql("SELECT category_type FROM mark_history;"), "4");
}

// ---- pack files the user adds -----------------------------------------------------------------------------------

class ExplorerPackFiles : public CatalogueTest
{
};

// A pack file that could not be read used to end the job without a word; the user now hears of it.
TEST_F(ExplorerPackFiles, APackFileThatCannotBeReadIsReportedToTheUser)
{
    auto const effect = packageBytes(scratch(), Package{"Hat", "Hats"});
    // This file is deliberately not created.
    QString const missing = qs(scratch() / "missing.zip");
    QString const notZip = qs(scratch() / "text.zip");
    writeFile(notZip, "no archive");
    QString const noDescription = qs(scratch() / "bare.zip");
    QString const invalid = qs(scratch() / "invalid.zip");
    // An empty name with neither a category nor a foreign id. With a category an empty name is
    // accepted, as the groups pack above shows.
    makePacks({{fsPath(invalid), "{\"name\": \"\"}", {{"hat.vzv", effect}}}});
    // A proper archive with a proper effect, but without effect_pack_info.json.
    effects_test::makeZip(fsPath(noDescription), {{"hat.vzv", effect}});
    // The same invalid pack among the built-in ones is only logged.
    effects_test::makeZip(fsPath(packFolder() + "invalid.zip"),
                          {{"effect_pack_info.json", "{\"name\": \"\"}"}, {"hat.vzv", effect}});

    std::vector<test_support::LogRecord> records;
    // Starting and settling happen inside the captured call, so what the worker logs for these
    // jobs is recorded too.
    records = test_support::recordsLoggedBy([&] {
        Explorer* const explorer = start();
        // The invalid built-in pack was met during this start, yet no signal came of it.
        EXPECT_EQ(settle(), Lines{});
        for (QString const& path : {missing, notZip, noDescription, invalid})
            explorer->addEffectPackFromFileAsync(path);
        EXPECT_EQ(settle(),
                  Lines({"unsupported " + missing.toStdString(), "unsupported " + notZip.toStdString(),
                         "unsupported " + noDescription.toStdString(), "unsupported " + invalid.toStdString()}));
        // The Hat effect in two of these archives is valid by itself, but a refused pack
        // contributes none of its effects.
        EXPECT_EQ(explorer->count(), 0);
    });
    // The built-in pack is included: it is logged like the others, exactly once, and differs only
    // in sending no signal.
    for (QString const& path : {missing, notZip, noDescription, invalid, packFolder() + "invalid.zip"}) {
        std::string const start = "Effect pack " + path.toStdString() + " is not supported: ";
        // rfind with position 0 tests for a prefix, so the reason after the colon is left open.
        EXPECT_EQ(std::count_if(records.begin(), records.end(),
                                [&](test_support::LogRecord const& r) { return r.text.rfind(start, 0) == 0; }),
                  1)
            << start;
    }
}

TEST_F(ExplorerPackFiles, EffectsOfOneNameAreWrittenAsNameAndName_1AndAFileHoldingTheEffectIsReused)
{
    // Same name and subcategory; only the salt "b" makes the second package's bytes, and so its
    // hash, differ.
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"Twin", "Twins"}, {"Twin", "Twins", "", "", "b"}});
    QString const pack = qs(scratch() / "twins.zip");
    makePacks({{fsPath(pack), packJson("Store pack", "Objects", "7"), {{"a.vzv", bytes[0]}, {"b.vzv", bytes[1]}}}});

    // Start-up work must be over before the file is planted, so that the pack's add is what meets
    // it.
    Explorer* const explorer = startSettled();
    // The first effect lies in the folder already, unknown to the catalogue.
    writeFile(video() + "Twins/Twin.vzv", bytes[0]);
    explorer->addEffectPackFromFileAsync(pack);
    Lines const lines = settle();
    int const id = packId("foreign_id = 7");
    EXPECT_EQ(lines, Lines({"packCreated " + std::to_string(id), "added " + hex(hashOf(bytes[0])),
                            "notify " + hex(hashOf(bytes[0])), "added " + hex(hashOf(bytes[1])),
                            "notify " + hex(hashOf(bytes[1]))}));
    // Twin.vzv already held the bytes of the first effect and is used as it is. The second effect
    // finds the name taken by other content and moves on to Twin_1.
    EXPECT_EQ(videoFiles(), QStringList({"Twins/Twin.vzv", "Twins/Twin_1.vzv"}));
    EXPECT_EQ(test_support::fileBytes(fsPath(video() + "Twins/Twin_1.vzv")), bytes[1].toStdString());
    // The columns are name, path, category and pack. The suffix belongs to the file only; the
    // effect's own name stays "Twin".
    EXPECT_EQ(storedRecord(hashOf(bytes[1])),
              "Twin|" + video().toStdString() + "Twins/Twin_1.vzv|-1|" + std::to_string(id));
    // The description also says "Objects", but a pack with a foreign id is marked by that id and
    // gets -1 as its category.
    EXPECT_EQ(sql("SELECT foreign_id, category_type FROM mark_history;"), "7|-1");

    // Again: every effect is there, nothing is announced.
    explorer->addEffectPackFromFileAsync(pack);
    EXPECT_EQ(settle(), Lines{});
    EXPECT_EQ(videoFiles(), QStringList({"Twins/Twin.vzv", "Twins/Twin_1.vzv"}));
}

// Names, subcategories and member names come from the pack, which may come from anyone.
TEST_F(ExplorerPackFiles, HostileNamesInAPackNeverPlaceAFileOutsideTheFolder)
{
    // Each pair is a name and a subcategory, covering parent steps, absolute paths, bare dots, an
    // empty name, reserved characters and backslashes.
    auto const bytes = packageBytes(
        scratch(),
        std::vector<Package>{
            {"../../../../escaped", "../../.."}, {"a/b", "/tmp"}, {"..", "."}, {"", "<|>"}, {"x\\..\\..\\y", "Hats"}});
    QString const pack = qs(scratch() / "hostile.zip");
    // The member names inside the archive climb out as well. None of them shows in the expected
    // files, whose names derive from the descriptions.
    makePacks({{fsPath(pack),
                packJson("../../pack", "", "5"),
                {{"../../escape.vzv", bytes[0]},
                 {"/abs.vzv", bytes[1]},
                 {"dots.vzv", bytes[2]},
                 {"empty.vzv", bytes[3]},
                 {"back.vzv", bytes[4]}}}});

    Explorer* const explorer = startSettled();
    // Taken after start-up and after the pack file was written, so any later difference comes from
    // adding the pack.
    QStringList const before = homeFiles();
    explorer->addEffectPackFromFileAsync(pack);
    settle();
    EXPECT_EQ(homeFiles(), before);
    // Separators and reserved characters are dropped, as are leading dots: "a/b" in "/tmp" becomes
    // tmp/ab.vzv. The names ".." and "" have nothing left and fall back to "effect", the later one
    // with a suffix. Dots inside a name stay, so "x\..\..\y" turns into x....y.
    EXPECT_EQ(videoFiles(),
              QStringList({"Hats/x....y.vzv", "effect.vzv", "effect_1.vzv", "escaped.vzv", "tmp/ab.vzv"}));
    // Where the names alone would have led.
    for (char const* naive : {"/escaped.vzv", "/tmp/ab.vzv", "/tmp/a/b.vzv"})
        EXPECT_FALSE(QFileInfo::exists(naive)) << naive;
    // Odd names are cleaned up, not refused: every effect still has a path in the catalogue.
    for (auto const& data : bytes)
        EXPECT_FALSE(explorer->effectPath(hashOf(data)).isEmpty());
}

// ---- pack content handed over --------------------------------------------------------------------------------

class ExplorerPackContent : public CatalogueTest
{
};

TEST_F(ExplorerPackContent, APackIsFoundByForeignIdElseByCategoryAndMadeFromTheDescriptionWhenMissing)
{
    Explorer* const explorer = startSettled();
    // Made directly in the storage, so the catalogue emits no signal for it and it is absent from
    // the list checked at the end.
    int const borders = storage()->createEffectPackForCategory(Borders, QString(), false);

    // A foreign id without a stored pack makes a pack of the description, even though its category has one.
    int const store =
        explorer->addEffectPack(packData("Store", Borders, 40, {}, "https://page/40", "https://dl/40", true));
    EXPECT_NE(store, borders);
    // The category column holds -1 although the description says Borders: the foreign id takes
    // precedence and the category is not kept.
    EXPECT_EQ(sql("SELECT name, web_page_url, download_url, downloadable, category, foreign_id FROM "
                  "effect_pack_table WHERE id = " +
                  std::to_string(store) + ";"),
              "Store|https://page/40|https://dl/40|1|-1|40");
    // Name and category differ from the first call, but the foreign id alone identifies the pack.
    EXPECT_EQ(
        explorer->addEffectPack(packData("Store again", NoCategory, 40, {}, "https://page/40", "https://dl/40", true)),
        store);

    // A category without a foreign id: the category's pack, named after it, whatever the description's name.
    int const objects = explorer->addEffectPack(packData("Fancy", Objects, -1, {}, "https://page/objects"));
    // Only the name is replaced by the category's; the page still comes from the description.
    EXPECT_EQ(sql("SELECT name, web_page_url, category, foreign_id FROM effect_pack_table WHERE id = " +
                  std::to_string(objects) + ";"),
              "Objects|https://page/objects|6|-1");
    // Finds the pack made through the storage above, so an empty name does no harm here.
    EXPECT_EQ(explorer->addEffectPack(packData("", Borders, -1, {})), borders);

    // Neither: a pack of the name; without a name there is nothing to find or make.
    int const loose = explorer->addEffectPack(packData("Loose", NoCategory, -1, {}));
    EXPECT_EQ(sql("SELECT name, category, foreign_id FROM effect_pack_table WHERE id = " + std::to_string(loose) + ";"),
              "Loose|-1|-1");
    EXPECT_EQ(explorer->addEffectPack(packData("", NoCategory, -1, {})), -1);

    // take() without settle() is enough, because addEffectPack does its work on the calling
    // thread. Packs that were found, and the call that returned -1, announce nothing.
    EXPECT_EQ(m_signals->take(),
              Lines({"packCreated " + std::to_string(store), "packCreated " + std::to_string(objects),
                     "packCreated " + std::to_string(loose)}));
}

TEST_F(ExplorerPackContent, AStoredPacksAddressesAndFlagFollowTheDescription)
{
    auto const bytes = packageBytes(scratch(), Package{"Hat", "Hats"});
    Explorer* const explorer = startSettled();
    int const id = storage()->createEffectPack("Store", "https://page/old", "https://dl/old", false, 9);
    // Stores the effect first, so that the calls in the loop below have only the pack's attributes
    // left to change.
    ASSERT_EQ(
        explorer->addEffectPack(packData("Renamed", NoCategory, 9, {bytes}, "https://page/old", "https://dl/old")), id);
    m_signals->take();

    // The rows build on each other, since each is compared with what the one before it stored. The
    // third row keeps the flag the second one set and changes only the page, so it expects
    // packPage alone. Reordering rows changes the expected signals.
    struct Case
    {
        QString page;
        QString download;
        bool downloadable;
        Lines signalLines;
    } const cases[] = {
        {"https://page/old", "https://dl/old", false, {}},
        {"https://page/old", "https://dl/old", true, {"packDownloadable " + std::to_string(id) + " 1"}},
        {"https://page/new", "https://dl/old", true, {"packPage " + std::to_string(id) + " https://page/new"}},
        {"https://page/new", "https://dl/new", false, {"packDownloadable " + std::to_string(id) + " 0"}},
        // An empty page is stored, but not announced.
        {"", "https://dl/new", false, {}},
    };
    for (auto const& c : cases) {
        // Every effect is there already; the pack's attributes are still compared.
        EXPECT_EQ(
            explorer->addEffectPack(packData("Renamed", NoCategory, 9, {bytes}, c.page, c.download, c.downloadable)),
            id);
        // A new download address has no signal of its own: the fourth row changes it together with
        // the flag, and only the flag is announced.
        EXPECT_EQ(m_signals->take(), c.signalLines) << c.page.toStdString() << " " << c.download.toStdString();
        // The stored name stays "Store" although each description says "Renamed"; only the
        // addresses and the flag follow the description.
        EXPECT_EQ(sql("SELECT name, web_page_url, download_url, downloadable FROM effect_pack_table WHERE id = " +
                      std::to_string(id) + ";"),
                  "Store|" + c.page.toStdString() + "|" + c.download.toStdString() + "|" +
                      (c.downloadable ? "1" : "0"));
    }
}

TEST_F(ExplorerPackContent, RenamingRemovingAndMovingEffectsAnnounceEachChange)
{
    auto const bytes = packageBytes(scratch(), std::vector<Package>{{"A", "Hats"}, {"B", "Hats"}, {"C", "Hats"}});
    Explorer* const explorer = startSettled();
    int const pack = explorer->addEffectPack(packData("Trio", NoCategory, 3, bytes));
    int const other = explorer->createEffectPack("Other");
    // Drops the signals of creating both packs and adding the three effects, so that the count
    // below starts at the first rename.
    m_signals->take();
    auto const a = hashOf(bytes[0]);
    auto const b = hashOf(bytes[1]);
    auto const c = hashOf(bytes[2]);

    // An empty name is refused and leaves no packRenamed line behind.
    EXPECT_FALSE(explorer->renameEffectPack(pack, ""));
    EXPECT_TRUE(explorer->renameEffectPack(pack, "Three"));
    EXPECT_EQ(sql("SELECT name FROM effect_pack_table WHERE id = " + std::to_string(pack) + ";"), "Three");

    EXPECT_TRUE(explorer->setEffectPack(a, other));
    // The list form announces each effect separately, in list order.
    explorer->setEffectPack(QList<EffectHash>{b, c}, other);
    // Moves b back, which leaves it as the pack's only member when the pack is removed.
    explorer->setEffectPack(QList<EffectHash>{b}, pack);
    EXPECT_EQ(explorer->info(a, false).effectPackId, other);

    EXPECT_TRUE(explorer->removeEffectPack(pack));
    // The pack is already gone, so the second call reports false and emits nothing.
    EXPECT_FALSE(explorer->removeEffectPack(pack));
    // Removing a pack keeps its effects in the catalogue, now without a pack.
    EXPECT_EQ(explorer->info(b, false).effectPackId, -1);
    EXPECT_EQ(explorer->info(a, false).effectPackId, other);

    Lines const lines = m_signals->take();
    // One rename, four moves, one removal and one released effect make 7. This has to be an
    // assertion that stops the test, as the range and back() below need that many lines.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(
        Lines(lines.begin(), lines.begin() + 6),
        Lines({"packRenamed " + std::to_string(pack) + " Three", "packChanged " + hex(a) + " " + std::to_string(other),
               "packChanged " + hex(b) + " " + std::to_string(other),
               "packChanged " + hex(c) + " " + std::to_string(other),
               "packChanged " + hex(b) + " " + std::to_string(pack), "packRemoved " + std::to_string(pack)}));
    // Then the former effects of the pack: b only, as c was moved out.
    EXPECT_EQ(lines.back(), "packChanged " + hex(b) + " -1");
    EXPECT_EQ(explorer->info(c, false).effectPackId, other);

    auto const infos = explorer->effectPackInfos();
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(explorer->effectPackInfo(other).name, "Other");
    // An id that is no longer stored yields an info whose own id is -1.
    EXPECT_EQ(explorer->effectPackInfo(pack).id, -1);
}

// The downloads hand their packs over on their own thread while the worker describes effects.
TEST_F(ExplorerPackContent, APackStoredOnAnotherThreadMeetsTheWorkersAddsSafely)
{
    std::vector<Package> packages;
    // All sixteen want the same file name in the same subfolder, so both threads compete for the
    // next free suffix; the salt keeps their hashes apart.
    for (int i = 0; i < 16; ++i)
        packages.push_back({"Same", "Crowd", "", "", std::to_string(i)});
    auto const bytes = packageBytes(scratch(), packages);
    // Effects 0 to 7 go to the worker and 4 to 15 into the pack: 20 adds for 16 different effects,
    // with 4 to 7 wanted by both sides.
    std::vector<QByteArray> const mine(bytes.begin(), bytes.begin() + 8);
    // The pack holds half the worker's effects too.
    std::vector<QByteArray> const theirs(bytes.begin() + 4, bytes.end());

    Explorer* const explorer = startSettled();
    for (auto const& data : mine)
        explorer->addEffect(data);
    // Written by the other thread and read only after join(), so a plain int is enough.
    int id = -1;
    // packData() runs inside the thread, so reading the descriptions can overlap with the worker
    // as well.
    std::thread downloads([&] { id = explorer->addEffectPack(packData("Crowd pack", NoCategory, 11, theirs)); });
    downloads.join();
    // join() ended only the pack's side; the worker may still have queued effects, which settle()
    // waits for.
    Lines const lines = settle();

    EXPECT_GE(id, 0);
    EXPECT_EQ(explorer->count(), 16);
    EXPECT_EQ(videoFiles().size(), 16);
    // Each effect was announced once, by whichever add stored it.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](std::string const& l) { return l.rfind("added ", 0) == 0; }),
              16);
    // A set merges equal paths, so 16 entries prove that no two effects were recorded with the
    // same file.
    QSet<QString> paths;
    for (auto const& data : bytes)
        paths.insert(explorer->effectPath(hashOf(data)));
    EXPECT_EQ(paths.size(), 16);
}

} // namespace
