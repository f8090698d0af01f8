// Opening project and preset packages through the import manager, on a real engine root: the warning's three
// answers and its "don't show again", a save first that fails, broken, hostile and foreign packages, the
// replacement of missing sources of every kind, and the slot a preset goes to.

#include "core/facade/projects.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "tests/support/hostile_archives.h"
#include "tests/support/peak_memory.h"
#include "tests/support/test_main.h"
#include "tests/ui/project/packages_fixture.h"

#include <QElapsedTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace packages_test {

namespace {

namespace src = core::video::source::info;

class ImportManagerTest : public Packages
{
protected:
    // A package of the first scene showing the picture, and the scene changed afterwards: a second layer with
    // another picture. An import of the package brings back the one layer.
    void SetUp() override
    {
        Packages::SetUp();
        scene = firstScene();
        first = makeImage(QDir(work).filePath(QStringLiteral("first.png")), Qt::red);
        second = makeImage(QDir(work).filePath(QStringLiteral("second.png")), Qt::green);
        addFileLayer(scene, first, false);
        package = QDir(work).filePath(QStringLiteral("saved.vzpro"));
        ASSERT_TRUE(exportProjectTo(package));
        addFileLayer(scene, second, false);
        ASSERT_EQ(filesOf(scene), (QStringList{first, second}));
    }

    // The files of the scene in the first slot now (the import makes new scenes).
    QStringList currentFiles() const
    {
        int const id = collection()->idAtIndex(0);
        return id < 0 ? QStringList() : filesOf(id);
    }

    // Answers the warning with the button (an empty text: its close button), the box ticked or not.
    static void answerWarning(DialogScript& script, QString const& button, bool tick)
    {
        script.on<ProjectImportWarning>([button, tick](ProjectImportWarning& warning) {
            checkBoxWithText(warning, QStringLiteral("Don't show this message again"))->setChecked(tick);
            click(button.isEmpty() ? textlessButton(warning) : buttonWithText(warning, button));
        });
    }

    // Tells what the warning dialog said and closes it.
    static void readWarning(DialogScript& script, QString& told)
    {
        script.on<ui::dialogs::StandardDialog>([&told](ui::dialogs::StandardDialog& warning) {
            told = warning.message();
            warning.reject();
        });
    }

    // No warning before project imports from here on: the one import that switches it off.
    void switchWarningOff()
    {
        DialogScript script;
        answerWarning(script, QStringLiteral("Import New Presets"), true);
        ASSERT_TRUE(importer->importProject(package, false));
        ASSERT_FALSE(importer->warningEnabled());
    }

    int scene = -1;
    QString first;
    QString second;
    QString package;
};

TEST_F(ImportManagerTest, TheWarningsThreeAnswersAndItsBox)
{
    // Closed, with the box ticked: nothing happens and the box is ignored.
    {
        DialogScript script;
        answerWarning(script, QString(), true);
        EXPECT_FALSE(importer->importProject(package, false));
    }
    EXPECT_EQ(currentFiles(), (QStringList{first, second}));
    EXPECT_TRUE(importer->warningEnabled());

    // Save first, then the export dialog cancelled: the import goes on.
    {
        DialogScript script;
        answerWarning(script, QStringLiteral("Save Current Presets"), false);
        script.on<ProjectExport>(
            [](ProjectExport& dialog) { click(buttonWithText(dialog, QStringLiteral("Cancel"))); });
        EXPECT_TRUE(importer->importProject(package, false));
        EXPECT_TRUE(script.done()) << "the export dialog was shown";
    }
    EXPECT_EQ(currentFiles(), QStringList{first});
    EXPECT_TRUE(importer->warningEnabled());

    // Import at once with the box ticked: no warning from then on, also for the next run's manager.
    addFileLayer(collection()->idAtIndex(0), second, false);
    {
        DialogScript script;
        answerWarning(script, QStringLiteral("Import New Presets"), true);
        EXPECT_TRUE(importer->importProject(package, false));
    }
    EXPECT_EQ(currentFiles(), QStringList{first});
    EXPECT_FALSE(importer->warningEnabled());
    ui::project::ImportManager nextRun(core(), exporter.get());
    EXPECT_FALSE(nextRun.warningEnabled());
    addFileLayer(collection()->idAtIndex(0), second, false);
    EXPECT_TRUE(importer->importProject(package, false)) << "no warning is waited for";
    EXPECT_EQ(currentFiles(), QStringList{first});
}

// The current scenes could not be saved: they stay, and the import does not replace them.
TEST_F(ImportManagerTest, ASaveFirstThatFailsStopsTheImport)
{
    QString const locked = unwritableFolder();
    DialogScript script;
    answerWarning(script, QStringLiteral("Save Current Presets"), false);
    QString told;
    script.on<ProjectExport>([&](ProjectExport& dialog) {
        setTarget(dialog, QDir(locked).filePath(QStringLiteral("current")));
        click(buttonWithText(dialog, QStringLiteral("Save")));
        waitFor([&] { return !told.isEmpty(); });
        click(buttonWithText(dialog, QStringLiteral("Cancel")));
    });
    readWarning(script, told);
    EXPECT_FALSE(importer->importProject(package, false));
    EXPECT_EQ(told.toStdString(), "An error occurred");
    EXPECT_EQ(currentFiles(), (QStringList{first, second}));
}

// What cannot be read as a package is told once and changes nothing, in bounded time and memory.
TEST_F(ImportManagerTest, BrokenHostileAndForeignPackagesAreToldAndReplaceNothing)
{
    QString const hostile = QDir(work).filePath(QStringLiteral("hostile"));
    QDir().mkpath(hostile);
    test_support::makeHostileArchives(hostile);
    QFile original(package);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray const bytes = original.readAll();
    auto const write = [&](QString const& name, QByteArray const& content) {
        QString const path = QDir(work).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    };
    auto const renamed = [&](QString const& archive) {
        QString const path = QDir(work).filePath(archive + QStringLiteral(".vzpro"));
        EXPECT_TRUE(QFile::copy(QDir(hostile).filePath(archive), path));
        return path;
    };
    QByteArray damaged = bytes;
    for (int k = damaged.size() / 3; k < damaged.size() * 2 / 3; k += 7)
        damaged[k] = char(damaged[k] ^ 0x5a);
    // Bytes of the nested preset's document changed: the archive's checksum of the nested package fails.
    QByteArray damagedScene = bytes;
    int const nestedDocument = damagedScene.indexOf("preset.json");
    ASSERT_GT(nestedDocument, 0);
    for (int k = nestedDocument + 40; k < std::min<int>(damagedScene.size(), nestedDocument + 80); ++k)
        damagedScene[k] = char(damagedScene[k] ^ 0x5a);
    struct Case
    {
        char const* name;
        QString path;
    };
    Case const cases[] = {
        {"damaged", write(QStringLiteral("damaged.vzpro"), damaged)},
        {"a damaged scene", write(QStringLiteral("scene.vzpro"), damagedScene)},
        {"truncated", write(QStringLiteral("truncated.vzpro"), bytes.left(bytes.size() / 2))},
        {"empty", write(QStringLiteral("empty.vzpro"), QByteArray())},
        {"a text", write(QStringLiteral("notes.vzpro"), QByteArrayLiteral("not a package\n"))},
        {"a foreign archive", renamed(QStringLiteral("good.zip"))},
        {"a bomb", renamed(QStringLiteral("bomb.zip"))},
        {"overlapping entries", renamed(QStringLiteral("overlap.zip"))},
        {"a huge declared entry", renamed(QStringLiteral("zip64-huge.zip"))},
        {"many small entries", renamed(QStringLiteral("many-small.zip"))},
        {"too many entries", renamed(QStringLiteral("zip64-too-many.zip"))},
        {"a missing file", QDir(work).filePath(QStringLiteral("gone.vzpro"))},
    };
    switchWarningOff();
    QStringList const kept = currentFiles();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        QString told;
        DialogScript script;
        readWarning(script, told);
        long long const before = test_support::anonymousResidentKiB();
        test_support::resetPeakResident();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(importer->importProject(c.path, false));
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_LT(test_support::peakResidentKiB() - before, 512 * 1024) << "memory grew without bound";
        EXPECT_EQ(told.toStdString(), "Project can't be opened because the file is either unsupported or corrupted");
        EXPECT_EQ(currentFiles(), kept);
    }
    // The same for a preset.
    QString told;
    DialogScript script;
    readWarning(script, told);
    EXPECT_FALSE(importer->importPreset(cases[0].path, 0));
    EXPECT_EQ(told.toStdString(), "Preset can't be opened because the file is either unsupported or corrupted");
    EXPECT_EQ(currentFiles(), kept);
}

// A file the package neither carries nor finds here is offered for replacement; what the user picks is imported,
// and a dialog not applied imports nothing. Packed media need no replacement even with the originals gone.
TEST_F(ImportManagerTest, MissingFilesAreReplacedOrCarriedByThePackage)
{
    switchWarningOff();
    addFileLayer(collection()->idAtIndex(0), second, false);
    QString const moved = QDir(work).filePath(QStringLiteral("moved.png"));
    ASSERT_TRUE(QFile::rename(first, moved));
    {
        DialogScript script;
        script.on<ReplaceMissingResources>(
            [](ReplaceMissingResources& dialog) { click(buttonWithText(dialog, QStringLiteral("Cancel"))); });
        EXPECT_FALSE(importer->importProject(package, false));
    }
    EXPECT_EQ(currentFiles(), (QStringList{first, second}));

    int rows = 0;
    DialogScript script;
    script.on<ReplaceMissingResources>([&](ReplaceMissingResources& dialog) {
        rows = dialog.rowCount();
        auto* const path = dialog.findChildren<ui::controls::LineEdit*>().front();
        path->setText(QDir::toNativeSeparators(moved));
        emit path->textChanged();
        QApplication::processEvents();
        click(buttonWithText(dialog, QStringLiteral("Apply")));
    });
    EXPECT_TRUE(importer->importProject(package, false));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(currentFiles(), QStringList{moved});

    // Packed: the original goes, the package carries it.
    QString const packed = QDir(work).filePath(QStringLiteral("packed.vzpro"));
    ASSERT_TRUE(exportProjectTo(packed, {QStringLiteral("Image files")}));
    ASSERT_TRUE(QFile::remove(moved));
    bool asked = false;
    {
        DialogScript never;
        never.on<ReplaceMissingResources>(
            [&](ReplaceMissingResources& dialog) {
                asked = true;
                dialog.reject();
            },
            false);
        EXPECT_TRUE(importer->importProject(packed, false));
    }
    EXPECT_FALSE(asked);
    QStringList const files = currentFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QFileInfo(files.front()).isFile()) << "written out of the package: " << files.front().toStdString();
}

// The kinds the engine finds missing on this machine (a camera, a display, a presentation and a PDF that are not
// here; IP cameras the package carries and NDI senders count as present): the facade writes each replacement into
// the opened package's source, which is then imported with it. The rows of the other kinds are the dialog's.
TEST_F(ImportManagerTest, EveryReplaceableKindTakesItsReplacement)
{
    int const target = firstScene();
    core::video::box::IBox* const box = collection()->boxByID(target);
    QString const slides = makeImage(QDir(work).filePath(QStringLiteral("slides.png")), Qt::gray);
    struct Case
    {
        QSharedPointer<src::Info> missing;
        QVariant replacement;
        std::function<QString(src::Info const&)> read;
    };
    auto const camera = QSharedPointer<src::CameraInfo>::create(QStringLiteral("Gone Camera"));
    auto const screen = QSharedPointer<src::ScreenInfo>::create(QStringLiteral("Gone Display"));
    auto const presentation = QSharedPointer<src::PresentationInfo>::create(QDir(work).filePath("gone.pptx"));
    auto const pdf = QSharedPointer<src::PdfInfo>::create(QDir(work).filePath("gone.pdf"));
    Case const cases[] = {
        {camera, QStringLiteral("Other Camera"), [](src::Info const& i) { return i.name(); }},
        {screen, QStringLiteral("Other Display"),
         [](src::Info const& i) { return qobject_cast<src::ScreenInfo const*>(&i)->monitor(); }},
        {presentation, slides,
         [](src::Info const& i) { return qobject_cast<src::PresentationInfo const*>(&i)->path(); }},
        {pdf, slides, [](src::Info const& i) { return qobject_cast<src::PdfInfo const*>(&i)->path(); }},
    };
    for (auto const& layer : box->layers())
        box->removeLayer(layer);
    for (Case const& c : cases) {
        auto const layer = box->createLayer();
        ASSERT_TRUE(layer->player()->playlist()->pushSource(c.missing));
    }
    QString const devices = QDir(work).filePath(QStringLiteral("devices.vzpro"));
    ASSERT_TRUE(exportProjectTo(devices));

    core::facade::Projects& projects = core()->projects();
    int const opened = projects.openProject(devices);
    ASSERT_NE(opened, 0);
    QList<core::facade::MissingSource> const missing = projects.missingSources(opened);
    QStringList kinds;
    for (auto const& source : missing)
        kinds << QString::number(int(source.kind));
    ASSERT_EQ(missing.size(), int(std::size(cases))) << kinds.join(' ').toStdString();
    for (int k = 0; k < missing.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(missing[k].kind, cases[k].missing->type());
        EXPECT_TRUE(projects.replaceSource(opened, missing[k].id, cases[k].replacement));
        EXPECT_FALSE(projects.replaceSource(opened, missing[k].id, QVariant())) << "a null value writes nothing";
    }
    ASSERT_TRUE(projects.importPackage(opened));
    core::video::box::IBox* const imported = collection()->boxAtIndex(0);
    ASSERT_NE(imported, nullptr);
    // The device and document sources, in order (the pictures of the fixture's layers left out).
    std::vector<QSharedPointer<src::Info>> shown;
    for (auto const& layer : imported->layers()) {
        auto const playlist = layer->player()->playlist();
        for (int const item : playlist->orderedIdentifiers()) {
            auto const source = playlist->item(item);
            if (source->type() != src::Type::Image)
                shown.push_back(source);
        }
    }
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        auto const& source = shown[k];
        EXPECT_EQ(cases[k].read(*source).toStdString(), cases[k].replacement.toString().toStdString());
    }
}

// A preset from a box menu goes into that box's slot; one handed over from outside keeps its stored slot.
TEST_F(ImportManagerTest, APresetGoesToTheChosenSlotOrToItsOwn)
{
    QString const preset = QDir(work).filePath(QStringLiteral("one.vzbox"));
    {
        DialogScript script;
        script.on<ProjectExport>([&](ProjectExport& dialog) {
            setTarget(dialog, QDir(work).filePath(QStringLiteral("one")));
            click(buttonWithText(dialog, QStringLiteral("Save")));
        });
        exporter->exportPreset(scene);
    }
    ASSERT_TRUE(QFileInfo(preset).isFile());

    sceneAt(1);
    sceneAt(2);
    EXPECT_TRUE(importer->importPreset(preset, 2));
    ASSERT_GE(collection()->idAtIndex(2), 0);
    EXPECT_EQ(filesOf(collection()->idAtIndex(2)), (QStringList{first, second}));
    EXPECT_EQ(currentFiles(), (QStringList{first, second})) << "the first slot is left alone";

    ASSERT_TRUE(scenes().clear(collection()->idAtIndex(0)));
    EXPECT_TRUE(currentFiles().isEmpty());
    EXPECT_TRUE(importer->importPreset(preset, ui::project::ImportManager::storedSlot));
    EXPECT_EQ(currentFiles(), (QStringList{first, second}));
}

} // namespace

} // namespace packages_test
