// A project from end to end, in two processes of this program with profiles of their own. The composer (A) holds
// three scenes - an image with a text, the clock and a blurred drawing; a movie held at a chosen frame with a
// title; a PDF page with the synthetic camera and an effect stack - plus the audio playlist and a microphone of a
// private sound server, and exports the project with every medium packed and generic device names. The importer
// (B), a fresh profile with the originals and the composer's profile moved away, reads, resolves (the camera
// placeholder), validates (usable through the packed media) and imports the package. From outside the test then
// compares each scene's frame, the settings stores as sqlite3 dumps them, the media written out of the package
// (cmp) and the package's layout (zipinfo, unzip -t), and finds no temporary file left behind.

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/data/export/export_manager.h"
#include "libcore/data/import/deserializer.h"
#include "libcore/data/import/import_manager.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/data/import/source_checks.h"
#include "libcore/info/introspector.h"
#include "libcore/info/records.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/core.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/camera_info.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_root.h"
#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/support/pulse_stack.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_main.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QtMath>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace roundtrip_test {

namespace info = core::info;
using core::video::IObjectItem;

// Where the clock and the camera are put, in box units: both move on their own, so the frame comparison leaves
// their rectangles out (the camera is checked by its counter pattern instead).
QRectF const clockRect(0.03, 0.04, 0.3, 0.12);
// The clock draws its dial from the corner of the rectangle it is given, up to the frame's top-left corner.
QRectF const clockMask(0.0, 0.0, 0.34, 0.17);
QRectF const cameraRect(0.5, 0.0, 0.5, 0.5);
// The movie's chosen frame: a position is not part of a package, so both processes seek there.
constexpr float moviePosition = 0.5f;
// Where the movie shows its counter and no title covers it.
QRectF const movieArea(0.5, 0.05, 0.45, 0.6);
constexpr int sceneCount = 3;
QString const radioUrl = QStringLiteral("http://127.0.0.1:9/radio");

QString workFolder()
{
    return qEnvironmentVariable("VZ_ROUNDTRIP_DIR");
}
QString mediaFolder()
{
    return workFolder() + "/media";
}
QString outFolder()
{
    return workFolder() + "/out";
}
QString packagePath()
{
    return workFolder() + "/out/project.vzpro";
}

// The rectangle in pixels of a frame, grown by a few pixels against the edges of anti-aliased drawing.
QRect pixelRect(QRectF const& unit, QSize const& size, int margin)
{
    QRect const rect(qFloor(unit.x() * size.width()), qFloor(unit.y() * size.height()),
                     qCeil(unit.width() * size.width()), qCeil(unit.height() * size.height()));
    return rect.adjusted(-margin, -margin, margin, margin);
}

struct Difference
{
    int largest = 0;
    int pixelsOverOne = 0;
};

// The largest channel difference outside the masked rectangles, and how many pixels differ by more than 1.
// Called on every frame a scene takes to settle: the masked pixels are marked once per call rather than every
// pixel asking every rectangle, and the channels are compared without a list of four per pixel.
Difference maskedDifference(QImage const& a, QImage const& b, std::vector<QRect> const& masks)
{
    Difference difference;
    if (a.size() != b.size() || a.isNull()) {
        difference.largest = 256;
        return difference;
    }
    QImage const left = a.convertToFormat(QImage::Format_ARGB32);
    QImage const right = b.convertToFormat(QImage::Format_ARGB32);
    int const width = left.width();
    int const height = left.height();
    // A rectangle of positive or zero size covers what QRect::contains says it does: its intersection with the
    // picture. A reversed one QRect::contains reads its own way, so for one of those each pixel asks it.
    bool const plain = std::all_of(masks.begin(), masks.end(), [](QRect const& m) {
        return m.right() >= m.left() - 1 && m.bottom() >= m.top() - 1;
    });
    std::vector<unsigned char> masked(std::size_t(width) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        unsigned char* const row = masked.data() + std::size_t(y) * std::size_t(width);
        if (plain) {
            for (QRect const& m : masks) {
                if (y < m.top() || y > m.bottom())
                    continue;
                int const from = std::max(m.left(), 0);
                int const to = std::min(m.right(), width - 1);
                for (int x = from; x <= to; ++x)
                    row[x] = 1;
            }
        } else {
            for (int x = 0; x < width; ++x)
                row[x] = std::any_of(masks.begin(), masks.end(), [&](QRect const& m) { return m.contains(x, y); });
        }
    }
    for (int y = 0; y < height; ++y) {
        auto const* l = reinterpret_cast<QRgb const*>(left.constScanLine(y));
        auto const* r = reinterpret_cast<QRgb const*>(right.constScanLine(y));
        unsigned char const* const row = masked.data() + std::size_t(y) * std::size_t(width);
        for (int x = 0; x < width; ++x) {
            if (row[x])
                continue;
            QRgb const p = l[x];
            QRgb const q = r[x];
            int d = std::abs(int(qRed(p)) - int(qRed(q)));
            int const green = std::abs(int(qGreen(p)) - int(qGreen(q)));
            int const blue = std::abs(int(qBlue(p)) - int(qBlue(q)));
            int const alpha = std::abs(int(qAlpha(p)) - int(qAlpha(q)));
            if (green > d)
                d = green;
            if (blue > d)
                d = blue;
            if (alpha > d)
                d = alpha;
            if (d > difference.largest)
                difference.largest = d;
            if (d > 1)
                ++difference.pixelsOverOne;
        }
    }
    return difference;
}

std::vector<QRect> sceneMasks(QSize const& size)
{
    return {pixelRect(clockMask, size, 4), pixelRect(cameraRect, size, 4)};
}

// The live frame once the scene has settled: sources load and pages render in the background and a title makes
// its entrance, so snapshots are taken until two in a row agree outside the moving parts.
QImage settledFrame(core::video::ICore* video, std::function<bool(QImage const&)> const& ready)
{
    QImage previous;
    QElapsedTimer clock;
    clock.start();
    int agreeing = 0;
    while (clock.elapsed() < 15000) {
        QTest::qWait(250);
        QImage const frame = video->takeSnapshot();
        if (frame.isNull() || !ready(frame))
            continue;
        if (!previous.isNull() && maskedDifference(previous, frame, sceneMasks(frame.size())).largest == 0) {
            if (++agreeing == 3)
                return frame;
        } else {
            agreeing = 0;
        }
        previous = frame;
    }
    ADD_FAILURE() << "the scene did not settle";
    return previous;
}

core::video::box::IBox::LayerPtr firstLayer(core::video::box::IBox* box)
{
    auto layers = box->layers();
    return layers.isEmpty() ? box->createLayer() : layers.front();
}

core::video::box::IBox::LayerPtr movieLayer(core::video::box::IBox* box)
{
    for (auto const& layer : box->layers()) {
        auto const playlist = layer->player()->playlist();
        for (int id : playlist->orderedIdentifiers()) {
            if (playlist->item(id).dynamicCast<core::video::source::info::MovieInfo>())
                return layer;
        }
    }
    return {};
}

// Each scene made live in turn, the movie held at its chosen frame, and its settled frame kept as
// out/<prefix>_<scene>.png (and in the pictures folder).
void keepSceneFrames(test_support::Root& r, QString const& prefix)
{
    auto* const collection = r.video()->boxCollection();
    for (int scene = 0; scene < sceneCount; ++scene) {
        int const id = collection->idAtIndex(scene);
        ASSERT_GE(id, 0) << "no box in slot " << scene;
        collection->cutTo(id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return collection->liveBoxID() == id; }, 5000));
        if (auto const layer = movieLayer(collection->boxByID(id))) {
            // The movie opens in the background, its layer black until then; once it plays it is held.
            bool const playing = QTest::qWaitFor(
                [&] {
                    QImage const image = r.video()->takeSnapshot();
                    return !image.isNull() && qGray(image.pixel(image.width() / 2, image.height() / 3)) > 20;
                },
                10000);
            EXPECT_TRUE(playing) << "the movie is not shown";
            // A paused movie does not seek, and a player that is still opening its movie ignores a seek: the
            // playing movie is sent there until its picture changes, and then held. Its pictures change every two
            // seconds, so the frame it is held at is the one of the chosen position.
            QImage const before = r.video()->takeSnapshot();
            QRect const picture = pixelRect(movieArea, before.size(), 0);
            bool seeked = false;
            for (int attempt = 0; attempt < 4 && !seeked; ++attempt) {
                layer->player()->setPlaybackPosition(moviePosition);
                seeked = QTest::qWaitFor(
                    [&] { return r.video()->takeSnapshot().copy(picture) != before.copy(picture); }, 2500);
            }
            EXPECT_TRUE(seeked) << "the movie did not seek";
            QTest::qWait(200);
            layer->player()->pause();
        }
        QImage const frame = settledFrame(r.video(), [](QImage const&) { return true; });
        ASSERT_FALSE(frame.isNull());
        QString const name = QStringLiteral("%1_scene_%2").arg(prefix).arg(scene);
        ASSERT_TRUE(frame.save(outFolder() + "/" + name + ".png"));
        test_support::keepPicture(frame, name);
    }
}

void storeScenes(test_support::Root& r)
{
    auto* const engine = dynamic_cast<core::video::Core*>(r.video());
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->saveToSettings(true));
}

bool putEffect(core::video::box::IBox* box, QString const& package)
{
    namespace effects = core::video::effects;
    effects::Explorer* const explorer = effects::Explorer::instance();
    effects::EffectHash const hash = effects::calculateHash(package);
    explorer->addEffect(package);
    explorer->waitForJobs(-1);
    if (!QTest::qWaitFor([&] { return !explorer->effectPath(hash).isEmpty(); }, 20000))
        return false;
    auto* const item =
        static_cast<core::video::EffectsObjectItem*>(box->createObjectItem(IObjectItem::Type::EffectStack, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(item));
    return item->effectsStack()->pushBack(hash) >= 0;
}

bool putTitle(core::video::box::IBox* box, QString const& text)
{
    if (IObjectItem* item = box->createObjectItem(IObjectItem::Type::Title, true))
        box->objectList()->appendObject(QSharedPointer<IObjectItem>(item));
    auto const model = box->lowerThirdModel();
    if (!model)
        return false;
    core::video::lower_third::MetaInfo const created = model->createNewLowerThird();
    if (!created.isValid())
        return false;
    core::video::lower_third::Title title = created.title;
    title.text = text;
    model->changeTitleUserLowerThird(created.id, title);
    model->activateUserLowerThird(created.id);
    return model->getUserLowerThird(created.id).enabled;
}

void putOverlays(core::video::box::IBox* box)
{
    auto* const textItem =
        static_cast<core::video::TextObjectItem*>(box->createObjectItem(IObjectItem::Type::Text, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(textItem));
    auto const text = textItem->textInterface();
    text->setText(QStringLiteral("Round trip"));
    text->setTextColor(Qt::white);
    text->setBackgroundColor(Qt::darkBlue);
    text->setRect(QRectF(0.55, 0.72, 0.4, 0.2));
    text->setEnabled(true);

    auto* const timeItem =
        static_cast<core::video::TimeObjectItem*>(box->createObjectItem(IObjectItem::Type::Time, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(timeItem));
    timeItem->timeInterface()->clock()->setRect(clockRect);
    timeItem->timeInterface()->clock()->enable();

    // A drawing: an orange stroke, and a blurred rectangle over the picture's yellow block.
    auto* const drawItem =
        static_cast<core::video::DrawObjectItem*>(box->createObjectItem(IObjectItem::Type::Draw, true));
    box->objectList()->appendObject(QSharedPointer<IObjectItem>(drawItem));
    QImage stroke(1280, 720, QImage::Format_ARGB32_Premultiplied);
    stroke.fill(Qt::transparent);
    {
        QPainter painter(&stroke);
        painter.setPen(QPen(QColor(255, 140, 0), 12));
        painter.drawLine(QPointF(600, 100), QPointF(1000, 300));
    }
    drawItem->paintInterface()->setOverlayBuffer(stroke);
    drawItem->paintInterface()->setVisible(true);
    auto const blur = drawItem->blurInterface();
    blur->setVisible(true);
    blur->setVertices({{QPointF(0.05, 0.3), QPointF(0.45, 0.65)}});
}

template <typename SourceType, typename... Arguments>
void pushSource(core::video::box::IBox::LayerPtr const& layer, Arguments const&... arguments)
{
    layer->player()->playlist()->pushSource(QSharedPointer<SourceType>::create(arguments...));
    layer->player()->play();
}

// The file a source reads, empty for a device.
QString sourceFile(info::SourceInfo const& source)
{
    namespace sources = core::video::source::info;
    if (auto const image = source.info.dynamicCast<sources::ImageInfo>())
        return image->file();
    if (auto const movie = source.info.dynamicCast<sources::MovieInfo>())
        return movie->file();
    if (auto const pdf = source.info.dynamicCast<sources::PdfInfo>())
        return pdf->path();
    return {};
}

std::vector<info::SourceInfo const*> allSources(info::ProjectInfo const& project)
{
    std::vector<info::SourceInfo const*> sources;
    for (auto const& [index, preset] : project.presets) {
        for (auto const& layer : preset.layers) {
            for (auto const& source : layer.sources)
                sources.push_back(&source);
        }
    }
    return sources;
}

// A sound server of the process's own, with speakers and a microphone: the audio engine is paced by its playback
// device, and the project carries a microphone.
constexpr char microphoneName[] = "vz-test-microphone";
QString const microphoneDescription = QStringLiteral("Vezmora Test Microphone");
struct SoundServer
{
    SoundServer() : stack(test_support::PulseStack::Server::PulseAudio)
    {
        stack.addSource(microphoneName, "Vezmora Test Microphone");
    }
    test_support::PulseStack stack;
};

void writeLines(QString const& path, QStringList const& lines)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((lines.join('\n') + '\n').toUtf8());
}

QStringList readLines(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace roundtrip_test

using namespace roundtrip_test;

// The composing profile: three scenes, the audio playlist and a microphone; the frames, the store and a project
// package with every medium packed and generic device names.
TEST(Child, DISABLED_ComposeAndExport)
{
    ASSERT_FALSE(workFolder().isEmpty());
    SoundServer const sound;
    test_support::Root r;
    r.root->onMainWindowShown();
    auto* const collection = r.video()->boxCollection();
    std::vector<core::video::box::IBox*> boxes;
    for (int scene = 0; scene < sceneCount; ++scene) {
        if (!collection->boxAtIndex(scene))
            ASSERT_GE(collection->createBoxAtIndex(scene), 0);
        boxes.push_back(collection->boxAtIndex(scene));
        ASSERT_NE(boxes.back(), nullptr);
        boxes.back()->setName(QStringLiteral("Scene %1").arg(scene));
    }

    // A first start has put the first camera into the first scene; this scene shows the picture alone.
    firstLayer(boxes[0])->player()->playlist()->clear();
    pushSource<core::video::source::info::ImageInfo>(firstLayer(boxes[0]), mediaFolder() + "/picture.png");
    putOverlays(boxes[0]);

    pushSource<core::video::source::info::MovieInfo>(firstLayer(boxes[1]), mediaFolder() + "/clip.mp4");
    ASSERT_TRUE(putTitle(boxes[1], QStringLiteral("Packed and carried")));

    pushSource<core::video::source::info::PdfInfo>(firstLayer(boxes[2]), mediaFolder() + "/pages.pdf");
    auto const camera = boxes[2]->createLayer();
    ASSERT_TRUE(camera);
    camera->setGeometryIfAllowed(cameraRect);
    pushSource<core::video::source::info::CameraInfo>(
        camera, QString::fromLatin1(platform::capture::synthetic::defaultDeviceName));
    ASSERT_TRUE(putEffect(boxes[2], mediaFolder() + "/square.vzv"));

    auto const player = r.root->audioCore()->player();
    ASSERT_TRUE(player->playlist() || player->createPlaylist());
    ASSERT_TRUE(player->playlist()->pushFileSource(mediaFolder() + "/tone.wav"));
    player->playlist()->pushRadioSource(radioUrl);
    player->setVolume(0.25f);
    auto const mixer = r.root->audioCore()->microphoneMixer();
    ASSERT_TRUE(mixer->enumerateAvailableMicrophones().contains(microphoneDescription));
    mixer->add(microphoneDescription);
    auto const microphone = mixer->microphoneInterface(microphoneDescription);
    ASSERT_NE(microphone, nullptr);
    microphone->setVolume(0.8f);
    microphone->mute();
    microphone->setSyntheticAudioDelay(std::chrono::milliseconds(120));

    keepSceneFrames(r, QStringLiteral("a"));
    storeScenes(r);

    info::ProjectInfo const project = r.root->introspector()->projectInfo();
    core::data::ExportOptions options;
    options.exportMicrophones = true;
    options.exportAudioPlaylist = true;
    options.exportEffects = true;
    options.asTemplate = true;
    options.includeEffectFiles = options.includeImageFiles = options.includeMovieFiles = true;
    options.includePdfFiles = options.includePresentationFiles = true;
    auto const task = r.root->exportManager()->exportProject(project, packagePath(), options);
    task->wait();
    EXPECT_EQ(task->state(), core::data::ExportTask::State::Succeeded);
    EXPECT_DOUBLE_EQ(task->progress(), 1.0);
}

// The fresh profile: the package read, resolved, validated through its packed media and imported; the frames, the
// store, the files written out of the package and the project's audio side as the live engine now gives it.
TEST(Child, DISABLED_ReadValidateAndImport)
{
    ASSERT_FALSE(workFolder().isEmpty());
    ASSERT_FALSE(QFileInfo::exists(mediaFolder())) << "the originals are still there";
    // The same sound devices as the composer's machine.
    SoundServer const sound;
    test_support::Root r;
    r.root->onMainWindowShown();

    info::ProjectInfo project;
    ASSERT_TRUE(core::data::loadProject(packagePath(), project));
    core::data::MediaFilesExtractor extractor;
    ASSERT_TRUE(extractor.open(packagePath()));
    // Exported with generic device names, the camera comes as the placeholder, unusable until it is resolved into
    // this machine's first camera.
    auto const cameraNames = [&] {
        QStringList names;
        for (info::SourceInfo const* source : allSources(project)) {
            if (source->info.dynamicCast<core::video::source::info::CameraInfo>())
                names << source->info->name();
        }
        return names;
    };
    ASSERT_EQ(cameraNames(), QStringList{core::data::kDefaultCameraPlaceholder});
    for (info::SourceInfo const* source : allSources(project)) {
        if (source->info.dynamicCast<core::video::source::info::CameraInfo>())
            EXPECT_FALSE(core::data::SourceValidator().isSourceValid(*source));
    }
    core::data::SourceResolver().resolveProject(project);
    EXPECT_EQ(cameraNames(), QStringList{QString::fromLatin1(platform::capture::synthetic::defaultDeviceName)});

    // Without the packed copies the files are missing here; with them every source is usable.
    core::data::SourceValidator const plain;
    core::data::SourceValidator packed;
    packed.setFileChecker(
        [&](QString const& path) { return QFileInfo::exists(path) || extractor.findByOriginalPath(path) != nullptr; });
    int files = 0;
    for (info::SourceInfo const* source : allSources(project)) {
        QString const file = sourceFile(*source);
        EXPECT_TRUE(packed.isSourceValid(*source)) << source->info->name().toStdString();
        if (!file.isEmpty()) {
            ++files;
            EXPECT_FALSE(plain.isSourceValid(*source)) << file.toStdString();
        }
    }
    EXPECT_EQ(files, 3);

    ASSERT_TRUE(r.root->importManager()->importProject(project, &extractor));
    keepSceneFrames(r, QStringLiteral("b"));
    storeScenes(r);

    // The media the scenes now read, for the outside comparison with the originals.
    info::ProjectInfo const live = r.root->introspector()->projectInfo();
    QStringList written;
    for (info::SourceInfo const* source : allSources(live)) {
        if (!sourceFile(*source).isEmpty())
            written << sourceFile(*source);
    }
    // The effect package too, which the import files in the effect catalogue's folder.
    for (auto const& [index, preset] : live.presets) {
        for (auto const& stack : preset.objects.effects) {
            for (auto const& effect : stack.effects)
                written << effect.path;
        }
    }
    writeLines(outFolder() + "/b_sources.txt", written);

    // The audio side: what the package says is what the engine now holds.
    ASSERT_TRUE(project.hasAudioPlaylist);
    auto const& wanted = project.audioPlaylist;
    auto const& got = live.audioPlaylist;
    ASSERT_EQ(got.items.size(), wanted.items.size());
    ASSERT_EQ(wanted.items.size(), 2u);
    for (std::size_t i = 0; i < wanted.items.size(); ++i) {
        EXPECT_EQ(got.items[i].fileName, wanted.items[i].fileName) << i;
        EXPECT_EQ(got.items[i].type, wanted.items[i].type) << i;
    }
    EXPECT_EQ(wanted.items[1].fileName, radioUrl);
    EXPECT_FLOAT_EQ(got.volume, wanted.volume);
    EXPECT_FLOAT_EQ(wanted.volume, 0.25f);
    EXPECT_EQ(got.muted, wanted.muted);
    EXPECT_EQ(got.loopMode, wanted.loopMode);
    EXPECT_EQ(got.activatedItemIndex, wanted.activatedItemIndex);
    ASSERT_TRUE(project.hasMicrophones);
    ASSERT_EQ(project.microphones.size(), 1u);
    ASSERT_EQ(live.microphones.size(), 1u);
    auto const& composed = project.microphones[0];
    auto const& imported = live.microphones[0];
    EXPECT_EQ(composed.name, microphoneDescription);
    EXPECT_EQ(imported.name, composed.name);
    EXPECT_FLOAT_EQ(composed.volume, 0.8f);
    EXPECT_FLOAT_EQ(imported.volume, composed.volume);
    EXPECT_TRUE(composed.muted);
    EXPECT_EQ(imported.muted, composed.muted);
    EXPECT_EQ(composed.delayMs, 120);
    EXPECT_EQ(imported.delayMs, composed.delayMs);
    EXPECT_EQ(imported.mixChannels, composed.mixChannels);
}

namespace roundtrip_test {

QString path(test_support::TempFolder const& folder, QString const& name)
{
    return QString::fromStdString(folder.str()) + "/" + name;
}

test_support::ChildEnvironment profile(QString const& work, QString const& home)
{
    for (QString const sub : {"data", "home", "config", "share", "cache", "tmp"})
        QDir().mkpath(home + "/" + sub);
    // The built-in title designs, which the program's first start copies into every new profile.
    QDir const built(qEnvironmentVariable("VZ_TITLE_PACKAGES"));
    QDir().mkpath(home + "/data/lowers");
    for (QString const& name : built.entryList({QStringLiteral("*.vzlt2")}, QDir::Files))
        EXPECT_TRUE(QFile::copy(built.filePath(name), home + "/data/lowers/" + name)) << name.toStdString();
    return {{"VZ_ROUNDTRIP_DIR", work},         {"VEZMORA_DATA_HOME", home + "/data"},
            {"HOME", home + "/home"},           {"XDG_CONFIG_HOME", home + "/config"},
            {"XDG_DATA_HOME", home + "/share"}, {"XDG_CACHE_HOME", home + "/cache"},

            {"TMPDIR", home + "/tmp"},          {"VZ_SYNTHETIC_CAMERA", "1"},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

test_support::CommandResult run(std::vector<std::string> const& arguments)
{
    return test_support::runCommand(arguments);
}

// The media of the composer's scenes, made by outside tools where they can.
void makeMedia(QString const& folder)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 60));
    {
        QPainter painter(&picture);
        painter.fillRect(20, 20, 120, 60, QColor(230, 200, 20));
        painter.fillRect(180, 90, 100, 70, QColor(200, 30, 90));
    }
    ASSERT_TRUE(picture.save(folder + "/picture.png"));
    // Ten seconds, a new picture every two seconds (each shows its second), every frame a key frame.
    auto const movie = run({"ffmpeg",    "-v",
                            "error",     "-y",
                            "-f",        "lavfi",
                            "-i",        "testsrc=size=320x240:rate=0.5:duration=10",
                            "-f",        "lavfi",
                            "-i",        "sine=frequency=330:duration=10",
                            "-r",        "25",
                            "-c:v",      "mpeg4",
                            "-g",        "1",
                            "-q:v",      "3",
                            "-pix_fmt",  "yuv420p",
                            "-c:a",      "aac",
                            "-shortest", (folder + "/clip.mp4").toStdString()});
    ASSERT_EQ(movie.status, 0) << movie.output;
    ASSERT_TRUE(test_support::writeTestPdf(folder + "/pages.pdf", {test_support::a4LandscapePoints}));
    auto const tone = run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                           (folder + "/tone.wav").toStdString()});
    ASSERT_EQ(tone.status, 0) << tone.output;
    effects_test::makeZip(
        (folder + "/square.vzv").toStdString(),
        {{"effect.json", R"({"version": "2", "name": "Red square", "author": "Jane", "subcategory": "Objects",
                            "time": "4.7.2021", "type": "object"})"},
         {"images/thumbnail/small.jpg", effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG")},
         {"images/main/picture.png", effects_test::imageBytes(effects_test::filledImage(64, 64, Qt::red), "PNG")},
         {"properties.json", R"({"position": [0.1, 0.6], "size": [0.2, 0.3]})"}});
}

struct ZipEntry
{
    std::string method;
    std::string name;
};

// zipinfo's listing: one line per entry, the method in the sixth column and the name last.
std::vector<ZipEntry> zipEntries(QString const& archive)
{
    auto const listing = run({"zipinfo", "-l", archive.toStdString()});
    EXPECT_EQ(listing.status, 0) << listing.output;
    std::vector<ZipEntry> entries;
    for (QString const& line : QString::fromStdString(listing.output).split('\n')) {
        QStringList const columns = line.split(' ', Qt::SkipEmptyParts);
        if (columns.size() >= 10 &&
            (columns[0].startsWith('-') || columns[0].startsWith('d') || columns[0].startsWith('?')))
            entries.push_back({columns[6].toStdString(), columns.back().toStdString()});
    }
    return entries;
}

// Every object of the settings tree with its values, by path of field names and item indices, the values as
// their QVariant, media folders and the store's object ids taken out.
std::map<std::string, std::string> storeTree(QString const& store, QStringList const& mediaFolders)
{
    std::string const sql =
        "WITH RECURSIVE t(id, path) AS (SELECT 0, '' UNION ALL SELECT o.id, t.path || '/' || o.field_name || '[' || "
        "o.item_index || ']' FROM object o JOIN t ON o.parent_id = t.id WHERE o.id != 0) "
        "SELECT t.path, '', '' FROM t UNION ALL "
        "SELECT t.path, v.name, hex(v.data) FROM t JOIN value v ON v.object_id = t.id;";
    // The blurred areas, read as points: the description records carry them in single precision, so the imported
    // ones are the composer's to about seven digits, as QDebug prints them.
    using BlurAreas = QVector<QPair<QPointF, QPointF>>;
    qRegisterMetaType<BlurAreas>("QVector<QPair<QPointF,QPointF> >");
    qRegisterMetaTypeStreamOperators<BlurAreas>("QVector<QPair<QPointF,QPointF> >");
    std::string const dump = test_support::sqlite3Cli(store.toStdString(), sql);
    std::map<std::string, std::string> tree;
    for (QString const& line : QString::fromStdString(dump).split('\n', Qt::SkipEmptyParts)) {
        QStringList const columns = line.split('|');
        if (columns.size() != 3)
            continue;
        QString text;
        if (!columns[2].isEmpty()) {
            QByteArray const bytes = QByteArray::fromHex(columns[2].toLatin1());
            QDataStream stream(bytes);
            stream.setVersion(QDataStream::Qt_5_15);
            QVariant value;
            stream >> value;
            // Engine types this program has not registered cannot be read back: their bytes are compared.
            if (value.isValid())
                QDebug(&text).nospace() << value;
            else
                text = QStringLiteral("bytes ") + columns[2];
        }
        for (QString const& folder : mediaFolders)
            text.replace(folder, QStringLiteral("<media>"));
        // Box ids are the store's object ids.
        if (columns[1] == QLatin1String("live_video_box") || columns[1] == QLatin1String("preview_video_box"))
            text = QStringLiteral("<id>");
        // A title travels as its design's data alone: the import names it "lower_third_preset" and files it in
        // the profile's own title folder.
        if (columns[0].contains(QLatin1String("/lower_third[")) &&
            (columns[1] == QLatin1String("name") || columns[1] == QLatin1String("vzlt2-path")))
            text = QStringLiteral("<title file>");
        // The clock's dial keeps the time it last showed.
        if (columns[0].contains(QLatin1String("/clock[")) && columns[1] == QLatin1String("time"))
            text = QStringLiteral("<time of day>");
        // The audio playlist's files are not packed: the fresh profile cannot read their durations.
        text.replace(QRegularExpression(QStringLiteral("#EXTINF:\\d+,")), QStringLiteral("#EXTINF:<duration>,"));
        tree[(columns[0] + " " + columns[1]).toStdString()] = text.toStdString();
    }
    return tree;
}

QString findStore(QString const& dataHome)
{
    QDirIterator it(dataHome, {QStringLiteral("settings")}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

QStringList filesUnder(QString const& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace roundtrip_test

TEST(PackageRoundTrip, AProjectComposedInOneProfileComesBackTheSameInAFreshOne)
{
    test_support::TempFolder folder;
    QString const work = path(folder, "work");
    ASSERT_TRUE(QDir().mkpath(work + "/out"));
    makeMedia(work + "/media");
    if (HasFatalFailure())
        return;

    auto const composer = profile(work, path(folder, "a"));
    test_support::runChild("ComposeAndExport", composer);
    if (HasFailure())
        return;
    QString const package = work + "/out/project.vzpro";

    // The package seen from outside: stored entries in writing order, no folders, the nested presets deflated.
    auto const test = run({"unzip", "-tq", package.toStdString()});
    EXPECT_EQ(test.status, 0) << test.output;
    std::vector<std::string> names;
    for (auto const& entry : zipEntries(package)) {
        names.push_back(entry.name);
        EXPECT_EQ(entry.method, "stor") << entry.name;
        EXPECT_NE(entry.name.back(), '/') << entry.name;
    }
    std::vector<std::string> const presets{"preset_-1.vzbox", "preset_0.vzbox", "preset_1.vzbox", "preset_2.vzbox"};
    ASSERT_GE(names.size(), presets.size() + 2);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4), presets);
    EXPECT_EQ(names[4], "project.json");
    EXPECT_EQ(names.back(), "media/media.json");
    std::set<std::string> mediaNames;
    for (std::size_t i = 5; i + 1 < names.size(); ++i) {
        QString const name = QString::fromStdString(names[i]);
        QString const prefix = QStringLiteral("media/%1_").arg(i - 5);
        EXPECT_TRUE(name.startsWith(prefix)) << names[i];
        mediaNames.insert(name.mid(prefix.size()).toStdString());
    }
    EXPECT_EQ(mediaNames, (std::set<std::string>{"clip.mp4", "pages.pdf", "picture.png", "square.vzv"}));
    // The media list maps each entry back to the file it was packed from.
    QJsonDocument const list = QJsonDocument::fromJson(
        QByteArray::fromStdString(run({"unzip", "-p", package.toStdString(), "media/media.json"}).output));
    std::set<std::string> listed;
    for (QJsonValue const entry : list.object().value("file_list").toArray()) {
        QString const name = entry["name"].toString();
        // The effect was packed from the copy the composer's effect catalogue keeps in its data folder.
        QString const from = name.endsWith(".vzv") ? path(folder, "a/data/") : work + "/media/";
        EXPECT_TRUE(entry["orginal_path"].toString().startsWith(from))
            << entry["orginal_path"].toString().toStdString();
        EXPECT_TRUE(entry["orginal_path"].toString().endsWith("/" + name)) << name.toStdString();
        EXPECT_TRUE(std::count(names.begin(), names.end(), entry["archive_path"].toString().toStdString()) == 1)
            << entry["archive_path"].toString().toStdString();
        EXPECT_TRUE(entry["archive_path"].toString().endsWith("_" + name));
        listed.insert(name.toStdString());
    }
    EXPECT_EQ(listed, mediaNames);
    for (std::string const& nested : presets) {
        QString const copy = work + "/" + QString::fromStdString(nested);
        test_support::writeFile(copy.toStdString(), run({"unzip", "-p", package.toStdString(), nested}).output);
        auto const inner = zipEntries(copy);
        ASSERT_FALSE(inner.empty()) << nested;
        EXPECT_EQ(inner.back().name, "preset.json") << nested;
        for (auto const& entry : inner) {
            EXPECT_EQ(entry.method.substr(0, 3), "def") << nested << " " << entry.name;
            EXPECT_TRUE(entry.name == "preset.json" || entry.name.rfind("files/", 0) == 0) << entry.name;
        }
        QFile::remove(copy);
    }

    // The originals go away before the fresh profile reads the package.
    QString const away = work + "/originals";
    ASSERT_TRUE(QDir().rename(work + "/media", away));
    // The composer's whole profile too: its effect catalogue holds a copy of the effect.
    QString const composerProfile = path(folder, "a-moved");
    ASSERT_TRUE(QDir().rename(path(folder, "a"), composerProfile));
    auto const importer = profile(work, path(folder, "b"));
    test_support::runChild("ReadValidateAndImport", importer);

    // Each scene's frame as the composer had it, within one level, the clock and the camera left out; the camera
    // shows its pattern in both.
    for (int scene = 0; scene < sceneCount; ++scene) {
        QImage const a(QStringLiteral("%1/out/a_scene_%2.png").arg(work).arg(scene));
        QImage const b(QStringLiteral("%1/out/b_scene_%2.png").arg(work).arg(scene));
        ASSERT_FALSE(a.isNull());
        ASSERT_FALSE(b.isNull()) << scene;
        auto const difference = maskedDifference(a, b, sceneMasks(a.size()));
        EXPECT_LE(difference.largest, 1) << "scene " << scene << ": " << difference.pixelsOverOne << " pixels";
        if (scene == 2) {
            for (QImage const& frame : {a, b}) {
                QImage const region =
                    frame.copy(pixelRect(cameraRect, frame.size(), 0)).convertToFormat(QImage::Format_ARGB32);
                EXPECT_TRUE(platform::capture::synthetic::readFrameCounter(region.constBits(), region.width(),
                                                                           region.height(), region.bytesPerLine()))
                    << "no camera pattern in scene 2";
            }
        }
    }

    // The media written out of the package are byte copies of the originals.
    QStringList const written = readLines(work + "/out/b_sources.txt");
    EXPECT_EQ(written.size(), 4);
    QStringList extractedFolders;
    for (QString const& file : written) {
        QFileInfo const info(file);
        EXPECT_FALSE(file.startsWith(work + "/media/")) << file.toStdString();
        auto const same = run({"cmp", file.toStdString(), (away + "/" + info.fileName()).toStdString()});
        EXPECT_EQ(same.status, 0) << same.output;
        extractedFolders << info.absolutePath();
    }

    // The settings trees of the scenes are the same, the media folders aside.
    QString const storeA = findStore(composerProfile + "/data");
    QString const storeB = findStore(path(folder, "b/data"));
    ASSERT_FALSE(storeA.isEmpty());
    ASSERT_FALSE(storeB.isEmpty());
    auto const treeA = storeTree(storeA, {work + "/media"});
    auto const treeB = storeTree(storeB, QStringList(extractedFolders) << work + "/media");
    // The trees hold what is compared: each scene's layers with their players and playlists, the overlays, and
    // the audio player's playlist.
    auto const holds = [&](std::string const& part) {
        return std::any_of(treeA.begin(), treeA.end(),
                           [&](auto const& item) { return item.first.find(part) != std::string::npos; });
    };
    for (std::string const scene : {"video_boxes[0]", "video_boxes[1]", "video_boxes[2]"}) {
        for (std::string const part :
             {"/pip[0]/layers[0]/player[0]/playlist_object[0]/source_info_array[0]", "/objects[0]/objects_array[0]"})
            EXPECT_TRUE(holds(scene + part)) << scene << part;
    }
    for (std::string const part :
         {"video_boxes[2]/pip[0]/layers[1]/player[0]", "/objects_array[0]/effects[0]", "/lower_third[0]/titles[0]",
          "/clock[0]", "/rect_area_blur[0] vertices_for_blur", "/audio[0]/player[0] playlist"})
        EXPECT_TRUE(holds(part)) << part;
    std::vector<std::string> differences;
    for (auto const& [key, value] : treeA) {
        auto const other = treeB.find(key);
        if (other == treeB.end())
            differences.push_back("only A: " + key + " = " + value);
        else if (other->second != value)
            differences.push_back("differs: " + key + " = " + value + " / " + other->second);
    }
    for (auto const& [key, value] : treeB) {
        if (!treeA.count(key))
            differences.push_back("only B: " + key + " = " + value);
    }
    std::string joined;
    for (auto const& line : differences)
        joined += line + "\n";
    EXPECT_TRUE(differences.empty()) << joined;

    // No temporary file is left behind by either profile.
    EXPECT_EQ(filesUnder(composerProfile + "/tmp"), QStringList());
    EXPECT_EQ(filesUnder(path(folder, "b/tmp")), QStringList());
}
