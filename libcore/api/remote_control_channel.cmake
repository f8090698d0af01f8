# The remote-control API's channel to a phone link's remote-control client.
vz_add_library(vz_api_remote_control_channel
    SOURCES remote_control_channel.h remote_control_channel.cpp
        ${PROJECT_SOURCE_DIR}/libcore/media/remote_control/i_client.h
    PUBLIC Qt5::Core vz_api_model
    PRIVATE vz_api_manager vz_log)
