# The engine's microphones with their delay, effect, level and volume, and the mixer that sums them, with its
# noise suppressor.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_SPEEXDSP REQUIRED IMPORTED_TARGET speexdsp)
vz_add_library(vz_audio_microphones
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/i_microphone.h
        ${CMAKE_CURRENT_LIST_DIR}/microphone.h ${CMAKE_CURRENT_LIST_DIR}/microphone.cpp
        ${CMAKE_CURRENT_LIST_DIR}/i_mixer.h
        ${CMAKE_CURRENT_LIST_DIR}/mixer.h ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp
    PUBLIC Qt5::Core vz_audio_buffers vz_data_storing vz_media_microphones
    PRIVATE vz_audio_effects vz_audio_helpers vz_settings vz_misc PkgConfig::VZ_SPEEXDSP)
