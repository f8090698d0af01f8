# The RTSP camera stream on the platform layer's RTSP client.
find_package(Threads REQUIRED)
vz_add_library(vz_ip_camera_rtsp
    SOURCES rtsp_stream.h rtsp_stream.cpp
    PUBLIC vz_ip_camera_interfaces
    PRIVATE vz_platform_rtsp_client vz_log Threads::Threads)
