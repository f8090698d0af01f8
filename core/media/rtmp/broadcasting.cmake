# Broadcasting: the broadcaster thread with its encoders and per-server streams and the frame consumer that feeds
# it; and the manager that the engine root creates and the interface drives, with the streaming services' wrappers.
vz_add_library(vz_broadcasting
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/broadcaster.h ${CMAKE_CURRENT_LIST_DIR}/broadcaster.cpp
            ${CMAKE_CURRENT_LIST_DIR}/sample_stealer.h ${CMAKE_CURRENT_LIST_DIR}/sample_stealer.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rtmp_log.h ${CMAKE_CURRENT_LIST_DIR}/rtmp_log.cpp
    PUBLIC Qt5::Core vz_rtmp vz_sample_sender
    PRIVATE vz_settings vz_log vz_platform_codec_encoders PkgConfig::VZ_LIBRTMP)
# The engine root creates the manager and hands it the RTMP settings, the video engine and the host of the
# streaming services' lookups.
vz_add_library(vz_broadcast_manager
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/broadcast_manager.h ${CMAKE_CURRENT_LIST_DIR}/broadcast_manager.cpp
            ${CMAKE_CURRENT_LIST_DIR}/rtmp_service_logic_wrapper.h ${CMAKE_CURRENT_LIST_DIR}/rtmp_service_logic_wrapper.cpp
    PUBLIC Qt5::Core vz_broadcasting
    PRIVATE vz_settings vz_metrics vz_log vz_video vz_web_service)
