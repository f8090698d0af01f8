# The virtual microphone: a PipeWire "Audio/Source" node of the main program, and the device end of the engine's
# audio link (a loopback TCP listener whose port and password are a private file of the user's runtime folder).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_MIC_PIPEWIRE REQUIRED IMPORTED_TARGET libpipewire-0.3)
pkg_check_modules(VZ_MIC_SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
find_package(Threads REQUIRED)
vz_add_library(vz_platform_virtual_microphone
    SOURCES virtual_microphone.cpp virtual_microphone.h jitter_buffer.h
    PUBLIC Threads::Threads
    PRIVATE vz_platform_pipewire PkgConfig::VZ_MIC_PIPEWIRE PkgConfig::VZ_MIC_SPEEXDSP)
