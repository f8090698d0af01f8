# MJPEG over HTTP: one libcurl transfer per camera on a thread of its own, cut into JPEG pictures.
find_package(CURL REQUIRED)
vz_add_library(vz_ip_camera_http
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/http_stream.h
        ${CMAKE_CURRENT_LIST_DIR}/http_stream.cpp
        ${CMAKE_CURRENT_LIST_DIR}/http_stream_parser.h
        ${CMAKE_CURRENT_LIST_DIR}/http_stream_parser.cpp
    PUBLIC vz_ip_camera_interfaces
    PRIVATE vz_network vz_log CURL::libcurl Threads::Threads)
