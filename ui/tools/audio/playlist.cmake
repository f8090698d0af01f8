# The background-music list: its rows, the link dialog and the list-file dialogs.
set(vz_tools_audio_playlist_dir ${CMAKE_CURRENT_SOURCE_DIR})
vz_add_library(vz_ui_tools_audio_playlist
    SOURCES ${vz_tools_audio_playlist_dir}/playlist.h ${vz_tools_audio_playlist_dir}/playlist.cpp
        ${vz_tools_audio_playlist_dir}/playlist_item.h ${vz_tools_audio_playlist_dir}/playlist_item.cpp
        ${vz_tools_audio_playlist_dir}/new_url_dialog.h ${vz_tools_audio_playlist_dir}/new_url_dialog.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_tools_common vz_ui_drag_and_drop vz_ui_menu vz_ui_line_edit vz_ui_buttons
        vz_ui_iconed_button vz_ui_controls vz_ui_common_dialogs vz_ui_helpers vz_ui_common_helpers
        vz_ui_common vz_ui_theme vz_ui_application vz_ui_types vz_log)
