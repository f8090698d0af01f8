#pragma once

#include <cstdint>
#include <string>

// What both programs of the virtual camera share: object and property addressing, the status codes every call
// returns, the pixel format and the host clock.
namespace platform::cmio {

using FourCC = std::uint32_t;

// 'abcd' with the first character in the most significant byte, as selectors and pixel formats are written.
constexpr FourCC makeFourCC(char a, char b, char c, char d)
{
    return (FourCC(std::uint8_t(a)) << 24) | (FourCC(std::uint8_t(b)) << 16) | (FourCC(std::uint8_t(c)) << 8) |
           FourCC(std::uint8_t(d));
}

// Bytes B, G, R, A in memory; the only format the sink carries.
constexpr FourCC pixelFormatBGRA = makeFourCC('B', 'G', 'R', 'A');

using ObjectId = std::uint32_t;
using Selector = FourCC;

// The system object, whose 'dev#' lists the devices.
constexpr ObjectId systemObject = 1;

constexpr FourCC scopeGlobal = makeFourCC('g', 'l', 'o', 'b');

namespace selector {
constexpr Selector devices = makeFourCC('d', 'e', 'v', '#');   // system object: uint32 device ids
constexpr Selector deviceUID = makeFourCC('u', 'i', 'd', ' '); // device: UTF-8 unique identifier, no terminator
constexpr Selector streams = makeFourCC('s', 't', 'm', '#');   // device: uint32 stream ids, source first, sink second
constexpr Selector transportType = makeFourCC('t', 'r', 'a', 'n'); // device: uint32
constexpr Selector model = makeFourCC('l', 'm', 'o', 'd');         // device: UTF-8 model name
} // namespace selector

struct PropertyAddress
{
    Selector selector = 0;
    FourCC scope = scopeGlobal;
    std::uint32_t element = 0;
};

// The extension names its device properties as strings: the two standard ones below, and every other selector by
// the custom-property convention "4cc_" + selector + "_" + scope + "_" + four-digit element, e.g.
// "4cc_clie_glob_0000".
constexpr char propertyTransportType[] = "transportType";
constexpr char propertyModel[] = "model";
std::string propertyName(PropertyAddress const& address);

// Status codes of every call of the layer. 0 is success; the others are the layer's own, passed on as numbers.
namespace status {
constexpr int ok = 0;
constexpr int badObject = 1;         // no object of that id, or the wrong kind of object for the call
constexpr int unknownProperty = 2;   // the object has no such property
constexpr int badPropertySize = 3;   // the buffer is too small for the value, or a value of the wrong size
constexpr int notSettable = 4;       // the property cannot be written
constexpr int illegalOperation = 5;  // refused by the extension (a sink start it declined, say)
constexpr int timedOut = 6;          // the extension did not answer within the time-out
constexpr int peerGone = 7;          // the connection is closed or could not be made
constexpr int protocolError = 8;     // a malformed answer; the connection is closed
constexpr int queueFull = 9;         // the sink queue holds a sample already
constexpr int allocationFailed = 10; // no memory, or no shared-memory buffer could be made
constexpr int invalidArgument = 11;  // a null, empty or out-of-range argument
constexpr int notStarted = 12;       // the sink stream is not started
} // namespace status

// The host clock in nanoseconds (CLOCK_MONOTONIC), the time base of every presentation time.
std::int64_t hostTimeNanoseconds();

} // namespace platform::cmio
