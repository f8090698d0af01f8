#include "core/core/core.h"

#include "core/virtual_device/virtual_device_environment.h"

namespace core {

// Apart from the rest of the root, so that a program that builds the virtual device from other parts does not
// link the program's own drivers and installer.
Core::Core() : Core(VirtualDevice::Environment::standard()) {}

} // namespace core
