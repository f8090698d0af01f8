# Recording sources of the sound server: all streams share one connection on one capture thread.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PULSE_CAPTURE REQUIRED IMPORTED_TARGET libpulse)
# Its cflags' -D_REENTRANT (which glibc no longer needs) would keep the shared precompiled headers from being used.
set_property(TARGET PkgConfig::VZ_PULSE_CAPTURE PROPERTY INTERFACE_COMPILE_OPTIONS "")
vz_add_library(vz_platform_audio_capture
    SOURCES capture.h capture.cpp capture_loop.h capture_loop.cpp
    PRIVATE PkgConfig::VZ_PULSE_CAPTURE
    PUBLIC Threads::Threads)
