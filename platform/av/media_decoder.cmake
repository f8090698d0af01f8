# Demuxing and decoding movie files and web video with FFmpeg into the platform's sample buffers.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(VZ_FFMPEG_DECODER REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample)
vz_add_library(vz_platform_media_decoder
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/media_decoder.h ${CMAKE_CURRENT_LIST_DIR}/media_decoder.cpp
    PUBLIC vz_platform_media
    PRIVATE PkgConfig::VZ_FFMPEG_DECODER vz_platform_ffmpeg vz_libyuv Threads::Threads)
