#pragma once

#include "platform/capture/capture_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Synthetic cameras: devices of the capture layer that draw a moving test pattern, for tests and for machines
// without a camera. They are listed only when switched on: by the environment variable VZ_SYNTHETIC_CAMERA=1 at
// the first listing, or by setEnabled. They behave as V4L2 devices do (a ring of buffers given back on release,
// frames paced by the chosen frame duration, presentation times from the steady clock, motion JPEG made with
// TurboJPEG), and the commands below make them fail the way real cameras fail.
//
// The pattern: the top eighth of the frame is 32 equal blocks across, block i white when bit 31 - i of the frame
// counter is set and black otherwise (readFrameCounter reads it back, also after scaling and conversion); below it
// a bar of colours, and a white vertical bar that moves 8 pixels per frame.
namespace platform::capture::synthetic {

constexpr char defaultDeviceName[] = "Vezmora Test Camera";
constexpr char defaultDeviceUniqueID[] = "vezmora-test-camera-0";

// Switched on, the default device is present unless it was removed; switched off, no synthetic device is listed
// (devices already handed out report themselves disconnected).
void setEnabled(bool enabled);
bool isEnabled();

// YUYV, UYVY, NV12, motion JPEG and BGRA at 640 x 480, 1280 x 720 and 1920 x 1080 with ranges such as 1-30,
// 1-60, 30-30 and 1-29.97, and one BGRA format without frame-rate ranges.
std::vector<DeviceFormat> defaultFormats();

// A format of a synthetic device: nativeFormat is the V4L2 code the device claims; mediaSubtype follows from it.
// The frame-rate ranges are given as rates; the durations are filled in (1/rate, 1001/30000 for 29.97).
DeviceFormat makeFormat(std::uint32_t v4l2Format, int width, int height,
                        std::vector<std::pair<double, double>> const& rateRanges, std::string const& name = {});

// Adds a device listed after the existing ones (an empty format list is allowed). False when the ID is taken.
bool addDevice(std::string const& name, std::string const& uniqueID, std::vector<DeviceFormat> const& formats);
// Takes a device off the list without a runtime error (as if it was never there for new listings).
bool removeDevice(std::string const& uniqueID);
// Back to the start: only the default device, no command in force, authorization answered as authorized.
void reset();

// Commands, by device ID; each answers false when there is no such synthetic device.
// Opening the device (a DeviceInput, or a lock without one) fails with this code until cleared (nullopt).
bool setOpenFailure(std::string const& uniqueID, std::optional<int> errorCode);
// Stops delivering frames until resumed; the stream stays up and no error is reported.
bool stall(std::string const& uniqueID);
bool resume(std::string const& uniqueID);
// The device goes away: a streaming session gets one runtime error (error::deviceWasDisconnected), the device
// leaves the list and every later call on it fails with error::deviceNotConnected.
bool unplug(std::string const& uniqueID);
// The configuration lock is refused (error::deviceInUse) while set.
bool setRefuseLock(std::string const& uniqueID, bool refuse);

// What authorizationStatus reports while synthetic cameras are on, and what requestAccess answers when it is
// NotDetermined.
void setAuthorization(AuthorizationStatus status, bool grantOnRequest = true);

// Frames a device has drawn since it was added, and frames it skipped because every buffer was out.
std::uint64_t framesProduced(std::string const& uniqueID);
std::uint64_t framesDropped(std::string const& uniqueID);

// The frame counter of a pattern frame in 4-byte pixels (BGRA or ARGB order both work: the blocks are grey), or
// nullopt when the top band does not hold a clean black and white pattern.
std::optional<std::uint32_t> readFrameCounter(std::uint8_t const* pixels, int width, int height, std::size_t stride);
// The same from the luma samples of a YUV frame: firstLuma points at the first row's first luma byte, and
// lumaStep is the distance between neighbouring luma bytes (2 for YUYV and UYVY, 1 for a planar luma plane).
std::optional<std::uint32_t> readFrameCounterFromLuma(std::uint8_t const* firstLuma, int width, int height,
                                                      std::size_t stride, std::size_t lumaStep);

} // namespace platform::capture::synthetic
