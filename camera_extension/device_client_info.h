#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The records of the two custom device properties, as they cross to the main program: packed, little-endian.
namespace camera_extension {

// One entry of the client list ('clie'), 24 bytes.
struct DeviceClientInfo
{
    std::uint32_t pid = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double fps = 0;
    std::uint32_t reserved = 0;
};

constexpr std::size_t kDeviceClientInfoSize = 24;
constexpr std::size_t kMaxClients = 32;
constexpr std::size_t kClientsInfoSize = kDeviceClientInfoSize * kMaxClients; // 768

// The forced resolution ('fore'), 12 bytes.
struct ForceResolution
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t force = 0;
};

constexpr std::size_t kForceResolutionSize = 12;

// The 768 bytes of up to 32 records (the rest zero).
std::vector<std::uint8_t> encodeClientsInfo(std::vector<DeviceClientInfo> const& clients);
std::vector<DeviceClientInfo> decodeClientsInfo(std::vector<std::uint8_t> const& bytes);

std::vector<std::uint8_t> encodeForceResolution(ForceResolution const& value);
// Nothing unless the value is exactly 12 bytes.
std::optional<ForceResolution> decodeForceResolution(std::vector<std::uint8_t> const& bytes);

} // namespace camera_extension
