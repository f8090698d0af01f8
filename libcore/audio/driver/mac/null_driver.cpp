#include "libcore/audio/driver/mac/null_driver.h"

namespace core::audio {

void NullDriver::push(float const*, unsigned long) {}

} // namespace core::audio

#include "moc_null_driver.cpp"
