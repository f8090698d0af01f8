# The streaming destination rows: the row base with its stream button, the stream check box, and the rows of the
# streaming services, of the custom RTMP servers and of the NDI output, each reaching the engine through its facade.
vz_add_library(vz_ui_rtmp_connect_rows
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/server_item_base.h ${CMAKE_CURRENT_LIST_DIR}/server_item_base.cpp
        ${CMAKE_CURRENT_LIST_DIR}/stream_check_box.h ${CMAKE_CURRENT_LIST_DIR}/stream_check_box.cpp
        ${CMAKE_CURRENT_LIST_DIR}/custom_server_item.h ${CMAKE_CURRENT_LIST_DIR}/custom_server_item.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ndi_service_item.h ${CMAKE_CURRENT_LIST_DIR}/ndi_service_item.cpp
        ${CMAKE_CURRENT_LIST_DIR}/service_item.h ${CMAKE_CURRENT_LIST_DIR}/service_item.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_settings_page vz_ui_check_box vz_ui_controls
    PRIVATE vz_ui_rtmp_connect_facebook_twitch vz_ui_rtmp_connect_youtube vz_ui_rtmp_connect_base vz_facades vz_ui_buttons vz_ui_iconed_button vz_ui_popups vz_ui_video_stream_button_style vz_ui_common
        vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_types)
