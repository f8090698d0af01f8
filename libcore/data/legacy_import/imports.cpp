#include "libcore/data/legacy_import/imports.h"

#include "libcore/data/legacy_import/legacy_settings.h"
#include "libcore/log/log_wrapper.h"

#include <QSettings>
#include <QString>
#include <QTextStream>

#include <exception>

namespace core::data_storing::import {

namespace {

QString const cameraExplorerPrefix = QStringLiteral("vz/camera_explorer/");
constexpr vz::log::Channel moduleName = vz::log::Channel::Data;

// The crop values of the layers' playlists are no longer carried over: a box with layers is reported as not
// fully imported. True for a box without layers.
bool importWebcamCropInfoForVideoBox(unsigned layerCount)
{
    if (layerCount == 0)
        return true;
    P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
        << "Not all playlists have been fully imported: " << 0 << " / " << layerCount;
    return false;
}

} // namespace

void performRequiredImports()
{
    // Start-up goes on whatever an import meets; each import looks again at the next start until it has set
    // its flag.
    for (auto const import : {&importEffectsIfNeeded, &importWebcamCropInfoFrom75IfNeeded}) {
        try {
            import();
        } catch (std::exception const& error) {
            P7::LogWrapper(P7::Error, moduleName, __LINE__, __FILE__, __func__).textStream()
                << "Import of older data failed: " << error.what();
        }
    }
}

void importWebcamCropInfoFrom75IfNeeded()
{
    // This import writes the settings file back; the types must be known before its first read (see there).
    registerLegacySettingsTypes();

    QString const flagKey = cameraExplorerPrefix + QStringLiteral("crop_info_from75_imported");
    QSettings settings;
    if (isDoneFlag(settings.value(flagKey)))
        return;

    P7::LogWrapper(P7::Info, moduleName, __LINE__, __FILE__, __func__).textStream()
        << "Started importing webcam crop info from Vezmora 7.5";

    // Older versions read the cameras' settings while they converted the boxes; the group stays open for as
    // long, though nothing in it is needed any more.
    QSettings cameraSettings;
    cameraSettings.beginGroup(cameraExplorerPrefix + QStringLiteral("cameras_settings"));

    int boxesFound = 0;
    int boxesImported = 0;
    for (int number = 0; number < 24; ++number) {
        QString const box = boxKey(number);
        if (!settings.contains(box))
            continue;
        ++boxesFound;
        unsigned const layerCount = settings.value(box + QStringLiteral("/pip/layerCount"), 0u).toUInt();
        if (importWebcamCropInfoForVideoBox(layerCount))
            ++boxesImported;
    }

    P7::LogWrapper(P7::Info, moduleName, __LINE__, __FILE__, __func__).textStream()
        << "Fully imported video boxes: " << boxesImported << " / " << boxesFound;

    cameraSettings.endGroup();
    settings.setValue(flagKey, true);
    settings.sync();
}

} // namespace core::data_storing::import
