# The tool panel of the background-music player: header and menus, transport, the list and the equaliser rows.
vz_add_library(vz_ui_tools_audio_playlist_settings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/playlist_settings.h ${CMAKE_CURRENT_SOURCE_DIR}/playlist_settings.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets
    PRIVATE vz_facades vz_ui_tools_audio_playlist vz_ui_tools_audio_effects vz_ui_tools_common vz_ui_scrolling
        vz_ui_menu vz_ui_buttons vz_ui_iconed_button vz_ui_controls vz_ui_helpers vz_ui_common vz_ui_theme
        vz_ui_application vz_ui_types vz_log)
