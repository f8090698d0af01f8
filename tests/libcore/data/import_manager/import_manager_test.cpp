// Presets and projects imported into a real engine root: the boxes, their objects and layers, the packed media
// written out of Python-made packages, the microphones and the audio playlist, and a project that cannot be read.

#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/player/source_info.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/info/introspector.h"
#include "libcore/info/records.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/i_stack.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/objects/i_object_item.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/effects/instantiator/instantiator_fixtures.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_main.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace import_manager_test {

using core::data::ImportManager;
using core::data::MediaFilesExtractor;
using core::video::IObjectItem;
namespace info = core::info;
namespace pip = core::video::pip;

// The program's own temporary folder, set as TMPDIR before anything runs: whatever the engine writes there stays
// the program's, and the search for files that an import must not have written walks this folder rather than
// the machine's whole /tmp with every other program's files in it. Removed when the program ends.
test_support::TempFolder& programTemp()
{
    // Built on the first call, which comes from the initialiser of privateTemp below, so the
    // folder exists by the time its path is put into the environment.
    static test_support::TempFolder folder;
    return folder;
}

// The constant exists for its initialiser, which runs the setenv() before main() starts. The last
// argument 1 replaces a TMPDIR inherited from the shell.
bool const privateTemp = [] {
    ::setenv("TMPDIR", programTemp().str().c_str(), 1);
    return true;
}();

// One engine root for the whole program, since bringing it up takes far longer than any of the imports; it goes
// before the application object does.
std::unique_ptr<test_support::Root>& rootHolder()
{
    // Handed out by reference, so that root() can fill the pointer and the environment's
    // TearDown() can empty it.
    static std::unique_ptr<test_support::Root> held;
    return held;
}

test_support::Root& root()
{
    // The engine is brought up by the first test that asks for it, so a run filtered down to tests
    // without it does not pay for it.
    if (!rootHolder())
        rootHolder() = std::make_unique<test_support::Root>();
    return *rootHolder();
}

// GoogleTest calls TearDown() once after the last test, still inside the test run, so the engine
// goes before the static objects do. GoogleTest owns the registered object and deletes it itself.
class RootEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { rootHolder().reset(); }
};

::testing::Environment* const rootEnvironment = ::testing::AddGlobalTestEnvironment(new RootEnvironment);

core::video::box::ICollection* collection()
{
    // Asked from the root on every call instead of being kept, so no pointer outlives the engine.
    return root().video()->boxCollection();
}

QString pathIn(test_support::TempFolder const& folder, QString const& name)
{
    return QString::fromStdString(folder.str()) + "/" + name;
}

// Tests vary the colour and the side so that every picture has bytes of its own; filesHolding()
// then tells from the content alone which picture was written.
QByteArray pngBytes(QColor const& color, int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Where an effect was put: its corner and width. A picture effect keeps its picture's shape in the frame, so the
// video thread, once it has drawn the box, sets the height from the frame's aspect.
QRectF placement(QRectF const& rect)
{
    // The height is set to 0 on both sides of a comparison, which takes it out of the check.
    return QRectF(rect.topLeft(), QSizeF(rect.width(), 0));
}

QByteArray fileBytes(QString const& path)
{
    return test_support::readFile(path);
}

void writeFile(QString const& path, QByteArray const& bytes)
{
    ASSERT_TRUE(test_support::writeFile(path, bytes)) << path.toStdString();
}

struct Entry
{
    QString name;
    QByteArray bytes;
};

// The archive as Python's zipfile writes it.
void writeZip(QString const& path, std::vector<Entry> const& entries)
{
    QJsonArray list;
    for (auto const& entry : entries)
        list.append(QJsonObject{{"name", entry.name}, {"b64", QString::fromLatin1(entry.bytes.toBase64())}});
    QProcess python;
    // VZ_IMPORT_TEST_DIR is a string literal from the build, joined to the script's name at
    // compile time.
    python.start("/usr/bin/python3", {QStringLiteral(VZ_IMPORT_TEST_DIR "/write_zip.py"), path});
    // An ASSERT inside this function returns from this function alone; the failure is recorded and
    // the calling test goes on.
    ASSERT_TRUE(python.waitForStarted());
    python.write(QJsonDocument(QJsonObject{{"entries", list}}).toJson());
    // Ends the script's standard input, so that reading to the end of it can finish.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
}

struct Packed
{
    // The path on the exporting machine. Sources and effects in the records name their file by it,
    // so it is the key by which the packed copy is found.
    QString original;
    // The file name the package proposes for the copy. It is apart from the original path, so a
    // test can pair a harmless path with an unusual name.
    QString name;
    QByteArray bytes;
};

// A preset package carrying media: "media/media.json" and one "media/<n>_<name>" entry each.
QString writeMediaPackage(test_support::TempFolder const& folder, std::vector<Packed> const& files)
{
    QJsonArray list;
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The entry name carries the number alone, "media/0_file" for the first file. Names such
        // as "../escape.png" therefore appear just in the list's "name" field and do not affect
        // the archive's own entries.
        QString const archivePath = QStringLiteral("media/%1_file").arg(i);
        // The key "orginal_path" is part of the package format as the extractor reads it, and the
        // spelling has to stay.
        list.append(
            QJsonObject{{"name", files[i].name}, {"archive_path", archivePath}, {"orginal_path", files[i].original}});
        entries.push_back({archivePath, files[i].bytes});
    }
    // Written after the loop, since the list is complete only then.
    entries.push_back({"media/media.json", QJsonDocument(QJsonObject{{"file_list", list}}).toJson()});
    // The name is fixed, so a folder serves for one media package at a time.
    QString const path = pathIn(folder, "media.vzbox");
    writeZip(path, entries);
    return path;
}

// A layer record with the opacity set explicitly, so a test that does not care about it gets a
// fully opaque layer; the geometry can be given where layers have to be told apart.
info::LayerInfo layerRecord(QRectF const& geometry = QRectF(0.1, 0.2, 0.3, 0.4))
{
    info::LayerInfo layer;
    layer.geometry = geometry;
    layer.opacity = 100;
    return layer;
}

// Merely names the file and does not need it to exist: several tests pass paths of an exporting
// machine on purpose.
info::SourceInfo imageSource(QString const& file)
{
    info::SourceInfo source;
    source.info = QSharedPointer<core::video::source::info::ImageInfo>::create(file);
    return source;
}

// Lists the types in the order the box holds its objects, so one comparison checks both which
// objects were made and how they are stacked.
std::vector<IObjectItem::Type> objectTypes(core::video::box::IBox* box)
{
    std::vector<IObjectItem::Type> types;
    for (auto const& item : box->objects())
        types.push_back(item->type());
    return types;
}

// Gives null when the box has fewer layers or the layer is of another class. The position must not
// be negative, as that is not checked.
core::video::layer::Layer* layerAt(core::video::box::IBox* box, int position)
{
    auto const layers = box->layers();
    return position < layers.size() ? dynamic_cast<core::video::layer::Layer*>(layers[position].data()) : nullptr;
}

// The files of the image playlist of a layer, in order.
QStringList imageFiles(core::video::layer::Layer* layer)
{
    QStringList files;
    auto const playlist = layer->player()->playlist();
    for (int const id : playlist->orderedIdentifiers()) {
        auto const item = playlist->item(id).dynamicCast<core::video::source::info::ImageInfo>();
        // A placeholder instead of skipping the item keeps the positions in step and makes a
        // comparison fail visibly.
        files << (item ? item->file() : QStringLiteral("(not an image)"));
    }
    return files;
}

// The files under the folders whose bytes are exactly these.
QStringList filesHolding(QStringList const& folders, QByteArray const& bytes)
{
    QStringList found;
    for (auto const& folder : folders) {
        // Hidden and system files are included, because a name such as ".bashrc" is among those an
        // import must not write.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString const path = it.next();
            // The sizes are compared first so that most files are not read at all, which matters
            // as the whole home folder is searched. Comparing bytes rather than names finds a copy
            // written under any name.
            if (QFileInfo(path).size() == bytes.size() && fileBytes(path) == bytes)
                found << path;
        }
    }
    return found;
}

// Leaves slot boxes named "Scene 0" .. up to count, the live box among them.
void prepareBoxes(int count)
{
    ImportManager manager(root().root.get());
    for (int i = 0; i < count; ++i) {
        info::PresetInfo preset;
        preset.index = i;
        preset.name = QStringLiteral("Scene %1").arg(i);
        // An empty preset imported into the slot takes away what an earlier test left there and
        // gives the box its known name.
        ASSERT_TRUE(manager.importPreset(preset, nullptr));
    }
    // Asks for the same index in every round and stops at the first one without a box. The bound
    // ends the loop in any case; with count 2 it makes at most 198 rounds.
    for (int i = count; i < 200; ++i) {
        int const id = collection()->idAtIndex(std::size_t(count));
        if (id < 0)
            break;
        collection()->removeBoxByID(id);
    }
}

// A snapshot of one box by value. It holds no pointer, so lists taken before and after an import
// can be compared even when boxes were removed in between; the identifier shows whether a box was
// replaced by one that looks the same.
struct Scene
{
    int id;
    QString name;
    int layers;
    int objects;
};

std::vector<Scene> scenes()
{
    std::vector<Scene> all;
    for (int const id : collection()->allBoxIDs()) {
        // Boxes with a negative identifier are left out, so the list describes the slot boxes.
        if (id < 0)
            continue;
        auto* const box = collection()->boxByID(id);
        all.push_back({id, box->name(), box->layerCount(), int(box->objects().size())});
    }
    return all;
}

// Needed by EXPECT_EQ on vectors of scenes. It has to live in the namespace of Scene, where
// argument-dependent lookup finds it from inside the standard library.
bool operator==(Scene const& a, Scene const& b)
{
    return a.id == b.id && a.name == b.name && a.layers == b.layers && a.objects == b.objects;
}

} // namespace import_manager_test

using namespace import_manager_test;

TEST(ImportManagerPreset, NoEngineRootAndIndexesOutsideTheSlotsChangeNothing)
{
    info::PresetInfo preset;
    // Without an engine root the import has to refuse instead of reaching for boxes.
    EXPECT_FALSE(ImportManager(nullptr).importPreset(preset, nullptr));

    prepareBoxes(2);
    auto const before = scenes();
    ImportManager manager(root().root.get());
    // Accepted indexes are -1 for the global box and 0 to 199 for the slots. -2 and 200 are the
    // nearest values outside on either side, and the integer limits catch arithmetic that would
    // overflow.
    for (int const index : {-2, 200, 1000, INT_MIN, INT_MAX}) {
        preset.index = index;
        preset.name = QStringLiteral("Refused");
        preset.layers = {layerRecord(), layerRecord()};
        EXPECT_FALSE(manager.importPreset(preset, nullptr)) << index;
        // Compares identifiers, names, layers and objects, so a box that was cleared or recreated
        // before the refusal would show.
        EXPECT_EQ(scenes(), before) << index;
    }
}

TEST(ImportManagerPreset, TheGlobalBoxIsRefilledKeepingItsNameAndModeAndLiveDoesNotCut)
{
    auto* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    global->setName(QStringLiteral("My Overlay"));
    // The box's own mode is read, not assumed, because the box is shared with the other tests of
    // the program.
    pip::Type const mode = global->pipMode();
    int const live = collection()->liveBoxID();

    info::PresetInfo preset;
    preset.index = -1;
    preset.name = QStringLiteral("Not This");
    preset.pipMode = pip::CrossSplitted;
    // The global box sits above the scenes and is no target for a cut; the live box noted before
    // must still be live at the end.
    preset.live = true;
    preset.layers = {layerRecord(QRectF(0, 0, 0.5, 0.5)), layerRecord(QRectF(0.5, 0.5, 0.25, 0.25))};
    ImportManager manager(root().root.get());
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    // Twice: the second import starts from the first's layers, which clear() takes away.
    ASSERT_TRUE(manager.importPreset(preset, nullptr));

    EXPECT_EQ(global->name(), QStringLiteral("My Overlay"));
    EXPECT_EQ(global->pipMode(), mode);
    // Still two layers after the second import, one for each record, and not four.
    EXPECT_EQ(global->layerCount(), 2);
    ASSERT_NE(layerAt(global, 1), nullptr);
    EXPECT_EQ(layerAt(global, 1)->geometry(), QRectF(0.5, 0.5, 0.25, 0.25));
    EXPECT_EQ(collection()->liveBoxID(), live);
}

TEST(ImportManagerPreset, TheModeDecidesNameAndLayers)
{
    // One import into slot 1: the mode and number of layer records that go in, and the mode, name
    // and layer count that must come out.
    struct Case
    {
        char const* what;
        pip::Type mode;
        int layerRecords;
        pip::Type expectedMode;
        // False where the box has to keep the name prepareBoxes() gave it, although the preset
        // carries another.
        bool nameApplied;
        int expectedLayers; // -1: as many as the mode has
    };
    // A free box gets as many layers as there are records, but at least one. A split box has the
    // layers its mode prescribes and ignores the surplus: 6 and 7 records are given so that both
    // split modes have some left over.
    Case const cases[] = {
        {"free, three layers", pip::FreePip, 3, pip::FreePip, true, 3},
        {"free, no layer records keeps the first layer", pip::FreePip, 0, pip::FreePip, true, 1},
        {"global becomes free and keeps the box's name", pip::Global, 2, pip::FreePip, false, 2},
        {"split vertically with surplus records", pip::VerticallySplitted, 6, pip::VerticallySplitted, true, -1},
        {"cross split with surplus records", pip::CrossSplitted, 7, pip::CrossSplitted, true, -1},
    };
    ImportManager manager(root().root.get());
    for (auto const& c : cases) {
        // Done for every case, so that slot 1 is called "Scene 1" again and a name left by the
        // case before cannot be taken for the current one.
        prepareBoxes(2);
        info::PresetInfo preset;
        preset.index = 1;
        preset.name = QStringLiteral("Imported");
        preset.pipMode = c.mode;
        // The x positions grow by 0.01, so the records differ from one another.
        for (int i = 0; i < c.layerRecords; ++i)
            preset.layers.push_back(layerRecord(QRectF(0.01 * i, 0, 0.5, 0.5)));
        ASSERT_TRUE(manager.importPreset(preset, nullptr)) << c.what;
        auto* const box = collection()->boxAtIndex(1);
        ASSERT_NE(box, nullptr) << c.what;
        EXPECT_EQ(box->pipMode(), c.expectedMode) << c.what;
        EXPECT_EQ(box->name() == QStringLiteral("Imported"), c.nameApplied)
            << c.what << " " << box->name().toStdString();
        if (c.expectedLayers >= 0) {
            EXPECT_EQ(box->layerCount(), c.expectedLayers) << c.what;
        } else {
            // The exact number of layers of a split mode is not repeated here; it has to be at
            // least two and below the number of records.
            EXPECT_GE(box->layerCount(), 2) << c.what;
            EXPECT_LT(box->layerCount(), c.layerRecords) << c.what;
        }
    }
}

TEST(ImportManagerPreset, ObjectsStackByTheirIndexAndAnIndexPastTheTotalIsNotMade)
{
    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    // Five records: in the lists' order text, time, effects, drawing; by index time, drawing, text, effects.
    info::TextInfo text;
    text.index = 2;
    text.text = QStringLiteral("hello");
    info::TextInfo late;
    // Index 7 lies past the total of the records, which is the bound for an object's place.
    late.index = 7;
    info::TimeInfo time;
    time.index = 0;
    info::EffectsInfo effects;
    effects.index = 3;
    info::DrawInfo draw;
    draw.index = 1;
    // A second drawing at a taken index is not made either.
    info::DrawInfo duplicate;
    duplicate.index = 1;
    preset.objects.texts = {text, late};
    preset.objects.times = {time};
    preset.objects.effects = {effects};
    preset.objects.draws = {draw, duplicate};
    // All six records count, also the two that will not be made, so the valid indexes are 0 to 5.
    ASSERT_EQ(preset.objects.objectsCount(), 6u);

    ImportManager manager(root().root.get());
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    auto* const box = collection()->boxAtIndex(0);
    using T = IObjectItem::Type;
    // Index 0 is the time, 1 the first drawing, 2 the text and 3 the effects. Nothing is found for
    // 4 and 5, and they leave no gap in the stack.
    EXPECT_EQ(objectTypes(box), (std::vector<T>{T::Time, T::Draw, T::Text, T::EffectStack}));

    // A second import replaces the objects instead of adding to them.
    preset.objects = {};
    preset.objects.texts = {text};
    // With a single record the total is 1, so 0 is the one index that is accepted; the former 2
    // would be past the total.
    text.index = 0;
    // The list holds a copy of the record, so the changed index reaches the preset by assigning
    // the list again.
    preset.objects.texts = {text};
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    EXPECT_EQ(objectTypes(collection()->boxAtIndex(0)), (std::vector<T>{T::Text}));
}

TEST(ImportManagerPreset, ReplacingASlotKeepsTheOtherScenesInTheirSlots)
{
    prepareBoxes(3);
    // The identifiers of the neighbours are noted before the import, as they tell the same box
    // from a new one with the same name.
    int const first = collection()->idAtIndex(0);
    int const last = collection()->idAtIndex(2);
    // Slot 1 is not the live box, so its box goes and a new one takes its place.
    ASSERT_NE(collection()->idAtIndex(1), collection()->liveBoxID());
    info::PresetInfo preset;
    preset.index = 1;
    preset.name = QStringLiteral("New");
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    auto const after = scenes();
    ASSERT_EQ(after.size(), 3u);
    // Slots 0 and 2 hold the very same boxes as before: the new box was put into the gap and did
    // not go to the end.
    EXPECT_EQ(after[0].id, first);
    EXPECT_EQ(after[1].name, QStringLiteral("New"));
    EXPECT_EQ(after[2].id, last);
    EXPECT_EQ(after[2].name, QStringLiteral("Scene 2"));

    // An empty slot past the scenes: the collection's next free slot.
    preset.index = 150;
    preset.name = QStringLiteral("Far");
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    // Index 150 is accepted, but the box stands at index 3, straight after the three scenes.
    ASSERT_NE(collection()->boxAtIndex(3), nullptr);
    EXPECT_EQ(collection()->boxAtIndex(3)->name(), QStringLiteral("Far"));
}

TEST(ImportManagerPreset, LiveCutsToTheImportedBox)
{
    prepareBoxes(2);
    ImportManager manager(root().root.get());
    info::PresetInfo preset;
    preset.index = 1;
    preset.live = true;
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    // With live set the import ends with a cut, so slot 1 is on air.
    EXPECT_EQ(collection()->liveBoxID(), collection()->idAtIndex(1));

    preset.index = 0;
    preset.live = false;
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    // Importing into slot 0 without live leaves the cut where it was.
    EXPECT_EQ(collection()->liveBoxID(), collection()->idAtIndex(1));
}

TEST(ImportManagerPreset, LayerSettingsAndADescriptorTheCallerReplacedReachTheLayer)
{
    test_support::TempFolder folder;
    QString const chosen = pathIn(folder, "chosen.png");
    writeFile(chosen, pngBytes(Qt::red));

    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    info::LayerInfo layer = layerRecord(QRectF(0.25, 0.25, 0.5, 0.5));
    // The settings from here on differ from those of layerRecord(), so the checks show that the
    // record's own values arrive.
    layer.opacity = 40;
    layer.muted = true;
    layer.locked = true;
    layer.player.volume = 0.25f;
    layer.player.loopingMode = core::video::player::IPlayer::All;
    layer.player.transition.duration = std::chrono::milliseconds(750);
    // Neither file exists. The first descriptor is replaced below, the second stays to show that a
    // missing file remains in the playlist under its path.
    layer.sources = {imageSource("/nowhere/missing.png"), imageSource("/nowhere/second.png")};
    // As the replacement dialog does: the record now holds a descriptor of a file of this machine.
    layer.sources[0].info = QSharedPointer<core::video::source::info::ImageInfo>::create(chosen);
    preset.layers = {layer};

    // No extractor is passed, so the paths in the playlist can come from the descriptors alone.
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    auto* const imported = layerAt(collection()->boxAtIndex(0), 0);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->geometry(), QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(imported->opacity(), 40);
    EXPECT_TRUE(imported->isLocked());
    EXPECT_TRUE(imported->player()->isMuted());
    EXPECT_FLOAT_EQ(imported->player()->volume(), 0.25f);
    EXPECT_EQ(imported->player()->loopingMode(), core::video::player::IPlayer::All);
    EXPECT_EQ(imported->player()->transition().duration(), std::chrono::milliseconds(750));
    EXPECT_EQ(imageFiles(imported), (QStringList{chosen, "/nowhere/second.png"}));
}

TEST(ImportManagerMedia, MissingFilesAreWrittenIntoTheExportFolderAndASecondCopyTakesASuffix)
{
    test_support::TempFolder folder;
    QString const present = pathIn(folder, "present.png");
    writeFile(present, pngBytes(Qt::green));
    // Sides 9 and 10 against the default 8 of the file that exists: the three pictures cannot have
    // the same bytes.
    QByteArray const picture = pngBytes(Qt::blue, 9);
    QByteArray const presentCopy = pngBytes(Qt::yellow, 10);
    MediaFilesExtractor extractor;
    // The package also lists the path of the file that exists here, with other bytes, so using the
    // packed copy by mistake would be noticed.
    ASSERT_TRUE(extractor.open(writeMediaPackage(
        folder, {{"/exporter/Pictures/photo.png", "photo.png", picture}, {present, "present.png", presentCopy}})));

    QString const exportFolder = core::misc::imagesExportPath();
    // The export folder outlives the program. Copies from an earlier run would push the names on
    // to the next suffix and break the expected paths.
    QFile::remove(exportFolder + "/photo.png");
    QFile::remove(exportFolder + "/photo_1.png");

    prepareBoxes(2);
    ImportManager manager(root().root.get());
    info::PresetInfo preset;
    preset.layers = {layerRecord()};
    for (int slot : {0, 1}) {
        preset.index = slot;
        preset.layers[0].sources = {imageSource("/exporter/Pictures/photo.png"), imageSource(present)};
        ASSERT_TRUE(manager.importPreset(preset, &extractor));
    }
    QString const first = QDir(exportFolder).absoluteFilePath("photo.png");
    QString const second = QDir(exportFolder).absoluteFilePath("photo_1.png");
    // The first import writes "photo.png". The second import finds that name taken and writes
    // "photo_1.png", so what one import has extracted is not reused by the next.
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(0), 0)), (QStringList{first, present}));
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(1), 0)), (QStringList{second, present}));
    EXPECT_EQ(fileBytes(first), picture);
    EXPECT_EQ(fileBytes(second), picture);
    // The file that exists here was used as it is, and its packed copy was written nowhere.
    EXPECT_EQ(fileBytes(present), pngBytes(Qt::green));
    // The home folder contains the export folder, and the test's own folder holds the package,
    // where the copy is no file of its own.
    EXPECT_TRUE(filesHolding({QDir::homePath(), QString::fromStdString(folder.str())}, presentCopy).isEmpty());

    // Without an extractor nothing is written and the paths stay.
    preset.index = 0;
    preset.layers[0].sources = {imageSource("/exporter/Pictures/photo.png")};
    ASSERT_TRUE(manager.importPreset(preset, nullptr));
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(0), 0)), QStringList{"/exporter/Pictures/photo.png"});
    EXPECT_FALSE(QFileInfo::exists(QDir(exportFolder).absoluteFilePath("photo_2.png")));

    // Within one import, every source that shows the packed file gets the one copy written for the first.
    preset.layers[0].sources = {imageSource("/exporter/Pictures/photo.png"),
                                imageSource("/exporter/Pictures/photo.png")};
    ASSERT_TRUE(manager.importPreset(preset, &extractor));
    QString const third = QDir(exportFolder).absoluteFilePath("photo_2.png");
    // The names photo.png and photo_1.png are taken by the imports above, so this one writes
    // photo_2.png, and both sources point to it.
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(0), 0)), (QStringList{third, third}));
    EXPECT_FALSE(QFileInfo::exists(QDir(exportFolder).absoluteFilePath("photo_3.png")));
    // The check above that nothing is written without an extractor expects "photo_2.png" to be
    // absent, so it must not stay for the next run.
    QFile::remove(third);
}

TEST(ImportManagerMedia, ListedNamesThatAreNoPlainVisibleFileNameAreNotWritten)
{
    test_support::TempFolder folder;
    // Empty, the two dot names, climbing paths, a hidden file, an absolute path, a subfolder and a
    // backslash: each is refused as the name of a file to write.
    QStringList const names = {
        "", ".", "..", "a/../../b.png", ".bashrc", "../escape.png", "/abs/olute.png", "sub/dir.png", "back\\slash.png"};
    std::vector<Packed> files;
    std::vector<QByteArray> contents;
    for (int i = 0; i < names.size(); ++i) {
        // Colour and side depend on i, with sides from 11 to 19, so content found on the disk
        // leads back to the name that let it through.
        contents.push_back(pngBytes(QColor(i * 20, 10, 10), 11 + i));
        // The original paths are plain, distinct and absent here, so every source asks for its
        // packed copy and the listed name is what decides.
        files.push_back({QStringLiteral("/exporter/unsafe%1.png").arg(i), names[i], contents.back()});
    }
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(writeMediaPackage(folder, files)));

    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    preset.layers = {layerRecord()};
    QStringList expected;
    // All files go into one layer, so a single import tries every name, and a refusal must not
    // keep the later ones from being tried.
    for (auto const& file : files) {
        preset.layers[0].sources.push_back(imageSource(file.original));
        expected << file.original;
    }
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, &extractor));
    // A refused file leaves its source in place under the path the record named.
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(0), 0)), expected);
    // The export folder is under the searched home, so a name that slipped through would be found there too.
    ASSERT_TRUE(core::misc::imagesExportPath().startsWith(QDir::homePath()));
    // The places the names could lead to: the home folder, the package's folder, the temporary
    // folder, and "/abs" for the absolute name.
    QStringList const searched = {QDir::homePath(), QString::fromStdString(folder.str()), QDir::tempPath(),
                                  QDir::rootPath() + "abs"};
    for (std::size_t i = 0; i < contents.size(); ++i)
        EXPECT_TRUE(filesHolding(searched, contents[i]).isEmpty()) << names[int(i)].toStdString();
}

TEST(ImportManagerMedia, VirtualBackgroundFilesAreExtractedOnlyWhenPictureOrMovie)
{
    test_support::TempFolder folder;
    QByteArray const background = pngBytes(Qt::magenta, 13);
    // The packed bytes with the ending .xyz; they are searched for at the end to show that they
    // were not written.
    QByteArray const other = QByteArray("not a picture or movie");
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(writeMediaPackage(
        folder, {{"/exporter/back.png", "back.png", background}, {"/exporter/back.xyz", "back.xyz", other}})));
    // With the name free, the extracted background gets it without a suffix.
    QFile::remove(core::misc::imagesExportPath() + "/back.png");

    struct Case
    {
        QString path;
        QString expected; // empty: kept
        // The message expected from the import, or null when it has to stay quiet.
        char const* logged;
    };
    // A packed picture is written out and its new path used. A packed file of another kind keeps
    // its path without a message. A picture that the package does not hold keeps its path too, but
    // is reported.
    Case const cases[] = {
        {"/exporter/back.png", QDir(core::misc::imagesExportPath()).absoluteFilePath("back.png"), nullptr},
        {"/exporter/back.xyz", {}, nullptr},
        {"/exporter/unpacked.png", {}, "Can't find media file /exporter/unpacked.png"},
    };
    ImportManager manager(root().root.get());
    for (auto const& c : cases) {
        prepareBoxes(1);
        info::PresetInfo preset;
        preset.index = 0;
        preset.layers = {layerRecord()};
        preset.layers[0].virtualBackground.mode = info::virtual_background::Replace;
        preset.layers[0].virtualBackground.backgroundFilePath = c.path;
        // The ASSERT inside the lambda returns from the lambda alone; the checks below still run.
        auto const records =
            test_support::recordsLoggedBy([&] { ASSERT_TRUE(manager.importPreset(preset, &extractor)); });
        auto* const layer = layerAt(collection()->boxAtIndex(0), 0);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->virtualBackground()->background(), c.expected.isEmpty() ? c.path : c.expected)
            << c.path.toStdString();
        // Counts the records of the module "data" alone, since the engine may log about other
        // matters while the layer is built.
        std::size_t vbRecords = 0;
        for (auto const& record : records)
            vbRecords += record.module == "data" ? 1 : 0;
        EXPECT_EQ(vbRecords, c.logged ? 1u : 0u) << c.path.toStdString();
        if (c.logged)
            EXPECT_EQ(test_support::countText(records, c.logged), 1u);
    }
    EXPECT_EQ(fileBytes(QDir(core::misc::imagesExportPath()).absoluteFilePath("back.png")), background);
    // The content of the .xyz file must not be found under the home folder, whatever name it might
    // have been given.
    EXPECT_TRUE(filesHolding({QDir::homePath()}, other).isEmpty());
}

TEST(ImportManagerPreset, IPCamerasOfThePackageAreAddedAndStoredOnesKeepTheirOwnSettings)
{
    auto* const settings = core::settings::globalSettings()->ipcamera();
    core::settings::IPCameraDescriptor const stored(QStringLiteral("Door"), QStringLiteral("rtsp://10.0.0.1/door"),
                                                    1000, QStringLiteral("me"), QStringLiteral("secret"), true,
                                                    core::settings::IPCameraDescriptor::defaultCroppedRect(), false);
    // Replaces the whole list, so the test starts with exactly one known camera.
    settings->setCameras({stored});

    // Builds a source that carries a camera and no other descriptor. Its login, crop and last flag
    // differ from those of the stored camera, so taking over settings would show.
    auto camera = [](QString const& name, QString const& url) {
        info::SourceInfo source;
        source.ipCamera = core::settings::IPCameraDescriptor(name, url, 500, QStringLiteral("pkg"), QString(), true,
                                                             QRectF(0.1, 0.1, 0.5, 0.5), true);
        return source;
    };
    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    preset.layers = {layerRecord()};
    // "Door" is the name of the stored camera but comes with another address; "Garden" is new.
    preset.layers[0].sources = {camera("Door", "rtsp://10.9.9.9/other"), camera("Garden", "rtsp://10.0.0.2/g")};
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));

    auto const cameras = settings->cameras();
    // Cameras are matched by name: two packaged and one stored give two, with the stored "Door"
    // unchanged in front.
    ASSERT_EQ(cameras.size(), 2);
    EXPECT_EQ(cameras[0].url, QStringLiteral("rtsp://10.0.0.1/door"));
    EXPECT_EQ(cameras[0].login, QStringLiteral("me"));
    EXPECT_EQ(cameras[0].password, QStringLiteral("secret"));
    EXPECT_EQ(cameras[1].name, QStringLiteral("Garden"));
    EXPECT_EQ(cameras[1].url, QStringLiteral("rtsp://10.0.0.2/g"));
    EXPECT_EQ(cameras[1].login, QStringLiteral("pkg"));
    // The settings are shared by the whole program, so the list is emptied for the tests that
    // follow.
    settings->setCameras({});
}

namespace import_manager_test {

// A project package whose nested presets are Python-made packages too.
QString writeProject(test_support::TempFolder const& folder, QStringList const& nestedNames)
{
    // One empty preset package serves for all entries. The scenes' names and layers come from the
    // ProjectInfo the tests fill by hand, while the package has to hold an entry for each preset
    // that can be opened.
    QString const nestedPath = pathIn(folder, "nested.vzbox");
    writeZip(nestedPath, {{"preset.json", "{}"}});
    std::vector<Entry> entries{{"project.json", "{}"}};
    for (auto const& name : nestedNames)
        entries.push_back({name, fileBytes(nestedPath)});
    // The name is fixed, so two calls with one folder give the same path.
    QString const path = pathIn(folder, "project.vzpro");
    writeZip(path, entries);
    return path;
}

info::PresetInfo nestedPreset(int index, QString const& name)
{
    info::PresetInfo preset;
    preset.index = index;
    preset.name = name;
    // The entry name follows from the index, so a test can leave an entry out of the package or
    // add it by writing the same pattern.
    preset.filePath = QStringLiteral("preset_%1.vzbox").arg(index);
    return preset;
}

// A project of nested scenes, one for each name at the indexes 0, 1, ..., without microphones or an audio playlist.
info::ProjectInfo projectOfScenes(test_support::TempFolder const& folder, QStringList const& names)
{
    info::ProjectInfo project;
    QStringList files;
    for (int i = 0; i < names.size(); ++i) {
        files.append(QStringLiteral("preset_%1.vzbox").arg(i));
        // The key in the map and the index in the record are kept equal.
        project.presets[i] = nestedPreset(i, names.at(i));
    }
    project.filePath = writeProject(folder, files);
    // With both flags off the import passes over the audio parts and logs a line for each, which
    // the tests count.
    project.hasMicrophones = false;
    project.hasAudioPlaylist = false;
    return project;
}

} // namespace import_manager_test

TEST(ImportManagerProject, AProjectThatCannotBeReadLeavesTheScenesAsTheyWere)
{
    test_support::TempFolder folder;
    QString const notZip = pathIn(folder, "text.vzpro");
    writeFile(notZip, "this is no archive");
    QString const withNestedText = pathIn(folder, "nested-text.vzpro");
    // The entry exists under the expected name, but its content is no package; the entry's
    // presence alone must not be enough.
    writeZip(withNestedText, {{"preset_0.vzbox", "not a package"}});

    struct Case
    {
        char const* what;
        QString path;
        std::vector<info::PresetInfo> presets;
    };
    // The project is to be refused as a whole in every case. The two writeProject() calls give the
    // same path, and neither package holds "preset_1.vzbox", the entry that is wanted and missing.
    // The last case has its entry for 300, so the index is what refuses it.
    std::vector<Case> const cases = {
        {"no package", pathIn(folder, "gone.vzpro"), {nestedPreset(0, "A")}},
        {"not a ZIP", notZip, {nestedPreset(0, "A")}},
        {"a nested preset missing",
         writeProject(folder, {"preset_0.vzbox"}),
         {nestedPreset(0, "A"), nestedPreset(1, "B")}},
        {"a nested preset that is no package", withNestedText, {nestedPreset(0, "A")}},
        {"a preset outside the slots",
         writeProject(folder, {"preset_0.vzbox", "preset_300.vzbox"}),
         {nestedPreset(0, "A"), nestedPreset(300, "B")}},
    };
    ImportManager manager(root().root.get());
    for (auto const& c : cases) {
        prepareBoxes(3);
        auto const before = scenes();
        int const live = collection()->liveBoxID();
        info::ProjectInfo project;
        project.filePath = c.path;
        for (auto const& preset : c.presets)
            project.presets[preset.index] = preset;
        // Starts as true, so the check for false cannot pass by the lambda not having run.
        bool result = true;
        auto const records = test_support::recordsLoggedBy([&] { result = manager.importProject(project, nullptr); });
        EXPECT_FALSE(result) << c.what;
        // Preset 0 is fine in some of the cases and still must not come in: the whole project is
        // checked before the first box is changed.
        EXPECT_EQ(scenes(), before) << c.what;
        EXPECT_EQ(collection()->liveBoxID(), live) << c.what;
        // The path follows the words "at path" directly in this message, and the text looked for
        // has to match it.
        EXPECT_EQ(
            test_support::countText(records, ("Unable to import the project file at path" + c.path).toStdString()), 1u)
            << c.what;
        // A refused project does not get as far as the audio parts.
        EXPECT_EQ(test_support::countText(records, "Skip importing microphones"), 0u) << c.what;
    }
}

TEST(ImportManagerProject, TheProjectReplacesEveryBoxAndSkipsWhatItDoesNotHold)
{
    test_support::TempFolder folder;
    info::ProjectInfo project = projectOfScenes(folder, {"First", "Second"});
    project.presets[0].layers = {layerRecord(), layerRecord()};

    // Four boxes against two scenes, so two boxes have to go.
    prepareBoxes(4);
    // The live box's slot is not among the project's: the scene imported into the box that survived as the live
    // one is kept, not cleared by the clean-up of the former live box.
    collection()->cutTo(collection()->idAtIndex(2));
    // The identifier is kept to show at the end that the live box was reused, not replaced,
    // although it stood in slot 2.
    int const live = collection()->liveBoxID();
    bool result = false;
    auto const records = test_support::recordsLoggedBy(
        [&] { result = ImportManager(root().root.get()).importProject(project, nullptr); });
    ASSERT_TRUE(result);
    auto const after = scenes();
    // Slots 2 and 3 are gone, also the one that was live.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, QStringLiteral("First"));
    EXPECT_EQ(after[0].layers, 2);
    EXPECT_EQ(after[1].name, QStringLiteral("Second"));
    EXPECT_EQ(collection()->liveBoxID(), live);
    EXPECT_EQ(test_support::countText(records, "Skip importing microphones"), 1u);
    EXPECT_EQ(test_support::countText(records, "Skip importing audio playlist"), 1u);
}

// The names of the scenes, in slot order.
QStringList sceneNames()
{
    QStringList names;
    for (auto const& scene : scenes())
        names << scene.name;
    return names;
}

// A project of three scenes comes in one scene per turn of the event loop: what the loop handles between the
// turns (here a timer, as the window's drawing and input are) sees the scenes made so far, and the caller of the
// waiting import gets the result once all of them are in. Another import asked for meanwhile is refused and
// leaves the running one whole.
TEST(ImportManagerProject, TheEventLoopTurnsBetweenTheScenesAndAnotherImportIsRefusedMeanwhile)
{
    test_support::TempFolder folder;
    info::ProjectInfo project = projectOfScenes(folder, {"First", "Second", "Third"});
    project.presets[1].layers = {layerRecord(), layerRecord(), layerRecord()};
    prepareBoxes(4);

    ImportManager manager(root().root.get());
    std::vector<int> madeAtTick;
    std::vector<bool> refusals;
    QTimer ticks;
    // An interval of 0 fires on every turn of the event loop, so no turn between two scenes is
    // missed.
    ticks.setInterval(0);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        QStringList const imported{"First", "Second", "Third"};
        int made = 0;
        // Counts the project's own names, so boxes called "Scene 0" and so on that are still there
        // do not add to the number.
        for (QString const& name : sceneNames())
            made += imported.contains(name) ? 1 : 0;
        madeAtTick.push_back(made);
        // The other imports are tried on the first tick alone; more tries would change the number
        // of log lines checked below.
        if (refusals.empty()) {
            EXPECT_TRUE(manager.isImportRunning());
            // This call comes from inside the event loop that the running import waits in. It has
            // to return false straight away instead of waiting in a loop of its own.
            refusals.push_back(manager.importProject(project, nullptr));
            refusals.push_back(manager.importPreset(nestedPreset(0, "Elsewhere"), nullptr));
            // A refused start returns false and must not call its callback, as nothing was begun
            // that could be reported.
            refusals.push_back(manager.startProjectImport(std::make_shared<info::ProjectInfo>(project), nullptr,
                                                          [](bool) { ADD_FAILURE() << "a refused import reported"; }));
        }
    });
    // Started before the import, because importProject() does not return until it is done and the
    // ticks have to come during its wait.
    ticks.start();
    bool result = false;
    auto const records = test_support::recordsLoggedBy([&] { result = manager.importProject(project, nullptr); });
    ticks.stop();

    ASSERT_TRUE(result);
    EXPECT_FALSE(manager.isImportRunning());
    EXPECT_EQ(sceneNames(), (QStringList{"First", "Second", "Third"}));
    // The second scene has all three of its layers, so the refused requests did not cut the
    // running import short.
    EXPECT_EQ(scenes()[1].layers, 3);
    EXPECT_EQ(refusals, (std::vector<bool>{false, false, false}));
    // Two lines, one from importProject() and one from startProjectImport(); the refused
    // importPreset() has a message of its own.
    EXPECT_EQ(
        test_support::countText(
            records,
            ("An import is running already; the project at " + project.filePath + " is not imported").toStdString()),
        2u);
    EXPECT_EQ(test_support::countText(records, "A project import is running; the preset is not imported"), 1u);
    // Ticks came between the scenes: after the first, and after the second.
    EXPECT_NE(std::find(madeAtTick.begin(), madeAtTick.end(), 1), madeAtTick.end());
    EXPECT_NE(std::find(madeAtTick.begin(), madeAtTick.end(), 2), madeAtTick.end());
    // Written once, by the import that ran; the refused ones do not reach that step.
    EXPECT_EQ(test_support::countText(records, "Skip importing microphones"), 1u);
}

// The import started without waiting returns at once and reports once every scene is in; a project that cannot
// be read is reported at once and changes nothing.
TEST(ImportManagerProject, AStartedImportReportsItsResultWhenItIsDone)
{
    test_support::TempFolder folder;
    // Handed over as a shared pointer because the import goes on after startProjectImport() has
    // returned.
    auto project = std::make_shared<info::ProjectInfo>(projectOfScenes(folder, {"First", "Second"}));
    prepareBoxes(3);

    ImportManager manager(root().root.get());
    std::vector<bool> reports;
    ASSERT_TRUE(manager.startProjectImport(project, nullptr, [&](bool imported) { reports.push_back(imported); }));
    EXPECT_TRUE(manager.isImportRunning());
    EXPECT_TRUE(reports.empty()) << "nothing is reported before the scenes come in";
    // The scenes come in on turns of the event loop, so the wait has to run events; sleeping would
    // not bring it further.
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !reports.empty(); }));
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(manager.isImportRunning());
    EXPECT_EQ(sceneNames(), (QStringList{"First", "Second"}));

    auto const before = scenes();
    // A copy, so that changing the path does not touch the record of the first import.
    auto unreadable = std::make_shared<info::ProjectInfo>(*project);
    unreadable->filePath = pathIn(folder, "gone.vzpro");
    reports.clear();
    test_support::recordsLoggedBy([&] {
        // The return value says that the import was accepted, not that it succeeded: it is true
        // here, and the failure comes through the callback.
        EXPECT_TRUE(
            manager.startProjectImport(unreadable, nullptr, [&](bool imported) { reports.push_back(imported); }));
    });
    // No events were run since the call, so the report was made inside startProjectImport()
    // itself.
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_FALSE(manager.isImportRunning());
    EXPECT_EQ(scenes(), before);
}

// The application quitting while a project comes in ends the wait early: the scenes that are left come in at once,
// so that the caller gets the whole import and nothing of it runs on after the caller's project is gone. A suite
// of its own, as the quit stays with the process's event loops.
TEST(ImportManagerQuit, QuittingWhileAProjectComesInFinishesItAtOnce)
{
    test_support::TempFolder folder;
    info::ProjectInfo const project = projectOfScenes(folder, {"First", "Second", "Third"});
    prepareBoxes(2);

    ImportManager manager(root().root.get());
    int quitAfter = -1;
    // Waits for the first turn of the event loop, which is the one importProject() runs, so the
    // quit falls into the middle of the import.
    QTimer::singleShot(0, [&] {
        quitAfter = int(scenes().size());
        QCoreApplication::exit(0);
    });
    // The result is still true: quitting ends the waiting between the scenes, not the import.
    EXPECT_TRUE(manager.importProject(project, nullptr));
    // -1 would mean that the timer did not fire. One box shows that the two prepared ones were
    // already reduced while most of the three scenes were still to come.
    EXPECT_EQ(quitAfter, 1) << "the quit came before the scenes";
    EXPECT_FALSE(manager.isImportRunning());
    EXPECT_EQ(sceneNames(), (QStringList{"First", "Second", "Third"}));
}

// A project's packed files are written out before its scenes come in, each once for every scene that shows it; a
// quit while they are written still brings every scene, each with the one copy.
TEST(ImportManagerQuit, PackedMediaAreWrittenOnceBeforeTheScenesAlsoWhenTheApplicationQuits)
{
    // The same package is imported twice, once undisturbed and once with a quit, and both runs
    // have to end alike.
    for (bool const quit : {false, true}) {
        SCOPED_TRACE(quit ? "quit at once" : "to the end");
        test_support::TempFolder folder;
        QByteArray const picture = pngBytes(QColor(4, 5, 6), 12);
        std::vector<Entry> entries;
        QString presets;
        for (int k = 0; k < 3; ++k) {
            QString const nested = pathIn(folder, QStringLiteral("n%1.vzbox").arg(k));
            // The three nested presets show one and the same file of the exporting machine, so a
            // copy made per scene would leave several files.
            writeZip(nested,
                     {{"preset.json", QStringLiteral(R"({"index": %1, "name": "Shared %1", "pip_mode": "free_pip",
                          "layers": [{"x": 0, "y": 0, "width": 1, "height": 1, "opacity": 100, "sources": [
                          {"type": "image", "config": {"path": "/exporter/Pictures/shared.png"}}]}]})")
                                          .arg(k)
                                          .toUtf8()}});
            entries.push_back({QStringLiteral("preset_%1.vzbox").arg(k), fileBytes(nested)});
            // The comma stands before every item but the first. The second arg() fills both places
            // of %2, so k = 1 gives ,{"index": 1, "path": "preset_1.vzbox"}.
            presets += QStringLiteral(R"(%1{"index": %2, "path": "preset_%2.vzbox"})").arg(k ? "," : "").arg(k);
        }
        entries.push_back({"project.json", (R"({"presets": [)" + presets + "]}").toUtf8()});
        // The media list and the picture belong to the project's own package; the nested presets
        // name the path but do not carry the file.
        entries.push_back({"media/media.json", R"({"file_list": [{"name": "shared.png",
            "archive_path": "media/0_shared.png", "orginal_path": "/exporter/Pictures/shared.png"}]})"});
        entries.push_back({"media/0_shared.png", picture});
        QString const package = pathIn(folder, "shared.vzpro");
        writeZip(package, entries);
        QDir const exportFolder(core::misc::imagesExportPath());
        QString const extracted = exportFolder.absoluteFilePath("shared.png");
        // The expected path has no suffix, so the name must be free before each of the two runs.
        QFile::remove(extracted);
        QFile::remove(exportFolder.absoluteFilePath("shared_1.png"));

        info::ProjectInfo project;
        // Read from the package this time, so names, layers and sources come from the nested
        // presets and not from records made by hand.
        ASSERT_TRUE(core::data::loadProject(package, project));
        MediaFilesExtractor extractor;
        ASSERT_TRUE(extractor.open(package));
        prepareBoxes(2);
        ImportManager manager(root().root.get());
        // Posted before the import starts, the quit comes at its first turn of the event loop.
        if (quit)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        ASSERT_TRUE(manager.importProject(project, &extractor));
        EXPECT_FALSE(manager.isImportRunning());

        EXPECT_EQ(sceneNames(), (QStringList{"Shared 0", "Shared 1", "Shared 2"}));
        // Every slot shows the same extracted file, which proves that the path was replaced in all
        // scenes, also in those brought in after the quit.
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(slot), 0)), QStringList{extracted}) << slot;
        EXPECT_EQ(fileBytes(extracted), picture);
        EXPECT_FALSE(QFileInfo::exists(exportFolder.absoluteFilePath("shared_1.png"))) << "written twice";
        QFile::remove(extracted);
    }
}

TEST(ImportManagerAudio, PlaylistItemsMicrophonesAndAPlaylistThatIsNotThere)
{
    auto const player = root().root->audioCore()->player();
    ASSERT_NE(player, nullptr);
    info::ProjectInfo project;
    // The type text has to be exactly "Radio" to make a radio item. The second item says "radio"
    // and becomes a file, although its location is a web address.
    project.audioPlaylist.items = {
        {"http://127.0.0.1:9/live", "Radio"}, {"http://127.0.0.1:9/radio.mp3", "radio"}, {"/music/song.mp3", "File"}};
    project.audioPlaylist.activatedItemIndex = 1;
    project.audioPlaylist.volume = 0.3f;
    project.audioPlaylist.paused = true;
    info::MicInfo absent;
    // A name that no device is expected to have, so the record matches nothing.
    absent.name = QStringLiteral("A microphone this machine does not have");
    absent.muted = true;
    project.microphones = {absent};

    ImportManager manager(root().root.get());
    EXPECT_NO_THROW(manager.importMicrophones(project));
    // A microphone that is not there is passed over: no exception, and none by that name appears
    // in the mixer.
    for (auto const& microphone : root().root->audioCore()->microphoneMixer()->microphones())
        EXPECT_NE(microphone->name(), absent.name);

    manager.importAudioPlaylist(project);
    auto* const playlist = player->playlist();
    ASSERT_NE(playlist, nullptr);
    // Ends the test when the count is wrong, since the loop below asks for three items by
    // position.
    ASSERT_EQ(playlist->count(), 3);
    using core::audio::source::Type;
    std::vector<Type> types;
    std::vector<QString> locations;
    for (int i = 0; i < 3; ++i) {
        auto const item = playlist->item(playlist->identifierByIndex(i));
        ASSERT_NE(item, nullptr);
        types.push_back(item->type);
        locations.push_back(item->location);
    }
    EXPECT_EQ(types, (std::vector<Type>{Type::radio, Type::file, Type::file}));
    EXPECT_EQ(locations[1], QStringLiteral("http://127.0.0.1:9/radio.mp3"));
    // The record gives a position while the player works with identifiers, so the index 1 has to
    // be translated to the identifier of the second item.
    EXPECT_EQ(player->activatedItem(), playlist->identifierByIndex(1));
    EXPECT_TRUE(player->isPaused());
    EXPECT_FLOAT_EQ(player->volume(), 0.3f);

    // The items stay in the record, so an empty playlist afterwards is due to this flag.
    project.audioPlaylist.havePlaylist = false;
    project.audioPlaylist.volume = 0.7f;
    project.audioPlaylist.muted = true;
    manager.importAudioPlaylist(project);
    // Both a missing and an empty playlist are accepted as "no playlist".
    EXPECT_TRUE(player->playlist() == nullptr || player->playlist()->count() == 0);
    // Volume and mute belong to the player and are applied even though there is no playlist to
    // fill.
    EXPECT_FLOAT_EQ(player->volume(), 0.7f);
    EXPECT_TRUE(player->isMuted());
}

namespace import_manager_test {

// Finds the first effects object of the box and gives its stack, or null when there is none. The
// pointer is borrowed from the object item, and a new import replaces the box's objects, so it has
// to be fetched again after each import.
core::video::effects::IStack* stackOf(core::video::box::IBox* box)
{
    for (auto const& item : box->objects()) {
        if (auto* const effects = dynamic_cast<core::video::EffectsObjectItem*>(item.data()))
            return effects->effectsStack().data();
    }
    return nullptr;
}

// Leaves groupHash as it is by default, which makes a record of a single effect; a member of a
// group gets it set by the caller.
info::EffectInfo effectRecord(QString const& hash, QString const& path, QRectF const& rect, bool hidden)
{
    info::EffectInfo effect;
    effect.hash = hash;
    effect.path = path;
    effect.rect = rect;
    effect.hidden = hidden;
    return effect;
}

} // namespace import_manager_test

TEST(ImportManagerEffects, EffectsAreStackedAndOnlyLowerCaseHashesTakeTheirPlaceAndState)
{
    test_support::TempFolder folder;
    QString const red = instantiator_fixtures::writePackage(folder.path() / "red.vzv", {});
    // Another colour makes another file and with it another hash, so the two effects can be told
    // apart.
    instantiator_fixtures::Vzv2Package bluePackage;
    bluePackage.colour = Qt::blue;
    QString const blue = instantiator_fixtures::writePackage(folder.path() / "blue.vzv", bluePackage);
    QString const redHash = core::video::effects::calculateHash(red).toHexString();
    QString const blueHash = core::video::effects::calculateHash(blue).toHexString();
    // The test rests on toHexString() giving lower case, as toUpper() has to produce a different
    // spelling below.
    ASSERT_EQ(redHash, redHash.toLower());

    QRectF const placed(0.5, 0.5, 0.2, 0.2);
    // A place that must not show up anywhere: it goes with the upper-case hash, whose record is
    // not used for the placement.
    QRectF const notApplied(0.6, 0.6, 0.1, 0.1);
    info::EffectsInfo effects;
    effects.index = 0;
    // Red has a lower-case hash, blue an upper-case one, and the third record has neither a known
    // effect nor a path to load it from.
    effects.effects = {effectRecord(redHash, red, placed, false),
                       effectRecord(blueHash.toUpper(), blue, notApplied, false),
                       effectRecord("00112233445566778899aabbccddeeff", QString(), placed, false)};
    // A member of a group is not stacked on its own.
    info::EffectInfo member = effectRecord(blueHash, blue, placed, false);
    member.groupHash = redHash;
    effects.effects.push_back(member);

    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    preset.objects.effects = {effects};
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    auto* const stack = stackOf(collection()->boxAtIndex(0));
    ASSERT_NE(stack, nullptr);
    auto const stacked = stack->effects();
    // Four records give two effects: the unknown one has no file, and the member of the group adds
    // none of its own.
    ASSERT_EQ(stacked.size(), 2);
    EXPECT_EQ(stacked[0]->hash().toHexString(), redHash);
    EXPECT_EQ(stacked[1]->hash().toHexString(), blueHash);
    EXPECT_EQ(placement(stacked[0]->rect()), placement(placed));
    EXPECT_NE(stacked[0]->visualState(), core::video::effects::VisualState::Hidden);
    // The member record above named the blue effect by its lower-case hash, so its place came from that record.
    EXPECT_EQ(placement(stacked[1]->rect()), placement(placed));

    // Takes the member record away, so that blue is named by its upper-case hash alone.
    effects.effects.pop_back();
    preset.objects.effects = {effects};
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    auto const again = stackOf(collection()->boxAtIndex(0))->effects();
    ASSERT_EQ(again.size(), 2);
    EXPECT_NE(placement(again[1]->rect()), placement(notApplied));
    // The effect is still stacked, but with no lower-case record for it it stays hidden, although
    // its record says that it is not.
    EXPECT_EQ(again[1]->visualState(), core::video::effects::VisualState::Hidden);
}

TEST(ImportManagerEffects, APackedEffectMissingHereIsWrittenIntoTheTemporaryEffectFolder)
{
    test_support::TempFolder folder;
    QString const made = instantiator_fixtures::writePackage(folder.path() / "made" / "green.vzv", {});
    // Bytes and hash are taken before the file is removed below.
    QByteArray const bytes = fileBytes(made);
    QString const hash = core::video::effects::calculateHash(made).toHexString();
    MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(writeMediaPackage(folder, {{"/exporter/effects/green.vzv", "green.vzv", bytes}})));
    // From here on the effect's file exists in the package alone, so it can be stacked only after
    // being extracted.
    QFile::remove(made);
    QString const destination = QDir(core::misc::tempEffectFolder()).absoluteFilePath("green.vzv");
    QFile::remove(destination);

    info::EffectsInfo effects;
    effects.effects = {effectRecord(hash, "/exporter/effects/green.vzv", QRectF(0.2, 0.2, 0.2, 0.2), false)};
    // A copy, because importEffects() rewrites the paths in the records it is given; the original
    // is still needed with the exporter's path.
    std::vector<info::EffectInfo> records = effects.effects;
    // A static call that needs no engine root: it writes the packed files and changes the records,
    // and stacks nothing.
    ImportManager::importEffects(extractor, records);
    EXPECT_EQ(records[0].path, destination);
    EXPECT_EQ(fileBytes(destination), bytes);

    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    // These records still name the exporter's path, so the preset import has to find the packed
    // effect by itself.
    preset.objects.effects = {effects};
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, &extractor));
    auto const stacked = stackOf(collection()->boxAtIndex(0))->effects();
    ASSERT_EQ(stacked.size(), 1);
    EXPECT_EQ(stacked[0]->hash().toHexString(), hash);
    EXPECT_EQ(placement(stacked[0]->rect()), placement(QRectF(0.2, 0.2, 0.2, 0.2)));
}

// An effect the catalogue does not hold stays at the path the project named; reading the box back, as an export
// does, must still name that file, or a second export leaves the effect out of its package.
TEST(ImportManagerEffects, AnEffectKeptAtItsOriginalPathIsNamedByItWhenTheBoxIsReadBack)
{
    test_support::TempFolder folder;
    // A colour of its own, so that no other test put this effect into the catalogue.
    instantiator_fixtures::Vzv2Package package;
    package.colour = Qt::darkCyan;
    QString const kept = instantiator_fixtures::writePackage(folder.path() / "kept" / "cyan.vzv", package);
    QString const hash = core::video::effects::calculateHash(kept).toHexString();
    ASSERT_TRUE(core::video::effects::Explorer::instance());
    // The precondition of the test: the catalogue must not know the effect, or the path read back
    // could come from there.
    ASSERT_TRUE(core::video::effects::Explorer::instance()
                    ->effectPath(core::video::effects::EffectHash(QByteArray::fromHex(hash.toLatin1())))
                    .isEmpty());

    info::EffectsInfo effects;
    effects.effects = {effectRecord(hash, kept, QRectF(0.2, 0.2, 0.2, 0.2), false)};
    prepareBoxes(1);
    info::PresetInfo preset;
    preset.index = 0;
    preset.objects.effects = {effects};
    ASSERT_TRUE(ImportManager(root().root.get()).importPreset(preset, nullptr));
    // The effect has to be stacked before the box is read back, or the checks on the path would
    // have nothing to look at.
    ASSERT_EQ(stackOf(collection()->boxAtIndex(0))->effects().size(), 1);

    // Reads the box into a record again, the opposite way of the import.
    info::PresetInfo const readBack =
        info::Introspector(root().root.get()).presetInfo(collection()->idAtIndex(std::size_t(0)));
    ASSERT_EQ(readBack.objects.effects.size(), 1u);
    ASSERT_EQ(readBack.objects.effects[0].effects.size(), 1u);
    EXPECT_EQ(readBack.objects.effects[0].effects[0].hash, hash);
    // The catalogue has no path for this hash, so the path must have been kept with the stacked
    // effect.
    EXPECT_EQ(readBack.objects.effects[0].effects[0].path, kept);
}

// The whole way from a Python-written project package: read by the reader, packed media found through the
// extractor opened on the package, imported.
TEST(ImportManagerProject, AProjectReadFromItsPackageIsImportedWithItsPackedMedia)
{
    test_support::TempFolder folder;
    QString const nestedA = pathIn(folder, "a.vzbox");
    writeZip(nestedA, {{"preset.json", R"({"index": 0, "name": "Read A", "pip_mode": "free_pip", "layers": [
                           {"x": 0.1, "y": 0.1, "width": 0.5, "height": 0.5, "opacity": 100,
                            "sources": [{"type": "image", "config": {"path": "/exporter/Pictures/read.png"}}]}]})"}});
    QString const nestedB = pathIn(folder, "b.vzbox");
    // The second preset has no layers and no mode, which must be enough for a scene.
    writeZip(nestedB, {{"preset.json", R"({"index": 1, "name": "Read B"})"}});
    QByteArray const picture = pngBytes(QColor(1, 2, 3), 15);
    QByteArray const list = R"({"file_list": [{"name": "read.png", "archive_path": "media/0_read.png",
                                               "orginal_path": "/exporter/Pictures/read.png"}]})";
    QString const package = pathIn(folder, "show.vzpro");
    writeZip(package, {{"project.json", R"({"presets": [{"index": 0, "path": "preset_0.vzbox"},
                                                         {"index": 1, "path": "preset_1.vzbox"}]})"},
                       {"preset_0.vzbox", fileBytes(nestedA)},
                       {"preset_1.vzbox", fileBytes(nestedB)},
                       {"media/media.json", list},
                       {"media/0_read.png", picture}});
    QString const extracted = QDir(core::misc::imagesExportPath()).absoluteFilePath("read.png");
    // Leaves the name free, so the copy gets the expected path without a suffix.
    QFile::remove(extracted);

    info::ProjectInfo project;
    ASSERT_TRUE(core::data::loadProject(package, project));
    MediaFilesExtractor extractor;
    // The reader does not hand over the media; the extractor opens the same package on its own and
    // is passed to the import beside the record.
    ASSERT_TRUE(extractor.open(package));
    // One box more than the project has scenes, so the import has to remove one as well.
    prepareBoxes(3);
    ASSERT_TRUE(ImportManager(root().root.get()).importProject(project, &extractor));

    auto const after = scenes();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, QStringLiteral("Read A"));
    EXPECT_EQ(after[1].name, QStringLiteral("Read B"));
    // The source in the package named the exporter's path; in the layer it has become the path of
    // the extracted copy.
    EXPECT_EQ(imageFiles(layerAt(collection()->boxAtIndex(0), 0)), QStringList{extracted});
    EXPECT_EQ(fileBytes(extracted), picture);
}
