# Decoding the sound of media files with FFmpeg, behind an interface that shows no FFmpeg type.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_AUDIO REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
vz_add_library(vz_platform_av
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_file_decoder.h ${CMAKE_CURRENT_LIST_DIR}/audio_file_decoder.cpp
    PRIVATE Qt5::Core PkgConfig::VZ_FFMPEG_AUDIO)
