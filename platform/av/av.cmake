# What every FFmpeg user of the platform layer shares: owning handles and the route of FFmpeg's messages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_SUPPORT REQUIRED IMPORTED_TARGET libavcodec libavutil libswresample)
vz_add_library(vz_platform_ffmpeg
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_support.h ${CMAKE_CURRENT_LIST_DIR}/ffmpeg_support.cpp
    PUBLIC PkgConfig::VZ_FFMPEG_SUPPORT
    PRIVATE Qt5::Core)

# Decoding the sound of media files with FFmpeg, behind an interface that shows no FFmpeg type.
pkg_check_modules(VZ_FFMPEG_AUDIO REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
vz_add_library(vz_platform_av
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_file_decoder.h ${CMAKE_CURRENT_LIST_DIR}/audio_file_decoder.cpp
    PRIVATE Qt5::Core PkgConfig::VZ_FFMPEG_AUDIO vz_platform_ffmpeg)
