#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace camera_extension {

class DeviceSource;

// The extension's provider: publishes the one device, to the main program on the camera link and to the desktop
// as a PipeWire camera node, and keeps the list of those who have it open.
//
// Threads: the link's server thread (properties, connections, the sink and its frames), the provider's own queue
// (everything the PipeWire node reports, which must not call back into the node from its own thread), the
// device's timer, and the node's thread.
class CameraExtensionProviderSource
{
public:
    struct Options
    {
        std::string bundleId;
        // node.name of the camera as the desktop lists it.
        std::string nodeName;
        QString waitingFramePath;
        // While the desktop's PipeWire daemon cannot be reached (also after it went away under the node), another
        // try after this long.
        int nodeRetryMilliseconds = 500;
        // The executable of the main program, which always gets the camera (platform/cmio/other_producer.h); empty
        // for none, when every peer is another program.
        std::string mainProgram;
        // Options of the installed program: bundleIdentifier(), VZ_CAMERA_NODE_NAME or "vezmora-virtual-camera",
        // registeredMainProgram().
        static Options fromEnvironment();
    };

    static constexpr char kDeviceName[] = "Vezmora Virtual Webcam Extension";
    static constexpr char kManufacturer[] = "Vezmora Software";
    // The name camera applications list the camera by (the node's description), as the main program tells it:
    // the name's bytes, without a terminator. Kept for the next start; a name isValidCameraName refuses is
    // refused whole.
    static constexpr char kPropertyCameraName[] = "4cc_name_glob_0000";

    // Creates the device and starts serving it. Throws platform::cmio::AnotherServerRuns when another extension of
    // this user serves the link, std::runtime_error with "Failed to add device: ..." when its socket cannot be had
    // otherwise.
    explicit CameraExtensionProviderSource(Options const& options);
    // Closes the link and the node, then ends the device.
    ~CameraExtensionProviderSource();
    CameraExtensionProviderSource(CameraExtensionProviderSource const&) = delete;
    CameraExtensionProviderSource& operator=(CameraExtensionProviderSource const&) = delete;

    // A reader of the node came or went. False refuses it (32 read already).
    bool connectClient(std::int32_t pid);
    void disconnectClient(std::int32_t pid);

    // Only the manufacturer; writes are accepted and ignored.
    std::map<std::string, std::string> providerProperties() const;
    bool setProviderProperties(std::map<std::string, std::string> const& properties);

    DeviceSource& deviceSource() const;
    // The link's socket.
    std::string socketPath() const;
    // Whether the camera is on the desktop now.
    bool isNodePublished() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace camera_extension
