# The sound sources panel: the level meter, the source rows (microphones, layers with sound, the audio player) and
# the panel that lists them with its header.
vz_add_library(vz_ui_tools_audio
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/energy_bar.h ${CMAKE_CURRENT_SOURCE_DIR}/energy_bar.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/audio_source.h ${CMAKE_CURRENT_SOURCE_DIR}/audio_source.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/audio_sources.h ${CMAKE_CURRENT_SOURCE_DIR}/audio_sources.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_tools_common
    PRIVATE vz_facades vz_ui_common_dialogs vz_ui_common_helpers vz_ui_scene_watchers vz_ui_presets_buttons vz_ui_scrolling vz_ui_menu vz_ui_iconed_button vz_ui_controls
        vz_ui_application vz_ui_theme vz_ui_common vz_ui_helpers vz_ui_types)
