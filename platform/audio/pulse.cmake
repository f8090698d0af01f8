# The sound server layer on libpulse: one process-wide connection, the device list with its change events, and
# playback streams. It behaves alike on PulseAudio and on PipeWire's pulse server.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PULSE REQUIRED IMPORTED_TARGET libpulse)
# Its cflags' -D_REENTRANT (which glibc no longer needs) would keep the shared precompiled headers from being used.
set_property(TARGET PkgConfig::VZ_PULSE PROPERTY INTERFACE_COMPILE_OPTIONS "")
vz_add_library(vz_platform_audio
    SOURCES devices.h devices.cpp connection.h connection.cpp playback.h playback.cpp
    PUBLIC PkgConfig::VZ_PULSE Threads::Threads)
