# The context menu of a playlist item, and the dialogs that load a layer's whole playlist from a playlist file or
# save it to one.
vz_add_library(vz_ui_video_playlist_menu
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/playlist/menu.h ${CMAKE_CURRENT_SOURCE_DIR}/playlist/menu.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/playlist/load_save_playlist_dialog.h
        ${CMAKE_CURRENT_SOURCE_DIR}/playlist/load_save_playlist_dialog.cpp
    PUBLIC Qt5::Core Qt5::Widgets
    PRIVATE vz_facades vz_ui_menu vz_ui_common_dialogs vz_ui_dialogs vz_ui_common_helpers vz_ui_application vz_core_root vz_video_core vz_box
        vz_ui_source_menu
        vz_layer vz_player vz_playlist vz_source_info vz_misc vz_log)
