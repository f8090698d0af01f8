# The call manager: one call line per contact, incoming invitations, viewers of a call and the call-ended record in
# the chat history.
vz_add_library(vz_video_call_factory
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/handler.h
        ${CMAKE_CURRENT_LIST_DIR}/handler.cpp
        ${CMAKE_CURRENT_LIST_DIR}/handler_client.h
        ${CMAKE_CURRENT_LIST_DIR}/handler_client.cpp
        ${CMAKE_CURRENT_LIST_DIR}/factory.h
        ${CMAKE_CURRENT_LIST_DIR}/factory.cpp
    PUBLIC Qt5::Core vz_video_call_session
    PRIVATE vz_video_call_hub vz_im_core vz_im_history vz_im vz_media vz_log)
