# The streaming dialog: its two tabs in their frames, the streaming tab's bar of buttons, its stack of pages (the
# destinations, the custom server form, a service's stream description, the broadcast encoder) and the pages that
# are its own.
vz_add_library(vz_ui_rtmp_connect_dialog
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/rtmp_connect_dialog.h ${CMAKE_CURRENT_SOURCE_DIR}/rtmp_connect_dialog.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/tab_view_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/tab_view_widget.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/bottom_panel.h ${CMAKE_CURRENT_SOURCE_DIR}/bottom_panel.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/rtmp_servers.h ${CMAKE_CURRENT_SOURCE_DIR}/rtmp_servers.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/service_description.h ${CMAKE_CURRENT_SOURCE_DIR}/service_description.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/stream_settings.h ${CMAKE_CURRENT_SOURCE_DIR}/stream_settings.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_common vz_ui_labels
    PRIVATE vz_ui_rtmp_connect_base vz_ui_rtmp_connect_rows vz_ui_rtmp_connect_youtube
        vz_ui_rtmp_connect_facebook_twitch vz_ui_rtmp_connect_compatible_apps vz_ui_common_dialogs vz_ui_dialogs
        vz_ui_settings_page vz_ui_settings_codec vz_ui_containers_controls vz_ui_scrolling vz_ui_tabs vz_ui_buttons
        vz_ui_controls vz_ui_theme vz_ui_application vz_ui_helpers vz_ui_types vz_facades vz_urls)
