# One video call's signalling and its peer-to-peer transport channel: the call made on the web API, the peers'
# commands over a channel of the messaging socket.
vz_add_library(vz_video_call_session
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/session_client.h
        ${CMAKE_CURRENT_LIST_DIR}/reply_timer.h
        ${CMAKE_CURRENT_LIST_DIR}/reply_timer.cpp
        ${CMAKE_CURRENT_LIST_DIR}/session.h
        ${CMAKE_CURRENT_LIST_DIR}/session.cpp
    PUBLIC Qt5::Core vz_p2p_transport vz_web_api vz_web_socket
    PRIVATE vz_p2p_commands vz_audio_helpers vz_misc vz_log)
