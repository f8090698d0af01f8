/*
 * Packs the client list and the forced resolution into fixed-size byte blocks and unpacks them
 * again. Numbers are written one byte at a time, lowest first, so the layout depends neither on
 * the processor's byte order nor on struct padding. Encoder and decoder repeat the same offsets
 * and must change together.
 */
#include "camera_extension/device_client_info.h"

#include <algorithm>
#include <cstring>

namespace camera_extension {

namespace {

// 1280 is 0x500 and becomes the bytes 00 05 00 00.
void put32(std::uint8_t* out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

void put64(std::uint8_t* out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t get32(std::uint8_t const* in)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(in[i]) << (8 * i);
    return value;
}

std::uint64_t get64(std::uint8_t const* in)
{
    std::uint64_t value = 0;
    // Each byte is widened before the shift; as a plain int it could not be shifted by 32 or more.
    for (int i = 0; i < 8; ++i)
        value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

} // namespace

std::vector<std::uint8_t> encodeClientsInfo(std::vector<DeviceClientInfo> const& clients)
{
    std::vector<std::uint8_t> bytes(kClientsInfoSize, 0);
    // Clients past the 32nd are dropped silently, and fewer leave zeroed records behind them.
    std::size_t const count = std::min(clients.size(), kMaxClients);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* out = bytes.data() + i * kDeviceClientInfoSize;
        DeviceClientInfo const& client = clients[i];
        // The double travels as its raw bits, copied with memcpy because reading it through an
        // integer pointer would break the aliasing rules.
        std::uint64_t fpsBits = 0;
        std::memcpy(&fpsBits, &client.fps, sizeof fpsBits);
        put32(out, client.pid);
        put32(out + 4, client.width);
        put32(out + 8, client.height);
        put64(out + 12, fpsBits);
        put32(out + 20, client.reserved);
    }
    return bytes;
}

std::vector<DeviceClientInfo> decodeClientsInfo(std::vector<std::uint8_t> const& bytes)
{
    std::vector<DeviceClientInfo> clients;
    // An incomplete record at the end is ignored. Zeroed records are not skipped: a full block of
    // 768 bytes yields 32 entries, the unused ones with pid 0.
    for (std::size_t offset = 0; offset + kDeviceClientInfoSize <= bytes.size(); offset += kDeviceClientInfoSize) {
        std::uint8_t const* in = bytes.data() + offset;
        DeviceClientInfo client;
        client.pid = get32(in);
        client.width = get32(in + 4);
        client.height = get32(in + 8);
        std::uint64_t const fpsBits = get64(in + 12);
        std::memcpy(&client.fps, &fpsBits, sizeof fpsBits);
        client.reserved = get32(in + 20);
        clients.push_back(client);
    }
    return clients;
}

std::vector<std::uint8_t> encodeForceResolution(ForceResolution const& value)
{
    std::vector<std::uint8_t> bytes(kForceResolutionSize, 0);
    put32(bytes.data(), value.width);
    put32(bytes.data() + 4, value.height);
    put32(bytes.data() + 8, value.force);
    return bytes;
}

std::optional<ForceResolution> decodeForceResolution(std::vector<std::uint8_t> const& bytes)
{
    if (bytes.size() != kForceResolutionSize)
        return std::nullopt;
    ForceResolution value;
    value.width = get32(bytes.data());
    value.height = get32(bytes.data() + 4);
    value.force = get32(bytes.data() + 8);
    return value;
}

} // namespace camera_extension
