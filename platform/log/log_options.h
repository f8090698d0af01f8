#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::log {

struct ClientOptions
{
    std::string folder = ".";
    std::string name = "log";
    std::uint64_t rollBytes = 10 * 1024 * 1024;
    int maxFiles = 10;
    std::chrono::milliseconds flushDelay{100};
};

// A size such as "10mb", "512kb" or "1000b": digits and a unit of b, kb, mb or gb in any case, 1kb being
// 1024 bytes. nullopt for anything else, and for sizes that do not fit 64 bits.
std::optional<std::uint64_t> parseSize(std::string_view text);

// The options of a client's argument string (see P7_Create_Client). Throws std::invalid_argument naming
// the item when the string or a value is malformed.
ClientOptions parseClientArguments(std::string_view arguments);

} // namespace platform::log
