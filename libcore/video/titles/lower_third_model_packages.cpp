// The title model's themes and user packages: a title's change of package, the packages the user adds to the user
// folder (a copied file, downloaded bytes, a title saved as a package), their renaming, deletion and export, and the
// repair of the titles whose package was deleted. All of it runs on the user-interface thread.

#include "libcore/video/titles/lower_third_model_p.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/read_write_lockers.h"
#include "libcore/video/titles/activation_deactivation_manager.h"
#include "libcore/video/titles/i_title_files_manager.h"
#include "libcore/video/titles/loader.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace core::video::lower_third {

namespace {

constexpr vz::log::Channel logModule = vz::log::Channel::Titles;
QString const packageSuffix = QStringLiteral(".vzlt2");

// The user folder that packages are written into; false, logged, while it is not set up (no built-in folder).
bool writableUserFolder(ITitleFilesManager const& files, QDir* folder)
{
    *folder = files.getUserDataDirectory();
    if (isUserDataDirectorySetUp(*folder))
        return true;
    VZ_LOG(P7::Error, logModule) << "The required directory does not exist. " << folder->path();
    return false;
}

// A name of a user package is as long as a title name gets in the panel; the cut keeps the file name within what
// every file system takes (255 bytes), whatever the characters.
constexpr int maxStemBytes = 200;

// Whatever could make a name a path, hide the file or trouble a shell or another system's file names: separators,
// wildcards, dots, spaces, line breaks. Control characters go as well: no file name needs them.
QString withoutFilteredCharacters(QString name)
{
    static QRegularExpression const filter(QStringLiteral("[/?%*:|\"<>.,;= \r\n\\\\]"));
    name.remove(filter);
    name.remove(QRegularExpression(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}]")));
    // Half of a surrogate pair (left by a cut, or sent so) is no character: the file system would store another
    // name than the one the packages are known by, and the next start would not find the titles' package.
    QString whole;
    whole.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        QChar const c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            whole += c;
            whole += name.at(++i);
        } else if (!c.isSurrogate()) {
            whole += c;
        }
    }
    return whole;
}

QString cutToStemBytes(QString const& stem)
{
    QString result;
    int bytes = 0;
    for (int i = 0; i < stem.size(); ++i) {
        // A surrogate pair is one character: both halves or neither.
        int const length = stem.at(i).isHighSurrogate() && i + 1 < stem.size() ? 2 : 1;
        QString const character = stem.mid(i, length);
        bytes += character.toUtf8().size();
        if (bytes > maxStemBytes)
            break;
        result += character;
        i += length - 1;
    }
    return result;
}

// The reader takes no package that inflates beyond maxTitlePackageInflated; its entries are stored, so the file is
// that and the ZIP's headers of at most maxAnimationFrames + 2 entries. Anything bigger is refused before it is
// copied or written into the user folder.
constexpr qint64 maxPackageFileSize = maxTitlePackageInflated + (qint64(4) << 20);

// folder/stem_<seconds since 1970>.vzlt2, or with "_1", "_2" and so on when that name is taken: a second package
// saved within the same second must not replace the first.
QString freePackagePath(QString const& folderPath, QString const& stem)
{
    QString const seconds = QString::number(QDateTime::currentDateTime().toSecsSinceEpoch());
    return core::misc::generateUniquePath(folderPath, stem + QLatin1Char('_') + seconds, packageSuffix);
}

} // namespace

QString LowerThirdModel::generateNewVzlt2FileName(QString const& folderPath, QString const& sourceName)
{
    return freePackagePath(folderPath, withoutFilteredCharacters(QFileInfo(sourceName).baseName().left(15)));
}

MetaInfo LowerThirdModel::changeUserLowerThirdView(int id, QString const& vzlt2FilePath, bool reset)
{
    if (!d->filesManager)
        return MetaInfo();
    // Asked before the titles lock is taken: the lock guards the list, nothing else.
    MetaInfo const package = d->filesManager->getTitleFileInfo(vzlt2FilePath);
    if (!package.isValid())
        return package;
    std::optional<MetaInfoSettingsObject> edited;
    {
        misc::WriteLocker const locker(d->titlesLock);
        auto const title = std::find_if(d->titles.begin(), d->titles.end(),
                                        [id](MetaInfoSettingsObject const& t) { return t.getMetaInfo().id == id; });
        if (title == d->titles.end())
            return MetaInfo();
        if (reset)
            title->resetMetaInfo(package);
        else
            title->changeMetaInfoWithoutSpecifiedFields(package);
        edited = *title;
    }
    d->storeTitle(*edited, Impl::Groups::All);
    MetaInfo const changed = edited->getMetaInfo();
    updateActivatedUserLowerThird(id);
    if (d->activationManager)
        d->activationManager->startAutoTurnOffAfterTimerIfNeed(changed);
    emit userLowerThirdChanged(id);
    return changed;
}

QString LowerThirdModel::saveLowerThirdIntoUserDataFolder(MetaInfo const& metaInfo, QString const& name)
{
    if (!d->filesManager)
        return QString();
    QDir folder;
    if (!writableUserFolder(*d->filesManager, &folder))
        return QString();
    MetaInfo copy = metaInfo;
    copy.id = -1;
    copy.name = name;
    QString const target = generateNewVzlt2FileName(folder.path(), name);
    if (!d->filesManager->exportTitleFile(copy, target)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when saving title file. " << target;
        // What a failed writer left behind is no package.
        QFile::remove(target);
        return QString();
    }
    if (!d->filesManager->importTitleFile(target)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when importing title " << target;
        // Our own fresh file, which would only fail again at every start.
        QFile::remove(target);
        return QString();
    }
    return target;
}

void LowerThirdModel::saveUserLowerThird(int id, QString const& name)
{
    MetaInfo const title = getUserLowerThird(id);
    if (!title.isValid())
        return;
    QString const path = saveLowerThirdIntoUserDataFolder(title, name);
    changeUserLowerThirdView(id, path, false);
}

void LowerThirdModel::changeSavedTitleName(QString const& vzlt2FilePath, QString const& newName)
{
    if (!d->filesManager)
        return;
    MetaInfo const package = d->filesManager->getTitleFileInfo(vzlt2FilePath);
    QString const path = saveLowerThirdIntoUserDataFolder(package, newName);
    if (!path.isEmpty())
        d->filesManager->deleteTitleFileFromUserData(package.vzlt2Path);
}

void LowerThirdModel::deleteSavedLowerThird(QString const& vzlt2FilePath)
{
    if (d->filesManager)
        d->filesManager->deleteTitleFileFromUserData(vzlt2FilePath);
}

QString LowerThirdModel::addNewLowerThirdTheme(QString const& sourceFilePath)
{
    qDebug() << "[TITLES] addNewLowerThirdTheme" << sourceFilePath;
    if (!d->filesManager)
        return QString();
    QFileInfo const source(sourceFilePath);
    if (!source.exists()) {
        VZ_LOG(P7::Error, logModule) << "Input file does not exist. " << sourceFilePath;
        return QString();
    }
    // A folder, a device or a pipe would be copied for ever or not at all.
    if (!source.isFile() || source.size() > maxPackageFileSize) {
        VZ_LOG(P7::Error, logModule) << "Input file is no title package. " << sourceFilePath;
        return QString();
    }
    QDir folder;
    if (!writableUserFolder(*d->filesManager, &folder))
        return QString();
    QString const target = generateNewVzlt2FileName(folder.path(), sourceFilePath);
    if (!QFile::copy(sourceFilePath, target)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when copying file " << sourceFilePath << " to " << target;
        return QString();
    }
    if (!d->filesManager->importTitleFile(target)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when importing title file " << target;
        // A file that is no package would only fail again at every start; the name was free, so it is our copy.
        QFile::remove(target);
        return QString();
    }
    return target;
}

QString LowerThirdModel::addNewLowerThirdTheme(QByteArray const& data, QString const& name)
{
    if (!d->filesManager)
        return QString();
    QDir folder;
    if (!writableUserFolder(*d->filesManager, &folder))
        return QString();
    if (data.size() > maxPackageFileSize) {
        VZ_LOG(P7::Error, logModule) << "The data of " << name.left(64) << " is no title package: " << data.size()
                                     << " bytes";
        return QString();
    }
    QString const path = freePackagePath(folder.path(), cutToStemBytes(withoutFilteredCharacters(name)));
    QFile file(path);
    // NewOnly: the free name stays free until now, or nothing is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when saving " << path;
        return QString();
    }
    bool const written = file.write(data) == data.size();
    file.close();
    if (!written) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when saving " << path;
        file.remove();
        return QString();
    }
    if (!d->filesManager->importTitleFile(path)) {
        VZ_LOG(P7::Error, logModule) << "An error occurred when importing title file " << path;
        file.remove();
        return QString();
    }
    return path;
}

void LowerThirdModel::importLowerThird(int id, QString const& sourceFilePath)
{
    QString const path = addNewLowerThirdTheme(sourceFilePath);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!changeUserLowerThirdView(id, path, true).isValid())
        VZ_LOG(P7::Error, logModule) << "An error occurred when changing title theme " << path;
}

void LowerThirdModel::importLowerThird(int id, QByteArray const& data, QString const& name)
{
    QString const path = addNewLowerThirdTheme(data, name);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    if (!changeUserLowerThirdView(id, path, true).isValid())
        VZ_LOG(P7::Error, logModule) << "An error occurred when changing title theme " << path;
}

bool LowerThirdModel::exportLowerThird(int id, QString const& targetFilePath) const
{
    if (!d->filesManager)
        return false;
    MetaInfo title = getUserLowerThird(id);
    title.name = QFileInfo(targetFilePath).baseName();
    return d->filesManager->exportTitleFile(title, targetFilePath);
}

std::vector<MetaInfoSettingsObject>
LowerThirdModel::replaceUserLowerThirdTheme(QString const& deletedVzlt2FilePath, MetaInfo const& fallback,
                                            std::vector<MetaInfoSettingsObject>& titles)
{
    std::vector<MetaInfoSettingsObject> changed;
    for (MetaInfoSettingsObject& title : titles) {
        if (title.getMetaInfo().vzlt2Path != deletedVzlt2FilePath)
            continue;
        title.changeMetaInfoWithoutSpecifiedFields(fallback);
        changed.push_back(title);
    }
    return changed;
}

void LowerThirdModel::onDeletedTitleFile(QString const& vzlt2FilePath)
{
    if (!d->filesManager)
        return;
    MetaInfo const fallback = d->filesManager->getInfoForNewTitle();
    if (!fallback.isValid())
        return;
    std::vector<MetaInfoSettingsObject> changed;
    {
        misc::WriteLocker const locker(d->titlesLock);
        changed = replaceUserLowerThirdTheme(vzlt2FilePath, fallback, d->titles);
    }
    // Stored, and the manager told, once the list is free again.
    for (MetaInfoSettingsObject& title : changed) {
        d->storeTitle(title, Impl::Groups::All);
        if (d->activationManager)
            d->activationManager->startAutoTurnOffAfterTimerIfNeed(title.getMetaInfo());
    }
    for (MetaInfoSettingsObject const& title : changed) {
        int const id = title.getMetaInfo().id;
        updateActivatedUserLowerThird(id);
        emit userLowerThirdChanged(id);
    }
}

} // namespace core::video::lower_third
