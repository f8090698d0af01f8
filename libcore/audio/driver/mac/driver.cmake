# The engine's end of the virtual audio device link, and its stand-in for builds without the device.
vz_add_library(vz_audio_driver
    SOURCES driver/mac/i_driver.h driver/mac/null_driver.h driver/mac/null_driver.cpp driver/mac/driver.h
            driver/mac/driver.cpp
    PUBLIC Qt5::Core
    PRIVATE vz_audio_helpers vz_log vz_platform_virtual_microphone Threads::Threads)
