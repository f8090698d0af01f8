# The vze container (the oldest effect package format): its reader and the description of a file.
#
# The key of the container's enciphered header block is a setting of the build: 13 printable ASCII characters. Files
# of the format open only with the key they were made with; the default is this project's own.
set(VZ_VZE_KEY "Kq7tR2mXw9LpZ" CACHE STRING "Key of the vze container's header block: 13 printable ASCII characters")
string(LENGTH "${VZ_VZE_KEY}" vz_vze_key_length)
if(NOT vz_vze_key_length EQUAL 13 OR NOT VZ_VZE_KEY MATCHES "^[ -~]+$" OR VZ_VZE_KEY MATCHES "[\"\\\\]")
    message(FATAL_ERROR "VZ_VZE_KEY must be 13 printable ASCII characters without quotes or backslashes")
endif()
# The key reaches the reader (and its tests, which link vz_effects_vze_build_values too) through a generated header.
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/vze/build_values.h.in
               ${PROJECT_BINARY_DIR}/generated/libcore/video/effects/vze/build_values.h @ONLY)
add_library(vz_effects_vze_build_values INTERFACE)
target_include_directories(vz_effects_vze_build_values INTERFACE ${PROJECT_BINARY_DIR}/generated)

vz_add_library(vz_effects_vze
    SOURCES vze/info.h vze/info.cpp vze/reader.h vze/reader_p.h vze/reader.cpp
    PUBLIC vz_effects_model Qt5::Core Qt5::Gui
    PRIVATE vz_misc vz_log vz_effects_vze_build_values)
