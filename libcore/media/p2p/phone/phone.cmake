# The phone link's side of a layer: the clients that sources show, the hub that shares one device's channel among
# them, and the factory that pairs them up and keeps each device's settings.
vz_add_library(vz_p2p_phone
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/client.h
        ${CMAKE_CURRENT_LIST_DIR}/client.cpp
        ${CMAKE_CURRENT_LIST_DIR}/hub.h
        ${CMAKE_CURRENT_LIST_DIR}/hub.cpp
        ${CMAKE_CURRENT_LIST_DIR}/factory.h
        ${CMAKE_CURRENT_LIST_DIR}/factory.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_p2p_channel vz_media vz_data_storing vz_render_interfaces
    PRIVATE vz_render vz_audio_buffers vz_misc vz_log)
