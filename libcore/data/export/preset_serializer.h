#pragma once

// The JSON documents of preset and project packages: the preset document of one scene, and the microphone list and
// audio playlist documents of a project. Every key and stored name comes from core::data::tags.
//
// Threads: the writers keep no state and may run on any thread. What they read of this machine (whether a camera is
// cropped at its hub, a captured window's caption, the stored IP cameras) comes in a LiveSourceState, which
// captureLiveSourceState() takes on the UI thread, since the camera explorer and the settings live there; the
// overload without one takes it on the calling thread.

#include "libcore/info/records.h"
#include "libcore/settings/ip_camera_descriptor.h"

#include <json/value.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

namespace core::data {

struct SerializeOptions
{
    // Write the scene's effect stacks.
    bool exportEffects = false;
    // Write generic device names in place of this machine's camera and monitor.
    bool asTemplate = false;
};

// Keeps the payloads that do not belong in JSON beside the document.
class IRawDataSerializer
{
public:
    virtual ~IRawDataSerializer();
    // The value the document keeps in place of the bytes: a string naming where they went, or null on failure.
    virtual Json::Value storeBytes(QByteArray const& bytes) = 0;
    virtual Json::Value storeImage(QImage const& image) = 0;
};

// The state of this machine that the source objects of a document name.
struct LiveSourceState
{
    // The cameras, by name, that the camera explorer crops at hub level.
    QSet<QString> camerasCroppedAtHub;
    // The current caption of each captured window, by window number; a window that is gone is not there.
    std::map<std::uint64_t, QString> windowCaptions;
    // The stored IP cameras in the user's order.
    QList<core::settings::IPCameraDescriptor> ipCameras;
};

// Asks the camera explorer (when it exists), the window list and the IP-camera settings about the sources of the
// presets. Call on the UI thread.
LiveSourceState captureLiveSourceState(std::vector<core::info::PresetInfo const*> const& presets);
LiveSourceState captureLiveSourceState(core::info::PresetInfo const& preset);
LiveSourceState captureLiveSourceState(core::info::ProjectInfo const& project);

// Throws std::logic_error for a transition type outside the transition table. `serializer` may be null: drawings
// then have no picture member and titles no exported data.
Json::Value serializePresetToJson(core::info::PresetInfo const& preset, SerializeOptions const& options,
                                  IRawDataSerializer* serializer, LiveSourceState const& live);
Json::Value serializePresetToJson(core::info::PresetInfo const& preset, SerializeOptions const& options,
                                  IRawDataSerializer* serializer);
// Null for an empty list.
Json::Value serializeMicrophonesToJson(std::vector<core::info::MicInfo> const& microphones);
Json::Value serializeAudioPlaylistToJson(core::info::AudioPlaylistInfo const& playlist);

} // namespace core::data
