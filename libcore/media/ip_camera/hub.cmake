# The hubs that share one camera stream among the layers showing it, their clients, and the connector that keeps
# one hub per camera name.
vz_add_library(vz_ip_camera_hub
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/hub.h
        ${CMAKE_CURRENT_LIST_DIR}/hub.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hub_client.h
        ${CMAKE_CURRENT_LIST_DIR}/hub_client.cpp
        ${CMAKE_CURRENT_LIST_DIR}/connector.h
        ${CMAKE_CURRENT_LIST_DIR}/connector.cpp
    PUBLIC vz_ip_camera_interfaces vz_media
    PRIVATE vz_ip_camera_http vz_ip_camera_rtsp vz_decoders vz_settings vz_render vz_video vz_log Qt5::Core)
