# The RTMP Streaming view of the settings page: the list page with the broadcast encoder and one row per custom
# server, the form a server is added or edited in, its field block, the bar under the view, and the stand-alone
# server dialog. They are built into the settings page's library, whose row list and frame they use.
set(vz_settings_rtmp_sources
    ${CMAKE_CURRENT_LIST_DIR}/../rtmp_view.h ${CMAKE_CURRENT_LIST_DIR}/../rtmp_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtmp_list_page.h ${CMAKE_CURRENT_LIST_DIR}/rtmp_list_page.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtmp_bottom_panel.h ${CMAKE_CURRENT_LIST_DIR}/rtmp_bottom_panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/custom_server_form.h ${CMAKE_CURRENT_LIST_DIR}/custom_server_form.cpp
    ${CMAKE_CURRENT_LIST_DIR}/custom_server_item.h ${CMAKE_CURRENT_LIST_DIR}/custom_server_item.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_info_widget.h ${CMAKE_CURRENT_LIST_DIR}/server_info_widget.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_info_dialog.h ${CMAKE_CURRENT_LIST_DIR}/server_info_dialog.cpp)
set(vz_settings_rtmp_libs vz_ui_settings_codec vz_ui_dialogs_ip_camera vz_ui_roll_frame vz_ui_scrolling vz_ui_dialogs
    vz_ui_fonts)
