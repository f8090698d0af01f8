#include "libcore/misc/storage_location.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/shared_data_folder.h"
#include "libcore/log/log_wrapper.h"

#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

namespace core::misc {

namespace {

// Read once: the configuration does not change while the program runs.
QString const& companyNameSystem()
{
    static QString const name = QString::fromStdWString(core::feature::manager()->companyNameSystem());
    return name;
}

QString const& appNameSystem()
{
    static QString const name = QString::fromStdWString(core::feature::manager()->appNameSystem());
    return name;
}

// Where per-user data of all applications lives; the XDG rules say a relative value is to be ignored.
QString userDataRoot()
{
    QString const xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString companyFolder()
{
    return QDir(userDataRoot() + QStringLiteral("/%1").arg(companyNameSystem())).absolutePath();
}

QString createDirIfNeed(QString const& path)
{
    if (!QDir(path).exists() && !QDir().mkpath(path)) {
        P7::LogWrapper(P7::Warning, vz::log::Channel::App, __LINE__, __FILE__, __func__).textStream()
            << "Can't create path: " << path;
    }
    return path;
}

// The sub-folder name is complete before it is joined, so nothing in the standard folder's own path is
// mistaken for a placeholder.
QString exportFolder(QStandardPaths::StandardLocation location, QString const& subFolder)
{
    return createDirIfNeed(QDir(QStandardPaths::writableLocation(location)).absoluteFilePath(subFolder));
}

} // namespace

QString dataLocation()
{
    QString const overridden = qEnvironmentVariable("VEZMORA_DATA_HOME");
    if (!overridden.isEmpty())
        return QDir(overridden).absolutePath();
    return QDir(userDataRoot() + QStringLiteral("/%1/%2").arg(companyNameSystem(), appNameSystem())).absolutePath();
}

QString appData()
{
    return dataLocation();
}

QString logFolder()
{
    return QStringLiteral("%1/Logs/").arg(dataLocation());
}

QString effectFolder()
{
    return QStringLiteral("%1/effects/").arg(dataLocation());
}

QString videoEffectFolder()
{
    return effectFolder() + QStringLiteral("Video/");
}

QString groupEffectFolder()
{
    return videoEffectFolder() + QStringLiteral("Groups/");
}

QString effectPackFolder()
{
    return effectFolder() + QStringLiteral("Effect Packs/");
}

QString tempEffectFolder()
{
    return effectFolder() + QStringLiteral("Temp/");
}

QString shapePredictorPath()
{
    return effectFolder() + QStringLiteral("shape_predictor.dat");
}

QString backgroundsFolder()
{
    return QStringLiteral("%1/Backgrounds/").arg(dataLocation());
}

QString lowerThirdStorage()
{
    return QStringLiteral("%1/lowers/").arg(dataLocation());
}

QString stampPath()
{
    return QStringLiteral("%1/stamps/").arg(dataLocation());
}

QString commonTemplatesFolder()
{
    return QStringLiteral("%1/Templates/").arg(dataLocation());
}

QString effectThumbnailsCacheFolder()
{
    return QStringLiteral("%1/cache/effects/").arg(dataLocation());
}

QString galleryThumbnailsCacheFolder()
{
    return QStringLiteral("%1/cache/gallery/").arg(dataLocation());
}

QString lowerThirdThumbnailsCacheFolder()
{
    return QStringLiteral("%1/cache/lower_thirds/").arg(dataLocation());
}

QString backgroundThumbnailsCacheFolder()
{
    return QStringLiteral("%1/cache/backgrounds/").arg(dataLocation());
}

QString downloadedBackgroundThumbnailsCacheFolder()
{
    return QStringLiteral("%1/cache/backgrounds/downloaded/").arg(dataLocation());
}

QString openCvCascadesFolder()
{
    return QStringLiteral("%1/cv/").arg(dataLocation());
}

QString gameCaptureLogsFolder()
{
    return QStringLiteral("%1/game_capture/").arg(dataLocation());
}

QString messageDatabasePath()
{
    return QStringLiteral("%1/messages").arg(dataLocation());
}

QString settingsPath()
{
    return QStringLiteral("%1/%2/settings").arg(dataLocation(), appNameSystem());
}

QString metricsPath()
{
    return QStringLiteral("%1/%2/metrics").arg(dataLocation(), appNameSystem());
}

QString commonAppData()
{
    return core::feature::sharedDataFolder(companyNameSystem(), appNameSystem());
}

QString autologinCredentialsLocation()
{
    return commonAppData() + QStringLiteral("autologin.bin");
}

QString hiddenFeaturesConfigLocation()
{
    return commonAppData() + QStringLiteral("hidden-features.cfg");
}

QString mattingWeightsFolder()
{
    return dataLocation() + QStringLiteral("/matting");
}

QString commonUserAppData()
{
    return commonAppData() + QStringLiteral("UserAppData/");
}

QString commonBackgroundFolder()
{
    return commonUserAppData() + QStringLiteral("Backgrounds");
}

QString commonEffectPackFolder()
{
    return commonUserAppData() + QStringLiteral("Effects/Effect Packs");
}

QString commonStampFolder()
{
    return commonUserAppData() + QStringLiteral("Stamps");
}

QString commonLowerThirdFolder()
{
    return commonUserAppData() + QStringLiteral("lowers");
}

QString sharedTemplatesFolder()
{
    return commonUserAppData() + QStringLiteral("Templates");
}

QString autologinSharedTokenLocation()
{
    return companyFolder() + QStringLiteral("/autologin.bin");
}

QString tempLocation()
{
    return QDir::tempPath() + QLatin1Char('/');
}

QString exportPath()
{
    return exportFolder(QStandardPaths::DocumentsLocation, QStringLiteral("%1 Projects").arg(appNameSystem()));
}

QString imagesExportPath()
{
    return exportFolder(QStandardPaths::PicturesLocation, appNameSystem());
}

QString moviesExportPath()
{
    return exportFolder(QStandardPaths::MoviesLocation, appNameSystem());
}

QString pdfExportPath()
{
    return exportFolder(QStandardPaths::DocumentsLocation, appNameSystem());
}

QString pptExportPath()
{
    return exportFolder(QStandardPaths::DocumentsLocation, appNameSystem());
}

QString drawOverlayPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QLatin1Char('/') + appNameSystem() +
           QStringLiteral("/Draw");
}

QString roaming()
{
    return QString();
}

QString local()
{
    return QString();
}

QString allUsers()
{
    return QString();
}

QString defaultTemplateNewProjectFilePath()
{
    return QString();
}

QString youtubeDllPath()
{
    return QString();
}

} // namespace core::misc
