# One video call joined to the engine: the composed picture and the mix to the peer, the peer's picture as samples
# and its voice into the mix.
vz_add_library(vz_video_call_hub
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/sink.h
        ${CMAKE_CURRENT_LIST_DIR}/hub.h
        ${CMAKE_CURRENT_LIST_DIR}/hub.cpp
    PUBLIC Qt5::Core Qt5::Gui vz_media
    PRIVATE vz_video_call_session vz_p2p_sender vz_p2p_interface vz_audio_helpers vz_render_interfaces vz_render
            vz_libyuv vz_log)
