# The H.264 decoder of cameras on FFmpeg, behind an interface that shows no FFmpeg type.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_VIDEO_DECODE REQUIRED IMPORTED_TARGET libavcodec libavutil libswscale)
vz_add_library(vz_platform_codec_decoders
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/h264_decoder.h ${CMAKE_CURRENT_LIST_DIR}/h264_decoder.cpp
    PUBLIC vz_platform_media
    PRIVATE PkgConfig::VZ_FFMPEG_VIDEO_DECODE vz_platform_ffmpeg)
