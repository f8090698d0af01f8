#pragma once

#include "platform/cmio/types.h"

#include <cstdint>
#include <string>
#include <vector>

// Who may feed the virtual camera. The extension serves one main program, the one registered with it (see
// registeredMainProgram()); the kernel's word on a peer of the link (SO_PEERCRED, then /proc/<pid>/exe) tells
// whether it is that program. Any other program of the user may still connect, but it gets the camera only while
// the main program is not connected, and gives it up as soon as the main program comes. The extension keeps the
// last such event in the device property 'hold', which the main program reads to tell the user.
namespace platform::cmio {

// 'hold' on the device, read-only. Little-endian: u32 serial (0: nothing happened yet; one more for every event),
// u32 kind, i32 the other program's pid, i32 the pid of the main program it concerns, then the other program's
// executable as the kernel named it (UTF-8, no terminator, at most maxExecutableSize bytes).
constexpr Selector otherProducerSelector = makeFourCC('h', 'o', 'l', 'd');
constexpr char otherProducerProperty[] = "4cc_hold_glob_0000";

struct OtherProducer
{
    enum Kind : std::uint32_t
    {
        none = 0,
        // It fed the camera when the main program connected, and was cut off.
        cutOff = 1,
        // It asked to feed the camera while the main program was connected, and was refused.
        refused = 2,
    };

    std::uint32_t serial = 0;
    Kind kind = none;
    std::int32_t pid = 0;
    std::int32_t mainPid = 0;
    std::string executable;

    static constexpr std::size_t headerSize = 16;
    static constexpr std::size_t maxExecutableSize = 4096;

    std::vector<std::uint8_t> encode() const;
    // False for a value too short or too long, or of an unknown kind.
    static bool decode(std::vector<std::uint8_t> const& bytes, OtherProducer& producer);
};

// The main program the extension serves: VZ_CAMERA_MAIN_PROGRAM when set (the main program gives its own
// executable to the extension it starts; tests give theirs), else "vezmora" in the extension's own folder, where
// both programs are installed. Never anything a peer says.
std::string registeredMainProgram();

// Whether the executable the kernel named for a peer is the registered program: the same path once links are
// resolved. A program file replaced under a running process (an upgrade) still names its path, with " (deleted)"
// after it; that counts as the same program. An empty executable or registration is nobody's.
bool isRegisteredProgram(std::string const& executable, std::string const& registered);

} // namespace platform::cmio
