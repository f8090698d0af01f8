#include "libcore/data/import/deserializer.h"

#include "libcore/data/import/deserializer_p.h"
#include "libcore/data/import/json_shape.h"
#include "libcore/data/tags.h"
#include "libcore/info/records.h"
#include "libcore/log/log_wrapper.h"
#include "libcore/misc/zip_reader.h"
#include "libcore/video/pip/pip.h"

#include <json/reader.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <exception>
#include <map>
#include <stdexcept>
#include <vector>

namespace core::data {

namespace {

constexpr vz::log::Channel kModule = vz::log::Channel::Data;

QString entryName(std::string const& member)
{
    return QString::fromStdString(member);
}

// The first entry of each name, as hasFile() and unzipFile() take them.
std::map<QString, int> entryIndices(core::misc::ZipReader const& zip)
{
    std::map<QString, int> indices;
    int const count = zip.fileCount();
    for (int i = 0; i < count; ++i)
        indices.emplace(zip.fileName(unsigned(i)), i);
    return indices;
}

// The document entry's text, or an empty text when there is none; throws for one beyond the bound, before it is
// inflated.
QByteArray documentText(core::misc::ZipReader const& zip, QString const& name)
{
    std::map<QString, int> const indices = entryIndices(zip);
    auto const entry = indices.find(name);
    if (entry == indices.end())
        return QByteArray();
    qint64 const size = zip.fileSize(unsigned(entry->second));
    if (size > maxPackageDocumentBytes)
        throw std::length_error(name.toStdString() + " of " + std::to_string(size) + " bytes, at most " +
                                std::to_string(maxPackageDocumentBytes));
    return zip.unzipFile(unsigned(entry->second));
}

bool parseDocument(QByteArray const& text, Json::Value& document)
{
    // Comments are allowed, as older documents may carry them. The reader throws at its nesting limit, which the
    // callers take as a damaged document.
    Json::Reader reader;
    return reader.parse(text.constData(), text.constData() + text.size(), document);
}

std::uint64_t rootArrayLength(JsonShape const& shape, std::string const& name)
{
    auto const found = shape.rootArrays.find(name);
    return found == shape.rootArrays.end() ? 0 : found->second;
}

void checkValues(JsonShape const& shape)
{
    if (shape.values > maxDocumentValues)
        throw std::length_error(std::to_string(shape.values) + " values, at most " + std::to_string(maxDocumentValues));
}

// Refuses a preset document that lists more than a box can hold, or holds more values than any box's description,
// from its text: before the reader builds anything for it.
void checkPresetShape(QByteArray const& text)
{
    using namespace core::data::tags;
    JsonShape const shape = jsonShapeOf(text);
    std::uint64_t const layers = rootArrayLength(shape, kLayers);
    if (layers > std::uint64_t(maxPresetLayers))
        throw std::length_error(std::to_string(layers) + " layers, at most " + std::to_string(maxPresetLayers));
    std::uint64_t objects = 0;
    for (std::string const* key : {&kEffects, &kTextObject, &kTimeObject, &kDrawObject, &kLowerThirdObject})
        objects += rootArrayLength(shape, *key);
    if (objects > std::uint64_t(maxPresetObjects))
        throw std::length_error(std::to_string(objects) + " objects, at most " + std::to_string(maxPresetObjects));
    checkValues(shape);
}

void checkProjectShape(QByteArray const& text)
{
    JsonShape const shape = jsonShapeOf(text);
    std::uint64_t const presets = rootArrayLength(shape, core::data::tags::kPresets);
    if (presets > std::uint64_t(maxProjectPresets))
        throw std::length_error(std::to_string(presets) + " presets, at most " + std::to_string(maxProjectPresets));
    checkValues(shape);
}

// Refuses documents that list more than a box can hold before any record is built for them; members that are no
// arrays, which the text's count leaves alone, are counted here.
void checkBounds(Json::Value const& document)
{
    using namespace core::data::tags;
    if (!document.isObject())
        return;
    Json::ArrayIndex const layers = document[kLayers].size();
    if (layers > Json::ArrayIndex(maxPresetLayers))
        throw std::length_error(std::to_string(layers) + " layers, at most " + std::to_string(maxPresetLayers));
    std::uint64_t objects = 0;
    for (std::string const* key : {&kEffects, &kTextObject, &kTimeObject, &kDrawObject, &kLowerThirdObject})
        objects += document[*key].size();
    if (objects > std::uint64_t(maxPresetObjects))
        throw std::length_error(std::to_string(objects) + " objects, at most " + std::to_string(maxPresetObjects));
}

void readPresetDocument(Json::Value const& document, PackageEntries& entries, core::info::PresetInfo& preset)
{
    using namespace core::data::tags;
    using namespace reading;
    checkBounds(document);
    preset.name = text(document, kName);
    preset.index = integer(document, kIndex, -1);
    preset.live = integer(document, kLive, 0) != 0;
    preset.pipMode = core::video::pip::stringToPip(text(document, kPipMode));
    jsonToObjects(document, entries, preset.objects);
    forEachElement(plain(document, kLayers),
                   [&](Json::Value const& layer) { preset.layers.push_back(jsonToLayer(layer)); });
}

core::info::MicInfo jsonToMicrophone(Json::Value const& element)
{
    using namespace core::data::tags;
    using namespace reading;
    core::info::MicInfo mic;
    mic.name = text(element, kName);
    mic.systemSound = boolean(element, kIsSystemSound, false);
    mic.muted = boolean(element, kMuted, false);
    mic.mixChannels = boolean(element, kMixChannels, false);
    mic.volume = single(element, kVolume, 0.5f);
    mic.effectName = text(element, kEffectName);
    mic.delayMs = integer(element, kDelayMs, 0);
    return mic;
}

core::info::AudioPlaylistInfo jsonToAudioPlaylist(Json::Value const& object)
{
    using namespace core::data::tags;
    using namespace reading;
    core::info::AudioPlaylistInfo playlist;
    playlist.muted = boolean(object, kMuted, false);
    playlist.shuffle = boolean(object, kShuffle, false);
    playlist.paused = boolean(object, kPaused, false);
    playlist.volume = single(object, kVolume, 0.5f);
    playlist.loopMode = stringToAudioLoopMode(word(object, kLoopMode));
    playlist.equalizerType = stringToEqualizerType(word(object, kEqualizerType));
    playlist.activatedItemIndex = integer(object, kActivatedItemIndex, 0);
    playlist.havePlaylist = boolean(object, kHavePlaylist, true);
    if (playlist.havePlaylist && object.isMember(kItems))
        forEachElement(plain(object, kItems), [&](Json::Value const& item) {
            playlist.items.push_back({text(item, kFilename), text(item, kType)});
        });
    return playlist;
}

} // namespace

QByteArray PackageEntries::bytes(QString const& name)
{
    if (name.isEmpty())
        return QByteArray();
    auto const known = m_read.find(name);
    if (known != m_read.end())
        return known->second;
    QByteArray data;
    try {
        data = m_zip.unzipFile(name);
    } catch (std::exception const&) {
        // A missing entry reads as absent.
    }
    m_read.emplace(name, data);
    return data;
}

QImage PackageEntries::picture(QString const& name)
{
    QByteArray const data = bytes(name);
    return data.isEmpty() ? QImage() : decodePackagePicture(data);
}

QImage decodePackagePicture(QByteArray const& bytes)
{
    auto const within = [](QSize const& size) {
        return size.width() <= maxPackagePictureSide && size.height() <= maxPackagePictureSide &&
               qint64(size.width()) * size.height() <= maxPackagePicturePixels;
    };
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Pictures are PNG, but a template's preview is its author's file copied as it is, often a JPEG: the content
    // decides, between those two only.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QByteArray const format = reader.format();
    if (format != "png" && format != "jpeg")
        return QImage();
    // The header's size decides before any pixel memory is taken; a header without a size is not decoded.
    QSize const declared = reader.size();
    if (!declared.isValid() || !within(declared))
        return QImage();
    QImage picture;
    if (!reader.read(&picture) || !within(picture.size()))
        return QImage();
    return picture;
}

bool loadPreset(QString const& path, core::info::PresetInfo& out)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        core::misc::ZipReader const zip(path);
        PackageEntries entries(zip);
        if (!zip.hasFile(entryName(tags::kMemberPresetJson)))
            return false;
        QByteArray const text = documentText(zip, entryName(tags::kMemberPresetJson));
        checkPresetShape(text);
        Json::Value document;
        if (!parseDocument(text, document))
            return false;
        core::info::PresetInfo preset;
        readPresetDocument(document, entries, preset);
        QImage preview = entries.picture(entryName(tags::kMemberPreviewPng));
        out = std::move(preset);
        out.filePath = path;
        out.preview = std::move(preview);
        return true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, kModule) << "Unable to read the preset file at path " << path << ": " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, kModule) << "Unable to read the preset file at path " << path;
    }
    return false;
}

bool loadProject(QString const& path, core::info::ProjectInfo& out)
{
    using namespace core::data::tags;
    using namespace reading;
    if (!QFileInfo::exists(path))
        return false;
    try {
        core::misc::ZipReader const zip(path);
        QString const documentName = entryName(kMemberProjectJson);
        if (!zip.hasFile(documentName))
            return false;
        QByteArray const bytes = documentText(zip, documentName);
        checkProjectShape(bytes);
        Json::Value document;
        if (!parseDocument(bytes, document))
            return false;

        Json::Value const& presets = plain(document, kPresets);
        if (presets.size() > Json::ArrayIndex(maxProjectPresets))
            throw std::length_error(std::to_string(presets.size()) + " presets, at most " +
                                    std::to_string(maxProjectPresets));
        std::vector<QString> paths;
        forEachElement(presets, [&](Json::Value const& element) { paths.push_back(text(element, kPath)); });

        std::map<QString, int> const indices = paths.empty() ? std::map<QString, int>() : entryIndices(zip);
        for (QString const& name : paths) {
            auto const entry = indices.find(name);
            if (entry == indices.end())
                continue;
            int const index = entry->second;
            // The nested package goes through a private file of a name of its own, removed when it goes out of
            // scope whatever happens; the entry's name never becomes a path.
            QTemporaryFile file;
            if (!file.open())
                continue;
            if (!zip.extractTo(unsigned(index), file).ok() || !file.flush())
                continue;
            core::info::PresetInfo preset;
            if (!loadPreset(QFileInfo(file.fileName()).absoluteFilePath(), preset))
                continue;
            preset.filePath = name;
            int const key = preset.index;
            out.presets[key] = std::move(preset);
        }

        if (document.isMember(kMicrophones)) {
            std::vector<core::info::MicInfo> microphones;
            forEachElement(plain(document, kMicrophones),
                           [&](Json::Value const& element) { microphones.push_back(jsonToMicrophone(element)); });
            out.microphones = std::move(microphones);
            out.hasMicrophones = true;
        } else {
            out.hasMicrophones = false;
        }

        if (document.isMember(kAudioPlaylist)) {
            out.audioPlaylist = jsonToAudioPlaylist(plain(document, kAudioPlaylist));
            out.hasAudioPlaylist = true;
        } else {
            out.hasAudioPlaylist = false;
        }

        out.filePath = path;
        return true;
    } catch (std::exception const& error) {
        VZ_LOG(P7::Error, kModule) << "Unable to read the project file at path " << path << ": " << error.what();
    } catch (...) {
        VZ_LOG(P7::Error, kModule) << "Unable to read the project file at path " << path;
    }
    return false;
}

} // namespace core::data
