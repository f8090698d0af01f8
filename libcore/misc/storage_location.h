#pragma once

#include <QString>

// Every file and folder the program keeps on disk. The functions only compute paths (the export folders are
// the exception: they are created when missing); whoever writes into a location creates its folder first.
// Whether a result ends in "/" is part of each function's contract: callers append file names directly.
namespace core::misc {

// The user's data folder: $VEZMORA_DATA_HOME when set, otherwise $XDG_DATA_HOME/<company>/<application>
// (~/.local/share/... by default), normalised and without a trailing "/".
QString dataLocation();
QString appData();
QString logFolder();
QString effectFolder();
QString videoEffectFolder();
QString groupEffectFolder();
QString effectPackFolder();
QString tempEffectFolder();
QString shapePredictorPath();
// Where the portrait-matting weights files go: the data folder's "matting" folder, without a trailing "/".
QString mattingWeightsFolder();
QString backgroundsFolder();
QString lowerThirdStorage();
QString stampPath();
QString commonTemplatesFolder();
QString effectThumbnailsCacheFolder();
QString galleryThumbnailsCacheFolder();
QString lowerThirdThumbnailsCacheFolder();
QString backgroundThumbnailsCacheFolder();
QString downloadedBackgroundThumbnailsCacheFolder();
QString openCvCascadesFolder();
QString gameCaptureLogsFolder();
QString messageDatabasePath();
QString settingsPath();
QString metricsPath();

// The folder all users of the machine share, ending in "/": $VEZMORA_SHARED_HOME when set, otherwise under the
// installation's shared data root.
QString commonAppData();
QString autologinCredentialsLocation();
QString hiddenFeaturesConfigLocation();
QString commonUserAppData();
QString commonBackgroundFolder();
QString commonEffectPackFolder();
QString commonStampFolder();
QString commonLowerThirdFolder();
// The template presets the installation ships, copied into commonTemplatesFolder() (the user's own).
QString sharedTemplatesFolder();

// In the user's company folder, $XDG_DATA_HOME/<company>.
QString autologinSharedTokenLocation();

QString tempLocation();
QString exportPath();
QString imagesExportPath();
QString moviesExportPath();
QString pdfExportPath();
QString pptExportPath();
QString drawOverlayPath();

// Locations this platform has none of: always empty.
QString roaming();
QString local();
QString allUsers();
QString defaultTemplateNewProjectFilePath();
QString youtubeDllPath();

} // namespace core::misc
