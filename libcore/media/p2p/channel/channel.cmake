# The peer-to-peer channel of the phone link: the web API's ICE servers and rendezvous channel, the signalling over
# the rendezvous socket, the transport channel and the media it carries.
vz_add_library(vz_p2p_channel
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/i_client.h
        ${CMAKE_CURRENT_LIST_DIR}/channel.h
        ${CMAKE_CURRENT_LIST_DIR}/channel.cpp
        ${PROJECT_SOURCE_DIR}/libcore/media/remote_control/i_client.h
    PUBLIC Qt5::Core vz_p2p_transport vz_p2p_rendezvous
    PRIVATE vz_p2p_commands vz_web_api vz_audio_helpers vz_misc vz_log)
