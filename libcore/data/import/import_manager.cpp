#include "libcore/data/import/import_manager.h"

#include "core/core/core.h"
#include "libcore/audio/i_core.h"
#include "libcore/audio/microphone/i_microphone.h"
#include "libcore/audio/microphone/i_mixer.h"
#include "libcore/audio/player/playlist.h"
#include "libcore/audio/sources/i_player.h"
#include "libcore/data/import/media_files_extractor.h"
#include "libcore/data_storing/app_settings_object.h"
#include "libcore/info/records.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/media/camera/explorer.h"
#include "libcore/metrics/action_storage.h"
#include "libcore/misc/file_kinds.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/types/effect_hash.h"
#include "libcore/video/blur/i_blur.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/chromakey/chromakey.h"
#include "libcore/video/chromakey/hsl/i_settings.h"
#include "libcore/video/chromakey/yuv_ellipsoid/i_settings.h"
#include "libcore/video/effects/abstract_effect.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/i_stack.h"
#include "libcore/video/effects/instantiator.h"
#include "libcore/video/effects/stack.h"
#include "libcore/video/effects/vzv2/group_effect.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/portrait_matting/effect.h"
#include "libcore/video/source/info/image_info.h"
#include "libcore/video/source/info/info.h"
#include "libcore/video/source/info/movie_info.h"
#include "libcore/video/source/info/pdf_info.h"
#include "libcore/video/source/info/presentation_info.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/clock.h"
#include "libcore/video/time/stopwatch.h"
#include "libcore/video/time/time.h"
#include "libcore/video/time/timer.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/transition/transition.h"
#include "libcore/video/virtual_background/virtual_background.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QTextStream>
#include <QVector>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace core::data {

namespace {

namespace info = core::info;
namespace source = core::video::source::info;
namespace effects = core::video::effects;

// The log records name this file without the build's own folder layout.
char const kSourceFile[] = "libcore/data/import/import_manager";

constexpr int kGlobalIndex = -1;
constexpr int kSlotCount = 200;

bool isValidIndex(int index)
{
    return index == kGlobalIndex || (index >= 0 && index < kSlotCount);
}

// A listed name becomes the file name of the destination, so it must be one plain, visible file name: anything
// with a folder part ("a/../../b.png"), a dot name ("", ".", "..") or a hidden name (".bashrc") stays packed.
bool isPlainFileName(QString const& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && QFileInfo(name).fileName() == name &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The free path in folder for the packed file's listed name, "_1", "_2" and so on before the suffix when taken;
// empty for a name that must not be written.
QString destinationFor(QString const& folder, QString const& name)
{
    if (!isPlainFileName(name))
        return {};
    QFileInfo const file(name);
    QString const complete = file.completeSuffix();
    QString const suffix = complete.isEmpty() ? QString() : QStringLiteral(".") + complete;
    QString const destination = core::misc::generateUniquePath(folder, file.baseName(), suffix);
    // generateUniquePath joins the folder and one plain name, so this holds; checked since it is the whole point.
    if (QDir::cleanPath(QFileInfo(destination).absolutePath()) != QDir::cleanPath(QDir(folder).absolutePath()))
        return {};
    return destination;
}

bool existsOnDisk(QString const& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// The settings writes of one step of an import (a scene, the removal of the old scenes, the audio) go to the store
// in one transaction. Each write alone was a commit of its own, with a sync of the file now and then, which made
// the largest project take minutes. Nothing is undone: a step that fails part-way keeps what it wrote, as the
// writes one by one did. The savers' own transactions are levels inside this one. While another thread holds a
// transaction none opens, and the writes go into that one, as they did before.
class WriteBatch
{
public:
    WriteBatch() = default;
    ~WriteBatch()
    {
        if (m_guard.isOpen() && !m_guard.commit())
            P7::LogWrapper(P7::Error, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
                << "The settings of an imported step could not be committed";
    }
    WriteBatch(WriteBatch const&) = delete;
    WriteBatch& operator=(WriteBatch const&) = delete;

private:
    core::AppSettingsObject::TransactionGuard m_guard;
    // The usage spans of the sources the step ends go to their own store in one commit as well.
    core::metrics::ActionStorage::Batch m_metrics;
};

// The scene list of the engine's collection stored once for a step of an import rather than once per scene
// removed, made or moved; made after the step's WriteBatch, so that it ends, and stores, first.
class SceneListBatch
{
public:
    explicit SceneListBatch(core::video::box::ICollection* collection)
        : m_batch(dynamic_cast<core::video::box::Collection*>(collection))
    {}

private:
    core::video::box::Collection::ListBatch m_batch;
};

// The packed files one import has written out, by target folder and original path: the scenes of a project share
// their media, and a file shown by many sources is written once rather than once per source. Kept for the time of
// the outermost importPreset or importProject call; the manager runs on the UI thread only.
struct WrittenMedia
{
    int depth = 0;
    std::map<std::pair<QString, QString>, QString> files;
};

WrittenMedia& writtenMedia()
{
    static WrittenMedia media;
    return media;
}

class WrittenMediaScope
{
public:
    WrittenMediaScope() { ++writtenMedia().depth; }
    ~WrittenMediaScope()
    {
        if (--writtenMedia().depth == 0)
            writtenMedia().files.clear();
    }
    WrittenMediaScope(WrittenMediaScope const&) = delete;
    WrittenMediaScope& operator=(WrittenMediaScope const&) = delete;
};

// The new path of a file that is missing here but packed, after writing it into targetFolder; empty when the
// source keeps its path.
QString extractPackedMedia(MediaFilesExtractor const& extractor, QString const& originalPath,
                           QString const& targetFolder)
{
    if (originalPath.isEmpty() || existsOnDisk(originalPath))
        return {};
    auto& written = writtenMedia().files;
    auto const earlier = written.find({targetFolder, originalPath});
    if (earlier != written.end() && existsOnDisk(earlier->second))
        return earlier->second;
    auto const packed = extractor.findByOriginalPath(originalPath);
    if (!packed)
        return {};
    if (!QDir().mkpath(targetFolder))
        return {};
    QString const destination = destinationFor(targetFolder, packed->name());
    if (destination.isEmpty() || !packed->extractTo(destination))
        return {};
    if (writtenMedia().depth > 0)
        written[{targetFolder, originalPath}] = destination;
    return destination;
}

void tryImportVirtualBackgroundFile(MediaFilesExtractor const& extractor, QString& path)
{
    auto const packed = path.isEmpty() ? nullptr : extractor.findByOriginalPath(path);
    if (!packed) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "Can't find media file " << path;
        return;
    }
    QString folder;
    if (core::misc::isImage(path))
        folder = core::misc::imagesExportPath();
    else if (core::misc::isMovie(path))
        folder = core::misc::moviesExportPath();
    else
        return;
    if (!QDir().mkpath(folder))
        return;
    QString const destination = destinationFor(folder, packed->name());
    if (destination.isEmpty())
        return;
    if (packed->extractTo(destination)) {
        path = destination;
        return;
    }
    P7::LogWrapper(P7::Warning, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
        << "Can't extracts media file " << QFileInfo(packed->name()).baseName() << " to " << destination;
}

// Packed files of a source, written where this machine keeps imported media.
void importSourceMedia(MediaFilesExtractor const& extractor, source::Info& descriptor)
{
    switch (descriptor.type()) {
    case source::Type::Image: {
        auto& image = static_cast<source::ImageInfo&>(descriptor);
        QString const path = extractPackedMedia(extractor, image.file(), core::misc::imagesExportPath());
        if (!path.isEmpty())
            image.setFile(path);
        break;
    }
    case source::Type::Movie: {
        auto& movie = static_cast<source::MovieInfo&>(descriptor);
        QString const path = extractPackedMedia(extractor, movie.file(), core::misc::moviesExportPath());
        if (!path.isEmpty())
            movie.setFile(path);
        break;
    }
    case source::Type::Presentation: {
        auto& presentation = static_cast<source::PresentationInfo&>(descriptor);
        QString const path = extractPackedMedia(extractor, presentation.path(), core::misc::pptExportPath());
        if (!path.isEmpty())
            presentation.setPath(path);
        break;
    }
    case source::Type::Pdf: {
        auto& pdf = static_cast<source::PdfInfo&>(descriptor);
        QString const path = extractPackedMedia(extractor, pdf.path(), core::misc::pdfExportPath());
        if (!path.isEmpty())
            pdf.setPath(path);
        break;
    }
    default:
        break;
    }
}

// A packed file a project's sources name, to be written out before the scenes come in: the folder it goes to, the
// path it had, and where it went (empty until it has been written, and when it could not be).
struct PackedMedium
{
    QString folder;
    QString original;
    QString written;
};

// The packed files the project's scenes show (pictures, movies, presentations and PDFs missing here), each once, in
// the order the scenes name them. Read on the UI thread, where the descriptors live.
std::vector<PackedMedium> packedMediaOf(info::ProjectInfo const& project, MediaFilesExtractor const& extractor)
{
    std::vector<PackedMedium> media;
    std::set<std::pair<QString, QString>> seen;
    auto const add = [&](QString const& original, QString const& folder) {
        if (original.isEmpty() || !extractor.findByOriginalPath(original) || existsOnDisk(original))
            return;
        if (seen.insert({folder, original}).second)
            media.push_back({folder, original, QString()});
    };
    for (auto const& [key, preset] : project.presets) {
        (void)key;
        for (auto const& layer : preset.layers) {
            for (auto const& item : layer.sources) {
                source::Info const* const descriptor = item.info.data();
                if (!descriptor)
                    continue;
                switch (descriptor->type()) {
                case source::Type::Image:
                    add(static_cast<source::ImageInfo const*>(descriptor)->file(), core::misc::imagesExportPath());
                    break;
                case source::Type::Movie:
                    add(static_cast<source::MovieInfo const*>(descriptor)->file(), core::misc::moviesExportPath());
                    break;
                case source::Type::Presentation:
                    add(static_cast<source::PresentationInfo const*>(descriptor)->path(), core::misc::pptExportPath());
                    break;
                case source::Type::Pdf:
                    add(static_cast<source::PdfInfo const*>(descriptor)->path(), core::misc::pdfExportPath());
                    break;
                default:
                    break;
                }
            }
        }
    }
    return media;
}

// Writes the files out, one after another, as extractPackedMedia does; off the UI thread. Touches only the
// extractor (which reads the package afresh for each file) and the disk.
void writePackedMedia(MediaFilesExtractor const& extractor, std::vector<PackedMedium>& media)
{
    for (PackedMedium& medium : media) {
        try {
            auto const packed = extractor.findByOriginalPath(medium.original);
            if (!packed || !QDir().mkpath(medium.folder))
                continue;
            QString const destination = destinationFor(medium.folder, packed->name());
            if (!destination.isEmpty() && packed->extractTo(destination))
                medium.written = destination;
        } catch (std::exception const&) {
            // Left to the scene's own import, which tries the file again.
        }
    }
}

// What a package says about this machine rather than about the item: an IP camera the settings do not know yet is
// added (one stored under that name keeps its own address and credentials), and a camera cropped once for all its
// layers gets its hub crop.
void applyMachineState(info::SourceInfo const& record)
{
    if (record.ipCamera) {
        core::settings::IPCameraDescriptor camera = *record.ipCamera;
        if (camera.name.isEmpty() && record.info)
            camera.name = record.info->name();
        auto* const settings = core::settings::globalSettings()->ipcamera();
        if (!camera.name.isEmpty() && !settings->isCameraExists(camera.name)) {
            // Appended as the package has it: its password is never packed, so the validation of addCamera would
            // refuse a camera that asks for credentials.
            auto cameras = settings->cameras();
            cameras.append(camera);
            settings->setCameras(cameras);
        }
    }
    if (record.hubCrop && record.info && record.info->type() == source::Type::Camera &&
        core::media::camera::Explorer::isInitialized()) {
        auto* const explorer = core::media::camera::Explorer::instance();
        explorer->setCroppedAtHubLevel(record.info->name(), true);
        explorer->setCroppedRect(record.info->name(), *record.hubCrop);
    }
}

void configureChromakey(core::video::chromakey::Chromakey& key, info::ChromakeyInfo const& record)
{
    namespace chromakey = core::video::chromakey;
    key.setBlurRadius(record.blurRadius);
    key.setSetupMode(record.setupMode);
    if (!record.algorithm)
        return;
    key.setAlgorithmType(record.algorithm->type());
    auto const settings = key.currentAlgorithmSettings();
    if (!settings || settings->algorithmType() != record.algorithm->type())
        return;
    if (record.algorithm->type() == chromakey::AlgorithmType::yuv_ellipsoid) {
        auto const stored = std::dynamic_pointer_cast<info::chromakey::YUVEllipsoid>(record.algorithm);
        auto const yuv = std::dynamic_pointer_cast<chromakey::yuv_ellipsoid::ISettings>(settings);
        if (stored && yuv) {
            yuv->setSpillReduction(stored->spillReduction());
            yuv->setSoftness(stored->softness());
            yuv->setEllipsoidDesc(stored->keyEllipsoid());
        }
    } else if (record.algorithm->type() == chromakey::AlgorithmType::hsl_keying) {
        auto const stored = std::dynamic_pointer_cast<info::chromakey::HSL>(record.algorithm);
        auto const hsl = std::dynamic_pointer_cast<chromakey::hsl::ISettings>(settings);
        if (stored && hsl) {
            hsl->setSpillReductionEnabled(stored->spillReductionEnabled());
            hsl->setHueFilter(stored->hue());
            hsl->setSaturationFilter(stored->saturation());
            hsl->setLuminanceFilter(stored->luminance());
        }
    }
}

void configureVirtualBackground(core::video::virtual_background::VirtualBackground& background,
                                info::VirtualBackgroundInfo const& record, MediaFilesExtractor const* extractor)
{
    namespace vb = core::video::virtual_background;
    QString path = record.backgroundFilePath;
    if (extractor && !existsOnDisk(path))
        tryImportVirtualBackgroundFile(*extractor, path);
    switch (record.mode) {
    case info::virtual_background::Blur:
        background.setUseChromakey(false);
        background.setMode(vb::Blur);
        break;
    case info::virtual_background::Replace:
        background.setUseChromakey(false);
        background.setMode(vb::Replace);
        break;
    case info::virtual_background::Chromakey:
        background.setUseChromakey(true);
        background.setMode(vb::Replace);
        break;
    default:
        break;
    }
    background.setBackground(path);
    if (record.enabled)
        background.enable();
    else
        background.disable();
    background.setBackgroundImageBlurred(record.backgroundImageBlurred);
}

void configureLayer(core::video::layer::Layer& layer, info::LayerInfo const& record,
                    MediaFilesExtractor const* extractor)
{
    layer.setLock(false);
    layer.setGeometry(record.geometry);
    layer.setPalette(record.palette);
    layer.setLayerTransform(record.transform);
    layer.setOpacity(record.opacity);
    layer.setCornerRadius(record.cornerRadius);
    layer.setLock(record.locked);

    if (auto* const matting = layer.portraitMattingEffect()) {
        matting->setAlphaDilationPower(record.portraitMatting.alphaDilation);
        matting->setBlurPower(record.portraitMatting.blurPower);
    }
    if (auto* const key = layer.chromakey())
        configureChromakey(*key, record.chromakey);
    if (auto* const background = layer.virtualBackground())
        configureVirtualBackground(*background, record.virtualBackground, extractor);

    auto* const player = layer.player();
    if (!player)
        return;
    if (record.muted)
        player->mute();
    else
        player->unmute();

    std::vector<QSharedPointer<source::Info>> descriptors;
    descriptors.reserve(record.sources.size());
    for (auto const& item : record.sources) {
        if (extractor && item.info)
            importSourceMedia(*extractor, *item.info);
        applyMachineState(item);
        descriptors.push_back(item.info);
    }
    auto const playlist = player->playlist();
    if (playlist)
        playlist->pushSources(descriptors);

    player->setVolume(record.player.volume);
    player->setLoopingMode(record.player.loopingMode);
    player->transition().setDuration(record.player.transition.duration);
    player->transition().setType(record.player.transition.type);
    if (playlist)
        playlist->setCommonDuration(
            core::video::player::PlayList::Seconds(record.player.playlist.commonDuration.count()));
    player->play();
}

using ItemType = core::video::IObjectItem::Type;

// The box's new item of that class, or null (nothing to append) when the box gave none or another class.
template <class Item> std::unique_ptr<Item> createItem(core::video::box::IBox& box, ItemType type, bool immediate)
{
    std::unique_ptr<core::video::IObjectItem> made(box.createObjectItem(type, immediate));
    auto* const item = dynamic_cast<Item*>(made.get());
    if (!item)
        return {};
    made.release();
    return std::unique_ptr<Item>(item);
}

template <class Item> void append(core::video::box::IBox& box, std::unique_ptr<Item> item)
{
    if (auto const list = box.objectList())
        list->appendObject(QSharedPointer<core::video::IObjectItem>(item.release()));
}

void createText(core::video::box::IBox& box, info::TextInfo const& record)
{
    auto item = createItem<core::video::TextObjectItem>(box, ItemType::Text, true);
    if (!item)
        return;
    if (auto const text = item->textInterface()) {
        text->setText(record.text);
        text->setEnabled(record.enabled);
        text->setScrollingType(record.scrollingType);
        text->setScrollingSpeed(record.scrollingSpeed);
        text->setFont(record.font);
        text->setFontScaleFactor(record.fontScaleFactor);
        text->setAlignment(record.alignment);
        text->setTextColor(record.textColor);
        text->setBackgroundColor(record.backgroundColor);
        text->setVisible(record.visible);
        text->setRect(record.rect);
    }
    append(box, std::move(item));
}

template <class Counter> void configureCounter(Counter& counter, info::TimerInfo const& record)
{
    if (record.disabled)
        counter.disable();
    else
        counter.enable();
    counter.setVisible(record.visible);
    counter.setSkin(record.skin);
    counter.setColor(record.color);
    counter.setTime(record.seconds);
    counter.setRect(QRectF(record.position, QSizeF(0, 0)));
    counter.setScale(record.scale);
}

void createTime(core::video::box::IBox& box, info::TimeInfo const& record)
{
    auto item = createItem<core::video::TimeObjectItem>(box, ItemType::Time, true);
    if (!item)
        return;
    if (auto const time = item->timeInterface()) {
        if (auto* const clock = time->clock()) {
            if (record.clock.disabled)
                clock->disable();
            else
                clock->enable();
            clock->setVisible(record.clock.visible);
            clock->setFormat(record.clock.format);
            clock->setSkin(record.clock.skin);
            clock->setColor(record.clock.color);
            clock->setRect(QRectF(record.clock.position, QSizeF(0, 0)));
            clock->setScale(record.clock.scale);
        }
        if (auto* const timer = time->timer())
            configureCounter(*timer, record.timer);
        if (auto* const stopwatch = time->stopwatch())
            configureCounter(*stopwatch, record.stopwatch);
    }
    append(box, std::move(item));
}

void createDraw(core::video::box::IBox& box, info::DrawInfo const& record)
{
    auto item = createItem<core::video::DrawObjectItem>(box, ItemType::Draw, true);
    if (!item)
        return;
    item->setVisible(record.visible);
    // A new drawing is blank: the picture takes its place, with no history to undo (a clear first only copied and
    // filled a frame-sized buffer for a step the picture drops at once).
    if (!record.picture.isNull()) {
        if (auto const paint = item->paintInterface())
            paint->setOverlayBuffer(record.picture);
    }
    if (auto const blur = item->blurInterface()) {
        blur->setEnabled(record.blurEnabled);
        blur->setVisible(record.blurVisible);
        QVector<QPair<QPointF, QPointF>> vertices;
        vertices.reserve(int(record.blurSegments.size()));
        for (auto const& segment : record.blurSegments)
            vertices.append(qMakePair(QPointF(segment[0], segment[1]), QPointF(segment[2], segment[3])));
        blur->setVertices(vertices);
    }
    append(box, std::move(item));
}

void createLowerThird(core::video::box::IBox& box, info::LowerThirdInfo const& record)
{
    auto item = createItem<core::video::LowerThirdObjectItem>(box, ItemType::Title, true);
    if (!item)
        return;
    if (auto const model = item->lowerThirdModel()) {
        model->removeAllUserCreatedLowerThirds();
        for (auto const& title : record.titles) {
            auto const created = model->createNewLowerThird();
            if (!created.isValid())
                continue;
            model->importLowerThird(created.id, title.exportedData, QStringLiteral("lower_third_preset"));
            if (title.enabled)
                model->activateUserLowerThird(created.id);
        }
    }
    append(box, std::move(item));
}

// The first record of the list whose index is k, or null.
template <class Record> Record const* recordAt(std::vector<Record> const& records, int k)
{
    for (auto const& record : records) {
        if (record.index == k)
            return &record;
    }
    return nullptr;
}

void registerEffect(QHash<QString, QSharedPointer<effects::AbstractEffect>>& table,
                    QSharedPointer<effects::AbstractEffect> const& effect)
{
    table.insert(effect->hash().toHexString(), effect);
    if (auto const* group = dynamic_cast<effects::vzv2::GroupEffect const*>(effect.data())) {
        for (auto const& member : group->effects()) {
            if (member)
                registerEffect(table, member);
        }
    }
}

// A new box in the slot in place of the one there. Removing a box moves the boxes after it one slot down, and
// creating one fills the first free slot, so the new box is put back into the slot by a reorder: otherwise the
// next box would have moved into the slot and been overwritten by the import. The live box is only cleared by
// the collection and is filled as it is. An empty slot past the boxes gets the collection's next free slot.
core::video::box::IBox* replaceSlotBox(core::video::box::ICollection& collection, int index)
{
    auto const slot = std::size_t(index);
    int const id = collection.idAtIndex(slot);
    if (id < 0) {
        int const created = collection.createBoxAtIndex(slot);
        return created < 0 ? nullptr : collection.boxByID(created);
    }
    if (id == collection.liveBoxID()) {
        collection.removeBoxByID(id);
        return collection.boxByID(id);
    }
    std::vector<int> order = collection.allBoxIDs();
    collection.removeBoxByID(id);
    if (collection.idAtIndex(slot) == id)
        return nullptr;
    std::size_t firstFree = 0;
    while (firstFree < std::size_t(kSlotCount) && collection.idAtIndex(firstFree) >= 0)
        ++firstFree;
    int const created = collection.createBoxAtIndex(firstFree);
    if (created < 0)
        return nullptr;
    for (auto& entry : order) {
        if (entry == id)
            entry = created;
    }
    collection.setBoxOrder(order);
    return collection.boxByID(created);
}

} // namespace

ImportManager::ImportManager(core::Core* core) : m_core(core) {}

// A run still on its way stops where it is; its caller is not told.
ImportManager::~ImportManager() = default;

bool ImportManager::importPreset(info::PresetInfo const& preset, MediaFilesExtractor const* extractor)
{
    // A scene replaced under a project import on its way would be replaced again by it, or hold a scene the
    // project does not have.
    if (m_run) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "A project import is running; the preset is not imported";
        return false;
    }
    return importPresetNow(preset, extractor);
}

bool ImportManager::importPresetNow(info::PresetInfo const& preset, MediaFilesExtractor const* extractor)
{
    WrittenMediaScope const written;
    WriteBatch const batch;
    if (!m_core || !m_core->videoCore())
        return false;
    auto* const collection = m_core->videoCore()->boxCollection();
    int const index = preset.index;
    if (!collection || !isValidIndex(index))
        return false;
    // Inside the step's transaction: the scene list is stored once for the step, before it commits.
    SceneListBatch const listBatch(collection);

    core::video::box::IBox* box = nullptr;
    if (index == kGlobalIndex) {
        // The collection makes its global box when it loads; an import does not make one of its own.
        box = collection->globalBox();
        if (!box)
            return false;
        box->clear();
    } else {
        box = replaceSlotBox(*collection, index);
        if (!box)
            return false;
        if (preset.pipMode == core::video::pip::Global) {
            box->setPipMode(core::video::pip::FreePip);
        } else {
            box->setName(preset.name);
            box->setPipMode(preset.pipMode);
        }
    }

    // The box stores its whole object list on every change of it; the list is told once at the end instead of
    // once per object, which would grow with the square of the objects.
    auto const list = box->objectList();
    std::optional<QSignalBlocker> quiet;
    if (list) {
        quiet.emplace(list.get());
        for (int position = list->count() - 1; position >= 0; --position)
            list->deleteObject(position);
    }

    auto const& objects = preset.objects;
    auto const total = objects.objectsCount();
    for (std::uint64_t k = 0; k < total; ++k) {
        int const at = int(k);
        if (auto const* record = recordAt(objects.effects, at)) {
            auto item = createItem<core::video::EffectsObjectItem>(*box, ItemType::EffectStack, false);
            if (item) {
                std::vector<info::EffectInfo> effects = record->effects;
                if (extractor)
                    importEffects(*extractor, effects);
                emplaceEffects(item->effectsStack().data(), effects);
                append(*box, std::move(item));
            }
        }
        if (auto const* record = recordAt(objects.texts, at))
            createText(*box, *record);
        if (auto const* record = recordAt(objects.times, at))
            createTime(*box, *record);
        if (auto const* record = recordAt(objects.draws, at))
            createDraw(*box, *record);
        if (auto const* record = recordAt(objects.lowerThirds, at))
            createLowerThird(*box, *record);
    }
    if (list) {
        quiet.reset();
        emit list->changed();
    }

    auto const mode = box->pipMode();
    if (mode == core::video::pip::FreePip || mode == core::video::pip::Global) {
        // Made together: the box stores and announces its layer list once, not once per layer.
        int const wanted = int(preset.layers.size()) - (index == kGlobalIndex ? 0 : 1);
        if (auto* const concrete = dynamic_cast<core::video::box::Box*>(box)) {
            concrete->createLayers(wanted);
        } else {
            for (int i = 0; i < wanted; ++i)
                box->createLayer();
        }
    }

    auto const layers = box->layers();
    auto record = preset.layers.begin();
    for (auto layer = layers.begin(); layer != layers.end() && record != preset.layers.end(); ++layer, ++record) {
        if (auto* const concrete = dynamic_cast<core::video::layer::Layer*>(layer->data()))
            configureLayer(*concrete, *record, extractor);
    }

    if (preset.live && index != kGlobalIndex)
        collection->cutTo(box->id());
    return true;
}

// A project import on its way: the checks and the removal of the old scenes, then one scene per turn of the event
// loop, then the audio. A turn of the loop between scenes lets the window draw and take input while a large project
// comes in, where one call that built every scene held the UI thread for as long as the whole import took.
struct ImportManager::ProjectRun
{
    ProjectRun(ImportManager& manager, std::shared_ptr<info::ProjectInfo const> project,
               MediaFilesExtractor const* extractor, std::function<void(bool)> done)
        : manager(manager), project(std::move(project)), extractor(extractor), done(std::move(done)),
          next(this->project->presets.begin())
    {}
    ~ProjectRun() { takeMedia(); }
    ProjectRun(ProjectRun const&) = delete;
    ProjectRun& operator=(ProjectRun const&) = delete;

    // The packed media first, on a thread of their own: writing out a package's movies is most of a large import,
    // and done by the first scenes that show them it held the UI thread for seconds. The scenes start once all
    // are written (or at once when there are none, or no thread could be had); each then finds its files written.
    void start()
    {
        if (extractor)
            media = packedMediaOf(*project, *extractor);
        if (media.empty()) {
            schedule();
            return;
        }
        mediaDone.onWake = [this] {
            takeMedia();
            schedule();
        };
        try {
            // The thread only posts a plain event when done: nothing of its own goes over to the UI thread but
            // the list, which the join hands over.
            writer = std::thread([this] {
                writePackedMedia(*extractor, media);
                QCoreApplication::postEvent(&mediaDone, new QEvent(QEvent::User));
            });
        } catch (std::system_error const&) {
            // The scenes write their files themselves, as they come.
            media.clear();
            schedule();
        }
    }

    // The written files as this import's own, once the thread has ended; nothing when none ran.
    void takeMedia()
    {
        if (!writer.joinable())
            return;
        writer.join();
        for (PackedMedium const& medium : media)
            if (!medium.written.isEmpty())
                writtenMedia().files[{medium.folder, medium.original}] = medium.written;
        media.clear();
    }

    // The next step is a call queued on the UI thread's event loop: the events that came meanwhile (drawing,
    // input, timers) are handled before it. It goes with the run.
    void schedule()
    {
        QMetaObject::invokeMethod(
            &context, [this] { step(); }, Qt::QueuedConnection);
    }

    // Imports the next scene; false, after the audio, when none was left.
    bool advance()
    {
        if (next == project->presets.end()) {
            finish();
            return false;
        }
        info::PresetInfo const& preset = next->second;
        ++next;
        if (manager.importPresetNow(preset, extractor) && preset.index >= 0 &&
            collection->idAtIndex(std::size_t(preset.index)) == liveId)
            liveBoxFilled = true;
        return true;
    }

    void step()
    {
        if (advance())
            schedule();
        else
            end(manager);
    }

    // What is left, at once: for a caller whose wait for the steps ended early (the application quitting).
    void runToEnd()
    {
        takeMedia();
        while (advance()) {
        }
        end(manager);
    }

    void finish()
    {
        WriteBatch const batch;
        SceneListBatch const listBatch(collection);
        if (!liveBoxFilled && liveId >= 0)
            collection->removeBoxByID(liveId);
        manager.importMicrophones(*project);
        manager.importAudioPlaylist(*project);
    }

    // The run is over: it goes (nothing of it is touched afterwards, also when this is its own queued call) and
    // the caller hears the result, free to start the next import.
    static void end(ImportManager& manager)
    {
        std::unique_ptr<ProjectRun> const finished = std::move(manager.m_run);
        std::function<void(bool)> const report = std::move(finished->done);
        if (report)
            report(true);
    }

    ImportManager& manager;
    std::shared_ptr<info::ProjectInfo const> project;
    MediaFilesExtractor const* extractor;
    std::function<void(bool)> done;
    // The packed files written out serve every scene of the project.
    WrittenMediaScope written;
    core::video::box::ICollection* collection = nullptr;
    int liveId = -1;
    bool liveBoxFilled = false;
    std::map<int, info::PresetInfo>::const_iterator next;
    // The packed media and the thread that writes them; the list is the thread's until it has been joined.
    std::vector<PackedMedium> media;
    std::thread writer;
    // Told on the UI thread that the thread is done.
    struct Wakeup : QObject
    {
        std::function<void()> onWake;
        bool event(QEvent* event) override
        {
            if (event->type() != QEvent::User)
                return QObject::event(event);
            if (onWake)
                onWake();
            return true;
        }
    } mediaDone;
    // Last: it goes first, and a wake-up from the thread queued for it goes with it.
    QObject context;
};

bool ImportManager::importProject(info::ProjectInfo const& project, MediaFilesExtractor const* extractor)
{
    // The caller's project outlives the wait, so the steps read it where it is.
    std::shared_ptr<info::ProjectInfo const> const borrowed(&project, [](info::ProjectInfo const*) {});
    std::optional<bool> result;
    QEventLoop loop;
    if (!startProjectImport(borrowed, extractor, [&](bool imported) {
            result = imported;
            loop.quit();
        }))
        return false;
    if (!result)
        loop.exec();
    // The wait ends early when the application quits: the scenes that are left come in at once.
    if (!result && m_run)
        m_run->runToEnd();
    return result.value_or(false);
}

bool ImportManager::startProjectImport(std::shared_ptr<info::ProjectInfo const> project,
                                       MediaFilesExtractor const* extractor, std::function<void(bool)> done)
{
    if (!project)
        return false;
    if (m_run) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "An import is running already; the project at " << project->filePath << " is not imported";
        return false;
    }
    if (!m_core || !m_core->videoCore())
        return false;
    auto* const collection = m_core->videoCore()->boxCollection();
    if (!collection)
        return false;

    // Everything that can fail is checked before the first box goes: the package, each nested preset's entry
    // (present, readable, itself a package) and each preset's slot. A project without a single preset (every one
    // it lists missing or damaged, or none listed) would only remove the current scenes, so it is refused too.
    bool readable = !project->presets.empty();
    try {
        core::misc::ZipReader const package(project->filePath, core::misc::ZipArchiveKind::Project);
        for (auto const& [key, preset] : project->presets) {
            (void)key;
            if (!isValidIndex(preset.index) || !package.hasFile(preset.filePath)) {
                readable = false;
                break;
            }
            QByteArray const nested = package.unzipFile(preset.filePath);
            if (nested.isEmpty()) {
                readable = false;
                break;
            }
            core::misc::ZipReader const check(nested);
            (void)check;
        }
    } catch (std::exception const&) {
        readable = false;
    }
    if (readable && project->presets.count(kGlobalIndex) && !collection->globalBox())
        readable = false;
    if (!readable) {
        P7::LogWrapper(P7::Error, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "Unable to import the project file at path" << project->filePath;
        if (done)
            done(false);
        return true;
    }

    m_run = std::make_unique<ProjectRun>(*this, std::move(project), extractor, std::move(done));
    m_run->collection = collection;
    m_run->liveId = collection->liveBoxID();
    {
        WriteBatch const batch;
        SceneListBatch const listBatch(collection);
        for (int const id : collection->allBoxIDs()) {
            if (id >= 0)
                collection->removeBoxByID(id);
        }
        if (auto* const global = collection->globalBox())
            global->clear();
    }
    // The live box survives the removal (cleared, packed towards slot 0) and takes the preset of whichever slot
    // it now holds; only when no preset went into it is it removed (cleared again while it is still live), so that
    // the clean-up never wipes a scene just imported into it.
    m_run->start();
    return true;
}

bool ImportManager::isImportRunning() const
{
    return m_run != nullptr;
}

void ImportManager::importMicrophones(info::ProjectInfo const& project)
{
    WriteBatch const batch;
    if (!project.hasMicrophones) {
        P7::LogWrapper(P7::Info, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "Skip importing microphones";
        return;
    }
    if (!m_core || !m_core->audioCore())
        return;
    auto const mixer = m_core->audioCore()->microphoneMixer();
    if (!mixer)
        return;
    mixer->removeAll();
    for (auto const& record : project.microphones) {
        mixer->add(record.name);
        QSharedPointer<core::audio::microphone::IMicrophone> found;
        for (auto const& microphone : mixer->microphones()) {
            if (microphone && microphone->name() == record.name) {
                found = microphone;
                break;
            }
        }
        if (!found)
            continue;
        if (record.muted)
            found->mute();
        else
            found->unmute();
        found->setMixChannels(record.mixChannels);
        found->setVolume(record.volume);
        found->setEffect(record.effectName);
        found->setSyntheticAudioDelay(std::chrono::milliseconds(record.delayMs));
    }
}

void ImportManager::importAudioPlaylist(info::ProjectInfo const& project)
{
    WriteBatch const batch;
    if (!project.hasAudioPlaylist) {
        P7::LogWrapper(P7::Info, vz::log::Channel::Data, __LINE__, kSourceFile, __func__).textStream()
            << "Skip importing audio playlist";
        return;
    }
    if (!m_core || !m_core->audioCore())
        return;
    auto const player = m_core->audioCore()->player();
    if (!player)
        return;
    auto const& record = project.audioPlaylist;
    if (record.havePlaylist) {
        player->createPlaylist();
        auto* const playlist = player->playlist();
        player->pause();
        if (playlist) {
            playlist->clear();
            for (auto const& item : record.items) {
                if (item.type == QLatin1String("Radio"))
                    playlist->pushRadioSource(item.fileName);
                else
                    playlist->pushFileSource(item.fileName);
            }
            int const id = playlist->identifierByIndex(record.activatedItemIndex);
            if (id != -1)
                player->activateItem(id);
        }
    } else {
        player->deletePlaylist();
    }
    if (record.muted)
        player->mute();
    else
        player->unmute();
    if (record.shuffle)
        player->enableShuffle();
    else
        player->disableShuffle();
    player->setVolume(record.volume);
    player->setLoopingMode(record.loopMode);
    player->setEqualizerMode(record.equalizerType);
    if (record.havePlaylist) {
        if (record.paused)
            player->pause();
        else
            player->play();
    }
}

void ImportManager::importEffects(MediaFilesExtractor const& extractor, std::vector<info::EffectInfo>& effects)
{
    QString const folder = core::misc::tempEffectFolder();
    for (auto& record : effects) {
        if (record.path.isEmpty() || existsOnDisk(record.path))
            continue;
        auto const packed = extractor.findByOriginalPath(record.path);
        if (!packed)
            continue;
        if (!QDir().mkpath(folder))
            continue;
        QString const destination = destinationFor(folder, packed->name());
        if (destination.isEmpty() || !packed->extractTo(destination))
            continue;
        record.path = destination;
        if (auto* const explorer = effects::Explorer::instance())
            explorer->addEffect(destination);
    }
}

void ImportManager::emplaceEffects(effects::IStack* stack, std::vector<info::EffectInfo> const& effects) const
{
    if (!stack)
        return;
    auto* const explorer = effects::Explorer::instance();
    QVector<QSharedPointer<effects::AbstractEffect>> content;
    QHash<QString, QSharedPointer<effects::AbstractEffect>> table;
    for (auto const& record : effects) {
        if (!record.groupHash.isEmpty())
            continue;
        effects::EffectHash const hash(QByteArray::fromHex(record.hash.toLatin1()));
        QString path = explorer ? explorer->effectPath(hash) : QString();
        if (path.isEmpty())
            path = record.path;
        if (path.isEmpty())
            continue;
        QSharedPointer<effects::AbstractEffect> effect(effects::instantiate(path, {}).release());
        if (!effect)
            continue;
        registerEffect(table, effect);
        content.append(effect);
    }
    for (auto const& record : effects) {
        auto const found = table.value(record.hash);
        if (!found)
            continue;
        if (!record.hidden)
            found->setVisualState(effects::VisualState::Shown);
        found->setRect(record.rect);
    }
    stack->replaceEffects(content);
}

} // namespace core::data
