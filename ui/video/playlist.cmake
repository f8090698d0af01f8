# The settings page of a layer's playlist and the dialog that frames it for one layer.
vz_add_library(vz_ui_video_playlist
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/playlist_widget.h ${CMAKE_CURRENT_SOURCE_DIR}/playlist_widget.cpp
        ${PROJECT_SOURCE_DIR}/ui/dialogs/playlist_settings_dialog.h
        ${PROJECT_SOURCE_DIR}/ui/dialogs/playlist_settings_dialog.cpp
    PUBLIC Qt5::Core Qt5::Widgets vz_ui_dialogs
    PRIVATE vz_ui_dialogs_trans vz_layer vz_player vz_playlist vz_transition vz_ui_combo_box vz_ui_iconed_button
        vz_ui_controls vz_ui_common vz_ui_theme vz_ui_application vz_ui_types vz_ui_helpers)
