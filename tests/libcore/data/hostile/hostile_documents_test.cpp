// Hostile documents inside well-formed packages, through the program's whole import: media lists naming places
// rather than files and repeating an original path, values of the wrong kind, nesting deeper than the JSON reader
// follows, presets beyond the reader's bounds and the largest it allows, and failed imports that must leave the
// current project as it was, in the settings store and on the live output.

#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/info/records.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/libcore/data/hostile/hostile_fixtures.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

// The cases build the real engine through root(), and the chain they run includes its live video
// output, which is why a GUI application is requested here.
VZ_USE_TEST_MAIN(gui_application);

namespace hostile_documents_test {

using namespace hostile_fixtures;
namespace info = core::info;

// Looked up through root() at each call, so the first use brings the engine up if no case has done
// so yet. The collection stays owned by the engine.
core::video::box::ICollection* boxes()
{
    return root().video()->boxCollection();
}

// One layer over the full scene with an image source per path. The order of the paths becomes the
// order of the sources, which slotPictures() later reads back from the playlist, so a case can
// compare the two lists directly.
QJsonObject pictureLayer(QStringList const& pictures)
{
    QJsonArray sources;
    for (auto const& picture : pictures)
        sources.append(QJsonObject{{"type", "image"}, {"config", QJsonObject{{"path", picture}}}});
    return QJsonObject{{"x", 0}, {"y", 0}, {"width", 1}, {"height", 1}, {"opacity", 100}, {"sources", sources}};
}

QByteArray document(QJsonObject const& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The files of the image playlist of the slot's first layer, in order.
QStringList slotPictures(int slot)
{
    // An empty slot, a box without layers and a layer of another class all give an empty list, so
    // a comparison in the case fails with a readable message instead of a crash on a null pointer.
    QStringList files;
    auto* const box = boxes()->boxAtIndex(std::size_t(slot));
    if (!box || box->layers().isEmpty())
        return files;
    auto* const layer = dynamic_cast<core::video::layer::Layer*>(box->layers().front().data());
    if (!layer)
        return files;
    auto const playlist = layer->player()->playlist();
    for (int const id : playlist->orderedIdentifiers()) {
        // An item that is not an image still takes its place in the list, so the positions of the
        // others stay comparable.
        auto const item = playlist->item(id).dynamicCast<core::video::source::info::ImageInfo>();
        files << (item ? item->file() : QStringLiteral("(not an image)"));
    }
    return files;
}

} // namespace hostile_documents_test

using namespace hostile_documents_test;

// Follows two outcomes of the media list through the import: a source whose name is refused keeps
// its original path in the playlist, while an extracted one has its path rewritten to the file in
// the images folder. The playlist of slot 0 therefore shows which of the two happened to each
// entry, and the listings show what reached the disk.
TEST(HostileMediaList, NamesThatAreNoPlainFileNameAreNotExtractedAndTheLaterOriginalWins)
{
    root();
    QStringList const names = {"", ".", "..", "a/../../b.png", ".bashrc"};
    QJsonArray list;
    std::vector<Entry> entries;
    QStringList originals;
    std::vector<QByteArray> contents;
    for (int i = 0; i < names.size(); ++i) {
        // Each odd name gets an original path of its own, so the five entries can't replace one
        // another the way the repeated path below does.
        QString const original = QStringLiteral("/exporter/odd%1.png").arg(i);
        QString const archived = QStringLiteral("media/%1_odd").arg(i);
        // Colour and side both vary with the index: the third name (i = 2) gets red 80 and a side
        // of 21. No two pictures in the package have equal bytes, so the file that lands can be
        // told from all others.
        contents.push_back(pngBytes(QColor(40 * i, 90, 7), 19 + i));
        list.append(QJsonObject{{"name", names[i]}, {"archive_path", archived}, {"orginal_path", original}});
        entries.push_back({archived, contents.back()});
        originals << original;
    }
    // One original path twice: the later entry's file is the one that lands.
    QByteArray const earlier = pngBytes(Qt::cyan, 23);
    QByteArray const later = pngBytes(Qt::darkBlue, 24);
    list.append(QJsonObject{
        {"name", "repeated.png"}, {"archive_path", "media/8_first"}, {"orginal_path", "/exporter/rep.png"}});
    list.append(QJsonObject{
        {"name", "repeated.png"}, {"archive_path", "media/9_second"}, {"orginal_path", "/exporter/rep.png"}});
    entries.push_back({"media/8_first", earlier});
    entries.push_back({"media/9_second", later});
    entries.push_back({"media/media.json", document(QJsonObject{{"file_list", list}})});
    entries.push_back(
        {"preset.json",
         document(QJsonObject{{"index", 0},
                              {"layers", QJsonArray{pictureLayer(originals + QStringList{"/exporter/rep.png"})}}})});
    // The package is written before the first listing further down, so the package itself doesn't
    // count as a new file.
    QString const package = pathIn("odd-names.vzbox");
    writePackage(package, entries);
    QString const landed = QDir(core::misc::imagesExportPath()).absoluteFilePath("repeated.png");
    // A file left by an earlier import would already be in the first listing and so never show as
    // added. It has to go before that listing is taken.
    QFile::remove(landed);

    prepareScenes({Qt::red});
    Tree const before = listTree(watchedFolders());
    ChainResult const result = importPackage(package, false);
    EXPECT_TRUE(result.read);
    EXPECT_TRUE(result.mediaOpened);
    EXPECT_EQ(result.invalidSources, 0); // all packed, so usable to the validator
    EXPECT_TRUE(result.imported);
    // The five odd originals come back unchanged, which shows they were not extracted; only the
    // repeated one now points into the images folder.
    EXPECT_EQ(slotPictures(0), originals + QStringList{landed});
    EXPECT_EQ(fileBytes(landed), later);

    // The odd names wrote nothing at all: the only new file is the repeated one.
    Tree const after = listTree(watchedFolders());
    // Only plain files count here. The log folder and the settings store are left out because the
    // running engine writes to them itself; matching by prefix also covers files beside the store
    // whose names begin with its path.
    QStringList added;
    for (auto const& [path, kind] : after)
        if (!before.count(path) && kind == 'f' && !QString::fromStdString(path).startsWith(core::misc::logFolder()) &&
            !QString::fromStdString(path).startsWith(core::misc::settingsPath()))
            added << QString::fromStdString(path);
    EXPECT_EQ(added, QStringList{landed});
    // The list above looks at plain files only. This second check also covers new folders and
    // links, and allows nothing outside the export folders.
    EXPECT_TRUE(unexpectedPaths(before, after, exportFolders()).isEmpty());
}

// Each case pairs a document with what the reader makes of it: refused with its one line in the
// log, refused without a line, or read because the odd value simply holds no elements. After the
// import attempt a refused document must leave the scenes untouched.
TEST(HostileDocuments, WrongKindsAndDeepNestingAreRefusedWithTheReadersLine)
{
    root();
    // The brackets are balanced, 100,000 of each, so the text is sound JSON and depth is the one
    // thing that can get it refused.
    QByteArray const deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // The same nesting under a key, so that the outermost value is the object a preset needs and
    // the depth is met further in.
    QByteArray const deepObject = QByteArray("{\"layers\":") + deep + "}";
    struct Case
    {
        char const* attack;
        char const* member; // the document's entry
        QByteArray text;
        // Chooses the project reader and the project wording of the log line; false means a
        // preset.
        bool project;
        bool read;
        // How many of the reader's own lines the log must hold. Zero goes with both outcomes: a
        // document that reads has nothing to report, and text that isn't JSON is refused without a
        // line.
        int lines;
    };
    Case const cases[] = {
        {"index as text", "preset.json", R"({"index": "3"})", false, false, 1},
        {"layers as an object of layers", "preset.json", R"({"layers": {"a": {"x": 0}}})", false, false, 1},
        {"a layer that is a number", "preset.json", R"({"layers": [5]})", false, false, 1},
        {"sources as text: a scalar has no elements, so a layer without sources", "preset.json",
         R"({"layers": [{"sources": "image"}]})", false, true, 0},
        {"a source config that is an array", "preset.json",
         R"({"layers": [{"sources": [{"type": "image", "config": [1, 2]}]}]})", false, false, 1},
        {"name as an object", "preset.json", R"({"name": {"text": "x"}})", false, false, 1},
        {"the document an array", "preset.json", R"([1, 2, 3])", false, false, 1},
        {"text objects as a number: no elements", "preset.json", R"({"text_object": 12})", false, true, 0},
        {"a text object that is text", "preset.json", R"({"text_object": ["hello"]})", false, false, 1},
        {"not JSON: silently no preset", "preset.json", "{\"index\": ", false, false, 0},
        {"nesting 100,000 deep", "preset.json", deep, false, false, 1},
        {"layers nesting 100,000 deep", "preset.json", deepObject, false, false, 1},
        {"presets as an object", "project.json", R"({"presets": {"path": "preset_0.vzbox"}})", true, false, 1},
        {"a microphone that is a number", "project.json", R"({"microphones": [5]})", true, false, 1},
        {"a playlist item that is a number", "project.json", R"({"audio_playlist": {"items": [7]}})", true, false, 1},
        {"project nesting 100,000 deep", "project.json", deep, true, false, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.attack);
        QString const path = pathIn(c.project ? "wrong.vzpro" : "wrong.vzbox");
        writePackage(path, {{c.member, c.text, true}});
        // Prepared anew for each case, since a document that does read is imported over slot 0 and
        // would change what the next case starts from.
        prepareScenes({Qt::red, Qt::green});
        auto const before = scenes();
        ChainResult result;
        // The engine's other threads may log at the same time; the filter keeps what the reading
        // thread wrote, so the exact counts below don't depend on them.
        auto const records = readersThreadOnly(
            test_support::recordsLoggedBy([&] { result = importPackage(path, c.project); }), path, c.project);
        EXPECT_EQ(result.read, c.read);
        EXPECT_EQ(readerLines(records, path, c.project), std::size_t(c.lines)) << loggedTexts(records);
        if (!c.read) {
            // Refusal must log the reader's line and nothing beside it. In the case with zero
            // lines the filter finds no reader's line and returns every record, so there the check
            // demands that no thread logged anything at all.
            EXPECT_EQ(records.size(), std::size_t(c.lines)) << loggedTexts(records);
            EXPECT_EQ(scenes(), before);
        }
    }

    // The media list nesting as deep: no media, nothing thrown.
    QString const path = pathIn("deep-media.vzbox");
    // The extractor parses this list on its own, apart from the preset and project readers, so the
    // depth has to be tried here as well.
    writePackage(path, {{"media/media.json", deep, true}});
    core::data::MediaFilesExtractor extractor;
    EXPECT_FALSE(extractor.open(path));
}

namespace hostile_documents_test {

// Layers without sources, so the count alone is what weighs on the reader and the import. The x
// positions differ by 0.001: layer 199 stands at 0.199 and, being 0.2 wide, still ends inside the
// scene.
QJsonArray manyLayers(int count)
{
    QJsonArray all;
    for (int i = 0; i < count; ++i)
        all.append(
            QJsonObject{{"index", i}, {"x", 0.001 * i}, {"y", 0}, {"width", 0.2}, {"height", 0.2}, {"opacity", 100}});
    return all;
}

// Text objects with an index and a text of their own, t0, t1 and so on, so no two are alike.
QJsonArray manyTexts(int count)
{
    QJsonArray all;
    for (int i = 0; i < count; ++i)
        all.append(QJsonObject{{"index", i}, {"text", QStringLiteral("t%1").arg(i)}});
    return all;
}

// A preset described by its counts alone, with the outcome expected of it. importSized() turns it
// into a package and checks either the refusal or the import.
struct SizedPreset
{
    char const* what;
    int layers;
    int texts;
    char const* refusal; // empty: read and imported
};

// Writes the preset, runs the chain on it into slot 0 and prints how long that took.
void importSized(SizedPreset const& c)
{
    SCOPED_TRACE(c.what);
    QString const path = pathIn("bounds.vzbox");
    // Each case overwrites the same file, so the package on disk is that of the latest case.
    writePackage(
        path,
        {{"preset.json",
          document(QJsonObject{
              {"index", 0}, {"name", "Large"}, {"layers", manyLayers(c.layers)}, {"text_object", manyTexts(c.texts)}}),
          true}});
    prepareScenes({Qt::red});
    auto const before = scenes();
    ChainResult result;
    QElapsedTimer timer;
    // The time covers the whole chain, from reading the package to the end of the import, but not
    // the writing of the package or the preparation of the scenes.
    timer.start();
    auto const records =
        readersThreadOnly(test_support::recordsLoggedBy([&] { result = importPackage(path, false); }), path, false);
    std::printf("[ time     ] %s: %lld ms\n", c.what, static_cast<long long>(timer.elapsed()));
    // Flushed at once, so the time is already out if a later case hangs or ends the program.
    std::fflush(stdout);
    // An empty text has the terminating zero as its first character, so the test is false and the
    // preset is expected to import.
    if (*c.refusal) {
        EXPECT_FALSE(result.read);
        // Fatal, because the checks below read the first record, which doesn't exist if nothing
        // was logged.
        ASSERT_EQ(records.size(), 1u) << loggedTexts(records);
        EXPECT_EQ(readerLines(records, path, false), 1u) << loggedTexts(records);
        // The message must carry both the count found and the limit: 201 layers have to give "201
        // layers, at most 200".
        EXPECT_NE(records[0].text.find(c.refusal), std::string::npos) << records[0].text;
        EXPECT_EQ(scenes(), before);
    } else {
        EXPECT_TRUE(result.read);
        EXPECT_TRUE(result.imported);
        auto* const box = boxes()->boxAtIndex(0);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->name(), QStringLiteral("Large"));
        // The objects are counted on the box itself, so one lost on the way from the document to
        // the scene would show.
        EXPECT_EQ(int(box->objects().size()), c.texts);
    }
}

} // namespace hostile_documents_test

// The counts include one past each limit, 201 and 1,001, where an error of one in the comparison
// would show. With both counts too high the message names the layers, so that case also fixes
// which limit is checked first.
TEST(HostileDocuments, PresetsBeyondTheReadersBoundsAreRefusedBeforeAnyRecordIsBuilt)
{
    root();
    SizedPreset const cases[] = {
        {"10,000 layers", 10000, 0, "10000 layers, at most 200"},
        {"201 layers", 201, 0, "201 layers, at most 200"},
        {"1,001 objects", 0, 1001, "1001 objects, at most 1000"},
        {"10,000 layers and 10,000 objects", 10000, 10000, "10000 layers, at most 200"},
    };
    for (auto const& c : cases)
        importSized(c);
}

// The counterpart of the refusals: exactly 200 layers must still be let through, so the limit
// itself belongs to the allowed range.
TEST(HostileDocuments, PresetsNearTheBoundsImport)
{
    root();
    SizedPreset const cases[] = {
        {"the most layers allowed", 200, 0, ""},
        {"100 objects", 0, 100, ""},
    };
    for (auto const& c : cases)
        importSized(c);
}

// The largest preset the reader lets through. The box stores its object list once for the whole import: once per
// object added, 1,000 objects took minutes.
TEST(HostileDocuments, TheLargestAllowedPresetImportsInSeconds)
{
    root();
    importSized({"the largest allowed: 200 layers and 1,000 objects", 200, 1000, ""});
}

TEST(HostileDocuments, AProjectOfTheMostPresetsImportsAndOneMoreIsRefused)
{
    root();
    // The global box and the 200 slots, each preset a package of its own inside the project.
    std::vector<Entry> entries;
    QJsonArray presets;
    // Index -1 stands for the global box and 0 to 199 for the slots, 201 presets in all, which is
    // exactly the limit named in the refusal below.
    for (int index = -1; index < 200; ++index) {
        QString const name = QStringLiteral("preset_%1.vzbox").arg(index);
        QByteArray const nested = document(QJsonObject{{"index", index}, {"name", QStringLiteral("S%1").arg(index)}});
        // The nested list makes this entry a package inside the project, so its own bytes stay
        // empty; entryList() passes on one or the other.
        entries.push_back({name, {}, true, {{"preset.json", nested, true}}});
        presets.append(QJsonObject{{"index", index}, {"path", name}});
    }
    // Placed at the front so that the project document can be exchanged below through
    // entries.front() while the 201 nested packages stay as they are.
    entries.insert(entries.begin(), {"project.json", document(QJsonObject{{"presets", presets}})});
    QString const project = pathIn("largest.vzpro");
    writePackage(project, entries);
    QElapsedTimer timer;
    timer.start();
    ChainResult const result = importPackage(project, true);
    std::printf("[ time     ] a project of 201 presets: %lld ms\n", static_cast<long long>(timer.elapsed()));
    std::fflush(stdout);
    EXPECT_TRUE(result.read);
    EXPECT_TRUE(result.imported);
    // The global box is not among these 200; it is looked up by its own call below.
    EXPECT_EQ(scenes().size(), 200u);
    // The last slot is the one an error of one in the range would lose first.
    ASSERT_NE(boxes()->boxAtIndex(199), nullptr);
    EXPECT_EQ(boxes()->boxAtIndex(199)->name(), QStringLiteral("S199"));
    ASSERT_NE(boxes()->globalBox(), nullptr);

    // One more is refused before any nested preset is read.
    presets.append(QJsonObject{{"index", 5}, {"path", "preset_5.vzbox"}});
    entries.front() = {"project.json", document(QJsonObject{{"presets", presets}})};
    writePackage(project, entries);
    info::ProjectInfo refused;
    // Calls the reader directly instead of importPackage(), because the record it leaves behind is
    // examined as well.
    auto const records = readersThreadOnly(
        test_support::recordsLoggedBy([&] { EXPECT_FALSE(core::data::loadProject(project, refused)); }), project, true);
    ASSERT_EQ(readerLines(records, project, true), 1u) << loggedTexts(records);
    EXPECT_NE(records[0].text.find("202 presets, at most 201"), std::string::npos) << records[0].text;
    EXPECT_TRUE(refused.presets.empty());
}

// Compares four views of the current project around each failed import: the scenes in memory, a
// dump of the settings store, the picture on the live output and the result the import reports.
// Some cases fail while reading, others only after a good read, once the package has changed on
// disk.
TEST(HostileDocuments, AFailedImportLeavesTheStoreAndTheLiveFrameAsTheyWere)
{
    root();
    QString const nestedGood = pathIn("failed-good.vzbox");
    // A preset that would succeed alone. Its blue picture would replace the red one in slot 0, so
    // even a partly applied import would show on the live output.
    writePackage(
        nestedGood,
        {{"preset.json", document(QJsonObject{{"index", 0},
                                              {"name", "Replaced"},
                                              {"layers", QJsonArray{pictureLayer({pathIn("scene-0000ff.png")})}}})}});
    QString const nestedFar = pathIn("failed-far.vzbox");
    // Slot 300 lies beyond the 200 slots that the largest project fills.
    writePackage(nestedFar, {{"preset.json", document(QJsonObject{{"index", 300}, {"name", "Far"}})}});
    writeFile(pathIn("scene-0000ff.png"), pngBytes(Qt::blue, 64));

    struct Case
    {
        char const* attack;
        // Called inside the loop, so each package is built just before its own case runs.
        std::function<QString()> make;
        bool project;
        // Runs only after a project has been read, and gets the path of its package so that it can
        // alter the file before the import goes back to it.
        std::function<void(QString const&)> betweenReadAndImport; // may be empty
    };
    // Lists the nested packages under their position: the second one is announced for index 1 even
    // if its own document says 300. Each is stored as the finished bytes of a package.
    auto projectOf = [&](QString const& name, std::vector<Entry> const& nested) {
        QStringList paths;
        for (auto const& entry : nested)
            paths << entry.name;
        QJsonArray presets;
        for (int i = 0; i < paths.size(); ++i)
            presets.append(QJsonObject{{"index", i}, {"path", paths[i]}});
        std::vector<Entry> entries{{"project.json", document(QJsonObject{{"presets", presets}})}};
        entries.insert(entries.end(), nested.begin(), nested.end());
        QString const path = pathIn(name);
        writePackage(path, entries);
        return path;
    };
    Case const cases[] = {
        {"a nested preset for slot 300 beside a good one",
         [&] {
             // The good preset comes first, so an import that applied presets one by one would
             // already have replaced slot 0 when it met the one it can't place.
             return projectOf("far.vzpro",
                              {{"preset_0.vzbox", fileBytes(nestedGood)}, {"preset_1.vzbox", fileBytes(nestedFar)}});
         },
         true,
         {}},
        {"the package truncated between reading and importing",
         [&] {
             return projectOf("changing.vzpro", {{"preset_0.vzbox", fileBytes(nestedGood)}});
         },
         true,
         [](QString const& path) {
             // Keeps the first half of the bytes, so whatever stands at the end of the package is
             // gone while its start still looks right.
             QByteArray const bytes = fileBytes(path);
             writeFile(path, bytes.left(bytes.size() / 2));
         }},
        {"the package replaced by text between reading and importing",
         [&] {
             return projectOf("replaced.vzpro", {{"preset_0.vzbox", fileBytes(nestedGood)}});
         },
         true, [](QString const& path) { writeFile(path, "gone"); }},
        {"a preset for slot 300", [&] { return nestedFar; }, false, {}},
        {"a preset document of the wrong kind",
         [&] {
             QString const path = pathIn("wrong-kind.vzbox");
             writePackage(path, {{"preset.json", R"({"index": 0, "layers": [{"opacity": "full"}]})"}});
             return path;
         },
         false,
         {}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.attack);
        QString const path = c.make();
        prepareScenes({Qt::red, Qt::green});
        // The store takes what the preparation changed before the dump is made.
        test_support::eventuallyRunningEvents([] { return false; }, 300);
        std::string const store = storeDump();
        // storeDump() gives an empty text when it can't read the store. Two empty dumps would
        // compare equal and prove nothing, so the case stops here unless there is content.
        ASSERT_NE(store.find("INSERT INTO"), std::string::npos)
            << "no settings store under " << core::misc::settingsPath().toStdString();
        // The live scene's red picture is on the output once it has loaded, so a frame that changes would show.
        QImage frame;
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
            frame = liveFrame();
            // No frame counts as black, which fails the test for red, so the polling goes on. The
            // last frame taken stays in the variable and is what the frame after the import is
            // compared with.
            QRgb const centre = frame.isNull() ? 0 : frame.pixel(frame.width() / 2, frame.height() / 2);
            return qRed(centre) > 200 && qGreen(centre) < 60 && qBlue(centre) < 60;
        }));
        auto const before = scenes();

        bool imported = true;
        if (c.project) {
            // The steps of a project are taken one at a time here, because importPackage() leaves
            // no gap between reading and importing in which the file could be changed.
            info::ProjectInfo record;
            bool const read = core::data::loadProject(path, record);
            if (read && c.betweenReadAndImport)
                c.betweenReadAndImport(path);
            // A project that can't be read is never handed to the import and counts as not
            // imported. Without an extractor nothing is unpacked from a media list.
            imported = read && root().root->importManager()->importProject(record, nullptr);
        } else {
            imported = importPackage(path, false).imported;
        }
        EXPECT_FALSE(imported);
        // Waits as long as before the first dump. Without it a change still on its way to the
        // store would be missed and the dumps would agree by accident.
        test_support::eventuallyRunningEvents([] { return false; }, 300);
        EXPECT_EQ(scenes(), before);
        EXPECT_EQ(storeDump(), store);
        QImage const after = liveFrame();
        // One step per colour channel is allowed for, so a slight difference between two
        // renderings doesn't fail the case; a changed frame size gives 256 and does.
        EXPECT_LE(largestDifference(after, frame), 1);
    }
}

// A project whose listed scenes are all missing or damaged reads as a project without scenes (the reader skips
// each); importing it would only remove every scene of the current project, so the import refuses it.
TEST(HostileDocuments, AProjectWhoseNestedPresetsAllFailToReadLeavesTheScenes)
{
    root();
    QString const path = pathIn("all-unreadable.vzpro");
    // Both ways to lose a scene in one project: the first path leads to an entry that is no
    // package, the second to no entry at all.
    writePackage(path, {{"project.json", R"({"presets": [{"index": 0, "path": "preset_0.vzbox"},
                                                         {"index": 1, "path": "preset_1.vzbox"}]})"},
                        {"preset_0.vzbox", "not a package"}});
    prepareScenes({Qt::red, Qt::green});
    auto const before = scenes();
    ChainResult const result = importPackage(path, true);
    // Either step may be the one that refuses; only a read followed by a successful import is a
    // failure.
    EXPECT_FALSE(result.read && result.imported);
    EXPECT_EQ(scenes(), before);
}
