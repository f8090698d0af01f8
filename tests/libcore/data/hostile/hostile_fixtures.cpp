/*
 * Builds packages with chosen contents, sends them through reading, resolving, validating and
 * importing, and records what the engine holds, stores and shows, so that a case can compare the
 * state before and after. All cases share one engine and one temporary folder, both made on first
 * use; the folder comes first because it also sets where temporary files go. A case usually writes
 * a package, calls prepareScenes() for a known start, takes its listings or scenes, runs
 * importPackage() and takes them again. Files are compared by path and kind, the store by its dump
 * and the output by pixels.
 */
#include "tests/libcore/data/hostile/hostile_fixtures.h"

#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/data/import/source_checks.h"
#include "libcore/info/records.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/source/info/image_info.h"
#include "tests/support/eventually.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>

namespace hostile_fixtures {

namespace {

namespace info = core::info;

// One engine root for the whole program: bringing it up takes far longer than any import. It goes before the
// application object does.
std::unique_ptr<test_support::Root>& rootHolder()
{
    // Handed out by reference, so that root() can fill the holder and the environment's TearDown()
    // can empty the same one.
    static std::unique_ptr<test_support::Root> held;
    return held;
}

// Google Test tears its environments down after the last test and before the run returns, so the
// engine goes while the application object still exists. If no case asked for the engine, the
// holder is empty and the reset does nothing.
class RootEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { rootHolder().reset(); }
};

::testing::Environment* const rootEnvironment = ::testing::AddGlobalTestEnvironment(new RootEnvironment);

test_support::TempFolder& programFolder()
{
    // Lives until the program's static objects are destroyed, which is after the environment has
    // released the engine that writes into it.
    static test_support::TempFolder folder;
    return folder;
}

// Makes the source record directly, without a JSON document, so preparing a scene doesn't depend
// on the reader under test.
info::SourceInfo pictureSource(QString const& file)
{
    info::SourceInfo source;
    source.info = QSharedPointer<core::video::source::info::ImageInfo>::create(file);
    return source;
}

core::video::box::ICollection* collection()
{
    return root().video()->boxCollection();
}

} // namespace

test_support::Root& root()
{
    if (!rootHolder()) {
        // Called for its side effect: it sets TMPDIR, which has to be in place before the engine
        // starts and creates its first temporary files.
        testFolder();
        rootHolder() = std::make_unique<test_support::Root>();
        // The engine's start writes files of its own for a while (the effect catalogue's files, the stores), on
        // worker threads too: the watched folders are let settle before any case takes its first listing, so that
        // only what an import writes is new to a case.
        QElapsedTimer settling;
        settling.start();
        Tree previous = listTree(watchedFolders());
        // Ends when two listings in a row are equal: with listings A, B, B it stops after the
        // second wait. The limit of 15 seconds keeps a folder that never comes to rest from
        // holding up the run.
        while (settling.elapsed() < 15000) {
            test_support::eventuallyRunningEvents([] { return false; }, 300);
            Tree current = listTree(watchedFolders());
            if (current == previous)
                break;
            previous = std::move(current);
        }
    }
    return *rootHolder();
}

QString testFolder()
{
    // The static's initialiser runs once, so the folder is created and the environment variable
    // set a single time, and later calls just return the path.
    static QString const folder = [] {
        QString const path = QString::fromStdString(programFolder().str());
        QDir(path).mkpath(QStringLiteral("tmp"));
        qputenv("TMPDIR", (path + QStringLiteral("/tmp")).toLocal8Bit());
        return path;
    }();
    return folder;
}

QString tmpFolder()
{
    // The same folder that TMPDIR names, so watching it shows the temporary files that the program
    // and its libraries create there.
    return testFolder() + QStringLiteral("/tmp");
}

QString pathIn(QString const& name)
{
    return testFolder() + QLatin1Char('/') + name;
}

// Calls itself for entries that are packages of their own, to any depth. An entry with a nested
// list sends that list and its bytes are ignored; any other sends its bytes as base64, since JSON
// can't carry raw ones: "abc" goes as "YWJj".
QJsonArray entryList(std::vector<Entry> const& entries)
{
    QJsonArray list;
    for (auto const& entry : entries) {
        QJsonObject object{{"name", entry.name}, {"deflate", entry.deflate}};
        if (entry.nested.empty())
            object.insert("b64", QString::fromLatin1(entry.bytes.toBase64()));
        else
            object.insert("entries", entryList(entry.nested));
        list.append(object);
    }
    return list;
}

// The package is written by a Python script that gets the description as JSON on its standard
// input. A negative truncate is left out of the description, while 0 is passed on. A failed ASSERT
// ends only this function: the test is marked as failed, but the caller goes on with whatever file
// is there.
void writePackage(QString const& path, std::vector<Entry> const& entries, int truncate)
{
    QJsonArray const list = entryList(entries);
    QJsonObject spec{{"entries", list}};
    if (truncate >= 0)
        spec.insert("truncate", truncate);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VZ_HOSTILE_TEST_DIR "/write_package.py"), path});
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(spec).toJson(QJsonDocument::Compact));
    // Marks the end of the input; a script that reads to the end would otherwise wait for more.
    python.closeWriteChannel();
    bool const ended = python.waitForFinished(60000);
    // A script that hangs for a minute is killed, and the second wait lets the process end before
    // the assertion leaves the function and destroys the object.
    if (!ended)
        python.kill(), python.waitForFinished();
    ASSERT_TRUE(ended);
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

namespace {

// Accepts the line on its own or followed by a colon and a reason. Anything else after the path
// doesn't match, so a line about "a.vzbox.bak" isn't taken for one about "a.vzbox".
bool isReaderLine(test_support::LogRecord const& record, QString const& path, bool project)
{
    std::string const line =
        std::string(project ? "Unable to read the project file at path " : "Unable to read the preset file at path ") +
        path.toStdString();
    return record.text == line || record.text.rfind(line + ": ", 0) == 0;
}

} // namespace

std::size_t readerLines(std::vector<test_support::LogRecord> const& records, QString const& path, bool project)
{
    return std::size_t(std::count_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return isReaderLine(record, path, project);
    }));
}

// The first of the reader's lines tells which thread did the reading, and the records of that
// thread are kept in order. Without such a line all records come back, so a case that expects
// silence still sees whatever was logged.
std::vector<test_support::LogRecord> readersThreadOnly(std::vector<test_support::LogRecord> const& records,
                                                       QString const& path, bool project)
{
    auto const reader = std::find_if(records.begin(), records.end(), [&](test_support::LogRecord const& record) {
        return isReaderLine(record, path, project);
    });
    if (reader == records.end())
        return records;
    std::vector<test_support::LogRecord> kept;
    std::copy_if(records.begin(), records.end(), std::back_inserter(kept),
                 [&](test_support::LogRecord const& record) { return record.thread == reader->thread; });
    return kept;
}

std::string loggedTexts(std::vector<test_support::LogRecord> const& records)
{
    std::string all;
    for (auto const& record : records)
        all += "\n  logged: " + record.text;
    return all;
}

QByteArray fileBytes(QString const& path)
{
    return test_support::readFile(path);
}

void writeFile(QString const& path, QByteArray const& bytes)
{
    ASSERT_TRUE(test_support::writeFile(path, bytes)) << path.toStdString();
}

// A square picture of one colour. Callers vary colour and side to get files that differ in their
// bytes.
QByteArray pngBytes(QColor const& color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG whose header claims the given size while its data holds 16 by 16 pixels, so a tiny file
// can announce a huge picture. Empty if the encoder wrote no baseline frame header.
QByteArray jpegDeclaring(quint16 width, quint16 height)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    // The baseline frame header: marker, length (2), precision (1), height (2), width (2).
    int const frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    // The marker takes two bytes, the length two and the precision one, which puts the height at
    // offset 5 and the width at 7. Both are stored with the high byte first: a width of 60000 is
    // written as EA 60.
    qToBigEndian<quint16>(height, bytes.data() + frame + 5);
    qToBigEndian<quint16>(width, bytes.data() + frame + 7);
    return bytes;
}

// Takes a package through the whole chain in the order the steps depend on: the record is read,
// its paths are resolved, the media list is opened, the sources are checked and the import gets
// the extractor. A failed read ends it at once and the later fields keep their initial values. A
// media list that doesn't open, or invalid sources, are only noted, and the import still runs.
ChainResult importPackage(QString const& path, bool project)
{
    ChainResult result;
    core::data::SourceResolver const resolver;
    core::data::MediaFilesExtractor extractor;
    core::data::SourceValidator validator;
    // Only counts; invalid sources stay in the record and go on to the import.
    auto const countInvalid = [&](info::PresetInfo const& preset) {
        for (auto const& layer : preset.layers)
            for (auto const& source : layer.sources)
                result.invalidSources += validator.isSourceValid(source) ? 0 : 1;
    };
    auto* const manager = root().root->importManager();
    if (project) {
        info::ProjectInfo record;
        result.read = core::data::loadProject(path, record);
        if (!result.read)
            return result;
        resolver.resolveProject(record);
        result.mediaOpened = extractor.open(path);
        // A source is usable if its file is on disk or packed in the package. The checker refers
        // to the extractor, which is declared before the validator and so outlives it.
        validator.setFileChecker([&](QString const& file) {
            return QFileInfo::exists(file) || extractor.findByOriginalPath(file) != nullptr;
        });
        for (auto const& entry : record.presets)
            countInvalid(entry.second);
        result.imported = manager->importProject(record, &extractor);
    } else {
        info::PresetInfo record;
        result.read = core::data::loadPreset(path, record);
        if (!result.read)
            return result;
        resolver.resolvePreset(record);
        result.mediaOpened = extractor.open(path);
        validator.setFileChecker([&](QString const& file) {
            return QFileInfo::exists(file) || extractor.findByOriginalPath(file) != nullptr;
        });
        countInvalid(record);
        result.imported = manager->importPreset(record, &extractor);
    }
    return result;
}

// Maps each path to the letter that find prints for its kind: "f /x/a.png" is stored as 'f' under
// "/x/a.png". Links are listed as links ('l') and not followed. Folders that lie inside one
// another are walked twice, but each path still has a single entry.
Tree listTree(QStringList const& folders)
{
    std::vector<std::string> arguments{"/usr/bin/find"};
    for (auto const& folder : folders)
        arguments.push_back(folder.toStdString());
    arguments.insert(arguments.end(), {"-printf", "%y %p\n"});
    auto const found = test_support::runCommand(arguments);
    Tree tree;
    std::istringstream lines(found.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 2 && line[1] == ' ')
            tree[line.substr(2)] = line[0];
    }
    return tree;
}

QStringList exportFolders()
{
    return {core::misc::exportPath(),    core::misc::imagesExportPath(), core::misc::moviesExportPath(),
            core::misc::pdfExportPath(), core::misc::pptExportPath(),    core::misc::tempEffectFolder(),
            core::misc::settingsPath(),  core::misc::logFolder()};
}

QStringList watchedFolders()
{
    return {QDir::homePath(), tmpFolder(), testFolder()};
}

// Judges only what is in the second listing, so removed files and changed contents don't show.
// With /h/out/images allowed, a new folder /h/out passes because it leads there, and so does
// /h/out/images/a.png, while /h/out/a.png is reported.
QStringList unexpectedPaths(Tree const& before, Tree const& after, QStringList const& allowed)
{
    QStringList unexpected;
    for (auto const& [path, kind] : after) {
        QString const name = QString::fromStdString(path);
        // A new link is reported wherever it lies, even inside an allowed folder, since it could
        // lead writes elsewhere.
        if (kind == 'l') {
            if (!before.count(path))
                unexpected << QStringLiteral("link ") + name;
            continue;
        }
        if (before.count(path))
            continue;
        // The folders that lead to an export folder are made with it.
        bool const leadsToAllowed =
            kind == 'd' && std::any_of(allowed.begin(), allowed.end(), [&](QString const& folder) {
                return QDir::cleanPath(folder).startsWith(name + QLatin1Char('/'));
            });
        if (leadsToAllowed)
            continue;
        bool const inside = std::any_of(allowed.begin(), allowed.end(), [&](QString const& folder) {
            QString const clean = QDir::cleanPath(folder);
            // The added slash keeps a neighbour such as /h/out/images2 from passing as part of
            // /h/out/images.
            return name == clean || name.startsWith(clean + QLatin1Char('/'));
        });
        if (!inside)
            unexpected << name;
    }
    return unexpected;
}

// Opens the store read-only, so taking a dump can't change what is being compared. A missing file
// and a failed command both give an empty text, which a caller has to rule out before it relies on
// two dumps being equal.
std::string storeDump()
{
    QString const path = core::misc::settingsPath();
    if (!QFileInfo(path).isFile())
        return std::string();
    auto const result = test_support::runCommand({"/usr/bin/sqlite3", "-readonly", path.toStdString(), ".dump"});
    return result.status == 0 ? result.output : std::string();
}

// Polls with events running until the output gives a picture; if none comes, the result is a null
// image. The conversion to 32 bits gives the rows the layout that largestDifference() reads.
QImage liveFrame()
{
    QImage frame;
    test_support::eventuallyRunningEvents([&] {
        frame = root().video()->takeSnapshot();
        return !frame.isNull();
    });
    return frame.convertToFormat(QImage::Format_RGB32);
}

// The greatest difference in any colour channel, with alpha ignored. Unequal sizes give 256, one
// more than two channels can differ by. Both images must have 32 bits per pixel, since their rows
// are read as QRgb.
int largestDifference(QImage const& a, QImage const& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        auto const* rowA = reinterpret_cast<QRgb const*>(a.constScanLine(y));
        auto const* rowB = reinterpret_cast<QRgb const*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest =
                std::max({largest, std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                          std::abs(qBlue(rowA[x]) - qBlue(rowB[x]))});
        }
    }
    return largest;
}

// Brings the collection to a known state: one scene per colour from slot 0 on, nothing after them,
// and the first one live. The import itself puts them in place, without an extractor because the
// pictures are already on disk.
void prepareScenes(std::vector<QColor> const& colours)
{
    auto* const manager = root().root->importManager();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // The colour's name without its leading sign makes the file name: red, "#ff0000", gives
        // scene-ff0000.png. The file is reused by later cases.
        QString const picture = pathIn(QStringLiteral("scene-%1.png").arg(colours[i].name().mid(1)));
        if (!QFileInfo::exists(picture))
            writeFile(picture, pngBytes(colours[i], 64));
        info::PresetInfo preset;
        preset.index = int(i);
        preset.name = QStringLiteral("Scene %1").arg(i);
        info::LayerInfo layer;
        layer.geometry = QRectF(0, 0, 1, 1);
        layer.opacity = 100;
        layer.sources = {pictureSource(picture)};
        preset.layers = {layer};
        ASSERT_TRUE(manager->importPreset(preset, nullptr));
    }
    // The scenes past the prepared ones go from the last back: removing the first of them would move every later
    // scene one slot down each time, and store each move, which after a project of 200 scenes took seconds.
    std::vector<int> extra;
    // The identifiers are gathered before anything is removed, because each removal can change
    // which slot a scene is in. With two colours after a project of 200 scenes, slots 2 to 199
    // give 198 identifiers.
    for (std::size_t slot = colours.size();; ++slot) {
        int const id = collection()->idAtIndex(slot);
        if (id < 0)
            break;
        extra.push_back(id);
    }
    for (auto id = extra.rbegin(); id != extra.rend(); ++id)
        collection()->removeBoxByID(*id);
    // Looks at the same slot again after each removal, until nothing is left behind the prepared
    // scenes.
    while (true) {
        int const id = collection()->idAtIndex(colours.size());
        if (id < 0)
            break;
        collection()->removeBoxByID(id);
    }
    collection()->cutTo(collection()->idAtIndex(0));
}

// A summary to compare before and after. The identifier is part of it, so a scene that was removed
// and made again under the same name can show as changed. Layers and objects enter only by their
// number; a changed picture has to be checked by other means.
std::vector<Scene> scenes()
{
    std::vector<Scene> all;
    for (int const id : collection()->allBoxIDs()) {
        if (id < 0)
            continue;
        auto* const box = collection()->boxByID(id);
        all.push_back({id, box->name(), box->layerCount(), int(box->objects().size())});
    }
    return all;
}

} // namespace hostile_fixtures
