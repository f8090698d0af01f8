/*
 * Turns the capture layer's device list into display names, and such a name back into a device.
 * Both directions walk the same list in the same order, so a suffix the enumeration hands out is
 * resolved by counting same-named devices again. Nothing is cached: the list is fetched on each
 * call, so a name may resolve differently once devices come or go.
 */
#include "libcore/media/camera/camera_enumeration.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/feature_video_device.h"
#include "libcore/media/camera/device_unique_id.h"
#include "platform/capture/capture_device.h"

#include <QRegularExpression>

namespace core::media::camera {

namespace {

// The device list of both the enumeration and the lookup, so that the numbering of one is undone by the other.
std::vector<std::shared_ptr<platform::capture::Device>> cameraDevices()
{
    return platform::capture::videoDevices();
}

} // namespace

QStringList enumerateCameras()
{
    QString const legacyDeviceID = core::video::driver::deviceUniqueID();
    QString const extensionDeviceName =
        QString::fromStdString(core::feature::manager()->videoDevice()->cameraExtensionDeviceFriendlyName());
    QStringList result;
    QStringList seen;
    for (std::shared_ptr<platform::capture::Device> const& device : cameraDevices()) {
        if (QString::fromStdString(device->uniqueID()).compare(legacyDeviceID, Qt::CaseInsensitive) == 0)
            continue;
        QString const name = deviceName(device);
        if (name == extensionDeviceName)
            continue;
        // seen holds the bare names, not the suffixed ones, so three devices called Cam find 0, 1
        // and 2 earlier ones and become Cam, Cam (2) and Cam (3).
        int const earlier = seen.count(name);
        seen.append(name);
        result.append(earlier > 0 ? QString("%1 (%2)").arg(name).arg(earlier + 1) : name);
    }
    return result;
}

std::shared_ptr<platform::capture::Device> deviceByName(QString const& name)
{
    static QRegularExpression const numbered("(.*) \\((\\d+)\\)$", QRegularExpression::DotMatchesEverythingOption);
    QString base;
    long long wanted = 0;
    QRegularExpressionMatch const match = numbered.match(name);
    if (match.hasMatch()) {
        base = match.captured(1);
        bool ok = false;
        wanted = match.captured(2).toLongLong(&ok);
        if (!ok)
            wanted = -1; // too many digits to be any device's number: only the fallback can answer
    }
    long long counter = 0;
    std::shared_ptr<platform::capture::Device> fallback;
    // One pass tests both readings of the name: as a device's full name, and as base plus number.
    // For Cam (2), the second device called Cam raises counter to 2 and is returned, unless a
    // device literally named Cam (2) comes before it.
    for (std::shared_ptr<platform::capture::Device> const& device : cameraDevices()) {
        QString const displayName = deviceName(device);
        if (displayName == name)
            return device;
        if (!base.isEmpty() && displayName == base) {
            ++counter;
            fallback = device;
            if (counter == wanted)
                return device;
        }
    }
    // Reached when the number is past the last match, or is 0, which counter never equals because
    // it is raised before the comparison; null when neither reading matched a device.
    return fallback;
}

QString deviceName(std::shared_ptr<platform::capture::Device> const& device)
{
    return device ? QString::fromStdString(device->localizedName()) : QString();
}

core::media::Error cameraError(platform::capture::Error const& error)
{
    return core::media::AVErrorCodeToMediaError(error.code);
}

} // namespace core::media::camera
