// The IP cameras' records for their settings page and the ONVIF search that finds cameras to add.

#include "core/core/core.h"
#include "core/facade/sources.h"
#include "libcore/media/ip_camera/onvif_scanner.h"
#include "libcore/media/ip_camera/stream.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"

namespace core::facade {

namespace {

core::settings::IPCamera* ipCameraGroup(core::Core& root)
{
    // The pointer belongs to the settings and is fetched anew on each call. Null means the engine
    // has no settings now, which the callers turn into an empty list, a false or no action.
    core::settings::Settings* const settings = root.settings();
    return settings ? settings->ipcamera() : nullptr;
}

bool isStorableIpCamera(core::settings::IPCameraDescriptor const& camera)
{
    return camera.isValid() && Sources::isIpCameraAddress(camera.url);
}

} // namespace

QList<core::settings::IPCameraDescriptor> Sources::ipCameraRecords() const
{
    core::settings::IPCamera* const group = ipCameraGroup(engineRoot());
    return group ? group->cameras() : QList<core::settings::IPCameraDescriptor>();
}

bool Sources::addIpCamera(core::settings::IPCameraDescriptor const& camera)
{
    core::settings::IPCamera* const group = ipCameraGroup(engineRoot());
    // The tests run left to right, so a record that fails the validity or address check never
    // reaches the settings.
    return group && isStorableIpCamera(camera) && group->addCamera(camera);
}

bool Sources::changeIpCamera(QString const& oldName, core::settings::IPCameraDescriptor const& camera)
{
    core::settings::IPCamera* const group = ipCameraGroup(engineRoot());
    if (!group || !group->isCameraExists(oldName))
        return false;
    core::settings::IPCameraDescriptor const stored = group->camera(oldName);
    core::settings::IPCameraDescriptor changed = camera;
    // The id and the crop always come from the stored record, so values the caller set in these
    // two fields are dropped. With id A stored and id B passed in, A is kept and the other fields
    // change.
    changed.id = stored.id;
    changed.croppedRect = stored.croppedRect;
    return isStorableIpCamera(changed) && group->changeCameraDescriptor(oldName, changed);
}

void Sources::removeIpCamera(QString const& name)
{
    if (core::settings::IPCamera* const group = ipCameraGroup(engineRoot()))
        group->removeCamera(name);
}

bool Sources::isIpCameraAddress(QString const& url)
{
    return core::media::ip_camera::streamTypeFromUrl(url) != core::media::ip_camera::StreamType::Invalid;
}

void Sources::searchOnvifCameras()
{
    // The cast gives null for a missing explorer and for one of another type; the search then does
    // nothing and reports nothing.
    if (auto* const scanner = qobject_cast<core::media::ip_camera::IONVIFScanner*>(engineRoot().IPCameraExplorer()))
        scanner->startScan();
}

void Sources::connectOnvifSearch()
{
    auto* const scanner = qobject_cast<core::media::ip_camera::IONVIFScanner*>(engineRoot().IPCameraExplorer());
    if (!scanner)
        return;
    // Each call adds one more connection, so a second call would report every found device twice.
    // Having this object as context ends the connection with it.
    connect(scanner, &core::media::ip_camera::IONVIFScanner::deviceFound, this,
            [this](QUrl const&, core::media::ip_camera::DeviceDescription const& description) {
                QStringList addresses;
                // One signal goes out per device: two profiles give one list of two addresses, no
                // profiles an empty list.
                for (auto profile = description.profiles.cbegin(); profile != description.profiles.cend(); ++profile)
                    addresses << profile.value();
                emit onvifStreamsFound(addresses);
            });
}

} // namespace core::facade
