// Packages written by the export manager on its own thread, checked from the outside with zipinfo and unzip.

#include "libcore/data/export/export_manager.h"
#include "libcore/data/tags.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/ip_camera_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/screen_info.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// Exercises preset and project exports end to end: a test builds records in memory, hands them to
// an ExportManager, waits on the returned task and then reads the package with zipinfo and unzip.
// The small helpers build the media files and records and turn the tools' output into entry lists,
// bytes or JSON. Exports run one at a time, so tests that need to act before an export begins
// first queue one that blocks on a FIFO, connect or cancel, and then release it. TMPDIR and the
// settings store are shared by the whole process, so tests that touch them put them back.
VZ_USE_TEST_MAIN(gui_application);

namespace export_manager_test {

namespace tags = core::data::tags;
namespace src = core::video::source::info;
using core::data::ExportOptions;
using core::data::ExportTask;
using State = core::data::ExportTask::State;

QString qpath(std::filesystem::path const& path)
{
    return QString::fromStdString(path.string());
}

// Returns standard output alone. The exit code is not looked at, so a tool that fails shows up as
// empty or short output in the caller's own comparison.
QByteArray runTool(QString const& program, QStringList const& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False on a timeout of 20 seconds and also when the program could not be started; in the
    // second case the state is already NotRunning and there is nothing to kill.
    EXPECT_TRUE(process.waitForFinished(20000)) << program.toStdString();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        // The killed process has to be reaped before the QProcess goes out of scope, as destroying
        // one that still runs is an error in Qt.
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

struct ZipEntry
{
    std::string method;
    std::string name;
    bool folder = false;
};

// zipinfo's long listing: permissions first, the method sixth, the name last.
std::vector<ZipEntry> listEntries(QString const& package)
{
    std::vector<ZipEntry> entries;
    for (auto const& line : QString::fromUtf8(runTool("zipinfo", {package})).split('\n')) {
        QStringList const fields = line.split(' ', Qt::SkipEmptyParts);
        // An entry line such as "-rw-r--r-- 2.0 unx 5000 b- stor 24-Jan-01 10:00 preset.json"
        // gives exactly nine fields, with "stor" at index 5. The archive header and the totals
        // line fail the test on the first character or the count. Names are taken from the last
        // field, so the tests use names without spaces.
        if (fields.size() < 9 || !(fields[0].startsWith('-') || fields[0].startsWith('d')))
            continue;
        entries.push_back({fields[5].toStdString(), fields.last().toStdString(), fields[0].startsWith('d')});
    }
    return entries;
}

std::vector<std::string> names(std::vector<ZipEntry> const& entries)
{
    std::vector<std::string> result;
    for (auto const& entry : entries)
        result.push_back(entry.name);
    return result;
}

// With -p unzip writes just the bytes of the member, without a heading, so the result can be
// compared with the source file directly. A name that is not in the package gives an empty array.
QByteArray member(QString const& package, QString const& name)
{
    return runTool("unzip", {"-p", package, name});
}

// A parse error is recorded but does not stop the test; the lookups that follow then work on
// whatever was parsed, and the name in the message tells which member was at fault.
Json::Value memberJson(QString const& package, QString const& name)
{
    Json::Value value;
    EXPECT_TRUE(Json::Reader().parse(member(package, name).toStdString(), value)) << name.toStdString();
    return value;
}

bool unzipTestPasses(QString const& package)
{
    QProcess process;
    // The -t switch makes unzip read the members through and compare their checksums, which the
    // zipinfo listing alone does not do.
    process.start("unzip", {"-tq", package});
    process.waitForFinished(20000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The name may carry folders, as in "b/logo.png": they are created first, because QFile::open does
// not make them. The file is flushed and closed by its destructor on return, so callers can use
// the path at once.
QString writeFile(std::filesystem::path const& folder, QString const& name, QByteArray const& bytes)
{
    QString const path = QDir(qpath(folder)).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

core::info::SourceInfo item(src::info_ptr const& info)
{
    return {info, false, {}, {}};
}

// Builds one layer with one source per file. The ending decides the kind: .png and .jpg become
// images and all else, FIFOs included, a movie. That choice matters because the export options
// select media by kind.
core::info::PresetInfo presetShowing(QStringList const& files)
{
    core::info::PresetInfo preset;
    auto& layer = preset.layers.emplace_back();
    for (auto const& file : files) {
        if (file.endsWith(".png") || file.endsWith(".jpg"))
            layer.sources.push_back(item(QSharedPointer<src::ImageInfo>::create(file)));
        else
            layer.sources.push_back(item(QSharedPointer<src::MovieInfo>::create(file)));
    }
    return preset;
}

// Sets only the switches for packing files. Switches for document content, such as microphones and
// the audio playlist, keep their defaults, and tests that need them add them on top.
ExportOptions allMedia()
{
    ExportOptions options;
    options.includeEffectFiles = options.includeImageFiles = options.includeMovieFiles = true;
    options.includePdfFiles = options.includePresentationFiles = true;
    return options;
}

// Waits for the task and runs the events its deleteLater needs.
State finish(std::shared_ptr<ExportTask> const& task)
{
    // Waiting comes first, so the state read at the end is the final one and signals the export
    // thread queued to this thread are already there to be delivered.
    task->wait();
    QCoreApplication::processEvents();
    return task->state();
}

// The folder that QDir::tempPath() names for the time of a test.
class PrivateTemp
{
public:
    // The old value is saved in the initialiser list, before the body overwrites the variable.
    PrivateTemp() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_folder.str().c_str()); }
    // A variable that was not set reads back as a null array and is unset again; restoring it as
    // an empty string would leave a different environment for the tests that follow.
    ~PrivateTemp() { m_old.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_old); }
    // Without the test runner's log folder, which the logging makes there on its first record.
    QStringList contents() const
    {
        // Hidden entries are listed too, so a temporary file with a leading dot cannot go
        // unnoticed.
        QStringList entries =
            QDir(qpath(m_folder.path())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](QString const& name) { return name.startsWith("vz-log-test."); }),
                      entries.end());
        return entries;
    }

private:
    test_support::TempFolder m_folder;
    QByteArray m_old;
};

// Holds the export thread: a task packing a FIFO blocks on it until the test writes it and closes it, so that what
// is queued behind it waits. Released at the latest when it goes, so that a failed test cannot hang the manager.
class FifoBlocker
{
public:
    // Keeps a reference to nothing but queues its task on the manager, so declare a blocker after
    // the manager: it is then destroyed first and lets the export thread go before the manager is
    // torn down.
    FifoBlocker(core::data::ExportManager& manager, std::filesystem::path const& folder)
        : m_fifo(qpath(folder / "held.mov"))
    {
        // The FIFO must exist before the export is queued, since the export thread may open it
        // immediately. mkfifo fails on a name already taken, so two blockers need different
        // folders.
        EXPECT_EQ(::mkfifo(m_fifo.toLocal8Bit().constData(), 0600), 0);
        ExportOptions options;
        // The .mov ending makes the FIFO a movie source, and without this switch it would be left
        // out of the package and block nothing.
        options.includeMovieFiles = true;
        task = manager.exportPreset(presetShowing({m_fifo}), qpath(folder / "held.vzbox"), options);
    }
    ~FifoBlocker() { release(); }

    // May be called by the test and again by the destructor; only the first call does anything.
    void release()
    {
        if (m_released)
            return;
        // Set before the attempt, so that after a failed one the destructor does not wait through
        // the whole retry time again.
        m_released = true;
        // Only once the export thread has the FIFO open: bytes written before would be dropped with the pipe.
        int fd = -1;
        // Opening a FIFO for writing with O_NONBLOCK fails while no reader has it open, so a valid
        // descriptor proves that the export thread has arrived. 2000 attempts with 10 ms between
        // them give it about 20 seconds.
        for (int attempt = 0; fd < 0 && attempt < 2000; ++attempt) {
            fd = ::open(m_fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GE(fd, 0);
        // Four bytes fit in the pipe's buffer, so the non-blocking write is not cut short. Closing
        // the descriptor afterwards gives the reader its end of file, and the held export can
        // finish.
        EXPECT_EQ(::write(fd, "held", 4), 4);
        ::close(fd);
    }

    std::shared_ptr<ExportTask> task;

private:
    QString m_fifo;
    bool m_released = false;
};

TEST(PresetPackage, EntriesStoredInWritingOrderWithMediaAndPayloads)
{
    test_support::TempFolder folder;
    QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QDir().mkpath(qpath(folder.path() / "a"));
    picture.save(qpath(folder.path() / "a" / "logo.png"));
    QString const first = qpath(folder.path() / "a" / "logo.png");
    // Shares its file name with the first picture but lies in another folder, so the two can only
    // be told apart in the package by their number.
    QString const second = writeFile(folder.path(), "b/logo.png", "second logo");
    QString const movie = writeFile(folder.path(), "clip.mov", QByteArray(100000, 'm'));
    QString const effect = writeFile(folder.path(), "glow.vze", "effect package");

    auto preset = presetShowing({first, second, movie});
    preset.preview = picture;
    // Names a file that a layer source already shows. The package is expected to hold it once,
    // which is why four media entries are counted below and not five.
    preset.layers[0].virtualBackground.backgroundFilePath = first;
    core::info::DrawInfo draw;
    draw.picture = picture;
    preset.objects.draws.push_back(draw);
    core::info::LowerThirdInfo titles;
    titles.index = 1;
    titles.titles.push_back({7, true, QByteArray("title bytes")});
    preset.objects.lowerThirds.push_back(titles);
    core::info::EffectsInfo stack;
    stack.index = 2;
    stack.effects.push_back({{}, {}, effect, false, false, {}});
    preset.objects.effects.push_back(stack);

    QString const package = qpath(folder.path() / "scene.vzbox");
    core::data::ExportManager manager;
    auto const task = manager.exportPreset(preset, package, allMedia());
    // Fatal on purpose: the checks below all read the package, which exists only if the export
    // succeeded.
    ASSERT_EQ(finish(task), State::Succeeded);
    EXPECT_EQ(task->progress(), 1.0);
    EXPECT_TRUE(unzipTestPasses(package));

    auto const entries = listEntries(package);
    // Two payloads, preset.json, preview.png, four media files and media.json make nine.
    ASSERT_EQ(entries.size(), 9u) << ::testing::PrintToString(names(entries));
    for (auto const& entry : entries) {
        EXPECT_EQ(entry.method, "stor") << entry.name;
        EXPECT_FALSE(entry.folder) << entry.name;
    }
    // Payloads first (the drawing before the title, by stacking position), then the documents and the media.
    EXPECT_EQ(entries[0].name.rfind("files/", 0), 0u);
    // "files/" takes 6 characters, which leaves 36 for the generated part of the name.
    EXPECT_EQ(entries[0].name.size(), 6u + 36u);
    EXPECT_EQ(entries[1].name.rfind("files/", 0), 0u);
    EXPECT_EQ(entries[2].name, "preset.json");
    EXPECT_EQ(entries[3].name, "preview.png");
    EXPECT_EQ(entries[8].name, "media/media.json");

    Json::Value const document = memberJson(package, "preset.json");
    // The document does not embed the payload; it holds the name of the entry, so reference and
    // entry have to agree exactly.
    EXPECT_EQ(document[tags::kDrawObject][0][tags::kDrawPicture].asString(), entries[0].name);
    EXPECT_EQ(document[tags::kLowerThirdObject][0][tags::kPresets][0][tags::kExportedData].asString(), entries[1].name);
    EXPECT_EQ(member(package, QString::fromStdString(entries[1].name)), QByteArray("title bytes"));
    QImage stored;
    EXPECT_TRUE(stored.loadFromData(member(package, QString::fromStdString(entries[0].name)), "PNG"));
    EXPECT_EQ(stored.pixelColor(1, 1), QColor(Qt::red));
    // Effects were not asked for in the document, yet their packages are packed.
    EXPECT_FALSE(document.isMember(tags::kEffects));

    Json::Value const list = memberJson(package, "media/media.json")[tags::kFileList];
    ASSERT_EQ(list.size(), 4u);
    // Which original gets which number is left open here. Collecting the originals in a set and
    // comparing it at the end proves that the four list items are four different files: a repeated
    // one would leave the set with three.
    std::set<std::string> originals;
    for (Json::ArrayIndex k = 0; k < list.size(); ++k) {
        QString const archive = QString::fromStdString(list[k][tags::kArchivePath].asString());
        QString const original = QString::fromStdString(list[k][tags::kOrginalPath].asString());
        QString const name = QFileInfo(original).fileName();
        // The number is the position in the list and the rest is the bare file name, so clip.mov
        // at position 2 would be stored as "media/2_clip.mov".
        EXPECT_EQ(archive, QString("media/%1_%2").arg(k).arg(name));
        EXPECT_EQ(list[k][tags::kName].asString(), name.toStdString());
        // The media start at entry 4, behind two payloads, the document and the preview.
        EXPECT_EQ(entries[4 + k].name, archive.toStdString());
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(member(package, archive), file.readAll()) << archive.toStdString();
        originals.insert(original.toStdString());
    }
    EXPECT_EQ(originals, (std::set<std::string>{first.toStdString(), second.toStdString(), movie.toStdString(),
                                                effect.toStdString()}));
}

TEST(PresetPackage, SelectionAndToleratedFailures)
{
    test_support::TempFolder folder;
    QString const image = writeFile(folder.path(), "photo.jpg", "jpeg bytes");
    QString const movie = writeFile(folder.path(), "clip.mov", "movie bytes");
    core::data::ExportManager manager;

    // Nothing selected: the document alone.
    QString const bare = qpath(folder.path() / "bare.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(presetShowing({image, movie}), bare, {})), State::Succeeded);
    EXPECT_EQ(names(listEntries(bare)), (std::vector<std::string>{"preset.json"}));

    // Only movies: the picture stays out.
    ExportOptions movies;
    movies.includeMovieFiles = true;
    QString const onlyMovie = qpath(folder.path() / "movie.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(presetShowing({image, movie}), onlyMovie, movies)), State::Succeeded);
    // The picture comes first in the layer, yet the movie gets number 0: files that are not
    // selected are not counted.
    EXPECT_EQ(names(listEntries(onlyMovie)),
              (std::vector<std::string>{"preset.json", "media/0_clip.mov", "media/media.json"}));

    // A resource and an effect package that cannot be packed are skipped, and use up no number.
    auto preset = presetShowing({QStringLiteral(":/no/such/picture.png")});
    core::info::EffectsInfo stack;
    // A missing effect package is tolerated, unlike a missing movie, which makes the whole export
    // fail in the failure test below.
    stack.effects.push_back({{}, {}, qpath(folder.path() / "gone.vze"), false, false, {}});
    preset.objects.effects.push_back(stack);
    QString const skipped = qpath(folder.path() / "skipped.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(preset, skipped, allMedia())), State::Succeeded);
    // The list is written although no file made it in, because media were asked for; the bare
    // package above, with no media selected, has no list at all.
    EXPECT_EQ(names(listEntries(skipped)), (std::vector<std::string>{"preset.json", "media/media.json"}));
    Json::Value const list = memberJson(skipped, "media/media.json")[tags::kFileList];
    // The size of a missing or null value is 0 as well, so the type is checked to be sure that an
    // empty array was really written.
    EXPECT_TRUE(list.isArray());
    EXPECT_EQ(list.size(), 0u);
}

TEST(PresetPackage, TemplateNamesAndPreview)
{
    test_support::TempFolder folder;
    QImage jpeg(8, 6, QImage::Format_RGB32);
    jpeg.fill(Qt::blue);
    QString const jpegPath = qpath(folder.path() / "preview.jpg");
    ASSERT_TRUE(jpeg.save(jpegPath, "JPEG"));
    QFile jpegFile(jpegPath);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    // Kept as raw bytes, because the package is compared with the file itself and not with a
    // decoded picture.
    QByteArray const jpegBytes = jpegFile.readAll();

    core::info::PresetInfo preset;
    auto& layer = preset.layers.emplace_back();
    // Both names are particular to one machine, and the template is expected to carry general ones
    // in their place.
    layer.sources = {item(QSharedPointer<src::CameraInfo>::create(QStringLiteral("Studio Cam"))),
                     item(QSharedPointer<src::ScreenInfo>::create(QStringLiteral("DP-1")))};
    // 5 by 5 against the 8 by 6 of the JPEG, so the size shows which of the two pictures ended up
    // in the package.
    preset.preview = QImage(5, 5, QImage::Format_ARGB32_Premultiplied);
    preset.preview.fill(Qt::transparent);

    ExportOptions options;
    options.asTemplate = true;
    options.templatePreviewPath = jpegPath;
    core::data::ExportManager manager;
    QString const package = qpath(folder.path() / "template.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(preset, package, options)), State::Succeeded);
    Json::Value const sources = memberJson(package, "preset.json")[tags::kLayers][0][tags::kSources];
    EXPECT_EQ(sources[0][tags::kConfig][tags::kName].asString(), "Default Camera");
    EXPECT_EQ(sources[1][tags::kConfig][tags::kMonitor].asString(), "Primary Monitor");
    // The picture is copied byte for byte: the entry is called preview.png but still holds JPEG
    // data.
    EXPECT_EQ(member(package, "preview.png"), jpegBytes);

    // A template picture that is not there: the scene's own preview, as PNG.
    options.templatePreviewPath = qpath(folder.path() / "missing.jpg");
    QString const fallback = qpath(folder.path() / "fallback.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(preset, fallback, options)), State::Succeeded);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(member(fallback, "preview.png"), "PNG"));
    EXPECT_EQ(stored.size(), QSize(5, 5));
}

// The camera comes from this machine's stored settings, taken when the export starts.
TEST(PresetPackage, StoredIpCameraGoesInWithoutItsPassword)
{
    auto* const cameras = core::settings::globalSettings()->ipcamera();
    ASSERT_TRUE(cameras->addCamera({QStringLiteral("Gate"), QStringLiteral("rtsp://192.0.2.7/stream"), 500,
                                    QStringLiteral("operator"), QStringLiteral("pa55-word-xyz"), true,
                                    QRectF(0, 0, 0.5, 1), false}));
    test_support::TempFolder folder;
    core::info::PresetInfo preset;
    // The source carries only the camera's name. The address, login and crop checked below can
    // therefore only come from the entry added to the settings.
    preset.layers.emplace_back().sources.push_back(
        item(QSharedPointer<src::IPCameraInfo>::create(QStringLiteral("Gate"))));
    core::data::ExportManager manager;
    QString const package = qpath(folder.path() / "ipcam.vzbox");
    ASSERT_EQ(finish(manager.exportPreset(preset, package, {})), State::Succeeded);
    // Taken out before the checks, so a failing one does not leave the camera in the settings for
    // other tests.
    cameras->removeCamera(QStringLiteral("Gate"));

    Json::Value const source = memberJson(package, "preset.json")[tags::kLayers][0][tags::kSources][0];
    EXPECT_EQ(source[tags::kConfig][tags::kUrl].asString(), "rtsp://192.0.2.7/stream");
    EXPECT_EQ(source[tags::kConfig][tags::kLogin].asString(), "operator");
    EXPECT_FALSE(source[tags::kConfig].isMember(tags::kPassword));
    // The width of the stored crop rectangle, QRectF(0, 0, 0.5, 1).
    EXPECT_EQ(source[tags::kCroppedWidth].asDouble(), 0.5);
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Looks through the whole file and not just the one JSON member. Entries of a preset package
    // are stored uncompressed, so the text would be found wherever it had been written.
    EXPECT_FALSE(file.readAll().contains("pa55-word-xyz"));
}

TEST(ProjectPackage, NestedPresetsDeflatedSharedMediaOnceNoTemporaryFile)
{
    PrivateTemp temp;
    test_support::TempFolder folder;
    QString const movie = writeFile(folder.path(), "shared.mov", QByteArray(5000, 's'));

    core::info::ProjectInfo project;
    // Both scenes use the same movie, and the outer package is expected to hold it once. The keys
    // 0 and 3 leave a gap, to tell a scene's key from its position in the document.
    project.presets[0] = presetShowing({movie});
    project.presets[3] = presetShowing({movie});
    project.presets[3].name = QStringLiteral("Third");
    core::info::DrawInfo draw;
    draw.picture = QImage(3, 3, QImage::Format_ARGB32_Premultiplied);
    draw.picture.fill(Qt::green);
    project.presets[3].objects.draws.push_back(draw);
    core::info::MicInfo mic;
    mic.name = QStringLiteral("Desk");
    project.microphones.push_back(mic);

    ExportOptions options = allMedia();
    options.exportMicrophones = options.exportAudioPlaylist = true;
    core::data::ExportManager manager;
    QString const package = qpath(folder.path() / "show.vzpro");
    ASSERT_EQ(finish(manager.exportProject(project, package, options)), State::Succeeded);
    // Checked as soon as the task has ended, while TMPDIR still points to the private folder, so
    // anything left over from making the nested packages would show.
    EXPECT_TRUE(temp.contents().isEmpty()) << temp.contents().join(' ').toStdString();

    auto const entries = listEntries(package);
    EXPECT_EQ(names(entries), (std::vector<std::string>{"preset_0.vzbox", "preset_3.vzbox", "project.json",
                                                        "media/0_shared.mov", "media/media.json"}));
    for (auto const& entry : entries)
        EXPECT_EQ(entry.method, "stor") << entry.name;

    Json::Value const document = memberJson(package, "project.json");
    ASSERT_EQ(document[tags::kPresets].size(), 2u);
    // The array has no holes: position 1 holds the scene with key 3, and the key is kept in the
    // index member and in the file name.
    EXPECT_EQ(document[tags::kPresets][1][tags::kIndex].asInt(), 3);
    EXPECT_EQ(document[tags::kPresets][1][tags::kPath].asString(), "preset_3.vzbox");
    EXPECT_EQ(document[tags::kMicrophones][0][tags::kName].asString(), "Desk");
    EXPECT_TRUE(document[tags::kAudioPlaylist].isObject());
    EXPECT_FALSE(document.isMember(tags::kVersion));

    // The nested package: its payload and document only, deflated.
    QString const nested = writeFile(folder.path(), "nested.vzbox", member(package, "preset_3.vzbox"));
    auto const inner = listEntries(nested);
    ASSERT_EQ(inner.size(), 2u) << ::testing::PrintToString(names(inner));
    EXPECT_EQ(inner[0].name.rfind("files/", 0), 0u);
    EXPECT_EQ(inner[1].name, "preset.json");
    // zipinfo adds a letter for the compression level, as in "defN", so only the beginning is
    // compared.
    EXPECT_EQ(inner[1].method.rfind("def", 0), 0u) << inner[1].method;
    EXPECT_EQ(memberJson(nested, "preset.json")[tags::kName].asString(), "Third");
}

// More scenes than the packers have threads, of unequal work (the larger drawings take longer to encode), so that
// they are made out of turn: each nested package still lands under its own scene's key, in the keys' order.
TEST(ProjectPackage, ManyNestedPresetsEachUnderItsOwnKey)
{
    test_support::TempFolder folder;
    core::info::ProjectInfo project;
    // Ascending, with gaps and with one to three digits, so that numeric order differs from text
    // order: as text, "preset_100" would sort before "preset_17".
    std::vector<int> const keys = {0, 1, 2, 5, 9, 17, 33, 64, 100, 150, 198, 199};
    for (std::size_t k = 0; k < keys.size(); ++k) {
        core::info::PresetInfo& preset = project.presets[keys[k]];
        preset.index = keys[k];
        preset.name = QStringLiteral("Scene %1").arg(keys[k]);
        core::info::DrawInfo draw;
        // Positions 0, 3, 6 and 9, that is keys 0, 5, 33 and 150, get 360000 pixels to encode and
        // the others 16.
        int const side = k % 3 == 0 ? 600 : 4;
        draw.picture = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        // Each scene gets its own colour; the highest red value is 11 * 20 = 220, within the range
        // of a channel.
        draw.picture.fill(QColor(int(k) * 20, 100, 50));
        preset.objects.draws.push_back(draw);
    }
    core::data::ExportManager manager;
    QString const package = qpath(folder.path() / "many.vzpro");
    ASSERT_EQ(finish(manager.exportProject(project, package, {})), State::Succeeded);

    std::vector<std::string> expected;
    for (int const key : keys)
        expected.push_back("preset_" + std::to_string(key) + ".vzbox");
    expected.push_back("project.json");
    // No media were selected, so the list ends with project.json and a media list would make the
    // comparison fail.
    EXPECT_EQ(names(listEntries(package)), expected);
    Json::Value const document = memberJson(package, "project.json");
    ASSERT_EQ(document[tags::kPresets].size(), keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        SCOPED_TRACE(keys[k]);
        EXPECT_EQ(document[tags::kPresets][Json::ArrayIndex(k)][tags::kIndex].asInt(), keys[k]);
        QString const nested = writeFile(folder.path(), QStringLiteral("nested_%1.vzbox").arg(keys[k]),
                                         member(package, QString::fromStdString(expected[k])));
        // The name was set from the key, so a nested package stored under another scene's name is
        // caught here even if the list of entries is right.
        EXPECT_EQ(memberJson(nested, "preset.json")[tags::kName].asString(), "Scene " + std::to_string(keys[k]));
    }
}

TEST(ProjectPackage, WithoutAudioOptionsTheDocumentHasOnlyPresets)
{
    test_support::TempFolder folder;
    core::data::ExportManager manager;
    QString const empty = qpath(folder.path() / "empty.vzpro");
    ASSERT_EQ(finish(manager.exportProject({}, empty, {})), State::Succeeded);
    // An empty project gives an empty object, without even an empty list of presets.
    EXPECT_EQ(memberJson(empty, "project.json"), Json::Value(Json::objectValue));

    core::info::ProjectInfo project;
    // Keys may be negative, and the sign goes into the entry's name unchanged.
    project.presets[-1] = core::info::PresetInfo{};
    ExportOptions options;
    options.exportMicrophones = true;
    QString const global = qpath(folder.path() / "global.vzpro");
    ASSERT_EQ(finish(manager.exportProject(project, global, options)), State::Succeeded);
    Json::Value const document = memberJson(global, "project.json");
    EXPECT_EQ(document[tags::kPresets][0][tags::kPath].asString(), "preset_-1.vzbox");
    // Reading an absent member also gives null, so isMember is needed to tell microphones that
    // were asked for but are empty, written as null, from a playlist that was not asked for and is
    // absent.
    EXPECT_TRUE(document.isMember(tags::kMicrophones));
    EXPECT_TRUE(document[tags::kMicrophones].isNull());
    EXPECT_FALSE(document.isMember(tags::kAudioPlaylist));
}

// Each way an export fails: the task ends Failed, finished() comes once, and no package (nor temporary file) stays.
TEST(ExportFailure, FailedRunsLeaveNoPackage)
{
    test_support::TempFolder folder;
    PrivateTemp temp;
    // Sparse: the refusal comes before a byte of them is read.
    QString const half = qpath(folder.path() / "half.mov");
    // Each file has a length of 4 GiB but takes up next to no disk space; together they come to 8
    // GiB.
    ASSERT_EQ(QProcess::execute("truncate", {"-s", "4G", half}), 0);
    QString const otherHalf = qpath(folder.path() / "other_half.mov");
    ASSERT_EQ(QProcess::execute("truncate", {"-s", "4G", otherHalf}), 0);

    core::info::PresetInfo badTransition;
    badTransition.layers.emplace_back().player.transition.type = static_cast<core::video::transition::Type>(999);
    core::info::ProjectInfo badProject;
    // One good scene beside the bad one: a single nested package that fails must fail the whole
    // project.
    badProject.presets[0] = core::info::PresetInfo{};
    badProject.presets[1] = badTransition;

    struct Case
    {
        char const* what;
        QString path;
        std::function<std::shared_ptr<ExportTask>(core::data::ExportManager&, QString const&)> start;
    };
    // Returns a starter that holds its own copy of the record, because the records passed in are
    // mostly temporaries that are gone before the loop runs. The project starter can capture by
    // reference, as badProject outlives the list.
    auto preset = [](core::info::PresetInfo const& record) {
        return [record](core::data::ExportManager& manager, QString const& path) {
            return manager.exportPreset(record, path, allMedia());
        };
    };
    std::vector<Case> const cases{
        {"missing folder", qpath(folder.path() / "no" / "such" / "x.vzbox"), preset({})},
        {"transition outside the table", qpath(folder.path() / "t.vzbox"), preset(badTransition)},
        {"transition in a project", qpath(folder.path() / "t.vzpro"),
         [&](core::data::ExportManager& manager, QString const& path) {
             return manager.exportProject(badProject, path, allMedia());
         }},
        {"missing media file", qpath(folder.path() / "m.vzbox"),
         preset(presetShowing({qpath(folder.path() / "gone.mov")}))},
        {"media adding up to more than a package is read with", qpath(folder.path() / "sum.vzbox"),
         preset(presetShowing({half, otherHalf}))},
    };
    // One manager serves all the cases, so each also shows that exports still work after the
    // failures before it.
    core::data::ExportManager manager;
    int held = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // The pool runs one export at a time: an export held on a FIFO keeps this one queued until it is connected
        // to, so a quick failure cannot emit finished() before anyone listens.
        std::filesystem::path const holdFolder = folder.path() / ("hold" + std::to_string(held++));
        // A folder for each round, because the FIFO and held.vzbox have the same names each time.
        std::filesystem::create_directories(holdFolder);
        FifoBlocker blocker(manager, holdFolder);
        auto const task = c.start(manager, c.path);
        // Queued to this thread, where the task lives.
        int finishedCount = 0;
        // A plain int is enough: the signal comes from the export thread but the slot runs on this
        // one, when events are processed.
        QObject::connect(task.get(), &ExportTask::finished, task.get(), [&] { ++finishedCount; });
        blocker.release();
        EXPECT_EQ(finish(blocker.task), State::Succeeded);
        EXPECT_EQ(finish(task), State::Failed);
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return finishedCount > 0; }));
        // One more round after the first signal has arrived, so that a second one still in the
        // queue would be counted too.
        QCoreApplication::processEvents();
        EXPECT_EQ(finishedCount, 1);
        EXPECT_FALSE(QFileInfo::exists(c.path));
        EXPECT_LT(task->progress(), 1.0);
    }
    EXPECT_TRUE(temp.contents().isEmpty()) << temp.contents().join(' ').toStdString();

    // An existing file the writer cannot replace is left as it was.
    QString const readOnlyFolder = qpath(folder.path() / "locked");
    QString const kept = writeFile(folder.path(), "locked/kept.vzbox", "old package");
    // Both are locked: the folder, so that no new file can be created or renamed into it, and the
    // file, so that it cannot be written in place.
    QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(kept, QFileDevice::ReadOwner);
    // Permission bits do not bind root, for whom the file stays writable; the check is then left
    // out.
    if (!QFileInfo(kept).isWritable()) {
        EXPECT_EQ(finish(manager.exportPreset({}, kept, {})), State::Failed);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old package"));
    }
    // Write permission is needed again for the temporary folder to be able to remove its contents.
    QFile::setPermissions(readOnlyFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(ExportThreads, ProgressRisesToOneAndNeverFalls)
{
    test_support::TempFolder folder;
    QStringList files;
    // Sizes run from 1000 to 4000 bytes, yet equal steps are expected below: progress counts
    // files, not bytes.
    for (int k = 0; k < 4; ++k)
        files << writeFile(folder.path(), QString("clip%1.mov").arg(k), QByteArray(1000 * (k + 1), 'c'));
    core::data::ExportManager manager;
    FifoBlocker blocker(manager, folder.path());
    auto const task = manager.exportPreset(presetShowing(files), qpath(folder.path() / "p.vzbox"), allMedia());
    std::mutex mutex;
    std::vector<double> seen;
    // The direct connection runs the slot on the emitting thread, so each value is read at the
    // moment of its signal. Queued slots would run after the export and could all read 1.0. The
    // vector is thus filled from another thread, hence the mutex.
    QObject::connect(
        task.get(), &ExportTask::progressChanged, task.get(),
        [&] {
            std::lock_guard lock(mutex);
            seen.push_back(task->progress());
        },
        Qt::DirectConnection);
    blocker.release();
    ASSERT_EQ(finish(task), State::Succeeded);
    std::lock_guard lock(mutex);
    // Quarters are exact in binary floating point, so comparing with == is sound here.
    EXPECT_EQ(seen, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    for (size_t k = 1; k < seen.size(); ++k)
        EXPECT_LE(seen[k - 1], seen[k]);
    EXPECT_EQ(seen.back(), 1.0);
}

TEST(ExportThreads, ExportsRunInTurnAndCancelledBeforeStartWritesNothing)
{
    test_support::TempFolder folder;
    QString const movie = writeFile(folder.path(), "clip.mov", "movie");
    core::data::ExportManager manager;

    FifoBlocker first(manager, folder.path());
    QString const secondPath = qpath(folder.path() / "second.vzbox");
    QString const cancelledPath = qpath(folder.path() / "cancelled.vzbox");
    auto const second = manager.exportPreset(presetShowing({movie}), secondPath, allMedia());
    auto const cancelled = manager.exportPreset(presetShowing({movie}), cancelledPath, allMedia());

    // Atomic because the slot is connected directly and runs on whichever thread emits the signal.
    std::atomic<int> cancelledFinished{0};
    QObject::connect(
        cancelled.get(), &ExportTask::finished, cancelled.get(), [&] { ++cancelledFinished; }, Qt::DirectConnection);
    EXPECT_EQ(first.task->state(), State::Running);
    // A task that waits its turn already reports Running; that it has not begun shows only in its
    // progress of 0.0 and the absence of its file.
    EXPECT_EQ(second->state(), State::Running);
    EXPECT_FALSE(second->isFinished());
    EXPECT_EQ(second->progress(), 0.0);
    cancelled->cancel();
    // The second call must change nothing: finished() is expected once. It is counted without
    // processing events, so it has to be emitted within cancel() itself.
    cancelled->cancel();
    EXPECT_EQ(cancelled->state(), State::Cancelled);
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_EQ(cancelledFinished.load(), 1);
    EXPECT_FALSE(QFileInfo::exists(secondPath));

    first.release();
    EXPECT_EQ(finish(first.task), State::Succeeded);
    EXPECT_EQ(finish(second), State::Succeeded);
    // Checked again once the export queued ahead of it is done: the cancelled task must keep its
    // state, emit nothing more and write no file.
    cancelled->wait();
    EXPECT_EQ(cancelled->state(), State::Cancelled);
    EXPECT_EQ(cancelledFinished.load(), 1);
    EXPECT_TRUE(QFileInfo::exists(secondPath));
    EXPECT_FALSE(QFileInfo::exists(cancelledPath));
}

TEST(ExportThreads, CancelledWhilePackingLeavesNoFile)
{
    test_support::TempFolder folder;
    QStringList files;
    for (int k = 0; k < 3; ++k)
        files << writeFile(folder.path(), QString("clip%1.mov").arg(k), "bytes");
    core::data::ExportManager manager;

    // Both kinds of export are stopped midway, since a project also has nested packages in hand.
    for (bool project : {false, true}) {
        SCOPED_TRACE(project);
        QString const path = qpath(folder.path() / (project ? "p.vzpro" : "p.vzbox"));
        std::shared_ptr<ExportTask> task;
        // Fresh in each round, so the FIFO's name is free, and declared before the blocker so that
        // it outlives it.
        test_support::TempFolder held;
        FifoBlocker blocker(manager, held.path());
        if (project) {
            core::info::ProjectInfo record;
            record.presets[0] = presetShowing(files);
            task = manager.exportProject(record, path, allMedia());
        } else {
            task = manager.exportPreset(presetShowing(files), path, allMedia());
        }
        // The slot captures a plain pointer. A shared pointer kept in the task's own connection
        // would make the task own itself and never be freed.
        ExportTask* const raw = task.get();
        // Cancels on the export thread from within the first progress signal, so the stop falls in
        // the middle of the packing each time, without relying on timing.
        QObject::connect(
            raw, &ExportTask::progressChanged, raw, [raw] { raw->cancel(); }, Qt::DirectConnection);
        blocker.release();
        EXPECT_EQ(finish(blocker.task), State::Succeeded);
        EXPECT_EQ(finish(task), State::Cancelled);
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

} // namespace export_manager_test
