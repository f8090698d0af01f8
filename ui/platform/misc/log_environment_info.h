#pragma once

namespace platform {

// Writes the program's version, the system, the machine model and processor, the installation's support id and
// the machine's identifier as six records of the "Platform" module. Start-up calls it once, right after the logger
// is made.
void logEnvironmentInfo();

} // namespace platform
