/*
 * Keeps title packages in memory in three stores tied together by the path each package was loaded
 * under, and answers every query from them. Construction copies the right-to-left flag first and
 * then reads the folders, because the loader needs that flag. Import, deletion and the
 * right-to-left slot change the stores afterwards, and each has to leave all of them in step.
 * Queries compare the path as an exact string; only deletion and the user-folder test resolve it
 * through the file system.
 */
#include "libcore/video/titles/title_files_manager.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "libcore/video/titles/loader.h"
#include "libcore/video/titles/saver.h"
#include "libcore/video/titles/thumbnail_creator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Titles;
QString const userDataFolderName = QStringLiteral("UserData");
QString const packageSuffix = QStringLiteral(".vzlt2");

} // namespace

// All three containers describe the same set of paths: an import fills them together and a
// deletion empties them together. The list also keeps the load order, which getUniqueThumbnails
// depends on.
struct TitleFilesManager::Impl
{
    std::list<TitleThumbnail> thumbnails;
    std::map<QString, MetaInfo> infos;
    std::map<QString, AnimationFiles> animationFiles;
    QDir userDataDirectory;
    // Tells whether the rectangles in infos are mirrored at present, so it may change only
    // together with them.
    bool rightToLeft = false;

    // The user folder as the file system resolves it; empty until it is set up.
    QString canonicalUserDataPath() const
    {
        if (!isUserDataDirectorySetUp(userDataDirectory))
            return QString();
        // Qt returns an empty string for a path that does not exist, so a folder that could not be
        // created also ends as "not in user data".
        return QFileInfo(userDataDirectory.absolutePath()).canonicalFilePath();
    }

    // Whether the file the path leads to, links followed, lies inside the user folder (at any depth).
    bool liesInUserData(QString const& path) const
    {
        QString const root = canonicalUserDataPath();
        QString const file = QFileInfo(path).canonicalFilePath();
        // The slash keeps a sibling out: ".../UserDataOld/a.vzlt2" starts with ".../UserData" but
        // not with ".../UserData/". The root must be tested for emptiness first, as a bare "/"
        // would match any absolute Unix path.
        return !root.isEmpty() && !file.isEmpty() && file.startsWith(root + QLatin1Char('/'));
    }

    void loadDataFromVzlt2Files()
    {
        QDir const root(core::misc::lowerThirdStorage());
        if (!root.exists()) {
            VZ_LOG(P7::Error, logModule) << "The required directory does not exist. " << root.path();
            return;
        }
        userDataDirectory = QDir(root.absolutePath() + QLatin1Char('/') + userDataFolderName);
        if (!userDataDirectory.exists() && !root.mkdir(userDataFolderName))
            VZ_LOG(P7::Error, logModule) << "Can not create folder. " << userDataDirectory.path();
        // The user folder has to come first, because the load order decides which of two equal
        // pictures survives in getUniqueThumbnails. The listing does not descend into subfolders,
        // so reading the root does not meet the user's packages again.
        loadVzlt2Files(userDataDirectory);
        loadVzlt2Files(root);
    }

    void loadVzlt2Files(QDir const& dir)
    {
        if (!dir.exists())
            return;
        QStringList const names = dir.entryList(QStringList{QLatin1Char('*') + packageSuffix}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            return;
        // One loader serves the whole folder, so the results of each package are taken out of it
        // before the next load.
        Loader loader(std::make_shared<ThumbnailCreator>(), rightToLeft);
        for (QString const& name : names) {
            QString const path = dir.path() + QLatin1Char('/') + name;
            // A package that fails is logged and skipped; the others still load.
            if (!importTitleFilePrivate(path, loader))
                VZ_LOG(P7::Error, logModule) << "An error occurred when importing title " << path;
        }
    }

    // Returns false for a path already present and for a package the loader refuses. The stores
    // are touched only after a successful load, so a failure leaves no partial entry.
    bool importTitleFilePrivate(QString const& path, ILoader& loader)
    {
        if (infos.count(path) != 0)
            return false;
        if (!loader.load(path))
            return false;
        MetaInfo info = loader.getMetaInfo();
        // exportTitleFile finds the stored package again through this path.
        info.vzlt2Path = path;
        thumbnails.push_back(TitleThumbnail{path, info.name, loader.getThumbnail(), liesInUserData(path)});
        animationFiles[path] = loader.getAnimationSvgFiles();
        // Moved from last, since the thumbnail above still needs info.name.
        infos[path] = std::move(info);
        return true;
    }
};

TitleFilesManager::TitleFilesManager(QObject* parent) : ITitleFilesManager(parent), d(std::make_unique<Impl>())
{
    auto* general = core::settings::globalSettings()->general();
    connect(general, &core::settings::General::isRightToLeftTextEnabledChanged, this,
            &TitleFilesManager::onIsRightToLeftTextEnabledChanged);
    d->rightToLeft = general->isRightToLeftTextEnabled();
    d->loadDataFromVzlt2Files();
}

TitleFilesManager::~TitleFilesManager() = default;

QDir TitleFilesManager::getUserDataDirectory() const
{
    return d->userDataDirectory;
}

// Takes the smallest path in string order, not the package loaded first. For example
// "/t/UserData/b.vzlt2" comes before "/t/a.vzlt2", because "U" sorts before "a".
MetaInfo TitleFilesManager::getInfoForNewTitle() const
{
    if (d->infos.empty())
        return MetaInfo();
    return d->infos.begin()->second;
}

// The result is ordered by picture digest, not by load order. The map holds pointers into the
// thumbnail list, valid because nothing changes the list during the call.
std::list<TitleThumbnail> TitleFilesManager::getUniqueThumbnails() const
{
    std::map<QByteArray, TitleThumbnail const*> byImage;
    for (TitleThumbnail const& thumbnail : d->thumbnails) {
        QImage const& image = thumbnail.image;
        if (image.isNull()) {
            // Packages whose picture could not be drawn are not alike for that: each keeps its entry, under a key
            // longer than any digest.
            byImage.emplace(QByteArray(16, '\xff') + thumbnail.path.toUtf8(), &thumbnail);
            continue;
        }
        // Wraps the pixels without copying them; the image stays alive in the list while it is
        // hashed.
        QByteArray const pixels = QByteArray::fromRawData(reinterpret_cast<char const*>(image.constBits()),
                                                          static_cast<int>(image.sizeInBytes()));
        // The first one with a given picture wins: the user's copy, which loads before the built-in original.
        byImage.emplace(QCryptographicHash::hash(pixels, QCryptographicHash::Md5), &thumbnail);
    }
    std::list<TitleThumbnail> result;
    for (auto const& entry : byImage)
        result.push_back(*entry.second);
    return result;
}

// Refers to the live list: later imports, deletions and right-to-left changes show through it.
std::list<TitleThumbnail> const& TitleFilesManager::getAllThumbnails() const
{
    return d->thumbnails;
}

void TitleFilesManager::deleteTitleFileFromUserData(QString const& vzlt2FilePath)
{
    if (!QFileInfo::exists(vzlt2FilePath) || !d->liesInUserData(vzlt2FilePath))
        return;
    // The path the package was loaded under is the one the titles hold, whatever spelling the caller used.
    QString const canonical = QFileInfo(vzlt2FilePath).canonicalFilePath();
    // If no loaded package matches, the caller's path stays, the erasures below find nothing, and
    // the file is still removed and announced.
    QString loadedPath = vzlt2FilePath;
    // Must run before the file is removed, as a missing file has no canonical path to compare.
    for (auto const& entry : d->infos) {
        if (QFileInfo(entry.first).canonicalFilePath() == canonical) {
            loadedPath = entry.first;
            break;
        }
    }
    auto const thumbnail = std::find_if(d->thumbnails.begin(), d->thumbnails.end(),
                                        [&](TitleThumbnail const& t) { return t.path == loadedPath; });
    if (thumbnail != d->thumbnails.end())
        d->thumbnails.erase(thumbnail);
    d->infos.erase(loadedPath);
    d->animationFiles.erase(loadedPath);
    QFile::remove(canonical);
    // Sent once the stores have forgotten the path, so a listener that asks for it gets an empty
    // MetaInfo.
    emit deletedTitleFile(loadedPath);
}

MetaInfo TitleFilesManager::getTitleFileInfo(QString const& vzlt2FilePath) const
{
    // Uses find because operator[] would compile even in this const method, d being a pointer, and
    // would insert an empty entry.
    auto const found = d->infos.find(vzlt2FilePath);
    return found == d->infos.end() ? MetaInfo() : found->second;
}

AnimationFiles TitleFilesManager::getTitleAnimationSvgFiles(QString const& vzlt2FilePath) const
{
    auto const found = d->animationFiles.find(vzlt2FilePath);
    return found == d->animationFiles.end() ? AnimationFiles() : found->second;
}

// The file may lie in any folder. One rewritten under a path already loaded is not read again.
bool TitleFilesManager::importTitleFile(QString const& vzlt2FilePath)
{
    Loader loader(std::make_shared<ThumbnailCreator>(), d->rightToLeft);
    return d->importTitleFilePrivate(vzlt2FilePath, loader);
}

// The description comes from the caller, while the SVG files come from the stored package that
// metaInfo.vzlt2Path names.
bool TitleFilesManager::exportTitleFile(MetaInfo const& metaInfo, QString const& targetPath) const
{
    if (metaInfo.vzlt2Path.isEmpty())
        return false;
    auto const stored = d->infos.find(metaInfo.vzlt2Path);
    if (stored == d->infos.end()) {
        // Without the package's own SVG files there is nothing to write a package from.
        VZ_LOG(P7::Error, logModule) << "An error occurred when exporting title. " << targetPath;
        return false;
    }
    MetaInfo description = metaInfo;
    if (d->rightToLeft) {
        // Descriptions in memory are mirrored while right-to-left is on, and the reader mirrors again: a package
        // holds the left-to-right rectangle.
        RectPosition& rect = description.rectPosition;
        // Positions are fractions of the width: x 0.1 with width 0.3 becomes 0.6, and a second
        // pass gives 0.1 again.
        rect.x = 1.0 - rect.x - rect.width;
    }
    auto const frames = d->animationFiles.find(metaInfo.vzlt2Path);
    Saver saver;
    bool const saved =
        saver.save(targetPath, description, frames == d->animationFiles.end() ? AnimationFiles() : frames->second,
                   stored->second.generalSvgFile);
    if (!saved)
        VZ_LOG(P7::Error, logModule) << "An error occurred when exporting title. " << targetPath;
    return saved;
}

bool TitleFilesManager::isRtlEnabled() const
{
    return d->rightToLeft;
}

void TitleFilesManager::onIsRightToLeftTextEnabledChanged(bool enabled)
{
    // Mirroring undoes itself, so handling the same value twice would turn the rectangles back
    // while the flag stayed.
    if (enabled == d->rightToLeft)
        return;
    d->rightToLeft = enabled;
    ThumbnailCreator const creator;
    for (auto& [path, info] : d->infos) {
        RectPosition& rect = info.rectPosition;
        rect.x = 1.0 - rect.x - rect.width;
        for (TitleThumbnail& thumbnail : d->thumbnails) {
            // The picture is redrawn after the rectangle has been mirrored, because the creator
            // receives the updated info.
            if (thumbnail.path == path)
                thumbnail.image = creator.create(info.generalSvgFile.data, info, enabled);
        }
    }
}

} // namespace core::video::lower_third

#include "moc_title_files_manager.cpp"
