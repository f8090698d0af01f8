# The encoders of broadcasts: H.264 on libx264 and AAC on FFmpeg's own encoder, through libavcodec, behind headers
# that show no FFmpeg type.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_ENCODERS REQUIRED IMPORTED_TARGET libavcodec libavutil)
vz_add_library(vz_platform_codec_encoders
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/h264_encoder.h ${CMAKE_CURRENT_LIST_DIR}/h264_encoder.cpp
        ${CMAKE_CURRENT_LIST_DIR}/aac_encoder.h ${CMAKE_CURRENT_LIST_DIR}/aac_encoder.cpp
    PRIVATE Qt5::Core PkgConfig::VZ_FFMPEG_ENCODERS vz_platform_ffmpeg vz_libyuv Threads::Threads)
