# A camera's RTSP session over FFmpeg's RTSP client: the platform side of the RTSP IP-camera stream.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_FFMPEG_RTSP REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
vz_add_library(vz_platform_rtsp_client
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtsp_client.h ${CMAKE_CURRENT_LIST_DIR}/rtsp_client.cpp
    PRIVATE PkgConfig::VZ_FFMPEG_RTSP vz_platform_ffmpeg Qt5::Core)
