# The sending side of the peer-to-peer channels: the sender with its sending thread and the video stream adapter
# that holds its frame rate and size.
vz_add_library(vz_p2p_sender
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/i_media_sender.h
        ${CMAKE_CURRENT_LIST_DIR}/sender.h
        ${CMAKE_CURRENT_LIST_DIR}/sender.cpp
        ${CMAKE_CURRENT_LIST_DIR}/video_stream_adapter.h
        ${CMAKE_CURRENT_LIST_DIR}/video_stream_adapter.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_media vz_p2p_interface
    PRIVATE vz_audio_helpers vz_telemetry vz_log vz_libyuv)
