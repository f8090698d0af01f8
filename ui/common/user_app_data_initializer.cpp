#include "ui/common/user_app_data_initializer.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace ui::common {

namespace {

QString const markerName = QStringLiteral("version.meta");
QString const protectedFolderName = QStringLiteral("UserData");

bool readMarker(QString const& folder, core::misc::FullAppVersion* version)
{
    QFile file(QDir(folder).filePath(markerName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray content = file.readAll();
    int const nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    bool ok = false;
    *version = core::misc::decomposeFullVersion(QString::fromUtf8(content), &ok);
    return ok;
}

QString protectedFolder(QString const& userFolder)
{
    return QDir::cleanPath(QFileInfo(userFolder).absoluteFilePath()) + QLatin1Char('/') + protectedFolderName;
}

bool isUnder(QString const& path, QString const& folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

using CopyPlan = std::vector<std::pair<QString, QString>>;

CopyPlan copyPlan(QString const& sharedFolder, QString const& userFolder)
{
    CopyPlan plan;
    QDir const shared(sharedFolder);
    for (QString const& source : core::misc::filesInFolder(sharedFolder, true, false))
        plan.emplace_back(source, QDir(userFolder).filePath(shared.relativeFilePath(source)));
    return plan;
}

bool copyFile(QString const& source, QString const& destination)
{
    QString const folder = QFileInfo(destination).absolutePath();
    if (QDir(folder).exists()) {
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            QFile::remove(destination);
    } else if (!core::misc::createFolder(folder)) {
        return false;
    }
    return QFile::copy(source, destination);
}

void copyReporting(QString const& source, QString const& destination)
{
    if (!copyFile(source, destination))
        VZ_LOG(P7::Warning, vz::log::Channel::App) << destination << " is not copied";
}

void copyAll(CopyPlan const& plan)
{
    for (auto const& [source, destination] : plan)
        copyReporting(source, destination);
}

// Where a listed file really lies: the listing follows links to folders, so its folder is resolved; a link to a
// file stays the link itself, which is what a removal takes away. Empty when the folder is gone.
QString realLocation(QString const& file)
{
    QFileInfo const info(file);
    QString const folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + info.fileName();
}

// Folders stay in place: only files are removed. A link the user put in the folder is never followed into what
// it leads to, and "UserData" reached by another name is still kept.
void clearExceptProtected(QString const& folder)
{
    QString const root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return;
    QString const kept = root + QLatin1Char('/') + protectedFolderName;
    bool failed = false;
    for (QString const& file : core::misc::filesInFolder(folder, true, false)) {
        QString const path = realLocation(file);
        if (!isUnder(path, root) || path == kept || isUnder(path, kept))
            continue;
        if (!QFile::remove(file))
            failed = true;
    }
    if (failed)
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "Some files are not deleted from the folder " << folder;
}

} // namespace

struct UserAppDataInitializer::Impl
{
};

UserAppDataInitializer::UserAppDataInitializer() : impl_(std::make_unique<Impl>()) {}

UserAppDataInitializer::~UserAppDataInitializer() = default;

bool UserAppDataInitializer::needCopyFromCommon() const
{
    core::misc::FullAppVersion shared;
    QString const common = core::misc::commonUserAppData();
    if (!readMarker(common, &shared)) {
        // An installation that shares no data has no such folder at all; only one that is there without a
        // readable marker is damaged.
        if (!QFileInfo::exists(common)) {
            VZ_LOG(P7::Info, vz::log::Channel::App) << "No common app data folder at " << common << ": nothing to copy";
        } else {
            VZ_LOG(P7::Error, vz::log::Channel::App) << "Failure to read version.meta from common app data folder."
                                                     << " Common data folder may be malformed.";
        }
        return false;
    }
    core::misc::FullAppVersion own;
    if (!readMarker(core::misc::appData(), &own))
        return true;
    return shared != own;
}

void UserAppDataInitializer::copyFromCommonData()
{
    using namespace core::misc;

    QString const backgrounds = backgroundsFolder();
    clearExceptProtected(backgrounds);
    QString const keptBackgrounds = protectedFolder(backgrounds);
    for (auto const& [source, destination] : copyPlan(commonBackgroundFolder(), backgrounds)) {
        QString const absolute = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
        if (isUnder(absolute, keptBackgrounds) && QFileInfo::exists(destination))
            continue;
        copyReporting(source, destination);
    }

    removeFileOrDirectory(effectPackFolder());
    if (QFileInfo::exists(effectPackFolder()))
        VZ_LOG(P7::Warning, vz::log::Channel::App) << "Failure to delete effect pack folder";
    copyAll(copyPlan(commonEffectPackFolder(), effectPackFolder()));

    copyAll(copyPlan(commonStampFolder(), stampPath()));

    clearExceptProtected(lowerThirdStorage());
    copyAll(copyPlan(commonLowerThirdFolder(), lowerThirdStorage()));

    // The shipped templates go over the copies of an earlier version; templates the user put there stay.
    copyAll(copyPlan(sharedTemplatesFolder(), commonTemplatesFolder()));

    // The marker goes last: a copy cut short is done again at the next start. The list of hardware-accelerated
    // applications is copied where the installation has one; the YouTube source library an installation for
    // Windows shares there is none of this platform's, and is left where it is.
    QString const hardwareList = QDir(commonUserAppData()).filePath(QStringLiteral("hardware_accelerated_apps.json"));
    if (QFileInfo::exists(hardwareList))
        copyReporting(hardwareList, QDir(appData()).filePath(QStringLiteral("hardware_accelerated_apps.json")));
    copyReporting(QDir(commonUserAppData()).filePath(markerName), QDir(appData()).filePath(markerName));
}

} // namespace ui::common
