#pragma once

#include <string>

// What the running system says about itself: the kernel release, the distribution's name and the hardware. Every
// path is read below root ("" is the real file system), so tests can point the functions at a tree of their own.
// Nothing here throws; what cannot be read comes back empty.
namespace platform::machine {

// The kernel's release text (uname), for example "6.1.0-13-amd64"; empty when uname fails.
std::string kernelRelease();

// The value of key in the os-release file (etc/os-release, else usr/lib/os-release, under root), with the
// shell quoting of the file removed; empty when the key or both files are missing.
std::string osReleaseValue(std::string const& key, std::string const& root = std::string());

// The leading major, minor and patch numbers of a release text such as "6.1.0-13-amd64" ("6.1" gives a patch
// of 0); false when the text does not begin with a number.
bool parseReleaseNumbers(std::string const& release, int* major, int* minor, int* patch);

// The hardware record in the shape the engine reads: {"SPHardwareDataType":[{"machine_model":...,"cpu_type":...}]}.
// The model is the firmware's vendor and product name (sys/class/dmi/id), the processor the first "model name" of
// proc/cpuinfo; a member whose source cannot be read is left out. False, with json untouched, when neither
// source can be read.
bool hardwareReport(std::string* json, std::string const& root = std::string());

} // namespace platform::machine
