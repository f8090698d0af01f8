#pragma once

#include <string>

// Where the two programs of the virtual camera meet: a folder of the user's own, never a shared name that another
// user could hold or plant a link at.
namespace platform::cmio {

// $XDG_RUNTIME_DIR/<bundleId>, or /tmp/<bundleId>-<uid> when the session has no runtime folder. Made with mode 0700
// when missing; an existing one must be a real folder owned by this user with no access for others. Throws
// std::runtime_error with the reason otherwise.
std::string runtimeFolder(std::string const& bundleId);
// The extension's socket in that folder.
std::string socketPath(std::string const& bundleId);

// The name of the PipeWire node the extension publishes the camera as (what a reader names as its target):
// VZ_CAMERA_NODE_NAME when set (tests run several extensions side by side), else "vezmora-virtual-camera".
std::string cameraNodeName();

// The vendor the camera node publishes (device.vendor.name), by which whatever reads the program's own camera back
// finds it where the node was given another name.
std::string cameraVendorName();

// Makes the folder with mode 0700 when missing; an existing one must be a real folder (not a link) owned by this
// user with no access for others. Throws std::runtime_error with the reason otherwise.
void ensurePrivateFolder(std::string const& path);

} // namespace platform::cmio
