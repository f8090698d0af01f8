#include "libcore/data/import/media_files_extractor.h"

#include "libcore/data/import/json_shape.h"
#include "libcore/data/tags.h"
#include "libcore/misc/zip_reader.h"

#include <QByteArray>
#include <QSaveFile>

#include <json/json.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace core::data {

namespace {

// A project's 201 boxes of at most 200 layers each name some tens of thousands of files at most; a list naming
// more, or holding more values than such a list, is refused before it is parsed.
constexpr int maxMediaListFiles = 50000;
constexpr std::uint64_t maxMediaListValues = 8 * std::uint64_t(maxMediaListFiles);

// The member as text: missing or null reads as empty, a number or a boolean as its text; nullopt for an array or
// an object, which no list of ours holds.
std::optional<QString> textMember(Json::Value const& element, std::string const& key)
{
    if (element.isNull())
        return QString();
    Json::Value const& member = element[key];
    if (member.isArray() || member.isObject())
        return std::nullopt;
    return QString::fromStdString(member.asString());
}

} // namespace

MediaFilesExtractor::IMediaFile::~IMediaFile() = default;

// One packed file: the package is opened afresh on each extraction, so nothing of it is held in between. The names
// it keeps come from the package and are used only as names inside the archive, never as paths on disk.
class MediaFilesExtractor::MediaFile final : public MediaFilesExtractor::IMediaFile
{
public:
    MediaFile(QString name, QString archivePath, QString packagePath)
        : m_name(std::move(name)), m_archivePath(std::move(archivePath)), m_packagePath(std::move(packagePath))
    {}

    QString name() const override { return m_name; }

    bool extractTo(QString const& destination) const override
    {
        try {
            core::misc::ZipReader const reader(m_packagePath, core::misc::ZipArchiveKind::Project);
            int index = -1;
            for (int i = 0; i < reader.fileCount(); ++i) {
                if (reader.fileName(unsigned(i)) == m_archivePath) {
                    index = i;
                    break;
                }
            }
            if (index < 0)
                return false;
            qint64 const size = reader.fileSize(unsigned(index));
            if (size <= 0)
                return false;

            // The entry goes to disk in chunks; the destination takes its place only once all of it is there.
            QSaveFile file(destination);
            if (!file.open(QIODevice::WriteOnly))
                return false;
            if (!reader.extractTo(unsigned(index), file).ok() || !file.flush() || file.size() != size) {
                file.cancelWriting();
                return false;
            }
            return file.commit();
        } catch (std::exception const&) {
            // A package that went away or no longer reads as an archive: nothing was written.
            return false;
        }
    }

private:
    QString const m_name;
    QString const m_archivePath;
    QString const m_packagePath;
};

bool MediaFilesExtractor::open(QString const& packagePath)
{
    QByteArray list;
    try {
        core::misc::ZipReader const reader(packagePath, core::misc::ZipArchiveKind::Project);
        QString const listName = QString::fromStdString(tags::kMemberMediaFolder + tags::kMemberMediaJson);
        if (!reader.hasFile(listName))
            return false;
        list = reader.unzipFile(listName);
    } catch (std::exception const&) {
        return false;
    }

    // Counted before it is parsed: a list of hundreds of thousands of files would cost gigabytes as a tree.
    JsonShape shape = jsonShapeOf(list);
    if (shape.values > maxMediaListValues || shape.rootArrays[tags::kFileList] > std::uint64_t(maxMediaListFiles))
        return false;
    Json::Value root;
    try {
        Json::Reader reader;
        if (!reader.parse(list.constData(), list.constData() + list.size(), root, false))
            return false;
    } catch (std::exception const&) {
        // The reader throws on nesting deeper than it follows.
        return false;
    }
    if (!root.isObject())
        return false;
    Json::Value const& files = root[tags::kFileList];
    if (!files.isArray())
        return false;

    for (Json::Value const& element : files) {
        if (!element.isNull() && !element.isObject())
            return false;
        auto const name = textMember(element, tags::kName);
        auto const archivePath = textMember(element, tags::kArchivePath);
        auto const originalPath = textMember(element, tags::kOrginalPath);
        if (!name || !archivePath || !originalPath)
            return false;
        m_files[*originalPath] = std::make_shared<MediaFile>(*name, *archivePath, packagePath);
    }
    return true;
}

std::shared_ptr<MediaFilesExtractor::IMediaFile> MediaFilesExtractor::findByOriginalPath(QString const& path) const
{
    auto const found = m_files.find(path);
    return found == m_files.end() ? nullptr : found->second;
}

} // namespace core::data
