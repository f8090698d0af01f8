# The sound effect block the audio panels share: a source's rows of effects, the active one checked, and the menu
# of the effects on offer that renames a row. It knows nothing of the engine.
vz_add_library(vz_ui_tools_audio_effects
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound_effect_selector.h ${CMAKE_CURRENT_SOURCE_DIR}/sound_effect_selector.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/effect_menu_popup.h ${CMAKE_CURRENT_SOURCE_DIR}/effect_menu_popup.cpp
    PUBLIC Qt5::Core Qt5::Gui Qt5::Widgets vz_ui_lists
    PRIVATE vz_ui_controls vz_ui_buttons vz_ui_iconed_button vz_ui_check_box vz_ui_scrolling vz_ui_common_helpers
        vz_ui_helpers vz_ui_shadows vz_ui_translucency vz_ui_common vz_ui_theme vz_ui_application vz_ui_types)
