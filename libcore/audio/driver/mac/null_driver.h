#pragma once

#include "libcore/audio/driver/mac/i_driver.h"

namespace core::audio {

// Stands in for the link when the program is built without the virtual audio device: every block is dropped.
class NullDriver : public IDriver
{
    Q_OBJECT
public:
    using IDriver::IDriver;

    void push(float const* frames, unsigned long frameCount) override;
};

} // namespace core::audio
